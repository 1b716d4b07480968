// The integer box routines against the per-field rounded mean, the vector routines against the
// plain one, and the slots the selector fills.
#include "texture/copy/box_routines.h"

#include "math/processor_features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
struct Field {
    unsigned shift, bits;
};

// The meaningful fields of each format with a routine; bits outside them must come out 0.
struct Layout {
    D3DFORMAT format;
    unsigned bytes;
    Field fields[4];
    int fieldCount;
};

const Layout kLayouts[] = {
    {D3DFMT_A8R8G8B8, 4, {{24, 8}, {16, 8}, {8, 8}, {0, 8}}, 4},
    {D3DFMT_X8R8G8B8, 4, {{16, 8}, {8, 8}, {0, 8}}, 3},
    {D3DFMT_R5G6B5, 2, {{11, 5}, {5, 6}, {0, 5}}, 3},
    {D3DFMT_X1R5G5B5, 2, {{10, 5}, {5, 5}, {0, 5}}, 3},
    {D3DFMT_A1R5G5B5, 2, {{15, 1}, {10, 5}, {5, 5}, {0, 5}}, 4},
    {D3DFMT_A4R4G4B4, 2, {{12, 4}, {8, 4}, {4, 4}, {0, 4}}, 4},
    {D3DFMT_X4R4G4B4, 2, {{8, 4}, {4, 4}, {0, 4}}, 3},
    {D3DFMT_R3G3B2, 1, {{5, 3}, {2, 3}, {0, 2}}, 3},
    {D3DFMT_A8R3G3B2, 2, {{8, 8}, {5, 3}, {2, 3}, {0, 2}}, 4},
    {D3DFMT_A8, 1, {{0, 8}}, 1},
    {D3DFMT_L8, 1, {{0, 8}}, 1},
    {D3DFMT_A8L8, 2, {{8, 8}, {0, 8}}, 2},
    {D3DFMT_A4L4, 1, {{4, 4}, {0, 4}}, 2},
};

uint32_t Load(const std::vector<BYTE>& bytes, size_t offset, unsigned n) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, n);
    return v;
}

// (f00 + f01 + f10 + f11 + 2) >> 2 per field.
uint32_t FieldMean(const Layout& layout, const uint32_t p[4]) {
    uint32_t out = 0;
    for (int f = 0; f < layout.fieldCount; ++f) {
        const uint32_t mask = (1u << layout.fields[f].bits) - 1;
        uint32_t sum = 2;
        for (int i = 0; i < 4; ++i) {
            sum += (p[i] >> layout.fields[f].shift) & mask;
        }
        out |= (sum >> 2) << layout.fields[f].shift;
    }
    return out;
}

// Runs `routine` over a width x height picture and checks every destination pixel against the
// per-field mean, and that the bytes after each destination row stay untouched.
void ExpectFieldMeans(const Layout& layout, BoxRoutine routine, const std::vector<BYTE>& source,
                      UINT width, UINT height) {
    const unsigned n = layout.bytes;
    const UINT sourcePitch = width * n + 5;
    const UINT destPitch = width / 2 * n + 3;
    std::vector<BYTE> dest(size_t(destPitch) * (height / 2), 0xEE);
    ASSERT_EQ(routine(dest.data(), source.data(), width, height, sourcePitch, destPitch), S_OK);
    for (UINT j = 0; j < height / 2; ++j) {
        for (UINT i = 0; i < width / 2; ++i) {
            const size_t top = size_t(2 * j) * sourcePitch + 2 * i * n;
            const uint32_t p[4] = {Load(source, top, n), Load(source, top + n, n),
                                   Load(source, top + sourcePitch, n),
                                   Load(source, top + sourcePitch + n, n)};
            ASSERT_EQ(Load(dest, size_t(j) * destPitch + i * n, n), FieldMean(layout, p))
                << "format " << layout.format << " pixel " << i << "," << j << " of " << width
                << "x" << height;
        }
        for (UINT b = width / 2 * n; b < destPitch; ++b) {
            ASSERT_EQ(dest[size_t(j) * destPitch + b], 0xEE) << "row padding written";
        }
    }
}

