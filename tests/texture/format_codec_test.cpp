// The row codecs of the non-block formats: stored values read into the float intermediate,
// intermediate values written back, numeric kinds, palettes, YUV pairs and colour keys.
#include "codec_test_support.h"
#include "texture/codecs/format_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

bool IsBlockOrPairFormat(D3DFORMAT format) {
    return format == D3DFMT_YUY2 || format == D3DFMT_UYVY || format == D3DFMT_DXT1 ||
           format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

constexpr float k1_255 = 1.0f / 255;

void ExpectPixelNear(const FloatPixel& actual, const FloatPixel& expected, float tolerance,
                     const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what << " red";
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what << " green";
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what << " blue";
    EXPECT_NEAR(actual.a, expected.a, tolerance) << what << " alpha";
}

struct ReadCase {
    const char* name;
    D3DFORMAT format;
    unsigned bytes;
    uint64_t stored;
    FloatPixel expected;
};

// Each stored value is chosen so that every field has a distinct value: 0, the maximum or a
// mid value, signed fields at their extremes.
const ReadCase kReadCases[] = {
    {"R8G8B8 blue only", D3DFMT_R8G8B8, 3, 0x0000FF, {0, 0, 1, 1}},
    {"A8R8G8B8", D3DFMT_A8R8G8B8, 4, 0x80FF0040, {1, 0, 64 * k1_255, 128 * k1_255}},
    {"X8R8G8B8 ignores X",
     D3DFMT_X8R8G8B8,
     4,
     0x12345678,
     {0x34 * k1_255, 0x56 * k1_255, 0x78 * k1_255, 1}},
    {"R5G6B5 mid", D3DFMT_R5G6B5, 2, 0x8410, {16 / 31.0f, 32 / 63.0f, 16 / 31.0f, 1}},
    {"R5G6B5 red", D3DFMT_R5G6B5, 2, 0xF800, {1, 0, 0, 1}},
    {"X1R5G5B5 ignores X", D3DFMT_X1R5G5B5, 2, 0x801F, {0, 0, 1, 1}},
    {"A1R5G5B5", D3DFMT_A1R5G5B5, 2, 0x7FE0, {1, 1, 0, 0}},
    {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, 0x1234, {2 / 15.0f, 3 / 15.0f, 4 / 15.0f, 1 / 15.0f}},
    {"X4R4G4B4 ignores X", D3DFMT_X4R4G4B4, 2, 0xF00F, {0, 0, 1, 1}},
    {"R3G3B2", D3DFMT_R3G3B2, 1, 0xA3, {5 / 7.0f, 0, 1, 1}},
    {"A8R3G3B2", D3DFMT_A8R3G3B2, 2, 0x801C, {0, 1, 0, 128 * k1_255}},
    {"A8", D3DFMT_A8, 1, 0x80, {0, 0, 0, 128 * k1_255}},
    {"A2B10G10R10", D3DFMT_A2B10G10R10, 4, 0x400003FF, {1, 0, 0, 1 / 3.0f}},
    {"G16R16", D3DFMT_G16R16, 4, 0xFFFF8000, {32768 / 65535.0f, 1, 1, 1}},
    {"L8", D3DFMT_L8, 1, 0x80, {128 * k1_255, 128 * k1_255, 128 * k1_255, 1}},
    {"A8L8", D3DFMT_A8L8, 2, 0x40C0, {192 * k1_255, 192 * k1_255, 192 * k1_255, 64 * k1_255}},
    {"A4L4", D3DFMT_A4L4, 1, 0x3C, {12 / 15.0f, 12 / 15.0f, 12 / 15.0f, 3 / 15.0f}},
    {"L16", FMT_L16, 2, 0xFFFF, {1, 1, 1, 1}},
    {"D16_LOCKABLE",
     D3DFMT_D16_LOCKABLE,
     2,
     0x8000,
     {32768 / 65535.0f, 32768 / 65535.0f, 32768 / 65535.0f, 1}},
    {"A16L16", FMT_A16L16, 4, 0xFFFF0000, {0, 0, 0, 1}},
    {"R16G16B16", FMT_R16G16B16, 6, 0xFFFF00008000, {1, 0, 32768 / 65535.0f, 1}},
    {"A16R16G16B16", FMT_A16R16G16B16, 8, 0x8000FFFF00000000, {1, 0, 0, 32768 / 65535.0f}},
    // Signed fields: 0x81 is -127, 0x80 is -128 (-1), 0x7F is 127.
    {"V8U8", D3DFMT_V8U8, 2, 0x7F81, {-127 / 128.0f, 127 / 128.0f, 0, 1}},
    {"V8U8 minimum", D3DFMT_V8U8, 2, 0x8080, {-1, -1, 0, 1}},
    // U = 0b10000 (-16), V = 0, L = 63.
    {"L6V5U5", D3DFMT_L6V5U5, 2, 0xFC10, {-1, 0, 0, 1}},
    {"X8L8V8U8 ignores X", D3DFMT_X8L8V8U8, 4, 0xABFF7F80, {-1, 127 / 128.0f, 0, 1}},
    {"Q8W8V8U8", D3DFMT_Q8W8V8U8, 4, 0x807F0080, {-1, 0, 127 / 128.0f, -1}},
    {"V16U16", D3DFMT_V16U16, 4, 0x80007FFF, {32767 / 32768.0f, -1, 0, 1}},
    // U10 = 0x200 (-512), V11 = 0x3FF (1023), W11 = 0x400 (-1024).
    {"W11V11U10", D3DFMT_W11V11U10, 4, 0x800FFE00, {-1, 1023 / 1024.0f, -1, 1}},
    // U10 = 0x1FF (511), V10 = 0x200 (-512), W10 = 0, A2 = 2.
    {"A2W10V10U10", D3DFMT_A2W10V10U10, 4, 0x800801FF, {511 / 512.0f, -1, 0, 2 / 3.0f}},
};

TEST(FormatCodecRead, StoredFieldsBecomeIntermediateValues) {
    for (const ReadCase& c : kReadCases) {
        ExpectPixelNear(ReadOnePixel(c.format, c.bytes, c.stored), c.expected, 1e-6f, c.name);
    }
}

struct FieldCase {
    const char* name;
    D3DFORMAT format;
    unsigned bytes;
    unsigned shift;
    unsigned bits;
    float FloatPixel::*channel;
};

// One unsigned field of each width the formats use.
const FieldCase kFieldCases[] = {
    {"A8R8G8B8 red", D3DFMT_A8R8G8B8, 4, 16, 8, &FloatPixel::r},
    {"R5G6B5 red", D3DFMT_R5G6B5, 2, 11, 5, &FloatPixel::r},
    {"R5G6B5 green", D3DFMT_R5G6B5, 2, 5, 6, &FloatPixel::g},
    {"A4R4G4B4 alpha", D3DFMT_A4R4G4B4, 2, 12, 4, &FloatPixel::a},
    {"R3G3B2 red", D3DFMT_R3G3B2, 1, 5, 3, &FloatPixel::r},
    {"R3G3B2 blue", D3DFMT_R3G3B2, 1, 0, 2, &FloatPixel::b},
    {"A1R5G5B5 alpha", D3DFMT_A1R5G5B5, 2, 15, 1, &FloatPixel::a},
    {"A2B10G10R10 green", D3DFMT_A2B10G10R10, 4, 10, 10, &FloatPixel::g},
    {"G16R16 green", D3DFMT_G16R16, 4, 16, 16, &FloatPixel::g},
    {"L6V5U5 luminance", D3DFMT_L6V5U5, 2, 10, 6, &FloatPixel::a},
};

// Every value v of an n-bit field reads as the float nearest to v / (2^n - 1): the quotient,
// not a product with a rounded reciprocal. Quotients of integers below 2^16 repeat their bits with
// a period of n, so rounding the double quotient to float gives that same nearest float.
TEST(FormatCodecRead, UnsignedFieldsAreDividedByTheirMaximum) {
    for (const FieldCase& c : kFieldCases) {
        const uint64_t maximum = (uint64_t(1) << c.bits) - 1;
        int mismatches = 0;
        for (uint64_t v = 0; v <= maximum; ++v) {
            const float read = ReadOnePixel(c.format, c.bytes, v << c.shift).*c.channel;
            const float quotient = static_cast<float>(double(v) / double(maximum));
            if (read != quotient && ++mismatches <= 3) {
                ADD_FAILURE() << c.name << ": " << v << " reads as " << std::hexfloat << read
                              << " instead of " << quotient;
            }
        }
        EXPECT_EQ(mismatches, 0) << c.name;
    }
}

struct WriteCase {
    const char* name;
    D3DFORMAT format;
    unsigned bytes;
    FloatPixel pixel;
    uint64_t expected;
};

// Written without dithering (offset 0.5) into memory that held 0xFF, so X bits show as 0.
const WriteCase kWriteCases[] = {
    {"R8G8B8", D3DFMT_R8G8B8, 3, {1, 0.5f, 0, 0}, 0xFF8000},
    {"A8R8G8B8", D3DFMT_A8R8G8B8, 4, {1, 0.5f, 0, 1}, 0xFFFF8000},
    {"X8R8G8B8 writes X as 0", D3DFMT_X8R8G8B8, 4, {1, 0.5f, 0, 0.3f}, 0x00FF8000},
    // 0.5 x 63 + 0.5 = 32.
    {"R5G6B5", D3DFMT_R5G6B5, 2, {1, 0.5f, 0, 1}, 0xFC00},
    {"X1R5G5B5 writes X as 0", D3DFMT_X1R5G5B5, 2, {0, 0, 1, 1}, 0x001F},
    {"A1R5G5B5 half alpha rounds up", D3DFMT_A1R5G5B5, 2, {0, 0, 0, 0.5f}, 0x8000},
    {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, {1, 0, 1, 0.4f}, 0x6F0F},
    {"X4R4G4B4 writes X as 0", D3DFMT_X4R4G4B4, 2, {0, 1, 0, 1}, 0x00F0},
    {"R3G3B2", D3DFMT_R3G3B2, 1, {1, 0, 1, 1}, 0xE3},
    {"A8R3G3B2", D3DFMT_A8R3G3B2, 2, {0, 1, 0, 0.5f}, 0x801C},
    {"A8 takes alpha only", D3DFMT_A8, 1, {0.2f, 0.3f, 0.4f, 1}, 0xFF},
    {"A2B10G10R10", D3DFMT_A2B10G10R10, 4, {1, 0, 0, 1 / 3.0f}, 0x400003FF},
    {"G16R16", D3DFMT_G16R16, 4, {0, 1, 0.7f, 0.2f}, 0xFFFF0000},
    {"L8 from white", D3DFMT_L8, 1, {1, 1, 1, 0}, 0xFF},
    // 0.2125 x 255 + 0.5 = 54.69.
    {"L8 from red", D3DFMT_L8, 1, {1, 0, 0, 1}, 54},
    // 0.7154 x 255 + 0.5 = 182.93.
    {"A8L8 from green", D3DFMT_A8L8, 2, {0, 1, 0, 0}, 182},
    // 0.0721 x 15 + 0.5 = 1.58.
    {"A4L4 from blue", D3DFMT_A4L4, 1, {0, 0, 1, 1}, 0xF1},
    {"L16 from white", FMT_L16, 2, {1, 1, 1, 1}, 0xFFFF},
    {"D16_LOCKABLE from black", D3DFMT_D16_LOCKABLE, 2, {0, 0, 0, 1}, 0x0000},
    {"A16L16", FMT_A16L16, 4, {0, 0, 0, 1}, 0xFFFF0000},
    {"R16G16B16", FMT_R16G16B16, 6, {1, 0, 0.5f, 1}, 0xFFFF00008000},
    {"A16R16G16B16", FMT_A16R16G16B16, 8, {0, 0, 0, 1}, 0xFFFF000000000000},
    // -1 x 128 + 0.5 = -127.5, truncated toward zero: -127 (0x81); 0.5 x 128 + 0.5 = 64.
    {"V8U8", D3DFMT_V8U8, 2, {-1, 0.5f, 0, 1}, 0x4081},
    {"V8U8 at +1 keeps its sign", D3DFMT_V8U8, 2, {1, 1, 0, 1}, 0x7F7F},
    // U: -8 + 0.5 -> -7 (0b11001); V: 4.5 -> 4; L: 63.
    {"L6V5U5", D3DFMT_L6V5U5, 2, {-0.5f, 0.25f, 0, 1}, 0xFC99},
    {"X8L8V8U8 writes X as 0", D3DFMT_X8L8V8U8, 4, {0, 0, 0, 0.5f}, 0x00800000},
    // Q: -64 + 0.5 -> -63 (0xC1).
    {"Q8W8V8U8", D3DFMT_Q8W8V8U8, 4, {-1, 1, 0, -0.5f}, 0xC1007F81},
    // V: -16384 + 0.5 -> -16383 (0xC001).
    {"V16U16", D3DFMT_V16U16, 4, {0.5f, -0.5f, 0, 1}, 0xC0014000},
    // U10 = 256, V11 = -1023 (0x401), W11 = 1023.
    {"W11V11U10", D3DFMT_W11V11U10, 4, {0.5f, -1, 1, 1}, 0x7FF00500},
    {"A2W10V10U10", D3DFMT_A2W10V10U10, 4, {0, 0, 0, 1}, 0xC0000000},
};

TEST(FormatCodecWrite, IntermediateValuesBecomeStoredFields) {
    for (const WriteCase& c : kWriteCases) {
        EXPECT_EQ(WriteOnePixel(c.format, c.bytes, c.pixel), c.expected) << c.name;
    }
}

struct RoundTripCase {
    D3DFORMAT format;
    unsigned bytes;
    // Bits that carry a value (X bits excluded).
    uint64_t meaningful;
    // Signed formats hold their non-negative values exactly.
    uint64_t signBits;
};

TEST(FormatCodecRoundTrip, EveryStoredValueSurvivesReadAndWrite) {
    const RoundTripCase cases[] = {
        {D3DFMT_R5G6B5, 2, 0xFFFF, 0},
        {D3DFMT_X1R5G5B5, 2, 0x7FFF, 0},
        {D3DFMT_A1R5G5B5, 2, 0xFFFF, 0},
        {D3DFMT_A4R4G4B4, 2, 0xFFFF, 0},
        {D3DFMT_X4R4G4B4, 2, 0x0FFF, 0},
        {D3DFMT_R3G3B2, 1, 0xFF, 0},
        {D3DFMT_A8R3G3B2, 2, 0xFFFF, 0},
        {D3DFMT_A8, 1, 0xFF, 0},
        {D3DFMT_A8L8, 2, 0xFFFF, 0},
        {D3DFMT_A4L4, 1, 0xFF, 0},
        {D3DFMT_A2B10G10R10, 4, ~0u, 0},
        {D3DFMT_G16R16, 4, ~0u, 0},
        {D3DFMT_A8R8G8B8, 4, ~0u, 0},
        {D3DFMT_X8R8G8B8, 4, 0xFFFFFF, 0},
        {FMT_A16L16, 4, ~0u, 0},
        {D3DFMT_V8U8, 2, 0xFFFF, 0x8080},
        {D3DFMT_L6V5U5, 2, 0xFFFF, 0x0210},
        {D3DFMT_Q8W8V8U8, 4, ~0u, 0x80808080},
        {D3DFMT_W11V11U10, 4, ~0u, 0x80100200},
        {D3DFMT_A2W10V10U10, 4, ~0u, 0x20080200},
        {D3DFMT_R8G8B8, 3, 0xFFFFFF, 0},
        {D3DFMT_L8, 1, 0xFF, 0},
        {FMT_L16, 2, 0xFFFF, 0},
        {D3DFMT_V16U16, 4, ~0u, 0x80008000},
        {D3DFMT_X8L8V8U8, 4, 0xFFFFFF, 0x8080},
        {FMT_R16G16B16, 6, 0xFFFFFFFFFFFF, 0},
        {FMT_A16R16G16B16, 8, ~uint64_t(0), 0},
    };
    for (const RoundTripCase& c : cases) {
        // One row of 65536 stored values: every value of 8- and 16-bit formats, a spread of the
        // values of 32-bit ones.
        const UINT count = 65536;
        std::vector<BYTE> stored(size_t(count) * c.bytes);
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t v =
                (c.bytes <= 2 ? i : i * 0x9E3779B97F4A7C15) & c.meaningful & ~c.signBits;
            std::memcpy(&stored[i * c.bytes], &v, c.bytes);
        }
        const std::vector<FloatPixel> pixels =
            ReadRows(MakeView(c.format, stored.data(), count * c.bytes, count, 1));
        std::vector<BYTE> written(stored.size());
        WriteRows(MakeView(c.format, written.data(), count * c.bytes, count, 1), pixels);
        int failures = 0;
        for (size_t i = 0; i < count && failures < 3; ++i) {
            uint64_t before = 0;
            uint64_t after = 0;
            std::memcpy(&before, &stored[i * c.bytes], c.bytes);
            std::memcpy(&after, &written[i * c.bytes], c.bytes);
            if ((after & c.meaningful) != before) {
                ++failures;
                ADD_FAILURE() << "format " << c.format << " stored " << std::hex << before
                              << " came back as " << after;
            }
        }
    }
}

