// Fast copies for the common same-size conversions of the copy engine: each writes exactly the
// bytes the float intermediate would, for every stored value and every dither position, and is
// offered only for the pairs the tests compare with the float path over their value space.
#pragma once

#include "texture/surface_view.h"

// A whole same-size copy from one view's box into the other's, done without the float
// intermediate.
typedef void (*FastCopy)(const SurfaceView& dest, const SurfaceView& source);

// The copy for this pair of views (same box size, dither flag already set on `dest`), or null
// when the float path must do it: another format pair, a source colour key, or source and
// destination boxes sharing memory.
FastCopy FindFastCopy(const SurfaceView& dest, const SurfaceView& source);

// One row of stored pixels converted without the float intermediate: `width` pixels from
// `source` into `dest`. Where both formats have the same pixel size, `dest` may be `source`.
typedef void (*FastRow)(BYTE* dest, const BYTE* source, UINT width);

// The row converter of a pair of formats whose bytes through the float intermediate depend on
// nothing but the stored source pixel (equal formats included: their fields come back unchanged,
// X fields as 0), or null. The tests compare each with the float path over every stored value
// at every dither position. Colour keys are the caller's to rule out.
FastRow FindFastRow(D3DFORMAT dest, D3DFORMAT source);

// Whether the bytes of two boxes overlap, which a copy going pixel by pixel cannot do as the
// float path does (it reads a whole row before writing it).
bool BoxesShareMemory(const SurfaceView& dest, const SurfaceView& source);
