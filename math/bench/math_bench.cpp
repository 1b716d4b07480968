// Native timings of the hot math slots in every family this build carries: matrix product,
// vector transform and 3D normalisation, one call at a time over a batch of inputs, through the
// family's table slot (the indirect call every entry point makes).
#include "math/math_table.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using mathlib::MathTable;

// Calls per timed iteration; each benchmark reports kBatch items for every iteration.
constexpr int kBatch = 1024;

struct FamilyTable {
    const char* name;
    MathTable table;
};

// Built once on first use: four copies of the portable table, with copies 1 to 3 handed to the
// x87, SSE and SSE2 install calls; the vector index is the benchmark argument from DenseRange(0,
// 3).
const std::vector<FamilyTable>& Families() {
    static const std::vector<FamilyTable> families = [] {
        std::vector<FamilyTable> f(4, FamilyTable{"", mathlib::PortableMathTable});
        f[0].name = "portable";
        f[1].name = "x87";
        mathlib::InstallX87Family(&f[1].table);
        f[2].name = "SSE";
        mathlib::InstallSseFamily(&f[2].table);
        f[3].name = "SSE2";
        mathlib::InstallSse2Family(&f[3].table);
        return f;
    }();
    return families;
}

// One linear congruential step on the 32-bit state; the top 24 bits divided by 2^24 lie in [0, 1),
// so the result lies in [-0.5, 0.5).
float Value(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
}

struct Inputs {
    std::vector<D3DXMATRIX> matrices;
    std::vector<D3DXVECTOR3> vectors;
    Inputs() : matrices(kBatch), vectors(kBatch) {
        // A fixed seed gives the same inputs in every run and to every family.
        uint32_t state = 12345;
        for (auto& m : matrices) {
            for (int i = 0; i < 16; ++i) {
                // i % 5 == 0 picks i = 0, 5, 10 and 15, which map to m[0][0], m[1][1], m[2][2] and
                // m[3][3]; adding 3 there puts the diagonal near 3 while every other entry stays
                // within half a unit of zero.
                m.m[i / 4][i % 4] = Value(state) + (i % 5 == 0 ? 3.0f : 0.0f);
            }
        }
        for (auto& v : vectors) {
            v = D3DXVECTOR3(Value(state), Value(state), Value(state));
        }
    }
};

// Static, so every benchmark and family reads the same inputs, generated once.
const Inputs& SharedInputs() {
    static const Inputs inputs;
    return inputs;
}

void MatrixMultiply(benchmark::State& state) {
    const MathTable& t = Families()[state.range(0)].table;
    const Inputs& in = SharedInputs();
    std::vector<D3DXMATRIX> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // Pairs matrix i with matrix kBatch - 1 - i; since kBatch - 1 is odd the two indices
            // never meet, so no call multiplies a matrix by itself.
            t.MatrixMultiply(&out[i], &in.matrices[i], &in.matrices[kBatch - 1 - i]);
        }
        // Keeps the compiler from dropping the stores into out.
        benchmark::DoNotOptimize(out.data());
    }
    // One item is one call, so the reported rate is calls per second.
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(Families()[state.range(0)].name);
}

void Vec3Transform(benchmark::State& state) {
    const MathTable& t = Families()[state.range(0)].table;
    const Inputs& in = SharedInputs();
    std::vector<D3DXVECTOR4> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // Every vector goes through matrices[0], so only the vectors change within a batch.
            t.Vec3Transform(&out[i], &in.vectors[i], &in.matrices[0]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(Families()[state.range(0)].name);
}

void Vec3TransformCoord(benchmark::State& state) {
    const MathTable& t = Families()[state.range(0)].table;
    const Inputs& in = SharedInputs();
    std::vector<D3DXVECTOR3> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            t.Vec3TransformCoord(&out[i], &in.vectors[i], &in.matrices[0]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(Families()[state.range(0)].name);
}

void Vec3Normalize(benchmark::State& state) {
    const MathTable& t = Families()[state.range(0)].table;
    const Inputs& in = SharedInputs();
    std::vector<D3DXVECTOR3> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            t.Vec3Normalize(&out[i], &in.vectors[i]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(Families()[state.range(0)].name);
}

// Registers arguments 0 to 3, one run for each entry of Families().
BENCHMARK(MatrixMultiply)->DenseRange(0, 3);
BENCHMARK(Vec3Transform)->DenseRange(0, 3);
BENCHMARK(Vec3TransformCoord)->DenseRange(0, 3);
BENCHMARK(Vec3Normalize)->DenseRange(0, 3);

} // namespace

// Supplies main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
