// CheckResourceRequirements against the stand-in device: defaults for missing values, the
// device's caps and formats, pool 3 without device queries, and refused arguments.
#include "texture/creation/resource_requirements.h"

#include "tests/texture/creation/creation_device.h"

#include <gtest/gtest.h>

namespace {

using fixtures::CreationDevice;

constexpr UINT kDef = D3DX_DEFAULT;

TEST(ResourceRequirements, MissingValuesAreDefaults) {
    CreationDevice device;
    // Width given, height missing: square. The default device rounds to powers of two.
    UINT width = 300, mips = kDef;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    ASSERT_EQ(CheckResourceRequirements(0, &device, &width, nullptr, nullptr, &mips, &format,
                                        D3DPOOL_MANAGED, D3DRTYPE_TEXTURE),
              S_OK);
    EXPECT_EQ(width, 512u);
    EXPECT_EQ(mips, 10u);
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);

    // Neither given: 256 x 256.
    UINT w = kDef, h = kDef;
    ASSERT_EQ(CheckResourceRequirements(kDef, &device, &w, &h, nullptr, nullptr, nullptr,
                                        D3DPOOL_MANAGED, D3DRTYPE_TEXTURE),
              S_OK);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 256u);
    // No pointer at all is allowed.
    EXPECT_EQ(CheckResourceRequirements(0, &device, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        D3DPOOL_MANAGED, D3DRTYPE_TEXTURE),
              S_OK);
}

TEST(ResourceRequirements, DeviceCapsAndFormats) {
    CreationDevice device;
    device.caps.TextureCaps = D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_MIPMAP;
    device.supportedFormats[D3DRTYPE_TEXTURE] = {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4};
    UINT w = 1920, h = 1080, d = kDef, mips = 0;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    ASSERT_EQ(CheckResourceRequirements(0, &device, &w, &h, &d, &mips, &format, D3DPOOL_MANAGED,
                                        D3DRTYPE_TEXTURE),
              S_OK);
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1080u);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(mips, 1u);
    // Alpha kept at lower precision rather than dropped.
    EXPECT_EQ(format, D3DFMT_A4R4G4B4);

    // Nothing the device offers: not available, and nothing is written back.
    device.supportedFormats[D3DRTYPE_TEXTURE] = {};
    format = D3DFMT_A8R8G8B8;
    UINT untouched = 77;
    EXPECT_EQ(CheckResourceRequirements(0, &device, &untouched, nullptr, nullptr, nullptr, &format,
                                        D3DPOOL_MANAGED, D3DRTYPE_TEXTURE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(device.OutstandingDeviceReferences(), 0);
}

// Pool 3 asks the device nothing: an unknown format is A8R8G8B8 and no limit applies.
TEST(ResourceRequirements, PoolThreeMakesNoDeviceQuery) {
    CreationDevice device;
    device.FailAlways(standin::Call::CheckDeviceFormat, D3DERR_INVALIDCALL);
    device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = 16;
    UINT w = 1000, h = 700, mips = kDef;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    ASSERT_EQ(
        CheckResourceRequirements(0, &device, &w, &h, nullptr, &mips, &format, 3, D3DRTYPE_TEXTURE),
        S_OK);
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 700u);
    EXPECT_EQ(mips, 10u);
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(device.CallsMade(standin::Call::CheckDeviceFormat), 0u);
}

TEST(ResourceRequirements, RefusedArguments) {
    CreationDevice device;
    struct {
        const char* what;
        bool device;
        DWORD usage;
        DWORD pool;
    } const cases[] = {
        {"no device", false, 0, D3DPOOL_MANAGED},
        {"usage 0x4", true, 0x4, D3DPOOL_MANAGED},
        {"usage 0x400", true, 0x400, D3DPOOL_MANAGED},
        {"pool 4", true, 0, 4},
    };
    for (const auto& c : cases) {
        UINT w = 64;
        EXPECT_EQ(CheckResourceRequirements(c.usage, c.device ? &device : nullptr, &w, nullptr,
                                            nullptr, nullptr, nullptr, c.pool, D3DRTYPE_TEXTURE),
                  D3DERR_INVALIDCALL)
            << c.what;
        EXPECT_EQ(w, 64u) << c.what;
    }
    // Every accepted usage bit together.
    EXPECT_EQ(CheckResourceRequirements(0x20B, &device, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        D3DPOOL_DEFAULT, D3DRTYPE_TEXTURE),
              S_OK);
}

} // namespace
