// Small helpers that build views over test memory and push single pixels or rows through codecs.
#pragma once

#include "texture/codecs/format_codec.h"

#include <cstdint>
#include <vector>

// A view of width x height pixels (depth 1) over `bits` with the box covering everything.
SurfaceView MakeView(D3DFORMAT format, BYTE* bits, UINT rowPitch, UINT width, UINT height);

// The stored bytes (little-endian, `bytes` of them) of one pixel written without dithering into
// memory that held 0xFF bytes before, so that untouched bits show.
uint64_t WriteOnePixel(D3DFORMAT format, unsigned bytes, const FloatPixel& pixel);

// One stored pixel (little-endian, `bytes` of them) read back.
FloatPixel ReadOnePixel(D3DFORMAT format, unsigned bytes, uint64_t stored);

// Whole rows through a codec of the view.
std::vector<FloatPixel> ReadRows(const SurfaceView& view);
void WriteRows(const SurfaceView& view, const std::vector<FloatPixel>& pixels);
