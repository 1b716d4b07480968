// The block encoder against the reference it must match byte for byte (dxt_encode_reference.h):
// random blocks, photo-like and gradient blocks, and edge blocks (flat, two colours, alpha at
// its extremes, a few transparent texels for DXT1's three-colour mode, values outside 0..1 and
// non-finite ones), for DXT1 to DXT5, in round-to-nearest and in the truncating mode; the same
// for the four- and eight-block encoders, with groups whose blocks take different branches.
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/dxt_encode_reference.h"
#include "texture/codecs/float_rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

typedef HRESULT (*Encoder)(BYTE*, const FloatPixel*);

typedef HRESULT (*FourEncoder)(BYTE* const*, const FloatPixel* const*);
typedef HRESULT (*GroupEncoder)(BYTE* const*, const FloatPixel* const*, UINT);

struct EncoderPair {
    const char* name;
    Encoder encode;
    Encoder reference;
    FourEncoder encodeFour;
    GroupEncoder encodeGroup;
};

const EncoderPair kPairs[] = {
    {"DXT1", EncodeBlockDxt1, ReferenceEncodeBlockDxt1, EncodeBlocksDxt1, EncodeBlockGroupDxt1},
    {"DXT2", EncodeBlockDxt2, ReferenceEncodeBlockDxt2, EncodeBlocksDxt2, EncodeBlockGroupDxt2},
    {"DXT3", EncodeBlockDxt3, ReferenceEncodeBlockDxt3, EncodeBlocksDxt3, EncodeBlockGroupDxt3},
    {"DXT4", EncodeBlockDxt4, ReferenceEncodeBlockDxt4, EncodeBlocksDxt4, EncodeBlockGroupDxt4},
    {"DXT5", EncodeBlockDxt5, ReferenceEncodeBlockDxt5, EncodeBlocksDxt5, EncodeBlockGroupDxt5},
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

// Encodes the blocks in groups of size (the four-block encoder for 4, the group encoder
// otherwise), group g being blocks order[size g .. size g + size - 1], and compares every byte
// with the reference's encoding of each block alone.
void ExpectSameBytesInGroups(const std::vector<Block>& blocks, const std::vector<size_t>& order,
                             const EncoderPair& pair, size_t size) {
    int wrong = 0;
    for (size_t g = 0; g + size <= order.size(); g += size) {
        BYTE got[8][16];
        BYTE* out[8];
        const FloatPixel* in[8];
        for (size_t i = 0; i < size; ++i) {
            std::memset(got[i], 0xAA, sizeof got[i]);
            out[i] = got[i];
            in[i] = blocks[order[g + i]].data();
        }
        if (size == 4) {
            pair.encodeFour(out, in);
        } else {
            pair.encodeGroup(out, in, UINT(size));
        }
        for (size_t i = 0; i < size; ++i) {
            BYTE expected[16];
            std::memset(expected, 0xAA, sizeof expected);
            pair.reference(expected, in[i]);
            if (std::memcmp(got[i], expected, sizeof expected) != 0 && ++wrong <= 3) {
                ADD_FAILURE() << pair.name << " block " << order[g + i] << " (lane " << i
                              << ") differs from the reference";
            }
        }
    }
}

// Every block in every lane: in order (neighbours are of different kinds), and shuffled.
void ExpectSameBytesInGroups(const std::vector<Block>& blocks, size_t size) {
    std::vector<size_t> order(blocks.size());
    for (size_t n = 0; n < order.size(); ++n) {
        order[n] = n;
    }
    std::mt19937 random(11);
    for (size_t round = 0; round < size; ++round) {
        for (const EncoderPair& pair : kPairs) {
            ExpectSameBytesInGroups(blocks, order, pair, size);
        }
        std::rotate(order.begin(), order.begin() + 1, order.end());
        if (round == size - 2) {
            std::shuffle(order.begin(), order.end(), random);
        }
    }
}

Block Uniform(FloatPixel p) {
    return Block(16, p);
}

// Blocks whose encodings leave the common path at different points, to be mixed in one group.
std::vector<Block> BranchingBlocks() {
    std::vector<Block> blocks;
    blocks.push_back(Uniform({0.2f, 0.4f, 0.6f, 0.0f}));  // every texel transparent
    blocks.push_back(Uniform({0.2f, 0.4f, 0.6f, 1.0f}));  // one colour, alpha 1
    blocks.push_back(Uniform({0.5f, 0.5f, 0.5f, 0.5f}));  // one alpha inside
    blocks.push_back(Uniform({0.0f, 0.0f, 0.0f, 0.25f})); // black
    Block two(16);
    Block threeColor(16);
    Block sixAlphas(16);
    Block eightAlphas(16);
    Block sameEndpoints(16);
    for (int t = 0; t < 16; ++t) {
        const float f = t / 15.0f;
        two[t] = t % 2 ? FloatPixel{1.0f, 0.0f, 0.0f, 1.0f} : FloatPixel{0.0f, 0.0f, 1.0f, 1.0f};
        threeColor[t] = {f, 1.0f - f, 0.5f, t % 4 == 1 ? 0.1f : 1.0f};
        sixAlphas[t] = {f, f, f, t == 3 ? 0.0f : (t == 12 ? 1.0f : 0.3f + 0.02f * t)};
        eightAlphas[t] = {1.0f - f, f, 0.2f, 0.2f + 0.04f * t};
        // Colours one step of 5 bits apart at most: one endpoint in three-colour mode.
        sameEndpoints[t] = {0.5f + (t % 2) / 255.0f, 0.5f, 0.5f, t == 0 ? 0.0f : 1.0f};
    }
    // One colour stored exactly, with a transparent texel: equal endpoints in three-colour mode,
    // whose indices are still chosen (unlike four-colour mode's, all 0).
    Block flatThreeColor = Uniform({10 / 31.0f, 20 / 63.0f, 5 / 31.0f, 1.0f});
    flatThreeColor[5].a = 0.0f;
    for (const Block& b :
         {two, threeColor, sixAlphas, eightAlphas, sameEndpoints, flatThreeColor}) {
        blocks.push_back(b);
    }
    return blocks;
}

// Every arrangement of four of the branching blocks (with repeats) as one group.
TEST(DxtEncodeReference, FourAtOnceWhereTheBlocksBranchApart) {
    const std::vector<Block> blocks = BranchingBlocks();
    const size_t n = blocks.size();
    std::vector<size_t> order;
    for (size_t g = 0; g < n * n * n * n; ++g) {
        for (size_t i = 0, rest = g; i < 4; ++i, rest /= n) {
            order.push_back(rest % n);
        }
    }
    for (const EncoderPair& pair : kPairs) {
        ExpectSameBytesInGroups(blocks, order, pair, 4);
    }
}

TEST(DxtEncodeReference, FourAtOnceAsTheReference) {
    ExpectSameBytesInGroups(MakeBlocks(), 4);
}

TEST(DxtEncodeReference, FourAtOnceAlsoInTheTruncatingMode) {
    const std::vector<Block> blocks = MakeBlocks();
    TruncatingScope truncating;
    ExpectSameBytesInGroups(blocks, 4);
}

// The eight-lane path exists only where the processor has AVX2; elsewhere the eight-block
// encoders are two four-block calls, covered above.
#define SKIP_WITHOUT_EIGHT_LANES()                                                                 \
    if (!DxtEncodesEightLanesWide()) {                                                             \
        GTEST_SKIP() << "no AVX2: blocks are not encoded eight lanes wide here";                   \
    }

TEST(DxtEncodeReference, EightAtOnceAsTheReference) {
    SKIP_WITHOUT_EIGHT_LANES();
    ExpectSameBytesInGroups(MakeBlocks(), 8);
}

TEST(DxtEncodeReference, EightAtOnceAlsoInTheTruncatingMode) {
    SKIP_WITHOUT_EIGHT_LANES();
    const std::vector<Block> blocks = MakeBlocks();
    TruncatingScope truncating;
    ExpectSameBytesInGroups(blocks, 8);
}

// Groups of one to seven blocks leave lanes spare (eight lanes, or a second group of four).
TEST(DxtEncodeReference, GroupsOfFewerThanEightAsTheReference) {
    const std::vector<Block> blocks = MakeBlocks();
    std::vector<size_t> order(blocks.size());
    for (size_t n = 0; n < order.size(); ++n) {
        order[n] = n;
    }
    for (size_t size = 1; size < 8; ++size) {
        for (const EncoderPair& pair : kPairs) {
            ExpectSameBytesInGroups(blocks, order, pair, size);
        }
        std::rotate(order.begin(), order.begin() + 1, order.end());
    }
}

// Every arrangement of four of the branching blocks in lanes 0 to 3, each with a random
// arrangement in lanes 4 to 7 (all of them cannot be tried: 10^8 groups).
TEST(DxtEncodeReference, EightAtOnceWhereTheBlocksBranchApart) {
    SKIP_WITHOUT_EIGHT_LANES();
    const std::vector<Block> blocks = BranchingBlocks();
    const size_t n = blocks.size();
    std::mt19937 random(31);
    std::vector<size_t> order;
    for (size_t g = 0; g < n * n * n * n; ++g) {
        for (size_t i = 0, rest = g; i < 4; ++i, rest /= n) {
            order.push_back(rest % n);
        }
        for (size_t i = 4; i < 8; ++i) {
            order.push_back(random() % n);
        }
    }
    for (const EncoderPair& pair : kPairs) {
        ExpectSameBytesInGroups(blocks, order, pair, 8);
    }
}

// A bounded random run: 200000 blocks of random bytes, arbitrary floats (whose diffused errors
// are never zero, so that a value one step off soon changes a quantized texel), smooth gradients
// and sparse alpha.
void ExpectSameBytesOnManyRandomBlocks(size_t size) {
    std::mt19937 random(23);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const size_t kGroups = 20000 / size;
    for (int round = 0; round < 10; ++round) {
        std::vector<Block> blocks(size * kGroups, Block(16));
        for (Block& block : blocks) {
            const int kind = byte(random) % 4;
            const FloatPixel base = {byte(random) / 255.0f, byte(random) / 255.0f,
                                     byte(random) / 255.0f, byte(random) / 255.0f};
            for (int t = 0; t < 16; ++t) {
                FloatPixel& p = block[t];
                if (kind == 0) {
                    p = {byte(random) / 255.0f, byte(random) / 255.0f, byte(random) / 255.0f,
                         byte(random) / 255.0f};
                } else if (kind == 3) {
                    p = {unit(random), unit(random), unit(random), unit(random)};
                } else {
                    const float step = (byte(random) % 7) / 255.0f;
                    p = {base.r + step * (t & 3), base.g + step * (t >> 2), base.b - step,
                         kind == 1 ? base.a : float(byte(random) % 8 == 0)};
                }
            }
        }
        std::vector<size_t> order(blocks.size());
        for (size_t n = 0; n < order.size(); ++n) {
            order[n] = n;
        }
        ExpectSameBytesInGroups(blocks, order, kPairs[0], size);
        ExpectSameBytesInGroups(blocks, order, kPairs[4], size);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(DxtEncodeReference, FourAtOnceOnManyRandomBlocks) {
    ExpectSameBytesOnManyRandomBlocks(4);
}

TEST(DxtEncodeReference, EightAtOnceOnManyRandomBlocks) {
    SKIP_WITHOUT_EIGHT_LANES();
    ExpectSameBytesOnManyRandomBlocks(8);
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
