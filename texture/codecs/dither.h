// Offsets added before a value is truncated to its stored field: a 4 x 4 ordered-dither table,
// or 0.5 everywhere (round half up) when the copy does not dither.
#pragma once

#include "gfx/platform_types.h"

// Each table row holds its four offsets twice so that a slice shift of 0..3 plus a column of
// 0..3 never wraps.
extern const float kOrderedDither[4][8];
extern const float kNoDither[8];

// The offsets for row y of slice z, to be indexed by (x mod 4).
inline const float* DitherRow(bool dither, UINT y, UINT z) {
    return dither ? &kOrderedDither[y & 3][z & 3] : kNoDither;
}
