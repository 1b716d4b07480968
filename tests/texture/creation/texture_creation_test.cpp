// Texture creation through the published entry points on the stand-in device: sizes and levels
// for the device's caps, formats chosen from the picture, palettes and colour keys, cubes,
// staging through the default pool, and failures that leave nothing behind.
#include "texture/creation/texture_from_memory.h"
#include "texture/d3dx_texture.h"

#include "tests/texture/creation/creation_device.h"
#include "tests/texture/creation/picture_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::CreationDevice;
using fixtures::LevelStore;

constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
constexpr UINT kDef = D3DX_DEFAULT;

// A pointer that no call may write: a failing creation must leave it as it was.
IDirect3DTexture8* const kUntouched = reinterpret_cast<IDirect3DTexture8*>(0x5A5A5A5A);

// The arguments of a creation call that a test changes from the scene's defaults.
struct Request {
    UINT width = kDef;
    UINT height = kDef;
    UINT mipLevels = kDef;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD filter = D3DX_FILTER_POINT;
    DWORD mipFilter = D3DX_FILTER_POINT;
    D3DCOLOR colorKey = 0;
    D3DXIMAGE_INFO* info = nullptr;
    PALETTEENTRY* palette = nullptr;
};

HRESULT Create(IDirect3DDevice8* device, const Bytes& file, const Request& r,
               IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(
        device, file.data(), UINT(file.size()), r.width, r.height, r.mipLevels, r.usage, r.format,
        r.pool, r.filter, r.mipFilter, r.colorKey, r.info, r.palette, texture);
}

HRESULT CreateCube(IDirect3DDevice8* device, const Bytes& file, const Request& r,
                   IDirect3DCubeTexture8** texture) {
    return D3DXCreateCubeTextureFromFileInMemoryEx(
        device, file.data(), UINT(file.size()), r.width, r.mipLevels, r.usage, r.format, r.pool,
        r.filter, r.mipFilter, r.colorKey, r.info, r.palette, texture);
}

// The caller's one reference, given back at the end of the test.
template <typename Texture> struct Held {
    Texture* texture = nullptr;
    ~Held() {
        if (texture != nullptr) {
            texture->Release();
        }
    }
};

D3DSURFACE_DESC LevelDesc(IDirect3DTexture8* texture, UINT level) {
    D3DSURFACE_DESC desc = {};
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
    return desc;
}

// Left half red, right half blue.
DWORD Halves(UINT width, UINT x) {
    return x < width / 2 ? kRed : kBlue;
}

struct ShapeCase {
    const char* what;
    DWORD textureCaps;
    DWORD maxSide;
    DWORD maxAspect;
    UINT imageWidth, imageHeight;
    Request request;
    UINT width, height, levels;
};

constexpr DWORD kPow2 = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP;
constexpr DWORD kNonPow2Conditional = D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_MIPMAP;
constexpr DWORD kFree = D3DPTEXTURECAPS_MIPMAP;

Request Levels(UINT mipLevels) {
    Request r;
    r.mipLevels = mipLevels;
    return r;
}

Request Sized(UINT width, UINT height) {
    Request r;
    r.width = width;
    r.height = height;
    return r;
}

