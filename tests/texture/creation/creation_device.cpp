// UpdateTexture for the stand-in device.
#include "tests/texture/creation/creation_device.h"

#include <cstring>

namespace fixtures {

namespace {

// The copy below writes from.Size() bytes into the destination, so requiring equal Size() as well
// as equal format and dimensions keeps that copy inside the destination store.
bool SameShape(standin::PixelStore& a, standin::PixelStore& b) {
    return a.Format() == b.Format() && a.Width() == b.Width() && a.Height() == b.Height() &&
           a.Depth() == b.Depth() && a.Size() == b.Size();
}

D3DPOOL PoolOf(IDirect3DBaseTexture8* texture) {
    switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE:
        return static_cast<standin::CubeTexture*>(texture)->Level(0, 0)->Desc().Pool;
    case D3DRTYPE_VOLUMETEXTURE:
        return static_cast<standin::VolumeTexture*>(texture)->Level(0)->Desc().Pool;
    default:
        return static_cast<standin::Texture*>(texture)->Level(0)->Desc().Pool;
    }
}

} // namespace

// For textures and volumes `face` is ignored; only cube textures pick a face.
standin::PixelStore& LevelStore(IDirect3DBaseTexture8* texture, UINT level, UINT face) {
    switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE:
        return static_cast<standin::CubeTexture*>(texture)->Level(face, level)->Store();
    case D3DRTYPE_VOLUMETEXTURE:
        return static_cast<standin::VolumeTexture*>(texture)->Level(level)->Store();
    default:
        return static_cast<standin::Texture*>(texture)->Level(level)->Store();
    }
}

HRESULT CreationDevice::UpdateTexture(IDirect3DBaseTexture8* source,
                                      IDirect3DBaseTexture8* destination) {
    // Every call is counted, including those refused by `updateResult` or by the checks below.
    ++updates;
    // A failing `updateResult` set by a test makes every later call return it at once, with no
    // checks and no copying.
    if (FAILED(updateResult)) {
        return updateResult;
    }
    // Both textures must be of the same kind with the same level count, the source in the
    // system-memory pool and the destination in the default pool; anything else is an invalid
    // call.
    if (source == nullptr || destination == nullptr ||
        source->GetType() != destination->GetType() ||
        source->GetLevelCount() != destination->GetLevelCount() ||
        PoolOf(source) != D3DPOOL_SYSTEMMEM || PoolOf(destination) != D3DPOOL_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    // Cubes are copied face by face, six faces, each over every level; other kinds have one face.
    // A shape mismatch returns partway, leaving earlier levels already copied.
    const UINT faces = source->GetType() == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < source->GetLevelCount(); ++level) {
            standin::PixelStore& from = LevelStore(source, level, face);
            standin::PixelStore& to = LevelStore(destination, level, face);
            if (!SameShape(from, to)) {
                return D3DERR_INVALIDCALL;
            }
            // The copy covers the whole store, padding included, which the equal sizes checked
            // above allow.
            std::memcpy(to.Bits(), from.Bits(), from.Size());
        }
    }
    return S_OK;
}

} // namespace fixtures
