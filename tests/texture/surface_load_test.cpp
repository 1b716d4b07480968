// The published surface and volume copies on the stand-in device: locking (rectangles, flags,
// widening, temporary copies and their write-back), the device copy, bad calls, and that every
// call releases what it took.
#include "texture/d3dx_texture.h"

#include "tests/standin_device/standin_device.h"
#include "tests/texture/pixel_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
using standin::Call;

constexpr DWORD kDefault = 0xFFFFFFFF;

// A managed texture and its first level on a fresh stand-in device.
struct Fixture {
    // Defaults give a 4 x 4 A8R8G8B8 managed texture with one level. Level 0 is kept as surface
    // and filled with 0xCD, the marker every "untouched" expectation below compares against.
    explicit Fixture(UINT width = 4, UINT height = 4, D3DFORMAT format = D3DFMT_A8R8G8B8,
                     D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0, UINT levels = 1) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device.CreateTexture(width, height, levels, usage, format, pool, &t), S_OK);
        texture = static_cast<standin::Texture*>(t);
        surface = texture->Level(0);
        surface->Store().Fill(0xCD);
    }
    ~Fixture() {
        // Every reference a call took has been given back, and nothing is left locked.
        EXPECT_EQ(texture->References(), 1u);
        EXPECT_FALSE(surface->IsLocked());
        EXPECT_EQ(device.OutstandingDeviceReferences(), 0);
        // The texture is released first, so LiveObjects also counts temporary surfaces the loader
        // created and failed to release.
        texture->Release();
        EXPECT_EQ(device.LiveObjects(), 0);
    }
    standin::Device device;
    standin::Texture* texture = nullptr;
    standin::Surface* surface = nullptr;
};

TEST(LoadSurfaceFromMemory, CopiesIntoAManagedTextureLevel) {
    Fixture f;
    const std::vector<uint32_t> pixels = RandomPixels(16, 1);
    const RECT all = {0, 0, 4, 4};
    // The destination rectangle is null, so the whole surface is written. The source pitch of 16
    // bytes is 4 pixels of 4 bytes.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                        16, nullptr, &all, D3DX_FILTER_POINT, 0),
              S_OK);
    for (UINT i = 0; i < 16; ++i) {
        // Pixel i of the source lands at column i % 4, row i / 4; for example, i = 6 is texel (2,
        // 1).
        EXPECT_EQ(f.surface->Store().Pixel(i % 4, i / 4), pixels[i]);
    }
    // A whole write into a managed level takes one lock over the whole surface with NOSYSLOCK
    // alone. DISCARD is withheld here; compare WholeWritesOfDynamicSingleLevelTexturesDiscard.
    ASSERT_EQ(f.surface->Locks().size(), 1u);
    EXPECT_TRUE(f.surface->Locks()[0].whole);
    EXPECT_EQ(f.surface->Locks()[0].flags, DWORD(D3DLOCK_NOSYSLOCK));
}

TEST(LoadSurfaceFromMemory, DefaultFilterIsTriangleWithDither) {
    // 2 x 2 -> 4 x 4 with D3DX_DEFAULT gives what TRIANGLE | DITHER gives.
    Fixture a, b;
    // Four pixels read as 2 x 2 with an 8-byte pitch and enlarged to the 4 x 4 level, so the
    // filter choice changes the result.
    const std::vector<uint32_t> pixels = RandomPixels(4, 2);
    const RECT two = {0, 0, 2, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(a.surface, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                        8, nullptr, &two, kDefault, 0),
              S_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(b.surface, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                        8, nullptr, &two, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER,
                                        0),
              S_OK);
    // Both fixtures start from the same 0xCD fill, so equal bytes mean the two filters produced
    // identical output.
    EXPECT_EQ(0, std::memcmp(a.surface->Store().Bits(), b.surface->Store().Bits(),
                             a.surface->Store().Size()));
}

// The pointer a bad call leaves null, if any.
enum NullArgument { kNone, kDest, kMemory, kSourceRect };

// One row of kBadCalls. null picks which pointer argument is replaced by nullptr. When useDestRect
// is false, destRect is ignored and the whole surface is the destination. result is the HRESULT
// the call must return.
struct BadCall {
    const char* name;
    NullArgument null;
    bool useDestRect;
    RECT destRect;
    RECT sourceRect;
    D3DFORMAT format;
    DWORD filter;
    HRESULT result;
};

