// Creations from JPEG and PNG files that decode straight into level 0, compared byte for byte,
// level by level, with the same creation through the decoded picture (SourceImage::Load, then
// CreateAnyTextureFromImage, the path every other file takes); broken files give that path's
// result and leave nothing behind.
#include "texture/creation/level0_decode.h"
#include "texture/creation/texture_from_memory.h"
#include "texture/codecs/format_table.h"
#include "texture/d3dx_texture.h"
#include "texture/source_image.h"

#include "tests/readers/picture_builders.h"
#include "tests/texture/creation/creation_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::CreationDevice;
using fixtures::LevelStore;

constexpr UINT kDef = D3DX_DEFAULT;
constexpr DWORD kDither = D3DX_FILTER_DITHER;

struct Picture {
    std::string what;
    Bytes file;
    // The format SourceImage::Load reports for it.
    D3DFORMAT format;
    UINT width, height;
};

// The stand-in device without the power-of-two rules, so that odd sizes stay as they are.
struct AnySizeDevice : CreationDevice {
    AnySizeDevice() {
        caps.TextureCaps &= ~DWORD(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
        defaultPoolLockable = true;
    }
};

std::vector<Picture> JpegPictures() {
    struct Size {
        UINT width, height;
    } const sizes[] = {{1, 1}, {3, 5}, {1023, 1}, {17, 9}, {40, 23}};
    std::vector<Picture> out;
    for (bool progressive : {false, true}) {
        for (unsigned components : {1u, 3u}) {
            for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
                const Size s = sizes[i];
                const Bytes samples = NoiseBytes(size_t(s.width) * s.height * components, UINT(i));
                out.push_back(
                    {"jpeg " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                         (components == 1 ? " grey" : " colour") +
                         (progressive ? " progressive" : " baseline"),
                     EncodeJpeg(s.width, s.height, components, samples, progressive, i % 2 == 0),
                     components == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8, s.width, s.height});
            }
        }
    }
    return out;
}

std::vector<Picture> PngPictures() {
    struct Kind {
        const char* what;
        int colourType;
        int bitDepth;
        Bytes transparency;
        bool interlaced;
        D3DFORMAT format;
    } const kinds[] = {
        {"grey 1", 0, 1, {}, false, D3DFMT_L8},
        {"grey 2", 0, 2, {}, false, D3DFMT_L8},
        {"grey 4", 0, 4, {}, false, D3DFMT_L8},
        {"grey 8", 0, 8, {}, false, D3DFMT_L8},
        {"grey 8 interlaced", 0, 8, {}, true, D3DFMT_L8},
        {"grey 8 tRNS", 0, 8, {0, 0x80}, false, D3DFMT_A8L8},
        {"grey 16", 0, 16, {}, false, D3DFORMAT(FMT_L16)},
        {"grey alpha 8", 4, 8, {}, false, D3DFMT_A8L8},
        {"grey alpha 16", 4, 16, {}, false, D3DFORMAT(FMT_A16L16)},
        {"rgb 8", 2, 8, {}, false, D3DFMT_X8R8G8B8},
        {"rgb 8 interlaced", 2, 8, {}, true, D3DFMT_X8R8G8B8},
        {"rgb 8 tRNS", 2, 8, {0, 0x40, 0, 0x80, 0, 0xC0}, false, D3DFMT_A8R8G8B8},
        {"rgb 16", 2, 16, {}, false, D3DFORMAT(FMT_R16G16B16)},
        {"rgba 8", 6, 8, {}, false, D3DFMT_A8R8G8B8},
        {"rgba 8 interlaced", 6, 8, {}, true, D3DFMT_A8R8G8B8},
        {"rgba 16", 6, 16, {}, false, D3DFORMAT(FMT_A16R16G16B16)},
        {"palette 8", 3, 8, {0x00, 0x80, 0xFF}, false, D3DFMT_P8},
    };
    std::vector<Picture> out;
    for (const Kind& k : kinds) {
        for (UINT width : {3u, 17u}) {
            const UINT height = width == 3 ? 5 : 9;
            const unsigned channels = k.colourType == 2   ? 3
                                      : k.colourType == 4 ? 2
                                      : k.colourType == 6 ? 4
                                                          : 1;
            const size_t rowBytes = (size_t(width) * channels * k.bitDepth + 7) / 8;
            PngDescription d;
            d.width = width;
            d.height = height;
            d.colourType = k.colourType;
            d.bitDepth = k.bitDepth;
            d.pixels = NoiseBytes(rowBytes * height, width + UINT(k.colourType) * 7);
            d.transparency = k.transparency;
            d.interlaced = k.interlaced;
            if (k.colourType == 3) {
                d.palette = NoiseBytes(256 * 3, 99);
            }
            out.push_back({std::string("png ") + k.what + " " + std::to_string(width) + "x" +
                               std::to_string(height),
                           EncodePng(d), k.format, width, height});
        }
    }
    return out;
}

