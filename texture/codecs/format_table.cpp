// The format description table, in the order the closest-format search prefers formats.
#include "texture/codecs/format_table.h"

namespace {
// These short aliases keep each table row on one line; Depth stands for
// FormatFamily::DepthStencil.
constexpr FormatFamily Rgb = FormatFamily::Rgb;
constexpr FormatFamily Palette = FormatFamily::Palette;
constexpr FormatFamily Luminance = FormatFamily::Luminance;
constexpr FormatFamily Bump = FormatFamily::Bump;
constexpr FormatFamily Depth = FormatFamily::DepthStencil;

// Declared at namespace scope, it lives for the whole program, so the reference
// FindFormatDescription returns for an unknown code never dangles.
constexpr FormatDescription kDefaultDescription = {D3DFMT_UNKNOWN, Rgb, 32, {0, 8, 8, 8, 8}, false};
} // namespace

// Each row's channel widths plus any unused bits add up to bitsPerPixel. For example,
// D3DFMT_L6V5U5 gives 6 + 5 + 5 = 16, and D3DFMT_D24X4S4 gives 24 for depth, 4 for stencil and 4
// unused, for 32. The only depth row with the lockable mark in slot 0 is D3DFMT_D16_LOCKABLE.
const FormatDescription FormatDescriptionTable[] = {
    {D3DFMT_R8G8B8, Rgb, 24, {0, 0, 8, 8, 8}, false},
    {D3DFMT_A8R8G8B8, Rgb, 32, {0, 8, 8, 8, 8}, true},
    {D3DFMT_X8R8G8B8, Rgb, 32, {0, 0, 8, 8, 8}, true},
    {D3DFMT_R5G6B5, Rgb, 16, {0, 0, 5, 6, 5}, true},
    {D3DFMT_X1R5G5B5, Rgb, 16, {0, 0, 5, 5, 5}, true},
    {D3DFMT_A8P8, Palette, 16, {0, 8, 8, 8, 8}, true},
    {D3DFMT_P8, Palette, 8, {0, 8, 8, 8, 8}, true},
    {D3DFMT_A1R5G5B5, Rgb, 16, {0, 1, 5, 5, 5}, true},
    {D3DFMT_A4R4G4B4, Rgb, 16, {0, 4, 4, 4, 4}, true},
    {D3DFMT_R3G3B2, Rgb, 8, {0, 0, 3, 3, 2}, true},
    {D3DFMT_A8, Rgb, 8, {0, 8, 0, 0, 0}, true},
    {D3DFMT_A8R3G3B2, Rgb, 16, {0, 8, 3, 3, 2}, true},
    {D3DFMT_X4R4G4B4, Rgb, 16, {0, 0, 4, 4, 4}, true},
    {D3DFMT_A2B10G10R10, Rgb, 32, {0, 2, 10, 10, 10}, true},
    {D3DFMT_G16R16, Rgb, 32, {0, 0, 16, 16, 0}, true},
    {D3DFMT_L8, Luminance, 8, {0, 0, 8, 8, 8}, true},
    {D3DFMT_A8L8, Luminance, 16, {0, 8, 8, 8, 8}, true},
    {D3DFMT_A4L4, Luminance, 8, {0, 4, 4, 4, 4}, true},
    {D3DFMT_V8U8, Bump, 16, {0, 0, 0, 8, 8}, true},
    {D3DFMT_L6V5U5, Bump, 16, {6, 0, 0, 5, 5}, true},
    {D3DFMT_X8L8V8U8, Bump, 32, {8, 0, 0, 8, 8}, true},
    {D3DFMT_Q8W8V8U8, Bump, 32, {0, 8, 8, 8, 8}, true},
    {D3DFMT_V16U16, Bump, 32, {0, 0, 0, 16, 16}, true},
    {D3DFMT_W11V11U10, Bump, 32, {0, 0, 11, 11, 10}, true},
    {D3DFMT_A2W10V10U10, Bump, 32, {2, 0, 10, 10, 10}, true},
    {D3DFMT_UYVY, Rgb, 16, {0, 0, 8, 8, 8}, false},
    {D3DFMT_YUY2, Rgb, 16, {0, 0, 8, 8, 8}, false},
    {D3DFMT_DXT1, Rgb, 16, {0, 1, 5, 6, 5}, false},
    {D3DFMT_DXT2, Rgb, 16, {0, 4, 5, 6, 5}, false},
    {D3DFMT_DXT3, Rgb, 16, {0, 4, 5, 6, 5}, false},
    {D3DFMT_DXT4, Rgb, 16, {0, 8, 5, 6, 5}, false},
    {D3DFMT_DXT5, Rgb, 16, {0, 8, 5, 6, 5}, false},
    {D3DFMT_D16_LOCKABLE, Depth, 16, {1, 0, 0, 0, 16}, true},
    {D3DFMT_D32, Depth, 32, {0, 0, 0, 0, 32}, true},
    {D3DFMT_D15S1, Depth, 16, {0, 0, 0, 1, 15}, true},
    {D3DFMT_D24S8, Depth, 32, {0, 0, 0, 8, 24}, true},
    {D3DFMT_D16, Depth, 16, {0, 0, 0, 0, 16}, true},
    {D3DFMT_D24X8, Depth, 32, {0, 0, 0, 0, 24}, true},
    {D3DFMT_D24X4S4, Depth, 32, {0, 0, 0, 4, 24}, true},
    {FMT_L16, Luminance, 16, {0, 0, 16, 16, 16}, false},
    {FMT_A16L16, Luminance, 32, {0, 16, 16, 16, 16}, false},
    {FMT_R16G16B16, Rgb, 48, {0, 0, 16, 16, 16}, false},
    {FMT_A16R16G16B16, Rgb, 64, {0, 16, 16, 16, 16}, false},
};
// Changing the number of rows without updating kFormatDescriptionCount fails here at compile time.
static_assert(sizeof(FormatDescriptionTable) / sizeof(FormatDescriptionTable[0]) ==
                  kFormatDescriptionCount,
              "the format description table has 43 rows");

const FormatDescription& FindFormatDescription(D3DFORMAT format) {
    // This is a linear scan over the rows in table order, so if a code ever appeared twice, the
    // earlier row would always be returned.
    for (const FormatDescription& row : FormatDescriptionTable) {
        if (row.format == format) {
            return row;
        }
    }
    // A missing code never yields null. Callers can still detect a miss, because the default row's
    // format is D3DFMT_UNKNOWN rather than the code they asked for.
    return kDefaultDescription;
}
