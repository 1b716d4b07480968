// PNG fixtures written by libpng in the test (or chunk by chunk where libpng will not write
// them): every colour type, low and 16-bit depths, transparency, gamma, interlacing, and broken
// or cut files.
#include "tests/readers/reader_test_support.h"
#include "texture/codecs/format_table.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

namespace {

// Each test builds a PNG with EncodePng, or with PngChunkWriter where libpng will not write the
// file, and loads it through LoadPicture, which goes through SourceImage::Load. It then checks the
// results with ByteAt, which reads row bytes, and PaletteEntry, which reads 0xRRGGBBAA palette
// words. A PngCase pairs one file description with what the record must hold. The record keeps the
// reader's own format, which can be a private 16-bit one, while info.Format gives the standard
// format reported for it. BrokenFilesAreRefused calls ReadPng directly, which answers E_FAIL,
// where Load answers D3DXERR_INVALIDDATA.
struct PngCase {
    const char* what;
    PngDescription png;
    D3DFORMAT format, infoFormat;
    UINT rowPitch;
    Bytes firstPixel; // bytes of pixel (0, 0) as the record holds them
};

// Builds a one-row picture. colourType and bitDepth are the PNG header codes (0 grey, 2 RGB, 3
// palette, 4 grey and alpha, 6 RGBA). transparency is the tRNS chunk body and palette is the PLTE
// body of RGB triples.
PngDescription Png(unsigned width, int colourType, int bitDepth, Bytes pixels,
                   Bytes transparency = {}, Bytes palette = {}) {
    PngDescription d;
    d.width = width;
    d.height = 1;
    d.colourType = colourType;
    d.bitDepth = bitDepth;
    d.pixels = std::move(pixels);
    d.transparency = std::move(transparency);
    d.palette = std::move(palette);
    return d;
}

// Where the reader widens 16-bit samples, format and infoFormat differ: 16-bit grey is held as
// FMT_L16 but described as D3DFMT_L8.
TEST(PngReader, ColourTypesAndDepths) {
    const PngCase cases[] = {
        {"RGB gains a 0xFF filler",
         Png(2, 2, 8, {10, 20, 30, 40, 50, 60}),
         D3DFMT_X8R8G8B8,
         D3DFMT_X8R8G8B8,
         8,
         {30, 20, 10, 0xFF}},
        // tRNS names the colour 40 50 60 (as 16-bit samples): the second pixel is transparent.
        {"RGB with tRNS gains alpha",
         Png(2, 2, 8, {10, 20, 30, 40, 50, 60}, {0, 40, 0, 50, 0, 60}),
         D3DFMT_A8R8G8B8,
         D3DFMT_A8R8G8B8,
         8,
         {30, 20, 10, 0xFF}},
        {"RGBA", Png(1, 6, 8, {1, 2, 3, 4}), D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 4, {3, 2, 1, 4}},
        // 2-bit grey 01 10 11 00: scaled to 85 170 255 0.
        {"2-bit grey is expanded", Png(4, 0, 2, {0x6C}), D3DFMT_L8, D3DFMT_L8, 4, {85}},
        {"grey with tRNS gains alpha",
         Png(2, 0, 8, {7, 9}, {0, 9}),
         D3DFMT_A8L8,
         D3DFMT_A8L8,
         4,
         {7, 0xFF}},
        {"grey and alpha", Png(1, 4, 8, {7, 8}), D3DFMT_A8L8, D3DFMT_A8L8, 2, {7, 8}},
        // 16-bit samples become little-endian, in blue, green, red, alpha order.
        {"16-bit RGBA",
         Png(1, 6, 16, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42}),
         FMT_A16R16G16B16,
         D3DFMT_A8R8G8B8,
         8,
         {0x32, 0x31, 0x22, 0x21, 0x12, 0x11, 0x42, 0x41}},
        {"16-bit RGB",
         Png(1, 2, 16, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32}),
         FMT_R16G16B16,
         D3DFMT_R8G8B8,
         6,
         {0x32, 0x31, 0x22, 0x21, 0x12, 0x11}},
        {"16-bit grey", Png(1, 0, 16, {0xAB, 0xCD}), FMT_L16, D3DFMT_L8, 2, {0xCD, 0xAB}},
        {"16-bit grey and alpha",
         Png(1, 4, 16, {1, 2, 3, 4}),
         FMT_A16L16,
         D3DFMT_A8L8,
         4,
         {2, 1, 4, 3}},
        {"16-bit grey with tRNS",
         Png(1, 0, 16, {1, 2}, {1, 2}),
         FMT_A16L16,
         D3DFMT_A8L8,
         4,
         {2, 1, 0, 0}},
        {"16-bit RGB with tRNS",
         Png(1, 2, 16, {0, 1, 0, 2, 0, 3}, {0, 9, 0, 9, 0, 9}),
         FMT_A16R16G16B16,
         D3DFMT_A8R8G8B8,
         8,
         {3, 0, 2, 0, 1, 0, 0xFF, 0xFF}},
        // 4-bit indices 2 and 1 unpack to a byte each.
        {"4-bit palette",
         Png(2, 3, 4, {0x21}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         D3DFMT_P8,
         D3DFMT_P8,
         2,
         {2}},
    };
    // ASSERT_EQ on the result stops the whole test at the first case that fails to load, because
    // its record has no bits to read.
    for (const PngCase& c : cases) {
        const Bytes file = EncodePng(c.png);
        Loaded l = LoadPicture(file);
        ASSERT_EQ(l.hr, S_OK) << c.what;
        EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_PNG) << c.what;
        EXPECT_EQ(l.image->format, c.format) << c.what;
        EXPECT_EQ(l.info.Format, c.infoFormat) << c.what;
        EXPECT_EQ(l.image->rowPitch, c.rowPitch) << c.what;
        // The RGB case shows the byte order: samples 10 20 30 are held as 30 20 10 then 0xFF. Its
        // pitch of 8 is two pixels of four bytes.
        for (size_t i = 0; i < c.firstPixel.size(); ++i)
            EXPECT_EQ(ByteAt(*l.image, 0, static_cast<UINT>(i)), c.firstPixel[i])
                << c.what << " byte " << i;
    }
}

