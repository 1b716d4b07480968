// The scene's five texture creations, with the scene's arguments, on the real Direct3D 8
// runtime (Wine's under Xvfb in the test command): the default background and soap-film JPEGs,
// the caption DDS with its ten levels, the environment cube of six DXT5 faces, and the user's
// picture from a file stretched to the display's size; and JPEGs and PNGs decoded into level 0
// against the same creations through the decoded picture.
#include "texture/creation/texture_from_memory.h"
#include "texture/d3dx_texture.h"
#include "texture/source_image.h"

#include "tests/readers/picture_builders.h"
#include "tests/real_device/real_device.h"
#include "tests/texture/creation/picture_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::Bytes;

constexpr UINT kDef = D3DX_DEFAULT;

// A windowed device on a small hidden window, for the whole suite.
class SceneCalls : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        real_.Open("QuenbrelTextureTest", "texture test", D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    }
    static void TearDownTestSuite() { real_.Close(); }
    void SetUp() override {
        if (real_.device == nullptr) {
            GTEST_SKIP() << "no Direct3D 8 device on this machine";
        }
        real_.device->GetDeviceCaps(&caps_);
    }

    // The size the device makes of a picture side: rounded up to a power of two when it must.
    UINT DeviceSide(UINT side) const {
        if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) == 0) {
            return side;
        }
        UINT rounded = 1;
        while (rounded < side) {
            rounded <<= 1;
        }
        return rounded;
    }

    static real_device::SuiteDevice real_;
    D3DCAPS8 caps_ = {};
};

real_device::SuiteDevice SceneCalls::real_;

// Level 0 of a texture: its description and the pixel at (x, y), read through a lock.
DWORD PixelAt(IDirect3DTexture8* texture, UINT level, UINT x, UINT y) {
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "level " << level << " cannot be locked";
        return 0;
    }
    DWORD pixel = 0;
    std::memcpy(&pixel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
    texture->UnlockRect(level);
    return pixel;
}

void ExpectNear(DWORD actual, DWORD expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), tolerance) << std::hex << actual << " vs " << expected;
    }
}

// Left half red, right half blue.
DWORD Halves(UINT width, UINT x) {
    return x < width / 2 ? 0xFFFF0000 : 0xFF0000FF;
}

// The default background (progressive JPEG 1024 x 1024) and the soap-film colours (baseline
// JPEG 256 x 256), loaded as the scene loads its JPEG resources.
TEST_F(SceneCalls, JpegResources) {
    struct {
        UINT side;
        bool progressive;
    } const pictures[] = {{1024, true}, {256, false}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.side);
        const UINT side = p.side;
        const Bytes file = fixtures::MakeJpeg(
            side, side, [side](UINT x, UINT) { return Halves(side, x); }, p.progressive);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                      real_.device, file.data(), UINT(file.size()), kDef, kDef, kDef, 0,
                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0,
                      nullptr, nullptr, &texture),
                  S_OK);
        D3DSURFACE_DESC desc = {};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, side);
        EXPECT_EQ(desc.Height, side);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        const UINT levels = texture->GetLevelCount();
        EXPECT_EQ(levels,
                  (caps_.TextureCaps & D3DPTEXTURECAPS_MIPMAP) ? (side == 1024 ? 11u : 9u) : 1u);
        ExpectNear(PixelAt(texture, 0, 10, 10), 0xFFFF0000, 8);
        ExpectNear(PixelAt(texture, 0, side - 10, side - 10), 0xFF0000FF, 8);
        ExpectNear(PixelAt(texture, levels - 1, 0, 0), 0xFFFF0000, 8);
        texture->Release();
    }
}

// The caption: a 512 x 128 DDS with ten levels, every level from the file.
TEST_F(SceneCalls, CaptionResource) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromResourceExA(real_.device, GetModuleHandleA(nullptr),
                                               MAKEINTRESOURCEA(152), kDef, kDef, kDef, 0,
                                               D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                               D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture),
              S_OK);
    const UINT levels = texture->GetLevelCount();
    EXPECT_EQ(levels, (caps_.TextureCaps & D3DPTEXTURECAPS_MIPMAP) ? 10u : 1u);
    // make_pictures.py: level n is red, green, blue, white, grey, then again.
    const DWORD colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080};
    for (UINT level = 0; level < levels; ++level) {
        EXPECT_EQ(PixelAt(texture, level, 0, 0), colours[level % 5]) << "level " << level;
    }
    texture->Release();
}

