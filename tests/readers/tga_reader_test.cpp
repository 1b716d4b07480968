// TGA fixtures: the four row and column orders, raw and run-length data, colour maps of every
// entry size, grey pictures, and broken or cut variants.
#include "tests/readers/reader_test_support.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

namespace {

// A 2 x 2 true-colour 32-bit picture; stored pixels are 4 bytes each with first byte 1..4 in
// stored order.
Bytes FourPixels(unsigned descriptor) {
    ByteWriter w;
    w.raw(TgaHeader(0, 0, 2, 0, 0, 0, 2, 2, 32, descriptor));
    for (unsigned n = 1; n <= 4; ++n)
        w.raw({n, 0x10, 0x20, 0xFF});
    return w.bytes;
}

struct OrderCase {
    unsigned descriptor;
    BYTE expected[4]; // first byte of the pixels top-left, top-right, bottom-left, bottom-right
    bool inPlace;
};

TEST(TgaReader, RowAndColumnOrders) {
    const OrderCase cases[] = {
        {0x20, {1, 2, 3, 4}, true},  // top first, left to right: used in place
        {0x00, {3, 4, 1, 2}, false}, // bottom first
        {0x30, {2, 1, 4, 3}, false}, // top first, right to left
        {0x10, {4, 3, 2, 1}, false}, // bottom first, right to left
    };
    for (const OrderCase& c : cases) {
        const Bytes file = FourPixels(c.descriptor);
        Loaded l = LoadPicture(file);
        ASSERT_EQ(l.hr, S_OK) << c.descriptor;
        EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_TGA);
        EXPECT_EQ(l.image->format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(l.image->rowPitch, 8u);
        EXPECT_EQ(l.image->ownsBits(), !c.inPlace) << c.descriptor;
        if (c.inPlace) {
            EXPECT_EQ(l.image->bits, file.data() + 18);
        }
        EXPECT_EQ(ByteAt(*l.image, 0, 0), c.expected[0]) << c.descriptor;
        EXPECT_EQ(ByteAt(*l.image, 0, 4), c.expected[1]) << c.descriptor;
        EXPECT_EQ(ByteAt(*l.image, 1, 0), c.expected[2]) << c.descriptor;
        EXPECT_EQ(ByteAt(*l.image, 1, 4), c.expected[3]) << c.descriptor;
    }
}

TEST(TgaReader, RunLengthPacketsRepeatOrCopyAndCrossRows) {
    ByteWriter w;
    w.raw(TgaHeader(0, 0, 11, 0, 0, 0, 3, 2, 8, 0x20)); // RLE grey, 3 x 2, top first
    w.raw({0x83, 7});                                   // 4 x value 7: a whole row and one more
    w.raw({0x01, 8, 9});                                // 2 literal pixels
    Loaded l = LoadPicture(w.bytes);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.image->format, D3DFMT_L8);
    const BYTE expected[2][3] = {{7, 7, 7}, {7, 8, 9}};
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x)
            EXPECT_EQ(ByteAt(*l.image, y, x), expected[y][x]);
}

TEST(TgaReader, RunPastTheLastPixelIsCut) {
    ByteWriter w;
    w.raw(TgaHeader(0, 0, 11, 0, 0, 0, 2, 1, 8, 0x20)).raw({0xFF, 5});
    Loaded l = LoadPicture(w.bytes);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(ByteAt(*l.image, 0, 1), 5);
}

struct MapCase {
    unsigned entryBits;
    Bytes entry;       // one colour-map entry as stored
    uint32_t expected; // 0xRRGGBBAA
};

TEST(TgaReader, ColourMapEntriesOfEverySize) {
    const MapCase cases[] = {
        {24, {0x10, 0x20, 0x30}, 0x302010FF},
        {32, {0x10, 0x20, 0x30, 0x40}, 0x30201040},
        // 0x7C1F: red 31, green 0, blue 31; bit 15 clear
        {15, {0x1F, 0x7C}, 0xFF00FFFF},
        {16, {0x1F, 0x7C}, 0xFF00FF00},
        // 0x8000 | green 16: (16 << 3) | (16 >> 2) = 132
        {16, {0x00, 0x82}, 0x008400FF},
    };
    for (const MapCase& c : cases) {
        ByteWriter w;
        w.raw(TgaHeader(2, 1, 1, 5, 1, c.entryBits, 1, 1, 8, 0x20)).raw({0xEE, 0xEE}); // ID
        w.raw(c.entry).u8(5); // map entry 5 and the one pixel using it
        Loaded l = LoadPicture(w.bytes);
        ASSERT_EQ(l.hr, S_OK) << c.entryBits;
        EXPECT_EQ(l.image->format, D3DFMT_P8);
        EXPECT_EQ(ByteAt(*l.image, 0, 0), 5);
        EXPECT_EQ(PaletteEntry(*l.image, 5), c.expected) << c.entryBits;
        EXPECT_EQ(PaletteEntry(*l.image, 4), 0xFFFFFFFFu);
        EXPECT_EQ(PaletteEntry(*l.image, 6), 0xFFFFFFFFu);
    }
}