TEST(FormatCodecWrite, NonFiniteAndHugeValuesStayInTheirPixel) {
    // A row of three pixels whose middle one is out of range: its neighbours are stored exactly
    // and nothing is written past the row, in every packed-field and palette format.
    const float specials[4] = {INFINITY, -INFINITY, NAN, 3e9f};
    for (size_t i = 0; i < kFormatDescriptionCount; ++i) {
        const D3DFORMAT format = FormatDescriptionTable[i].format;
        const UINT bytes = FormatDescriptionTable[i].bitsPerPixel / 8;
        BYTE probe[8];
        SurfaceView probeView = MakeView(format, probe, 8, 1, 1);
        if (IsBlockOrPairFormat(format) || !CreateFormatCodec(probeView)) {
            continue;
        }
        for (float special : specials) {
            std::vector<BYTE> memory(3 * bytes + 8, 0xCD);
            const std::vector<FloatPixel> row = {
                {0, 0, 0, 0}, {special, special, special, special}, {0, 0, 0, 0}};
            WriteRows(MakeView(format, memory.data(), 3 * bytes, 3, 1), row);
            std::vector<BYTE> zero(bytes + 8, 0xCD);
            WriteRows(MakeView(format, zero.data(), bytes, 1, 1), {row[0]});
            EXPECT_EQ(0, std::memcmp(memory.data(), zero.data(), bytes)) << format;
            EXPECT_EQ(0, std::memcmp(memory.data() + 2 * bytes, zero.data(), bytes)) << format;
            for (size_t b = 3 * bytes; b < memory.size(); ++b) {
                EXPECT_EQ(memory[b], 0xCD) << format << " byte " << b;
            }
        }
    }
}

