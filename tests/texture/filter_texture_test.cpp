// D3DXFilterTexture on stand-in textures, cube textures and volume textures: bounds, the default
// filter, cascading, faces, and a failure midway.
#include "texture/d3dx_texture.h"

#include "tests/standin_device/standin_device.h"
#include "tests/texture/pixel_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {
using standin::Call;

constexpr UINT kDefault = 0xFFFFFFFF;

void FillRandom(standin::PixelStore& store, uint32_t seed) {
    std::mt19937 random(seed);
    for (size_t i = 0; i < store.Size(); ++i) {
        store.Bits()[i] = BYTE(random());
    }
}

bool SameBytes(standin::PixelStore& a, standin::PixelStore& b) {
    return a.Size() == b.Size() && std::memcmp(a.Bits(), b.Bits(), a.Size()) == 0;
}

standin::Texture* MakeTexture(standin::Device& device, UINT width, UINT height, UINT levels,
                              uint32_t seed) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device.CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
              S_OK);
    auto* texture = static_cast<standin::Texture*>(t);
    for (UINT l = 0; l < texture->GetLevelCount(); ++l) {
        texture->Level(l)->Store().Fill(0xCD);
    }
    FillRandom(texture->Level(0)->Store(), seed);
    return texture;
}

TEST(FilterTexture, BadCalls) {
    standin::Device device;
    EXPECT_EQ(D3DXFilterTexture(nullptr, nullptr, 0, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
    standin::Texture* texture = MakeTexture(device, 8, 8, 4, 1);
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 4, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 3, D3DX_FILTER_BOX), S_OK); // nothing below
    texture->SetType(D3DRTYPE_SURFACE);
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
    texture->SetType(D3DRTYPE_TEXTURE);
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 0, 0), D3DERR_INVALIDCALL); // no filter kind
    EXPECT_EQ(texture->References(), 1u);
    texture->Release();
}

TEST(FilterTexture, BoxCascadeAveragesEachLevelFromTheOneAbove) {
    standin::Device device;
    standin::Texture* texture = MakeTexture(device, 8, 4, 0, 2);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, kDefault, kDefault), S_OK);
    for (UINT l = 1; l < 4; ++l) {
        standin::PixelStore& above = texture->Level(l - 1)->Store();
        standin::PixelStore& level = texture->Level(l)->Store();
        // Sides above 1: the integer routine, exact. A side of 1 above (the last level here)
        // goes through the float path, which repeats the row and rounds its own way.
        const bool integer = above.Width() > 1 && above.Height() > 1;
        for (UINT y = 0; y < level.Height(); ++y) {
            for (UINT x = 0; x < level.Width(); ++x) {
                const UINT y1 = above.Height() > 1 ? 2 * y + 1 : 2 * y;
                const uint32_t mean =
                    ByteMeans(above.Pixel(2 * x, 2 * y), above.Pixel(2 * x + 1, 2 * y),
                              above.Pixel(2 * x, y1), above.Pixel(2 * x + 1, y1));
                const uint32_t got = level.Pixel(x, y);
                if (integer) {
                    EXPECT_EQ(got, mean) << "level " << l << " pixel " << x << "," << y;
                    continue;
                }
                for (int s = 0; s < 32; s += 8) {
                    EXPECT_NEAR(double((got >> s) & 255), double((mean >> s) & 255), 1.0)
                        << "level " << l << " pixel " << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(texture->References(), 1u);
    texture->Release();
}

TEST(FilterTexture, DefaultFilterForOtherSizesIsTriangleWithDither) {
    // 6 x 4: not powers of two. Level 1 (3 x 2) is exactly half, so BOX would apply too and
    // give other pixels.
    standin::Device device;
    standin::Texture* byDefault = MakeTexture(device, 6, 4, 3, 3);
    standin::Texture* triangle = MakeTexture(device, 6, 4, 3, 3);
    standin::Texture* box = MakeTexture(device, 6, 4, 3, 3);
    ASSERT_EQ(D3DXFilterTexture(byDefault, nullptr, 0, kDefault), S_OK);
    ASSERT_EQ(D3DXFilterTexture(triangle, nullptr, 0, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER),
              S_OK);
    ASSERT_EQ(D3DXFilterTexture(box, nullptr, 0, D3DX_FILTER_BOX), S_OK);
    for (UINT l = 1; l < 3; ++l) {
        EXPECT_TRUE(SameBytes(byDefault->Level(l)->Store(), triangle->Level(l)->Store()));
    }
    EXPECT_FALSE(SameBytes(byDefault->Level(1)->Store(), box->Level(1)->Store()));
    byDefault->Release();
    triangle->Release();
    box->Release();
}

TEST(FilterTexture, OtherFiltersMakeEveryLevelFromTheSourceLevel) {
    // LINEAR from level 1: level 3 equals a direct LINEAR copy from level 1, level 0 is kept.
    standin::Device device;
    standin::Texture* texture = MakeTexture(device, 16, 16, 4, 4);
    FillRandom(texture->Level(1)->Store(), 5);
    std::vector<BYTE> top(texture->Level(0)->Store().Bits(),
                          texture->Level(0)->Store().Bits() + texture->Level(0)->Store().Size());
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 1, D3DX_FILTER_LINEAR), S_OK);
    standin::Texture* direct = MakeTexture(device, 2, 2, 1, 6);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(direct->Level(0), nullptr, nullptr, texture->Level(1),
                                         nullptr, nullptr, D3DX_FILTER_LINEAR, 0),
              S_OK);
    EXPECT_TRUE(SameBytes(direct->Level(0)->Store(), texture->Level(3)->Store()));
    EXPECT_EQ(0, std::memcmp(top.data(), texture->Level(0)->Store().Bits(), top.size()));
    // POINT cascades: level 3 pixel 0 is level 1 pixel 0.
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 1, D3DX_FILTER_POINT), S_OK);
    EXPECT_EQ(texture->Level(3)->Store().Pixel(1, 1), texture->Level(1)->Store().Pixel(4, 4));
    direct->Release();
    texture->Release();
}

