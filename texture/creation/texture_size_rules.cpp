// Size and level rules for texture creation.
#include "texture/creation/texture_size_rules.h"

#include <algorithm>

namespace {

// Counts the bits up to and including the highest set one, so 0 gives 0, 1 gives 1 and 256 gives
// 9; for any nonzero value this is 1 + floor(log2 value).
UINT BitLength(UINT value) {
    UINT length = 0;
    while (value != 0) {
        ++length;
        value >>= 1;
    }
    return length;
}

bool IsPowerOfTwo(UINT value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// False when the next power of two does not fit in 32 bits.
bool RoundUpToPowerOfTwo(UINT* value) {
    // The running power is 64-bit so that doubling past 2^31 cannot wrap to 0 and loop forever; 0
    // and 1 both give 1, and 0x80000001 reaches 2^32, which is then refused.
    uint64_t rounded = 1;
    while (rounded < *value) {
        rounded <<= 1;
    }
    if (rounded > UINT32_MAX) {
        return false;
    }
    *value = static_cast<UINT>(rounded);
    return true;
}

bool RoundUpToBlock(UINT* value) {
    // Rounds up to a multiple of 4 by adding 3 and clearing the two low bits: 5 gives 8, 8 stays
    // 8; anything above 0xFFFFFFFC passes 32 bits and is refused.
    const uint64_t rounded = (static_cast<uint64_t>(*value) + 3) & ~uint64_t{3};
    if (rounded > UINT32_MAX) {
        return false;
    }
    *value = static_cast<UINT>(rounded);
    return true;
}

bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

struct TypeCaps {
    DWORD pow2;
    DWORD mip;
};

TypeCaps CapsOf(D3DRESOURCETYPE type) {
    switch (type) {
    case D3DRTYPE_VOLUMETEXTURE:
        return {kTextureCapsVolumeMapPow2, kTextureCapsMipVolumeMap};
    case D3DRTYPE_CUBETEXTURE:
        return {kTextureCapsCubeMapPow2, kTextureCapsMipCubeMap};
    default:
        return {kTextureCapsPow2, kTextureCapsMipMap};
    }
}

// A volume clamps all three sides to the single volume extent and stops; cube textures get only
// the width and height limits; plain textures then also get the aspect limit.
void FitToDevice(const TextureDeviceLimits& limits, D3DRESOURCETYPE type, TextureShape* shape) {
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        shape->depth = std::min<UINT>(shape->depth, limits.maxVolumeExtent);
        shape->width = std::min<UINT>(shape->width, limits.maxVolumeExtent);
        shape->height = std::min<UINT>(shape->height, limits.maxVolumeExtent);
        return;
    }
    shape->width = std::min<UINT>(shape->width, limits.maxTextureWidth);
    shape->height = std::min<UINT>(shape->height, limits.maxTextureHeight);
    if (type != D3DRTYPE_TEXTURE) {
        return;
    }
    // Square-only devices are treated as ratio 1; a ratio of 0 applies no aspect limit. With ratio
    // 8, 1024 x 16 becomes min(1024, 8 * 16) = 128 wide, then height min(16, 8 * 128) stays 16.
    const uint64_t aspect =
        (limits.textureCaps & kTextureCapsSquareOnly) != 0 ? 1 : limits.maxTextureAspectRatio;
    if (aspect != 0) {
        // 64-bit products: a large ratio times a large side must not wrap to a small limit.
        shape->width = static_cast<UINT>(std::min<uint64_t>(shape->width, aspect * shape->height));
        shape->height = static_cast<UINT>(std::min<uint64_t>(shape->height, aspect * shape->width));
    }
}

} // namespace

// The extra 1 keeps the count at one level even when every side is 0; 256 x 64 x 1 gives max(9, 7,
// 1) = 9 levels.
UINT FullMipChainLength(UINT width, UINT height, UINT depth) {
    return std::max({BitLength(width), BitLength(height), BitLength(depth), UINT{1}});
}

bool SettleTextureShape(const TextureDeviceLimits* limits, D3DRESOURCETYPE type, D3DFORMAT format,
                        TextureShape* shape) {
    UINT& w = shape->width;
    UINT& h = shape->height;
    UINT& d = shape->depth;
    // Both sides defaulted become 256 x 256; a single defaulted side copies the other, so
    // D3DX_DEFAULT x 64 becomes 64 x 64.
    if (w == D3DX_DEFAULT && h == D3DX_DEFAULT) {
        w = h = 256;
    } else if (w == D3DX_DEFAULT) {
        w = h;
    } else if (h == D3DX_DEFAULT) {
        h = w;
    }
    // A requested side of 0 becomes 1, which keeps the power-of-two and level rules away from a
    // zero side.
    w = std::max<UINT>(w, 1);
    h = std::max<UINT>(h, 1);
    if (type == D3DRTYPE_CUBETEXTURE) {
        // Cube faces are square, so the larger side wins: 100 x 40 becomes 100 x 100.
        w = h = std::max(w, h);
    }
    if (d == D3DX_DEFAULT || d == 0) {
        d = 1;
    }

    const TypeCaps typeCaps = CapsOf(type);
    if (limits != nullptr) {
        // Device limits clamp first and power-of-two rounding follows; both steps are skipped when
        // no limits are given.
        FitToDevice(*limits, type, shape);
        if ((limits->textureCaps & typeCaps.pow2) != 0) {
            if (!RoundUpToPowerOfTwo(&w) || !RoundUpToPowerOfTwo(&h) || !RoundUpToPowerOfTwo(&d)) {
                return false;
            }
        }
    }
    // Block formats are rounded to whole 4 x 4 blocks whether or not a device is consulted: 6 x 10
    // becomes 8 x 12.
    if (IsBlockFormat(format)) {
        if (!RoundUpToBlock(&w) || !RoundUpToBlock(&h)) {
            return false;
        }
    }

    // Only volumes let depth lengthen the chain; other types count width and height alone.
    const UINT full =
        type == D3DRTYPE_VOLUMETEXTURE ? FullMipChainLength(w, h, d) : FullMipChainLength(w, h, 1);
    const bool allPowersOfTwo = IsPowerOfTwo(w) && IsPowerOfTwo(h) && IsPowerOfTwo(d);
    UINT& levels = shape->mipLevels;
    // A device without mip support for this type, or with conditional non-power-of-two support
    // while a side is not a power of two, gets a single level. Otherwise 0, D3DX_DEFAULT or too
    // many become the full chain: 20 requested for 256 x 64 gives 9.
    if (limits != nullptr &&
        ((limits->textureCaps & typeCaps.mip) == 0 ||
         ((limits->textureCaps & kTextureCapsNonPow2Conditional) != 0 && !allPowersOfTwo))) {
        levels = 1;
    } else if (levels == 0 || levels == D3DX_DEFAULT || levels > full) {
        levels = full;
    }
    return true;
}
