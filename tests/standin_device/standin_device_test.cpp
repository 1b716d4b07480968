// The stand-in device behaves as the runtime does where the loader's tests rely on it: level
// sizes, lock rules, CopyRects, arranged failures and reference counting.
#include "tests/standin_device/standin_device.h"

#include <gtest/gtest.h>

namespace {
using standin::Call;

// With zero levels requested the chain runs down to 1x1, halving each side and holding it at 1
// once it gets there, so an 8x2 texture gets four levels.
TEST(StandinDevice, TexturesHaveTheirLevelChains) {
    standin::Device device;
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(8, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u); // 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), S_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // Levels are indexed 0 to 3 here, so index 4 is one past the end.
    EXPECT_EQ(texture->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(device.CreateCubeTexture(16, 2, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &cube), S_OK);
    EXPECT_EQ(cube->GetLevelCount(), 2u);
    // Only the texture and the cube are counted; the level surfaces they own do not add to
    // LiveObjects.
    EXPECT_EQ(device.LiveObjects(), 2);
    // A return of 0 means the last reference is gone; destroying the texture brings LiveObjects
    // back down.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(cube->Release(), 0u);
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(StandinDevice, LevelsForwardReferencesToTheirTexture) {
    standin::Device device;
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), S_OK);
    // The reference that GetSurfaceLevel takes is forwarded to the texture, so the texture's count
    // goes from 1 to 2.
    EXPECT_EQ(static_cast<standin::Texture*>(texture)->References(), 2u);
    IDirect3DBaseTexture8* container = nullptr;
    // GetContainer takes one more reference on the texture, which is released just below so the
    // count goes back to 2.
    ASSERT_EQ(level->GetContainer(IID_IDirect3DBaseTexture8, reinterpret_cast<void**>(&container)),
              S_OK);
    EXPECT_EQ(container, static_cast<IDirect3DBaseTexture8*>(texture));
    container->Release();
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(level->GetDevice(&owner), S_OK);
    // The device starts with a count of its own that OutstandingDeviceReferences leaves out, so
    // the single GetDevice shows as 1.
    EXPECT_EQ(device.OutstandingDeviceReferences(), 1);
    owner->Release();
    // The release is forwarded, so the value returned is the texture's count: 2 drops to 1.
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST(StandinDevice, LockRules) {
    standin::Device device;
    IDirect3DTexture8* managed = nullptr;
    IDirect3DTexture8* pooled = nullptr;
    IDirect3DTexture8* dynamic = nullptr;
    IDirect3DTexture8* blocks = nullptr;
    ASSERT_EQ(device.CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), S_OK);
    // defaultPoolLockable is false by default, so this texture's level refuses every lock because
    // it is not dynamic.
    ASSERT_EQ(device.CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pooled), S_OK);
    ASSERT_EQ(
        device.CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic),
        S_OK);
    // DXT1 stores 4 x 4 blocks, so a 6x6 level holds 2x2 blocks and a rectangle may end at the
    // edge, 6, without ending on a block boundary.
    ASSERT_EQ(device.CreateTexture(6, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &blocks), S_OK);
    D3DLOCKED_RECT locked;
    const struct {
        IDirect3DTexture8* texture;
        RECT rect;
        HRESULT result;
    } cases[] = {
        {managed, {1, 1, 3, 3}, S_OK},
        {managed, {0, 0, 9, 1}, D3DERR_INVALIDCALL}, // beyond the right edge
        {managed, {2, 0, 1, 1}, D3DERR_INVALIDCALL}, // inverted
        {pooled, {0, 0, 8, 8}, D3DERR_INVALIDCALL},  // default pool, not dynamic
        {dynamic, {0, 0, 8, 8}, S_OK},
        {blocks, {4, 4, 6, 6}, S_OK},               // block-aligned, reaches the edge
        {blocks, {1, 0, 4, 4}, D3DERR_INVALIDCALL}, // not on a block boundary
        {blocks, {0, 0, 4, 3}, D3DERR_INVALIDCALL}, // bottom inside a block
    };
    for (const auto& c : cases) {
        const HRESULT hr = c.texture->LockRect(0, &locked, &c.rect, 0);
        EXPECT_EQ(hr, c.result) << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                << c.rect.bottom;
        if (SUCCEEDED(hr)) {
            // A level that is already locked refuses a second lock, even one of the whole level.
            EXPECT_EQ(c.texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // twice
            EXPECT_EQ(c.texture->UnlockRect(0), S_OK);
        }
    }
    EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL); // not locked
    // The address of a partial lock is that of its first pixel.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), S_OK);
    BYTE* whole = static_cast<BYTE*>(locked.pBits);
    managed->UnlockRect(0);
    const RECT part = {2, 3, 4, 4};
    ASSERT_EQ(managed->LockRect(0, &locked, &part, 0), S_OK);
    // The part starts at x = 2, y = 3 and A8R8G8B8 takes 4 bytes a pixel, so the address is 3 rows
    // of Pitch plus 8 bytes past the whole lock's address.
    EXPECT_EQ(static_cast<BYTE*>(locked.pBits), whole + 3 * locked.Pitch + 2 * 4);
    managed->UnlockRect(0);
    for (IDirect3DTexture8* t : {managed, pooled, dynamic, blocks}) {
        t->Release();
    }
}

