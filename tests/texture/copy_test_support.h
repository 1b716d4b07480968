// Pictures in memory for copy tests: a block of stored pixels with a margin of sentinel bytes
// around the copied box, so that a write outside the box shows.
#pragma once

#include "texture/copy/copy_pixels.h"
#include "texture/codecs/format_codec.h"

#include <cstdint>
#include <vector>

struct TestPicture {
    // width x height x depth pixels of `bytesPerPixel` bytes (4 x 4 blocks of that many bytes
    // for DXT formats), every byte `fill`.
    TestPicture(D3DFORMAT format, UINT bytesPerPixel, UINT width, UINT height, UINT depth = 1,
                BYTE fill = 0xCD);

    // The whole picture, or the given box of it.
    SurfaceView View() const;
    SurfaceView View(const PixelBox& box) const;

    uint32_t Pixel(UINT x, UINT y, UINT z = 0) const;
    void SetPixel(UINT x, UINT y, uint32_t value, UINT z = 0);
    // Every pixel from `values`, row by row, slice by slice.
    void SetPixels(const std::vector<uint32_t>& values);
    std::vector<uint32_t> Pixels() const;

    D3DFORMAT format;
    UINT unitBytes;
    UINT width, height, depth;
    UINT rowPitch, slicePitch;
    mutable std::vector<BYTE> bytes;
};

// A8R8G8B8 value of a float pixel as the codec stores it without dithering.
uint32_t StoredArgb(const FloatPixel& pixel);
FloatPixel ArgbPixel(uint32_t argb);
