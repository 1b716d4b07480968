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