// POINT cascades on sides that are not powers of two: each level samples the level above it in
// 16.16 steps. On a 10-wide texture the levels are 10, 5, 2, 1 wide, and level 2's second pixel
// is level 1's third (level 0's fifth, x = 4); sampled from level 0 directly it would be x = 5.
TEST(FilterTexture, PointCascadeOnSidesThatAreNotPowersOfTwo) {
    standin::Device device;
    standin::Texture* texture = MakeTexture(device, 10, 6, 0, 8);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_POINT), S_OK);
    for (UINT l = 1; l < 4; ++l) {
        standin::PixelStore& above = texture->Level(l - 1)->Store();
        standin::PixelStore& level = texture->Level(l)->Store();
        const UINT sx = above.Width() * 65536 / level.Width();
        const UINT sy = above.Height() * 65536 / level.Height();
        for (UINT y = 0; y < level.Height(); ++y) {
            for (UINT x = 0; x < level.Width(); ++x) {
                EXPECT_EQ(level.Pixel(x, y), above.Pixel(x * sx >> 16, y * sy >> 16))
                    << "level " << l << " pixel " << x << "," << y;
            }
        }
    }
    standin::PixelStore& top = texture->Level(0)->Store();
    ASSERT_NE(top.Pixel(4, 0), top.Pixel(5, 0));
    EXPECT_EQ(texture->Level(2)->Store().Pixel(1, 0), top.Pixel(4, 0));
    texture->Release();
}

// A cascade locks every level once: the source level to read, each level below to write, and
// reads it for the next level while it is still locked. A default-pool texture, whose levels go
// through temporary copies, and a DXT1 texture, whose levels are blocks, get the bytes each level
// gets when made alone from the level above.
TEST(FilterTexture, CascadesLockEachLevelOnce) {
    const struct {
        D3DFORMAT format;
        D3DPOOL pool;
        DWORD filter;
    } cases[] = {{D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_BOX},
                 {D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_POINT},
                 {D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_BOX | D3DX_FILTER_DITHER},
                 {D3DFMT_DXT1, D3DPOOL_MANAGED, D3DX_FILTER_BOX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " pool " << c.pool);
        standin::Device device;
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(device.CreateTexture(24, 12, 0, 0, c.format, c.pool, &t), S_OK);
        auto* texture = static_cast<standin::Texture*>(t);
        FillRandom(texture->Level(0)->Store(), 11);
        ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, c.filter), S_OK);
        const UINT levels = texture->GetLevelCount();
        ASSERT_EQ(levels, 5u);
        if (c.pool != D3DPOOL_DEFAULT) {
            ASSERT_EQ(texture->Level(0)->Locks().size(), 1u);
            EXPECT_NE(texture->Level(0)->Locks()[0].flags & D3DLOCK_READONLY, 0u);
            for (UINT l = 1; l < levels; ++l) {
                ASSERT_EQ(texture->Level(l)->Locks().size(), 1u) << "level " << l;
                EXPECT_EQ(texture->Level(l)->Locks()[0].flags & D3DLOCK_READONLY, 0u);
            }
        }
        // Each level again from the level above alone, in a texture of its own.
        for (UINT l = 1; l < levels; ++l) {
            standin::PixelStore& above = texture->Level(l - 1)->Store();
            standin::PixelStore& level = texture->Level(l)->Store();
            IDirect3DTexture8* pair = nullptr;
            ASSERT_EQ(device.CreateTexture(above.Width(), above.Height(), 2, 0, c.format,
                                           D3DPOOL_MANAGED, &pair),
                      S_OK);
            auto* alone = static_cast<standin::Texture*>(pair);
            ASSERT_EQ(alone->Level(0)->Store().Size(), above.Size());
            std::memcpy(alone->Level(0)->Store().Bits(), above.Bits(), above.Size());
            ASSERT_EQ(D3DXFilterTexture(alone, nullptr, 0, c.filter), S_OK);
            EXPECT_TRUE(SameBytes(alone->Level(1)->Store(), level)) << "level " << l;
            alone->Release();
        }
        texture->Release();
        EXPECT_EQ(device.LiveObjects(), 0);
    }
}