TEST(FormatCodecWrite, FiveBitChannelAtOneWithEachOffset) {
    // With dithering, pixel 0 of row 0 in slice 0 gets the offset 31/32: 31.97 truncated is 31;
    // without, 0.5: 31.5 truncated is 31.
    for (bool dither : {true, false}) {
        BYTE memory[2] = {};
        SurfaceView view = MakeView(D3DFMT_X1R5G5B5, memory, 2, 1, 1);
        view.dither = dither;
        const FloatPixel white = {1, 1, 1, 1};
        CreateFormatCodec(view)->WriteRow(0, 0, &white);
        EXPECT_EQ(memory[0] | memory[1] << 8, 0x7FFF) << "dither " << dither;
    }
}

TEST(FormatCodecWrite, TruncatesWhateverTheCallersRoundingModeAndRestoresIt) {
    // 100.2 + 0.5 = 100.7: truncated 100, where rounding to nearest or upward would give 101.
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD};
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        const uint64_t stored = WriteOnePixel(D3DFMT_A8, 1, {0, 0, 0, 100.2f / 255});
        const int after = std::fegetround();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, mode);
        EXPECT_EQ(stored, 100u) << "mode " << mode;
    }
}

struct KindCase {
    const char* name;
    D3DFORMAT source;
    D3DFORMAT destination;
    unsigned bytes;
    FloatPixel pixel;
    uint64_t expected;
};

