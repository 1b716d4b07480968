// libFuzzer target for the text core: any bytes as a shader text must give a defined result
// without crash, hang or leak. The first byte chooses the flags and whether a file name is
// given; the rest is the text, capped at 64 KiB.
#include "shaderasm/shader_assembler.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kMaximumText = 64 * 1024;

void Release(ID3DXBuffer* buffer) {
    if (buffer != nullptr) {
        buffer->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size - 1 > kMaximumText) {
        return 0;
    }
    const uint8_t control = data[0];
    const DWORD flags = control & (D3DXASM_DEBUG | D3DXASM_SKIPVALIDATION);
    const char* fileName = (control & 4) != 0 ? "fuzz.vsh" : nullptr;
    const int firstLine = (control & 8) != 0 ? 0x7FFFFFF0 : 0;

    shaderasm::ShaderAssembler assembler;
    ID3DXBuffer* constants = nullptr;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    assembler.Assemble(reinterpret_cast<const char*>(data + 1), static_cast<UINT>(size - 1),
                       fileName, firstLine, flags, &constants, &shader, &errors);
    Release(constants);
    Release(shader);
    Release(errors);
    return 0;
}
