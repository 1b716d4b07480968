// The published surface and volume copy entry points: each locks what it needs, describes both
// sides as views and hands them to CopyPixels. Windows only.
#include "texture/d3dx_texture.h"

#include "shaderasm/runtime_debug_mute.h"
#include "gfx/com_holder.h"
#include "texture/copy_pixels.h"
#include "texture/locked_surface.h"

#include <cstring>

namespace {
// Filter value that CopyFilter swaps for kDefaultFilter; any other filter value reaches CopyPixels
// unchanged.
constexpr DWORD kDefault = 0xFFFFFFFF;
// What D3DX_DEFAULT means for a copy filter: TRIANGLE with dithering.
constexpr DWORD kDefaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;

DWORD CopyFilter(DWORD filter) {
    return filter == kDefault ? kDefaultFilter : filter;
}

// The caller's source rectangle must be ordered and non-negative: it says where to read in
// memory the loader cannot measure.
bool SourceRectUsable(const RECT& rect) {
    return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom;
}

// D3DBOX fields are unsigned, so only the order of each pair needs checking; an empty box such as
// Left == Right still passes.
bool SourceBoxUsable(const D3DBOX& box) {
    return box.Left <= box.Right && box.Top <= box.Bottom && box.Front <= box.Back;
}

// Equal pointers count as the same palette, including both being null. One null and one set
// pointer differ. Otherwise all 256 entries are compared byte for byte, so each set palette must
// hold 256 entries.
bool SamePalettes(const PALETTEENTRY* a, const PALETTEENTRY* b) {
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && std::memcmp(a, b, 256 * sizeof(PALETTEENTRY)) == 0;
}

// The rectangle, or the whole surface when it is null.
HRESULT RectOrWhole(IDirect3DSurface8* surface, const RECT* rect, RECT* out) {
    if (rect) {
        *out = *rect;
        return S_OK;
    }
    // On failure out is left unwritten, and the caller must not read it.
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
    // Both rectangles must have the same width and height, because CopyRects only places the
    // source at a corner and does not scale. For example, a 64 x 64 source into a 128 x 128
    // destination returns false here, and the caller falls back to CopyPixels.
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
    // No return comes between muting and unmuting, so the mute is switched off again even when the
    // runtime refuses the copy.
    SetRuntimeDebugMute(TRUE);
    const HRESULT hr = device->CopyRects(source, &from, 1, dest, &corner);
    SetRuntimeDebugMute(FALSE);
    return SUCCEEDED(hr);
}
} // namespace

extern "C" HRESULT WINAPI D3DXLoadSurfaceFromMemory(
    LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
    LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch, const PALETTEENTRY* pSrcPalette,
    const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey) {
    // The source rectangle is required because nothing else gives the memory block a size. Its
    // non-negative check also keeps the UINT casts below from wrapping.
    if (pDestSurface == nullptr || pSrcMemory == nullptr || pSrcRect == nullptr ||
        !SourceRectUsable(*pSrcRect)) {
        return D3DERR_INVALIDCALL;
    }
    LockedSurface lock;
    SurfaceView dest;
    // The destination stays locked until Unlock below, after CopyPixels has written through dest.
    HRESULT hr = lock.Lock(pDestSurface, pDestRect, kLockWrite, &dest);
    if (FAILED(hr)) {
        return hr;
    }
    dest.palette = pDestPalette;
    SurfaceView source;
    source.bits = static_cast<BYTE*>(const_cast<void*>(pSrcMemory));
    source.format = SrcFormat;
    source.rowPitch = SrcPitch;
    source.slicePitch = 0;
    // A surface is one slice, from front 0 to back 1.
    source.extent = {UINT(pSrcRect->left),
                     UINT(pSrcRect->top),
                     UINT(pSrcRect->right),
                     UINT(pSrcRect->bottom),
                     0,
                     1};
    // The box equals the extent, so the whole source rectangle is copied.
    source.box = source.extent;
    source.palette = pSrcPalette;
    source.colorKey = ColorKey;
    hr = CopyPixels(dest, source, CopyFilter(Filter));
    // Unlock runs even when the copy failed. The copy's error takes precedence, and the unlock
    // result is returned only when the copy succeeded.
    const HRESULT unlocked = lock.Unlock();
    return FAILED(hr) ? hr : unlocked;
}

