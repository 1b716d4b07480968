// The fast copies against the float intermediate they stand in for: every value of every 8-bit
// channel at every dither position, and many random and edge blocks of the block formats, in
// boxes that start inside larger pictures.
#include "texture/copy/fast_rows.h"

#include "copy_test_support.h"
#include "texture/copy/copy_pixels.h"
#include "texture/codecs/format_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {
constexpr DWORD kFilterNone = 1;
constexpr DWORD kFilterDither = 0x80000;

UINT BytesOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 1;
    }
}

// What CopyPixels' convert path does without a fast row: each row read into floats, then
// written.
void ConvertThroughFloats(const SurfaceView& dest, const SurfaceView& source) {
    std::unique_ptr<FormatCodec> from = CreateFormatCodec(source);
    std::unique_ptr<FormatCodec> to = CreateFormatCodec(dest);
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(to->PairWithSource(from->Kind()));
    std::vector<FloatPixel> row(from->Width());
    for (UINT z = 0; z < from->Depth(); ++z) {
        for (UINT y = 0; y < from->Height(); ++y) {
            from->ReadRow(y, z, row.data());
            to->WriteRow(y, z, row.data());
        }
    }
}

// 1024 x 4 x 4 pixels: pixel x of a row holds value v = x / 4 in every channel's own order, so
// each of the 256 values of each channel sits at every x mod 4; the four rows and four slices
// then give it all sixteen dither offsets. The box starts at (3, 1, 1) of a larger picture.
constexpr UINT kBoxWidth = 1024;
constexpr UINT kBoxHeight = 4;
constexpr UINT kBoxDepth = 4;
constexpr PixelBox kSourceBox = {3, 1, 3 + kBoxWidth, 1 + kBoxHeight, 1, 1 + kBoxDepth};
constexpr PixelBox kDestBox = {2, 0, 2 + kBoxWidth, kBoxHeight, 1, 1 + kBoxDepth};

uint32_t EveryValuePixel(UINT x, UINT y, UINT z) {
    const uint32_t v = x / 4;
    const uint32_t r = v;
    const uint32_t g = (v * 97 + y * 5 + z * 11) & 0xFF;
    const uint32_t b = 255 - v;
    const uint32_t a = (v * 13 + 7) & 0xFF;
    return a << 24 | r << 16 | g << 8 | b;
}

TestPicture EveryValueSource(D3DFORMAT format) {
    TestPicture picture(format, BytesOf(format), kBoxWidth + 5, kBoxHeight + 2, kBoxDepth + 1);
    for (UINT z = 0; z < kBoxDepth; ++z) {
        for (UINT y = 0; y < kBoxHeight; ++y) {
            for (UINT x = 0; x < kBoxWidth; ++x) {
                picture.SetPixel(kSourceBox.left + x, kSourceBox.top + y, EveryValuePixel(x, y, z),
                                 kSourceBox.front + z);
            }
        }
    }
    return picture;
}

TestPicture Destination(D3DFORMAT format) {
    return TestPicture(format, BytesOf(format), kBoxWidth + 3, kBoxHeight + 1, kBoxDepth + 2);
}

struct FastCase {
    D3DFORMAT dest;
    D3DFORMAT source;
    bool dither;
};