// Sizes and levels as the device's caps allow, from a 24-bit picture of two halves.
TEST(TextureCreation, SizesAndLevelsFollowTheDevice) {
    const ShapeCase cases[] = {
        // 1000 x 700 rounds up to powers of two: 1024 x 1024, 11 levels.
        {"pow2", kPow2, 4096, 0, 1000, 700, Request(), 1024, 1024, 11},
        // Conditional non-powers of two: the picture's size, one level.
        {"nonpow2 conditional", kNonPow2Conditional, 4096, 0, 1000, 700, Request(), 1000, 700, 1},
        {"free sizes", kFree, 4096, 0, 100, 60, Request(), 100, 60, 7},
        {"square only", D3DPTEXTURECAPS_SQUAREONLY | kFree, 4096, 0, 64, 16, Request(), 16, 16, 5},
        {"aspect 2", kFree, 4096, 2, 64, 16, Request(), 32, 16, 6},
        {"largest side", kFree, 50, 0, 100, 60, Request(), 50, 50, 6},
        {"levels above the chain", kFree, 4096, 0, 16, 8, Levels(40), 16, 8, 5},
        {"three levels", kFree, 4096, 0, 16, 8, Levels(3), 16, 8, 3},
        {"asked size", kFree, 4096, 0, 16, 8, Sized(40, 20), 40, 20, 6},
        // The height left open is the picture's.
        {"asked width only", kFree, 4096, 0, 16, 8, Sized(12, kDef), 12, 8, 4},
        {"no mip caps", 0, 4096, 0, 16, 8, Request(), 16, 8, 1},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CreationDevice device;
        device.caps.TextureCaps = c.textureCaps;
        device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = c.maxSide;
        device.caps.MaxTextureAspectRatio = c.maxAspect;
        const UINT w = c.imageWidth;
        const Bytes file =
            fixtures::MakeBmp24(w, c.imageHeight, [w](UINT x, UINT) { return Halves(w, x); });
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, c.request, &made.texture), S_OK);
        EXPECT_EQ(made.texture->GetLevelCount(), c.levels);
        const D3DSURFACE_DESC desc = LevelDesc(made.texture, 0);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        // Whatever the stretch, level 0 keeps a red left edge and a blue right edge.
        standin::PixelStore& store = LevelStore(made.texture, 0);
        const UINT y = store.Height() / 2;
        EXPECT_EQ(store.Pixel(0, y) | 0xFF000000, kRed);
        EXPECT_EQ(store.Pixel(store.Width() - 1, y) | 0xFF000000, kBlue);
    }
}

// Without a stretch level 0 is the picture itself, pixel for pixel.
TEST(TextureCreation, UnstretchedPictureIsCopiedExactly) {
    CreationDevice device;
    device.caps.TextureCaps = kNonPow2Conditional;
    const auto pixel = [](UINT x, UINT y) {
        return 0xFF000000 | (x * 37 << 16) | (y * 11 << 8) | (x ^ y);
    };
    const Bytes file = fixtures::MakeBmp24(6, 5, pixel);
    Held<IDirect3DTexture8> made;
    ASSERT_EQ(Create(&device, file, Request(), &made.texture), S_OK);
    standin::PixelStore& store = LevelStore(made.texture, 0);
    for (UINT y = 0; y < 5; ++y) {
        for (UINT x = 0; x < 6; ++x) {
            EXPECT_EQ(store.Pixel(x, y) & 0xFFFFFF, pixel(x, y) & 0xFFFFFF) << x << "," << y;
        }
    }
}

// Distinct solid colour per file level.
const DWORD kLevelColours[] = {kRed, kGreen, kBlue, kWhite, 0xFF808080};

DWORD LevelColour(UINT level, UINT) {
    return kLevelColours[level % 5];
}

// Levels the file holds are taken from the file, not filtered: each keeps its own colour.
TEST(TextureCreation, FileLevelsAreLoadedNotGenerated) {
    const Bytes file = fixtures::MakeDdsArgb(
        16, 4, 5, 1, [](UINT, UINT level, UINT, UINT) { return LevelColour(level, 0); });
    struct {
        UINT asked;
        UINT levels;
    } const cases[] = {{kDef, 5}, {0, 5}, {3, 3}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        CreationDevice device;
        device.caps.TextureCaps = kFree;
        Request r;
        r.mipLevels = c.asked;
        D3DXIMAGE_INFO info = {};
        r.info = &info;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
        ASSERT_EQ(made.texture->GetLevelCount(), c.levels);
        EXPECT_EQ(LevelDesc(made.texture, 0).Format, D3DFMT_A8R8G8B8);
        for (UINT level = 0; level < c.levels; ++level) {
            standin::PixelStore& store = LevelStore(made.texture, level);
            EXPECT_EQ(store.Pixel(0, 0), LevelColour(level, 0)) << "level " << level;
        }
        EXPECT_EQ(info.Width, 16u);
        EXPECT_EQ(info.Height, 4u);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 5u);
        EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    }
}

