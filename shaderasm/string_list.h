// A growable list of owned strings: the assembler's identifier stack and its message list. An
// entry may be null. The list remembers the total length of what it holds, so that the message
// buffer can be sized in one step.
#pragma once

#include "shaderasm/memory_buffer.h"

#include <memory>

namespace shaderasm {

class StringList {
  public:
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    ~StringList();

    // Stores a copy of `text` (a null text stores a null entry). When room or the copy cannot be
    // made, nothing is stored and the error becomes E_OUTOFMEMORY.
    void Push(const char* text);
    // Hands the top entry to the caller; an empty list gives null and the error E_FAIL.
    std::unique_ptr<char[]> Pop();
    // Returns the sticky error and clears it.
    HRESULT TakeError();

    UINT Count() const { return count_; }
    const char* At(UINT index) const { return items_[index]; }

    // Null in *out and S_OK when every entry is empty; otherwise a buffer of the non-null entries
    // in list order, each followed by a line feed, ending with one NUL.
    HRESULT ToBuffer(ID3DXBuffer** out) const;

  private:
    char** items_ = nullptr;
    UINT count_ = 0;
    UINT capacity_ = 0;
    HRESULT error_ = S_OK;
    size_t totalLength_ = 0;
};

} // namespace shaderasm
