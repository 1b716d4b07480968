// What one side of a pixel copy reads from or writes to: a block of memory in one format, the
// part of it that is copied and how. It owns nothing.
#pragma once

#include "gfx/platform_types.h"

// Half-open ranges of texels, rows and slices.
struct PixelBox {
    UINT left, top, right, bottom, front, back;

    UINT Width() const { return right - left; }
    UINT Height() const { return bottom - top; }
    UINT Depth() const { return back - front; }
};

struct SurfaceView {
    // The pixel (or block) at the extent's origin.
    BYTE* bits = nullptr;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT rowPitch = 0;
    // 0 for surfaces.
    UINT slicePitch = 0;
    // The whole surface or memory block; the box lies inside it.
    PixelBox extent = {};
    PixelBox box = {};
    bool dither = false;
    // 0 means no colour key.
    D3DCOLOR colorKey = 0;
    // 256 entries, or null.
    const PALETTEENTRY* palette = nullptr;
};