std::vector<BYTE> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<BYTE> out(count);
    for (BYTE& b : out) {
        b = BYTE(random());
    }
    return out;
}

TEST(BoxRoutines, PlainRoutinesGiveThePerFieldRoundedMean) {
    const UINT sizes[][2] = {{2, 2}, {4, 2}, {6, 4}, {10, 6}, {64, 8}};
    for (const Layout& layout : kLayouts) {
        const BoxRoutine routine = PlainBoxRoutine(layout.format);
        ASSERT_NE(routine, nullptr) << layout.format;
        for (const auto& size : sizes) {
            const UINT pitch = size[0] * layout.bytes + 5;
            ExpectFieldMeans(layout, routine, RandomBytes(size_t(pitch) * size[1], size[0]),
                             size[0], size[1]);
        }
    }
}

TEST(BoxRoutines, OneByteFormatsOverEveryTupleOfFieldValues) {
    // Every combination of four one-byte pixels would be 2^32 blocks; instead each corner takes
    // one of sixteen bytes, in every 4-tuple (65536 blocks). The bytes give each field of
    // R3G3B2 and A4L4 every value, so those two see every 4-tuple of field values; the 8-bit
    // field of A8 and L8 sees every 4-tuple of 0..7 and 248..255, where carries and rounding act.
    for (D3DFORMAT format : {D3DFMT_R3G3B2, D3DFMT_A4L4, D3DFMT_A8, D3DFMT_L8}) {
        const Layout* layout = nullptr;
        for (const Layout& l : kLayouts) {
            if (l.format == format) {
                layout = &l;
            }
        }
        ASSERT_NE(layout, nullptr);
        // 65536 blocks of 2 x 2, side by side: 131072 x 2 pixels.
        const UINT blocks = 65536, width = 2 * blocks, pitch = width + 5;
        std::vector<BYTE> source(size_t(pitch) * 2, 0);
        for (UINT t = 0; t < blocks; ++t) {
            for (int corner = 0; corner < 4; ++corner) {
                const unsigned v = (t >> (4 * corner)) & 15; // 4 bits per corner
                const BYTE byte = format == D3DFMT_R3G3B2
                                      ? BYTE((v & 7) << 5 | (v >> 1) << 2 | (v & 3))
                                  : format == D3DFMT_A4L4 ? BYTE((v ^ 5) << 4 | v)
                                                          : BYTE(v < 8 ? v : 0xF0 | v);
                source[size_t(corner / 2) * pitch + 2 * t + corner % 2] = byte;
            }
        }
        ExpectFieldMeans(*layout, PlainBoxRoutine(format), source, width, 2);
    }
}

TEST(BoxRoutines, WorkedExamples) {
    // 0xFF000000, 0xFF000001, 0xFF000001, 0xFF000001 -> 0xFF000001 (3 + 2 = 5, >> 2 = 1).
    const uint32_t argb[4] = {0xFF000000, 0xFF000001, 0xFF000001, 0xFF000001};
    BYTE source[16];
    std::memcpy(source, argb, 8);
    std::memcpy(source + 8, argb + 2, 8);
    uint32_t out = 0;
    PlainBoxRoutine(D3DFMT_A8R8G8B8)(reinterpret_cast<BYTE*>(&out), source, 2, 2, 8, 4);
    EXPECT_EQ(out, 0xFF000001u);

    // A1R5G5B5 alpha: set when at least two of the four are set.
    const struct {
        uint16_t p[4];
        uint16_t alpha;
    } alphas[] = {{{0x8000, 0x8000, 0, 0}, 0x8000},
                  {{0x8000, 0, 0, 0}, 0},
                  {{0, 0, 0, 0}, 0},
                  {{0x8000, 0x8000, 0x8000, 0}, 0x8000}};
    for (const auto& a : alphas) {
        uint16_t result = 0xFFFF;
        PlainBoxRoutine(D3DFMT_A1R5G5B5)(reinterpret_cast<BYTE*>(&result),
                                         reinterpret_cast<const BYTE*>(a.p), 2, 2, 4, 2);
        EXPECT_EQ(result & 0x8000, a.alpha);
    }
}