// Pixel 0 keeps alpha 0xFF at byte 3. Pixel 1 is 40 50 60, the tRNS colour, so its alpha at byte 7
// is 0.
TEST(PngReader, TransparentColourMakesOnlyItsPixelsClear) {
    const Bytes file = EncodePng(Png(2, 2, 8, {10, 20, 30, 40, 50, 60}, {0, 40, 0, 50, 0, 60}));
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(ByteAt(*l.image, 0, 3), 0xFF);
    EXPECT_EQ(ByteAt(*l.image, 0, 7), 0);
}

TEST(PngReader, PaletteTakesAlphaFromTrnsAndLeavesTheRestWhite) {
    // Three entries, two alphas.
    const Bytes file = EncodePng(Png(1, 3, 8, {0}, {0x40, 0x80}, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_TRUE(l.image->ownsPalette());
    // Entry 0 is red 1, green 2, blue 3 with the first tRNS alpha 0x40. Entry 2 has no tRNS value,
    // so its alpha is 0xFF.
    EXPECT_EQ(PaletteEntry(*l.image, 0), 0x01020340u);
    EXPECT_EQ(PaletteEntry(*l.image, 1), 0x04050680u);
    EXPECT_EQ(PaletteEntry(*l.image, 2), 0x070809FFu);
    // Entries past the three in PLTE are all opaque white.
    for (UINT i = 3; i < 256; ++i)
        EXPECT_EQ(PaletteEntry(*l.image, i), 0xFFFFFFFFu) << i;
}

TEST(PngReader, TrnsLongerThanThePaletteGivesAlphaOnlyToExistingEntries) {
    // Two palette entries, five alpha values: written chunk by chunk since libpng refuses to.
    const Bytes file = PngChunkWriter()
                           .header(1, 1, 8, 3)
                           .chunk("PLTE", {10, 11, 12, 20, 21, 22})
                           .chunk("tRNS", {1, 2, 3, 4, 5})
                           .imageData({1}, 1)
                           .end()
                           .bytes;
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    // Shifting by 8 drops the alpha byte: entry 1 is 20 21 22, which is 0x141516.
    EXPECT_EQ(PaletteEntry(*l.image, 1) >> 8, 0x141516u);
    for (UINT i = 2; i < 256; ++i)
        EXPECT_EQ(PaletteEntry(*l.image, i), 0xFFFFFFFFu) << i;
}

TEST(PngReader, PaletteGammaIsCorrectedOnce) {
    // File gamma 1.0 against a 2.2 screen: 128 -> (128 / 255)^(1 / 2.2) x 255 = 186.4 -> 186.
    // Corrected twice it would be 221.
    PngDescription d = Png(1, 3, 8, {0}, {}, {128, 0, 255});
    // Only the file gamma is set. Samples 0 and 255 map to themselves under any power curve, so
    // only red moves, to 186 (0xBA), and alpha stays 0xFF.
    d.gamma = 1.0;
    Loaded l = LoadPicture(EncodePng(d));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(PaletteEntry(*l.image, 0), 0xBA00FFFFu);
}

TEST(PngReader, InterlacedRowsComeOutWhole) {
    PngDescription plain;
    plain.width = 5;
    plain.height = 5;
    plain.colourType = 0;
    // Sample i is i * 10, so pixel (x, y) holds (5y + x) * 10, the y * 50 + x * 10 checked below.
    for (unsigned i = 0; i < 25; ++i)
        plain.pixels.push_back(static_cast<BYTE>(i * 10));
    PngDescription interlaced = plain;
    interlaced.interlaced = true;
    const Bytes a = EncodePng(plain), b = EncodePng(interlaced);
    // Unequal files show that interlacing was really written, so the checks below go through the
    // reader's deinterlacing.
    ASSERT_NE(a, b);
    Loaded la = LoadPicture(a), lb = LoadPicture(b);
    ASSERT_EQ(la.hr, S_OK);
    ASSERT_EQ(lb.hr, S_OK);
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 5; ++x)
            EXPECT_EQ(ByteAt(*lb.image, y, x), y * 50 + x * 10) << x << "," << y;
}

TEST(PngReader, BrokenFilesAreRefused) {
    const Bytes good = EncodePng(Png(2, 2, 8, {10, 20, 30, 40, 50, 60}));
    Bytes badCrc = good;
    badCrc[29] ^= 1; // last byte of the IHDR CRC
    // A width one past the 16384 edge limit that SourceImage tests accept.
    const Bytes wide =
        PngChunkWriter().header(16385, 1, 8, 0).imageData(Bytes(16385), 16385).end().bytes;
    // A header with no image data chunk.
    const Bytes noData = PngChunkWriter().header(1, 1, 8, 0).end().bytes;
    // Bit depth 3 is not among the depths PNG allows.
    const Bytes badDepth = PngChunkWriter().header(1, 1, 3, 0).imageData({0}, 1).end().bytes;
    for (const Bytes& file : {badCrc, wide, noData, badDepth}) {
        SourceImage image;
        EXPECT_EQ(ReadPng(image, file.data(), file.size()), E_FAIL);
    }
    // Every prefix shorter than the file is refused, from size 0 up to one byte short.
    for (size_t size = 0; size < good.size(); ++size) {
        SourceImage image;
        EXPECT_EQ(ReadPng(image, good.data(), size), E_FAIL) << "cut at " << size;
    }
}

} // namespace
