// qbasm [-d] [-n] file
// Assembles a vs.1.x or ps.1.x text file. On success prints the shader's token words, one per
// line in hexadecimal, then (for a vertex shader with def statements) a "; constants" line and
// the declaration words; exit code 0. On failure prints the messages and exits with 1.
//   -d  add debug comments (file and line) to the stream
//   -n  skip the runtime's validation
#include "shaderasm/d3dx_shader.h"

#include <cstdio>
#include <cstring>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: qbasm [-d] [-n] file\n");
    return 2;
}

void PrintWords(ID3DXBuffer* buffer) {
    const auto* bytes = static_cast<const unsigned char*>(buffer->GetBufferPointer());
    for (DWORD i = 0; i + 4 <= buffer->GetBufferSize(); i += 4) {
        DWORD word;
        std::memcpy(&word, bytes + i, sizeof(word));
        std::printf("%08lX\n", static_cast<unsigned long>(word));
    }
}

} // namespace

int main(int argc, char** argv) {
    DWORD flags = 0;
    const char* fileName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0) {
            flags |= D3DXASM_DEBUG;
        } else if (std::strcmp(argv[i], "-n") == 0) {
            flags |= D3DXASM_SKIPVALIDATION;
        } else if (argv[i][0] == '-' || fileName != nullptr) {
            return Usage();
        } else {
            fileName = argv[i];
        }
    }
    if (fileName == nullptr) {
        return Usage();
    }

    ID3DXBuffer* constants = nullptr;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXAssembleShaderFromFileA(fileName, flags, &constants, &shader, &errors);
    if (errors != nullptr) {
        std::printf("%s", static_cast<const char*>(errors->GetBufferPointer()));
        errors->Release();
    }
    if (SUCCEEDED(hr)) {
        PrintWords(shader);
        if (constants != nullptr && constants->GetBufferSize() != 0) {
            std::printf("; constants\n");
            PrintWords(constants);
        }
    } else {
        std::fprintf(stderr, "qbasm: %s: assembly failed (0x%08lX)\n", fileName,
                     static_cast<unsigned long>(hr));
    }
    if (constants != nullptr) {
        constants->Release();
    }
    if (shader != nullptr) {
        shader->Release();
    }
    return SUCCEEDED(hr) ? 0 : 1;
}