struct Request {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD usage = 0;
    DWORD filter = D3DX_FILTER_POINT;
    DWORD mipFilter = D3DX_FILTER_POINT;
    UINT mipLevels = kDef;
    D3DXIMAGE_INFO* info = nullptr;
    PALETTEENTRY* palette = nullptr;
};

// The creation as the published entry point makes it.
HRESULT CreateFromFile(IDirect3DDevice8* device, const Bytes& file, const Request& r,
                       IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), kDef, kDef,
                                               r.mipLevels, r.usage, r.format, r.pool, r.filter,
                                               r.mipFilter, 0, r.info, r.palette, texture);
}

// The same creation through the decoded picture.
HRESULT CreateThroughPicture(IDirect3DDevice8* device, const Bytes& file, const Request& r,
                             IDirect3DTexture8** texture) {
    SourceImage image;
    D3DXIMAGE_INFO info = {};
    const HRESULT hr = image.Load(file.data(), file.size(), &info, true);
    if (FAILED(hr)) {
        return hr;
    }
    IDirect3DBaseTexture8* made = nullptr;
    const HRESULT created = CreateAnyTextureFromImage(
        device, image, info, kDef, kDef, kDef, r.mipLevels, r.usage, r.format, r.pool, r.filter,
        r.mipFilter, 0, r.info, r.palette, D3DRTYPE_TEXTURE, &made);
    if (SUCCEEDED(created)) {
        *texture = static_cast<IDirect3DTexture8*>(made);
    }
    return created;
}

bool TakesLevel0Path(IDirect3DDevice8* device, const Bytes& file, const Request& r) {
    const CreationRequest request = {kDef,     kDef,    kDef,        r.mipLevels, r.usage,
                                     r.format, r.pool,  r.filter,    r.mipFilter, 0,
                                     nullptr,  nullptr, D3DX_DEFAULT};
    Level0Decode decode;
    return PlanLevel0Decode(device, file.data(), UINT(file.size()), request, &decode);
}

void ExpectSameLevels(IDirect3DTexture8* made, IDirect3DTexture8* expected) {
    ASSERT_EQ(made->GetLevelCount(), expected->GetLevelCount());
    for (UINT level = 0; level < made->GetLevelCount(); ++level) {
        SCOPED_TRACE(level);
        const standin::PixelStore& a = LevelStore(made, level);
        const standin::PixelStore& b = LevelStore(expected, level);
        ASSERT_EQ(a.Format(), b.Format());
        ASSERT_EQ(a.Width(), b.Width());
        ASSERT_EQ(a.Height(), b.Height());
        const size_t rowBytes = size_t(a.Width()) * a.UnitBytes();
        for (UINT y = 0; y < a.Height(); ++y) {
            ASSERT_EQ(std::memcmp(a.Bits() + size_t(y) * a.RowPitch(),
                                  b.Bits() + size_t(y) * b.RowPitch(), rowBytes),
                      0)
                << "row " << y;
        }
    }
}

// The rule the path follows, stated independently: a plain 8-bit picture format, a destination
// of the same pixel size, and further levels made by the mip filter.
bool Level0PathExpected(const Picture& picture, const Request& r) {
    const D3DFORMAT f = picture.format;
    const bool plain =
        f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_L8 || f == D3DFMT_A8L8;
    const D3DFORMAT dest = r.format == D3DFMT_UNKNOWN ? f : r.format;
    const DWORD mipKind = r.mipFilter == kDef ? D3DX_FILTER_BOX : r.mipFilter & 0xFF;
    const bool oneLevel = r.mipLevels == 1 || (picture.width == 1 && picture.height == 1);
    return plain &&
           FindFormatDescription(dest).bitsPerPixel == FindFormatDescription(f).bitsPerPixel &&
           (mipKind == D3DX_FILTER_POINT || mipKind == D3DX_FILTER_BOX || oneLevel);
}