TEST(BoxRoutines, MmxRoutineEqualsThePlainOne) {
    if (!HasMmx() || MmxBoxRoutine() == nullptr) {
        GTEST_SKIP() << "no MMX on this processor or build";
    }
    const Layout& argb = kLayouts[0];
    // Widths that are multiples of 4 use the vector steps; the others fall back.
    const UINT sizes[][2] = {{4, 2}, {8, 4}, {12, 6}, {6, 2}, {2, 2}, {64, 16}, {2046, 2}};
    for (const auto& size : sizes) {
        const std::vector<BYTE> source = RandomBytes(size_t(size[0] * 4 + 5) * size[1], size[1]);
        ExpectFieldMeans(argb, MmxBoxRoutine(), source, size[0], size[1]);
    }
    // X8R8G8B8 through the MMX routine: colours identical to the plain routine's, the X byte
    // the mean of the four X bytes instead of 0.
    const UINT width = 8, height = 4, pitch = width * 4 + 5;
    const std::vector<BYTE> source = RandomBytes(size_t(pitch) * height, 99);
    std::vector<uint32_t> plain(width / 2 * height / 2), mmx(plain.size());
    PlainBoxRoutine(D3DFMT_X8R8G8B8)(reinterpret_cast<BYTE*>(plain.data()), source.data(), width,
                                     height, pitch, width / 2 * 4);
    MmxBoxRoutine()(reinterpret_cast<BYTE*>(mmx.data()), source.data(), width, height, pitch,
                    width / 2 * 4);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i] & 0xFF000000u, 0u);
        EXPECT_EQ(mmx[i] & 0x00FFFFFFu, plain[i]);
    }
    EXPECT_EQ((mmx[0] >> 24), FieldMean(kLayouts[9] /* one byte */,
                                        std::vector<uint32_t>{source[3], source[7],
                                                              source[pitch + 3], source[pitch + 7]}
                                            .data()));
}

// The byte-lane routines: SSE2 (eight source pixels a step), AVX2 (sixteen) and AVX-512
// (thirty-two).
struct VectorRoutine {
    const char* name;
    bool (*runsHere)();
    BoxRoutine (*routine)();
    UINT step;
};

const VectorRoutine kVectorRoutines[] = {
    {"SSE2", [] { return IsProcessorFeatureAvailable(kFeatureSse2); }, Sse2BoxRoutine, 8},
    {"AVX2", HasAvx2, Avx2BoxRoutine, 16},
    {"AVX512", HasAvx512Bw, Avx512BoxRoutine, 32},
};

void PrintTo(const VectorRoutine& routine, std::ostream* out) {
    *out << routine.name << " routine";
}

class VectorBoxRoutine : public testing::TestWithParam<VectorRoutine> {
  protected:
    void SetUp() override {
        if (!GetParam().runsHere() || GetParam().routine() == nullptr) {
            GTEST_SKIP() << "no " << GetParam().name << " on this processor or build";
        }
    }
};

TEST_P(VectorBoxRoutine, WritesThePlainRoutinesBytes) {
    const BoxRoutine routine = GetParam().routine();
    const UINT s = GetParam().step;
    const Layout& argb = kLayouts[0];
    // Multiples of the step run only the vector steps; the others end with the plain routine.
    const UINT sizes[][2] = {{s, 2},     {2 * s, 4}, {3 * s, 6}, {2, 2},         {4, 2},   {6, 4},
                             {s + 2, 2}, {s - 2, 6}, {64, 16},   {2 * s + 6, 4}, {2046, 2}};
    for (const auto& size : sizes) {
        const std::vector<BYTE> source =
            RandomBytes(size_t(size[0] * 4 + 5) * size[1], size[0] + size[1]);
        ExpectFieldMeans(argb, routine, source, size[0], size[1]);
    }
    // Every byte averaged, as the MMX routine and the plain A8R8G8B8 routine do: the X byte of
    // D3DFMT_X8R8G8B8 included.
    const UINT width = 2 * s + 14, height = 6, pitch = width * 4 + 5;
    const UINT destPitch = width / 2 * 4 + 3;
    const std::vector<BYTE> source = RandomBytes(size_t(pitch) * height, 98);
    std::vector<BYTE> plain(size_t(destPitch) * height / 2, 0xEE), vector = plain;
    PlainBoxRoutine(D3DFMT_A8R8G8B8)(plain.data(), source.data(), width, height, pitch, destPitch);
    routine(vector.data(), source.data(), width, height, pitch, destPitch);
    EXPECT_TRUE(vector == plain);
}

