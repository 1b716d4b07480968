// Settles the size, level count and format of a texture about to be created on a device: the
// defaults, the device's limits and a format the device supports. Windows only.
#pragma once

#include "gfx/platform_types.h"

// Any pointer may be null (read as D3DX_DEFAULT; nothing written back). `pool` 3 makes no device
// query: an unknown format becomes D3DFMT_A8R8G8B8 and no limit applies. D3DERR_INVALIDCALL for a
// null device, usage bits outside RENDERTARGET | DEPTHSTENCIL | WRITEONLY | DYNAMIC, a pool above
// 3, or a size that cannot be rounded within 32 bits; D3DERR_NOTAVAILABLE when no format fits.
// Nothing is written back on failure.
HRESULT CheckResourceRequirements(DWORD usage, IDirect3DDevice8* device, UINT* width, UINT* height,
                                  UINT* depth, UINT* mipLevels, D3DFORMAT* format, DWORD pool,
                                  D3DRESOURCETYPE type);
