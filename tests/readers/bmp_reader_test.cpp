// BMP and bare DIB fixtures: palettes, 1/4/8/16/24/32-bit rows, bit fields, RLE8/RLE4, top-down
// rows, and the broken or unsupported variants.
#include "tests/readers/reader_test_support.h"
#include "texture/readers/bmp_rows.h"
#include "texture/readers/image_readers.h"

#include <gtest/gtest.h>

namespace {

// A 16-colour palette whose entry i is blue i, green 2i, red 3i.
Bytes SixteenColours() {
    ByteWriter w;
    for (unsigned i = 0; i < 16; ++i)
        w.raw({i, 2 * i, 3 * i, 0});
    return w.bytes;
}

TEST(BmpReader, FourBitImageUnpacksToOneBytePerPixelWithWhitePaddedPalette) {
    ByteWriter w;
    w.raw(DibHeader(3, 2, 4, 0)).raw(SixteenColours());
    w.raw({0x12, 0x30, 0, 0}); // bottom row: 1 2 3, padded to 4 bytes
    w.raw({0xF0, 0xE0, 0, 0}); // top row: 15 0 14
    const Bytes file = WithFileHeader(w.bytes);
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    const SourceImage& im = *l.image;
    EXPECT_EQ(im.format, D3DFMT_P8);
    EXPECT_EQ(im.rowPitch, 4u);
    EXPECT_TRUE(im.ownsBits());
    EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_BMP);
    const BYTE top[] = {15, 0, 14}, bottom[] = {1, 2, 3};
    for (UINT x = 0; x < 3; ++x) {
        EXPECT_EQ(ByteAt(im, 0, x), top[x]);
        EXPECT_EQ(ByteAt(im, 1, x), bottom[x]);
    }
    EXPECT_EQ(PaletteEntry(im, 1), 0x030201FFu);
    EXPECT_EQ(PaletteEntry(im, 15), 0x2D1E0FFFu);
    for (UINT i = 16; i < 256; ++i)
        EXPECT_EQ(PaletteEntry(im, i), 0xFFFFFFFFu) << i;
}

TEST(BmpReader, OneBitRowsExpandMostSignificantBitFirst) {
    ByteWriter w;
    w.raw(DibHeader(10, 1, 1, 0)).raw({0, 0, 0, 0, 255, 255, 255, 0});
    w.raw({0xB0, 0x40, 0, 0}); // 1011 0000 01..: pixels 1 0 1 1 0 0 0 0 0 1
    Loaded l = LoadPicture(WithFileHeader(w.bytes));
    ASSERT_EQ(l.hr, S_OK);
    const BYTE expected[] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1};
    for (UINT x = 0; x < 10; ++x)
        EXPECT_EQ(ByteAt(*l.image, 0, x), expected[x]) << x;
    EXPECT_EQ(l.image->rowPitch, 12u);
    EXPECT_EQ(PaletteEntry(*l.image, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PaletteEntry(*l.image, 0), 0x000000FFu);
}

TEST(BmpReader, BottomUpTwentyFourBitRowsUseTheirPaddedStride) {
    ByteWriter w;
    w.raw(DibHeader(3, 2, 24, 0));
    w.raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0});          // bottom row, 9 bytes + 3 padding
    w.raw({11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}); // top row
    const Bytes file = WithFileHeader(w.bytes);
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.image->format, D3DFMT_R8G8B8);
    EXPECT_EQ(l.image->rowPitch, 12u);
    for (UINT i = 0; i < 9; ++i) {
        EXPECT_EQ(ByteAt(*l.image, 0, i), 11 + i);
        EXPECT_EQ(ByteAt(*l.image, 1, i), 1 + i);
    }
}