// Levels beyond the file's are generated: by the mip filter from the last file level, or,
// with a mip filter that does not generate, resampled from that level with the filter.
TEST(TextureCreation, MissingLevelsContinueFromTheLastFileLevel) {
    // Two file levels (red, green) of 16 x 16; the texture has 5.
    const Bytes file = fixtures::MakeDdsArgb(
        16, 16, 2, 1, [](UINT, UINT level, UINT, UINT) { return LevelColour(level, 0); });
    const DWORD mipFilters[] = {D3DX_FILTER_POINT, D3DX_FILTER_BOX, D3DX_FILTER_LINEAR,
                                D3DX_FILTER_TRIANGLE, kDef};
    for (DWORD mipFilter : mipFilters) {
        SCOPED_TRACE(mipFilter);
        CreationDevice device;
        Request r;
        r.mipFilter = mipFilter;
        r.filter = D3DX_FILTER_TRIANGLE;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
        ASSERT_EQ(made.texture->GetLevelCount(), 5u);
        EXPECT_EQ(LevelStore(made.texture, 0).Pixel(3, 3), kRed);
        for (UINT level = 1; level < 5; ++level) {
            standin::PixelStore& store = LevelStore(made.texture, level);
            EXPECT_EQ(store.Pixel(0, 0), kGreen) << "level " << level;
            EXPECT_EQ(store.Pixel(store.Width() - 1, store.Height() - 1), kGreen)
                << "level " << level;
        }
    }
}

// A patterned picture per level, different on every level.
DWORD LevelPattern(UINT level, UINT x, UINT y) {
    uint32_t h = (level * 131u + y) * 2654435761u ^ (x * 40503u + 7u);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return 0xFF000000 | (h & 0xFFFFFF);
}

// The levels below a 16 x 16 texture's level `from`, made as the loader is meant to make them:
// by D3DXFilterTexture from that level for the cascading mip filters (POINT, BOX), or each
// resampled straight from that level with the level-0 filter for the others.
void ExpectedLevels(standin::Texture* expected, UINT from, DWORD mipFilter, DWORD filter) {
    standin::PixelStore& source = expected->Level(from)->Store();
    const DWORD kind = mipFilter & 0xFF;
    if (kind == D3DX_FILTER_POINT || kind == D3DX_FILTER_BOX) {
        ASSERT_EQ(D3DXFilterTexture(expected, nullptr, from, mipFilter), S_OK);
        return;
    }
    const RECT whole = {0, 0, LONG(source.Width()), LONG(source.Height())};
    for (UINT level = from + 1; level < expected->GetLevelCount(); ++level) {
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(expected->Level(level), nullptr, nullptr, source.Bits(),
                                            D3DFMT_A8R8G8B8, source.RowPitch(), nullptr, &whole,
                                            filter, 0),
                  S_OK);
    }
}