TEST(FilterTexture, AFailureMidwayKeepsTheLevelsWritten) {
    standin::Device device;
    standin::Texture* texture = MakeTexture(device, 8, 8, 4, 7);
    // Takes: source level 0, level 1, level 2 (fails).
    device.FailCall(Call::GetSurfaceLevel, 2, E_OUTOFMEMORY);
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), E_OUTOFMEMORY);
    standin::PixelStore& top = texture->Level(0)->Store();
    EXPECT_EQ(texture->Level(1)->Store().Pixel(0, 0),
              ByteMeans(top.Pixel(0, 0), top.Pixel(1, 0), top.Pixel(0, 1), top.Pixel(1, 1)));
    EXPECT_EQ(texture->Level(2)->Store().Pixel(0, 0), 0xCDCDCDCDu);
    EXPECT_EQ(texture->References(), 1u);
    // A copy failing (the lock of level 2) ends the call the same way.
    device.FailCall(Call::LockRect, 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Level(2)->Store().Pixel(0, 0), 0xCDCDCDCDu);
    EXPECT_FALSE(texture->Level(2)->IsLocked());
    EXPECT_EQ(texture->References(), 1u);
    texture->Release();
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(FilterTexture, CubeFacesEachFromTheirOwnLevelWithMirroring) {
    standin::Device device;
    IDirect3DCubeTexture8* c = nullptr;
    ASSERT_EQ(device.CreateCubeTexture(4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &c), S_OK);
    auto* cube = static_cast<standin::CubeTexture*>(c);
    for (UINT face = 0; face < 6; ++face) {
        FillRandom(cube->Level(face, 0)->Store(), 10 + face);
    }
    ASSERT_EQ(D3DXFilterTexture(cube, nullptr, 0, D3DX_FILTER_TRIANGLE), S_OK);
    standin::Texture* expected = MakeTexture(device, 2, 2, 1, 0);
    for (UINT face = 0; face < 6; ++face) {
        ASSERT_EQ(D3DXLoadSurfaceFromSurface(expected->Level(0), nullptr, nullptr,
                                             cube->Level(face, 0), nullptr, nullptr,
                                             D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR, 0),
                  S_OK);
        EXPECT_TRUE(SameBytes(expected->Level(0)->Store(), cube->Level(face, 1)->Store()))
            << "face " << face;
    }
    // Without mirroring the wrapped borders give other pixels.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(expected->Level(0), nullptr, nullptr, cube->Level(0, 0),
                                         nullptr, nullptr, D3DX_FILTER_TRIANGLE, 0),
              S_OK);
    EXPECT_FALSE(SameBytes(expected->Level(0)->Store(), cube->Level(0, 1)->Store()));
    EXPECT_EQ(cube->References(), 1u);
    expected->Release();
    cube->Release();
}

TEST(FilterTexture, VolumeTexturesCascadeWithEightPixelMeans) {
    standin::Device device;
    IDirect3DVolumeTexture8* v = nullptr;
    ASSERT_EQ(device.CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &v),
              S_OK);
    auto* volume = static_cast<standin::VolumeTexture*>(v);
    // Every pixel of level 0 is 0x40404040 except (0,0,0) at 0xC0C0C0C0: the first pixel of
    // level 1 averages eight pixels, 0x50 each byte.
    standin::PixelStore& top = volume->Level(0)->Store();
    std::memset(top.Bits(), 0x40, top.Size());
    top.SetPixel(0, 0, 0xC0C0C0C0, 0);
    ASSERT_EQ(D3DXFilterTexture(volume, nullptr, 0, kDefault), S_OK);
    EXPECT_EQ(volume->Level(1)->Store().Pixel(0, 0, 0), 0x50505050u);
    EXPECT_EQ(volume->Level(1)->Store().Pixel(1, 1, 1), 0x40404040u);
    EXPECT_EQ(volume->Level(2)->Store().Pixel(0, 0, 0), 0x42424242u);
    EXPECT_EQ(D3DXFilterTexture(volume, nullptr, 3, kDefault), D3DERR_INVALIDCALL);
    EXPECT_EQ(volume->References(), 1u);
    volume->Release();
}
} // namespace
