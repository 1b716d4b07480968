// The surface-copy tests' stand-in device with the one operation texture creation adds:
// UpdateTexture, which copies every level of a system-memory texture into a texture of the same
// kind, size, level count and format. Windows test code.
#pragma once

#include "tests/standin_device/standin_device.h"

namespace fixtures {

class CreationDevice : public standin::Device {
  public:
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* source,
                                            IDirect3DBaseTexture8* destination) override;

    // UpdateTexture calls made, and the result the next ones give instead of copying.
    unsigned updates = 0;
    HRESULT updateResult = S_OK;
};

// Level `level` (face `face` for cubes) of a texture the stand-in made.
standin::PixelStore& LevelStore(IDirect3DBaseTexture8* texture, UINT level, UINT face = 0);

} // namespace fixtures
