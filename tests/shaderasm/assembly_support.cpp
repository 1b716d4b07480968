// Runs one assembly and copies its buffers out.
#include "tests/shaderasm/assembly_support.h"

#include <cstring>

namespace shaderasm_test {

namespace {

// Copies a buffer out as whole DWORDs; any trailing bytes short of a full word are dropped, so a
// 10-byte buffer gives 2 words.
std::vector<DWORD> Words(ID3DXBuffer* buffer) {
    std::vector<DWORD> words(buffer->GetBufferSize() / sizeof(DWORD));
    if (!words.empty()) {
        std::memcpy(words.data(), buffer->GetBufferPointer(), words.size() * sizeof(DWORD));
    }
    return words;
}

// Splits the buffer's NUL-terminated text at each line feed, so "a\nb" gives "a" and "b<no line
// feed>".
std::vector<std::string> Lines(ID3DXBuffer* buffer) {
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    // A last line without a line feed is still kept, but marked so that a test can see the feed
    // was missing.
    if (!line.empty()) {
        lines.push_back(line + "<no line feed>");
    }
    return lines;
}

} // namespace

// Asks only for the outputs that the options request; each buffer that comes back is copied and
// then released, so the returned value owns no COM objects.
Assembly Assemble(const std::string& text, const AssemblyOptions& options) {
    shaderasm::ShaderAssembler assembler;
    assembler.SetRuntimeValidator(options.validator);
    ID3DXBuffer* constants = nullptr;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    Assembly assembly;
    // The has flags record whether a buffer was returned at all, which is separate from whether it
    // was empty.
    assembly.result = assembler.Assemble(
        text.data(), static_cast<UINT>(text.size()), options.fileName, options.firstLine,
        options.flags, options.askConstants ? &constants : nullptr,
        options.askShader ? &shader : nullptr, options.askErrors ? &errors : nullptr);
    if (constants != nullptr) {
        assembly.hasConstants = true;
        assembly.constants = Words(constants);
        constants->Release();
    }
    if (shader != nullptr) {
        assembly.hasShader = true;
        assembly.shader = Words(shader);
        shader->Release();
    }
    if (errors != nullptr) {
        assembly.hasErrors = true;
        assembly.messages = Lines(errors);
        errors->Release();
    }
    return assembly;
}

std::vector<DWORD> BodyWords(const Assembly& assembly) {
    const std::vector<DWORD>& words = assembly.shader;
    constexpr size_t kHeaderWords = 11;
    // The stream needs at least 12 words: the version token, 10 banner words and the end token. A
    // stream of exactly 12 words gives an empty body.
    if (words.size() < kHeaderWords + 1 || words[1] != 0x0009FFFE || words.back() != 0x0000FFFF) {
        return {};
    }
    return std::vector<DWORD>(words.begin() + kHeaderWords, words.end() - 1);
}

} // namespace shaderasm_test
