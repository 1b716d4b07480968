// The published shader assembler entry points and the buffer interface they hand back, declared
// by this project under their published names and signatures. The memory and file entry points and
// the resource entry point exist on Windows only; the buffer interface exists everywhere.
#pragma once

#include "gfx/platform_types.h"

// Reference-counted byte buffer; the receiver of a buffer owns one reference and releases it.
struct ID3DXBuffer : public IUnknown {
    virtual LPVOID STDMETHODCALLTYPE GetBufferPointer() = 0;
    virtual DWORD STDMETHODCALLTYPE GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// {932E6A7E-C68E-45DD-A7BF-53D19C86DB1F}
extern "C" const GUID IID_ID3DXBuffer;

// Assembly flags; other bits are ignored.
#define D3DXASM_DEBUG (1 << 0)
#define D3DXASM_SKIPVALIDATION (1 << 1)

#ifdef _WIN32

// C linkage, as published: callers link against the undecorated stdcall names.
extern "C" {

HRESULT WINAPI D3DXAssembleShader(LPCVOID data, UINT length, DWORD flags, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* shader, LPD3DXBUFFER* errors);
HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR fileName, DWORD flags, LPD3DXBUFFER* constants,
                                           LPD3DXBUFFER* shader, LPD3DXBUFFER* errors);
HRESULT WINAPI D3DXAssembleShaderFromFileW(LPCWSTR fileName, DWORD flags, LPD3DXBUFFER* constants,
                                           LPD3DXBUFFER* shader, LPD3DXBUFFER* errors);
HRESULT WINAPI D3DXAssembleShaderFromResourceA(HMODULE module, LPCSTR resource, DWORD flags,
                                               LPD3DXBUFFER* constants, LPD3DXBUFFER* shader,
                                               LPD3DXBUFFER* errors);

} // extern "C"

#endif
