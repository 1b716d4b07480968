// The integer row converters against the float intermediate they stand in for: every value of
// every channel at every dither position, in boxes that start inside larger pictures.
#include "texture/fast_rows.h"

#include "copy_test_support.h"
#include "texture/copy_pixels.h"
#include "texture/format_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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
    const FastRow row = FindFastRow(fastView, source.View(kSourceBox));
    ASSERT_NE(row, nullptr);
    CopyFastRows(fastView, source.View(kSourceBox), row);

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

TEST(FastRows, OfferedOnlyForTheListedPairs) {
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_L8,
                                 D3DFMT_A8L8,     D3DFMT_R5G6B5,   D3DFMT_A8,     D3DFMT_P8};
    const std::vector<FastCase> listed = FastCases();
    for (D3DFORMAT d : formats) {
        for (D3DFORMAT s : formats) {
            bool isListed = false;
            for (const FastCase& c : listed) {
                isListed = isListed || (c.dest == d && c.source == s);
            }
            TestPicture from(s, BytesOf(s), 8, 2);
            TestPicture to(d, BytesOf(d), 8, 2);
            EXPECT_EQ(FindFastRow(to.View(), from.View()) != nullptr, isListed)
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
    EXPECT_EQ(FindFastRow(dest.View(), keyed), nullptr);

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
    EXPECT_EQ(FindFastRow(dest, source), nullptr);
    ConvertThroughFloats(expectedDest, expectedSource);
    ASSERT_EQ(CopyPixels(dest, source, kFilterNone), S_OK);
    EXPECT_EQ(shared, expected);

    // Neighbouring boxes in one buffer share no byte and take the fast row.
    source.box = {0, 0, kWidth, 1, 0, 1};
    dest.box = {0, 1, kWidth, 2, 0, 1};
    EXPECT_NE(FindFastRow(dest, source), nullptr);
}
} // namespace
