// The resampling paths of CopyPixels, each for a pair of codecs whose boxes it has already
// checked. Internal to the copy engine.
#pragma once

#include "texture/codecs/format_codec.h"
#include "texture/copy/fast_rows.h"

#include <memory>

// A float row of `width` pixels (at least one), or null when memory runs out.
inline std::unique_ptr<FloatPixel[]> NewRow(UINT width) {
    return std::unique_ptr<FloatPixel[]>(new (std::nothrow) FloatPixel[width ? width : 1]);
}

// POINT through the float rows.
HRESULT CopyPointFloat(FormatCodec& dest, FormatCodec& source);

// POINT on stored pixels: the same picks as CopyPointFloat, each destination row converted by
// `convert` (see FindFastRow). Only for a pair FindFastRow gives, without a source colour key,
// on boxes that share no memory; every box side above 0.
HRESULT CopyPointStored(const SurfaceView& dest, const SurfaceView& source, FastRow convert);

// BOX in two or three dimensions through the float intermediate: each destination pixel is the
// mean of its 2 x 2 (x 2) source block, a side of 1 repeating its only column, row or slice.
HRESULT CopyBoxFloat(FormatCodec& dest, FormatCodec& source);

// LINEAR in two or three dimensions; MIRROR bits of `filter` select clamping per axis.
HRESULT CopyLinear(FormatCodec& dest, FormatCodec& source, DWORD filter);

// The views the codecs of a copy were made for, when the caller has them: rows of the 8-bit ARGB
// formats are then read and written without the codecs (see argb_rows.h).
struct StoredViews {
    const SurfaceView& dest;
    const SurfaceView& source;
};

// TRIANGLE in two or three dimensions, scattering each source row once into the destination
// rows it reaches. `peakOpenRows`, when given, receives the largest number of destination row
// buffers held at once.
HRESULT CopyTriangle(FormatCodec& dest, FormatCodec& source, DWORD filter,
                     UINT* peakOpenRows = nullptr, const StoredViews* views = nullptr);
