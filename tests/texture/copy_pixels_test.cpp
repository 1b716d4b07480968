// CopyPixels over memory views: the path each copy takes, its exact output, and that nothing
// outside the destination box is written.
#include "texture/copy/copy_pixels.h"

#include "codec_test_support.h"
#include "copy_test_support.h"
#include "texture/copy/copy_paths.h"
#include "texture/codecs/format_table.h"
#include "texture/copy/resample_weights.h"
#include "texture/copy/single_precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {
// Filter kinds are small values in the low bits; the path table expects 0 and 6 to be refused with
// D3DERR_INVALIDCALL.
constexpr DWORD kNone = 1, kPoint = 2, kLinear = 3, kTriangle = 4, kBox = 5;
// kMirror is the union of the three per-axis bits the reference helpers test: 0x10000 for U,
// 0x20000 for V and 0x40000 for W. kDither is a separate bit.
constexpr DWORD kMirrorU = 0x10000, kMirror = 0x70000, kDither = 0x80000;

// A fixed seed gives the same 32-bit values on every run, so a failure can be reproduced.
std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> out(count);
    for (auto& p : out) {
        p = random();
    }
    return out;
}

// Gives the per-byte mean, rounded half up, which is what the integer box routines are expected to
// produce. For example, fields 1, 2, 2 and 2 sum to 7, and (7 + 2) / 4 gives 2.
uint32_t MeanOfFields(const uint32_t* p, int count) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += (p[i] >> shift) & 0xFF;
        }
        out |= ((sum + count / 2) / count) << shift;
    }
    return out;
}

