// The growable 32-bit stack.
#include "shaderasm/dword_stack.h"

#include <cstring>
#include <new>

namespace shaderasm {

namespace {

// Room is made at least 16 entries at a time and then in proportion to the size, so that a long
// text (a debug copy of a large source) fills its stack in linear time.
constexpr UINT kMinimumGrowth = 16;
constexpr UINT kMaximumCapacity = 0x3FFFFFFFu;

} // namespace

DwordStack::~DwordStack() {
    delete[] items_;
}

void DwordStack::Push(DWORD value) {
    if (count_ == capacity_) {
        UINT growth = capacity_ / 2 < kMinimumGrowth ? kMinimumGrowth : capacity_ / 2;
        if (growth > kMaximumCapacity - capacity_) {
            error_ = E_OUTOFMEMORY;
            return;
        }
        DWORD* grown = new (std::nothrow) DWORD[capacity_ + growth];
        if (grown == nullptr) {
            error_ = E_OUTOFMEMORY;
            return;
        }
        if (count_ != 0) {
            std::memcpy(grown, items_, count_ * sizeof(DWORD));
        }
        delete[] items_;
        items_ = grown;
        capacity_ += growth;
    }
    items_[count_++] = value;
}

DWORD DwordStack::Pop() {
    if (count_ == 0) {
        error_ = E_FAIL;
        return 0;
    }
    return items_[--count_];
}

HRESULT DwordStack::TakeError() {
    const HRESULT error = error_;
    error_ = S_OK;
    return error;
}

} // namespace shaderasm
