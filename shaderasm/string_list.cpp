// The growable string list.
#include "shaderasm/string_list.h"

#include <cstring>
#include <new>

namespace shaderasm {

namespace {

// Each growth adds half the current capacity, but never fewer than 16 slots, so capacity runs 0,
// 16, 32, 48, 72 and so on.
constexpr UINT kMinimumGrowth = 16;
// Upper bound on slots. The test in Push is written as a subtraction so that capacity plus growth
// is never computed past this bound.
constexpr UINT kMaximumCapacity = 0x0FFFFFFFu;
// A message buffer must fit the 32-bit size of an ID3DXBuffer.
constexpr size_t kMaximumBufferSize = 0xFFFFFFFFu;

} // namespace

// Only entries below count_ are freed. A popped entry already belongs to the caller through its
// unique_ptr, so it is not freed twice.
StringList::~StringList() {
    for (UINT i = 0; i < count_; ++i) {
        delete[] items_[i];
    }
    delete[] items_;
}

void StringList::Push(const char* text) {
    if (count_ == capacity_) {
        UINT growth = capacity_ / 2 < kMinimumGrowth ? kMinimumGrowth : capacity_ / 2;
        // Refusing to grow leaves the list, its count and its entries untouched; only the sticky
        // error records the failure.
        if (growth > kMaximumCapacity - capacity_) {
            error_ = E_OUTOFMEMORY;
            return;
        }
        char** grown = new (std::nothrow) char*[capacity_ + growth];
        if (grown == nullptr) {
            error_ = E_OUTOFMEMORY;
            return;
        }
        if (count_ != 0) {
            std::memcpy(grown, items_, count_ * sizeof(char*));
        }
        delete[] items_;
        items_ = grown;
        capacity_ += growth;
    }
    // A null text stores a null entry that adds nothing to totalLength_, so ToBuffer skips it.
    char* copy = nullptr;
    size_t length = 0;
    if (text != nullptr) {
        length = std::strlen(text);
        copy = new (std::nothrow) char[length + 1];
        if (copy == nullptr) {
            error_ = E_OUTOFMEMORY;
            return;
        }
        std::memcpy(copy, text, length + 1);
    }
    items_[count_++] = copy;
    totalLength_ += length;
}

std::unique_ptr<char[]> StringList::Pop() {
    if (count_ == 0) {
        error_ = E_FAIL;
        return nullptr;
    }
    // Ownership of the entry moves to the returned pointer; totalLength_ drops by its length so
    // ToBuffer's sizing stays exact for what remains.
    char* top = items_[--count_];
    if (top != nullptr) {
        totalLength_ -= std::strlen(top);
    }
    return std::unique_ptr<char[]>(top);
}

HRESULT StringList::TakeError() {
    const HRESULT error = error_;
    error_ = S_OK;
    return error;
}

HRESULT StringList::ToBuffer(ID3DXBuffer** out) const {
    *out = nullptr;
    // Zero total length means every entry is null or empty, and then no buffer is made at all.
    if (totalLength_ == 0) {
        return S_OK;
    }
    // One byte per entry for its line feed, plus the text and one NUL. For "ab" and "c": 2 + 3 + 1
    // = 6 bytes, written as "ab\nc\n\0".
    const size_t size = static_cast<size_t>(count_) + totalLength_ + 1;
    if (size > kMaximumBufferSize) {
        return E_OUTOFMEMORY;
    }
    MemoryBuffer* buffer = new (std::nothrow) MemoryBuffer();
    if (buffer == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = buffer->Init(static_cast<DWORD>(size));
    if (FAILED(hr)) {
        buffer->Release();
        return hr;
    }
    char* cursor = static_cast<char*>(buffer->GetBufferPointer());
    for (UINT i = 0; i < count_; ++i) {
        if (items_[i] != nullptr) {
            const size_t length = std::strlen(items_[i]);
            std::memcpy(cursor, items_[i], length);
            cursor += length;
            *cursor++ = '\n';
        }
    }
    *cursor = '\0';
    *out = buffer;
    return S_OK;
}

} // namespace shaderasm
