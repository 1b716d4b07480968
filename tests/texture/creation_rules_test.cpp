// The platform-free rules of texture creation: standard formats, the format distance, the
// closest-format search over a given set of available formats, and the size and level rules.
// Expected values are worked out by hand from the rules in each row's comment.
#include "texture/creation/format_search.h"
#include "texture/creation/texture_size_rules.h"
#include "texture/source_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// ToStandardFormat: the four private wide formats map to 8-bit ones, every other code stays.
struct StandardCase {
    D3DFORMAT in;
    D3DFORMAT out;
};
const StandardCase kStandardCases[] = {
    {FMT_L16, D3DFMT_L8},
    {FMT_A16L16, D3DFMT_A8L8},
    {FMT_R16G16B16, D3DFMT_R8G8B8},
    {FMT_A16R16G16B16, D3DFMT_A8R8G8B8},
    {D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
    {D3DFMT_P8, D3DFMT_P8},
    {D3DFMT_L8, D3DFMT_L8},
    {D3DFMT_DXT5, D3DFMT_DXT5},
    {D3DFMT_R8G8B8, D3DFMT_R8G8B8},
    {static_cast<D3DFORMAT>(0x12345678), static_cast<D3DFORMAT>(0x12345678)},
};

TEST(StandardFormat, WideFormatsBecomeEightBitAndOthersStay) {
    for (const StandardCase& c : kStandardCases) {
        EXPECT_EQ(ToStandardFormat(c.in), c.out) << "format " << c.in;
    }
}

FormatDescription Described(FormatFamily family, std::initializer_list<UINT> channels,
                            UINT bits = 32) {
    FormatDescription description = {D3DFMT_UNKNOWN, family, bits, {}, false};
    std::copy(channels.begin(), channels.end(), description.channelBits);
    return description;
}

struct DistanceCase {
    const char* what;
    FormatDescription wanted;
    D3DFORMAT candidate;
    uint32_t distance;
};

const DistanceCase kDistanceCases[] = {
    {"same channels", FindFormatDescription(D3DFMT_A8R8G8B8), D3DFMT_A8R8G8B8, 0},
    // The candidate adds an 8-bit alpha that the wanted format lacks: one extra channel.
    {"extra alpha", FindFormatDescription(D3DFMT_R8G8B8), D3DFMT_A8R8G8B8, 0x100},
    // Alpha is dropped: one dropped channel.
    {"dropped alpha", FindFormatDescription(D3DFMT_A8R8G8B8), D3DFMT_X8R8G8B8, 0x1000000},
    // Four channels each lose 4 bits.
    {"lost precision", FindFormatDescription(D3DFMT_A8R8G8B8), D3DFMT_A4R4G4B4, 16u << 16},
    // Red, green, blue gain 3, 2 and 3 bits.
    {"extra precision", FindFormatDescription(D3DFMT_R5G6B5), D3DFMT_X8R8G8B8, 8},
    // Alpha loses 7 bits, red 3, green 2, blue 3.
    {"block format", FindFormatDescription(D3DFMT_A8R8G8B8), D3DFMT_DXT1, 15u << 16},
    // Equal 1-bit alpha; the colour channels 8 -> 5/6/5 lose 3 + 2 + 3 bits.
    {"mixed", Described(FormatFamily::Rgb, {0, 1, 8, 8, 8}), D3DFMT_DXT1 /* 1/5/6/5 */, 8u << 16},
    // An 8-bit alpha where 1 bit was asked for.
    {"alpha key search", Described(FormatFamily::Rgb, {0, 1, 8, 8, 8}), D3DFMT_A8R8G8B8, 7},
    // Every wanted channel dropped: unusable.
    {"only channel dropped", FindFormatDescription(D3DFMT_A8), D3DFMT_R5G6B5, kUnusableDistance},
    // Red, green and blue dropped (A8's extra alpha does not help): unusable.
    {"every colour dropped", Described(FormatFamily::Rgb, {0, 0, 8, 8, 8}), D3DFMT_A8,
     kUnusableDistance},
    // One of three dropped is usable: blue dropped, red and green gain 8 bits each.
    {"green and red only", Described(FormatFamily::Rgb, {0, 0, 8, 8, 8}), D3DFMT_G16R16,
     0x1000000 + 8 + 8},
    // Families: luminance may become RGB, RGB may not become luminance.
    {"luminance to rgb", FindFormatDescription(D3DFMT_L8), D3DFMT_X8R8G8B8, 0},
    {"rgb to luminance", FindFormatDescription(D3DFMT_X8R8G8B8), D3DFMT_L8, kUnusableDistance},
    {"palette to rgb", FindFormatDescription(D3DFMT_P8), D3DFMT_A8R8G8B8, 0},
    {"palette to palette", FindFormatDescription(D3DFMT_P8), D3DFMT_A8P8, 0},
    {"rgb to palette", FindFormatDescription(D3DFMT_A8R8G8B8), D3DFMT_P8, kUnusableDistance},
    {"bump to bump", FindFormatDescription(D3DFMT_V8U8), D3DFMT_V16U16, 16},
    {"bump to rgb", FindFormatDescription(D3DFMT_V8U8), D3DFMT_A8R8G8B8, kUnusableDistance},
    {"depth to depth", FindFormatDescription(D3DFMT_D16), D3DFMT_D24S8, 0x100 + 8},
    {"depth to rgb", FindFormatDescription(D3DFMT_D16), D3DFMT_R5G6B5, kUnusableDistance},
    {"rgb to depth", FindFormatDescription(D3DFMT_R5G6B5), D3DFMT_D16, kUnusableDistance},
};

TEST(FormatDistance, CountsDroppedLostAndExtraChannels) {
    for (const DistanceCase& c : kDistanceCases) {
        EXPECT_EQ(FormatDistance(c.wanted, FindFormatDescription(c.candidate)), c.distance)
            << c.what;
    }
}

// The search with only the listed formats available.
D3DFORMAT ChooseAmong(const FormatDescription& wanted, std::vector<D3DFORMAT> available) {
    return ChooseClosestFormat(wanted, [&](D3DFORMAT format) {
        return std::find(available.begin(), available.end(), format) != available.end();
    });
}

// Every format of the table but the listed ones.
std::vector<D3DFORMAT> AllBut(std::initializer_list<D3DFORMAT> excluded) {
    std::vector<D3DFORMAT> formats;
    for (const FormatDescription& row : FormatDescriptionTable) {
        if (std::find(excluded.begin(), excluded.end(), row.format) == excluded.end()) {
            formats.push_back(row.format);
        }
    }
    return formats;
}

struct SearchCase {
    const char* what;
    FormatDescription wanted;
    std::vector<D3DFORMAT> available;
    D3DFORMAT chosen;
};

TEST(ClosestFormat, WalksTheTableForTheBestAvailableRow) {
    const SearchCase cases[] = {
        // R8G8B8 is not a candidate, but asked for by name it ends the search.
        {"exact non-candidate", FindFormatDescription(D3DFMT_R8G8B8), AllBut({}), D3DFMT_R8G8B8},
        {"exact DXT5", FindFormatDescription(D3DFMT_DXT5), AllBut({}), D3DFMT_DXT5},
        // Without R8G8B8: X8R8G8B8 (0) beats A8R8G8B8 (extra alpha, 0x100).
        {"nearest of R8G8B8", FindFormatDescription(D3DFMT_R8G8B8), AllBut({D3DFMT_R8G8B8}),
         D3DFMT_X8R8G8B8},
        // Dropping alpha (0x1000000) costs more than 4 bits lost in each channel (0x100000).
        {"keep the alpha",
         FindFormatDescription(D3DFMT_A8R8G8B8),
         {D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4},
         D3DFMT_A4R4G4B4},
        // An extra channel (0x100) costs less than lost precision (R5G6B5: 8 << 16).
        {"extra channel over lost bits",
         FindFormatDescription(D3DFMT_X8R8G8B8),
         {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8},
         D3DFMT_A8R8G8B8},
        // R5G6B5 loses 3 + 2 + 3 bits, X1R5G5B5 3 + 3 + 3.
        {"least lost precision",
         FindFormatDescription(D3DFMT_X8R8G8B8),
         {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5},
         D3DFMT_R5G6B5},
        // A luminance description without a code: X8R8G8B8 and L8 both score 0; L8 has fewer
        // bits per pixel although it comes later in the table.
        {"fewer bits break a tie", Described(FormatFamily::Luminance, {0, 0, 8, 8, 8}), AllBut({}),
         D3DFMT_L8},
        // D24S8 and D24X4S4 both add a stencil channel (0x100) in 32 bits: the earlier row stays.
        {"earlier row breaks a full tie",
         Described(FormatFamily::DepthStencil, {0, 0, 0, 0, 24}),
         {D3DFMT_D24X4S4, D3DFMT_D24S8},
         D3DFMT_D24S8},
        {"nothing available", FindFormatDescription(D3DFMT_A8R8G8B8), {}, D3DFMT_UNKNOWN},
        {"only unusable families",
         FindFormatDescription(D3DFMT_V8U8),
         {D3DFMT_A8R8G8B8, D3DFMT_L8},
         D3DFMT_UNKNOWN},
        // Non-candidate rows are never chosen unless asked for by name.
        {"non-candidates only",
         FindFormatDescription(D3DFMT_A8R8G8B8),
         {D3DFMT_DXT5, D3DFMT_R8G8B8},
         D3DFMT_UNKNOWN},
        // The default row (unknown code): A8R8G8B8.
        {"unknown format", FindFormatDescription(D3DFMT_UNKNOWN), AllBut({}), D3DFMT_A8R8G8B8},
        // The colour-key search: R8G8B8's channels with a 1-bit alpha.
        {"key alpha", Described(FormatFamily::Rgb, {0, 1, 8, 8, 8}), AllBut({}), D3DFMT_A8R8G8B8},
        // P8 unavailable: A8P8 (palette, 0, 16 bits) beats A8R8G8B8 (0, 32 bits); without it
        // the palette family may still become RGB.
        {"palette", FindFormatDescription(D3DFMT_P8), AllBut({D3DFMT_P8}), D3DFMT_A8P8},
        {"palette to rgb", FindFormatDescription(D3DFMT_P8), AllBut({D3DFMT_P8, D3DFMT_A8P8}),
         D3DFMT_A8R8G8B8},
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(ChooseAmong(c.wanted, c.available), c.chosen) << c.what;
    }
}

// What the size rules are given of a device.
TextureDeviceLimits Device(DWORD caps, DWORD maxSide = 4096, DWORD aspect = 0,
                           DWORD maxVolume = 256) {
    TextureDeviceLimits limits;
    limits.textureCaps = caps;
    limits.maxTextureWidth = maxSide;
    limits.maxTextureHeight = maxSide;
    limits.maxVolumeExtent = maxVolume;
    limits.maxTextureAspectRatio = aspect;
    return limits;
}

constexpr DWORD kMips = kTextureCapsMipMap | kTextureCapsMipCubeMap | kTextureCapsMipVolumeMap;
constexpr UINT kDef = D3DX_DEFAULT;

struct ShapeCase {
    const char* what;
    bool deviceChecks;
    TextureDeviceLimits limits;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    TextureShape in;
    TextureShape out;
};

TEST(TextureShape, SettlesSizesAndLevels) {
    const D3DRESOURCETYPE plain = D3DRTYPE_TEXTURE;
    const D3DRESOURCETYPE cube = D3DRTYPE_CUBETEXTURE;
    const D3DRESOURCETYPE volume = D3DRTYPE_VOLUMETEXTURE;
    const D3DFORMAT argb = D3DFMT_A8R8G8B8;
    const ShapeCase cases[] = {
        // 1000 x 700 rounds up to 1024 x 1024: 11 levels.
        {"pow2 device",
         true,
         Device(kTextureCapsPow2 | kMips, 2048),
         plain,
         argb,
         {1000, 700, 1, kDef},
         {1024, 1024, 1, 11}},
        // Conditional non-powers of two: the size stays, one level.
        {"nonpow2 conditional",
         true,
         Device(kTextureCapsNonPow2Conditional | kMips),
         plain,
         argb,
         {1000, 700, 1, kDef},
         {1000, 700, 1, 1}},
        {"nonpow2 conditional, powers",
         true,
         Device(kTextureCapsNonPow2Conditional | kMips),
         plain,
         argb,
         {1024, 512, 1, kDef},
         {1024, 512, 1, 11}},
        // The picture of the scene: 1920 x 1080 on a POW2 device is 2048 x 2048, 12 levels.
        {"scene picture",
         true,
         Device(kTextureCapsPow2 | kMips, 2048),
         plain,
         argb,
         {1920, 1080, 1, 0},
         {2048, 2048, 1, 12}},
        // No size rules at all: the size stays, full chain of bit length 11 (1920).
        {"free device",
         true,
         Device(kMips),
         plain,
         argb,
         {1920, 1080, 1, kDef},
         {1920, 1080, 1, 11}},
        {"width only", true, Device(kMips), plain, argb, {300, kDef, 1, kDef}, {300, 300, 1, 9}},
        {"height only", true, Device(kMips), plain, argb, {kDef, 40, 1, kDef}, {40, 40, 1, 6}},
        {"neither", true, Device(kMips), plain, argb, {kDef, kDef, kDef, kDef}, {256, 256, 1, 9}},
        {"zero sizes", true, Device(kMips), plain, argb, {0, 0, 0, 0}, {1, 1, 1, 1}},
        // Clamped to the maximum before rounding: 1920 -> 1000 -> 1024, above the maximum.
        {"clamp then round",
         true,
         Device(kTextureCapsPow2 | kMips, 1000),
         plain,
         argb,
         {1920, 600, 1, kDef},
         {1024, 1024, 1, 11}},
        {"clamp only",
         true,
         Device(kMips, 1000),
         plain,
         argb,
         {1920, 600, 1, kDef},
         {1000, 600, 1, 10}},
        // Square only: the aspect limit is 1, so 512 x 128 -> 128 x 128.
        {"square only",
         true,
         Device(kTextureCapsSquareOnly | kMips),
         plain,
         argb,
         {512, 128, 1, kDef},
         {128, 128, 1, 8}},
        // Aspect 2: width to at most 2 x 128, then height to at most 2 x 256.
        {"aspect 2",
         true,
         Device(kMips, 4096, 2),
         plain,
         argb,
         {512, 128, 1, kDef},
         {256, 128, 1, 9}},
        {"aspect 2, tall",
         true,
         Device(kMips, 4096, 2),
         plain,
         argb,
         {64, 512, 1, kDef},
         {64, 128, 1, 8}},
        // A ratio times a side beyond 32 bits must not wrap (2^31 x 2 would be 0).
        {"huge aspect",
         true,
         Device(kMips, 4096, 0x80000000u),
         plain,
         argb,
         {1000, 2, 1, kDef},
         {1000, 2, 1, 10}},
        // Cubes are square, take the cube power-of-two bit, and ignore the aspect limit.
        {"cube square",
         true,
         Device(kMips, 4096, 1),
         cube,
         argb,
         {100, 300, 1, kDef},
         {300, 300, 1, 9}},
        {"cube pow2",
         true,
         Device(kTextureCapsCubeMapPow2 | kMips),
         cube,
         argb,
         {100, 300, 1, kDef},
         {512, 512, 1, 10}},
        {"plain bit does not round cubes",
         true,
         Device(kTextureCapsPow2 | kMips),
         cube,
         argb,
         {300, 300, 1, kDef},
         {300, 300, 1, 9}},
        // Volumes: every side clamped to the volume extent, depth counts for the chain.
        {"volume clamp",
         true,
         Device(kMips, 4096, 0, 64),
         volume,
         argb,
         {100, 20, 300, kDef},
         {64, 20, 64, 7}},
        {"volume pow2",
         true,
         Device(kTextureCapsVolumeMapPow2 | kMips),
         volume,
         argb,
         {5, 3, 9, kDef},
         {8, 4, 16, 5}},
        {"volume nonpow2 depth",
         true,
         Device(kTextureCapsNonPow2Conditional | kMips),
         volume,
         argb,
         {8, 8, 3, kDef},
         {8, 8, 3, 1}},
        // DXT sizes rounded up to whole blocks: 6 x 4 -> 8 x 4, 4 levels.
        {"dxt blocks", true, Device(kMips), plain, D3DFMT_DXT5, {6, 4, 1, kDef}, {8, 4, 1, 4}},
        {"dxt1 blocks", true, Device(kMips), plain, D3DFMT_DXT1, {1, 9, 1, kDef}, {4, 12, 1, 4}},
        {"no blocks for argb", true, Device(kMips), plain, argb, {6, 4, 1, kDef}, {6, 4, 1, 3}},
        // Level requests: larger than the chain gives the chain; smaller is kept.
        {"too many levels", true, Device(kMips), plain, argb, {64, 64, 1, 20}, {64, 64, 1, 7}},
        {"three levels", true, Device(kMips), plain, argb, {512, 128, 1, 3}, {512, 128, 1, 3}},
        // Without the mip bit of the type: one level.
        {"no mip caps", true, Device(0), plain, argb, {64, 64, 1, kDef}, {64, 64, 1, 1}},
        {"no cube mips",
         true,
         Device(kTextureCapsMipMap),
         cube,
         argb,
         {64, 64, 1, kDef},
         {64, 64, 1, 1}},
        // No device checks: no clamp, no rounding, full chain even for odd sizes.
        {"pool 3", false, Device(0, 16), plain, argb, {1000, 700, 1, kDef}, {1000, 700, 1, 10}},
    };
    for (const ShapeCase& c : cases) {
        TextureShape shape = c.in;
        ASSERT_TRUE(
            SettleTextureShape(c.deviceChecks ? &c.limits : nullptr, c.type, c.format, &shape))
            << c.what;
        EXPECT_EQ(shape.width, c.out.width) << c.what;
        EXPECT_EQ(shape.height, c.out.height) << c.what;
        EXPECT_EQ(shape.depth, c.out.depth) << c.what;
        EXPECT_EQ(shape.mipLevels, c.out.mipLevels) << c.what;
    }
}

// Sizes whose rounding leaves 32 bits are refused instead of wrapping to a tiny texture.
TEST(TextureShape, RefusesRoundingBeyondThirtyTwoBits) {
    const TextureDeviceLimits pow2 = Device(kTextureCapsPow2 | kMips, 0xFFFFFFFFu);
    TextureShape wide = {0x80000001u, 4, 1, kDef};
    EXPECT_FALSE(SettleTextureShape(&pow2, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, &wide));
    TextureShape block = {0xFFFFFFFEu, 4, 1, kDef};
    EXPECT_FALSE(SettleTextureShape(nullptr, D3DRTYPE_TEXTURE, D3DFMT_DXT1, &block));
    // The largest power of two still fits.
    TextureShape largest = {0x80000000u, 4, 1, kDef};
    ASSERT_TRUE(SettleTextureShape(&pow2, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, &largest));
    EXPECT_EQ(largest.width, 0x80000000u);
    EXPECT_EQ(largest.mipLevels, 32u);
}

} // namespace
