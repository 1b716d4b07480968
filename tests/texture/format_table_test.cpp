// The format description table: its order, the rows the closest-format search depends on, and
// the default row for unknown codes.
#include "texture/codecs/format_table.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatTable, OrderOfTheFirstRowsAndTheLastRows) {
    // The search prefers earlier rows, so the order is part of the behaviour.
    const D3DFORMAT first[] = {D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                               D3DFMT_X1R5G5B5, D3DFMT_A8P8,     D3DFMT_P8,       D3DFMT_A1R5G5B5};
    for (size_t i = 0; i < sizeof(first) / sizeof(first[0]); ++i) {
        EXPECT_EQ(FormatDescriptionTable[i].format, first[i]) << "row " << i;
    }
    EXPECT_EQ(FormatDescriptionTable[25].format, D3DFMT_UYVY);
    EXPECT_EQ(FormatDescriptionTable[27].format, D3DFMT_DXT1);
    EXPECT_EQ(FormatDescriptionTable[32].format, D3DFMT_D16_LOCKABLE);
    EXPECT_EQ(FormatDescriptionTable[39].format, FMT_L16);
    EXPECT_EQ(FormatDescriptionTable[42].format, FMT_A16R16G16B16);
}

// Each row's code is looked up again, and the returned reference must be that very row. A code
// listed twice would resolve to its earlier row and fail at the later index.
TEST(FormatTable, EveryCodeAppearsOnce) {
    for (size_t i = 0; i < kFormatDescriptionCount; ++i) {
        EXPECT_EQ(&FindFormatDescription(FormatDescriptionTable[i].format),
                  &FormatDescriptionTable[i])
            << "row " << i;
    }
}

// One expected row: widths holds the five channelBits slots in table order, and candidate is
// compared with the row's candidate flag.
struct RowCase {
    D3DFORMAT format;
    FormatFamily family;
    UINT bits;
    UINT widths[5];
    bool candidate;
};

TEST(FormatTable, RowsOfEachFamily) {
    // Covers each of the five families at least once. In these rows the first slot is zero for
    // Rgb, Palette and Luminance formats and non-zero for Bump and DepthStencil ones. YUY2 and
    // DXT2 are expected as Rgb rows with candidate false.
    const RowCase cases[] = {
        {D3DFMT_R8G8B8, FormatFamily::Rgb, 24, {0, 0, 8, 8, 8}, false},
        {D3DFMT_A2B10G10R10, FormatFamily::Rgb, 32, {0, 2, 10, 10, 10}, true},
        {D3DFMT_G16R16, FormatFamily::Rgb, 32, {0, 0, 16, 16, 0}, true},
        {D3DFMT_A8P8, FormatFamily::Palette, 16, {0, 8, 8, 8, 8}, true},
        {D3DFMT_A4L4, FormatFamily::Luminance, 8, {0, 4, 4, 4, 4}, true},
        {D3DFMT_L6V5U5, FormatFamily::Bump, 16, {6, 0, 0, 5, 5}, true},
        {D3DFMT_A2W10V10U10, FormatFamily::Bump, 32, {2, 0, 10, 10, 10}, true},
        {D3DFMT_YUY2, FormatFamily::Rgb, 16, {0, 0, 8, 8, 8}, false},
        {D3DFMT_DXT2, FormatFamily::Rgb, 16, {0, 4, 5, 6, 5}, false},
        {D3DFMT_D16_LOCKABLE, FormatFamily::DepthStencil, 16, {1, 0, 0, 0, 16}, true},
        {D3DFMT_D24X4S4, FormatFamily::DepthStencil, 32, {0, 0, 0, 4, 24}, true},
        {FMT_A16L16, FormatFamily::Luminance, 32, {0, 16, 16, 16, 16}, false},
        {FMT_R16G16B16, FormatFamily::Rgb, 48, {0, 0, 16, 16, 16}, false},
    };
    // Rows are found by code rather than by index, so these checks hold whatever the row order.
    for (const RowCase& c : cases) {
        const FormatDescription& row = FindFormatDescription(c.format);
        EXPECT_EQ(row.format, c.format);
        EXPECT_EQ(row.family, c.family) << c.format;
        EXPECT_EQ(row.bitsPerPixel, c.bits) << c.format;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(row.channelBits[i], c.widths[i]) << c.format << " slot " << i;
        }
        EXPECT_EQ(row.candidate, c.candidate) << c.format;
    }
}

// D3DFMT_UNKNOWN, a real code that has no row (INDEX16) and an arbitrary value must all resolve to
// one default row. That row is 32-bit Rgb with candidate false.
TEST(FormatTable, UnknownCodesGetTheDefaultRow) {
    const D3DFORMAT unknown[] = {D3DFMT_UNKNOWN, D3DFMT_INDEX16, static_cast<D3DFORMAT>(0x12345)};
    for (D3DFORMAT format : unknown) {
        const FormatDescription& row = FindFormatDescription(format);
        EXPECT_EQ(row.format, D3DFMT_UNKNOWN);
        EXPECT_EQ(row.family, FormatFamily::Rgb);
        EXPECT_EQ(row.bitsPerPixel, 32u);
        EXPECT_EQ(row.channelBits[0], 0u);
        EXPECT_EQ(row.channelBits[1], 8u);
        EXPECT_EQ(row.channelBits[4], 8u);
        EXPECT_FALSE(row.candidate);
    }
}

// Pins the numeric values of the private codes, so any change to their definitions fails here.
TEST(FormatTable, PrivateCodesAreTheirFourCharacterCodes) {
    EXPECT_EQ(uint32_t(FMT_L16), 0x36314C20u);
    EXPECT_EQ(uint32_t(FMT_A16L16), 0x36314C41u);
    EXPECT_EQ(uint32_t(FMT_R16G16B16), 0x36315220u);
    EXPECT_EQ(uint32_t(FMT_A16R16G16B16), 0x36315241u);
}

} // namespace