// Both creations of one picture with one request: same result, same levels, same description
// and caller palette, nothing left behind. With `textureFailure`, the device refuses every
// texture with it.
void ExpectSameCreation(const Picture& picture, Request r, HRESULT textureFailure = S_OK) {
    AnySizeDevice device;
    if (FAILED(textureFailure)) {
        device.FailAlways(standin::Call::CreateTexture, textureFailure);
    }
    D3DXIMAGE_INFO madeInfo, expectedInfo;
    std::memset(&madeInfo, 0x5A, sizeof(madeInfo));
    std::memset(&expectedInfo, 0x5A, sizeof(expectedInfo));
    PALETTEENTRY madePalette[256], expectedPalette[256];
    std::memset(madePalette, 0x33, sizeof(madePalette));
    std::memset(expectedPalette, 0x33, sizeof(expectedPalette));
    const bool withPalette = r.palette != nullptr;

    r.info = &expectedInfo;
    r.palette = withPalette ? expectedPalette : nullptr;
    IDirect3DTexture8* expected = nullptr;
    const HRESULT expectedResult = CreateThroughPicture(&device, picture.file, r, &expected);
    r.info = &madeInfo;
    r.palette = withPalette ? madePalette : nullptr;
    IDirect3DTexture8* made = nullptr;
    const HRESULT madeResult = CreateFromFile(&device, picture.file, r, &made);

    EXPECT_EQ(madeResult, expectedResult);
    EXPECT_EQ(std::memcmp(&madeInfo, &expectedInfo, sizeof(madeInfo)), 0);
    EXPECT_EQ(std::memcmp(madePalette, expectedPalette, sizeof(madePalette)), 0);
    if (made != nullptr && expected != nullptr) {
        ExpectSameLevels(made, expected);
    }
    EXPECT_EQ(made != nullptr, expected != nullptr);
    if (made != nullptr) {
        made->Release();
    }
    if (expected != nullptr) {
        expected->Release();
    }
    EXPECT_EQ(device.LiveObjects(), 0);
    EXPECT_EQ(device.OutstandingDeviceReferences(), 0);
}

const DWORD kLevelFilters[] = {D3DX_FILTER_POINT,    D3DX_FILTER_POINT | kDither,
                               D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE | kDither,
                               D3DX_FILTER_BOX,      D3DX_FILTER_BOX | kDither,
                               D3DX_FILTER_NONE,     kDef};
const D3DFORMAT kFormats[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};

void CompareEveryRequest(const std::vector<Picture>& pictures, unsigned* level0Cases) {
    // With the runtime in the process, the creations' debug-output mute finds it once, instead of
    // looking for the module on each of these thousands of creations (a directory walk in Wine).
    static const HMODULE runtime = LoadLibraryA("d3d8.dll");
    (void)runtime;
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.what);
        for (D3DFORMAT format : kFormats) {
            SCOPED_TRACE(format);
            // Each level filter once, the mip filters POINT and BOX in turn; then the mip filters
            // that make the picture path keep the picture, and dithered BOX.
            std::vector<Request> requests;
            for (size_t i = 0; i < sizeof(kLevelFilters) / sizeof(kLevelFilters[0]); ++i) {
                Request r;
                r.format = format;
                r.filter = kLevelFilters[i];
                r.mipFilter = i % 2 == 0 ? D3DX_FILTER_POINT : D3DX_FILTER_BOX;
                requests.push_back(r);
            }
            for (DWORD mipFilter :
                 {DWORD(kDef), DWORD(D3DX_FILTER_TRIANGLE), DWORD(D3DX_FILTER_BOX | kDither)}) {
                Request r;
                r.format = format;
                r.filter = kDef;
                r.mipFilter = mipFilter;
                requests.push_back(r);
            }
            for (const Request& r : requests) {
                SCOPED_TRACE(testing::Message()
                             << "filter " << std::hex << r.filter << " mip " << r.mipFilter);
                AnySizeDevice probe;
                const bool level0 = TakesLevel0Path(&probe, picture.file, r);
                EXPECT_EQ(level0, Level0PathExpected(picture, r));
                *level0Cases += level0 ? 1 : 0;
                ExpectSameCreation(picture, r);
            }
        }
    }
}

TEST(Level0Decode, JpegLevelsMatchThePicturePath) {
    unsigned level0Cases = 0;
    CompareEveryRequest(JpegPictures(), &level0Cases);
    EXPECT_GT(level0Cases, 0u);
}

TEST(Level0Decode, PngLevelsMatchThePicturePath) {
    unsigned level0Cases = 0;
    CompareEveryRequest(PngPictures(), &level0Cases);
    EXPECT_GT(level0Cases, 0u);
}