// With levels whose pictures differ, generating the missing levels from the file's last level
// and regenerating them from level 0 give different pixels: the loader must do the first.
TEST(TextureCreation, MissingLevelsAreMadeFromTheLastFileLevelsPicture) {
    const Bytes file = fixtures::MakeDdsArgb(
        16, 16, 2, 1, [](UINT, UINT level, UINT x, UINT y) { return LevelPattern(level, x, y); });
    const DWORD mipFilters[] = {D3DX_FILTER_POINT, D3DX_FILTER_BOX, D3DX_FILTER_LINEAR,
                                D3DX_FILTER_TRIANGLE, kDef};
    for (DWORD mipFilter : mipFilters) {
        SCOPED_TRACE(mipFilter);
        CreationDevice device;
        Request r;
        r.mipFilter = mipFilter;
        r.filter = D3DX_FILTER_TRIANGLE;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
        ASSERT_EQ(made.texture->GetLevelCount(), 5u);
        const DWORD resolvedMip = mipFilter == kDef ? D3DX_FILTER_BOX : mipFilter;
        IDirect3DTexture8* e = nullptr;
        IDirect3DTexture8* w = nullptr;
        ASSERT_EQ(device.CreateTexture(16, 16, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &e), S_OK);
        ASSERT_EQ(device.CreateTexture(16, 16, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &w), S_OK);
        Held<IDirect3DTexture8> heldExpected{e}, heldWrong{w};
        auto* expected = static_cast<standin::Texture*>(e);
        auto* wrong = static_cast<standin::Texture*>(w);
        for (UINT level = 0; level < 2; ++level) {
            standin::PixelStore& store = expected->Level(level)->Store();
            for (UINT y = 0; y < store.Height(); ++y) {
                for (UINT x = 0; x < store.Width(); ++x) {
                    store.SetPixel(x, y, LevelPattern(level, x, y));
                    wrong->Level(level)->Store().SetPixel(x, y, LevelPattern(level, x, y));
                }
            }
        }
        ExpectedLevels(expected, 1, resolvedMip, r.filter);
        ExpectedLevels(wrong, 0, resolvedMip, r.filter);
        for (UINT level = 0; level < 5; ++level) {
            standin::PixelStore& got = LevelStore(made.texture, level);
            standin::PixelStore& want = expected->Level(level)->Store();
            for (UINT y = 0; y < got.Height(); ++y) {
                for (UINT x = 0; x < got.Width(); ++x) {
                    ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y))
                        << "level " << level << " pixel " << x << "," << y;
                }
            }
        }
        // The pictures are such that the other way would show.
        const standin::PixelStore& other = wrong->Level(2)->Store();
        EXPECT_NE(std::memcmp(other.Bits(), expected->Level(2)->Store().Bits(), other.Size()), 0);
    }
}

// A level-0 filter of NONE leaves the missing levels to the mip filter, whatever it is: with
// LINEAR the second level blends the halves; cut from the picture's corner it would be all red.
TEST(TextureCreation, NoneFilterGeneratesMissingLevelsWithTheMipFilter) {
    CreationDevice device;
    const Bytes file = fixtures::MakeBmp24(4, 4, [](UINT x, UINT) { return Halves(4, x); });
    Request r;
    r.filter = D3DX_FILTER_NONE;
    r.mipFilter = D3DX_FILTER_LINEAR;
    Held<IDirect3DTexture8> made;
    ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
    ASSERT_EQ(made.texture->GetLevelCount(), 3u);
    EXPECT_EQ(LevelStore(made.texture, 0).Pixel(3, 0) | 0xFF000000, kBlue);
    EXPECT_GT(LevelStore(made.texture, 1).Pixel(1, 0) & 0xFF, 0x40u);
}

// DXT5 is kept when the device offers it, with the size rounded to whole blocks; otherwise the
// closest format the device offers holds the decoded colours.
TEST(TextureCreation, BlockFormatWhenTheDeviceOffersIt) {
    const Bytes file = fixtures::MakeDdsDxt5(6, 4, 1, [](UINT) { return 0x80FF0000; });
    {
        CreationDevice device;
        device.caps.TextureCaps = kFree;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, Levels(1), &made.texture), S_OK);
        const D3DSURFACE_DESC desc = LevelDesc(made.texture, 0);
        EXPECT_EQ(desc.Format, D3DFMT_DXT5);
        EXPECT_EQ(desc.Width, 8u);
        EXPECT_EQ(desc.Height, 4u);
    }
    {
        CreationDevice device;
        device.caps.TextureCaps = kFree;
        device.supportedFormats[D3DRTYPE_TEXTURE] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
                                                     D3DFMT_R5G6B5};
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, Levels(1), &made.texture), S_OK);
        const D3DSURFACE_DESC desc = LevelDesc(made.texture, 0);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Width, 6u);
        EXPECT_EQ(LevelStore(made.texture, 0).Pixel(5, 3), 0x80FF0000u);
    }
}

