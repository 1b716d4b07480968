// Small picture files made in the tests, so that every byte a creation test reads is known:
// BMP (24-bit and palettized), DDS (32-bit with levels and faces, DXT5 of solid blocks) and JPEG
// (encoded here with libjpeg). Windows test code.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace fixtures {

using Bytes = std::vector<BYTE>;
// A picture as 0xAARRGGBB per pixel (alpha ignored where the file has none).
using PixelFunction = std::function<DWORD(UINT x, UINT y)>;

// A bottom-up 24-bit BMP file.
Bytes MakeBmp24(UINT width, UINT height, const PixelFunction& pixel);
// A bottom-up 8-bit BMP file with `palette` (0xRRGGBB) entries.
Bytes MakeBmp8(UINT width, UINT height, const std::vector<DWORD>& palette,
               const std::function<BYTE(UINT x, UINT y)>& index);

// A D3DFMT_A8R8G8B8 DDS file: `faces` 1 (a plain texture) or 6 (a cube), each with `levels`
// levels halving down from width x height; pixel(face, level) gives each level's picture.
Bytes MakeDdsArgb(UINT width, UINT height, UINT levels, UINT faces,
                  const std::function<DWORD(UINT face, UINT level, UINT x, UINT y)>& pixel);
// A D3DFMT_A8R8G8B8 volume DDS file of width x height x depth with `levels` levels, each halving
// all three sides; pixel(level, x, y, z) gives each level's voxels.
Bytes MakeDdsVolumeArgb(UINT width, UINT height, UINT depth, UINT levels,
                        const std::function<DWORD(UINT level, UINT x, UINT y, UINT z)>& pixel);
// A one-level DXT5 DDS file whose every 4 x 4 block is the solid colour `argb(face)`, whose
// red, green and blue must be exact in 5:6:5 (0, or 255 for instance).
Bytes MakeDdsDxt5(UINT width, UINT height, UINT faces, const std::function<DWORD(UINT face)>& argb);

// A JPEG of quality 95 (baseline, or progressive when asked).
Bytes MakeJpeg(UINT width, UINT height, const PixelFunction& pixel, bool progressive);

} // namespace fixtures