std::vector<FastCase> FastCases() {
    const D3DFORMAT pairs[][2] = {
        {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8},
        {D3DFMT_A8R8G8B8, D3DFMT_L8},       {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
        {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8},   {D3DFMT_X8R8G8B8, D3DFMT_L8},
        {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},   {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
    };
    std::vector<FastCase> cases;
    for (const auto& pair : pairs) {
        cases.push_back({pair[0], pair[1], false});
        cases.push_back({pair[0], pair[1], true});
    }
    return cases;
}

class FastRowPair : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastRowPair, WritesTheFloatPathsBytesForEveryValueAndDitherPosition) {
    const FastCase& c = GetParam();
    const TestPicture source = EveryValueSource(c.source);
    TestPicture expected = Destination(c.dest);
    TestPicture fast = Destination(c.dest);
    SurfaceView expectedView = expected.View(kDestBox);
    SurfaceView fastView = fast.View(kDestBox);
    expectedView.dither = fastView.dither = c.dither;

    ConvertThroughFloats(expectedView, source.View(kSourceBox));
    const FastCopy copy = FindFastCopy(fastView, source.View(kSourceBox));
    ASSERT_NE(copy, nullptr);
    copy(fastView, source.View(kSourceBox));

    // Whole buffers: the box and the sentinel bytes around it.
    ASSERT_EQ(fast.bytes.size(), expected.bytes.size());
    for (size_t i = 0; i < expected.bytes.size(); ++i) {
        ASSERT_EQ(fast.bytes[i], expected.bytes[i]) << "byte " << i;
    }
}

TEST_P(FastRowPair, CopyPixelsTakesTheConvertPathWithTheSameBytes) {
    const FastCase& c = GetParam();
    const TestPicture source = EveryValueSource(c.source);
    TestPicture expected = Destination(c.dest);
    TestPicture copied = Destination(c.dest);
    SurfaceView expectedView = expected.View(kDestBox);
    expectedView.dither = c.dither;
    ConvertThroughFloats(expectedView, source.View(kSourceBox));

    CopyPath path = CopyPath::NotCopied;
    const DWORD filter = kFilterNone | (c.dither ? kFilterDither : 0);
    ASSERT_EQ(CopyPixels(copied.View(kDestBox), source.View(kSourceBox), filter, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
    EXPECT_TRUE(copied.bytes == expected.bytes);
}

INSTANTIATE_TEST_SUITE_P(EightBitChannels, FastRowPair, ::testing::ValuesIn(FastCases()));

// Block sources: 33 x 5 blocks in each of 4 slices, the box starting and ending inside blocks.
// The first blocks of slice 0 are edge blocks (equal, ordered and reversed colours, black, white,
// both alpha modes, alpha 0 and 255, premultiplied colours above their alpha), the rest random.
constexpr PixelBox kBlockSourceBox = {1, 1, 128, 19, 0, 4};
constexpr PixelBox kBlockDestBox = {2, 1, 129, 19, 1, 5};

std::vector<BYTE> EdgeBlocks(UINT blockBytes) {
    const uint16_t colourPairs[][2] = {{0x0000, 0x0000}, {0xFFFF, 0xFFFF}, {0xFFFF, 0x0000},
                                       {0x0000, 0xFFFF}, {0x8410, 0x8410}, {0xF800, 0x07E0},
                                       {0x07E0, 0xF800}, {0x001F, 0x0020}, {0xFFFE, 0xFFFF}};
    const BYTE alphaHalves[][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA},
        {0, 255, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA},
        {200, 100, 0x24, 0x92, 0x49, 0xB6, 0x6D, 0xDB},
        {100, 200, 0x24, 0x92, 0x49, 0xB6, 0x6D, 0xDB},
        {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE},
    };
    // Index bytes selecting every palette entry in every row.
    const BYTE indices[4] = {0xE4, 0x1B, 0x4E, 0xB1};
    // DXT1 blocks have no alpha half.
    const size_t alphaCount = blockBytes == 16 ? sizeof(alphaHalves) / sizeof(alphaHalves[0]) : 1;
    std::vector<BYTE> blocks;
    for (size_t a = 0; a < alphaCount; ++a) {
        for (const auto& pair : colourPairs) {
            if (blockBytes == 16) {
                blocks.insert(blocks.end(), alphaHalves[a], alphaHalves[a] + 8);
            }
            const BYTE colour[8] = {BYTE(pair[0]),      BYTE(pair[0] >> 8), BYTE(pair[1]),
                                    BYTE(pair[1] >> 8), indices[0],         indices[1],
                                    indices[2],         indices[3]};
            blocks.insert(blocks.end(), colour, colour + 8);
        }
    }
    return blocks;
}

TestPicture BlockSource(D3DFORMAT format) {
    const UINT blockBytes = BytesOf(format);
    TestPicture picture(format, blockBytes, 132, 20, 4);
    std::mt19937 random(0x5EED0000u + format);
    for (BYTE& byte : picture.bytes) {
        byte = BYTE(random());
    }
    const std::vector<BYTE> edges = EdgeBlocks(blockBytes);
    // Row by row of blocks, leaving the spare bytes at the end of each row random.
    const UINT perRow = picture.rowPitch / blockBytes;
    for (size_t i = 0; i * blockBytes < edges.size(); ++i) {
        const size_t at = (i / perRow) * picture.rowPitch + (i % perRow) * blockBytes;
        std::copy(edges.begin() + i * blockBytes, edges.begin() + (i + 1) * blockBytes,
                  picture.bytes.begin() + at);
    }
    return picture;
}

class FastBlockPair : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastBlockPair, WritesTheFloatPathsBytesForRandomAndEdgeBlocks) {
    const FastCase& c = GetParam();
    const TestPicture source = BlockSource(c.source);
    TestPicture expected(c.dest, 4, 131, 19, 5);
    TestPicture fast(c.dest, 4, 131, 19, 5);
    SurfaceView expectedView = expected.View(kBlockDestBox);
    SurfaceView fastView = fast.View(kBlockDestBox);
    expectedView.dither = fastView.dither = c.dither;

    ConvertThroughFloats(expectedView, source.View(kBlockSourceBox));
    const FastCopy copy = FindFastCopy(fastView, source.View(kBlockSourceBox));
    ASSERT_NE(copy, nullptr);
    copy(fastView, source.View(kBlockSourceBox));
    ASSERT_EQ(fast.bytes.size(), expected.bytes.size());
    for (size_t i = 0; i < expected.bytes.size(); ++i) {
        ASSERT_EQ(fast.bytes[i], expected.bytes[i]) << "byte " << i;
    }

    // Whole blocks from the origin, through CopyPixels.
    TestPicture copied(c.dest, 4, 131, 19, 5);
    expected.bytes.assign(expected.bytes.size(), 0xCD);
    const PixelBox whole = {0, 0, 128, 16, 0, 4};
    SurfaceView wholeExpected = expected.View(whole);
    wholeExpected.dither = c.dither;
    ConvertThroughFloats(wholeExpected, source.View(whole));
    CopyPath path = CopyPath::NotCopied;
    const DWORD filter = kFilterNone | (c.dither ? kFilterDither : 0);
    ASSERT_EQ(CopyPixels(copied.View(whole), source.View(whole), filter, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
    EXPECT_TRUE(copied.bytes == expected.bytes);
}

std::vector<FastCase> BlockCases() {
    std::vector<FastCase> cases;
    for (D3DFORMAT source : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        for (D3DFORMAT dest : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
            cases.push_back({dest, source, false});
            cases.push_back({dest, source, true});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, FastBlockPair, ::testing::ValuesIn(BlockCases()));

TEST(FastRows, OfferedOnlyForTheListedPairs) {
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_L8,
                                 D3DFMT_A8L8,     D3DFMT_R5G6B5,   D3DFMT_A8,     D3DFMT_P8,
                                 D3DFMT_DXT1,     D3DFMT_DXT5};
    std::vector<FastCase> listed = FastCases();
    const std::vector<FastCase> blocks = BlockCases();
    listed.insert(listed.end(), blocks.begin(), blocks.end());
    for (D3DFORMAT d : formats) {
        for (D3DFORMAT s : formats) {
            bool isListed = false;
            for (const FastCase& c : listed) {
                isListed = isListed || (c.dest == d && c.source == s);
            }
            TestPicture from(s, BytesOf(s), 8, 2);
            TestPicture to(d, BytesOf(d), 8, 2);
            EXPECT_EQ(FindFastCopy(to.View(), from.View()) != nullptr, isListed)
                << "dest " << d << " source " << s;
        }
    }
}

// A keyed source pixel becomes 0, 0, 0, 0 through the float path; those copies stay on it.
TEST(FastRows, SourceColourKeyKeepsTheFloatPath) {
    TestPicture source(D3DFMT_X8R8G8B8, 4, 4, 1);
    source.SetPixels({0x00102030, 0xFF102030, 0x00102031, 0x00FFFFFF});
    SurfaceView keyed = source.View();
    keyed.colorKey = 0xFF102030;
    TestPicture dest(D3DFMT_A8R8G8B8, 4, 4, 1);
    EXPECT_EQ(FindFastCopy(dest.View(), keyed), nullptr);

    CopyPath path = CopyPath::NotCopied;
    ASSERT_EQ(CopyPixels(dest.View(), keyed, kFilterNone, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
    EXPECT_EQ(dest.Pixels(), (std::vector<uint32_t>{0, 0, 0xFF102031, 0xFFFFFFFF}));
}

// R8G8B8 widened to A8R8G8B8 within one buffer: the float path reads each row whole before
// writing it, so the result must not depend on bytes already overwritten.
TEST(FastRows, BoxesSharingMemoryKeepTheFloatPath) {
    constexpr UINT kWidth = 16;
    std::vector<BYTE> shared(kWidth * 4 * 2);
    for (size_t i = 0; i < shared.size(); ++i) {
        shared[i] = BYTE(i * 7 + 1);
    }
    std::vector<BYTE> expected = shared;
    auto views = [](std::vector<BYTE>& bytes, SurfaceView* dest, SurfaceView* source) {
        source->bits = dest->bits = bytes.data();
        source->format = D3DFMT_R8G8B8;
        dest->format = D3DFMT_A8R8G8B8;
        source->rowPitch = dest->rowPitch = kWidth * 4;
        source->extent = source->box = dest->extent = dest->box = {0, 0, kWidth, 2, 0, 1};
    };
    SurfaceView expectedDest, expectedSource, dest, source;
    views(expected, &expectedDest, &expectedSource);
    views(shared, &dest, &source);
    EXPECT_EQ(FindFastCopy(dest, source), nullptr);
    ConvertThroughFloats(expectedDest, expectedSource);
    ASSERT_EQ(CopyPixels(dest, source, kFilterNone), S_OK);
    EXPECT_EQ(shared, expected);

    // Neighbouring boxes in one buffer share no byte and take the fast row.
    source.box = {0, 0, kWidth, 1, 0, 1};
    dest.box = {0, 1, kWidth, 2, 0, 1};
    EXPECT_NE(FindFastCopy(dest, source), nullptr);
}
// Boxes whose bytes meet at the edge: sharing one byte keeps the float path, touching does not.
// The block source counts whole blocks, also where the box ends inside one.
struct SharingCase {
    D3DFORMAT source;
    UINT rowPitch;
    PixelBox box;
    size_t destOffset;
    bool shares;
};

TEST(FastRows, SharingIsJudgedOnTheBytesOfBothBoxes) {
    const SharingCase cases[] = {
        // R8G8B8, 4 x 2 pixels, pitch 12: bytes 0..23.
        {D3DFMT_R8G8B8, 12, {0, 0, 4, 2, 0, 1}, 23, true},
        {D3DFMT_R8G8B8, 12, {0, 0, 4, 2, 0, 1}, 24, false},
        // DXT1, 8 x 8 texels, pitch 16: two rows of two blocks, bytes 0..31.
        {D3DFMT_DXT1, 16, {0, 0, 8, 8, 0, 1}, 31, true},
        {D3DFMT_DXT1, 16, {0, 0, 8, 8, 0, 1}, 32, false},
        // A box ending inside the last block still reads all of it.
        {D3DFMT_DXT1, 16, {0, 0, 7, 5, 0, 1}, 31, true},
        {D3DFMT_DXT1, 16, {0, 0, 7, 5, 0, 1}, 32, false},
    };
    std::vector<BYTE> buffer(256);
    for (const SharingCase& c : cases) {
        SurfaceView source;
        source.bits = buffer.data();
        source.format = c.source;
        source.rowPitch = c.rowPitch;
        source.extent = source.box = c.box;
        SurfaceView dest;
        dest.bits = buffer.data() + c.destOffset;
        dest.format = D3DFMT_A8R8G8B8;
        dest.rowPitch = c.box.Width() * 4;
        dest.extent = dest.box = {0, 0, c.box.Width(), c.box.Height(), 0, 1};
        EXPECT_EQ(FindFastCopy(dest, source) == nullptr, c.shares)
            << "source " << c.source << " dest at " << c.destOffset;
    }
}
} // namespace
