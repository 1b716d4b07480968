// The published surface and volume copy entry points: each locks what it needs, describes both
// sides as views and hands them to CopyPixels. Windows only.
#include "texture/d3dx_texture.h"

#include "shaderasm/runtime_debug_mute.h"
#include "gfx/com_holder.h"
#include "texture/copy/copy_pixels.h"
#include "texture/copy/locked_surface.h"

#include <cstring>

namespace {
// The filter value that CopyFilter replaces with kDefaultFilter; any other value passes unchanged.
constexpr DWORD kDefault = 0xFFFFFFFF;
// What D3DX_DEFAULT means for a copy filter: TRIANGLE with dithering.
constexpr DWORD kDefaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;

DWORD CopyFilter(DWORD filter) {
    return filter == kDefault ? kDefaultFilter : filter;
}

// The caller's source rectangle must be ordered and non-negative: it says where to read in
// memory the loader cannot measure.
bool SourceRectUsable(const RECT& rect) {
    // Equal edges pass, so an empty rectangle reaches the copy.
    return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom;
}

// The box's members are unsigned, so only their order is checked.
bool SourceBoxUsable(const D3DBOX& box) {
    return box.Left <= box.Right && box.Top <= box.Bottom && box.Front <= box.Back;
}

bool SamePalettes(const PALETTEENTRY* a, const PALETTEENTRY* b) {
    // The same pointer, two nulls included, counts as equal and one null does not; otherwise all
    // 256 entries are compared, so each non-null palette must hold 256.
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && std::memcmp(a, b, 256 * sizeof(PALETTEENTRY)) == 0;
}

// The rectangle, or the whole surface when it is null.
HRESULT RectOrWhole(IDirect3DSurface8* surface, const RECT* rect, RECT* out) {
    // A null rectangle means the whole surface, read from GetDesc; a failed GetDesc leaves out
    // unset and its code is returned.
    if (rect) {
        *out = *rect;
        return S_OK;
    }
    D3DSURFACE_DESC desc;
    const HRESULT hr = surface->GetDesc(&desc);
    if (SUCCEEDED(hr)) {
        *out = {0, 0, LONG(desc.Width), LONG(desc.Height)};
    }
    return hr;
}

// The runtime's own copy, tried first when it gives the same pixels; its complaints about
// copies it refuses are muted.
bool CopiedByDevice(IDirect3DSurface8* dest, const RECT* destRect, IDirect3DSurface8* source,
                    const RECT* sourceRect) {
    // CopyRects takes only a destination corner and does not stretch, so the device is tried only
    // when both rectangles have the same width and height.
    RECT from, to;
    if (FAILED(RectOrWhole(source, sourceRect, &from)) ||
        FAILED(RectOrWhole(dest, destRect, &to)) || from.right - from.left != to.right - to.left ||
        from.bottom - from.top != to.bottom - to.top) {
        return false;
    }
    ComHolder<IDirect3DDevice8> device;
    if (FAILED(source->GetDevice(device.Receive()))) {
        return false;
    }
    const POINT corner = {to.left, to.top};
    // The mute is lifted right after the call, whatever it returns.
    SetRuntimeDebugMute(TRUE);
    const HRESULT hr = device->CopyRects(source, &from, 1, dest, &corner);
    SetRuntimeDebugMute(FALSE);
    return SUCCEEDED(hr);
}

// The first failure of a copy and the unlock that follows it.
HRESULT FirstFailure(HRESULT copied, HRESULT unlocked) {
    // A failed copy's code wins over the unlock's; otherwise the unlock's code is returned.
    return FAILED(copied) ? copied : unlocked;
}

// The caller's memory as the source side of a copy: `extent` is both the block and what is read.
SurfaceView MemoryView(LPCVOID memory, D3DFORMAT format, UINT rowPitch, UINT slicePitch,
                       const PixelBox& extent, const PALETTEENTRY* palette, D3DCOLOR colorKey) {
    SurfaceView view;
    // The const is dropped only to fill the view's field; this view is used as the source side.
    view.bits = static_cast<BYTE*>(const_cast<void*>(memory));
    view.format = format;
    view.rowPitch = rowPitch;
    view.slicePitch = slicePitch;
    view.extent = extent;
    view.box = extent;
    view.palette = palette;
    view.colorKey = colorKey;
    return view;
}

// Locks `region` of a surface or volume for writing and copies `source` into it.
template <class Lock, class Resource, class Region>
HRESULT CopyIntoLocked(Resource* dest, const PALETTEENTRY* destPalette, const Region* region,
                       const SurfaceView& source, DWORD filter) {
    Lock lock;
    SurfaceView view;
    // The lock describes the destination in view; its palette is then taken from the caller.
    const HRESULT hr = lock.Lock(dest, region, kLockWrite, &view);
    if (FAILED(hr)) {
        return hr;
    }
    view.palette = destPalette;
    const HRESULT copied = CopyPixels(view, source, CopyFilter(filter));
    // Once the lock has succeeded, Unlock runs even when the copy fails.
    return FirstFailure(copied, lock.Unlock());
}
} // namespace