TEST(FormatCodecKinds, RowsAreConvertedWhenSourceAndDestinationKindsDiffer) {
    const KindCase cases[] = {
        // Unsigned to signed colour: red and green x become (2x - 1) x 128 + 0.5 truncated;
        // 0 -> -127.5 -> -127 (0x81), 0.75 -> 64.5 -> 64 (0x40).
        {"unsigned to V8U8", D3DFMT_A8R8G8B8, D3DFMT_V8U8, 2, {0, 0.75f, 0, 0}, 0x4081},
        {"unsigned 0.5 and 1 to V8U8", D3DFMT_A8R8G8B8, D3DFMT_V8U8, 2, {0.5f, 1, 0, 0}, 0x7F00},
        // Alpha is not converted for signed colour: 0.5 -> L 128.
        {"unsigned to X8L8V8U8", D3DFMT_A8R8G8B8, D3DFMT_X8L8V8U8, 4, {1, 1, 0, 0.5f}, 0x00807F7F},
        // Unsigned to signed all: alpha 0 becomes -1 -> -127 (0x81).
        {"unsigned to Q8W8V8U8",
         D3DFMT_A8R8G8B8,
         D3DFMT_Q8W8V8U8,
         4,
         {0.5f, 0.5f, 0.5f, 0},
         0x81000000},
        // Signed colour to unsigned: -1 -> 0, 1 -> 1, 0 -> 0.5 (128); alpha copied.
        {"V8U8 to A8R8G8B8", D3DFMT_V8U8, D3DFMT_A8R8G8B8, 4, {-1, 1, 0, 1}, 0xFF00FF80},
        // Signed colour to signed all: only alpha changes, 0.75 -> 0.5 -> 64.5 -> 64 (0x40);
        // unconverted it would be 96 (0x60).
        {"V8U8 to Q8W8V8U8", D3DFMT_V8U8, D3DFMT_Q8W8V8U8, 4, {0, 0, 0, 0.75f}, 0x40000000},
        // Signed all to signed colour: alpha -1 -> 0.
        {"Q8W8V8U8 to X8L8V8U8", D3DFMT_Q8W8V8U8, D3DFMT_X8L8V8U8, 4, {0, 0, 0, -1}, 0x00000000},
    };
    for (const KindCase& c : cases) {
        BYTE memory[8];
        std::memset(memory, 0xFF, sizeof(memory));
        std::unique_ptr<FormatCodec> codec =
            CreateFormatCodec(MakeView(c.destination, memory, 8, 1, 1));
        ASSERT_TRUE(codec) << c.name;
        ASSERT_TRUE(codec->PairWithSource(NumericKindOf(c.source))) << c.name;
        codec->WriteRow(0, 0, &c.pixel);
        uint64_t stored = 0;
        std::memcpy(&stored, memory, c.bytes);
        EXPECT_EQ(stored, c.expected) << c.name;
    }
}