// The pools, a single level, and the caller's palette and description.
TEST(Level0Decode, PoolsLevelsAndCallerOutputsMatchThePicturePath) {
    const std::vector<Picture> jpegs = JpegPictures();
    const std::vector<Picture> pngs = PngPictures();
    // Colour baseline and progressive JPEGs, RGBA and interlaced RGB PNGs.
    const Picture* pictures[] = {&jpegs[9], &jpegs[19], &pngs[27], &pngs[21]};
    struct Case {
        D3DPOOL pool;
        DWORD usage;
        UINT levels;
    } const cases[] = {{D3DPOOL_MANAGED, 0, 1},
                       {D3DPOOL_SYSTEMMEM, 0, kDef},
                       {D3DPOOL_DEFAULT, 0, kDef},
                       {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, 3}};
    PALETTEENTRY palette[256];
    for (const Picture* picture : pictures) {
        SCOPED_TRACE(picture->what);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pool);
            for (D3DFORMAT format : kFormats) {
                Request r;
                r.format = format;
                r.pool = c.pool;
                r.usage = c.usage;
                r.mipLevels = c.levels;
                r.filter = D3DX_FILTER_TRIANGLE | kDither;
                r.mipFilter = D3DX_FILTER_BOX;
                r.palette = palette;
                ExpectSameCreation(*picture, r);
            }
        }
        // A single level from a TRIANGLE mip filter needs no picture either.
        Request single;
        single.mipLevels = 1;
        single.mipFilter = D3DX_FILTER_TRIANGLE;
        AnySizeDevice probe;
        EXPECT_TRUE(TakesLevel0Path(&probe, picture->file, single));
        ExpectSameCreation(*picture, single);
    }
}

// Files cut short or damaged after their header: the result the picture path gives (which may
// be another reader's success), and nothing left behind on failure.
// Level 0 is locked once, to be written and then read for level 1, and every other level once:
// the path takes only cascading mip filters (the scene's POINT, and BOX).
TEST(Level0Decode, EveryLevelIsLockedOnce) {
    const std::vector<Picture> jpegs = JpegPictures();
    const Picture& picture = jpegs[9];
    for (DWORD mipFilter : {DWORD(D3DX_FILTER_POINT), DWORD(D3DX_FILTER_BOX)}) {
        SCOPED_TRACE(testing::Message() << "mip filter " << mipFilter);
        AnySizeDevice device;
        Request r;
        r.format = D3DFMT_A8R8G8B8;
        r.mipFilter = mipFilter;
        ASSERT_TRUE(TakesLevel0Path(&device, picture.file, r));
        IDirect3DTexture8* made = nullptr;
        ASSERT_EQ(CreateFromFile(&device, picture.file, r, &made), S_OK);
        auto* texture = static_cast<standin::Texture*>(made);
        ASSERT_GT(texture->GetLevelCount(), 2u);
        for (UINT l = 0; l < texture->GetLevelCount(); ++l) {
            EXPECT_EQ(texture->Level(l)->Locks().size(), 1u) << "level " << l;
        }
        made->Release();
        EXPECT_EQ(device.LiveObjects(), 0);
    }
}

TEST(Level0Decode, BrokenFilesGiveThePicturePathsResult) {
    const std::vector<Picture> jpegs = JpegPictures();
    const std::vector<Picture> pngs = PngPictures();
    // Grey and colour baseline JPEGs, a progressive one, and RGB (plain, interlaced, with tRNS)
    // and RGBA PNGs.
    const Picture* pictures[] = {&jpegs[4], &jpegs[9], &jpegs[19], &pngs[19],
                                 &pngs[21], &pngs[23], &pngs[27]};
    unsigned level0Failures = 0;
    for (const Picture* picture : pictures) {
        SCOPED_TRACE(picture->what);
        const Bytes& whole = picture->file;
        std::vector<std::pair<std::string, Bytes>> broken;
        const size_t step = whole.size() / 40 + 1;
        for (size_t cut = 0; cut < whole.size(); cut += step) {
            broken.push_back(
                {"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut)});
        }
        broken.push_back({"last byte cut", Bytes(whole.begin(), whole.end() - 1)});
        for (size_t at = whole.size() / 3; at < whole.size(); at += whole.size() / 7 + 1) {
            Bytes damaged = whole;
            damaged[at] ^= 0x5A;
            broken.push_back({"damaged at " + std::to_string(at), damaged});
        }
        for (const auto& [what, file] : broken) {
            SCOPED_TRACE(what);
            if (file.empty()) {
                continue;
            }
            const Picture piece = {picture->what, file, picture->format, picture->width,
                                   picture->height};
            Request r;
            r.format = D3DFMT_A8R8G8B8;
            r.filter = D3DX_FILTER_POINT;
            r.mipFilter = D3DX_FILTER_BOX;
            AnySizeDevice probe;
            if (TakesLevel0Path(&probe, file, r)) {
                SourceImage image;
                if (FAILED(image.Load(file.data(), file.size(), nullptr, true))) {
                    ++level0Failures;
                }
            }
            ExpectSameCreation(piece, r);
            // A device that makes no texture: the broken file is still reported as broken.
            ExpectSameCreation(piece, r, E_OUTOFMEMORY);
        }
        Request r;
        r.format = D3DFMT_A8R8G8B8;
        r.mipFilter = D3DX_FILTER_BOX;
        ExpectSameCreation(*picture, r, E_OUTOFMEMORY);
    }
    // Some files broke only past their header, where the rows fail inside the new path.
    EXPECT_GT(level0Failures, 0u);
}

} // namespace