// A colour key on a picture without alpha picks a format with alpha, and the key colour becomes
// transparent black.
TEST(TextureCreation, ColourKeyOnAPictureWithoutAlpha) {
    CreationDevice device;
    device.caps.TextureCaps = kFree;
    const Bytes file =
        fixtures::MakeBmp24(4, 2, [](UINT x, UINT) { return x % 2 ? kGreen : kRed; });
    Request r;
    r.colorKey = kGreen;
    Held<IDirect3DTexture8> made;
    ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
    EXPECT_EQ(LevelDesc(made.texture, 0).Format, D3DFMT_A8R8G8B8);
    standin::PixelStore& store = LevelStore(made.texture, 0);
    EXPECT_EQ(store.Pixel(0, 0), kRed);
    EXPECT_EQ(store.Pixel(1, 0), 0u);
    EXPECT_EQ(store.Pixel(3, 1), 0u);
}

const std::vector<DWORD> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};

BYTE IndexAt(UINT x, UINT y) {
    return BYTE((x + y) % 4);
}

// A palettized picture without a palette for the caller: X8R8G8B8 while every entry is opaque;
// a colour key that hits an entry makes it transparent, and then A8R8G8B8.
TEST(TextureCreation, PalettizedPictureWithoutCallerPalette) {
    const Bytes file = fixtures::MakeBmp8(4, 4, kPalette, IndexAt);
    struct {
        D3DCOLOR key;
        D3DFORMAT format;
        BYTE keyed;
        DWORD keyedColour;
    } const cases[] = {
        {0, D3DFMT_X8R8G8B8, 3, 0xFF123456},
        // The key matches entry 3: it becomes transparent black.
        {0xFF123456, D3DFMT_A8R8G8B8, 3, 0},
        // The same bytes with red and blue exchanged are another colour.
        {0xFF563412, D3DFMT_X8R8G8B8, 3, 0xFF123456},
        {kGreen, D3DFMT_A8R8G8B8, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CreationDevice device;
        device.caps.TextureCaps = kFree;
        Request r;
        r.colorKey = c.key;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
        EXPECT_EQ(LevelDesc(made.texture, 0).Format, c.format);
        standin::PixelStore& store = LevelStore(made.texture, 0);
        const DWORD alphaMask = c.format == D3DFMT_X8R8G8B8 ? 0x00FFFFFF : 0xFFFFFFFF;
        for (UINT y = 0; y < 4; ++y) {
            for (UINT x = 0; x < 4; ++x) {
                const BYTE index = IndexAt(x, y);
                const DWORD expected =
                    index == c.keyed ? c.keyedColour : 0xFF000000 | kPalette[index];
                EXPECT_EQ(store.Pixel(x, y) & alphaMask, expected & alphaMask) << x << "," << y;
            }
        }
    }
}

// With a palette for the caller a palettized format may be kept: the texture is P8 and the
// caller receives the picture's palette, entries beyond the file's white.
TEST(TextureCreation, PalettizedPictureWithCallerPalette) {
    CreationDevice device;
    device.caps.TextureCaps = kFree;
    const Bytes file = fixtures::MakeBmp8(4, 4, kPalette, IndexAt);
    PALETTEENTRY palette[256];
    std::fill(std::begin(palette), std::end(palette), PALETTEENTRY{1, 2, 3, 4});
    Request r;
    r.palette = palette;
    Held<IDirect3DTexture8> made;
    ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
    EXPECT_EQ(LevelDesc(made.texture, 0).Format, D3DFMT_P8);
    EXPECT_EQ(palette[0].peRed, 0xFF);
    EXPECT_EQ(palette[0].peGreen, 0);
    EXPECT_EQ(palette[3].peRed, 0x12);
    EXPECT_EQ(palette[3].peGreen, 0x34);
    EXPECT_EQ(palette[3].peBlue, 0x56);
    EXPECT_EQ(palette[3].peFlags, 0xFF);
    EXPECT_EQ(palette[200].peRed, 0xFF);
    EXPECT_EQ(palette[200].peFlags, 0xFF);
    standin::PixelStore& store = LevelStore(made.texture, 0);
    EXPECT_EQ(store.Pixel(1, 2), IndexAt(1, 2));
    EXPECT_EQ(store.Pixel(3, 3), IndexAt(3, 3));
}

const DWORD kFaceColours[6] = {kRed, kGreen, kBlue, kWhite, kBlack, 0xFFFF00FF};

// The environment cube's call: six DXT5 faces in file order, decoded to A8R8G8B8, the rest of
// each chain generated.
TEST(TextureCreation, CubeFromSixFaces) {
    CreationDevice device;
    const Bytes file =
        fixtures::MakeDdsDxt5(16, 16, 6, [](UINT face) { return kFaceColours[face]; });
    Request r;
    r.format = D3DFMT_A8R8G8B8;
    D3DXIMAGE_INFO info = {};
    r.info = &info;
    Held<IDirect3DCubeTexture8> made;
    ASSERT_EQ(CreateCube(&device, file, r, &made.texture), S_OK);
    EXPECT_EQ(made.texture->GetLevelCount(), 5u);
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < 5; ++level) {
            standin::PixelStore& store = LevelStore(made.texture, level, face);
            EXPECT_EQ(store.Format(), D3DFMT_A8R8G8B8);
            EXPECT_EQ(store.Pixel(0, 0), kFaceColours[face]) << face << "/" << level;
        }
    }
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(info.Format, D3DFMT_DXT5);
}

