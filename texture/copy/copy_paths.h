// The resampling paths of CopyPixels, each for a pair of codecs whose boxes it has already
// checked. Internal to the copy engine.
#pragma once

#include "texture/codecs/format_codec.h"

#include <memory>

// A float row of `width` pixels (at least one), or null when memory runs out.
inline std::unique_ptr<FloatPixel[]> NewRow(UINT width) {
    return std::unique_ptr<FloatPixel[]>(new (std::nothrow) FloatPixel[width ? width : 1]);
}

// BOX in two or three dimensions through the float intermediate: each destination pixel is the
// mean of its 2 x 2 (x 2) source block, a side of 1 repeating its only column, row or slice.
HRESULT CopyBoxFloat(FormatCodec& dest, FormatCodec& source);

// LINEAR in two or three dimensions; MIRROR bits of `filter` select clamping per axis.
HRESULT CopyLinear(FormatCodec& dest, FormatCodec& source, DWORD filter);

// TRIANGLE in two or three dimensions, scattering each source row once into the destination
// rows it reaches. `peakOpenRows`, when given, receives the largest number of destination row
// buffers held at once.
HRESULT CopyTriangle(FormatCodec& dest, FormatCodec& source, DWORD filter,
                     UINT* peakOpenRows = nullptr);