// Each pixel is decoded through the A8R8G8B8 codec into floats before summing, and the division by
// the count happens in float. StoredArgb then encodes the result the same way the copy would.
FloatPixel Mean(std::initializer_list<uint32_t> pixels) {
    FloatPixel sum = {0, 0, 0, 0};
    for (uint32_t p : pixels) {
        const FloatPixel f = ArgbPixel(p);
        // Rounded to single precision at each step, as the copy engine sums.
        sum = {Single(sum.r + f.r), Single(sum.g + f.g), Single(sum.b + f.b), Single(sum.a + f.a)};
    }
    const float n = float(pixels.size());
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

// One row of the path table: the source size, the destination size, the filter and the colour key,
// with the HRESULT and the CopyPath that CopyPixels must report.
struct PathCase {
    const char* name;
    D3DFORMAT sourceFormat;
    UINT sw, sh, sd;
    D3DFORMAT destFormat;
    UINT dw, dh, dd;
    DWORD filter;
    D3DCOLOR colorKey;
    HRESULT result;
    CopyPath path;
};

// Sizes, formats, filters and keys -> the path taken (A8R8G8B8 unless named).
const PathCase kPathCases[] = {
    {"same size, same format", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 4, 4, 1, kPoint, 0, S_OK,
     CopyPath::Raw},
    {"same size, other format", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_X8R8G8B8, 4, 4, 1, kBox, 0, S_OK,
     CopyPath::Convert},
    {"same size, colour key", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 4, 4, 1, kPoint,
     0xFF000000, S_OK, CopyPath::Convert},
    {"same size volume", D3DFMT_A8R8G8B8, 3, 2, 4, D3DFMT_R5G6B5, 3, 2, 4, kTriangle, 0, S_OK,
     CopyPath::Convert},
    {"NONE 4x4 into 6x6", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 6, 6, 1, kNone, 0, S_OK,
     CopyPath::None},
    {"POINT 3 to 2", D3DFMT_A8R8G8B8, 3, 1, 1, D3DFMT_A8R8G8B8, 2, 1, 1, kPoint, 0, S_OK,
     CopyPath::Point},
    {"BOX 5x5 to 2x2", D3DFMT_A8R8G8B8, 5, 5, 1, D3DFMT_A8R8G8B8, 2, 2, 1, kBox, 0, S_OK,
     CopyPath::Box2D},
    {"BOX 2x2 to 1x1 dithered", D3DFMT_A8R8G8B8, 2, 2, 1, D3DFMT_A8R8G8B8, 1, 1, 1, kBox | kDither,
     0, S_OK, CopyPath::Box2D},
    {"BOX 1x8 to 1x4", D3DFMT_A8R8G8B8, 1, 8, 1, D3DFMT_A8R8G8B8, 1, 4, 1, kBox, 0, S_OK,
     CopyPath::Box2D},
    {"BOX 4x4 to 3x3", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 3, 3, 1, kBox, 0, E_FAIL,
     CopyPath::NotCopied},
    // Half of 5 rounded up is not half: only rounding down is a box reduction.
    {"BOX 5x5 to 3x3", D3DFMT_A8R8G8B8, 5, 5, 1, D3DFMT_A8R8G8B8, 3, 3, 1, kBox, 0, E_FAIL,
     CopyPath::NotCopied},
    {"BOX 5x4 to 3x2", D3DFMT_A8R8G8B8, 5, 4, 1, D3DFMT_A8R8G8B8, 3, 2, 1, kBox, 0, E_FAIL,
     CopyPath::NotCopied},
    {"BOX 4x4x5 to 2x2x3", D3DFMT_A8R8G8B8, 4, 4, 5, D3DFMT_A8R8G8B8, 2, 2, 3, kBox, 0, E_FAIL,
     CopyPath::NotCopied},
    {"BOX 4x4x4 to 2x2x2", D3DFMT_A8R8G8B8, 4, 4, 4, D3DFMT_A8R8G8B8, 2, 2, 2, kBox, 0, S_OK,
     CopyPath::Box3D},
    {"BOX 4x4x4 to 2x2x3", D3DFMT_A8R8G8B8, 4, 4, 4, D3DFMT_A8R8G8B8, 2, 2, 3, kBox, 0, E_FAIL,
     CopyPath::NotCopied},
    {"LINEAR 2 to 4", D3DFMT_A8R8G8B8, 2, 1, 1, D3DFMT_A8R8G8B8, 4, 1, 1, kLinear, 0, S_OK,
     CopyPath::Linear2D},
    {"LINEAR depth 4 to 2", D3DFMT_A8R8G8B8, 4, 4, 4, D3DFMT_A8R8G8B8, 4, 4, 2, kLinear, 0, S_OK,
     CopyPath::Linear3D},
    {"TRIANGLE 4x4 to 2x2", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 2, 2, 1, kTriangle, 0, S_OK,
     CopyPath::Triangle2D},
    {"TRIANGLE volume", D3DFMT_A8R8G8B8, 4, 3, 5, D3DFMT_A8R8G8B8, 2, 5, 3, kTriangle | kMirror, 0,
     S_OK, CopyPath::Triangle3D},
    {"filter 0", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 2, 2, 1, 0, 0, D3DERR_INVALIDCALL,
     CopyPath::NotCopied},
    {"filter 6", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 2, 2, 1, 6, 0, D3DERR_INVALIDCALL,
     CopyPath::NotCopied},
    {"mirror without a kind", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 2, 2, 1, kMirrorU, 0,
     D3DERR_INVALIDCALL, CopyPath::NotCopied},
    {"filter 0x100000", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_A8R8G8B8, 2, 2, 1, 0x100001, 0,
     D3DERR_INVALIDCALL, CopyPath::NotCopied},
    {"format without a codec", D3DFMT_A8R8G8B8, 4, 4, 1, D3DFMT_D24S8, 4, 4, 1, kPoint, 0, E_FAIL,
     CopyPath::NotCopied},
    {"unknown format code", static_cast<D3DFORMAT>(12345), 4, 4, 1, D3DFMT_A8R8G8B8, 4, 4, 1,
     kPoint, 0, E_FAIL, CopyPath::NotCopied},
    {"resampling an empty source", D3DFMT_A8R8G8B8, 0, 4, 1, D3DFMT_A8R8G8B8, 4, 4, 1, kTriangle, 0,
     E_FAIL, CopyPath::NotCopied},
};

// Only R5G6B5 is two bytes wide among the table's formats; every other entry, including the
// formats with no codec, is given four.
UINT BytesOf(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 ? 2 : 4;
}

TEST(CopyPixels, ChoosesThePathAndWritesOnlyTheDestinationBox) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        // The picture gets at least one column so that an empty-source case still has memory, but
        // the view below keeps the width at c.sw (0 in that case).
        TestPicture source(c.sourceFormat, BytesOf(c.sourceFormat), c.sw ? c.sw : 1, c.sh, c.sd);
        // The count uses the picture's width, not c.sw, so there are as many values as the picture
        // holds.
        source.SetPixels(RandomPixels(size_t(source.width) * c.sh * c.sd, 7));
        SurfaceView from = source.View({0, 0, c.sw, c.sh, 0, c.sd});
        from.colorKey = c.colorKey;
        // A margin of one pixel (and one slice for volumes) round the destination box.
        const UINT margin = c.dd > 1 ? 1 : 0;
        // Two extra columns and two extra rows give one margin pixel on each side of the box.
        TestPicture dest(c.destFormat, BytesOf(c.destFormat), c.dw + 2, c.dh + 2,
                         c.dd + 2 * margin);
        const std::vector<BYTE> before = dest.bytes;
        const PixelBox box = {1, 1, 1 + c.dw, 1 + c.dh, margin, margin + c.dd};
        // path starts as Raw, so a failing case only passes if CopyPixels itself stores NotCopied.
        CopyPath path = CopyPath::Raw;
        EXPECT_EQ(CopyPixels(dest.View(box), from, c.filter, &path), c.result);
        EXPECT_EQ(path, c.path);
        // Every byte outside the box is as it was; inside, a failed copy wrote nothing.
        const UINT bpp = dest.unitBytes;
        // Each byte is mapped back to its slice, row and pixel. For a 6-wide A8R8G8B8 destination
        // the row pitch is 6 x 4 + 3 = 27, so byte 30 is row 1, pixel 0, which lies outside a box
        // that starts at left 1.
        for (size_t i = 0; i < dest.bytes.size(); ++i) {
            const UINT z = UINT(i / dest.slicePitch);
            const UINT y = UINT(i % dest.slicePitch / dest.rowPitch);
            const UINT x = UINT(i % dest.rowPitch / bpp);
            // The first test sends the three spare bytes at the end of each row to the outside
            // set, so a write past the row is caught.
            const bool inside = i % dest.rowPitch < dest.width * bpp && x >= box.left &&
                                x < box.right && y >= box.top && y < box.bottom && z >= box.front &&
                                z < box.back;
            // After a failure, bytes inside the box must be unchanged too.
            if (!inside || FAILED(c.result)) {
                ASSERT_EQ(dest.bytes[i], before[i]) << "byte " << i;
            }
        }
    }
}

