// A growable stack of 32-bit values with a sticky error instead of exceptions: the assembler's
// working stacks and its output streams.
#pragma once

#include "gfx/platform_types.h"

namespace shaderasm {

class DwordStack {
  public:
    DwordStack() = default;
    DwordStack(const DwordStack&) = delete;
    DwordStack& operator=(const DwordStack&) = delete;
    ~DwordStack();

    // Appends; when room cannot be made the value is dropped and the error becomes
    // E_OUTOFMEMORY.
    void Push(DWORD value);
    // Removes and returns the top value; an empty stack gives 0 and the error E_FAIL.
    DWORD Pop();
    // Returns the sticky error and clears it.
    HRESULT TakeError();

    UINT Count() const { return count_; }
    // The values from the bottom (first pushed) up.
    const DWORD* Items() const { return items_; }

  private:
    DWORD* items_ = nullptr;
    UINT count_ = 0;
    UINT capacity_ = 0;
    HRESULT error_ = S_OK;
};

} // namespace shaderasm