struct TrueColourCase {
    unsigned bits;
    D3DFORMAT format;
};

TEST(TgaReader, TrueColourSizesNameTheirFormats) {
    const TrueColourCase cases[] = {
        {15, D3DFMT_X1R5G5B5}, {16, D3DFMT_A1R5G5B5}, {24, D3DFMT_R8G8B8}, {32, D3DFMT_A8R8G8B8}};
    for (const TrueColourCase& c : cases) {
        ByteWriter w;
        w.raw(TgaHeader(0, 0, 2, 0, 0, 0, 3, 1, c.bits, 0x20)).fill(3 * ((c.bits + 7) / 8), 1);
        Loaded l = LoadPicture(w.bytes);
        ASSERT_EQ(l.hr, S_OK) << c.bits;
        EXPECT_EQ(l.image->format, c.format);
        EXPECT_EQ(l.image->rowPitch, 3 * ((c.bits + 7) / 8));
    }
}

struct RefusedTga {
    const char* what;
    Bytes file;
};

TEST(TgaReader, BrokenFilesAreRefused) {
    auto picture = [](Bytes header, size_t pixelBytes) {
        header.insert(header.end(), pixelBytes, 0);
        return header;
    };
    const RefusedTga cases[] = {
        {"colour-map type 2", picture(TgaHeader(0, 2, 2, 0, 0, 0, 1, 1, 24, 0), 3)},
        {"image type 4", picture(TgaHeader(0, 0, 4, 0, 0, 0, 1, 1, 24, 0), 3)},
        {"image type 0", picture(TgaHeader(0, 0, 0, 0, 0, 0, 1, 1, 24, 0), 3)},
        {"width 0", picture(TgaHeader(0, 0, 2, 0, 0, 0, 0, 1, 24, 0), 3)},
        {"height 0", picture(TgaHeader(0, 0, 2, 0, 0, 0, 1, 0, 24, 0), 3)},
        {"colour-mapped without a map", picture(TgaHeader(0, 0, 1, 0, 0, 0, 1, 1, 8, 0), 1)},
        {"map entries of 8 bits", picture(TgaHeader(0, 1, 1, 0, 1, 8, 1, 1, 8, 0), 2)},
        {"grey of 16 bits", picture(TgaHeader(0, 0, 3, 0, 0, 0, 1, 1, 16, 0), 2)},
        {"true colour of 8 bits", picture(TgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 8, 0), 1)},
        {"ID field past the end", picture(TgaHeader(200, 0, 2, 0, 0, 0, 1, 1, 24, 0), 3)},
        {"colour map past the end", picture(TgaHeader(0, 1, 1, 0, 100, 24, 1, 1, 8, 0), 10)},
        {"map beyond index 255", picture(TgaHeader(0, 1, 1, 250, 10, 24, 1, 1, 8, 0), 31)},
        // A consistent header, raw pixels cut short: top-first (in place) and bottom-first.
        {"raw pixels cut short in place", picture(TgaHeader(0, 0, 2, 0, 0, 0, 2, 2, 32, 0x20), 15)},
        {"raw pixels cut short", picture(TgaHeader(0, 0, 2, 0, 0, 0, 2, 2, 32, 0), 15)},
        {"run-length packet header missing", picture(TgaHeader(0, 0, 10, 0, 0, 0, 2, 1, 24, 0), 0)},
        {"run-length pixel cut", picture(TgaHeader(0, 0, 10, 0, 0, 0, 2, 1, 24, 0x20), 3)},
    };
    for (const RefusedTga& c : cases) {
        SourceImage image;
        EXPECT_EQ(ReadTga(image, c.file.data(), c.file.size()), E_FAIL) << c.what;
        EXPECT_EQ(LoadPicture(c.file).hr, D3DXERR_INVALIDDATA) << c.what;
    }
}

TEST(TgaReader, MapFieldsAreIgnoredWithoutAMap) {
    // Map type 0 with a stray length: the pixels follow the header directly.
    ByteWriter w;
    w.raw(TgaHeader(0, 0, 3, 0, 40, 24, 1, 1, 8, 0x20)).u8(0x42);
    Loaded l = LoadPicture(w.bytes);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(ByteAt(*l.image, 0, 0), 0x42);
}

} // namespace