extern "C" HRESULT WINAPI D3DXLoadVolumeFromMemory(
    LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
    LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcRowPitch, UINT SrcSlicePitch,
    const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey) {
    if (pDestVolume == nullptr || pSrcMemory == nullptr || pSrcBox == nullptr ||
        !SourceBoxUsable(*pSrcBox)) {
        return D3DERR_INVALIDCALL;
    }
    LockedVolume lock;
    SurfaceView dest;
    HRESULT hr = lock.Lock(pDestVolume, pDestBox, kLockWrite, &dest);
    if (FAILED(hr)) {
        return hr;
    }
    dest.palette = pDestPalette;
    SurfaceView source;
    source.bits = static_cast<BYTE*>(const_cast<void*>(pSrcMemory));
    source.format = SrcFormat;
    source.rowPitch = SrcRowPitch;
    // Volumes pass the caller's byte step between slices, where the surface path sets 0.
    source.slicePitch = SrcSlicePitch;
    source.extent = {pSrcBox->Left,   pSrcBox->Top,   pSrcBox->Right,
                     pSrcBox->Bottom, pSrcBox->Front, pSrcBox->Back};
    source.box = source.extent;
    source.palette = pSrcPalette;
    source.colorKey = ColorKey;
    hr = CopyPixels(dest, source, CopyFilter(Filter));
    const HRESULT unlocked = lock.Unlock();
    return FAILED(hr) ? hr : unlocked;
}

extern "C" HRESULT WINAPI D3DXLoadSurfaceFromSurface(
    LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
    LPDIRECT3DSURFACE8 pSrcSurface, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
    DWORD Filter, D3DCOLOR ColorKey) {
    if (pDestSurface == nullptr || pSrcSurface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The device path is tried only when the filter's low 16 bits are not BOX, there is no colour
    // key and both palettes match. Any refusal there, including mismatched sizes, falls through to
    // the lock-and-load path below.
    if ((Filter & 0xFFFF) != D3DX_FILTER_BOX && ColorKey == 0 &&
        SamePalettes(pSrcPalette, pDestPalette) &&
        CopiedByDevice(pDestSurface, pDestRect, pSrcSurface, pSrcRect)) {
        return S_OK;
    }
    LockedSurface lock;
    SurfaceView source;
    // When source and destination are the same surface, the read lock asks for kLockForceCopy. The
    // nested load below locks that same surface again for writing while this lock is still held.
    const DWORD mode = kLockRead | (pSrcSurface == pDestSurface ? kLockForceCopy : 0);
    HRESULT hr = lock.Lock(pSrcSurface, pSrcRect, mode, &source);
    if (FAILED(hr)) {
        return hr;
    }
    // The locked box is turned back into a RECT so the memory loader can describe the source
    // again; the bits and row pitch come from the lock.
    const RECT box = {LONG(source.box.left), LONG(source.box.top), LONG(source.box.right),
                      LONG(source.box.bottom)};
    hr =
        D3DXLoadSurfaceFromMemory(pDestSurface, pDestPalette, pDestRect, source.bits, source.format,
                                  source.rowPitch, pSrcPalette, &box, Filter, ColorKey);
    const HRESULT unlocked = lock.Unlock();
    return FAILED(hr) ? hr : unlocked;
}

extern "C" HRESULT WINAPI D3DXLoadVolumeFromVolume(
    LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette, const D3DBOX* pDestBox,
    LPDIRECT3DVOLUME8 pSrcVolume, const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox,
    DWORD Filter, D3DCOLOR ColorKey) {
    if (pDestVolume == nullptr || pSrcVolume == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Volumes have no device-copy attempt and never ask for kLockForceCopy, so every call goes
    // through the lock and the memory loader.
    LockedVolume lock;
    SurfaceView source;
    HRESULT hr = lock.Lock(pSrcVolume, pSrcBox, kLockRead, &source);
    if (FAILED(hr)) {
        return hr;
    }
    const D3DBOX box = {source.box.left,   source.box.top,   source.box.right,
                        source.box.bottom, source.box.front, source.box.back};
    hr = D3DXLoadVolumeFromMemory(pDestVolume, pDestPalette, pDestBox, source.bits, source.format,
                                  source.rowPitch, source.slicePitch, pSrcPalette, &box, Filter,
                                  ColorKey);
    const HRESULT unlocked = lock.Unlock();
    return FAILED(hr) ? hr : unlocked;
}