constexpr RECT kTwo = {0, 0, 2, 2};
constexpr D3DFORMAT kArgb = D3DFMT_A8R8G8B8;
constexpr HRESULT kInvalid = D3DERR_INVALIDCALL;

// Filter 2 is POINT and 5 is BOX (as in the benchmark constants). Adding the bit 0x100000 to POINT
// makes the call invalid. An unknown format and a BOX reduction from 4 x 4 to 3 x 3 return E_FAIL
// rather than D3DERR_INVALIDCALL.
const BadCall kBadCalls[] = {
    {"null destination", kDest, false, {}, kTwo, kArgb, 2, kInvalid},
    {"null memory", kMemory, false, {}, kTwo, kArgb, 2, kInvalid},
    {"null source rectangle", kSourceRect, false, {}, {}, kArgb, 2, kInvalid},
    {"destination right beyond", kNone, true, {0, 0, 5, 2}, kTwo, kArgb, 2, kInvalid},
    {"destination bottom beyond", kNone, true, {0, 0, 2, 5}, kTwo, kArgb, 2, kInvalid},
    {"destination inverted", kNone, true, {3, 0, 1, 2}, kTwo, kArgb, 2, kInvalid},
    {"destination negative", kNone, true, {-1, 0, 1, 2}, kTwo, kArgb, 2, kInvalid},
    {"source inverted", kNone, true, kTwo, {2, 0, 0, 2}, kArgb, 2, kInvalid},
    {"source negative", kNone, true, kTwo, {0, -1, 2, 1}, kArgb, 2, kInvalid},
    {"filter above 5", kNone, true, kTwo, kTwo, kArgb, 6, kInvalid},
    {"filter 0x100000", kNone, true, kTwo, kTwo, kArgb, 0x100002, kInvalid},
    {"unknown format", kNone, true, kTwo, kTwo, static_cast<D3DFORMAT>(77777), 2, E_FAIL},
    {"BOX not halving", kNone, true, {0, 0, 3, 3}, {0, 0, 4, 4}, kArgb, 5, E_FAIL},
};

TEST(LoadSurfaceFromMemory, BadCallsWriteNothing) {
    for (const BadCall& c : kBadCalls) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so the destructor also checks that a failed call
        // released everything it took.
        Fixture f;
        const std::vector<uint32_t> pixels = RandomPixels(16, 3);
        // A snapshot of the 0xCD-filled bytes; the memcmp afterwards proves the failing call wrote
        // nothing.
        const std::vector<BYTE> before(f.surface->Store().Bits(),
                                       f.surface->Store().Bits() + f.surface->Store().Size());
        // Only the argument named by c.null becomes nullptr. The empty rectangles in the table are
        // never passed unless useDestRect or a non-null source rectangle selects them.
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(
                      c.null == kDest ? nullptr : f.surface, nullptr,
                      c.useDestRect ? &c.destRect : nullptr,
                      c.null == kMemory ? nullptr : pixels.data(), c.format, 16, nullptr,
                      c.null == kSourceRect ? nullptr : &c.sourceRect, c.filter, 0),
                  c.result);
        EXPECT_EQ(0, std::memcmp(before.data(), f.surface->Store().Bits(), before.size()));
    }
}

TEST(LoadSurfaceFromMemory, WritesOnlyTheDestinationRectangle) {
    // A 5 x 5 level gives a border of untouched texels on every side of the 2 x 2 destination.
    Fixture f(5, 5);
    const std::vector<uint32_t> pixels = RandomPixels(4, 4);
    const RECT source = {0, 0, 2, 2};
    const RECT dest = {1, 2, 3, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, &dest, pixels.data(), D3DFMT_A8R8G8B8,
                                        8, nullptr, &source, D3DX_FILTER_NONE, 0),
              S_OK);
    for (UINT y = 0; y < 5; ++y) {
        for (UINT x = 0; x < 5; ++x) {
            // For example, texel (2, 3) is inside and expects pixels[(3 - 2) * 2 + (2 - 1)] =
            // pixels[3], while texel (0, 0) keeps the 0xCD fill.
            const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
            EXPECT_EQ(f.surface->Store().Pixel(x, y),
                      inside ? pixels[(y - 2) * 2 + (x - 1)] : 0xCDCDCDCDu)
                << x << "," << y;
        }
    }
    // A partial write locks only the destination rectangle; Left 1 and Bottom 4 are the
    // rectangle's left and bottom.
    ASSERT_EQ(f.surface->Locks().size(), 1u);
    EXPECT_FALSE(f.surface->Locks()[0].whole);
    EXPECT_EQ(f.surface->Locks()[0].box.Left, 1u);
    EXPECT_EQ(f.surface->Locks()[0].box.Bottom, 4u);
}

