// Times the hot math slots of every family on this processor under Windows (or Wine): matrix
// product, vector transform, projective transform and 3D normalisation, in nanoseconds per call
// through the family's table slot. Each figure is the best of several passes over a batch.
//   mathbench.exe [passes]
#include "math/math_table.h"
#include "math/math_variants.h"
#include "math/processor_features.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each pass runs kRepeats batches of kBatch calls, 204800 calls in all.
constexpr int kBatch = 1024;
constexpr int kRepeats = 200; // batches per pass

struct Family {
    const char* name;
    // A null install keeps the portable table, and a requiredFeature of 0 lets the family run on
    // every processor.
    void (*install)(mathlib::MathTable*);
    int requiredFeature;
};

const Family kFamilies[] = {
    {"portable", nullptr, 0},
    {"x87", mathlib::InstallX87Family, 0},
    {"SSE", mathlib::InstallSseFamily, kFeatureSse},
    {"SSE2", mathlib::InstallSse2Family, kFeatureSse2},
};

// Each output has its own array, so no call overwrites the inputs that later batches read.
struct Inputs {
    std::vector<D3DXMATRIX> matrices = std::vector<D3DXMATRIX>(kBatch);
    std::vector<D3DXVECTOR3> vectors = std::vector<D3DXVECTOR3>(kBatch);
    std::vector<D3DXMATRIX> matrixOut = std::vector<D3DXMATRIX>(kBatch);
    std::vector<D3DXVECTOR4> vector4Out = std::vector<D3DXVECTOR4>(kBatch);
    std::vector<D3DXVECTOR3> vector3Out = std::vector<D3DXVECTOR3>(kBatch);
};

// This is a linear congruential step. The top 24 bits of the new state, divided by 2^24, give a
// value in [-0.5, 0.5).
float Value(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// Best nanoseconds per call of body (which makes kBatch calls) over the passes.
template <class Body> double BestNanoseconds(int passes, Body body) {
    // Starts above any real time so the first pass replaces it; with zero passes this value is
    // what gets returned.
    double best = 1e30;
    for (int pass = 0; pass < passes; ++pass) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int r = 0; r < kRepeats; ++r) {
            body();
        }
        QueryPerformanceCounter(&end);
        // Time per call: a 2 ms pass gives 2e-3 * 1e9 / 204800, about 9.8 ns.
        double ns = Seconds(start, end) * 1e9 / (double(kRepeats) * kBatch);
        if (ns < best) {
            best = ns;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for a non-numeric argument, which means no timing passes run.
    const int passes = argc > 1 ? std::atoi(argv[1]) : 7;
    Inputs in;
    // A fixed seed gives the same inputs on every run, so every family is timed on identical data.
    unsigned state = 12345;
    for (auto& m : in.matrices) {
        for (int i = 0; i < 16; ++i) {
            // i % 5 == 0 picks i = 0, 5, 10 and 15, the diagonal, and adds 3 to each of those
            // values.
            m.m[i / 4][i % 4] = Value(state) + (i % 5 == 0 ? 3.0f : 0.0f);
        }
    }
    for (auto& v : in.vectors) {
        v = D3DXVECTOR3(Value(state), Value(state), Value(state));
    }
    std::printf("selected state %d (0 portable and x87, 2 SSE2, 3 SSE)\n", SelectMathVariants());
    std::printf("%-9s %16s %16s %16s %16s\n", "family", "MatrixMultiply", "Vec3Transform",
                "Vec3TransCoord", "Vec3Normalize");
    for (const Family& family : kFamilies) {
        if (family.requiredFeature && !IsProcessorFeatureAvailable(family.requiredFeature)) {
            std::printf("%-9s not available on this processor\n", family.name);
            continue;
        }
        // Each family starts from a copy of the portable table, and its install function replaces
        // slots in that copy only.
        mathlib::MathTable t = mathlib::PortableMathTable;
        if (family.install) {
            family.install(&t);
        }
        double multiply = BestNanoseconds(passes, [&] {
            for (int i = 0; i < kBatch; ++i) {
                // Element i is multiplied by element kBatch - 1 - i, so each call pairs two
                // different matrices except at the middle of an odd batch.
                t.MatrixMultiply(&in.matrixOut[i], &in.matrices[i], &in.matrices[kBatch - 1 - i]);
            }
        });
        double transform = BestNanoseconds(passes, [&] {
            for (int i = 0; i < kBatch; ++i) {
                t.Vec3Transform(&in.vector4Out[i], &in.vectors[i], &in.matrices[0]);
            }
        });
        double coord = BestNanoseconds(passes, [&] {
            for (int i = 0; i < kBatch; ++i) {
                t.Vec3TransformCoord(&in.vector3Out[i], &in.vectors[i], &in.matrices[0]);
            }
        });
        double normalize = BestNanoseconds(passes, [&] {
            for (int i = 0; i < kBatch; ++i) {
                t.Vec3Normalize(&in.vector3Out[i], &in.vectors[i]);
            }
        });
        std::printf("%-9s %13.1f ns %13.1f ns %13.1f ns %13.1f ns\n", family.name, multiply,
                    transform, coord, normalize);
    }
    return 0;
}