// The environment cube: six DXT5 faces decoded to A8R8G8B8, in file order.
TEST_F(SceneCalls, EnvironmentCubeResource) {
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromResourceExA(
                  real_.device, GetModuleHandleA(nullptr), MAKEINTRESOURCEA(174), kDef, kDef, 0,
                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0,
                  nullptr, nullptr, &cube),
              S_OK);
    D3DSURFACE_DESC desc = {};
    cube->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    const DWORD faceColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                 0xFFFFFFFF, 0xFF000000, 0xFFFF00FF};
    const UINT levels = cube->GetLevelCount();
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level : {0u, levels - 1}) {
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(
                cube->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, D3DLOCK_READONLY),
                S_OK);
            DWORD pixel = 0;
            std::memcpy(&pixel, locked.pBits, 4);
            cube->UnlockRect(D3DCUBEMAP_FACES(face), level);
            EXPECT_EQ(pixel, faceColours[face]) << "face " << face << " level " << level;
        }
    }
    cube->Release();
}

// The user's picture from a file, stretched with the triangle filter to the display's size.
TEST_F(SceneCalls, UserPictureFromFile) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"quenbrel-scene-\x00E9t\x00E9.jpg";
    const Bytes bytes = fixtures::MakeJpeg(
        640, 400, [](UINT x, UINT) { return Halves(640, x); }, false);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);

    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(real_.device->GetDisplayMode(&mode), S_OK);
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileExW(
        real_.device, path.c_str(), mode.Width, mode.Height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
        D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture);
    DeleteFileW(path.c_str());
    ASSERT_EQ(hr, S_OK);
    D3DSURFACE_DESC desc = {};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, DeviceSide(mode.Width));
    EXPECT_EQ(desc.Height, DeviceSide(mode.Height));
    // Away from the middle and the wrapped edges the stretched halves keep their colours.
    ExpectNear(PixelAt(texture, 0, desc.Width / 4, desc.Height / 2), 0xFFFF0000, 8);
    ExpectNear(PixelAt(texture, 0, desc.Width * 3 / 4, desc.Height / 2), 0xFF0000FF, 8);
    texture->Release();
}

} // namespace

namespace {

// Bytes of every level of a texture the runtime made, read through locks, row by row.
std::vector<Bytes> LevelBytes(IDirect3DTexture8* texture) {
    std::vector<Bytes> levels;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        if (FAILED(texture->GetLevelDesc(level, &desc)) ||
            FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
            ADD_FAILURE() << "level " << level << " cannot be read";
            return levels;
        }
        const UINT rowBytes = desc.Width * (desc.Format == D3DFMT_L8 ? 1 : 4);
        Bytes bytes;
        for (UINT y = 0; y < desc.Height; ++y) {
            const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch;
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
        texture->UnlockRect(level);
        levels.push_back(bytes);
    }
    return levels;
}

} // namespace

// JPEGs and PNGs decoded straight into level 0 by the entry point give the runtime's textures
// the bytes of the same creation through the decoded picture, every level.
TEST_F(SceneCalls, Level0DecodeMatchesThePicturePath) {
    PngDescription rgb;
    rgb.width = 35;
    rgb.height = 19;
    rgb.pixels = NoiseBytes(35 * 19 * 3, 5);
    PngDescription rgba = rgb;
    rgba.colourType = 6;
    rgba.interlaced = true;
    rgba.pixels = NoiseBytes(35 * 19 * 4, 6);
    const struct {
        const char* what;
        Bytes file;
    } pictures[] = {
        {"baseline JPEG", EncodeJpeg(37, 21, 3, NoiseBytes(37 * 21 * 3, 1), false)},
        {"progressive JPEG", EncodeJpeg(64, 48, 3, NoiseBytes(64 * 48 * 3, 2), true, false)},
        {"RGB PNG", EncodePng(rgb)},
        {"interlaced RGBA PNG", EncodePng(rgba)},
    };
    const struct {
        D3DFORMAT format;
        D3DPOOL pool;
        DWORD filter, mipFilter;
    } requests[] = {
        {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT},
        {D3DFMT_UNKNOWN, D3DPOOL_MANAGED, kDef, kDef},
        {D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER,
         D3DX_FILTER_BOX},
        {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_TRIANGLE},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.what);
        for (const auto& r : requests) {
            SCOPED_TRACE(testing::Message() << r.format << " " << r.pool << " " << r.filter);
            IDirect3DTexture8* made = nullptr;
            ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(real_.device, picture.file.data(),
                                                          UINT(picture.file.size()), kDef, kDef,
                                                          kDef, 0, r.format, r.pool, r.filter,
                                                          r.mipFilter, 0, nullptr, nullptr, &made),
                      S_OK);
            SourceImage image;
            D3DXIMAGE_INFO info = {};
            ASSERT_EQ(image.Load(picture.file.data(), picture.file.size(), &info, true), S_OK);
            IDirect3DBaseTexture8* expected = nullptr;
            ASSERT_EQ(CreateAnyTextureFromImage(real_.device, image, info, kDef, kDef, kDef, kDef,
                                                0, r.format, r.pool, r.filter, r.mipFilter, 0,
                                                nullptr, nullptr, D3DRTYPE_TEXTURE, &expected),
                      S_OK);
            EXPECT_EQ(LevelBytes(made), LevelBytes(static_cast<IDirect3DTexture8*>(expected)));
            made->Release();
            expected->Release();
        }
    }
}