// The byte lanes form the mean from pair averages and the bits they drop: every combination of
// four values from a set with both parities at both ends and in the middle, in every channel and
// every position of a step.
TEST_P(VectorBoxRoutine, RoundsEveryCombinationOfEdgeValues) {
    const BYTE values[] = {0, 1, 2, 3, 126, 127, 128, 129, 252, 253, 254, 255};
    const UINT n = sizeof values;
    const UINT width = 2 * n * n * n * n, pitch = width * 4;
    std::vector<BYTE> source(size_t(pitch) * 2);
    for (UINT k = 0; k < n * n * n * n; ++k) {
        const BYTE v[4] = {values[k % n], values[k / n % n], values[k / (n * n) % n],
                           values[k / (n * n * n)]};
        for (UINT c = 0; c < 4; ++c) {
            // Rotated per channel, so each channel sees each value in each corner.
            source[8 * k + c] = v[c % 4];
            source[8 * k + 4 + c] = v[(c + 1) % 4];
            source[pitch + 8 * k + c] = v[(c + 2) % 4];
            source[pitch + 8 * k + 4 + c] = v[(c + 3) % 4];
        }
    }
    std::vector<BYTE> plain(width / 2 * 4), vector(plain.size());
    PlainBoxRoutine(D3DFMT_A8R8G8B8)(plain.data(), source.data(), width, 2, pitch, width / 2 * 4);
    GetParam().routine()(vector.data(), source.data(), width, 2, pitch, width / 2 * 4);
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(vector[i], plain[i]) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, VectorBoxRoutine, testing::ValuesIn(kVectorRoutines),
                         [](const testing::TestParamInfo<VectorRoutine>& info) {
                             return std::string(info.param.name);
                         });

TEST(BoxRoutines, SlotsHoldTheRoutineForThisProcessor) {
    const bool mmx = HasMmx() && MmxBoxRoutine() != nullptr;
    const bool sse2 = HasMmx() && IsProcessorFeatureAvailable(kFeatureSse2) && Sse2BoxRoutine();
    const bool avx2 = HasMmx() && HasAvx2() && Avx2BoxRoutine();
    const bool avx512 = HasMmx() && HasAvx512Bw() && Avx512BoxRoutine();
    const BoxRoutine vector = avx512 ? Avx512BoxRoutine()
                              : avx2 ? Avx2BoxRoutine()
                              : sse2 ? Sse2BoxRoutine()
                              : mmx  ? MmxBoxRoutine()
                                     : nullptr;
    EXPECT_EQ(SelectedBoxRoutine(D3DFMT_A8R8G8B8),
              vector ? vector : PlainBoxRoutine(D3DFMT_A8R8G8B8));
    EXPECT_EQ(SelectedBoxRoutine(D3DFMT_X8R8G8B8),
              vector ? vector : PlainBoxRoutine(D3DFMT_X8R8G8B8));
    // Through the slot: the result of the selected routine.
    const std::vector<BYTE> source = RandomBytes(8 * 2, 5);
    uint32_t viaSlot = 0, direct = 0;
    FindBoxRoutine(D3DFMT_X8R8G8B8)(reinterpret_cast<BYTE*>(&viaSlot), source.data(), 2, 2, 8, 4);
    SelectedBoxRoutine(D3DFMT_X8R8G8B8)(reinterpret_cast<BYTE*>(&direct), source.data(), 2, 2, 8,
                                        4);
    EXPECT_EQ(viaSlot, direct);
    EXPECT_EQ(FindBoxRoutine(D3DFMT_DXT1), nullptr);
    EXPECT_EQ(FindBoxRoutine(D3DFMT_P8), nullptr);
}
} // namespace