// One widening case. rect is the destination rectangle passed in. whole says the loader locked the
// entire surface. locked is the expected box (left, top, right, bottom, front, back) when it did
// not.
struct Widening {
    const char* name;
    D3DFORMAT format;
    UINT width, height;
    RECT rect;
    bool whole;
    D3DBOX locked;
};

// Partial rectangles widen to whole DXT blocks (clamped to the surface) and whole YUV pairs.
const Widening kWidenings[] = {
    {"DXT aligned", D3DFMT_DXT1, 8, 8, {4, 0, 8, 4}, false, {4, 0, 8, 4, 0, 1}},
    {"DXT inside one block", D3DFMT_DXT1, 8, 8, {1, 1, 3, 3}, false, {0, 0, 4, 4, 0, 1}},
    {"DXT clamped at the edge", D3DFMT_DXT5, 7, 7, {5, 5, 7, 7}, false, {4, 4, 7, 7, 0, 1}},
    {"DXT widened to whole", D3DFMT_DXT1, 4, 4, {1, 1, 2, 2}, true, {0, 0, 4, 4, 0, 1}},
    {"YUV pair", D3DFMT_YUY2, 8, 2, {1, 0, 3, 1}, false, {0, 0, 4, 1, 0, 1}},
    {"YUV aligned", D3DFMT_UYVY, 8, 2, {2, 1, 6, 2}, false, {2, 1, 6, 2, 0, 1}},
};

// Worked examples from the table: DXT {1,1,3,3} widens to the block {0,0,4,4}; on a 7 x 7 DXT5
// surface {5,5,7,7} would reach 8 and is clamped to 7; YUY2 {1,0,3,1} widens to the pair bounds 0
// and 4.
TEST(LoadSurfaceFromMemory, WidensPartialLocksToBlocksAndPairs) {
    for (const Widening& w : kWidenings) {
        SCOPED_TRACE(w.name);
        Fixture f(w.width, w.height, w.format);
        const std::vector<uint32_t> pixels = RandomPixels(16, 5);
        // The source rectangle has the destination's size, so no scaling happens; its width is at
        // most 4 pixels, which fits the 16-byte pitch.
        const RECT source = {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, &w.rect, pixels.data(),
                                            D3DFMT_A8R8G8B8, 16, nullptr, &source,
                                            D3DX_FILTER_POINT, 0),
                  S_OK);
        ASSERT_EQ(f.surface->Locks().size(), 1u);
        const standin::LockRecord& lock = f.surface->Locks()[0];
        EXPECT_EQ(lock.whole, w.whole);
        // A whole-surface lock carries no box, so the box is compared only for partial locks.
        if (!w.whole) {
            EXPECT_EQ(lock.box.Left, w.locked.Left);
            EXPECT_EQ(lock.box.Top, w.locked.Top);
            EXPECT_EQ(lock.box.Right, w.locked.Right);
            EXPECT_EQ(lock.box.Bottom, w.locked.Bottom);
        }
    }
}

TEST(LoadSurfaceFromMemory, BlockSurfaceKeepsTexelsOutsideTheRectangle) {
    // A solid green DXT1 block; writing one red texel leaves the other fifteen green.
    Fixture f(4, 4, D3DFMT_DXT1);
    // The block bytes are taken as given; the test's own comment describes them as solid green.
    const BYTE green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::memcpy(f.surface->Store().Bits(), green, 8);
    const uint32_t red = 0xFFFF0000;
    const RECT one = {0, 0, 1, 1};
    // A single texel at (2, 1) inside the only 4 x 4 block. The source pitch of 4 bytes is one
    // A8R8G8B8 pixel.
    const RECT dest = {2, 1, 3, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, &dest, &red, D3DFMT_A8R8G8B8, 4,
                                        nullptr, &one, D3DX_FILTER_NONE, 0),
              S_OK);
    // Read the block back through a copy into A8R8G8B8 memory.
    IDirect3DSurface8* plain = nullptr;
    ASSERT_EQ(f.device.CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &plain), S_OK);
    // Copying into an A8R8G8B8 image surface decodes the DXT1 block, so its texels can be compared
    // as 32-bit colours.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(plain, nullptr, nullptr, f.surface, nullptr, nullptr,
                                         D3DX_FILTER_POINT, 0),
              S_OK);
    auto* store = &static_cast<standin::Surface*>(plain)->Store();
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            EXPECT_EQ(store->Pixel(x, y), x == 2 && y == 1 ? 0xFFFF0000u : 0xFF00FF00u)
                << x << "," << y;
        }
    }
    // Released before the fixture's destructor runs, otherwise LiveObjects would count it.
    plain->Release();
}

