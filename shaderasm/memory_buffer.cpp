// The assembler's reference-counted byte buffer.
#include "shaderasm/memory_buffer.h"

#include <cstring>
#include <new>

extern "C" const GUID IID_ID3DXBuffer = {
    0x932E6A7E, 0xC68E, 0x45DD, {0xA7, 0xBF, 0x53, 0xD1, 0x9C, 0x86, 0xDB, 0x1F}};

namespace shaderasm {

// Null out-pointer gives E_POINTER. On a match, the caller gets this same object with one more
// reference, which it must Release. Any other identifier clears *object.
HRESULT STDMETHODCALLTYPE MemoryBuffer::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ID3DXBuffer)) {
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE MemoryBuffer::AddRef() {
    return ++references_;
}

// The object deletes itself when the count reaches zero, so `this` must not be touched after a
// Release that returned 0.
ULONG STDMETHODCALLTYPE MemoryBuffer::Release() {
    const ULONG remaining = --references_;
    if (remaining == 0) {
        delete this;
    }
    return remaining;
}

LPVOID STDMETHODCALLTYPE MemoryBuffer::GetBufferPointer() {
    return data_;
}

DWORD STDMETHODCALLTYPE MemoryBuffer::GetBufferSize() {
    return size_;
}

MemoryBuffer::~MemoryBuffer() {
    delete[] data_;
}

// The earlier block is freed and the size reset before allocating. A failed allocation therefore
// leaves size 0 and a null data pointer rather than a stale block.
HRESULT MemoryBuffer::Init(DWORD size) {
    delete[] data_;
    size_ = 0;
    // Zeroed, and one byte even for an empty buffer so that the data pointer is never null.
    data_ = new (std::nothrow) BYTE[size == 0 ? 1 : size]();
    if (data_ == nullptr) {
        return E_OUTOFMEMORY;
    }
    size_ = size;
    return S_OK;
}

// `result` must not be null. When Init fails, the construction reference is released, which
// deletes the buffer. `bytes` is read only when `size` is non-zero.
MemoryBuffer* MemoryBuffer::Create(const void* bytes, DWORD size, HRESULT* result) {
    MemoryBuffer* buffer = new (std::nothrow) MemoryBuffer();
    if (buffer == nullptr) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    *result = buffer->Init(size);
    if (FAILED(*result)) {
        buffer->Release();
        return nullptr;
    }
    if (size != 0) {
        std::memcpy(buffer->data_, bytes, size);
    }
    return buffer;
}

} // namespace shaderasm
