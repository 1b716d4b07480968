// The one way the readers look at file bytes: a cursor over (data, size) whose reads never pass
// the end. A read past the end returns 0 (or null) and sets a sticky failed flag that the reader
// checks once per header or row.
#pragma once

#include "gfx/platform_types.h"

#include <cstddef>
#include <cstdint>

class ByteCursor {
  public:
    ByteCursor(const BYTE* data, size_t size) : data_(data), size_(size) {}

    BYTE u8() {
        if (!Have(1))
            return 0;
        return data_[position_++];
    }
    WORD u16le() {
        if (!Have(2))
            return 0;
        const BYTE* p = data_ + position_;
        position_ += 2;
        return static_cast<WORD>(p[0] | (p[1] << 8));
    }
    DWORD u32le() {
        if (!Have(4))
            return 0;
        const BYTE* p = data_ + position_;
        position_ += 4;
        return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
               (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
    }
    // Moves on by n bytes; fails (and stays put) when fewer remain.
    void skip(uint64_t n) {
        if (Have(n))
            position_ += static_cast<size_t>(n);
    }
    // The next n bytes, or null (and failed) when fewer remain.
    const BYTE* bytes(uint64_t n) {
        if (!Have(n))
            return nullptr;
        const BYTE* p = data_ + position_;
        position_ += static_cast<size_t>(n);
        return p;
    }
    // Moves to an absolute offset; fails when it lies past the end.
    void seek(uint64_t offset) {
        if (offset > size_) {
            failed_ = true;
            return;
        }
        position_ = static_cast<size_t>(offset);
    }
    // The next byte without moving, or -1 at the end (not a failure).
    int peek() const { return position_ < size_ ? data_[position_] : -1; }

    size_t position() const { return position_; }
    size_t remaining() const { return size_ - position_; }
    bool failed() const { return failed_; }

  private:
    bool Have(uint64_t n) {
        if (failed_ || n > size_ - position_) {
            failed_ = true;
            return false;
        }
        return true;
    }

    const BYTE* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};
