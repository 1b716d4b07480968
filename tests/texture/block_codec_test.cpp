// The DXT row codec: bands decoded once per block row, write bands that read partial blocks back
// before storing them, and the repetition of texels on surfaces narrower than a block.
#include "codec_test_support.h"
#include "texture/codecs/dxt_block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A surface of width x height texels of one block format, with blocks stored row by row.
struct BlockSurface {
    BlockSurface(D3DFORMAT f, UINT w, UINT h)
        : format(f), width(w), height(h), blocksWide((w + 3) / 4), blocksHigh((h + 3) / 4),
          blockBytes(FindBlockFormat(f)->blockBytes), pitch(blocksWide * blockBytes),
          bytes(size_t(pitch) * blocksHigh) {}

    SurfaceView View() { return MakeView(format, bytes.data(), pitch, width, height); }

    // Texel (x, y) through the block decoder, independent of the row codec.
    FloatPixel Texel(UINT x, UINT y) const {
        FloatPixel block[16];
        FindBlockFormat(format)->decode(bytes.data() + (y / 4) * pitch + (x / 4) * blockBytes,
                                        block, 4);
        return block[(y % 4) * 4 + x % 4];
    }

    // Every block encoded from one colour.
    void Fill(const FloatPixel& colour) {
        FloatPixel block[16];
        for (FloatPixel& p : block) {
            p = colour;
        }
        for (size_t offset = 0; offset < bytes.size(); offset += blockBytes) {
            FindBlockFormat(format)->encode(bytes.data() + offset, block);
        }
    }

    D3DFORMAT format;
    UINT width, height, blocksWide, blocksHigh, blockBytes, pitch;
    std::vector<BYTE> bytes;
};

bool SamePixel(const FloatPixel& a, const FloatPixel& b) {
    return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f &&
           std::abs(a.b - b.b) < 1e-6f && std::abs(a.a - b.a) < 1e-6f;
}

// A DXT5 block per block position whose colour is its own R5G6B5 value, alpha 1.
BlockSurface NumberedDxt5Surface(UINT width, UINT height) {
    BlockSurface surface(D3DFMT_DXT5, width, height);
    for (UINT b = 0; b < surface.blocksWide * surface.blocksHigh; ++b) {
        BYTE* block = surface.bytes.data() + b * 16;
        const unsigned colour = 0x0841 * (b + 1);
        block[0] = block[1] = 255;
        block[8] = block[10] = BYTE(colour);
        block[9] = block[11] = BYTE(colour >> 8);
    }
    return surface;
}

TEST(BlockCodecRead, UnalignedBoxReadsTheRightTexels) {
    BlockSurface surface = NumberedDxt5Surface(12, 12);
    SurfaceView view = surface.View();
    view.box = {2, 3, 11, 9, 0, 1};
    const std::vector<FloatPixel> rows = ReadRows(view);
    ASSERT_EQ(rows.size(), 9u * 6u);
    for (UINT y = 0; y < 6; ++y) {
        for (UINT x = 0; x < 9; ++x) {
            EXPECT_TRUE(SamePixel(rows[y * 9 + x], surface.Texel(x + 2, y + 3))) << x << ", " << y;
        }
    }
}

TEST(BlockCodecRead, EachBlockRowIsDecodedOnceForItsFourRows) {
    // Changing the stored blocks after row 0 was read does not change rows 1-3 of the same
    // block row (they come from the band), but does change row 4 (a new band).
    BlockSurface surface = NumberedDxt5Surface(8, 8);
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(surface.View());
    std::vector<FloatPixel> before(8);
    std::vector<FloatPixel> after(8);
    codec->ReadRow(0, 0, before.data());
    const FloatPixel oldRow4 = surface.Texel(0, 4);
    std::memset(surface.bytes.data() + 8, 0, surface.bytes.size() - 8);
    codec->ReadRow(3, 0, after.data());
    EXPECT_TRUE(SamePixel(after[0], before[0]));
    codec->ReadRow(4, 0, after.data());
    EXPECT_FALSE(SamePixel(after[0], oldRow4));
    EXPECT_TRUE(SamePixel(after[0], surface.Texel(0, 4)));
}

