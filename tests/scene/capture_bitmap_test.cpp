// The desktop capture file's headers and row padding, and the flat-picture test that sends a blank
// desktop to the built-in picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/capture_bitmap.h"

namespace {

uint32_t Read32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint32_t Read16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

struct LayoutCase {
    int width, height, bits;
    uint32_t colours;
    uint32_t stride; // bytes per row, a multiple of 4
};

const LayoutCase kLayoutCases[] = {
    {1024, 768, 32, 0, 4096}, // 32 bits: exactly 4 W bytes, no padding
    {1023, 7, 24, 0, 3072},   // 3069 bytes padded by 3
    {1022, 5, 24, 0, 3068},   // 3066 padded by 2
    {1021, 3, 24, 0, 3064},   // 3063 padded by 1
    {1, 1, 24, 0, 4},         // 3 padded by 1
    {799, 600, 16, 0, 1600},  // 1598 padded by 2
    {333, 10, 8, 256, 336},   // 8 bits with a full table
    {5, 2, 4, 16, 4},         // 3 bytes of nibbles padded by 1
    {33, 2, 1, 2, 8},         // 33 bits
};

TEST(CaptureLayout, HeadersAndPaddingFollowTheDisplay) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        CaptureLayout layout;
        ASSERT_TRUE(DescribeCapture(c.width, c.height, c.bits, c.colours, &layout));
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.imageSize, c.stride * c.height);
        uint8_t h[kBmpHeadersSize];
        std::memset(h, 0xCD, sizeof h);
        WriteCaptureHeaders(layout, h);
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        EXPECT_EQ(Read32(h + 2), 54 + 4 * c.colours + c.stride * c.height); // file size
        EXPECT_EQ(Read16(h + 6), 0u);
        EXPECT_EQ(Read16(h + 8), 0u);
        EXPECT_EQ(Read32(h + 10), 54 + 4 * c.colours); // pixel offset
        EXPECT_EQ(Read32(h + 14), 40u);
        EXPECT_EQ(Read32(h + 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(Read32(h + 22), static_cast<uint32_t>(c.height)); // positive: bottom-up
        EXPECT_EQ(Read16(h + 26), 1u);
        EXPECT_EQ(Read16(h + 28), static_cast<uint32_t>(c.bits));
        for (int offset : {30, 34, 38, 42, 50}) {
            EXPECT_EQ(Read32(h + offset), 0u) << "offset " << offset;
        }
        EXPECT_EQ(Read32(h + 46), c.colours);
    }
}

TEST(CaptureLayout, NumbersThatDescribeNoFileAreRefused) {
    CaptureLayout layout;
    EXPECT_FALSE(DescribeCapture(0, 10, 32, 0, &layout));
    EXPECT_FALSE(DescribeCapture(10, -1, 32, 0, &layout));
    EXPECT_FALSE(DescribeCapture(10, 10, 12, 0, &layout));
    EXPECT_FALSE(DescribeCapture(10, 10, 8, 257, &layout));
    // 65536 x 65536 x 4 bytes does not fit the 32-bit file size.
    EXPECT_FALSE(DescribeCapture(65536, 65536, 32, 0, &layout));
    EXPECT_TRUE(DescribeCapture(16384, 16383, 32, 0, &layout));
}

// Palette entries as the system gives them: red, green, blue, flags.
TEST(CaptureTable, ThePaletteBecomesBlueGreenRedZero) {
    uint8_t palette[4 * 300];
    for (int i = 0; i < 300; ++i) {
        palette[4 * i] = static_cast<uint8_t>(i);           // red
        palette[4 * i + 1] = static_cast<uint8_t>(i * 3);   // green
        palette[4 * i + 2] = static_cast<uint8_t>(255 - i); // blue
        palette[4 * i + 3] = 0x04;                          // a flag (no collapse)
    }
    struct Case {
        uint32_t count;
        uint32_t filled; // entries taken; the rest black
    };
    for (const Case c : {Case{256, 256}, Case{20, 20}, Case{300, 256}, Case{0, 0}}) {
        uint8_t table[4 * kMaxColourTable];
        std::memset(table, 0xCD, sizeof table);
        ColourTableFromPalette(palette, c.count, table);
        for (uint32_t i = 0; i < kMaxColourTable; ++i) {
            const uint8_t* e = table + 4 * i;
            const bool filled = i < c.filled;
            EXPECT_EQ(e[0], filled ? static_cast<uint8_t>(255 - i) : 0) << c.count << " " << i;
            EXPECT_EQ(e[1], filled ? static_cast<uint8_t>(i * 3) : 0) << c.count << " " << i;
            EXPECT_EQ(e[2], filled ? static_cast<uint8_t>(i) : 0) << c.count << " " << i;
            EXPECT_EQ(e[3], 0) << c.count << " " << i;
        }
    }
}

