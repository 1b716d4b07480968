// D3DXFilterTexture: fills the levels below a source level of a texture, cube texture or volume
// texture, each through the surface (or volume) copy with the mip filter. Windows only.
#include "texture/d3dx_texture.h"

#include "gfx/com_holder.h"
#include "texture/copy/copy_pixels.h"
#include "texture/copy/locked_surface.h"
#include "texture/copy/mip_cascade.h"

#include <memory>

namespace {
constexpr DWORD kDefault = 0xFFFFFFFF;

bool PowerOfTwo(UINT n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// Only POINT and BOX make each level from the one just above; every other filter from the
// source level.
bool Cascades(DWORD filter) {
    const DWORD kind = filter & 0xFF;
    return kind == D3DX_FILTER_POINT || kind == D3DX_FILTER_BOX;
}

// BOX for power-of-two sizes, TRIANGLE with dithering otherwise.
DWORD DefaultFilter(bool powersOfTwo) {
    return powersOfTwo ? D3DX_FILTER_BOX : D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
}

// One level of one face: a surface or a volume, taken and filled alike.
template <typename Level> struct LevelOps;

template <> struct LevelOps<IDirect3DSurface8> {
    static HRESULT Fill(IDirect3DSurface8* dest, IDirect3DSurface8* source,
                        const PALETTEENTRY* palette, DWORD filter) {
        return D3DXLoadSurfaceFromSurface(dest, palette, nullptr, source, palette, nullptr, filter,
                                          0);
    }
};

template <> struct LevelOps<IDirect3DVolume8> {
    static HRESULT Fill(IDirect3DVolume8* dest, IDirect3DVolume8* source,
                        const PALETTEENTRY* palette, DWORD filter) {
        return D3DXLoadVolumeFromVolume(dest, palette, nullptr, source, palette, nullptr, filter,
                                        0);
    }
};

// A cascade of surfaces, each level made from the one above while that one is still locked, so
// that every level is locked once (the runtime's lock of a managed level is not cheap): the same
// copies as the surface-to-surface load, which locks the level above anew to read it. The views
// are described as that load describes them: the locked box is all there is, with the palette.
// Starts from `above`, the locked level `sourceLevel` (or a failure to lock it in `hr`), and
// unlocks every level it locks.
template <typename Take>
HRESULT CascadeFrom(std::unique_ptr<LockedSurface> above, SurfaceView aboveView, HRESULT hr,
                    UINT sourceLevel, UINT levels, const PALETTEENTRY* palette, DWORD filter,
                    Take take) {
    for (UINT level = sourceLevel + 1; level < levels && SUCCEEDED(hr); ++level) {
        aboveView.extent = aboveView.box;
        aboveView.palette = palette;
        ComHolder<IDirect3DSurface8> dest;
        hr = take(level, dest.Receive());
        if (FAILED(hr)) {
            break;
        }
        auto current = std::make_unique<LockedSurface>();
        SurfaceView view;
        hr = current->Lock(dest.Get(), nullptr, kLockWrite, &view);
        if (FAILED(hr)) {
            break;
        }
        view.palette = palette;
        hr = CopyPixels(view, aboveView, filter);
        const HRESULT unlocked = above->Unlock();
        hr = FAILED(hr) ? hr : unlocked;
        above = std::move(current);
        aboveView = view;
    }
    const HRESULT unlocked = above->Unlock();
    return FAILED(hr) ? hr : unlocked;
}

template <typename Take>
HRESULT CascadeSurfaces(UINT sourceLevel, UINT levels, const PALETTEENTRY* palette, DWORD filter,
                        Take take) {
    ComHolder<IDirect3DSurface8> sourceSurface;
    HRESULT hr = take(sourceLevel, sourceSurface.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    auto above = std::make_unique<LockedSurface>();
    SurfaceView aboveView;
    hr = above->Lock(sourceSurface.Get(), nullptr, kLockRead, &aboveView);
    return CascadeFrom(std::move(above), aboveView, hr, sourceLevel, levels, palette, filter, take);
}

// Levels sourceLevel + 1 .. levels - 1 of one face; `take(level, out)` hands out a level.
template <typename Level, typename Take>
HRESULT FilterFace(UINT sourceLevel, UINT levels, const PALETTEENTRY* palette, DWORD filter,
                   Take take) {
    ComHolder<Level> source;
    HRESULT hr = take(sourceLevel, source.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    for (UINT level = sourceLevel + 1; level < levels; ++level) {
        ComHolder<Level> dest;
        hr = take(level, dest.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        hr = LevelOps<Level>::Fill(dest.Get(), source.Get(), palette, filter);
        if (FAILED(hr)) {
            return hr;
        }
        if (Cascades(filter)) {
            source.TakeFrom(dest);
        }
    }
    return S_OK;
}

// The levels of a texture's face: a cascade with each level locked once, or each level from the
// source level.
template <typename Take>
HRESULT FilterSurfaces(UINT sourceLevel, UINT levels, const PALETTEENTRY* palette, DWORD filter,
                       Take take) {
    return Cascades(filter)
               ? CascadeSurfaces(sourceLevel, levels, palette, filter, take)
               : FilterFace<IDirect3DSurface8>(sourceLevel, levels, palette, filter, take);
}
} // namespace

HRESULT FilterTextureFromLockedLevel0(IDirect3DTexture8* texture,
                                      std::unique_ptr<LockedSurface> level0,
                                      const SurfaceView& view, const PALETTEENTRY* palette,
                                      DWORD filter) {
    if (filter == kDefault) {
        filter = DefaultFilter(PowerOfTwo(view.box.Width()) && PowerOfTwo(view.box.Height()));
    }
    if (!Cascades(filter)) {
        const HRESULT unlocked = level0->Unlock();
        return FAILED(unlocked) ? unlocked : D3DXFilterTexture(texture, palette, 0, filter);
    }
    return CascadeFrom(std::move(level0), view, S_OK, 0, texture->GetLevelCount(), palette, filter,
                       [texture](UINT level, IDirect3DSurface8** out) {
                           return texture->GetSurfaceLevel(level, out);
                       });
}

extern "C" HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture,
                                            const PALETTEENTRY* pPalette, UINT SrcLevel,
                                            DWORD Filter) {
    if (pBaseTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const D3DRESOURCETYPE type = pBaseTexture->GetType();
    if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_VOLUMETEXTURE &&
        type != D3DRTYPE_CUBETEXTURE) {
        return D3DERR_INVALIDCALL;
    }
    if (SrcLevel == kDefault) {
        SrcLevel = 0;
    }
    HRESULT hr = S_OK;
    if (Filter == kDefault) {
        bool powers = false;
        if (type == D3DRTYPE_VOLUMETEXTURE) {
            D3DVOLUME_DESC desc;
            hr = static_cast<IDirect3DVolumeTexture8*>(pBaseTexture)->GetLevelDesc(0, &desc);
            powers = PowerOfTwo(desc.Width) && PowerOfTwo(desc.Height) && PowerOfTwo(desc.Depth);
        } else {
            D3DSURFACE_DESC desc;
            hr = type == D3DRTYPE_TEXTURE
                     ? static_cast<IDirect3DTexture8*>(pBaseTexture)->GetLevelDesc(0, &desc)
                     : static_cast<IDirect3DCubeTexture8*>(pBaseTexture)->GetLevelDesc(0, &desc);
            powers = PowerOfTwo(desc.Width) && PowerOfTwo(desc.Height);
        }
        if (FAILED(hr)) {
            return hr;
        }
        Filter = DefaultFilter(powers);
    }
    if (type == D3DRTYPE_CUBETEXTURE) {
        Filter |= D3DX_FILTER_MIRROR;
    }
    const UINT levels = pBaseTexture->GetLevelCount();
    if (SrcLevel >= levels) {
        return D3DERR_INVALIDCALL;
    }
    if (type == D3DRTYPE_TEXTURE) {
        auto* texture = static_cast<IDirect3DTexture8*>(pBaseTexture);
        return FilterSurfaces(SrcLevel, levels, pPalette, Filter,
                              [texture](UINT level, IDirect3DSurface8** out) {
                                  return texture->GetSurfaceLevel(level, out);
                              });
    }
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        auto* texture = static_cast<IDirect3DVolumeTexture8*>(pBaseTexture);
        return FilterFace<IDirect3DVolume8>(SrcLevel, levels, pPalette, Filter,
                                            [texture](UINT level, IDirect3DVolume8** out) {
                                                return texture->GetVolumeLevel(level, out);
                                            });
    }
    auto* cube = static_cast<IDirect3DCubeTexture8*>(pBaseTexture);
    for (UINT face = 0; face < 6; ++face) {
        hr = FilterSurfaces(
            SrcLevel, levels, pPalette, Filter, [cube, face](UINT level, IDirect3DSurface8** out) {
                return cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, out);
            });
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}