TEST(LoadSurfaceFromMemory, DefaultPoolGoesThroughATemporaryCopy) {
    // A default-pool level cannot be locked, so the loader must go through a temporary surface.
    Fixture f(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    const std::vector<uint32_t> pixels = RandomPixels(4, 6);
    const RECT source = {0, 0, 2, 2};
    const RECT dest = {2, 2, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, &dest, pixels.data(), D3DFMT_A8R8G8B8,
                                        8, nullptr, &source, D3DX_FILTER_POINT, 0),
              S_OK);
    // No lock on the level itself proves that the write went through the temporary copy.
    EXPECT_TRUE(f.surface->Locks().empty());
    EXPECT_EQ(f.device.CallsMade(Call::CreateImageSurface), 1u);
    // Read back (partial write) and written back.
    EXPECT_EQ(f.device.CallsMade(Call::CopyRects), 2u);
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            // The bottom-right quarter is written; for example, texel (3, 2) expects pixels[0 * 2
            // + 1] = pixels[1].
            const bool inside = x >= 2 && y >= 2;
            EXPECT_EQ(f.surface->Store().Pixel(x, y),
                      inside ? pixels[(y - 2) * 2 + (x - 2)] : 0xCDCDCDCDu);
        }
    }
}

TEST(LoadSurfaceFromMemory, DefaultPoolBlockSurfacesSmallerThanABlock) {
    // A 2 x 2 DXT1 level in the default pool: the temporary copy is 4 x 4, read back and written
    // back over the level's 2 x 2 texels; one texel written, the other three keep their colour.
    Fixture f(2, 2, D3DFMT_DXT1, D3DPOOL_DEFAULT);
    const BYTE green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::memcpy(f.surface->Store().Bits(), green, 8);
    const uint32_t red = 0xFFFF0000;
    const RECT one = {0, 0, 1, 1};
    const RECT dest = {1, 1, 2, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, &dest, &red, D3DFMT_A8R8G8B8, 4,
                                        nullptr, &one, D3DX_FILTER_NONE, 0),
              S_OK);
    // One copy reads the level into the 4 x 4 temporary surface and one writes it back, even
    // though the level covers only part of a block.
    EXPECT_EQ(f.device.CallsMade(Call::CopyRects), 2u);
    IDirect3DSurface8* plain = nullptr;
    ASSERT_EQ(f.device.CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &plain), S_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(plain, nullptr, nullptr, f.surface, nullptr, nullptr,
                                         D3DX_FILTER_POINT, 0),
              S_OK);
    auto* store = &static_cast<standin::Surface*>(plain)->Store();
    EXPECT_EQ(store->Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(store->Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(store->Pixel(0, 1), 0xFF00FF00u);
    EXPECT_EQ(store->Pixel(1, 1), 0xFFFF0000u);
    plain->Release();
}

// The lock flags show DISCARD only for a dynamic, default-pool, single-level texture written
// whole. Two levels, or a system-memory texture without DYNAMIC usage, get NOSYSLOCK alone.
TEST(LoadSurfaceFromMemory, WholeWritesOfDynamicSingleLevelTexturesDiscard) {
    const struct {
        UINT levels;
        DWORD usage;
        D3DPOOL pool;
        DWORD flags;
    } cases[] = {
        {1, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD},
        {2, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3DLOCK_NOSYSLOCK},
        {1, 0, D3DPOOL_SYSTEMMEM, D3DLOCK_NOSYSLOCK},
    };
    for (const auto& c : cases) {
        Fixture f(4, 4, D3DFMT_A8R8G8B8, c.pool, c.usage, c.levels);
        const std::vector<uint32_t> pixels = RandomPixels(16, 7);
        const RECT all = {0, 0, 4, 4};
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, nullptr, pixels.data(),
                                            D3DFMT_A8R8G8B8, 16, nullptr, &all, D3DX_FILTER_NONE,
                                            0),
                  S_OK);
        ASSERT_EQ(f.surface->Locks().size(), 1u);
        EXPECT_EQ(f.surface->Locks()[0].flags, c.flags) << c.levels << " levels";
        // The last texel confirms that the whole-surface write landed whatever the flags were.
        EXPECT_EQ(f.surface->Store().Pixel(3, 3), pixels[15]);
    }
}