TEST(StandinDevice, CopyRectsAndArrangedFailures) {
    standin::Device device;
    IDirect3DSurface8* a = nullptr;
    IDirect3DSurface8* b = nullptr;
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(device.CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &a), S_OK);
    ASSERT_EQ(device.CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &b), S_OK);
    ASSERT_EQ(device.CreateImageSurface(4, 4, D3DFMT_R5G6B5, &other), S_OK);
    // The pixel is written straight into the store, with no lock taken.
    static_cast<standin::Surface*>(a)->Store().SetPixel(1, 1, 0x12345678);
    const RECT from = {1, 1, 2, 2};
    const POINT to = {3, 0};
    // The 1x1 rectangle at (1, 1) is copied to the point (3, 0) of b.
    ASSERT_EQ(device.CopyRects(a, &from, 1, b, &to), S_OK);
    EXPECT_EQ(static_cast<standin::Surface*>(b)->Store().Pixel(3, 0), 0x12345678u);
    // Null rectangles with a count of 0 copy whole surfaces, but a surface of another format is
    // refused.
    EXPECT_EQ(device.CopyRects(a, nullptr, 0, other, nullptr), D3DERR_INVALIDCALL); // formats
    const POINT outside = {4, 0};
    // The point x = 4 puts the pixel past column 3, the last column of a 4-wide surface.
    EXPECT_EQ(device.CopyRects(a, &from, 1, b, &outside), D3DERR_INVALIDCALL);
    // The second CopyRects from now fails, the others succeed.
    device.FailCall(Call::CopyRects, 1, E_OUTOFMEMORY);
    EXPECT_EQ(device.CopyRects(a, nullptr, 0, b, nullptr), S_OK);
    EXPECT_EQ(device.CopyRects(a, nullptr, 0, b, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(device.CopyRects(a, nullptr, 0, b, nullptr), S_OK);
    device.FailAlways(Call::CreateImageSurface, D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DSurface8* refused = nullptr;
    EXPECT_EQ(device.CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &refused), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(refused, nullptr);
    // Calls that were refused or made to fail are counted too: the three before FailCall and the
    // three after it.
    EXPECT_EQ(device.CallsMade(Call::CopyRects), 6u);
    a->Release();
    b->Release();
    other->Release();
    // The refused creation never counted as an object, so releasing the three surfaces brings the
    // count to 0.
    EXPECT_EQ(device.LiveObjects(), 0);
}
} // namespace
