// One-block decoding and encoding of DXT1 .. DXT5. Expected bytes of fixed blocks were worked
// out by hand from the encoding rules (each case says how); quality is checked by error bounds
// of decode(encode(picture)).
#include "texture/codecs/dxt_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

typedef HRESULT (*Encode)(BYTE*, const FloatPixel[16]);

void ExpectTexel(const FloatPixel& actual, const FloatPixel& expected, const char* what, int t) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what << " texel " << t;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what << " texel " << t;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what << " texel " << t;
    EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what << " texel " << t;
}

TEST(DxtDecode, Dxt1ColourModes) {
    FloatPixel out[16];
    // color0 = color1 = 0xF800 (three-colour mode), indices 0: all red.
    const BYTE red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    DecodeBlockDxt1(out, red);
    for (int t = 0; t < 16; ++t) {
        ExpectTexel(out[t], {1, 0, 0, 1}, "equal colours", t);
    }
    // The same colours with indices 0, 1, 2, 3 in each row: equal colours choose the
    // three-colour mode, so index 3 is transparent black while 0, 1 and 2 are red.
    const BYTE redEveryIndex[8] = {0x00, 0xF8, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    DecodeBlockDxt1(out, redEveryIndex);
    for (int t = 0; t < 16; ++t) {
        const FloatPixel expected = t % 4 == 3 ? FloatPixel{0, 0, 0, 0} : FloatPixel{1, 0, 0, 1};
        ExpectTexel(out[t], expected, "equal colours, every index", t);
    }
    // color0 = 0x0000 < color1 = 0xFFFF, index 3 everywhere: transparent black.
    const BYTE transparent[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    DecodeBlockDxt1(out, transparent);
    for (int t = 0; t < 16; ++t) {
        ExpectTexel(out[t], {0, 0, 0, 0}, "index 3 in three-colour mode", t);
    }
    // color0 = white > color1 = black; row y uses index y for all four texels (0x00, 0x55, ...).
    const BYTE fourColours[8] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    DecodeBlockDxt1(out, fourColours);
    const float expected[4] = {1, 0, 1 - 0.33333334f, 1 - 0.6666667f};
    for (int t = 0; t < 16; ++t) {
        const float v = expected[t / 4];
        ExpectTexel(out[t], {v, v, v, 1}, "four-colour mode", t);
    }
    // color0 = black < color1 = white, index 2: the midpoint.
    const BYTE midpoint[8] = {0x00, 0x00, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
    DecodeBlockDxt1(out, midpoint);
    ExpectTexel(out[9], {0.5f, 0.5f, 0.5f, 1}, "three-colour midpoint", 9);
}

TEST(DxtDecode, Dxt3ExplicitAlphaOverThreeColourBlack) {
    // Alpha nibbles 0, 1, ..., 15 in texel order; colour block with color0 = 0x0000 <
    // color1 = 0x001F (three-colour mode) and index 3 everywhere: black.
    const BYTE block[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                            0x00, 0x00, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    FloatPixel out[16];
    DecodeBlockDxt3(out, block);
    for (int t = 0; t < 16; ++t) {
        ExpectTexel(out[t], {0, 0, 0, t / 15.0f}, "DXT3", t);
    }
}

// A DXT5 block whose colour is white and whose texel t uses alpha index indices[t].
std::vector<BYTE> Dxt5Block(BYTE alpha0, BYTE alpha1, const int indices[16]) {
    std::vector<BYTE> block(16, 0);
    block[0] = alpha0;
    block[1] = alpha1;
    uint64_t bits = 0;
    for (int t = 0; t < 16; ++t) {
        bits |= uint64_t(indices[t]) << (3 * t);
    }
    for (int i = 0; i < 6; ++i) {
        block[2 + i] = BYTE(bits >> (8 * i));
    }
    block[8] = block[9] = block[10] = block[11] = 0xFF;
    return block;
}

TEST(DxtDecode, Dxt5AlphaModes) {
    const int indices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    FloatPixel out[16];
    // alpha0 > alpha1: eight interpolated values; index 1 is 0, index 2 is 6/7.
    DecodeBlockDxt5(out, Dxt5Block(255, 0, indices).data());
    const float eight[8] = {1, 0, 6 / 7.0f, 5 / 7.0f, 4 / 7.0f, 3 / 7.0f, 2 / 7.0f, 1 / 7.0f};
    for (int t = 0; t < 16; ++t) {
        ExpectTexel(out[t], {1, 1, 1, eight[indices[t]]}, "eight values", t);
    }
    // alpha0 <= alpha1: six values plus 0 (index 6) and 1 (index 7); index 2 is 0.2.
    DecodeBlockDxt5(out, Dxt5Block(0, 255, indices).data());
    const float six[8] = {0, 1, 0.2f, 0.4f, 0.6f, 0.8f, 0, 1};
    for (int t = 0; t < 16; ++t) {
        ExpectTexel(out[t], {1, 1, 1, six[indices[t]]}, "six values", t);
    }
}

TEST(DxtDecode, PremultipliedFormatsDecodeToStraightColours) {
    // Colour block: color0 = red 24/31 > color1 = red 8/31 (four-colour mode); texel 0 uses
    // index 1 (red 8/31), the others index 0 (red 24/31). Alpha: alpha0 = alpha1 = 128 (six-value
    // mode); texels 0 and 1 use index 7 (1), texel 2 index 6 (0), the others index 0 (128/255).
    const unsigned low = 8 << 11;
    const unsigned high = 24 << 11;
    const int indices[16] = {7, 7, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<BYTE> block = Dxt5Block(128, 128, indices);
    block[8] = BYTE(high);
    block[9] = BYTE(high >> 8);
    block[10] = BYTE(low);
    block[11] = BYTE(low >> 8);
    block[12] = 0x01;
    block[13] = block[14] = block[15] = 0;
    FloatPixel out[16];
    DecodeBlockDxt4(out, block.data());
    // Alpha 1: unchanged.
    EXPECT_FLOAT_EQ(out[0].r, 8 / 31.0f);
    EXPECT_FLOAT_EQ(out[1].r, 24 / 31.0f);
    // Alpha 0: colour cleared.
    ExpectTexel(out[2], {0, 0, 0, 0}, "alpha 0", 2);
    // Alpha 128/255 below red 24/31: red saturates at 1.
    EXPECT_FLOAT_EQ(out[3].r, 1.0f);
    EXPECT_FLOAT_EQ(out[3].a, 128 / 255.0f);

    // DXT2 with alpha 8/15 on texel 0 (red 8/31): red / alpha; texel 1 has alpha 0.
    BYTE dxt2[16] = {0x08, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(dxt2 + 8, block.data() + 8, 8);
    DecodeBlockDxt2(out, dxt2);
    EXPECT_FLOAT_EQ(out[0].r, (8 / 31.0f) / (8 / 15.0f));
    EXPECT_FLOAT_EQ(out[0].a, 8 / 15.0f);
    ExpectTexel(out[1], {0, 0, 0, 0}, "DXT2 alpha 0", 1);
}

void Decoded(D3DFORMAT format, const BYTE* block, FloatPixel out[16]) {
    const BlockFormat* f = FindBlockFormat(format);
    ASSERT_TRUE(f);
    f->decode(block, out, 4);
}

TEST(DxtEncode, SolidRepresentableColourIsOneEndpoint) {
    // Red is exact in R5G6B5: the endpoints meet, four-colour mode writes both with indices 0.
    FloatPixel red[16];
    for (FloatPixel& p : red) {
        p = {1, 0, 0, 1};
    }
    BYTE block[16];
    EncodeBlockDxt1(block, red);
    const BYTE expected[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(block, expected, 8));

    // DXT5: all alpha 1 gives alpha0 = alpha1 = 255 with indices 0.
    EncodeBlockDxt5(block, red);
    const BYTE expected5[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(block, expected5, 16));
}

TEST(DxtEncode, TwoColourBlocks) {
    // Columns 0-1 transparent black, 2-3 opaque white. The box of the colours is black .. white,
    // the refinement has nothing to move (every texel sits on an endpoint), white (0xFFFF) is
    // color0 in four-colour mode, black texels take index 1: each row's index byte is 0b0101.
    FloatPixel pixels[16];
    for (int t = 0; t < 16; ++t) {
        const float v = (t & 3) >= 2 ? 1.0f : 0.0f;
        pixels[t] = {v, v, v, v};
    }
    // DXT3 stores the alpha exactly: nibbles 0, 0, 15, 15 per row.
    BYTE block[16];
    EncodeBlockDxt3(block, pixels);
    const BYTE expected3[16] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                                0xFF, 0xFF, 0x00, 0x00, 0x05, 0x05, 0x05, 0x05};
    EXPECT_EQ(0, std::memcmp(block, expected3, 16));

    // DXT5: the alphas are only 0 and 1, so six-value mode with alpha0 = 0, alpha1 = 255;
    // 0 takes the explicit index 6 and 1 the explicit index 7: per row 6, 6, 7, 7, packed three
    // bits per texel: 0b111'111'110'110 = 0xFF6 per row, 0xFF6FF6 per two rows.
    EncodeBlockDxt5(block, pixels);
    const BYTE expected5[16] = {0x00, 0xFF, 0xF6, 0x6F, 0xFF, 0xF6, 0x6F, 0xFF,
                                0xFF, 0xFF, 0x00, 0x00, 0x05, 0x05, 0x05, 0x05};
    EXPECT_EQ(0, std::memcmp(block, expected5, 16));

    // DXT1: black texels have alpha 0 < 0.5, so three-colour mode: they take index 3. All 16
    // texels still shape the endpoints (black and white); black, the smaller value, is color0;
    // white texels sit at position 2 of 0..2, which is index 1: per row 3, 3, 1, 1 = 0x5F.
    EncodeBlockDxt1(block, pixels);
    const BYTE expected1[8] = {0x00, 0x00, 0xFF, 0xFF, 0x5F, 0x5F, 0x5F, 0x5F};
    EXPECT_EQ(0, std::memcmp(block, expected1, 8));
}

TEST(DxtEncode, Dxt3AlphaNibblesFollowTexelOrder) {
    // Texel t has alpha t / 15, exact in four bits, so no error is diffused and nibble t holds
    // t (texel 0 in the low nibble of byte 0). The colour is solid red as above.
    FloatPixel pixels[16];
    for (int t = 0; t < 16; ++t) {
        pixels[t] = {1, 0, 0, t / 15.0f};
    }
    BYTE block[16];
    EncodeBlockDxt3(block, pixels);
    const BYTE expected[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                               0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(block, expected, 16));
}

TEST(DxtEncode, GradientBlockMatchesTheReferenceScript) {
    // Texel (x, y): red x / 3, green y / 3, blue 0.2, alpha 0.3 + 0.04 t. The expected bytes come
    // from tests/texture/dxt_reference.py, a separate reading of the encoding rules in Python
    // with every operation rounded to single precision. The fit follows green (the heaviest
    // channel): color0 = 0x8006 (red 16, green 0), color1 = 0x7FE6 (red 15, green 63), one index
    // per row; the alphas span 80 .. 226 in eight-value mode.
    FloatPixel pixels[16];
    for (int t = 0; t < 16; ++t) {
        pixels[t] = {float((t % 4) / 3.0), float((t / 4) / 3.0), 0.2f, float(0.3 + 0.04 * t)};
    }
    const BYTE colour[8] = {0x06, 0x80, 0xE6, 0x7F, 0x00, 0xAA, 0xFF, 0x55};
    BYTE dxt5[16];
    EncodeBlockDxt5(dxt5, pixels);
    const BYTE alpha[8] = {0xE2, 0x50, 0xC9, 0x6F, 0xB7, 0xE4, 0x26, 0x01};
    EXPECT_EQ(0, std::memcmp(dxt5, alpha, 8));
    EXPECT_EQ(0, std::memcmp(dxt5 + 8, colour, 8));

    // DXT1 with the same colours, opaque (alphas below 0.5 would select three-colour mode).
    for (FloatPixel& p : pixels) {
        p.a = 1;
    }
    BYTE dxt1[8];
    EncodeBlockDxt1(dxt1, pixels);
    EXPECT_EQ(0, std::memcmp(dxt1, colour, 8));
}

TEST(DxtEncode, ThreeColourAndSixValueBlocksMatchTheReferenceScript) {
    // The same script's other two cases: the gradient colours with texels 0, 5, 10 and 15
    // transparent (DXT1 three-colour mode: color0 = 0x7FE6 is the smaller value, transparent
    // texels index 3), and alphas t / 15, which include 0 and 1 (DXT5 six-value mode:
    // alpha0 = 20 < alpha1 = 235).
    FloatPixel pixels[16];
    for (int t = 0; t < 16; ++t) {
        pixels[t] = {float((t % 4) / 3.0), float((t / 4) / 3.0), 0.2f, t % 5 == 0 ? 0.0f : 1.0f};
    }
    BYTE dxt1[8];
    EncodeBlockDxt1(dxt1, pixels);
    const BYTE threeColours[8] = {0xE6, 0x7F, 0x06, 0x80, 0x57, 0xAE, 0xBA, 0xC0};
    EXPECT_EQ(0, std::memcmp(dxt1, threeColours, 8));

    for (int t = 0; t < 16; ++t) {
        pixels[t].a = float(t / 15.0);
    }
    BYTE dxt5[16];
    EncodeBlockDxt5(dxt5, pixels);
    const BYTE sixValues[8] = {0x14, 0xEB, 0x06, 0xA4, 0x6D, 0x24, 0xDB, 0xE4};
    EXPECT_EQ(0, std::memcmp(dxt5, sixValues, 8));
}

TEST(DxtEncode, FullyTransparentDxt1IsTheFixedBlock) {
    FloatPixel pixels[16];
    for (int t = 0; t < 16; ++t) {
        pixels[t] = {t / 15.0f, 0.5f, 1, 0.2f};
    }
    BYTE block[8];
    EncodeBlockDxt1(block, pixels);
    const BYTE expected[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(block, expected, 8));
}

TEST(DxtEncode, PartlyTransparentDxt1UsesThreeColourMode) {
    // A red-to-blue gradient with the texels 0, 5, 10 and 15 transparent.
    FloatPixel pixels[16];
    for (int t = 0; t < 16; ++t) {
        const float f = t / 15.0f;
        pixels[t] = {1 - f, 0, f, (t % 5 == 0) ? 0.0f : 1.0f};
    }
    BYTE block[8];
    EncodeBlockDxt1(block, pixels);
    const unsigned color0 = block[0] | block[1] << 8;
    const unsigned color1 = block[2] | block[3] << 8;
    EXPECT_LE(color0, color1) << "three-colour order";
    FloatPixel out[16];
    DecodeBlockDxt1(out, block);
    for (int t = 0; t < 16; ++t) {
        if (t % 5 == 0) {
            ExpectTexel(out[t], {0, 0, 0, 0}, "transparent", t);
        } else {
            EXPECT_EQ(out[t].a, 1.0f) << t;
            EXPECT_NEAR(out[t].r, pixels[t].r, 0.35f) << t;
            EXPECT_NEAR(out[t].b, pixels[t].b, 0.35f) << t;
        }
    }
}

// A 64 x 64 picture: smooth colour and alpha gradients with a soft diagonal edge, the kind of
// content the encoders are made for.
std::vector<FloatPixel> TestPicture() {
    std::vector<FloatPixel> picture(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float edge = 1 / (1 + std::exp(-(x - y) / 3.0f));
            picture[y * 64 + x] = {x / 63.0f, 0.2f + 0.6f * edge, 1 - y / 63.0f,
                                   0.1f + 0.9f * (x + y) / 126.0f};
        }
    }
    return picture;
}

struct QualityCase {
    D3DFORMAT format;
    Encode encode;
    // Root mean square error limits for colour and alpha, and the largest error of any channel.
    float colorRms;
    float alphaRms;
    float maxError;
};

TEST(DxtEncode, DecodedPicturesStayCloseToTheSource) {
    const QualityCase cases[] = {
        // Premultiplied colours lose precision where alpha is low (down to 0.1 here).
        {D3DFMT_DXT1, EncodeBlockDxt1, 0.02f, 1e-6f, 0.12f},
        {D3DFMT_DXT2, EncodeBlockDxt2, 0.05f, 0.03f, 0.4f},
        {D3DFMT_DXT3, EncodeBlockDxt3, 0.02f, 0.03f, 0.12f},
        {D3DFMT_DXT4, EncodeBlockDxt4, 0.05f, 0.005f, 0.4f},
        {D3DFMT_DXT5, EncodeBlockDxt5, 0.02f, 0.005f, 0.12f},
    };
    const std::vector<FloatPixel> picture = TestPicture();
    for (const QualityCase& c : cases) {
        double colorSquares = 0;
        double alphaSquares = 0;
        float worst = 0;
        for (int by = 0; by < 16; ++by) {
            for (int bx = 0; bx < 16; ++bx) {
                FloatPixel in[16];
                for (int t = 0; t < 16; ++t) {
                    in[t] = picture[(by * 4 + t / 4) * 64 + bx * 4 + t % 4];
                    if (c.format == D3DFMT_DXT1) {
                        in[t].a = 1;
                    }
                }
                BYTE block[16];
                ASSERT_EQ(c.encode(block, in), S_OK);
                FloatPixel out[16];
                Decoded(c.format, block, out);
                for (int t = 0; t < 16; ++t) {
                    const float d[4] = {out[t].r - in[t].r, out[t].g - in[t].g, out[t].b - in[t].b,
                                        out[t].a - in[t].a};
                    colorSquares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                    alphaSquares += d[3] * d[3];
                    for (float e : d) {
                        worst = std::max(worst, std::abs(e));
                    }
                }
            }
        }
        EXPECT_LT(std::sqrt(colorSquares / (64 * 64 * 3)), c.colorRms) << c.format;
        EXPECT_LT(std::sqrt(alphaSquares / (64 * 64)), c.alphaRms) << c.format;
        EXPECT_LT(worst, c.maxError) << c.format;
    }
}

TEST(DxtEncode, UnrepresentableFlatColourIsDitheredToItsMean) {
    // 0.5 lies between the 5-bit steps 15/31 and 16/31; the block's error diffusion mixes
    // neighbouring values so that the block's mean stays close to 0.5.
    FloatPixel grey[16];
    for (FloatPixel& p : grey) {
        p = {0.5f, 0.5f, 0.5f, 1};
    }
    BYTE block[8];
    EncodeBlockDxt1(block, grey);
    FloatPixel out[16];
    DecodeBlockDxt1(out, block);
    float sum[3] = {};
    for (const FloatPixel& p : out) {
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        EXPECT_NEAR(p.r, 0.5f, 1 / 31.0f);
    }
    for (float s : sum) {
        EXPECT_NEAR(s / 16, 0.5f, 0.25f / 31);
    }
}

TEST(DxtEncode, NonFiniteInputStaysInsideTheBlock) {
    // Infinities and NaN in any channel give some block, written within its own bytes; the
    // guard bytes after it keep their value (and the sanitizers watch every table index).
    const float specials[3] = {INFINITY, -INFINITY, NAN};
    const Encode encoders[5] = {EncodeBlockDxt1, EncodeBlockDxt2, EncodeBlockDxt3, EncodeBlockDxt4,
                                EncodeBlockDxt5};
    const size_t sizes[5] = {8, 16, 16, 16, 16};
    for (float special : specials) {
        for (int channel = 0; channel < 4; ++channel) {
            FloatPixel pixels[16];
            for (int t = 0; t < 16; ++t) {
                pixels[t] = {t / 15.0f, 0.5f, 1 - t / 15.0f, 1};
                float* values[4] = {&pixels[t].r, &pixels[t].g, &pixels[t].b, &pixels[t].a};
                if (t % 3 == 0) {
                    *values[channel] = special;
                }
            }
            for (int e = 0; e < 5; ++e) {
                BYTE memory[24];
                std::memset(memory, 0xCD, sizeof(memory));
                EXPECT_EQ(encoders[e](memory, pixels), S_OK);
                for (size_t i = sizes[e]; i < sizeof(memory); ++i) {
                    EXPECT_EQ(memory[i], 0xCD) << "encoder " << e << " byte " << i;
                }
            }
        }
    }
}

TEST(DxtEncode, AlphaOfOneInSixValueModeIsNotLost) {
    // One texel at alpha 128/255, the rest at 1: six-value mode (the largest value is 1) whose
    // interpolated entries both sit at 128/255; the alpha-1 texels must take the explicit 1.
    FloatPixel pixels[16];
    for (FloatPixel& p : pixels) {
        p = {1, 1, 1, 1};
    }
    pixels[5].a = 128 / 255.0f;
    BYTE block[16];
    EncodeBlockDxt5(block, pixels);
    FloatPixel out[16];
    DecodeBlockDxt5(out, block);
    for (int t = 0; t < 16; ++t) {
        EXPECT_NEAR(out[t].a, pixels[t].a, 1e-6f) << t;
    }
}

} // namespace