// Each case makes one device call fail and expects the loader to return that HRESULT unchanged;
// the fixture then checks that locks and references were unwound.
TEST(LoadSurfaceFromMemory, DirectXFailuresAreReturnedAndEverythingReleased) {
    const struct {
        const char* name;
        D3DPOOL pool;
        Call call;
        unsigned nth;
    } cases[] = {
        {"lock", D3DPOOL_MANAGED, Call::LockRect, 0},
        {"unlock", D3DPOOL_MANAGED, Call::UnlockRect, 0},
        {"temporary surface", D3DPOOL_DEFAULT, Call::CreateImageSurface, 0},
        {"read back", D3DPOOL_DEFAULT, Call::CopyRects, 0},
        {"write back", D3DPOOL_DEFAULT, Call::CopyRects, 1},
        {"device", D3DPOOL_DEFAULT, Call::GetDevice, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(4, 4, D3DFMT_A8R8G8B8, c.pool);
        // nth counts from zero, so CopyRects 0 fails the read-back into the temporary surface and
        // CopyRects 1 fails the write-back.
        f.device.FailCall(c.call, c.nth, D3DERR_OUTOFVIDEOMEMORY);
        const std::vector<uint32_t> pixels = RandomPixels(4, 8);
        const RECT source = {0, 0, 2, 2};
        const RECT dest = {0, 0, 2, 2};
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(f.surface, nullptr, &dest, pixels.data(),
                                            D3DFMT_A8R8G8B8, 8, nullptr, &source, D3DX_FILTER_POINT,
                                            0),
                  D3DERR_OUTOFVIDEOMEMORY);
        if (c.call == Call::UnlockRect) {
            // The stand-in stays locked when its unlock fails; let the fixture see it closed.
            f.surface->UnlockRect();
        }
    }
}

// The device copy is tried only for POINT at equal sizes without a colour key. BOX and
// colour-keyed copies lock the source instead. A refused device copy counts as one CopyRects call
// and then falls back to locking, still returning S_OK.
TEST(LoadSurfaceFromSurface, TriesTheDeviceCopyOnlyWhereItGivesTheSamePixels) {
    const struct {
        const char* name;
        DWORD filter;
        D3DCOLOR key;
        bool deviceCopyFails;
        unsigned copyRectsCalls;
        bool sourceLocked;
    } cases[] = {
        {"POINT, equal sizes", D3DX_FILTER_POINT, 0, false, 1, false},
        {"BOX never", D3DX_FILTER_BOX, 0, false, 0, true},
        {"colour key", D3DX_FILTER_POINT, 0xFF123456, false, 0, true},
        {"device copy refused", D3DX_FILTER_POINT, 0, true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture dest;
        IDirect3DSurface8* source = nullptr;
        ASSERT_EQ(dest.device.CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &source), S_OK);
        auto* standinSource = static_cast<standin::Surface*>(source);
        const std::vector<uint32_t> pixels = RandomPixels(16, 9);
        // 64 bytes are the 16 random A8R8G8B8 pixels of the 4 x 4 source.
        std::memcpy(standinSource->Store().Bits(), pixels.data(), 64);
        if (c.deviceCopyFails) {
            dest.device.FailCall(Call::CopyRects, 0, D3DERR_INVALIDCALL);
        }
        ASSERT_EQ(D3DXLoadSurfaceFromSurface(dest.surface, nullptr, nullptr, source, nullptr,
                                             nullptr, c.filter, c.key),
                  S_OK);
        EXPECT_EQ(dest.device.CallsMade(Call::CopyRects), c.copyRectsCalls);
        EXPECT_EQ(!standinSource->Locks().empty(), c.sourceLocked);
        if (c.sourceLocked) {
            // The fallback path locks the source read-only with NOSYSLOCK.
            EXPECT_EQ(standinSource->Locks()[0].flags, DWORD(D3DLOCK_NOSYSLOCK | D3DLOCK_READONLY));
        }
        for (UINT i = 0; i < 16; ++i) {
            // A texel equal to the colour key becomes 0. A key of 0 disables keying, so every
            // pixel is expected unchanged.
            const uint32_t expected = c.key && pixels[i] == c.key ? 0 : pixels[i];
            EXPECT_EQ(dest.surface->Store().Pixel(i % 4, i / 4), expected);
        }
        // The loader has released any reference it took on the source, leaving only the test's
        // own.
        EXPECT_EQ(standinSource->References(), 1u);
        source->Release();
    }
}