TEST(BlockCodecRead, ColourKeyComparesStoredPrecision) {
    // Four-colour block between color0 = 0x0821 (red 1/31, green 1/63, blue 1/31) and black.
    // Texel 0 is black (index 1); texel 1 is a third of color0 (index 3), which rounds to black
    // at R5G6B5 precision; texel 2 is two thirds of color0 (index 2), which rounds to 0x0821;
    // texel 3 is color0 (index 0). Key black: texels 0 and 1 are keyed.
    BlockSurface surface(D3DFMT_DXT1, 4, 4);
    const BYTE block[8] = {0x21, 0x08, 0x00, 0x00, 0x2D, 0x00, 0x00, 0x00};
    std::memcpy(surface.bytes.data(), block, 8);
    SurfaceView view = surface.View();
    view.colorKey = 0xFF000000;
    const std::vector<FloatPixel> rows = ReadRows(view);
    EXPECT_TRUE(SamePixel(rows[0], {0, 0, 0, 0}));
    EXPECT_TRUE(SamePixel(rows[1], {0, 0, 0, 0}));
    EXPECT_TRUE(SamePixel(rows[2], surface.Texel(2, 0)));
    EXPECT_GT(rows[2].r, 0);
    EXPECT_TRUE(SamePixel(rows[3], {1 / 31.0f, 1 / 63.0f, 1 / 31.0f, 1}));
}