TEST(BmpReader, TopDownThirtyTwoBitPixelsAreUsedInPlace) {
    ByteWriter w;
    w.raw(DibHeader(2, -2, 32, 0)).fill(16, 0x5A);
    const Bytes file = WithFileHeader(w.bytes);
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.image->format, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(l.image->ownsBits());
    EXPECT_EQ(l.image->bits, file.data() + 14 + 40);
    EXPECT_EQ(l.image->height, 2u);
}

TEST(BmpReader, TopDownFourBitRowsAreCopiedInOrder) {
    ByteWriter w;
    w.raw(DibHeader(2, -2, 4, 0, 2)).raw({0, 0, 0, 0, 9, 9, 9, 0});
    w.raw({0x10, 0, 0, 0}); // first stored row is the top: 1 0
    w.raw({0x01, 0, 0, 0}); // 0 1
    Loaded l = LoadPicture(WithFileHeader(w.bytes));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_TRUE(l.image->ownsBits());
    EXPECT_EQ(ByteAt(*l.image, 0, 0), 1);
    EXPECT_EQ(ByteAt(*l.image, 1, 1), 1);
    EXPECT_EQ(ByteAt(*l.image, 1, 0), 0);
}

TEST(BmpReader, SixteenBitBitfieldsAfterShortHeaderStartTwelveBytesLater) {
    ByteWriter w;
    w.raw(DibHeader(1, 1, 16, 3)).u32(0xF800).u32(0x7E0).u32(0x1F); // red, green, blue masks
    w.raw({0x34, 0x12, 0, 0});                                      // pixel 0x1234
    Loaded l = LoadPicture(WithFileHeader(w.bytes));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.image->format, D3DFMT_R5G6B5);
    EXPECT_EQ(ByteAt(*l.image, 0, 0), 0x34);
    EXPECT_EQ(ByteAt(*l.image, 0, 1), 0x12);
}

TEST(BmpReader, LongHeaderCarriesFourMasksAndNoTrailingWords) {
    Bytes header = DibHeader(1, 1, 32, 3, 0, 108);
    ByteWriter masks;
    masks.u32(0xFF0000).u32(0xFF00).u32(0xFF).u32(0xFF000000); // red, green, blue, alpha
    std::copy(masks.bytes.begin(), masks.bytes.end(), header.begin() + 40);
    ByteWriter w;
    w.raw(header).raw({1, 2, 3, 4});
    Loaded l = LoadPicture(WithFileHeader(w.bytes));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.image->format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(ByteAt(*l.image, 0, 3), 4);
}

struct BitfieldCase {
    unsigned bits;
    uint32_t red, green, blue, alpha;
    D3DFORMAT format; // D3DFMT_UNKNOWN: refused
};