// A cube needs six faces: a plain picture fails and nothing is created.
TEST(TextureCreation, CubeFromAPlainPictureFails) {
    const Bytes pictures[] = {
        fixtures::MakeJpeg(
            16, 16, [](UINT, UINT) { return kRed; }, false),
        fixtures::MakeBmp24(8, 8, [](UINT, UINT) { return kRed; }),
    };
    for (const Bytes& file : pictures) {
        CreationDevice device;
        IDirect3DCubeTexture8* cube = reinterpret_cast<IDirect3DCubeTexture8*>(kUntouched);
        EXPECT_EQ(CreateCube(&device, file, Request(), &cube), E_FAIL);
        EXPECT_EQ(cube, reinterpret_cast<IDirect3DCubeTexture8*>(kUntouched));
        EXPECT_EQ(device.LiveObjects(), 0);
        EXPECT_EQ(device.CallsMade(standin::Call::CreateCubeTexture), 0u);
    }
}

// A plain texture from a six-face file takes face 0.
TEST(TextureCreation, PlainTextureFromSixFacesTakesTheFirst) {
    CreationDevice device;
    const Bytes file = fixtures::MakeDdsArgb(
        8, 8, 1, 6, [](UINT face, UINT, UINT, UINT) { return kFaceColours[5 - face]; });
    Held<IDirect3DTexture8> made;
    ASSERT_EQ(Create(&device, file, Request(), &made.texture), S_OK);
    EXPECT_EQ(LevelStore(made.texture, 0).Pixel(4, 4), kFaceColours[5]);
    EXPECT_EQ(LevelStore(made.texture, 3).Pixel(0, 0), kFaceColours[5]);
}