TEST(BlockCodecRead, ColourKeyComparesFourBitAlpha) {
    // DXT2 and DXT3 keep alpha in 4 bits. Black colour (color0 = color1 = 0, indices 0); alpha
    // nibbles 8, 7, 15, 15, ... Key 0x80000000: black with alpha 128/255, which the format
    // stores as nibble 8 (128/255 x 15 + 0.5 = 8.03). So texel 0 (alpha 8/15 = 136/255) is keyed
    // although its alpha differs from the key's 8-bit alpha; texels 1 and 2 are not.
    for (D3DFORMAT format : {D3DFMT_DXT2, D3DFMT_DXT3}) {
        BlockSurface surface(format, 4, 4);
        const BYTE block[16] = {0x78, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        std::memcpy(surface.bytes.data(), block, 16);
        SurfaceView view = surface.View();
        view.colorKey = 0x80000000;
        const std::vector<FloatPixel> rows = ReadRows(view);
        EXPECT_TRUE(SamePixel(rows[0], {0, 0, 0, 0})) << "format " << format;
        EXPECT_TRUE(SamePixel(rows[1], {0, 0, 0, 7 / 15.0f})) << "format " << format;
        EXPECT_TRUE(SamePixel(rows[2], {0, 0, 0, 1})) << "format " << format;
    }
}

TEST(BlockCodecWrite, UnalignedBoxKeepsTexelsOutsideIt) {
    // 12 x 12 black DXT5 surface; white is written into the box (2, 1) - (7, 6). Every block
    // then holds at most black and white, which the encoder stores exactly.
    BlockSurface surface(D3DFMT_DXT5, 12, 12);
    surface.Fill({0, 0, 0, 1});
    SurfaceView view = surface.View();
    view.box = {2, 1, 7, 6, 0, 1};
    WriteRows(view, std::vector<FloatPixel>(5 * 5, FloatPixel{1, 1, 1, 1}));
    for (UINT y = 0; y < 12; ++y) {
        for (UINT x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 6;
            const float v = inside ? 1.0f : 0.0f;
            EXPECT_TRUE(SamePixel(surface.Texel(x, y), {v, v, v, 1})) << x << ", " << y;
        }
    }
}

TEST(BlockCodecWrite, BandIsStoredOnlyWhenAllItsRowsArrived) {
    BlockSurface surface(D3DFMT_DXT1, 4, 8);
    surface.Fill({0, 0, 0, 1});
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(surface.View());
    const std::vector<FloatPixel> white(4, FloatPixel{1, 1, 1, 1});
    for (UINT y = 0; y < 3; ++y) {
        codec->WriteRow(y, 0, white.data());
    }
    EXPECT_TRUE(SamePixel(surface.Texel(0, 0), {0, 0, 0, 1})) << "three rows: not yet stored";
    codec->WriteRow(3, 0, white.data());
    EXPECT_TRUE(SamePixel(surface.Texel(0, 0), {1, 1, 1, 1})) << "fourth row completes it";
    EXPECT_TRUE(SamePixel(surface.Texel(0, 4), {0, 0, 0, 1})) << "next block row untouched";
}

TEST(BlockCodecWrite, BlocksGoingFourAtATimeStoreWhatEachEncodesAlone) {
    // 15 blocks across: a group of eight and one of seven per block row; every stored block
    // equals the one-block encoder's bytes for its texels.
    const UINT width = 60;
    const UINT height = 8;
    std::vector<FloatPixel> pixels;
    uint32_t state = 7;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return float((state >> 16) & 255) / 255.0f;
    };
    for (UINT n = 0; n < width * height; ++n) {
        const float a = next();
        pixels.push_back({next(), next(), next(), n % 3 ? a : 1.0f});
    }
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        BlockSurface surface(format, width, height);
        WriteRows(surface.View(), pixels);
        for (UINT by = 0; by < surface.blocksHigh; ++by) {
            for (UINT bx = 0; bx < surface.blocksWide; ++bx) {
                FloatPixel block[16];
                for (UINT t = 0; t < 16; ++t) {
                    block[t] = pixels[(by * 4 + t / 4) * width + bx * 4 + t % 4];
                }
                BYTE expected[16];
                FindBlockFormat(format)->encode(expected, block);
                const BYTE* stored =
                    surface.bytes.data() + by * surface.pitch + bx * surface.blockBytes;
                EXPECT_EQ(std::memcmp(stored, expected, surface.blockBytes), 0)
                    << format << " block " << bx << ", " << by;
            }
        }
    }
}

struct SmallSurfaceCase {
    UINT width;
    UINT height;
};

TEST(BlockCodecWrite, SmallSurfacesRepeatTheirTexelsAcrossTheBlock) {
    // A black and white checker written to 1 x 1, 2 x 2, 1 x 4, 4 x 1 and 2 x 4 surfaces: the
    // stored block repeats texel (x AND width mask, y AND height mask), so every texel of the
    // block decodes to the checker value of the texel it repeats.
    const SmallSurfaceCase cases[] = {{1, 1}, {2, 2}, {1, 4}, {4, 1}, {2, 4}};
    const unsigned masks[5] = {3, 0, 1, 3, 3};
    for (const SmallSurfaceCase& c : cases) {
        for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
            BlockSurface surface(format, c.width, c.height);
            std::memset(surface.bytes.data(), 0xA5, surface.bytes.size());
            std::vector<FloatPixel> checker;
            for (UINT y = 0; y < c.height; ++y) {
                for (UINT x = 0; x < c.width; ++x) {
                    const float v = float((x + y) & 1);
                    checker.push_back({v, v, v, 1});
                }
            }
            WriteRows(surface.View(), checker);
            const unsigned wm = masks[c.width];
            const unsigned hm = masks[c.height];
            for (UINT y = 0; y < 4; ++y) {
                for (UINT x = 0; x < 4; ++x) {
                    const float v = float(((x & wm) + (y & hm)) & 1);
                    EXPECT_TRUE(SamePixel(surface.Texel(x, y), {v, v, v, 1}))
                        << c.width << " x " << c.height << " format " << format << " texel " << x
                        << ", " << y;
                }
            }
        }
    }
}

