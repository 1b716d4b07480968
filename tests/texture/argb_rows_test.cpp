// The 8-bit ARGB rows against the field codec: every stored value read, and many values written
// at every dither position (0, the steps v / 255 and their neighbours a few units in the last
// place apart, the points halfway between steps, tiny values, values a little above 1, random).
#include "texture/copy/argb_rows.h"

#include "copy_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {
// Each test below runs once for each format in the instantiation further down: A8R8G8B8 and
// X8R8G8B8.
class ArgbRows : public ::testing::TestWithParam<D3DFORMAT> {};

TEST_P(ArgbRows, ReadTheCodecsFloatsForEveryStoredValue) {
    // 256 pixels, each channel taking every value (its own order), in a box inside a picture.
    TestPicture picture(GetParam(), 4, 260, 3, 2);
    for (UINT v = 0; v < 256; ++v) {
        // 13 and 97 are odd, so v * 13 + 7 and v * 97 + 5 taken mod 256 each visit 0..255 exactly
        // once, as do v and 255 - v. For example, v = 1 stores 0x140166FE.
        const uint32_t stored =
            (v * 13 + 7) % 256 << 24 | v << 16 | (v * 97 + 5) % 256 << 8 | (255 - v);
        picture.SetPixel(3 + v, 1, stored, 1);
    }
    // The box's x span of 3..259 covers exactly the 256 pixels set above, so row 0 of the view is
    // those pixels.
    const SurfaceView view = picture.View({3, 1, 259, 2, 1, 2});
    ASSERT_TRUE(ArgbRowsReadable(view));
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(view);
    std::vector<FloatPixel> expected(256), read(256);
    // The codec's floats are the reference that the ARGB row reader must match exactly; operator==
    // is used, with no tolerance.
    codec->ReadRow(0, 0, expected.data());
    ReadArgbRow(view, 0, 0, read.data());
    for (UINT x = 0; x < 256; ++x) {
        EXPECT_TRUE(read[x] == expected[x]) << "pixel " << x;
    }
}

std::vector<float> WrittenValues() {
    std::vector<float> values = {0.0f, 1.0f, 1e-30f, 1e-7f, 9.5e-7f, 1e-6f, 1.0001f, 1.004f};
    for (int v = 0; v <= 256; ++v) {
        // The points are each step v / 255, the halfway points on either side of it, and points
        // 1/32 of a step away; v = 256 gives points a little above 1.
        for (double at : {double(v) / 255, (v + 0.5) / 255, (v - 0.5) / 255, (v + 1.0 / 32) / 255,
                          (v - 1.0 / 32) / 255}) {
            float f = float(at);
            // The walk goes down four units in the last place, and stops early at 0. For v = 0 the
            // points below the step are negative, so this loop does not run.
            for (int step = 0; step < 4 && f > 0; ++step) {
                f = std::nextafter(f, 0.0f);
            }
            for (int step = 0; step < 9; ++step, f = std::nextafter(f, 2.0f)) {
                // Negative floats from v = 0 are dropped, so only the non-negative ones are
                // written.
                if (f >= 0) {
                    values.push_back(f);
                }
            }
        }
    }
    std::mt19937 random(31);
    for (int i = 0; i < 10000; ++i) {
        // Floats in [0, 1] at a resolution of 1e-6; the fixed seed keeps the list the same on
        // every run.
        values.push_back(float(random() % 1000001) / 1000000.0f);
    }
    return values;
}

TEST_P(ArgbRows, WriteTheCodecsBytesAtEveryDitherPosition) {
    // This 1 x 1 picture only asks whether this build writes ARGB rows directly.
    const SurfaceView probe = TestPicture(GetParam(), 4, 1, 1).View();
    if (!ArgbRowsWritable(probe)) {
        GTEST_SKIP() << "this build writes through the codec";
    }
    const std::vector<float> values = WrittenValues();
    // Each value in every channel, at each x mod 4 of four rows and four slices.
    const UINT width = UINT(values.size()) * 4;
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dither" : "no dither");
        TestPicture expected(GetParam(), 4, width + 2, 5, 5);
        // The copy starts both pictures from identical bytes. Because the box leaves a one-pixel
        // margin, the byte comparison also checks that the margin stays unchanged.
        TestPicture written = expected;
        const PixelBox box = {1, 1, 1 + width, 5, 1, 5};
        SurfaceView expectedView = expected.View(box);
        SurfaceView writtenView = written.View(box);
        expectedView.dither = writtenView.dither = dither;
        std::unique_ptr<FormatCodec> codec = CreateFormatCodec(expectedView);
        // An unsigned source gets no conversion, so both writers receive the same floats.
        ASSERT_TRUE(codec->PairWithSource(NumericKind::Unsigned));
        std::vector<FloatPixel> row(width);
        for (UINT z = 0; z < 4; ++z) {
            for (UINT y = 0; y < 4; ++y) {
                for (UINT x = 0; x < width; ++x) {
                    const size_t n = values.size();
                    const size_t i = x / 4;
                    // Each channel indexes the list at a different offset, which depends on y and
                    // z. For i = 0, y = 0, z = 0 it reads values 0, 1, 3 and n - 1.
                    row[x] = {values[i], values[(i + 1 + y) % n], values[(i + 7 * z + 3) % n],
                              values[(n - 1 - i)]};
                }
                codec->WriteRow(y, z, row.data());
                WriteArgbRow(writtenView, y, z, row.data());
            }
        }
        ASSERT_EQ(written.bytes.size(), expected.bytes.size());
        for (size_t i = 0; i < expected.bytes.size(); ++i) {
            ASSERT_EQ(written.bytes[i], expected.bytes[i]) << "byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ArgbRows, ::testing::Values(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8));

TEST(ArgbRowsChoice, OnlyTheTwoFormatsAndNoColourKey) {
    TestPicture argb(D3DFMT_A8R8G8B8, 4, 2, 2);
    SurfaceView keyed = argb.View();
    // A colour key disables the ARGB rows even for A8R8G8B8.
    keyed.colorKey = 0xFF000000u;
    EXPECT_FALSE(ArgbRowsReadable(keyed));
    EXPECT_FALSE(ArgbRowsReadable(TestPicture(D3DFMT_R8G8B8, 3, 2, 2).View()));
    EXPECT_FALSE(ArgbRowsWritable(TestPicture(D3DFMT_A4R4G4B4, 2, 2, 2).View()));
    EXPECT_FALSE(ArgbRowsReadable(TestPicture(D3DFMT_A2B10G10R10, 4, 2, 2).View()));
}
} // namespace
