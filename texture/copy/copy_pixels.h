// CopyPixels: the one engine under every surface and volume copy of the loader. It moves the
// box of one view into the box of another, converting formats and resampling with the filters
// NONE, POINT, BOX, LINEAR and TRIANGLE; it never locks anything itself.
#pragma once

#include "texture/surface_view.h"

// The copy paths in the order they are tried; the first that applies does the copy.
enum class CopyPath {
    Raw,
    Convert,
    None,
    Point,
    Box2D,
    Box3D,
    Linear2D,
    Linear3D,
    Triangle2D,
    Triangle3D,
    // Nothing was copied: validation failed or no path applies.
    NotCopied,
};

// S_OK; D3DERR_INVALIDCALL for a filter whose low 16 bits are 0 or above 5, or which is
// 0x100000 or more; E_FAIL for formats without a codec or when no path applies; E_OUTOFMEMORY.
// `path`, when given, receives the path that did (or tried) the copy.
HRESULT CopyPixels(const SurfaceView& dest, const SurfaceView& source, DWORD filter,
                   CopyPath* path = nullptr);
