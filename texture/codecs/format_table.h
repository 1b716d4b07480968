// The ordered table of every pixel format the texture loader knows: family, size and channel
// widths. It describes formats; reading and writing their pixels is the codecs' concern.
#pragma once

#include "gfx/platform_types.h"

#include <cstddef>

// Private 16-bit-per-channel formats that only pass between the PNG reader and the copy engine;
// no texture is ever created in them.
constexpr D3DFORMAT FMT_L16 = static_cast<D3DFORMAT>(MAKEFOURCC(' ', 'L', '1', '6'));
constexpr D3DFORMAT FMT_A16L16 = static_cast<D3DFORMAT>(MAKEFOURCC('A', 'L', '1', '6'));
constexpr D3DFORMAT FMT_R16G16B16 = static_cast<D3DFORMAT>(MAKEFOURCC(' ', 'R', '1', '6'));
constexpr D3DFORMAT FMT_A16R16G16B16 = static_cast<D3DFORMAT>(MAKEFOURCC('A', 'R', '1', '6'));

enum class FormatFamily { Rgb, Palette, Luminance, Bump, DepthStencil };

// Channel width slots. Rgb, Palette, Luminance: 0 (unused), alpha, red, green, blue (luminance
// as equal red, green, blue). Bump: luminance (or the 2-bit alpha of A2W10V10U10), Q, W, V, U.
// DepthStencil: lockable mark, 0, 0, stencil, depth.
struct FormatDescription {
    D3DFORMAT format;
    FormatFamily family;
    UINT bitsPerPixel;
    UINT channelBits[5];
    bool candidate;
};

constexpr size_t kFormatDescriptionCount = 43;

// In the order the closest-format search walks them.
extern const FormatDescription FormatDescriptionTable[kFormatDescriptionCount];

// The first row with this code, or the default row (code 0, Rgb, 32 bits, 0/8/8/8/8, not a
// candidate) for a code that is not in the table.
const FormatDescription& FindFormatDescription(D3DFORMAT format);