TEST(LoadSurfaceFromSurface, WithinOneSurfaceReadsFromACopy) {
    // The right half reduced into the top-left quarter of the same surface.
    Fixture f(4, 4);
    const std::vector<uint32_t> pixels = RandomPixels(16, 10);
    std::memcpy(f.surface->Store().Bits(), pixels.data(), 64);
    const RECT from = {0, 0, 4, 4};
    const RECT to = {0, 0, 2, 2};
    // The source and destination are the same surface: the whole 4 x 4 surface is reduced into its
    // top-left 2 x 2 corner.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(f.surface, nullptr, &to, f.surface, nullptr, &from,
                                         D3DX_FILTER_POINT, 0),
              S_OK);
    // The one temporary surface is the copy the reads come from, so the texels written first do
    // not feed later reads.
    EXPECT_EQ(f.device.CallsMade(Call::CreateImageSurface), 1u);
    // POINT takes every other texel: destination (1, 0) reads source (2, 0) = pixels[2], and (1,
    // 1) reads (2, 2) = pixels[10].
    EXPECT_EQ(f.surface->Store().Pixel(0, 0), pixels[0]);
    EXPECT_EQ(f.surface->Store().Pixel(1, 0), pixels[2]);
    EXPECT_EQ(f.surface->Store().Pixel(0, 1), pixels[8]);
    EXPECT_EQ(f.surface->Store().Pixel(1, 1), pixels[10]);
    // Texel (3, 3) lies outside the destination rectangle and keeps its original value.
    EXPECT_EQ(f.surface->Store().Pixel(3, 3), pixels[15]);
    // A null destination or a null source surface is rejected with D3DERR_INVALIDCALL.
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(nullptr, nullptr, nullptr, f.surface, nullptr, nullptr,
                                         D3DX_FILTER_POINT, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(f.surface, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         D3DX_FILTER_POINT, 0),
              D3DERR_INVALIDCALL);
}

// A 4 x 4 x 4 A8R8G8B8 volume texture with level 0 filled with 0xCD. Its destructor checks
// references, locks and live objects, but not device references.
struct VolumeFixture {
    VolumeFixture(D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0, UINT levels = 1) {
        IDirect3DVolumeTexture8* t = nullptr;
        EXPECT_EQ(device.CreateVolumeTexture(4, 4, 4, levels, usage, D3DFMT_A8R8G8B8, pool, &t),
                  S_OK);
        texture = static_cast<standin::VolumeTexture*>(t);
        volume = texture->Level(0);
        volume->Store().Fill(0xCD);
    }
    ~VolumeFixture() {
        EXPECT_EQ(texture->References(), 1u);
        EXPECT_FALSE(volume->IsLocked());
        texture->Release();
        EXPECT_EQ(device.LiveObjects(), 0);
    }
    standin::Device device;
    standin::VolumeTexture* texture;
    standin::Volume* volume;
};

