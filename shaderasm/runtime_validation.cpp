// Validation of finished token streams by the Direct3D 8 runtime.
#include "shaderasm/runtime_validation.h"

#include "gfx/d3d_runtime.h"
#include "gfx/direct3d_switches.h"

namespace shaderasm {

namespace {

// True only for "LoadDebugRuntime" stored as a non-zero 4-byte REG_DWORD; read at every
// validation, so a change applies to the next assembly.
bool WantsDebugRuntime() {
    DWORD value = 0;
    return gfx::ReadDirect3DDword("LoadDebugRuntime", &value) && value != 0;
}

} // namespace

RuntimeVerdict ValidateWithDirect3DRuntime(bool pixelShader, const DWORD* code, bool wantText) {
    RuntimeVerdict verdict;
    HMODULE module = nullptr;
    if (WantsDebugRuntime()) {
        module = gfx::ObtainRuntimeModule(gfx::kDebugRuntimeModule);
    }
    if (module == nullptr) {
        module = gfx::ObtainRuntimeModule(gfx::kRuntimeModule);
    }
    if (module == nullptr) {
        return verdict;
    }

    char* text = nullptr;
    char** textOut = wantText ? &text : nullptr;
    if (pixelShader) {
        const auto validate = gfx::FindRuntimeExport<gfx::ValidatePixelShaderFunction>(
            module, gfx::kValidatePixelShaderExport);
        if (validate == nullptr) {
            return verdict;
        }
        verdict.result = validate(code, nullptr, wantText, textOut);
    } else {
        const auto validate = gfx::FindRuntimeExport<gfx::ValidateVertexShaderFunction>(
            module, gfx::kValidateVertexShaderExport);
        if (validate == nullptr) {
            return verdict;
        }
        verdict.result = validate(code, nullptr, nullptr, wantText, textOut);
    }
    verdict.found = true;
    if (text != nullptr) {
        verdict.hasText = true;
        verdict.text = text;
        HeapFree(GetProcessHeap(), 0, text);
    }
    return verdict;
}

} // namespace shaderasm