TEST(FormatCodecKinds, KindOfEachFamily) {
    EXPECT_EQ(NumericKindOf(D3DFMT_A8R8G8B8), NumericKind::Unsigned);
    EXPECT_EQ(NumericKindOf(D3DFMT_DXT5), NumericKind::Unsigned);
    EXPECT_EQ(NumericKindOf(D3DFMT_V8U8), NumericKind::SignedColor);
    EXPECT_EQ(NumericKindOf(D3DFMT_A2W10V10U10), NumericKind::SignedColor);
    EXPECT_EQ(NumericKindOf(D3DFMT_Q8W8V8U8), NumericKind::SignedAll);
}

TEST(FormatCodecCreate, FormatsWithoutACodec) {
    BYTE memory[8] = {};
    const D3DFORMAT none[] = {D3DFMT_D32,   D3DFMT_D24S8,   D3DFMT_D16,
                              D3DFMT_D15S1, D3DFMT_UNKNOWN, static_cast<D3DFORMAT>(0x4D4D4D4D)};
    for (D3DFORMAT format : none) {
        EXPECT_FALSE(CreateFormatCodec(MakeView(format, memory, 8, 1, 1))) << format;
    }
    EXPECT_TRUE(CreateFormatCodec(MakeView(D3DFMT_D16_LOCKABLE, memory, 8, 1, 1)));
}