TEST(CopyPixels, RawAndConvertOutputs) {
    TestPicture source(D3DFMT_A8R8G8B8, 4, 3, 2);
    source.SetPixels({0xFF102030, 0x80FFFFFF, 0x00000000, 0x12345678, 0xFF000000, 0x7F7F7F7F});
    TestPicture raw(D3DFMT_A8R8G8B8, 4, 3, 2);
    ASSERT_EQ(CopyPixels(raw.View(), source.View(), kPoint), S_OK);
    // The same format, the same size and no key make an exact copy, pixel for pixel.
    EXPECT_EQ(raw.Pixels(), source.Pixels());

    // A colour key turns matching pixels into 0 and forces the per-row path.
    SurfaceView keyed = source.View();
    // Only pixel index 4 (0xFF000000) matches the key.
    keyed.colorKey = 0xFF000000;
    TestPicture converted(D3DFMT_A8R8G8B8, 4, 3, 2);
    CopyPath path;
    ASSERT_EQ(CopyPixels(converted.View(), keyed, kPoint, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
    std::vector<uint32_t> expected = source.Pixels();
    expected[4] = 0;
    EXPECT_EQ(converted.Pixels(), expected);
}

// Paletted copies compare the palettes themselves. With the same palette the indices are copied
// raw. With a different palette each index goes through the source colour and is matched again in
// the destination palette.
TEST(CopyPixels, PalettesThatDifferInOneEntryConvertThroughBoth) {
    PALETTEENTRY sourcePalette[256], destPalette[256];
    for (int i = 0; i < 256; ++i) {
        sourcePalette[i] = {BYTE(i), BYTE(i), BYTE(i), 255}; // greys
    }
    sourcePalette[200] = {255, 0, 0, 255}; // red
    std::memcpy(destPalette, sourcePalette, sizeof destPalette);
    destPalette[200] = {0, 0, 255, 255}; // blue: red is no longer at 200...
    destPalette[7] = {255, 0, 0, 255};   // ...but at 7
    TestPicture source(D3DFMT_P8, 1, 2, 1);
    source.SetPixels({200, 5});
    SurfaceView from = source.View();
    from.palette = sourcePalette;

    TestPicture same(D3DFMT_P8, 1, 2, 1);
    SurfaceView sameView = same.View();
    sameView.palette = sourcePalette;
    CopyPath path;
    ASSERT_EQ(CopyPixels(sameView, from, kPoint, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Raw);
    // The indices come through unchanged, with no lookup.
    EXPECT_EQ(same.Pixels(), (std::vector<uint32_t>{200, 5}));

    TestPicture other(D3DFMT_P8, 1, 2, 1);
    SurfaceView otherView = other.View();
    otherView.palette = destPalette;
    ASSERT_EQ(CopyPixels(otherView, from, kPoint, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
    // Index 200 is red in the source palette, and red sits at index 7 in the destination palette.
    // Grey 5 is the same in both palettes, so it stays at 5.
    EXPECT_EQ(other.Pixels(), (std::vector<uint32_t>{7, 5}));
}

TEST(CopyPixels, BlockAndPairFormatsOnlyCopyRawOnWholeBlocks) {
    // Two DXT1 blocks of solid colours side by side: 0xF800 red and 0x001F blue, indices 0.
    TestPicture source(D3DFMT_DXT1, 8, 8, 4);
    const BYTE red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    const BYTE blue[8] = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    std::memcpy(source.bytes.data(), red, 8);
    std::memcpy(source.bytes.data() + 8, blue, 8);
    TestPicture aligned(D3DFMT_DXT1, 8, 8, 4);
    CopyPath path;
    // The full picture begins and ends on block edges, so the blocks can be copied as bytes.
    ASSERT_EQ(CopyPixels(aligned.View(), source.View(), kPoint, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Raw);
    EXPECT_EQ(0, std::memcmp(aligned.bytes.data(), source.bytes.data(), 16));

    // Columns 2..5 straddle both blocks: decoded and encoded again, the colours survive. The
    // destination starts as a copy, so that each re-encoded block stays one colour.
    TestPicture straddling(D3DFMT_DXT1, 8, 8, 4);
    straddling.bytes = source.bytes;
    // The second block is cleared, so its blue can only come from the copy.
    std::memset(straddling.bytes.data() + 8, 0, 8);
    ASSERT_EQ(CopyPixels(straddling.View({2, 0, 6, 4, 0, 1}), source.View({2, 0, 6, 4, 0, 1}),
                         kPoint, &path),
              S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
    // The read-back view starts at column 2: pixel 0 lies in the red block, and pixel 3 (column 5)
    // lies in the blue block.
    const std::vector<FloatPixel> pixels = ReadRows(straddling.View({2, 0, 6, 4, 0, 1}));
    EXPECT_EQ(pixels[0], (FloatPixel{1, 0, 0, 1}));
    EXPECT_EQ(pixels[3], (FloatPixel{0, 0, 1, 1}));

    // YUY2 at two bytes a pixel, four wide: the same format and the same size still take the
    // Convert path.
    TestPicture yuv(D3DFMT_YUY2, 2, 4, 1);
    TestPicture yuvCopy(D3DFMT_YUY2, 2, 4, 1);
    ASSERT_EQ(CopyPixels(yuvCopy.View(), yuv.View(), kPoint, &path), S_OK);
    EXPECT_EQ(path, CopyPath::Convert);
}

TEST(CopyPixels, NoneKeepsTheOverlapAndClearsTheRest) {
    TestPicture source(D3DFMT_A8R8G8B8, 4, 4, 4);
    source.SetPixels(RandomPixels(16, 3));
    TestPicture dest(D3DFMT_A8R8G8B8, 4, 6, 6);
    // Source and destination sizes differ, so the copy cannot take the raw path; the None filter
    // copies only where the two overlap.
    ASSERT_EQ(CopyPixels(dest.View(), source.View(), kNone), S_OK);
    for (UINT y = 0; y < 6; ++y) {
        for (UINT x = 0; x < 6; ++x) {
            // The destination is expected to hold 0 outside the 4 x 4 overlap, whatever fill it
            // was built with.
            EXPECT_EQ(dest.Pixel(x, y), x < 4 && y < 4 ? source.Pixel(x, y) : 0u) << x << "," << y;
        }
    }
}

TEST(CopyPixels, PointSamplesInSixteenSixteenSteps) {
    TestPicture line(D3DFMT_A8R8G8B8, 4, 3, 1);
    line.SetPixels({0xFF0000AA, 0xFF0000BB, 0xFF0000CC});
    TestPicture two(D3DFMT_A8R8G8B8, 4, 2, 1);
    // The step is 3 x 65536 / 2 = 98304. Pixel 1 takes 98304 >> 16 = 1, so it gets BB, and CC is
    // never sampled.
    ASSERT_EQ(CopyPixels(two.View(), line.View(), kPoint), S_OK);
    EXPECT_EQ(two.Pixels(), (std::vector<uint32_t>{0xFF0000AA, 0xFF0000BB}));

    TestPicture square(D3DFMT_A8R8G8B8, 4, 4, 4);
    square.SetPixels(RandomPixels(16, 5));
    TestPicture half(D3DFMT_A8R8G8B8, 4, 2, 2);
    // A step of 4 x 65536 / 2 picks columns and rows 0 and 2.
    ASSERT_EQ(CopyPixels(half.View(), square.View(), kPoint), S_OK);
    EXPECT_EQ(half.Pixels(), (std::vector<uint32_t>{square.Pixel(0, 0), square.Pixel(2, 0),
                                                    square.Pixel(0, 2), square.Pixel(2, 2)}));
}

TEST(CopyPixels, BoxReductions) {
    // 5 x 5: the last column and row (all ones) must not reach the result.
    TestPicture five(D3DFMT_A8R8G8B8, 4, 5, 5);
    std::vector<uint32_t> pixels = RandomPixels(25, 11);
    for (UINT i = 0; i < 5; ++i) {
        // Sets row 4 and column 4. A reduction that rounded down and read them would show all-ones
        // fields.
        pixels[4 * 5 + i] = pixels[i * 5 + 4] = 0xFFFFFFFF;
    }
    five.SetPixels(pixels);
    TestPicture two(D3DFMT_A8R8G8B8, 4, 2, 2);
    // 5 x 5 to 2 x 2 averages the top-left 4 x 4 in 2 x 2 blocks, rounded as MeanOfFields rounds.
    ASSERT_EQ(CopyPixels(two.View(), five.View(), kBox), S_OK);
    for (UINT j = 0; j < 2; ++j) {
        for (UINT i = 0; i < 2; ++i) {
            const uint32_t block[4] = {five.Pixel(2 * i, 2 * j), five.Pixel(2 * i + 1, 2 * j),
                                       five.Pixel(2 * i, 2 * j + 1),
                                       five.Pixel(2 * i + 1, 2 * j + 1)};
            EXPECT_EQ(two.Pixel(i, j), MeanOfFields(block, 4)) << i << "," << j;
        }
    }

    // 6 x 3 reduces as 6 x 2 to 3 x 1.
    TestPicture sixByThree(D3DFMT_A8R8G8B8, 4, 6, 3);
    sixByThree.SetPixels(RandomPixels(18, 12));
    TestPicture threeByOne(D3DFMT_A8R8G8B8, 4, 3, 1);
    // Row 2 is ignored, since half of 3 rounds down to 1.
    ASSERT_EQ(CopyPixels(threeByOne.View(), sixByThree.View(), kBox), S_OK);
    for (UINT i = 0; i < 3; ++i) {
        const uint32_t block[4] = {sixByThree.Pixel(2 * i, 0), sixByThree.Pixel(2 * i + 1, 0),
                                   sixByThree.Pixel(2 * i, 1), sixByThree.Pixel(2 * i + 1, 1)};
        EXPECT_EQ(threeByOne.Pixel(i, 0), MeanOfFields(block, 4));
    }

    // 1 x 8 goes through the float path: pixel j is the mean of rows 2j and 2j + 1.
    TestPicture column(D3DFMT_A8R8G8B8, 4, 1, 8);
    column.SetPixels(RandomPixels(8, 13));
    TestPicture shortColumn(D3DFMT_A8R8G8B8, 4, 1, 4);
    ASSERT_EQ(CopyPixels(shortColumn.View(), column.View(), kBox), S_OK);
    for (UINT j = 0; j < 4; ++j) {
        // Each source row appears twice in the mean. The expected value is thus a four-term
        // single-precision sum, as over a 2 x 2 footprint on a one-pixel-wide column. The order of
        // terms matters because of rounding at each step.
        EXPECT_EQ(shortColumn.Pixel(0, j),
                  StoredArgb(Mean({column.Pixel(0, 2 * j), column.Pixel(0, 2 * j),
                                   column.Pixel(0, 2 * j + 1), column.Pixel(0, 2 * j + 1)})));
    }

    // Between different formats the float path averages: X8R8G8B8 from A8R8G8B8.
    TestPicture argb(D3DFMT_A8R8G8B8, 4, 2, 2);
    argb.SetPixels({0xFF000000, 0xFF000001, 0xFF000001, 0xFF000001});
    TestPicture xrgb(D3DFMT_X8R8G8B8, 4, 1, 1);
    ASSERT_EQ(CopyPixels(xrgb.View(), argb.View(), kBox), S_OK);
    const FloatPixel mean = Mean({0xFF000000, 0xFF000001, 0xFF000001, 0xFF000001});
    // The expected bytes come from encoding the float mean with the X8R8G8B8 codec.
    EXPECT_EQ(xrgb.Pixel(0, 0), uint32_t(WriteOnePixel(D3DFMT_X8R8G8B8, 4, mean)));

    // A colour key is honoured between equal formats too: the keyed pixel counts as 0, 0, 0, 0
    // (the integer routines cannot drop it, so the float path averages).
    TestPicture keyed(D3DFMT_A8R8G8B8, 4, 2, 2);
    keyed.SetPixels({0xFF808080, 0xFFFF00FF, 0xFF404040, 0xFF202020});
    SurfaceView keyedView = keyed.View();
    // The key equals the second pixel, so that pixel enters the mean as zeros, alpha included.
    keyedView.colorKey = 0xFFFF00FF;
    TestPicture keyedOut(D3DFMT_A8R8G8B8, 4, 1, 1);
    ASSERT_EQ(CopyPixels(keyedOut.View(), keyedView, kBox), S_OK);
    EXPECT_EQ(keyedOut.Pixel(0, 0), StoredArgb(Mean({0xFF808080, 0, 0xFF404040, 0xFF202020})));

    // The eight pixels of a 2 x 2 x 2 volume.
    TestPicture cube(D3DFMT_A8R8G8B8, 4, 2, 2, 2);
    cube.SetPixels(RandomPixels(8, 14));
    TestPicture voxel(D3DFMT_A8R8G8B8, 4, 1, 1, 1);
    // A 2 x 2 x 2 source halved in each axis makes a single voxel.
    ASSERT_EQ(CopyPixels(voxel.View(), cube.View(), kBox), S_OK);
    // Pixels() lists slice 0 then slice 1, rows before columns, so c holds all eight voxels.
    const std::vector<uint32_t> c = cube.Pixels();
    EXPECT_EQ(voxel.Pixel(0, 0),
              StoredArgb(Mean({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]})));
}

// Destination slice k, row j, pixel i of a POINT copy takes source (k·sz >> 16, j·sy >> 16,
// i·sx >> 16) with steps of source size × 65536 / destination size, here on volumes of several
// slices, shrinking and growing.
TEST(CopyPixels, PointSamplesVolumesSliceBySlice) {
    struct VolumeCase {
        UINT sw, sh, sd, dw, dh, dd;
    };
    // The first case is 3x2x5 to 2x2x3, with sz = 5 x 65536 / 3 = 109226. Slice 2 takes 218452 >>
    // 16 = 3.
    const VolumeCase cases[] = {{3, 2, 5, 2, 2, 3}, {2, 3, 2, 3, 2, 5}, {4, 4, 7, 4, 4, 2}};
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << "x" << c.sd << " -> " << c.dw
                                        << "x" << c.dh << "x" << c.dd);
        TestPicture source(D3DFMT_A8R8G8B8, 4, c.sw, c.sh, c.sd);
        source.SetPixels(RandomPixels(size_t(c.sw) * c.sh * c.sd, 21));
        TestPicture dest(D3DFMT_A8R8G8B8, 4, c.dw, c.dh, c.dd);
        CopyPath path;
        ASSERT_EQ(CopyPixels(dest.View(), source.View(), kPoint, &path), S_OK);
        EXPECT_EQ(path, CopyPath::Point);
        // The steps are truncated by integer division, as the sampling rule uses them.
        const uint32_t sx = c.sw * 65536 / c.dw, sy = c.sh * 65536 / c.dh, sz = c.sd * 65536 / c.dd;
        for (UINT k = 0; k < c.dd; ++k) {
            for (UINT j = 0; j < c.dh; ++j) {
                for (UINT i = 0; i < c.dw; ++i) {
                    EXPECT_EQ(dest.Pixel(i, j, k),
                              source.Pixel(i * sx >> 16, j * sy >> 16, k * sz >> 16))
                        << i << "," << j << "," << k;
                }
            }
        }
    }
}

// The two source cells and weights of destination index i on one axis, in double precision
// from the definition: x = i × s − 0.5 with s = m / n rounded to single precision; a cell
// outside the source wraps round, or with the axis's mirror flag is held at the edge.
struct LinearTap {
    UINT cell[2];
    double weight[2];
};

LinearTap ReferenceTap(UINT m, UINT n, UINT i, bool mirror) {
    // The scale is divided in single precision and only then widened, so it keeps the float
    // rounding of m / n.
    const double s = double(float(m) / float(n));
    // Pixel centres are aligned. With m = 2, n = 4 and i = 0: s = 0.5 and x = -0.5, so k0 = -1 and
    // f = 0.5. Cells -1 and 0 get half each, and -1 becomes 1 when wrapping or 0 when mirrored.
    const double x = i * s - 0.5;
    const double k0 = std::floor(x);
    const double f = x - k0;
    LinearTap tap;
    const long long cells[2] = {static_cast<long long>(k0), static_cast<long long>(k0) + 1};
    for (int t = 0; t < 2; ++t) {
        long long c = cells[t];
        if (c < 0) {
            // When wrapping, a cell before the start becomes the last cell, and a cell past the
            // end becomes cell 0.
            c = mirror ? 0 : m - 1;
        } else if (c >= static_cast<long long>(m)) {
            c = mirror ? m - 1 : 0;
        }
        tap.cell[t] = UINT(c);
    }
    tap.weight[0] = 1.0 - f;
    tap.weight[1] = f;
    return tap;
}

// LINEAR copies of 16-bit channels (so 8-bit steps do not blur the comparison) against the
// double-precision blend of the two (or four, or eight) nearest source pixels, with each
// axis's mirror flag on and off by itself.
void ExpectLinearMatchesReference(UINT sw, UINT sh, UINT sd, UINT dw, UINT dh, UINT dd,
                                  DWORD mirror, uint32_t seed) {
    SCOPED_TRACE(testing::Message() << sw << "x" << sh << "x" << sd << " -> " << dw << "x" << dh
                                    << "x" << dd << " mirror " << std::hex << mirror);
    // Sixteen-bit channels, eight bytes a pixel, filled with seeded random bytes.
    TestPicture source(FMT_A16R16G16B16, 8, sw, sh, sd);
    std::mt19937 random(seed);
    for (BYTE& b : source.bytes) {
        b = BYTE(random());
    }
    TestPicture dest(FMT_A16R16G16B16, 8, dw, dh, dd);
    CopyPath path;
    ASSERT_EQ(CopyPixels(dest.View(), source.View(), kLinear | mirror, &path), S_OK);
    // The 3D path is expected as soon as either depth is above 1.
    ASSERT_EQ(path, sd == 1 && dd == 1 ? CopyPath::Linear2D : CopyPath::Linear3D);
    // Every source pixel as doubles.
    std::unique_ptr<FormatCodec> reader = CreateFormatCodec(source.View());
    std::vector<FloatPixel> pixels(size_t(sw) * sh * sd);
    for (UINT z = 0; z < sd; ++z) {
        for (UINT y = 0; y < sh; ++y) {
            // Pixels are stored slice by slice, then row by row, so index (z x sh + y) x sw + x
            // finds them below.
            reader->ReadRow(y, z, &pixels[(size_t(z) * sh + y) * sw]);
        }
    }
    std::unique_ptr<FormatCodec> result = CreateFormatCodec(dest.View());
    std::vector<FloatPixel> out(dw);
    double worst = 0;
    for (UINT k = 0; k < dd; ++k) {
        const LinearTap tz = ReferenceTap(sd, dd, k, (mirror & 0x40000) != 0);
        for (UINT j = 0; j < dh; ++j) {
            const LinearTap ty = ReferenceTap(sh, dh, j, (mirror & 0x20000) != 0);
            result->ReadRow(j, k, out.data());
            for (UINT i = 0; i < dw; ++i) {
                const LinearTap tx = ReferenceTap(sw, dw, i, (mirror & 0x10000) != 0);
                double want[4] = {0, 0, 0, 0};
                // With one slice in and one slice out, the depth loop runs once, with weight 1 on
                // slice 0.
                for (int c = 0; c < (sd == 1 && dd == 1 ? 1 : 2); ++c) {
                    const double wz = sd == 1 && dd == 1 ? 1.0 : tz.weight[c];
                    const UINT z = sd == 1 && dd == 1 ? 0 : tz.cell[c];
                    for (int b = 0; b < 2; ++b) {
                        for (int a = 0; a < 2; ++a) {
                            const double w = wz * ty.weight[b] * tx.weight[a];
                            const FloatPixel& p =
                                pixels[(size_t(z) * sh + ty.cell[b]) * sw + tx.cell[a]];
                            want[0] += w * p.r;
                            want[1] += w * p.g;
                            want[2] += w * p.b;
                            want[3] += w * p.a;
                        }
                    }
                }
                const float got[4] = {out[i].r, out[i].g, out[i].b, out[i].a};
                for (int ch = 0; ch < 4; ++ch) {
                    // The reference is limited to [0, 1], the range a stored channel can hold.
                    const double expected = std::min(1.0, std::max(0.0, want[ch]));
                    worst = std::max(worst, std::fabs(got[ch] - expected));
                    // The tolerance is one and a half steps of a 16-bit channel.
                    ASSERT_NEAR(got[ch], expected, 1.5 / 65535)
                        << "pixel " << i << "," << j << "," << k << " channel " << ch;
                }
            }
        }
    }
    EXPECT_LT(worst, 1.5 / 65535);
}

TEST(CopyPixels, LinearMatchesADoublePrecisionReference) {
    // Per-axis mirror bits for V and W, matching the masks ExpectLinearMatchesReference tests.
    constexpr DWORD kMirrorV = 0x20000, kMirrorW = 0x40000;
    // Two-dimensional: growing (every axis reaches past its first cell at index 0), shrinking,
    // and a scale that single precision does not hold exactly; each mirror flag alone.
    const DWORD flags2D[] = {0, kMirrorU, kMirrorV, kMirrorU | kMirrorV};
    // Each call gets its own seed, so every size and flag combination sees different data.
    uint32_t seed = 100;
    for (DWORD mirror : flags2D) {
        ExpectLinearMatchesReference(5, 3, 1, 8, 7, 1, mirror, ++seed);
        ExpectLinearMatchesReference(9, 8, 1, 4, 3, 1, mirror, ++seed);
        ExpectLinearMatchesReference(3, 7, 1, 7, 3, 1, mirror, ++seed);
    }
    const DWORD flags3D[] = {0, kMirrorU, kMirrorV, kMirrorW, kMirror};
    for (DWORD mirror : flags3D) {
        ExpectLinearMatchesReference(3, 4, 3, 5, 3, 6, mirror, ++seed);
        ExpectLinearMatchesReference(6, 5, 7, 3, 4, 2, mirror, ++seed);
    }
}

TEST(CopyPixels, LinearTwoToFourWrapsUnlessMirrored) {
    TestPicture line(D3DFMT_A8R8G8B8, 4, 2, 1);
    line.SetPixels({0xFF000000, 0xFFFFFFFF});
    TestPicture wrapped(D3DFMT_A8R8G8B8, 4, 4, 1);
    ASSERT_EQ(CopyPixels(wrapped.View(), line.View(), kLinear), S_OK);
    // Destination 0 samples x = -0.5: half source 1 (wrapped round) and half source 0.
    EXPECT_EQ(wrapped.Pixel(0, 0), StoredArgb(Mean({0xFF000000, 0xFFFFFFFF})));
    TestPicture mirrored(D3DFMT_A8R8G8B8, 4, 4, 1);
    ASSERT_EQ(CopyPixels(mirrored.View(), line.View(), kLinear | kMirrorU), S_OK);
    // With mirroring, x = -0.5 holds cell -1 at cell 0, so both taps are black.
    EXPECT_EQ(mirrored.Pixel(0, 0), 0xFF000000u);
    // Destination 1 samples x = 0.5 in both: source 0 alone.
    EXPECT_EQ(wrapped.Pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(mirrored.Pixel(1, 0), 0xFF000000u);
}

// The triangle scatter against a direct gather of the same weights, on 16-bit channels so that
// the comparison is not blurred by 8-bit steps.
void ExpectTriangleMatchesGather(UINT sw, UINT sh, UINT sd, UINT dw, UINT dh, UINT dd, DWORD filter,
                                 uint32_t seed) {
    SCOPED_TRACE(testing::Message() << sw << "x" << sh << "x" << sd << " -> " << dw << "x" << dh
                                    << "x" << dd << " filter " << std::hex << filter);
    TestPicture source(FMT_A16R16G16B16, 8, sw, sh, sd);
    std::mt19937 random(seed);
    for (BYTE& b : source.bytes) {
        b = BYTE(random());
    }
    TestPicture dest(FMT_A16R16G16B16, 8, dw, dh, dd);
    UINT peak = 0;
    {
        std::unique_ptr<FormatCodec> from = CreateFormatCodec(source.View());
        std::unique_ptr<FormatCodec> to = CreateFormatCodec(dest.View());
        // CopyTriangle is called directly on the paired codecs. The block releases them before the
        // destination is read through a fresh codec.
        ASSERT_TRUE(from && to && to->PairWithSource(from->Kind()));
        ASSERT_EQ(CopyTriangle(*to, *from, filter, &peak), S_OK);
    }
    // peak reports how many destination rows were held at once. It is at least one, and at most
    // every row of every slice.
    EXPECT_GT(peak, 0u);
    EXPECT_LE(peak, dh * dd);
    TriangleWeights wx, wy, wz;
    // Build's third argument is true when the axis has no mirror bit, so that axis wraps.
    ASSERT_TRUE(wx.Build(sw, dw, !(filter & 0x10000)));
    ASSERT_TRUE(wy.Build(sh, dh, !(filter & 0x20000)));
    ASSERT_TRUE(wz.Build(sd, dd, !(filter & 0x40000)));
    std::vector<double> expected(size_t(dw) * dh * dd * 4, 0.0);
    std::vector<FloatPixel> row(sw);
    std::unique_ptr<FormatCodec> reader = CreateFormatCodec(source.View());
    for (UINT z = 0; z < sd; ++z) {
        for (UINT y = 0; y < sh; ++y) {
            reader->ReadRow(y, z, row.data());
            for (UINT x = 0; x < sw; ++x) {
                // In 2D this loop runs once: it starts at Begin(z), and after one step c no longer
                // equals Begin(z). The entry is never read, because weight 1 and slice 0 are used
                // instead.
                for (auto c = wz.Begin(z); dd > 1 || sd > 1 ? c != wz.End(z) : c == wz.Begin(z);
                     ++c) {
                    const double vz = dd > 1 || sd > 1 ? c->weight : 1.0;
                    const UINT cz = dd > 1 || sd > 1 ? c->cell : 0;
                    // Begin and End list the destination cells, with weights, that a source cell
                    // contributes to. Each source pixel is therefore scattered here, independently
                    // of the copy's own order.
                    for (auto b = wy.Begin(y); b != wy.End(y); ++b) {
                        for (auto a = wx.Begin(x); a != wx.End(x); ++a) {
                            const double w = vz * b->weight * a->weight;
                            double* e = &expected[((size_t(cz) * dh + b->cell) * dw + a->cell) * 4];
                            e[0] += w * row[x].r;
                            e[1] += w * row[x].g;
                            e[2] += w * row[x].b;
                            e[3] += w * row[x].a;
                        }
                    }
                }
            }
        }
    }
    std::unique_ptr<FormatCodec> result = CreateFormatCodec(dest.View());
    std::vector<FloatPixel> out(dw);
    for (UINT z = 0; z < dd; ++z) {
        for (UINT y = 0; y < dh; ++y) {
            result->ReadRow(y, z, out.data());
            for (UINT x = 0; x < dw; ++x) {
                const double* e = &expected[((size_t(z) * dh + y) * dw + x) * 4];
                const float got[4] = {out[x].r, out[x].g, out[x].b, out[x].a};
                for (int ch = 0; ch < 4; ++ch) {
                    const double want = std::min(1.0, std::max(0.0, e[ch]));
                    // An extra 1e-5 allows for the float sums, since the scatter adds many more
                    // terms than a linear blend.
                    ASSERT_NEAR(got[ch], want, 1.5 / 65535 + 1e-5)
                        << "pixel " << x << "," << y << "," << z << " channel " << ch;
                }
            }
        }
    }
}

TEST(CopyTriangle, MatchesADirectGatherOfTheWeights) {
    ExpectTriangleMatchesGather(7, 5, 1, 3, 9, 1, kTriangle, 1);
    ExpectTriangleMatchesGather(7, 5, 1, 3, 9, 1, kTriangle | kMirror, 2);
    ExpectTriangleMatchesGather(16, 16, 1, 5, 5, 1, kTriangle, 3);
    ExpectTriangleMatchesGather(3, 3, 1, 8, 8, 1, kTriangle | kMirror, 4);
    ExpectTriangleMatchesGather(33, 1, 1, 64, 2, 1, kTriangle, 5);
    ExpectTriangleMatchesGather(4, 3, 5, 2, 5, 3, kTriangle | kMirror, 6);
    ExpectTriangleMatchesGather(4, 3, 5, 2, 5, 3, kTriangle, 7);
    // Each mirror flag on its own axis, the others wrapping.
    uint32_t seed = 8;
    for (DWORD mirror : {0x10000u, 0x20000u, 0x40000u}) {
        ExpectTriangleMatchesGather(7, 5, 1, 3, 9, 1, kTriangle | mirror, seed++);
        ExpectTriangleMatchesGather(4, 3, 5, 2, 5, 3, kTriangle | mirror, seed++);
        ExpectTriangleMatchesGather(3, 6, 4, 6, 2, 7, kTriangle | mirror, seed++);
    }
}

TEST(CopyTriangle, HoldsOnlyTheRowsStillReceiving) {
    // Without wrapping, reducing 64 rows to 16 keeps a few rows open at a time.
    TestPicture source(D3DFMT_A8R8G8B8, 4, 8, 64);
    TestPicture dest(D3DFMT_A8R8G8B8, 4, 8, 16);
    std::unique_ptr<FormatCodec> from = CreateFormatCodec(source.View());
    std::unique_ptr<FormatCodec> to = CreateFormatCodec(dest.View());
    UINT peak = 0;
    // Only the peak is checked. The pixel values do not matter, so the source keeps its
    // construction fill.
    ASSERT_EQ(CopyTriangle(*to, *from, kTriangle | kMirror, &peak), S_OK);
    EXPECT_GE(peak, 1u);
    EXPECT_LE(peak, 3u);
}
} // namespace
