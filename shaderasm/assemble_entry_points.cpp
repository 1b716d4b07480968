// The published entry points: shader text from memory, from a file and from a module resource,
// each one assembly with the runtime's validator.
#include "shaderasm/d3dx_shader.h"

#include "gfx/resource_bytes.h"
#include "shaderasm/runtime_validation.h"
#include "shaderasm/shader_assembler.h"

#include <memory>
#include <new>

namespace {

// Shader texts are small; a file beyond this is not read.
constexpr DWORD kMaximumFileBytes = 64u << 20;

// Each output pointer the caller passed is nulled first, so an entry point that returns early
// (null name, unreadable file, missing resource) leaves no earlier value in it; null output
// pointers are skipped.
void ClearOutputs(LPD3DXBUFFER* constants, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    for (LPD3DXBUFFER* output : {constants, shader, errors}) {
        if (output != nullptr) {
            *output = nullptr;
        }
    }
}

// A fresh assembler per call with the Direct3D runtime's validator installed; every entry point
// ends here.
HRESULT AssembleWithRuntime(const char* text, UINT length, const char* fileName, DWORD flags,
                            LPD3DXBUFFER* constants, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    shaderasm::ShaderAssembler assembler;
    assembler.SetRuntimeValidator(shaderasm::ValidateWithDirect3DRuntime);
    const HRESULT hr =
        assembler.Assemble(text, length, fileName, 1, flags, constants, shader, errors);
    // Success codes other than S_OK collapse to S_OK; failure codes pass through unchanged.
    return SUCCEEDED(hr) ? S_OK : hr;
}

// Reads a whole file opened for reading; D3DXERR_INVALIDDATA when it cannot be read or is too
// large.
HRESULT ReadWholeFile(HANDLE file, std::unique_ptr<char[]>* bytes, DWORD* size) {
    // The handle comes straight from CreateFile, so a file that could not be opened is reported as
    // D3DXERR_INVALIDDATA, not as the open error.
    if (file == INVALID_HANDLE_VALUE) {
        return D3DXERR_INVALIDDATA;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    HRESULT hr = D3DXERR_INVALIDDATA;
    // INVALID_FILE_SIZE is also a possible low word of a real size, so it means failure only with
    // a non-zero last error; a non-zero high word or more than 64 MiB is refused. Example: a 70
    // MiB file has low 73,400,320 > 67,108,864, giving D3DXERR_INVALIDDATA.
    if (!(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) && high == 0 &&
        low <= kMaximumFileBytes) {
        // An empty file still gets one byte, so a null pointer below means only a failed
        // allocation; no ReadFile is made for it and size becomes 0.
        bytes->reset(new (std::nothrow) char[low == 0 ? 1 : low]);
        DWORD read = 0;
        if (*bytes == nullptr) {
            hr = E_OUTOFMEMORY;
        } else if (low == 0 || (ReadFile(file, bytes->get(), low, &read, nullptr) && read == low)) {
            *size = low;
            hr = S_OK;
        }
    }
    // Every valid handle is closed here on all paths, so the caller hands it over and must not
    // close it again.
    CloseHandle(file);
    return hr;
}

HRESULT AssembleFile(HANDLE file, const char* fileName, DWORD flags, LPD3DXBUFFER* constants,
                     LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    std::unique_ptr<char[]> bytes;
    DWORD size = 0;
    const HRESULT hr = ReadWholeFile(file, &bytes, &size);
    if (FAILED(hr)) {
        return hr;
    }
    return AssembleWithRuntime(bytes.get(), size, fileName, flags, constants, shader, errors);
}

HANDLE OpenForReading(const char* fileName) {
    return CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenForReading(const wchar_t* fileName) {
    return CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

HRESULT WINAPI D3DXAssembleShader(LPCVOID data, UINT length, DWORD flags, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    ClearOutputs(constants, shader, errors);
    return AssembleWithRuntime(static_cast<const char*>(data), length, nullptr, flags, constants,
                               shader, errors);
}

HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR fileName, DWORD flags, LPD3DXBUFFER* constants,
                                           LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    ClearOutputs(constants, shader, errors);
    if (fileName == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The name is kept for the assembler's messages.
    return AssembleFile(OpenForReading(fileName), fileName, flags, constants, shader, errors);
}

// Messages name the file in the 8-bit code page, as every other message text.
HRESULT WINAPI D3DXAssembleShaderFromFileW(LPCWSTR fileName, DWORD flags, LPD3DXBUFFER* constants,
                                           LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    ClearOutputs(constants, shader, errors);
    if (fileName == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Messages get the 8-bit form; if it cannot be made (for example its code-page text needs more
    // than MAX_PATH bytes) the message name is empty, while the file is still opened by its wide
    // name.
    char name[MAX_PATH] = {};
    if (WideCharToMultiByte(CP_ACP, 0, fileName, -1, name, sizeof(name), nullptr, nullptr) == 0) {
        name[0] = '\0';
    }
    return AssembleFile(OpenForReading(fileName), name, flags, constants, shader, errors);
}

HRESULT WINAPI D3DXAssembleShaderFromResourceA(HMODULE module, LPCSTR resource, DWORD flags,
                                               LPD3DXBUFFER* constants, LPD3DXBUFFER* shader,
                                               LPD3DXBUFFER* errors) {
    ClearOutputs(constants, shader, errors);
    gfx::ResourceBytes bytes;
    // A resource that cannot be opened returns Open's failure code with all outputs already null.
    const HRESULT hr = bytes.Open(module, resource, false);
    if (FAILED(hr)) {
        return hr;
    }
    return AssembleWithRuntime(reinterpret_cast<const char*>(bytes.Data()), bytes.Size(), nullptr,
                               flags, constants, shader, errors);
}