TEST(FormatCodecBox, RowsAreAddressedFromTheBoxOrigin) {
    // 4 x 3 pixels of R8G8B8A8 whose red byte is 16 x row + column.
    BYTE memory[3][16] = {};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            memory[y][4 * x + 2] = BYTE(16 * y + x);
        }
    }
    SurfaceView view = MakeView(D3DFMT_X8R8G8B8, &memory[0][0], 16, 4, 3);
    view.box = {1, 1, 3, 3, 0, 1};
    const std::vector<FloatPixel> pixels = ReadRows(view);
    ASSERT_EQ(pixels.size(), 4u);
    const int expected[4] = {0x11, 0x12, 0x21, 0x22};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(pixels[i].r, expected[i] / 255.0f) << i;
    }
}

TEST(FormatCodecBox, SlicesAreAddressedThroughTheSlicePitch) {
    // Three slices of 2 x 2 L8 pixels; each pixel holds 16 x slice + 4 x row + column. The box
    // takes slices 1 and 2, row 1, column 1.
    BYTE memory[3][4];
    for (int z = 0; z < 3; ++z) {
        for (int i = 0; i < 4; ++i) {
            memory[z][i] = BYTE(16 * z + 4 * (i / 2) + i % 2);
        }
    }
    SurfaceView view = MakeView(D3DFMT_L8, &memory[0][0], 2, 2, 2);
    view.slicePitch = 4;
    view.extent.back = 3;
    view.box = {1, 1, 2, 2, 1, 3};
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(view);
    ASSERT_EQ(codec->Depth(), 2u);
    FloatPixel pixel;
    codec->ReadRow(0, 1, &pixel);
    EXPECT_FLOAT_EQ(pixel.r, (16 * 2 + 4 + 1) / 255.0f);
    const FloatPixel white = {1, 1, 1, 1};
    codec->WriteRow(0, 0, &white);
    EXPECT_EQ(memory[1][3], 255);
    EXPECT_EQ(memory[1][2], 16 + 4);
}

TEST(PaletteCodec, ReadsEntriesAndWritesTheNearestLowestIndex) {
    // Green everywhere except four reds; entries 10 and 20 are the same red, so they are equally
    // near to any pixel, in any precision.
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = {0, 255, 0, 255};
    }
    palette[3] = {3, 0, 0, 255};
    palette[10] = {20, 0, 0, 255};
    palette[20] = {20, 0, 0, 255};
    palette[200] = {200, 0, 0, 255};
    BYTE memory[4] = {3, 20, 0, 0};
    SurfaceView view = MakeView(D3DFMT_P8, memory, 4, 2, 1);
    view.palette = palette;
    const std::vector<FloatPixel> read = ReadRows(view);
    ExpectPixelNear(read[0], {3 * k1_255, 0, 0, 1}, 1e-6f, "entry 3");
    ExpectPixelNear(read[1], {20 * k1_255, 0, 0, 1}, 1e-6f, "entry 20");

    // Red 18/255 lies nearest to the tied entries 10 and 20: the lower index wins.
    WriteRows(view, {{18 * k1_255, 0, 0, 1}, {200 * k1_255, 0, 0, 1}});
    EXPECT_EQ(memory[0], 10);
    EXPECT_EQ(memory[1], 200);
}

