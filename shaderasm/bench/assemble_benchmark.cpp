// Time to assemble texts of 400 instructions: a vertex shader mixing the instruction forms,
// swizzles, masks, negation and relative addressing, and a ps.1.4 text with modifiers and
// co-issue; with and without debug comments.
#include <benchmark/benchmark.h>

#include "shaderasm/shader_assembler.h"

#include <string>

namespace {

// The number of instructions each generated text holds, counted as instructions, not lines.
constexpr int kInstructions = 400;

std::string VertexText() {
    const char* const statements[] = {
        "m4x4 oPos, v0, c0\n",    "mad r1, v3.zxyw, -c4.yzxw, r1\n",
        "dp3 r2.x, r1, r1\n",     "rsq r2.y, r2.x\n",
        "mul r1.xyz, r1, r2.y\n", "sub r3, c[a0.x + 12], v0\n",
        "max r4, r3.w, c10.x\n",  "mov oT0.xy, v7\n",
    };
    std::string text = "vs.1.1\ndef c10, 0.5, 1.0, 2.0, 0.0\n";
    for (int i = 0; i < kInstructions; ++i) {
        // 400 is a multiple of 8, so each of the eight statements appears exactly 50 times.
        text += statements[i % 8];
    }
    return text;
}

std::string PixelText() {
    const char* const statements[] = {
        "texld r0, t0\n",
        "mad_x2_sat r1, r0_bx2, c1, r2\n",
        "cmp r2.r, r2.r, r2.r, -r2.r\n",
        "mov r0.rgb, r1\n+mad r0.a, 1-r2.r, c1.x, c1.y\n",
        "lrp r3, c1, r0, r1\n",
        "dp3_sat r4.rgb, r3, r1_bias\n",
        "texcrd r5.rgb, t1\n",
    };
    std::string text = "ps.1.4\ndef c0, 0.0, 0.5, 1.0, -0.75\ndef c1, 0.25, 0.5, 0.75, 1\n";
    int written = 0;
    // A line containing '+' is a co-issued pair and counts twice: the seven lines hold eight
    // instructions, so 50 passes (350 lines) reach exactly 400.
    for (int i = 0; written < kInstructions; ++i) {
        const std::string statement = statements[i % 7];
        text += statement;
        written += statement.find('+') != std::string::npos ? 2 : 1;
    }
    return text;
}

void Assemble(benchmark::State& state, const std::string& text, DWORD flags) {
    for (auto _ : state) {
        // Built inside the loop, so construction is part of each timed iteration.
        shaderasm::ShaderAssembler assembler;
        ID3DXBuffer* constants = nullptr;
        ID3DXBuffer* shader = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr =
            assembler.Assemble(text.data(), static_cast<UINT>(text.size()), "bench.sh", 0,
                               flags | D3DXASM_SKIPVALIDATION, &constants, &shader, &errors);
        if (hr != S_OK || shader == nullptr) {
            state.SkipWithError("assembly failed");
            break;
        }
        // Reading the output pointer keeps the assembly from being treated as unused work.
        benchmark::DoNotOptimize(shader->GetBufferPointer());
        shader->Release();
        if (constants != nullptr) {
            constants->Release();
        }
    }
    // Throughput is reported in bytes of source text: iterations times the text length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_Vertex400(benchmark::State& state) {
    Assemble(state, VertexText(), 0);
}
void BM_Vertex400Debug(benchmark::State& state) {
    // The debug flag adds comment words to the output.
    Assemble(state, VertexText(), D3DXASM_DEBUG);
}
void BM_Pixel400(benchmark::State& state) {
    Assemble(state, PixelText(), 0);
}

BENCHMARK(BM_Vertex400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vertex400Debug)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixel400)->Unit(benchmark::kMicrosecond);

} // namespace
