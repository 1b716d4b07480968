// Settles the size and level count of a texture to be created from what a device can hold:
// defaults, the device's maximum sizes and aspect ratio, powers of two, block multiples and the
// mip chain. Platform-free: the device's limits come in as plain numbers; reading them from a
// device is CheckResourceRequirements's part (resource_requirements.h).
#pragma once

#include "gfx/platform_types.h"

#include <cstdint>

// The device capabilities these rules read, with D3DCAPS8's names and bits.
struct TextureDeviceLimits {
    DWORD textureCaps = 0;
    DWORD maxTextureWidth = 0;
    DWORD maxTextureHeight = 0;
    DWORD maxVolumeExtent = 0;
    DWORD maxTextureAspectRatio = 0;
};

// D3DPTEXTURECAPS_* bits, the same values as d3d8caps.h.
constexpr DWORD kTextureCapsPow2 = 0x2;
constexpr DWORD kTextureCapsSquareOnly = 0x20;
constexpr DWORD kTextureCapsNonPow2Conditional = 0x100;
constexpr DWORD kTextureCapsMipMap = 0x4000;
constexpr DWORD kTextureCapsMipVolumeMap = 0x8000;
constexpr DWORD kTextureCapsMipCubeMap = 0x10000;
constexpr DWORD kTextureCapsCubeMapPow2 = 0x20000;
constexpr DWORD kTextureCapsVolumeMapPow2 = 0x40000;

// The pool value that creates nothing on a device: no device format or limit is consulted.
constexpr DWORD kPoolWithoutDeviceChecks = 3;

struct TextureShape {
    UINT width;
    UINT height;
    UINT depth;
    UINT mipLevels;
};

// Replaces defaults (D3DX_DEFAULT, and 0 for sizes and levels) and fits `shape` to `limits`
// (null: no device checks) for a resource of `type` in `format`. Sizes are settled first, then
// the level count. False when a size cannot be rounded up within 32 bits; `shape` is then left
// partly settled and must not be used.
bool SettleTextureShape(const TextureDeviceLimits* limits, D3DRESOURCETYPE type, D3DFORMAT format,
                        TextureShape* shape);

// The number of levels of a full chain down to 1 x 1 (1 + floor(log2) of the largest side).
UINT FullMipChainLength(UINT width, UINT height, UINT depth);
