// The mip levels of a plain texture made from a level 0 its caller still holds locked, so that
// level 0 is not locked a second time to be read. Windows only.
#pragma once

#include "texture/copy/locked_surface.h"

#include <memory>

// D3DXFilterTexture(texture, palette, 0, filter) for a texture whose level 0 is locked as
// `level0`, described by `view` (as the lock gave it), which this unlocks. A POINT or BOX
// cascade (the default filter resolved by level 0's sides, as D3DXFilterTexture does) reads
// level 0 through that lock and locks each further level once; any other filter unlocks level
// 0 first and calls D3DXFilterTexture.
HRESULT FilterTextureFromLockedLevel0(IDirect3DTexture8* texture,
                                      std::unique_ptr<LockedSurface> level0,
                                      const SurfaceView& view, const PALETTEENTRY* palette,
                                      DWORD filter);
