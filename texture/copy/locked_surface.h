// Locking surfaces and volumes for one load call: rectangle and box checks, a temporary image
// surface when a surface cannot be locked directly, widening to whole DXT blocks and YUV pixel
// pairs, and write-back on unlock. Windows only.
#pragma once

#include "gfx/platform_types.h"
#include "gfx/com_holder.h"
#include "texture/surface_view.h"

// What a lock is for, as bits.
constexpr DWORD kLockRead = 1;
constexpr DWORD kLockWrite = 2;
// Always through a temporary copy (for a copy within one surface).
constexpr DWORD kLockForceCopy = 4;
// A whole-surface write may discard the old contents.
constexpr DWORD kLockDiscard = 8;

class LockedSurface {
  public:
    LockedSurface() = default;
    // Unlocks (writing a temporary copy back) if still locked.
    ~LockedSurface();
    LockedSurface(const LockedSurface&) = delete;
    LockedSurface& operator=(const LockedSurface&) = delete;

    // Locks `rect` (null: the whole surface) of `surface` and describes it in `view`, whose box
    // is the rectangle relative to what was locked. D3DERR_INVALIDCALL for a rectangle outside
    // the surface; Direct3D's code when a lock, CreateImageSurface or CopyRects fails.
    HRESULT Lock(IDirect3DSurface8* surface, const RECT* rect, DWORD mode, SurfaceView* view);
    // Unlocks and, for a written temporary copy, copies it back; the first failure is returned.
    HRESULT Unlock();

  private:
    IDirect3DSurface8* surface_ = nullptr;
    ComHolder<IDirect3DSurface8> copy_;
    ComHolder<IDirect3DDevice8> device_;
    IDirect3DSurface8* locked_ = nullptr;
    DWORD mode_ = 0;
    UINT width_ = 0;
    UINT height_ = 0;
};

class LockedVolume {
  public:
    LockedVolume() = default;
    ~LockedVolume();
    LockedVolume(const LockedVolume&) = delete;
    LockedVolume& operator=(const LockedVolume&) = delete;

    // As LockedSurface::Lock, never through a copy: a volume in D3DPOOL_DEFAULT without
    // D3DUSAGE_DYNAMIC is refused with D3DERR_INVALIDCALL.
    HRESULT Lock(IDirect3DVolume8* volume, const D3DBOX* box, DWORD mode, SurfaceView* view);
    HRESULT Unlock();

  private:
    IDirect3DVolume8* volume_ = nullptr;
};