TEST(PaletteCodec, P8MatchesAlphaAndA8P8StoresItApart) {
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = {255, 255, 255, 255};
    }
    palette[1] = {255, 255, 255, 0};
    const FloatPixel transparentWhite = {1, 1, 1, 0};

    BYTE p8[1] = {0xAA};
    SurfaceView view = MakeView(D3DFMT_P8, p8, 1, 1, 1);
    view.palette = palette;
    WriteRows(view, {transparentWhite});
    EXPECT_EQ(p8[0], 1) << "P8 matches over four channels";

    BYTE a8p8[2] = {0xAA, 0xAA};
    view = MakeView(D3DFMT_A8P8, a8p8, 2, 1, 1);
    view.palette = palette;
    WriteRows(view, {{1, 1, 1, 0.5f}});
    EXPECT_EQ(a8p8[0], 0) << "A8P8 matches colour only";
    EXPECT_EQ(a8p8[1], 128) << "A8P8 stores alpha";
    const std::vector<FloatPixel> read = ReadRows(view);
    ExpectPixelNear(read[0], {1, 1, 1, 128 * k1_255}, 1e-6f, "A8P8 read");
}

TEST(PaletteCodec, WithoutAPaletteEveryEntryIsOpaqueWhite) {
    BYTE memory[1] = {77};
    const std::vector<FloatPixel> read = ReadRows(MakeView(D3DFMT_P8, memory, 1, 1, 1));
    ExpectPixelNear(read[0], {1, 1, 1, 1}, 0, "entry 77");
}

TEST(YuvCodec, ReadsVideoRangePairs) {
    // YUY2: Y0 U Y1 V. Y0 = 235 (white), Y1 = 16 (black), neutral chroma.
    BYTE yuy2[4] = {235, 128, 16, 128};
    const std::vector<FloatPixel> pixels = ReadRows(MakeView(D3DFMT_YUY2, yuy2, 4, 2, 1));
    const float white = 219 * 0.00456621f;
    ExpectPixelNear(pixels[0], {white, white, white, 1}, 1e-6f, "Y 235");
    ExpectPixelNear(pixels[1], {0, 0, 0, 1}, 0, "Y 16");

    // UYVY: U Y0 V Y1; strong red chroma is clamped to 1.
    BYTE uyvy[4] = {128, 126, 255, 126};
    const std::vector<FloatPixel> red = ReadRows(MakeView(D3DFMT_UYVY, uyvy, 4, 2, 1));
    const float y = 110 * 0.00456621f;
    const float expected[3] = {std::min(1.0f, y + 127 * 0.00625893f), y - 127 * 0.00318811f, y};
    ExpectPixelNear(red[1], {expected[0], expected[1], expected[2], 1}, 1e-6f, "UYVY red");
}

struct ChromaCase {
    BYTE u, v;
};

// Blue difference U and red difference V on each side of 128, alone and together, for a mid
// luma: each channel takes its own share of each, as the conversion's constants say.
TEST(YuvCodec, ReadsBothChromaDifferences) {
    const ChromaCase cases[] = {{160, 128}, {96, 128}, {128, 160}, {128, 96}, {150, 100}};
    for (const ChromaCase& c : cases) {
        BYTE yuy2[4] = {126, c.u, 126, c.v};
        const std::vector<FloatPixel> pixels = ReadRows(MakeView(D3DFMT_YUY2, yuy2, 4, 2, 1));
        const float y = 110 * 0.00456621f;
        const float u = float(c.u) - 128, v = float(c.v) - 128;
        const FloatPixel expected = {y + v * 0.00625893f, y - u * 0.00153632f - v * 0.00318811f,
                                     y + u * 0.00791071f, 1};
        const std::string what = "U " + std::to_string(c.u) + " V " + std::to_string(c.v);
        ExpectPixelNear(pixels[0], expected, 1e-6f, what.c_str());
        ExpectPixelNear(pixels[1], expected, 1e-6f, what.c_str());

        BYTE uyvy[4] = {c.u, 126, c.v, 126};
        const std::vector<FloatPixel> swapped = ReadRows(MakeView(D3DFMT_UYVY, uyvy, 4, 2, 1));
        ExpectPixelNear(swapped[1], expected, 1e-6f, ("UYVY " + what).c_str());
    }
}

TEST(YuvCodec, WritesPairsWithTheFirstPixelsChroma) {
    // Pixel 0 is white, pixel 1 blue: luma from each, chroma from pixel 0 only (neutral).
    BYTE yuy2[4] = {};
    WriteRows(MakeView(D3DFMT_YUY2, yuy2, 4, 2, 1), {{1, 1, 1, 1}, {0, 0, 1, 1}});
    // 16 + 219 = 235; 16 + 24.966 + 0.5 = 41.47 -> 41; chroma 128 + 0.5 -> 128.
    const BYTE expected[4] = {235, 128, 41, 128};
    EXPECT_EQ(0, std::memcmp(yuy2, expected, 4));

    BYTE uyvy[4] = {};
    WriteRows(MakeView(D3DFMT_UYVY, uyvy, 4, 2, 1), {{0, 0, 0, 1}, {1, 1, 1, 1}});
    const BYTE expectedUyvy[4] = {128, 16, 128, 235};
    EXPECT_EQ(0, std::memcmp(uyvy, expectedUyvy, 4));
}

