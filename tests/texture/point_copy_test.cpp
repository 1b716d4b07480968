// POINT on stored pixels against POINT through the float rows: every stored value of every
// channel at every dither position, random boxes inside larger pictures (odd sizes, reductions
// and enlargements, volumes, the mirror bits of cube faces), and the cases that keep the float
// rows.
#include "copy_test_support.h"
#include "texture/copy/copy_paths.h"
#include "texture/copy/fast_rows.h"
#include "texture/codecs/format_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr DWORD kPoint = 2;
constexpr DWORD kMirror = 0x70000, kDither = 0x80000;

struct RowPairCase {
    D3DFORMAT dest;
    D3DFORMAT source;
};

// Every pair FindFastRow offers, and nothing else (checked below).
const RowPairCase kRowPairs[] = {
    {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
    {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8},
    {D3DFMT_A8R8G8B8, D3DFMT_L8},
    {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8},
    {D3DFMT_X8R8G8B8, D3DFMT_L8},
    {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},
    {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
    {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
    {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    {D3DFMT_R8G8B8, D3DFMT_R8G8B8},
    {D3DFMT_R5G6B5, D3DFMT_R5G6B5},
    {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5},
    {D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5},
    {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4},
    {D3DFMT_X4R4G4B4, D3DFMT_X4R4G4B4},
    {D3DFMT_R3G3B2, D3DFMT_R3G3B2},
    {D3DFMT_A8R3G3B2, D3DFMT_A8R3G3B2},
    {D3DFMT_A8, D3DFMT_A8},
    {D3DFMT_L8, D3DFMT_L8},
    {D3DFMT_A8L8, D3DFMT_A8L8},
    {D3DFMT_A4L4, D3DFMT_A4L4},
};

UINT BytesOf(D3DFORMAT format) {
    return FindFormatDescription(format).bitsPerPixel / 8;
}

std::string Name(const RowPairCase& c) {
    return std::to_string(c.dest) + "_from_" + std::to_string(c.source);
}

// POINT through the float rows, as CopyPixels did it for every pair before.
void PointThroughFloats(const SurfaceView& dest, const SurfaceView& source) {
    std::unique_ptr<FormatCodec> from = CreateFormatCodec(source);
    std::unique_ptr<FormatCodec> to = CreateFormatCodec(dest);
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(to->PairWithSource(from->Kind()));
    ASSERT_EQ(CopyPointFloat(*to, *from), S_OK);
}

void ExpectSameBytes(const TestPicture& actual, const TestPicture& expected) {
    ASSERT_EQ(actual.bytes.size(), expected.bytes.size());
    for (size_t i = 0; i < expected.bytes.size(); ++i) {
        ASSERT_EQ(actual.bytes[i], expected.bytes[i]) << "byte " << i;
    }
}

class StoredPoint : public ::testing::TestWithParam<RowPairCase> {};

// Formats of up to two bytes: every stored value. Wider ones: each channel takes every value
// (channel c of pixel v is a different permutation of v). The destination is four times larger
// on each side, so every source pixel fills a 4 x 4 block and meets all sixteen dither offsets.
TEST_P(StoredPoint, WritesTheFloatPathsBytesForEveryValueAndDitherPosition) {
    const RowPairCase& c = GetParam();
    const FastRow row = FindFastRow(c.dest, c.source);
    ASSERT_NE(row, nullptr);
    const UINT bytes = BytesOf(c.source);
    const UINT side = bytes == 2 ? 256 : 16;
    TestPicture source(c.source, bytes, side + 3, side + 2);
    for (UINT v = 0; v < side * side; ++v) {
        uint32_t stored = v;
        if (bytes >= 3) {
            stored = (v * 13 + 7) % 256 << 24 | v << 16 | (v * 97 + 5) % 256 << 8 | (255 - v);
        }
        source.SetPixel(2 + v % side, 1 + v / side, stored);
    }
    const PixelBox from = {2, 1, 2 + side, 1 + side, 0, 1};
    const PixelBox to = {1, 3, 1 + 4 * side, 3 + 4 * side, 0, 1};
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dither" : "no dither");
        TestPicture expected(c.dest, BytesOf(c.dest), 4 * side + 2, 4 * side + 4);
        TestPicture stored(c.dest, BytesOf(c.dest), 4 * side + 2, 4 * side + 4);
        SurfaceView expectedView = expected.View(to);
        SurfaceView storedView = stored.View(to);
        expectedView.dither = storedView.dither = dither;
        PointThroughFloats(expectedView, source.View(from));
        ASSERT_EQ(CopyPointStored(storedView, source.View(from), row), S_OK);
        ExpectSameBytes(stored, expected);
    }
}

// Random boxes inside larger pictures of random bytes: sides 1 to 38, a third of them volumes,
// each side reduced, kept or enlarged (never all three kept), with and without dither and the
// mirror bits, directly and through CopyPixels.
TEST_P(StoredPoint, RandomBoxesMatchTheFloatPath) {
    const RowPairCase& c = GetParam();
    const FastRow row = FindFastRow(c.dest, c.source);
    ASSERT_NE(row, nullptr);
    std::mt19937 random(0x90127u + c.dest * 7 + c.source);
    auto side = [&random] { return 1 + UINT(random() % 37); };
    for (int trial = 0; trial < 40; ++trial) {
        const bool volume = trial % 3 == 2;
        const UINT sw = side(), sh = side(), sd = volume ? 1 + random() % 5 : 1;
        UINT dw = side();
        const UINT dh = side(), dd = volume ? 1 + random() % 5 : 1;
        // Equal sizes take the raw or convert path, not POINT.
        dw += sw == dw && sh == dh && sd == dd ? 1 : 0;
        const UINT sx = random() % 3, sy = random() % 3, sz = volume ? random() % 2 : 0;
        const UINT dx = random() % 3, dy = random() % 3, dz = volume ? random() % 2 : 0;
        TestPicture source(c.source, BytesOf(c.source), sx + sw + 2, sy + sh + 1, sz + sd + 1);
        for (BYTE& b : source.bytes) {
            b = BYTE(random());
        }
        const PixelBox from = {sx, sy, sx + sw, sy + sh, sz, sz + sd};
        const PixelBox to = {dx, dy, dx + dw, dy + dh, dz, dz + dd};
        const bool dither = random() % 2 != 0;
        const DWORD filter = kPoint | (dither ? kDither : 0) | (random() % 2 ? kMirror : 0);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << sw << "x" << sh << "x"
                                          << sd << " -> " << dw << "x" << dh << "x" << dd);
        TestPicture expected(c.dest, BytesOf(c.dest), dx + dw + 1, dy + dh + 2, dz + dd + 1);
        TestPicture stored = expected;
        TestPicture copied = expected;
        SurfaceView expectedView = expected.View(to);
        SurfaceView storedView = stored.View(to);
        expectedView.dither = storedView.dither = dither;
        PointThroughFloats(expectedView, source.View(from));
        ASSERT_EQ(CopyPointStored(storedView, source.View(from), row), S_OK);
        ExpectSameBytes(stored, expected);
        CopyPath path = CopyPath::NotCopied;
        ASSERT_EQ(CopyPixels(copied.View(to), source.View(from), filter, &path), S_OK);
        EXPECT_EQ(path, CopyPath::Point);
        ExpectSameBytes(copied, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(RowPairs, StoredPoint, ::testing::ValuesIn(kRowPairs),
                         [](const auto& info) { return Name(info.param); });

TEST(StoredPointRows, OfferedOnlyForTheListedPairs) {
    const D3DFORMAT formats[] = {
        D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_R5G6B5,      D3DFMT_X1R5G5B5,
        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_R3G3B2,      D3DFMT_A8R3G3B2,
        D3DFMT_A8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,        D3DFMT_P8,
        D3DFMT_A8P8,     D3DFMT_V8U8,     D3DFMT_G16R16,   D3DFMT_A2B10G10R10, D3DFMT_DXT1,
        D3DFMT_DXT5,     D3DFMT_YUY2};
    for (D3DFORMAT dest : formats) {
        for (D3DFORMAT source : formats) {
            bool listed = false;
            for (const RowPairCase& c : kRowPairs) {
                listed = listed || (c.dest == dest && c.source == source);
            }
            EXPECT_EQ(FindFastRow(dest, source) != nullptr, listed) << dest << " <- " << source;
        }
    }
}

// A colour key turns keyed pixels into 0, 0, 0, 0, which a pick of stored bytes cannot do.
TEST(StoredPointRows, SourceColourKeyKeepsTheFloatPath) {
    TestPicture source(D3DFMT_A8R8G8B8, 4, 6, 5);
    std::mt19937 random(21);
    for (UINT y = 0; y < 5; ++y) {
        for (UINT x = 0; x < 6; ++x) {
            source.SetPixel(x, y, (x + y) % 2 ? 0xFF102030u : random());
        }
    }
    SurfaceView keyed = source.View();
    keyed.colorKey = 0xFF102030u;
    TestPicture expected(D3DFMT_A8R8G8B8, 4, 12, 9);
    TestPicture copied = expected;
    PointThroughFloats(expected.View(), keyed);
    ASSERT_EQ(CopyPixels(copied.View(), keyed, kPoint), S_OK);
    ExpectSameBytes(copied, expected);
    EXPECT_EQ(copied.Pixel(2, 0), 0u);
}

// Overlapping boxes in one picture: the float rows read a whole source row before writing a
// destination row, and CopyPixels must give what they give.
TEST(StoredPointRows, BoxesSharingMemoryKeepTheFloatPath) {
    TestPicture picture(D3DFMT_X8R8G8B8, 4, 20, 12);
    std::mt19937 random(22);
    for (BYTE& b : picture.bytes) {
        b = BYTE(random());
    }
    const PixelBox from = {0, 0, 10, 6, 0, 1};
    const PixelBox to = {3, 1, 20, 12, 0, 1};
    TestPicture expected = picture;
    PointThroughFloats(expected.View(to), expected.View(from));
    ASSERT_EQ(CopyPixels(picture.View(to), picture.View(from), kPoint), S_OK);
    ExpectSameBytes(picture, expected);
}
} // namespace
