// The buffer object behind every ID3DXBuffer the assembler hands back: a reference count and an
// owned block of bytes. It never grows; its size is fixed by Init.
#pragma once

#include "shaderasm/d3dx_shader.h"

namespace shaderasm {

class MemoryBuffer : public ID3DXBuffer {
  public:
    // A new buffer with one reference and no data; Init must succeed before it is handed out.
    MemoryBuffer() = default;
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override;
    DWORD STDMETHODCALLTYPE GetBufferSize() override;
    virtual ~MemoryBuffer();

    // Allocates `size` bytes (zero is allowed); E_OUTOFMEMORY when that fails.
    HRESULT Init(DWORD size);

    // A new buffer holding a copy of `size` bytes, or null with E_OUTOFMEMORY in *result.
    static MemoryBuffer* Create(const void* bytes, DWORD size, HRESULT* result);

  private:
    ULONG references_ = 1;
    DWORD size_ = 0;
    BYTE* data_ = nullptr;
};

} // namespace shaderasm