TEST(BlockCodecWrite, ThreeTexelSidesAreNotRepeated) {
    // Sizes of 3 take the fill mask 3: nothing is repeated, and the block's texels beyond the
    // surface keep what the surface held (black here) while the 3 x 3, 3 x 1 and 1 x 3 texels
    // on the surface take the checker.
    const SmallSurfaceCase cases[] = {{3, 3}, {3, 1}, {1, 3}, {3, 4}};
    for (const SmallSurfaceCase& c : cases) {
        for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
            BlockSurface surface(format, c.width, c.height);
            surface.Fill({0, 0, 0, 1});
            std::vector<FloatPixel> checker;
            for (UINT y = 0; y < c.height; ++y) {
                for (UINT x = 0; x < c.width; ++x) {
                    const float v = float((x + y + 1) & 1);
                    checker.push_back({v, v, v, 1});
                }
            }
            WriteRows(surface.View(), checker);
            // A side of 1 still repeats its one texel.
            const unsigned wm = c.width == 1 ? 0 : 3;
            const unsigned hm = c.height == 1 ? 0 : 3;
            for (UINT y = 0; y < 4; ++y) {
                for (UINT x = 0; x < 4; ++x) {
                    const UINT sx = x & wm, sy = y & hm;
                    const bool onSurface = sx < c.width && sy < c.height;
                    const float v = onSurface ? float((sx + sy + 1) & 1) : 0.0f;
                    EXPECT_TRUE(SamePixel(surface.Texel(x, y), {v, v, v, 1}))
                        << c.width << " x " << c.height << " format " << format << " texel " << x
                        << ", " << y;
                }
            }
        }
    }
}

TEST(BlockCodecWrite, VolumeSlicesAreAddressedThroughTheSlicePitch) {
    // Two slices of one DXT1 block each, red and blue; the box holds slice 1 only.
    const BYTE slices[16] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0,
                             0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    std::vector<BYTE> bytes(slices, slices + 16);
    SurfaceView view = MakeView(D3DFMT_DXT1, bytes.data(), 8, 4, 4);
    view.slicePitch = 8;
    view.extent.back = 2;
    view.box = {0, 0, 4, 4, 1, 2};
    const std::vector<FloatPixel> read = ReadRows(view);
    EXPECT_TRUE(SamePixel(read[5], {0, 0, 1, 1})) << "slice 1 is blue";
    WriteRows(view, std::vector<FloatPixel>(16, FloatPixel{0, 1, 0, 1}));
    const BYTE green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data() + 8, green, 8)) << "slice 1 rewritten";
    EXPECT_EQ(0, std::memcmp(bytes.data(), slices, 8)) << "slice 0 untouched";
}

TEST(BlockCodecWrite, ConvertsFromSignedSources) {
    // A signed colour source's 0 is mid grey once converted: (0 + 1) / 2, stored as the nearest
    // 5-6-5 grey (within a step). Unconverted it would be black.
    BlockSurface surface(D3DFMT_DXT5, 4, 4);
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(surface.View());
    ASSERT_TRUE(codec->PairWithSource(NumericKind::SignedColor));
    const std::vector<FloatPixel> zero(4, FloatPixel{0, 0, 0, 1});
    for (UINT y = 0; y < 4; ++y) {
        codec->WriteRow(y, 0, zero.data());
    }
    const FloatPixel grey = surface.Texel(2, 2);
    EXPECT_NEAR(grey.r, 0.5f, 1.0f / 31);
    EXPECT_NEAR(grey.g, 0.5f, 1.0f / 63);
    EXPECT_NEAR(grey.b, 0.5f, 1.0f / 31);
    EXPECT_EQ(grey.a, 1.0f) << "alpha is not converted for a signed colour source";
}

} // namespace