TEST(YuvCodec, OddBoxEdgesKeepTheOtherHalfOfTheirPairs) {
    // Three pairs; the box covers pixels 1..4, so pixels 0 and 5 are read back and rewritten.
    BYTE memory[12] = {60, 128, 70, 128, 80, 128, 90, 128, 100, 128, 110, 128};
    SurfaceView view = MakeView(D3DFMT_YUY2, memory, 12, 6, 1);
    view.box = {1, 0, 5, 1, 0, 1};
    std::vector<FloatPixel> grey(4, FloatPixel{0.6f, 0.6f, 0.6f, 1});
    WriteRows(view, grey);
    // 16 + 131.4 + 0.5 -> 147 for grey 0.6.
    const BYTE expected[12] = {60, 128, 147, 128, 147, 128, 147, 128, 147, 128, 110, 128};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(memory[i], expected[i], i == 0 || i == 10 ? 1 : 0) << "byte " << i;
    }
}

TEST(ColorKey, MatchingPixelsBecomeTransparentBlack) {
    // X8R8G8B8 pixels: black (the key with alpha 1), near-black, white.
    const uint32_t stored[3] = {0x00000000, 0x00000001, 0x00FFFFFF};
    BYTE memory[12];
    std::memcpy(memory, stored, sizeof(memory));
    SurfaceView view = MakeView(D3DFMT_X8R8G8B8, memory, 12, 3, 1);
    view.colorKey = 0xFF000000;
    const std::vector<FloatPixel> pixels = ReadRows(view);
    ExpectPixelNear(pixels[0], {0, 0, 0, 0}, 0, "black keyed");
    ExpectPixelNear(pixels[1], {0, 0, k1_255, 1}, 1e-6f, "near-black kept");
    ExpectPixelNear(pixels[2], {1, 1, 1, 1}, 0, "white kept");

    // Written to A8R8G8B8 the keyed pixel is 0x00000000 and the others get alpha 255.
    BYTE out[12];
    WriteRows(MakeView(D3DFMT_A8R8G8B8, out, 12, 3, 1), pixels);
    uint32_t written[3];
    std::memcpy(written, out, sizeof(written));
    EXPECT_EQ(written[0], 0x00000000u);
    EXPECT_EQ(written[1], 0xFF000001u);
    EXPECT_EQ(written[2], 0xFFFFFFFFu);
}

TEST(ColorKey, KeyIsQuantizedThroughTheSourceFormat) {
    // Key 0xFF080808 in R5G6B5: red 8/255 x 31 + 0.5 -> 1, green 8/255 x 63 + 0.5 -> 2, blue 1:
    // stored 0x0841. That pixel is keyed; its neighbours 0x0821 and 0x0842 are not.
    const uint16_t stored[3] = {0x0841, 0x0821, 0x0842};
    BYTE memory[6];
    std::memcpy(memory, stored, sizeof(memory));
    SurfaceView view = MakeView(D3DFMT_R5G6B5, memory, 6, 3, 1);
    view.colorKey = 0xFF080808;
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(view);
    ASSERT_TRUE(codec->HasColorKey());
    ExpectPixelNear(codec->ColorKey(), {1 / 31.0f, 2 / 63.0f, 1 / 31.0f, 1}, 1e-7f, "key");
    FloatPixel pixels[3];
    codec->ReadRow(0, 0, pixels);
    ExpectPixelNear(pixels[0], {0, 0, 0, 0}, 0, "keyed");
    EXPECT_NE(pixels[1].a, 0);
    EXPECT_NE(pixels[2].a, 0);
}

TEST(ColorKey, SignedSourcesHoldTheKeyInTheirOwnKind) {
    // Key 0xFF808080 is 128/255 per colour channel; in V8U8 that is 2x - 1 = 0.0039, stored as
    // 0.0039 x 128 + 0.5 -> 1 in U and V.
    const uint16_t stored[2] = {0x0101, 0x0100};
    BYTE memory[4];
    std::memcpy(memory, stored, sizeof(memory));
    SurfaceView view = MakeView(D3DFMT_V8U8, memory, 4, 2, 1);
    view.colorKey = 0xFF808080;
    const std::vector<FloatPixel> pixels = ReadRows(view);
    ExpectPixelNear(pixels[0], {0, 0, 0, 0}, 0, "keyed");
    ExpectPixelNear(pixels[1], {0, 1 / 128.0f, 0, 1}, 1e-6f, "kept");
}

} // namespace
