// Where the BMP reader's run-length codes write: rows of one byte per pixel (palette indices),
// counted from the bottom. A run is clipped to its row before any pixel of it is visited.
#pragma once

#include "gfx/platform_types.h"

#include <cstdint>

class BmpIndexRows {
  public:
    BmpIndexRows(BYTE* bits, UINT rowPitch, UINT width, UINT height)
        : bits_(bits), rowPitch_(rowPitch), width_(width), height_(height) {}

    // Writes `count` pixels from (x, rowFromBottom) on, pixel i being pixelAt(i); the part past
    // the row's end (or any part on a row outside the image) is dropped without being visited,
    // so the cost is the pixels written, never the length the file asked for.
    template <typename PixelAt>
    void PutRun(uint64_t x, uint64_t rowFromBottom, uint64_t count, PixelAt pixelAt) {
        if (x >= width_ || rowFromBottom >= height_)
            return;
        const uint64_t inside = count < width_ - x ? count : width_ - x;
        BYTE* dst = bits_ + (height_ - 1 - rowFromBottom) * uint64_t{rowPitch_} + x;
        for (uint64_t i = 0; i < inside; ++i)
            dst[i] = pixelAt(i);
    }

  private:
    BYTE* bits_;
    UINT rowPitch_;
    UINT width_;
    UINT height_;
};
