// LINEAR and TRIANGLE give the same bytes in every build: many random copies (2D and volumes,
// each mirror bit, dither, several destination formats), their output hashed and compared with
// one digest per filter. The digests were taken from the native build; the 32-bit build, whose
// x87 registers keep more bits than single precision, must reproduce them exactly.
#include "copy_test_support.h"
#include "texture/codecs/format_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {
constexpr DWORD kLinear = 3, kTriangle = 4;
constexpr DWORD kMirrorU = 0x10000, kDither = 0x80000;

// FNV-1a, 64 bits.
uint64_t Hash(uint64_t hash, const std::vector<BYTE>& bytes) {
    for (BYTE b : bytes) {
        hash = (hash ^ b) * 0x100000001B3ull;
    }
    return hash;
}

// `count` random copies with `kind`; the digest of every destination picture, sentinels
// included. std::mt19937's sequence is fixed by the standard, and only its raw output is used.
uint64_t DigestOfRandomCopies(DWORD kind, int count, uint32_t seed) {
    const D3DFORMAT destFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_L8};
    std::mt19937 random(seed);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int trial = 0; trial < count; ++trial) {
        const bool volume = trial % 4 == 3;
        const UINT sw = 1 + random() % 29, sh = 1 + random() % 29,
                   sd = volume ? 1 + random() % 6 : 1;
        const UINT dw = 1 + random() % 29, dh = 1 + random() % 29,
                   dd = volume ? 1 + random() % 6 : 1;
        const D3DFORMAT destFormat = destFormats[random() % 4];
        const DWORD filter = kind | (random() % 8) * kMirrorU | (random() % 2 ? kDither : 0);
        TestPicture source(D3DFMT_A8R8G8B8, 4, sw, sh, sd);
        for (BYTE& b : source.bytes) {
            b = BYTE(random());
        }
        TestPicture dest(destFormat, FindFormatDescription(destFormat).bitsPerPixel / 8, dw, dh,
                         dd);
        EXPECT_EQ(CopyPixels(dest.View(), source.View(), filter), S_OK) << "trial " << trial;
        hash = Hash(hash, dest.bytes);
    }
    return hash;
}

TEST(ResampleDigest, LinearCopiesGiveTheSameBytesInEveryBuild) {
    EXPECT_EQ(DigestOfRandomCopies(kLinear, 750, 18), 0x2b42a545b93796f3ull);
}

TEST(ResampleDigest, TriangleCopiesGiveTheSameBytesInEveryBuild) {
    EXPECT_EQ(DigestOfRandomCopies(kTriangle, 1500, 19), 0xc52fcc9a1196e64bull);
}
} // namespace
