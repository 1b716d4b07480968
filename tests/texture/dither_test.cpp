// Ordered dithering: the offset table, its shift by slice, and that it preserves averages.
#include "codec_test_support.h"
#include "texture/codecs/dither.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Dither, OffsetsFollowTheBayerRanks) {
    // Offsets are (2k + 1) / 32 for the rank k at each position.
    const int ranks[4][4] = {{15, 7, 13, 5}, {3, 11, 1, 9}, {12, 4, 14, 6}, {0, 8, 2, 10}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_FLOAT_EQ(kOrderedDither[y][x], (2 * ranks[y][x & 3] + 1) / 32.0f)
                << y << ", " << x;
        }
    }
}

TEST(Dither, SlicesShiftTheColumnAndRowsWrapEveryFour) {
    for (UINT z = 0; z < 6; ++z) {
        for (UINT y = 0; y < 6; ++y) {
            const float* offsets = DitherRow(true, y, z);
            for (UINT x = 0; x < 6; ++x) {
                EXPECT_EQ(offsets[x & 3], kOrderedDither[y % 4][(z % 4 + x % 4) % 4])
                    << x << ", " << y << ", " << z;
            }
            EXPECT_EQ(DitherRow(false, y, z)[(y + z) & 3], 0.5f);
        }
    }
}

TEST(Dither, CodecsDitherBySliceRowAndColumn) {
    // A value between two 4-bit steps (7.5 / 15) written to A4L4's alpha in two slices: pixel x
    // of row y in slice z rounds up exactly when its offset (y, (z + x) mod 4) is at least 0.5.
    const UINT width = 8;
    BYTE memory[2][4][8] = {};
    SurfaceView view = MakeView(D3DFMT_A4L4, &memory[0][0][0], width, width, 4);
    view.slicePitch = sizeof(memory[0]);
    view.extent.back = view.box.back = 2;
    view.dither = true;
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(view);
    const std::vector<FloatPixel> row(width, FloatPixel{0, 0, 0, 7.5f / 15});
    for (UINT z = 0; z < 2; ++z) {
        for (UINT y = 0; y < 4; ++y) {
            codec->WriteRow(y, z, row.data());
        }
    }
    for (UINT z = 0; z < 2; ++z) {
        for (UINT y = 0; y < 4; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const int expected = kOrderedDither[y][(z + x) % 4] >= 0.5f ? 8 : 7;
                EXPECT_EQ(memory[z][y][x] >> 4, expected) << x << ", " << y << ", " << z;
            }
        }
    }
}

TEST(Dither, DitheredGradientAveragesBackOverEachTile) {
    // A horizontal gradient over 64 x 8 pixels written to the 5-bit channels of X1R5G5B5: over
    // every 4 x 4 tile the mean of the stored values is within half a step of the mean of the
    // source, while each stored value is within one step of its own source value.
    const UINT width = 64;
    const UINT height = 8;
    std::vector<FloatPixel> source(width * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const float v = (x + 0.37f * y) / (width + 3.0f);
            source[y * width + x] = {v, 1 - v, v * 0.5f, 1};
        }
    }
    std::vector<BYTE> memory(width * height * 2);
    SurfaceView view = MakeView(D3DFMT_X1R5G5B5, memory.data(), width * 2, width, height);
    view.dither = true;
    WriteRows(view, source);
    const std::vector<FloatPixel> stored = ReadRows(view);
    for (UINT ty = 0; ty < height; ty += 4) {
        for (UINT tx = 0; tx < width; tx += 4) {
            float sourceSum[3] = {};
            float storedSum[3] = {};
            for (UINT y = ty; y < ty + 4; ++y) {
                for (UINT x = tx; x < tx + 4; ++x) {
                    const FloatPixel& s = source[y * width + x];
                    const FloatPixel& d = stored[y * width + x];
                    const float sv[3] = {s.r, s.g, s.b};
                    const float dv[3] = {d.r, d.g, d.b};
                    for (int c = 0; c < 3; ++c) {
                        sourceSum[c] += sv[c];
                        storedSum[c] += dv[c];
                        EXPECT_LE(std::abs(dv[c] - sv[c]), 1 / 31.0f + 1e-6f);
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(storedSum[c] / 16, sourceSum[c] / 16, 0.5f / 31)
                    << "tile " << tx << ", " << ty << " channel " << c;
            }
        }
    }
}

} // namespace
