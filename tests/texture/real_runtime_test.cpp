// The published copies and mip generation on a real Direct3D 8 device (Wine's runtime under
// Xvfb): managed and system-memory textures locked directly, default-pool textures through the
// temporary surface and its write-back.
#include "texture/d3dx_texture.h"

#include "tests/real_device/real_device.h"
#include "tests/texture/pixel_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test in this fixture shares one device held in the static real_. It is opened once before
// the first test and closed after the last, so each test releases every object it creates.
class RealDevice : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        real_.Open("QuenbrelTextureTest", "texture test", D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    }
    static void TearDownTestSuite() { real_.Close(); }
    // Skips each test when the shared device is null, so a machine without Direct3D 8 reports
    // skips rather than failed assertions.
    void SetUp() override {
        if (real_.device == nullptr) {
            GTEST_SKIP() << "no Direct3D 8 device on this machine";
        }
    }

    // The stored A8R8G8B8 pixels of a lockable surface.
    static std::vector<uint32_t> ReadPixels(IDirect3DSurface8* surface) {
        // Reads Width 32-bit values per row, so it suits only four-byte formats. Rows are found
        // through the locked Pitch, which may exceed Width * 4. A failed lock gives an empty
        // vector.
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        std::vector<uint32_t> out;
        D3DLOCKED_RECT locked;
        if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            return out;
        }
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(locked.pBits) +
                                                                y * locked.Pitch);
            out.insert(out.end(), row, row + desc.Width);
        }
        surface->UnlockRect();
        return out;
    }

    static real_device::SuiteDevice real_;
};

// The static member needs this single definition outside the class, and it lives for the whole
// test program.
real_device::SuiteDevice RealDevice::real_;

TEST_F(RealDevice, ManagedTextureLoadedAndFiltered) {
    IDirect3DTexture8* texture = nullptr;
    // The texture is 8 x 8 with four levels of 8, 4, 2 and 1 pixels a side.
    ASSERT_EQ(real_.device->CreateTexture(8, 8, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              S_OK);
    IDirect3DSurface8* top = nullptr;
    IDirect3DSurface8* next = nullptr;
    texture->GetSurfaceLevel(0, &top);
    texture->GetSurfaceLevel(1, &next);
    const std::vector<uint32_t> pixels = RandomPixels(64, 1);
    const RECT all = {0, 0, 8, 8};
    // A source pitch of 32 bytes is 8 pixels of 4 bytes, so this unfiltered load must reproduce
    // the pixels exactly.
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8, 32,
                                        nullptr, &all, D3DX_FILTER_NONE, 0),
              S_OK);
    EXPECT_EQ(ReadPixels(top), pixels);
    // Filters from level 0 with the default filter. Level 1 is then checked against the rounded 2
    // x 2 byte means of level 0.
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT), S_OK);
    const std::vector<uint32_t> half = ReadPixels(next);
    ASSERT_EQ(half.size(), 16u);
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            // Destination (x, y) covers source columns 2x and 2x + 1 of rows 2y and 2y + 1. For x
            // = 2, y = 1 that is indices 20, 21, 28 and 29.
            EXPECT_EQ(half[y * 4 + x],
                      ByteMeans(pixels[2 * y * 8 + 2 * x], pixels[2 * y * 8 + 2 * x + 1],
                                pixels[(2 * y + 1) * 8 + 2 * x],
                                pixels[(2 * y + 1) * 8 + 2 * x + 1]));
        }
    }
    next->Release();
    top->Release();
    // The surfaces are released first, so a count of 0 here shows the load and filter kept no
    // extra reference to the texture.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(RealDevice, SystemMemoryTexturePartialRectangle) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(real_.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture),
              S_OK);
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // Pitch 16 is one row of four 4-byte pixels, and every pixel starts as 0x11111111.
    const std::vector<uint32_t> zeros(16, 0x11111111);
    const RECT all = {0, 0, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, zeros.data(), D3DFMT_A8R8G8B8,
                                        16, nullptr, &all, D3DX_FILTER_NONE, 0),
              S_OK);
    const uint32_t red = 0xFFFF0000;
    const RECT one = {0, 0, 1, 1};
    // RECT is left, top, right, bottom with the right and bottom edges excluded, so this is row 2,
    // columns 1 and 2.
    const RECT dest = {1, 2, 3, 3};
    // POINT from 1 x 1 to 2 x 1: the pixel twice.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &dest, &red, D3DFMT_A8R8G8B8, 4, nullptr,
                                        &one, D3DX_FILTER_POINT, 0),
              S_OK);
    const std::vector<uint32_t> got = ReadPixels(surface);
    for (UINT i = 0; i < 16; ++i) {
        // Row 2 begins at index 8, so the written pixels are 9 and 10.
        const bool inside = i == 9 || i == 10;
        EXPECT_EQ(got[i], inside ? red : 0x11111111u) << i;
    }
    surface->Release();
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(RealDevice, DefaultPoolTextureThroughATemporarySurface) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(real_.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              S_OK);
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    const std::vector<uint32_t> pixels = RandomPixels(16, 2);
    const RECT all = {0, 0, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                        16, nullptr, &all, D3DX_FILTER_NONE, 0),
              S_OK);
    // A partial write reads the surface back into the temporary copy first.
    const uint32_t blue = 0xFF0000FF;
    const RECT one = {0, 0, 1, 1};
    // Row 3, column 3 is index 15, the last pixel.
    const RECT corner = {3, 3, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &corner, &blue, D3DFMT_A8R8G8B8, 4,
                                        nullptr, &one, D3DX_FILTER_NONE, 0),
              S_OK);
    // Back to memory through the read lock (itself a temporary copy) of the default surface.
    IDirect3DSurface8* image = nullptr;
    // An image surface can be locked, so ReadPixels reads the result from here.
    ASSERT_EQ(real_.device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), S_OK);
    // Sizes and formats match, so the expected bytes are an exact copy even with BOX and DITHER
    // requested.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(image, nullptr, nullptr, surface, nullptr, nullptr,
                                         D3DX_FILTER_BOX | D3DX_FILTER_DITHER, 0),
              S_OK);
    // Only the corner changed, so every other pixel must survive the partial write.
    std::vector<uint32_t> expected = pixels;
    expected[15] = blue;
    EXPECT_EQ(ReadPixels(image), expected);
    image->Release();
    surface->Release();
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(RealDevice, EqualSurfacesCopiedByTheDevice) {
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* to = nullptr;
    // Two lockable 4 x 4 surfaces of one format. With equal sizes the POINT copy must return the
    // source pixels unchanged.
    ASSERT_EQ(real_.device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &from), S_OK);
    ASSERT_EQ(real_.device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &to), S_OK);
    const std::vector<uint32_t> pixels = RandomPixels(16, 3);
    const RECT all = {0, 0, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(from, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8, 16,
                                        nullptr, &all, D3DX_FILTER_NONE, 0),
              S_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                                         D3DX_FILTER_POINT, 0),
              S_OK);
    EXPECT_EQ(ReadPixels(to), pixels);
    to->Release();
    EXPECT_EQ(from->Release(), 0u);
}
} // namespace