extern "C" HRESULT WINAPI D3DXLoadSurfaceFromMemory(
    LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
    LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch, const PALETTEENTRY* pSrcPalette,
    const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey) {
    // The source rectangle is required, since the memory's extent is known only from it; a null
    // destination rectangle is passed on to the lock.
    if (pDestSurface == nullptr || pSrcMemory == nullptr || pSrcRect == nullptr ||
        !SourceRectUsable(*pSrcRect)) {
        return D3DERR_INVALIDCALL;
    }
    // Front 0 and back 1 make a single slice, so the slice pitch below is 0.
    const PixelBox extent = {UINT(pSrcRect->left),
                             UINT(pSrcRect->top),
                             UINT(pSrcRect->right),
                             UINT(pSrcRect->bottom),
                             0,
                             1};
    const SurfaceView source =
        MemoryView(pSrcMemory, SrcFormat, SrcPitch, 0, extent, pSrcPalette, ColorKey);
    // The destination palette is set on the locked view, and the filter is resolved by CopyFilter
    // inside.
    return CopyIntoLocked<LockedSurface>(pDestSurface, pDestPalette, pDestRect, source, Filter);
}

extern "C" HRESULT WINAPI D3DXLoadVolumeFromMemory(
    LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
    LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcRowPitch, UINT SrcSlicePitch,
    const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey) {
    if (pDestVolume == nullptr || pSrcMemory == nullptr || pSrcBox == nullptr ||
        !SourceBoxUsable(*pSrcBox)) {
        return D3DERR_INVALIDCALL;
    }
    const PixelBox extent = {pSrcBox->Left,   pSrcBox->Top,   pSrcBox->Right,
                             pSrcBox->Bottom, pSrcBox->Front, pSrcBox->Back};
    const SurfaceView source = MemoryView(pSrcMemory, SrcFormat, SrcRowPitch, SrcSlicePitch, extent,
                                          pSrcPalette, ColorKey);
    return CopyIntoLocked<LockedVolume>(pDestVolume, pDestPalette, pDestBox, source, Filter);
}

extern "C" HRESULT WINAPI D3DXLoadSurfaceFromSurface(
    LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
    LPDIRECT3DSURFACE8 pSrcSurface, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
    DWORD Filter, D3DCOLOR ColorKey) {
    if (pDestSurface == nullptr || pSrcSurface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The device copy is tried when the low 16 bits of Filter are not BOX, ColorKey is 0 and both
    // palettes match; if the device refuses, the copy goes through locking.
    if ((Filter & 0xFFFF) != D3DX_FILTER_BOX && ColorKey == 0 &&
        SamePalettes(pSrcPalette, pDestPalette) &&
        CopiedByDevice(pDestSurface, pDestRect, pSrcSurface, pSrcRect)) {
        return S_OK;
    }
    LockedSurface lock;
    SurfaceView source;
    // When source and destination are one surface, the read lock asks for kLockForceCopy, since
    // the destination is locked for writing while this lock is held.
    const DWORD mode = kLockRead | (pSrcSurface == pDestSurface ? kLockForceCopy : 0);
    HRESULT hr = lock.Lock(pSrcSurface, pSrcRect, mode, &source);
    if (FAILED(hr)) {
        return hr;
    }
    // The rectangle the lock reports, also when pSrcRect is null, becomes the memory copy's source
    // rectangle.
    const RECT box = {LONG(source.box.left), LONG(source.box.top), LONG(source.box.right),
                      LONG(source.box.bottom)};
    hr =
        D3DXLoadSurfaceFromMemory(pDestSurface, pDestPalette, pDestRect, source.bits, source.format,
                                  source.rowPitch, pSrcPalette, &box, Filter, ColorKey);
    // The lock is released only after the copy, since source.bits points into it.
    return FirstFailure(hr, lock.Unlock());
}

extern "C" HRESULT WINAPI D3DXLoadVolumeFromVolume(
    LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
    LPDIRECT3DVOLUME8 pSrcVolume, const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox,
    DWORD Filter, D3DCOLOR ColorKey) {
    if (pDestVolume == nullptr || pSrcVolume == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    LockedVolume lock;
    SurfaceView source;
    HRESULT hr = lock.Lock(pSrcVolume, pSrcBox, kLockRead, &source);
    if (FAILED(hr)) {
        return hr;
    }
    // The box the lock reports becomes the memory copy's source box; the lock stays held until
    // that copy ends.
    const D3DBOX box = {source.box.left,   source.box.top,   source.box.right,
                        source.box.bottom, source.box.front, source.box.back};
    hr = D3DXLoadVolumeFromMemory(pDestVolume, pDestPalette, pDestBox, source.bits, source.format,
                                  source.rowPitch, source.slicePitch, pSrcPalette, &box, Filter,
                                  ColorKey);
    return FirstFailure(hr, lock.Unlock());
}
