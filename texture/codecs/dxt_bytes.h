// The block decoder's palettes as 8-bit channels, exactly as a row writer without dither stores
// the decoded floats (the integer part of value x 255 + 0.5), for copies that skip the floats.
#pragma once

#include "gfx/platform_types.h"

#include <cstdint>

// The four colours of a DXT1 colour block (its first four bytes are read) as A8R8G8B8: alpha
// 255, except 0 for entry 3 in three-colour mode.
void Dxt1PaletteBytes(const BYTE* colorBlock, uint32_t out[4]);

// The eight alphas of a DXT4/DXT5 alpha block, 0..255. The decoder's values are n / 7 or n / 5
// for an integer n, never within 0.07 of half way between two steps, so the stored byte is n / 7
// or n / 5 rounded to nearest, in integers (compared with the decoder for every pair of ends by
// the tests).
void Dxt5AlphaBytes(BYTE alpha0, BYTE alpha1, uint32_t out[8]);
