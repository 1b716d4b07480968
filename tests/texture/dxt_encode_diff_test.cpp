// The block encoder against the reference it must match byte for byte (dxt_encode_reference.h):
// random blocks, photo-like and gradient blocks, and edge blocks (flat, two colours, alpha at
// its extremes, a few transparent texels for DXT1's three-colour mode, values outside 0..1 and
// non-finite ones), for DXT1 to DXT5, in round-to-nearest and in the truncating mode.
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/dxt_encode_reference.h"
#include "texture/codecs/float_rounding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

typedef HRESULT (*Encoder)(BYTE*, const FloatPixel*);

struct EncoderPair {
    const char* name;
    Encoder encode;
    Encoder reference;
    UINT bytes;
};

const EncoderPair kPairs[] = {
    {"DXT1", EncodeBlockDxt1, ReferenceEncodeBlockDxt1, 8},
    {"DXT2", EncodeBlockDxt2, ReferenceEncodeBlockDxt2, 16},
    {"DXT3", EncodeBlockDxt3, ReferenceEncodeBlockDxt3, 16},
    {"DXT4", EncodeBlockDxt4, ReferenceEncodeBlockDxt4, 16},
    {"DXT5", EncodeBlockDxt5, ReferenceEncodeBlockDxt5, 16},
};

using Block = std::vector<FloatPixel>;

std::vector<Block> MakeBlocks() {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto b = [&]() { return byte(random) / 255.0f; };
    std::vector<Block> blocks;
    for (int n = 0; n < 1500; ++n) {
        Block block(16);
        const int kind = n % 6;
        const FloatPixel from = {b(), b(), b(), b()};
        const FloatPixel to = {b(), b(), b(), b()};
        for (int t = 0; t < 16; ++t) {
            FloatPixel& p = block[t];
            switch (kind) {
            case 0: // random bytes
                p = {b(), b(), b(), b()};
                break;
            case 1: { // a gradient with a little noise
                const float f = (t % 4 + t / 4) / 6.0f;
                const float e = (byte(random) % 9 - 4) / 255.0f;
                p = {from.r + (to.r - from.r) * f + e, from.g + (to.g - from.g) * f,
                     from.b + (to.b - from.b) * f - e, from.a + (to.a - from.a) * f};
                break;
            }
            case 2: // flat
                p = from;
                break;
            case 3: // two colours, alpha at 0 and 1
                p = t % 3 == 0 ? FloatPixel{from.r, from.g, from.b, 0.0f}
                               : FloatPixel{to.r, to.g, to.b, 1.0f};
                break;
            case 4: // arbitrary floats, a few transparent texels
                p = {unit(random), unit(random), unit(random), t == 5 || t == 10 ? 0.2f : 1.0f};
                break;
            default: // alphas near 0 and 1, colours at the ends
                p = {float(t & 1), float((t >> 1) & 1), b(),
                     t % 2 ? 1.0f - 1 / 255.0f : 1 / 255.0f};
                break;
            }
        }
        blocks.push_back(block);
    }
    const float odd[] = {-0.5f,
                         1.75f,
                         -0.0f,
                         3e38f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float v : odd) {
        Block block(16);
        for (int t = 0; t < 16; ++t) {
            block[t] = {t % 2 ? v : 0.5f, t % 3 ? 0.25f : v, 0.75f, t % 5 ? 1.0f : v};
        }
        blocks.push_back(block);
    }
    return blocks;
}

void ExpectSameBytes(const std::vector<Block>& blocks) {
    for (const EncoderPair& pair : kPairs) {
        int wrong = 0;
        for (size_t n = 0; n < blocks.size(); ++n) {
            BYTE got[16];
            BYTE expected[16];
            std::memset(got, 0xAA, sizeof got);
            std::memset(expected, 0xAA, sizeof expected);
            pair.encode(got, blocks[n].data());
            pair.reference(expected, blocks[n].data());
            if (std::memcmp(got, expected, sizeof got) != 0 && ++wrong <= 3) {
                ADD_FAILURE() << pair.name << " block " << n << " differs from the reference";
            }
        }
    }
}

TEST(DxtEncodeReference, EveryBlockEncodesAsTheReferenceDoes) {
    ExpectSameBytes(MakeBlocks());
}

TEST(DxtEncodeReference, AlsoInTheTruncatingMode) {
    const std::vector<Block> blocks = MakeBlocks();
    TruncatingScope truncating;
    ExpectSameBytes(blocks);
}

} // namespace
