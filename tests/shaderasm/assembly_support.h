// Test helpers: run one assembly of a text through the context and collect what it hands back.
#pragma once

#include "shaderasm/shader_assembler.h"

#include <string>
#include <vector>

namespace shaderasm_test {

struct Assembly {
    HRESULT result = S_OK;
    bool hasShader = false;
    bool hasConstants = false;
    bool hasErrors = false;
    std::vector<DWORD> shader;
    std::vector<DWORD> constants;
    std::vector<std::string> messages; // the errors buffer split at its line feeds
};

struct AssemblyOptions {
    DWORD flags = D3DXASM_SKIPVALIDATION;
    const char* fileName = nullptr;
    int firstLine = 0;
    shaderasm::RuntimeValidator validator = nullptr;
    bool askConstants = true;
    bool askShader = true;
    bool askErrors = true;
};

Assembly Assemble(const std::string& text, const AssemblyOptions& options = {});

// The words of a shader stream after the version token and the banner comment, without the end
// token; empty when the stream is not framed as expected.
std::vector<DWORD> BodyWords(const Assembly& assembly);

} // namespace shaderasm_test