// With the type left to the file, a volume file makes a volume texture and a six-face file a
// cube texture; each voxel and face comes from the file.
TEST(TextureCreation, TypeFromTheFile) {
    const auto voxel = [](UINT level, UINT x, UINT y, UINT z) {
        return 0xFF000000 | (level << 20) | (z << 16) | (y << 8) | x;
    };
    const Bytes volumeFile = fixtures::MakeDdsVolumeArgb(4, 4, 2, 2, voxel);
    const Bytes cubeFile =
        fixtures::MakeDdsDxt5(8, 8, 6, [](UINT face) { return kFaceColours[face]; });
    {
        CreationDevice device;
        IDirect3DBaseTexture8* made = nullptr;
        ASSERT_EQ(CreateAnyTextureFromMemory(&device, volumeFile.data(), UINT(volumeFile.size()),
                                             kDef, kDef, kDef, kDef, 0, D3DFMT_UNKNOWN,
                                             D3DPOOL_MANAGED, kDef, kDef, 0, nullptr, nullptr,
                                             D3DX_DEFAULT, &made),
                  S_OK);
        ASSERT_EQ(made->GetType(), D3DRTYPE_VOLUMETEXTURE);
        EXPECT_EQ(made->GetLevelCount(), 3u);
        standin::PixelStore& level0 = LevelStore(made, 0);
        EXPECT_EQ(level0.Depth(), 2u);
        EXPECT_EQ(level0.Pixel(3, 2, 1), voxel(0, 3, 2, 1));
        EXPECT_EQ(LevelStore(made, 1).Pixel(1, 1, 0), voxel(1, 1, 1, 0));
        made->Release();
        EXPECT_EQ(device.LiveObjects(), 0);
    }
    {
        CreationDevice device;
        IDirect3DBaseTexture8* made = nullptr;
        ASSERT_EQ(CreateAnyTextureFromMemory(&device, cubeFile.data(), UINT(cubeFile.size()), kDef,
                                             kDef, kDef, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             kDef, kDef, 0, nullptr, nullptr, D3DX_DEFAULT, &made),
                  S_OK);
        ASSERT_EQ(made->GetType(), D3DRTYPE_CUBETEXTURE);
        EXPECT_EQ(LevelStore(made, 0, 5).Pixel(7, 7), kFaceColours[5]);
        made->Release();
    }
}

// A JPEG, baseline and progressive, to the scene's format: the picture's size, opaque pixels
// close to the picture (JPEG is lossy).
TEST(TextureCreation, JpegPictures) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        CreationDevice device;
        const Bytes file = fixtures::MakeJpeg(
            64, 32, [](UINT x, UINT) { return Halves(64, x); }, progressive);
        Request r;
        r.format = D3DFMT_A8R8G8B8;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
        EXPECT_EQ(made.texture->GetLevelCount(), 7u);
        const DWORD left = LevelStore(made.texture, 0).Pixel(4, 16);
        const DWORD right = LevelStore(made.texture, 0).Pixel(60, 16);
        EXPECT_EQ(left >> 24, 0xFFu);
        EXPECT_GT((left >> 16) & 0xFF, 0xF0u);
        EXPECT_LT(left & 0xFF, 0x10u);
        EXPECT_GT(right & 0xFF, 0xF0u);
        EXPECT_LT((right >> 16) & 0xFF, 0x10u);
    }
}