// An 8-bit capture as the file carries it: headers, the 256-entry table from a palette that is
// not all zero, then the rows. Indices of different palette colours make a picture that is not
// flat; with a zeroed table (the section's table left unset) the same indices would all be black.
TEST(CaptureTable, AnEightBitFileCarriesThePaletteBeforeItsRows) {
    uint8_t palette[4 * kMaxColourTable] = {};
    for (uint32_t i = 0; i < kMaxColourTable; ++i) {
        palette[4 * i] = static_cast<uint8_t>(i);
        palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[4 * i + 2] = static_cast<uint8_t>(i ^ 0x5A);
    }
    CaptureLayout layout;
    ASSERT_TRUE(DescribeCapture(5, 3, 8, kMaxColourTable, &layout));
    EXPECT_EQ(layout.pixelOffset, 54u + 1024u);
    uint8_t headers[kBmpHeadersSize];
    WriteCaptureHeaders(layout, headers);
    uint8_t table[4 * kMaxColourTable];
    ColourTableFromPalette(palette, kMaxColourTable, table);
    std::vector<uint8_t> file(headers, headers + sizeof headers);
    file.insert(file.end(), table, table + sizeof table);
    std::vector<uint8_t> pixels(layout.imageSize, 7);
    pixels[2 * layout.stride + 4] = 200; // the top row's last pixel
    file.insert(file.end(), pixels.begin(), pixels.end());

    ASSERT_EQ(file.size(), layout.fileSize);
    EXPECT_EQ(Read32(&file[10]), layout.pixelOffset);
    EXPECT_EQ(Read32(&file[46]), kMaxColourTable);
    // Entry 200 and the pixel that names it, where a reader looks for them.
    const uint8_t* entry = &file[kBmpHeadersSize + 4 * 200];
    EXPECT_EQ(entry[0], 200 ^ 0x5A);
    EXPECT_EQ(entry[1], 55);
    EXPECT_EQ(entry[2], 200);
    EXPECT_EQ(entry[3], 0);
    EXPECT_EQ(file[layout.pixelOffset + 2 * layout.stride + 4], 200);
    EXPECT_FALSE(IsFlatPicture(layout, &file[layout.pixelOffset], &file[kBmpHeadersSize]));
    const uint8_t zeroed[4 * kMaxColourTable] = {};
    EXPECT_TRUE(IsFlatPicture(layout, &file[layout.pixelOffset], zeroed));
}

// A 3 x 2 picture at `bits` filled with one colour; `paint` may change one pixel afterwards.
struct FlatCase {
    const char* what;
    int bits;
    uint32_t colours;
    int changedX, changedY; // -1: nothing changed
    uint8_t value;          // written into the first byte of the changed pixel
    bool flat;
};

const FlatCase kFlatCases[] = {
    {"32-bit, one colour", 32, 0, -1, -1, 0, true},
    {"32-bit, one pixel differs", 32, 0, 2, 1, 0x11, false},
    {"24-bit, one colour", 24, 0, -1, -1, 0, true},
    {"24-bit, the last pixel differs", 24, 0, 2, 1, 0x11, false},
    {"16-bit, the first row's middle differs", 16, 0, 1, 0, 0x11, false},
    {"8-bit, all index 3", 8, 4, -1, -1, 0, true},
    {"8-bit, index 1 has the same colour as 3", 8, 4, 0, 1, 1, true},
    {"8-bit, index 2 has another colour", 8, 4, 1, 1, 2, false},
};

TEST(FlatPicture, OneColourAnywhereButThePadding) {
    // Colour table: 0 black, 1 and 3 the same grey, 2 red.
    const uint8_t table[4 * 4] = {0, 0, 0, 0, 90, 90, 90, 0, 0, 0, 255, 0, 90, 90, 90, 0};
    for (const FlatCase& c : kFlatCases) {
        CaptureLayout layout;
        ASSERT_TRUE(DescribeCapture(3, 2, c.bits, c.colours, &layout));
        std::vector<uint8_t> pixels(layout.imageSize);
        const int bytes = c.bits / 8;
        for (uint32_t y = 0; y < 2; ++y) {
            uint8_t* row = pixels.data() + y * layout.stride;
            for (int x = 0; x < 3; ++x) {
                for (int b = 0; b < bytes; ++b) {
                    row[x * bytes + b] = c.bits == 8 ? 3 : static_cast<uint8_t>(0x40 + b);
                }
            }
            // Padding and the unused byte of 32-bit pixels carry noise that must not count.
            for (uint32_t pad = 3 * bytes; pad < layout.stride; ++pad) {
                row[pad] = static_cast<uint8_t>(0x99 + y + pad);
            }
            if (c.bits == 32) {
                row[3 + 4 * y] = 0xEE;
            }
        }
        if (c.changedX >= 0) {
            pixels[c.changedY * layout.stride + c.changedX * bytes] = c.value;
        }
        EXPECT_EQ(IsFlatPicture(layout, pixels.data(), c.colours ? table : nullptr), c.flat)
            << c.what;
    }
}

} // namespace