TEST(LoadVolume, FromMemoryAndFromVolume) {
    VolumeFixture f(D3DPOOL_MANAGED, 0, 2);
    const std::vector<uint32_t> pixels = RandomPixels(64, 11);
    const D3DBOX all = {0, 0, 4, 4, 0, 4};
    // The row pitch is 16 bytes (4 pixels) and the slice pitch is 64 bytes (4 rows).
    ASSERT_EQ(D3DXLoadVolumeFromMemory(f.volume, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                       16, 64, nullptr, &all, D3DX_FILTER_NONE, 0),
              S_OK);
    // Texel (1, 2, 3) is slice 3, row 2, column 1: pixels[48 + 8 + 1] = pixels[57].
    EXPECT_EQ(f.volume->Store().Pixel(1, 2, 3), pixels[3 * 16 + 2 * 4 + 1]);
    // Into part of the volume: only the box changes.
    standin::Volume* half = f.texture->Level(1);
    half->Store().Fill(0xCD);
    // Box order is left, top, right, bottom, front, back, so corner is the single texel (1, 1, 1)
    // of the second level.
    const D3DBOX corner = {1, 1, 2, 2, 1, 2};
    const D3DBOX one = {0, 0, 1, 1, 0, 1};
    ASSERT_EQ(D3DXLoadVolumeFromMemory(half, nullptr, &corner, pixels.data(), D3DFMT_A8R8G8B8, 16,
                                       64, nullptr, &one, D3DX_FILTER_NONE, 0),
              S_OK);
    EXPECT_EQ(half->Store().Pixel(1, 1, 1), pixels[0]);
    EXPECT_EQ(half->Store().Pixel(0, 0, 0), 0xCDCDCDCDu);
    // A BOX reduction volume to volume.
    ASSERT_EQ(D3DXLoadVolumeFromVolume(half, nullptr, nullptr, f.volume, nullptr, nullptr,
                                       D3DX_FILTER_BOX, 0),
              S_OK);
    // The first lock is the write at the start; the second is the read-only source lock taken by
    // the BOX reduction.
    ASSERT_EQ(f.volume->Locks().size(), 2u);
    EXPECT_EQ(f.volume->Locks()[1].flags, DWORD(D3DLOCK_NOSYSLOCK | D3DLOCK_READONLY));
    // A right edge of 5 is past the 4-texel width, and a null source box is invalid too.
    const D3DBOX outside = {0, 0, 5, 4, 0, 4};
    EXPECT_EQ(D3DXLoadVolumeFromMemory(f.volume, nullptr, &outside, pixels.data(), D3DFMT_A8R8G8B8,
                                       16, 64, nullptr, &all, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadVolumeFromMemory(f.volume, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                       16, 64, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
}

TEST(LoadVolume, DefaultPoolVolumesAreRefused) {
    VolumeFixture f(D3DPOOL_DEFAULT);
    const std::vector<uint32_t> pixels = RandomPixels(64, 12);
    const D3DBOX all = {0, 0, 4, 4, 0, 4};
    EXPECT_EQ(D3DXLoadVolumeFromMemory(f.volume, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                       16, 64, nullptr, &all, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // The refusal comes before any temporary surface is created.
    EXPECT_EQ(f.device.CallsMade(Call::CreateImageSurface), 0u);
}

TEST(LoadVolume, WholeWritesOfDynamicSingleLevelVolumesDiscard) {
    const struct {
        UINT levels;
        DWORD usage;
        D3DPOOL pool;
        bool whole;
        DWORD flags;
    } cases[] = {
        {1, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD},
        {1, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, false, D3DLOCK_NOSYSLOCK},
        {2, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true, D3DLOCK_NOSYSLOCK},
        {1, 0, D3DPOOL_SYSTEMMEM, true, D3DLOCK_NOSYSLOCK},
    };
    for (const auto& c : cases) {
        VolumeFixture f(c.pool, c.usage, c.levels);
        const std::vector<uint32_t> pixels = RandomPixels(64, 13);
        const D3DBOX all = {0, 0, 4, 4, 0, 4};
        // part covers slices 0 to 2, so texel (3, 3, 2) is written in every case.
        const D3DBOX part = {0, 0, 4, 4, 0, 3};
        // For a partial write, part serves as both the destination box and the source box.
        ASSERT_EQ(D3DXLoadVolumeFromMemory(f.volume, nullptr, c.whole ? nullptr : &part,
                                           pixels.data(), D3DFMT_A8R8G8B8, 16, 64, nullptr,
                                           c.whole ? &all : &part, D3DX_FILTER_NONE, 0),
                  S_OK);
        ASSERT_EQ(f.volume->Locks().size(), 1u);
        EXPECT_EQ(f.volume->Locks()[0].flags, c.flags)
            << c.levels << " levels, " << (c.whole ? "whole" : "part");
        EXPECT_EQ(f.volume->Store().Pixel(3, 3, 2), pixels[2 * 16 + 15]);
    }
}
} // namespace