// The default pool without DYNAMIC loads a system-memory copy and hands it over with
// UpdateTexture; the copy is gone afterwards. DYNAMIC textures are loaded directly.
TEST(TextureCreation, DefaultPoolGoesThroughAStagingCopy) {
    const Bytes file = fixtures::MakeDdsArgb(
        8, 8, 4, 1, [](UINT, UINT level, UINT, UINT) { return LevelColour(level, 0); });
    struct {
        DWORD usage;
        unsigned updates;
    } const cases[] = {{0, 1}, {D3DUSAGE_DYNAMIC, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        CreationDevice device;
        device.defaultPoolLockable = true;
        Request r;
        r.pool = D3DPOOL_DEFAULT;
        r.usage = c.usage;
        Held<IDirect3DTexture8> made;
        ASSERT_EQ(Create(&device, file, r, &made.texture), S_OK);
        EXPECT_EQ(device.updates, c.updates);
        EXPECT_EQ(device.LiveObjects(), 1);
        EXPECT_EQ(LevelDesc(made.texture, 0).Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(LevelDesc(made.texture, 0).Usage, c.usage);
        for (UINT level = 0; level < 4; ++level) {
            EXPECT_EQ(LevelStore(made.texture, level).Pixel(0, 0), LevelColour(level, 0));
        }
    }
}

// A failure at any step returns that step's code, releases everything the call obtained and
// leaves the out pointer alone.
TEST(TextureCreation, FailureMidwayReleasesEverything) {
    const Bytes file = fixtures::MakeDdsArgb(
        8, 8, 2, 1, [](UINT, UINT level, UINT, UINT) { return LevelColour(level, 0); });
    constexpr HRESULT kLost = D3DERR_DEVICELOST;
    enum Arrange { Once, Always, UpdateFails };
    struct Case {
        const char* what;
        Arrange arrange;
        standin::Call call;
        unsigned nth;
        HRESULT arranged;
        HRESULT expected;
    } const cases[] = {
        {"texture", Once, standin::Call::CreateTexture, 0, kLost, kLost},
        {"staging texture", Once, standin::Call::CreateTexture, 1, kLost, kLost},
        {"first level", Once, standin::Call::GetSurfaceLevel, 0, kLost, kLost},
        {"third level", Once, standin::Call::GetSurfaceLevel, 2, kLost, kLost},
        {"update", UpdateFails, standin::Call::CreateTexture, 0, kLost, kLost},
        // Every format refused, whatever the runtime's reason: no format fits.
        {"no format", Always, standin::Call::CheckDeviceFormat, 0, D3DERR_INVALIDCALL,
         D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreationDevice device;
        device.defaultPoolLockable = true;
        switch (c.arrange) {
        case Once:
            device.FailCall(c.call, c.nth, c.arranged);
            break;
        case Always:
            device.FailAlways(c.call, c.arranged);
            break;
        case UpdateFails:
            device.updateResult = c.arranged;
            break;
        }
        Request r;
        r.pool = D3DPOOL_DEFAULT;
        IDirect3DTexture8* texture = kUntouched;
        EXPECT_EQ(Create(&device, file, r, &texture), c.expected);
        EXPECT_EQ(texture, kUntouched);
        EXPECT_EQ(device.LiveObjects(), 0);
        EXPECT_EQ(device.OutstandingDeviceReferences(), 0);
    }
}

// Calls that cannot succeed fail before anything is decoded or created.
TEST(TextureCreation, RefusedArguments) {
    const Bytes file = fixtures::MakeBmp24(4, 4, [](UINT, UINT) { return kRed; });
    const Bytes garbage(64, 0x47);
    struct Case {
        const char* what;
        bool device;
        const Bytes* data;
        UINT size;
        DWORD usage;
        D3DPOOL pool;
        HRESULT expected;
    } const cases[] = {
        {"null device", false, &file, UINT(file.size()), 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"null data", true, nullptr, UINT(file.size()), 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"empty data", true, &file, 0, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"usage bit 0x4", true, &file, UINT(file.size()), 0x4, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"pool 4", true, &file, UINT(file.size()), 0, D3DPOOL(4), D3DERR_INVALIDCALL},
        {"not a picture", true, &garbage, UINT(garbage.size()), 0, D3DPOOL_MANAGED,
         D3DXERR_INVALIDDATA},
        {"cut picture", true, &file, 30, 0, D3DPOOL_MANAGED, D3DXERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreationDevice device;
        IDirect3DTexture8* texture = kUntouched;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                      c.device ? &device : nullptr, c.data ? c.data->data() : nullptr, c.size, kDef,
                      kDef, kDef, c.usage, D3DFMT_UNKNOWN, c.pool, kDef, kDef, 0, nullptr, nullptr,
                      &texture),
                  c.expected);
        EXPECT_EQ(texture, kUntouched);
        EXPECT_EQ(device.LiveObjects(), 0);
    }
    CreationDevice device;
    EXPECT_EQ(Create(&device, file, Request(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.LiveObjects(), 0);
}

} // namespace