TEST(BmpReader, BitfieldLayoutsNameTheirFormats) {
    const BitfieldCase cases[] = {
        {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
        {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
        {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
        {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
        {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
        {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
        {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
        {16, 0x7C00, 0x3E0, 0x1F, 0xFF00, D3DFMT_UNKNOWN}, // no such layout
        {32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_UNKNOWN},   // red and blue exchanged
        {8, 0xE0, 0x1C, 0x3, 0, D3DFMT_UNKNOWN},           // bit fields need 16, 24 or 32
    };
    for (const BitfieldCase& c : cases) {
        Bytes header = DibHeader(1, 1, c.bits, 3, 0, 108);
        ByteWriter masks;
        masks.u32(c.red).u32(c.green).u32(c.blue).u32(c.alpha);
        std::copy(masks.bytes.begin(), masks.bytes.end(), header.begin() + 40);
        ByteWriter w;
        w.raw(header).fill(1024, 0).fill(4, 0x77);
        SourceImage image;
        const HRESULT hr = ReadDib(image, w.bytes.data(), w.bytes.size());
        if (c.format == D3DFMT_UNKNOWN) {
            EXPECT_EQ(hr, E_FAIL) << std::hex << c.red;
        } else {
            EXPECT_EQ(hr, S_OK) << std::hex << c.red;
            EXPECT_EQ(image.format, c.format) << std::hex << c.red;
        }
    }
}

// An RLE8 or RLE4 picture of `width` x `height` with a 2-entry palette and the given codes.
Bytes RlePicture(int width, int height, unsigned compression,
                 std::initializer_list<unsigned> codes) {
    ByteWriter w;
    w.raw(DibHeader(width, height, compression == 1 ? 8 : 4, compression, 2));
    w.raw({0, 0, 0, 0, 255, 255, 255, 0}).raw(codes);
    return WithFileHeader(w.bytes);
}

std::vector<BYTE> Row(const SourceImage& image, UINT y) {
    return std::vector<BYTE>(image.bits + size_t{y} * image.rowPitch,
                             image.bits + size_t{y} * image.rowPitch + image.width);
}

TEST(BmpReader, RleEightEndOfBitmapFirstLeavesEveryPixelZero) {
    const Bytes file = RlePicture(4, 2, 1, {0, 1});
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(Row(*l.image, 0), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(Row(*l.image, 1), (std::vector<BYTE>{0, 0, 0, 0}));
}

struct RleCase {
    const char* what;
    unsigned compression;
    Bytes file;
    std::vector<BYTE> top, bottom; // empty: refused
};

TEST(BmpReader, RunLengthCodes) {
    const RleCase cases[] = {
        {"run, end of line, absolute run with padding",
         1,
         RlePicture(4, 2, 1, {2, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 1}),
         {7, 8, 9, 0},
         {5, 5, 0, 0}},
        {"delta moves right and up",
         1,
         RlePicture(4, 2, 1, {0, 2, 1, 1, 1, 6, 0, 1}),
         {0, 6, 0, 0},
         {0, 0, 0, 0}},
        {"a run past the row's end is cut there",
         1,
         RlePicture(4, 2, 1, {9, 3, 0, 1}),
         {0, 0, 0, 0},
         {3, 3, 3, 3}},
        {"an end of line on the top row finishes the picture",
         1,
         RlePicture(2, 2, 1, {1, 1, 0, 0, 1, 4, 0, 0}),
         {4, 0},
         {1, 0}},
        {"a delta above the top finishes the picture",
         1,
         RlePicture(2, 2, 1, {2, 3, 0, 2, 0, 9}),
         {0, 0},
         {3, 3}},
        {"data that stops before the end code is refused", 1, RlePicture(4, 2, 1, {2, 5}), {}, {}},
        {"an absolute run cut short is refused", 1, RlePicture(4, 2, 1, {0, 4, 1, 2}), {}, {}},
        // Five pixels take three bytes of nibbles and a pad byte; the run after it must be read
        // from the right place.
        {"RLE4 absolute run of five takes four bytes",
         2,
         RlePicture(8, 1, 2, {0, 5, 0x12, 0x34, 0x50, 0, 2, 0xAB, 0, 1}),
         {1, 2, 3, 4, 5, 0xA, 0xB, 0},
         {1, 2, 3, 4, 5, 0xA, 0xB, 0}},
        {"RLE4 run alternates high and low nibbles",
         2,
         RlePicture(5, 1, 2, {5, 0x9C, 0, 1}),
         {9, 0xC, 9, 0xC, 9},
         {9, 0xC, 9, 0xC, 9}},
    };
    for (const RleCase& c : cases) {
        Loaded l = LoadPicture(c.file);
        if (c.top.empty()) {
            EXPECT_EQ(l.hr, D3DXERR_INVALIDDATA) << c.what;
            continue;
        }
        ASSERT_EQ(l.hr, S_OK) << c.what;
        EXPECT_EQ(Row(*l.image, 0), c.top) << c.what;
        EXPECT_EQ(Row(*l.image, l.image->height - 1), c.bottom) << c.what;
    }
}

// Runs and absolute runs that pass the row's end, many of them and each as long as the format
// allows: only the part inside the row is written, in the right nibble order, and the next row
// starts at its own first pixel.
TEST(BmpReader, RunsPastTheRowEndAreCutAndTheNextRowStartsClean) {
    for (unsigned compression : {1u, 2u}) {
        const bool nibbles = compression == 2;
        ByteWriter codes;
        codes.raw({2, 0x11}); // bottom row: two pixels of 1 (nibbles 1, 1)
        codes.raw({0, 255}).fill(nibbles ? 128 : 256, 0x23); // absolute run of 255, cut after 3
        for (int i = 0; i < 4000; ++i)
            codes.raw({255, 0x45}); // runs that lie wholly past the row's end
        codes.raw({0, 0});          // end of line
        codes.raw({255, 0x67});     // top row: one run that fills it and overruns
        codes.raw({0, 1});          // end of bitmap
        ByteWriter w;
        w.raw(DibHeader(5, 2, nibbles ? 4 : 8, compression, 2));
        w.raw({0, 0, 0, 0, 255, 255, 255, 0}).raw(codes.bytes);
        Loaded l = LoadPicture(WithFileHeader(w.bytes));
        ASSERT_EQ(l.hr, S_OK) << "compression " << compression;
        const std::vector<BYTE> bottom = nibbles ? std::vector<BYTE>{1, 1, 2, 3, 2}
                                                 : std::vector<BYTE>{0x11, 0x11, 0x23, 0x23, 0x23};
        const std::vector<BYTE> top = nibbles ? std::vector<BYTE>{6, 7, 6, 7, 6}
                                              : std::vector<BYTE>{0x67, 0x67, 0x67, 0x67, 0x67};
        EXPECT_EQ(Row(*l.image, 1), bottom) << "compression " << compression;
        EXPECT_EQ(Row(*l.image, 0), top) << "compression " << compression;
    }
}

// The rows a run is written to visit only the pixels inside the row: a run's claimed length costs
// nothing past the row's end, so file size, not run length, bounds the work. The pixel source
// counts the pixels it is asked for.
TEST(BmpReader, RunsVisitOnlyThePixelsTheyWrite) {
    struct VisitCase {
        uint64_t x, row, count, visited;
    };
    const VisitCase cases[] = {
        {0, 0, 3, 3},        // inside
        {2, 0, 255, 2},      // cut at the row's end
        {4, 1, 255, 0},      // starts at the row's end
        {1000, 0, 255, 0},   // far past it
        {0, 2, 255, 0},      // above the top row
        {1, 1, 1u << 20, 3}, // a length no code can hold, cut all the same
    };
    for (const VisitCase& c : cases) {
        BYTE bits[2 * 8] = {};
        BmpIndexRows rows(bits, 8, 4, 2);
        uint64_t visited = 0;
        rows.PutRun(c.x, c.row, c.count, [&](uint64_t i) {
            ++visited;
            return static_cast<BYTE>(i + 1);
        });
        EXPECT_EQ(visited, c.visited) << c.x << "," << c.row << " count " << c.count;
        // What was written lies in the run's row, from x on, and nowhere else.
        for (UINT y = 0; y < 2; ++y) {
            for (UINT x = 0; x < 8; ++x) {
                const bool written = y == 1 - c.row && x >= c.x && x < c.x + c.visited;
                EXPECT_EQ(bits[y * 8 + x], written ? x - c.x + 1 : 0) << x << "," << y;
            }
        }
    }
}

struct RefusedDib {
    const char* what;
    Bytes dib;
    HRESULT dibResult;
};

TEST(BmpReader, BrokenAndUnsupportedHeaders) {
    auto withPixels = [](Bytes header, size_t pixelBytes) {
        header.insert(header.end(), pixelBytes, 0);
        return header;
    };
    Bytes twoPlanes = withPixels(DibHeader(1, 1, 24, 0), 4);
    twoPlanes[12] = 2;
    const RefusedDib cases[] = {
        {"JPEG inside a bitmap", withPixels(DibHeader(1, 1, 24, 4), 64), E_NOTIMPL},
        {"PNG inside a bitmap", withPixels(DibHeader(1, 1, 24, 5), 64), E_NOTIMPL},
        {"two planes", twoPlanes, E_FAIL},
        {"bit count 2", withPixels(DibHeader(1, 1, 2, 0, 4), 64), E_FAIL},
        {"palette past the end", withPixels(DibHeader(1, 1, 8, 0, 200), 64), E_FAIL},
        {"top-down run-length data", withPixels(DibHeader(2, -2, 8, 1, 1), 16), E_FAIL},
        {"RLE8 with 4-bit pixels", withPixels(DibHeader(2, 2, 4, 1, 1), 16), E_FAIL},
        {"width above the limit", withPixels(DibHeader(16385, 1, 8, 0, 1), 16392), E_FAIL},
        {"height above the limit", withPixels(DibHeader(1, 16385, 8, 0, 1), 16385 * 4 + 4), E_FAIL},
        {"negative width", withPixels(DibHeader(-4, 1, 24, 0), 16), E_FAIL},
        {"height of the lowest integer", withPixels(DibHeader(1, INT32_MIN, 24, 0), 16), E_FAIL},
        // The header promises two rows of 4 bytes; only one and a half are there.
        {"uncompressed rows cut short", withPixels(DibHeader(1, 2, 24, 0), 6), E_FAIL},
        {"top-down rows cut short", withPixels(DibHeader(2, -2, 32, 0), 15), E_FAIL},
    };
    for (const RefusedDib& c : cases) {
        SourceImage image;
        EXPECT_EQ(ReadDib(image, c.dib.data(), c.dib.size()), c.dibResult) << c.what;
        if (c.dibResult != S_OK) {
            const Bytes file = WithFileHeader(c.dib);
            EXPECT_EQ(LoadPicture(file).hr, D3DXERR_INVALIDDATA) << c.what;
        }
    }
    // A header size field below 40.
    Bytes shortHeader = withPixels(DibHeader(1, 1, 24, 0), 4);
    shortHeader[0] = 39;
    SourceImage image;
    EXPECT_EQ(ReadDib(image, shortHeader.data(), shortHeader.size()), E_FAIL);
}

TEST(BmpReader, LastRowMayLackItsPaddingButNotItsPixels) {
    ByteWriter w;
    w.raw(DibHeader(1, 2, 24, 0)).raw({1, 2, 3, 0, 4, 5, 6}); // second row without padding
    const Bytes file = WithFileHeader(w.bytes);
    Loaded l = LoadPicture(file);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(ByteAt(*l.image, 0, 0), 4);
    const Bytes cut(file.begin(), file.end() - 1);
    Bytes fixedSize = cut;
    fixedSize[2] = static_cast<BYTE>(cut.size()); // a consistent header that lies about rows
    EXPECT_EQ(LoadPicture(fixedSize).hr, D3DXERR_INVALIDDATA);
}

TEST(BmpReader, FileSizeFieldLargerThanTheDataIsRefused) {
    ByteWriter w;
    w.raw(DibHeader(1, 1, 24, 0)).raw({1, 2, 3, 0});
    Bytes file = WithFileHeader(w.bytes);
    file[2] = static_cast<BYTE>(file.size() + 1);
    SourceImage image;
    EXPECT_EQ(ReadBmp(image, file.data(), file.size()), E_FAIL);
    file[2] = static_cast<BYTE>(file.size());
    EXPECT_EQ(ReadBmp(image, file.data(), file.size()), S_OK);
}

TEST(BmpReader, BareDibIsReadLastAsDib) {
    ByteWriter w;
    w.raw(DibHeader(1, 1, 24, 0)).raw({1, 2, 3, 0});
    Loaded l = LoadPicture(w.bytes);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.ImageFileFormat, D3DXIFF_DIB);
    EXPECT_EQ(l.info.Format, D3DFMT_R8G8B8);
}

} // namespace
