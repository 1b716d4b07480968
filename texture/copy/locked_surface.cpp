// Surface and volume locking for the load calls.
#include "texture/copy/locked_surface.h"

#include "texture/codecs/dxt_block.h"

#include <algorithm>

namespace {
// YUY2 and UYVY hold two horizontally adjacent pixels in each 32-bit unit, so Widen aligns these
// formats along x only.
bool IsYuv(D3DFORMAT format) {
    return format == D3DFMT_YUY2 || format == D3DFMT_UYVY;
}

// A box widened to whole 4 x 4 blocks (DXT) or whole pixel pairs (YUV); clamped to the
// resource's size when it is locked directly.
PixelBox Widen(const PixelBox& box, D3DFORMAT format, UINT width, UINT height, bool clamp) {
    PixelBox out = box;
    if (IsBlockFormat(format)) {
        // Worked example for a DXT format: left 5 becomes 4, top 6 becomes 4, right 10 becomes (10
        // + 3) & ~3 = 12, and bottom 6 becomes 8.
        out.left &= ~3u;
        out.top &= ~3u;
        out.right = (out.right + 3) & ~3u;
        out.bottom = (out.bottom + 3) & ~3u;
    } else if (IsYuv(format)) {
        // Worked example for YUV: left 3 becomes 2 and right 5 becomes 6. Top and bottom are left
        // as they are.
        out.left &= ~1u;
        out.right = (out.right + 1) & ~1u;
    }
    // Clamping keeps the widened box inside the resource, so on a surface 10 wide a right edge
    // rounded to 12 goes back to 10. Lock passes false for a temporary copy, because that copy is
    // created at the block-rounded size.
    if (clamp) {
        out.right = std::min(out.right, width);
        out.bottom = std::min(out.bottom, height);
    }
    return out;
}

// The caller's rectangle as a box, D3DERR_INVALIDCALL unless 0 <= left <= right <= width and
// 0 <= top <= bottom <= height.
HRESULT BoxOfRect(const RECT* rect, UINT width, UINT height, PixelBox* box) {
    // A null rectangle covers the whole surface as one slice (front 0, back 1).
    if (rect == nullptr) {
        *box = {0, 0, width, height, 0, 1};
        return S_OK;
    }
    // The sign tests come before the UINT casts, so a negative edge is refused rather than
    // wrapped. Together with left <= right, they also make right and bottom non-negative before
    // those casts.
    if (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom ||
        UINT(rect->right) > width || UINT(rect->bottom) > height) {
        return D3DERR_INVALIDCALL;
    }
    *box = {UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
    return S_OK;
}

// The view of a locked area: `bits` at `locked`'s origin, the box relative to it, the extent the
// part of the resource that was locked.
SurfaceView ViewOfLock(BYTE* bits, D3DFORMAT format, UINT rowPitch, UINT slicePitch,
                       const PixelBox& locked, const PixelBox& box, UINT width, UINT height,
                       UINT depth) {
    SurfaceView view;
    view.bits = bits;
    view.format = format;
    view.rowPitch = rowPitch;
    view.slicePitch = slicePitch;
    // The extent clamps right and bottom to the resource size, so a copy locked out to a block
    // edge reports only real pixels. For example, width 10, locked left 8 and locked right 12 give
    // an extent 2 wide.
    view.extent = {0,
                   0,
                   std::min(locked.right, width) - locked.left,
                   std::min(locked.bottom, height) - locked.top,
                   0,
                   std::min(locked.back, depth) - locked.front};
    // Worked example: a box left of 5 under a locked left of 4 becomes 1 in the view.
    view.box = {box.left - locked.left,  box.top - locked.top,     box.right - locked.left,
                box.bottom - locked.top, box.front - locked.front, box.back - locked.front};
    return view;
}

bool IsWhole(const PixelBox& box, UINT width, UINT height, UINT depth) {
    return box.left == 0 && box.top == 0 && box.front == 0 && box.right == width &&
           box.bottom == height && box.back == depth;
}

// True when the surface or volume is a level of a texture that has one level only.
template <typename Level> bool OnlyLevelOfTexture(Level* level) {
    // If GetContainer fails, as it does for a surface outside any texture, or if it gives no
    // texture, the result is false.
    ComHolder<IDirect3DBaseTexture8> texture;
    if (FAILED(level->GetContainer(IID_IDirect3DBaseTexture8,
                                   reinterpret_cast<void**>(texture.Receive()))) ||
        !texture) {
        return false;
    }
    return texture->GetLevelCount() == 1;
}
} // namespace

LockedSurface::~LockedSurface() {
    Unlock();
}

HRESULT LockedSurface::Lock(IDirect3DSurface8* surface, const RECT* rect, DWORD mode,
                            SurfaceView* view) {
    // Any earlier lock is released first, so one LockedSurface can be reused for several locks.
    Unlock();
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) {
        return hr;
    }
    PixelBox box;
    hr = BoxOfRect(rect, desc.Width, desc.Height, &box);
    if (FAILED(hr)) {
        return hr;
    }
    const bool whole = IsWhole(box, desc.Width, desc.Height, 1);
    // The old pixels are needed in a temporary copy when the caller reads them, or when only part
    // of the surface will be overwritten.
    const bool readBack = (mode & kLockRead) || !whole;
    // Whether the runtime would let a default-pool surface be locked cannot be asked; every
    // default-pool surface that is not dynamic goes through a copy, which gives the same pixels.
    const bool viaCopy = (mode & kLockForceCopy) ||
                         (desc.Pool == D3DPOOL_DEFAULT && !(desc.Usage & D3DUSAGE_DYNAMIC));
    IDirect3DSurface8* target = surface;
    if (viaCopy) {
        hr = surface->GetDevice(device_.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        const bool blocks = IsBlockFormat(desc.Format);
        // For a block format the copy is rounded up to whole 4 x 4 blocks. For example, 10 x 6
        // becomes 12 x 8, so the unclamped widened box always fits inside it.
        const UINT copyWidth = blocks ? (desc.Width + 3) & ~3u : desc.Width;
        const UINT copyHeight = blocks ? (desc.Height + 3) & ~3u : desc.Height;
        hr = device_->CreateImageSurface(copyWidth, copyHeight, desc.Format, copy_.Receive());
        if (SUCCEEDED(hr) && readBack) {
            // Only the surface's real Width x Height is copied in. The rows and columns added by
            // rounding are not filled from the surface.
            const RECT all = {0, 0, LONG(desc.Width), LONG(desc.Height)};
            const POINT origin = {0, 0};
            hr = device_->CopyRects(surface, &all, 1, copy_.Get(), &origin);
        }
        // On failure the copy and device are dropped, so the object is left unlocked.
        if (FAILED(hr)) {
            copy_.Reset();
            device_.Reset();
            return hr;
        }
        target = copy_.Get();
    }
    DWORD flags = D3DLOCK_NOSYSLOCK;
    // A read lock never discards. Discard is used only for a whole-surface write to a dynamic
    // surface that is locked directly, and only when the caller allows it or the surface is the
    // texture's only level.
    if (mode & kLockRead) {
        flags |= D3DLOCK_READONLY;
    } else if (whole && !viaCopy && (desc.Usage & D3DUSAGE_DYNAMIC) &&
               ((mode & kLockDiscard) || OnlyLevelOfTexture(surface))) {
        flags |= D3DLOCK_DISCARD;
    }
    const PixelBox locked = Widen(box, desc.Format, desc.Width, desc.Height, !viaCopy);
    // A lock on a copy may reach past the surface's size out to a block edge. Starting at the
    // origin and covering the size still counts as the whole target, which is then locked with a
    // null rectangle.
    const bool lockWhole = IsWhole(locked, desc.Width, desc.Height, 1) ||
                           (viaCopy && locked.left == 0 && locked.top == 0 &&
                            locked.right >= desc.Width && locked.bottom >= desc.Height);
    const RECT lockRect = {LONG(locked.left), LONG(locked.top), LONG(locked.right),
                           LONG(locked.bottom)};
    D3DLOCKED_RECT bits;
    hr = target->LockRect(&bits, lockWhole ? nullptr : &lockRect, flags);
    if (FAILED(hr)) {
        copy_.Reset();
        device_.Reset();
        return hr;
    }
    // State is recorded only after LockRect succeeds; the failure paths above reset copy_ and
    // device_ themselves.
    surface_ = surface;
    locked_ = target;
    mode_ = mode;
    width_ = desc.Width;
    height_ = desc.Height;
    // For a whole lock the origin is (0, 0), and its right and bottom may exceed the size on a
    // copy. ViewOfLock clamps the extent, and it is given a slice pitch of 0 because a surface has
    // a single slice.
    const PixelBox origin = lockWhole ? PixelBox{0, 0, locked.right, locked.bottom, 0, 1} : locked;
    *view = ViewOfLock(static_cast<BYTE*>(bits.pBits), desc.Format, UINT(bits.Pitch), 0, origin,
                       box, desc.Width, desc.Height, 1);
    return S_OK;
}

HRESULT LockedSurface::Unlock() {
    if (locked_ == nullptr) {
        return S_OK;
    }
    HRESULT hr = locked_->UnlockRect();
    // Only a lock made with kLockWrite copies back, and it does so after the copy is unlocked. A
    // read-only copy is simply released.
    if (copy_ && (mode_ & kLockWrite)) {
        const RECT all = {0, 0, LONG(width_), LONG(height_)};
        const POINT origin = {0, 0};
        const HRESULT back = device_->CopyRects(copy_.Get(), &all, 1, surface_, &origin);
        // A failure from UnlockRect takes precedence over a failure from the write-back.
        hr = FAILED(hr) ? hr : back;
    }
    // The copy, the device and both pointers are cleared even when a step failed, so a second
    // Unlock returns S_OK.
    copy_.Reset();
    device_.Reset();
    locked_ = nullptr;
    surface_ = nullptr;
    return hr;
}

LockedVolume::~LockedVolume() {
    Unlock();
}

HRESULT LockedVolume::Lock(IDirect3DVolume8* volume, const D3DBOX* box, DWORD mode,
                           SurfaceView* view) {
    Unlock();
    D3DVOLUME_DESC desc;
    HRESULT hr = volume->GetDesc(&desc);
    if (FAILED(hr)) {
        return hr;
    }
    PixelBox wanted = {0, 0, desc.Width, desc.Height, 0, desc.Depth};
    if (box) {
        // D3DBOX edges are UINT, so only their order and their bounds need checking.
        if (box->Left > box->Right || box->Top > box->Bottom || box->Front > box->Back ||
            box->Right > desc.Width || box->Bottom > desc.Height || box->Back > desc.Depth) {
            return D3DERR_INVALIDCALL;
        }
        wanted = {box->Left, box->Top, box->Right, box->Bottom, box->Front, box->Back};
    }
    // Unlike a surface, a volume here is never locked through a copy, so such a volume is refused.
    if (desc.Pool == D3DPOOL_DEFAULT && !(desc.Usage & D3DUSAGE_DYNAMIC)) {
        return D3DERR_INVALIDCALL;
    }
    const bool whole = IsWhole(wanted, desc.Width, desc.Height, desc.Depth);
    DWORD flags = D3DLOCK_NOSYSLOCK;
    if (mode & kLockRead) {
        flags |= D3DLOCK_READONLY;
    } else if (whole && (desc.Usage & D3DUSAGE_DYNAMIC) &&
               ((mode & kLockDiscard) || OnlyLevelOfTexture(volume))) {
        flags |= D3DLOCK_DISCARD;
    }
    // The lock is always made on the volume itself, so the widened box is clamped to its size.
    const PixelBox widened = Widen(wanted, desc.Format, desc.Width, desc.Height, true);
    const PixelBox locked = IsWhole(widened, desc.Width, desc.Height, desc.Depth)
                                ? PixelBox{0, 0, desc.Width, desc.Height, 0, desc.Depth}
                                : widened;
    const D3DBOX lockBox = {locked.left,   locked.top,   locked.right,
                            locked.bottom, locked.front, locked.back};
    D3DLOCKED_BOX bits;
    const bool lockWhole = IsWhole(locked, desc.Width, desc.Height, desc.Depth);
    hr = volume->LockBox(&bits, lockWhole ? nullptr : &lockBox, flags);
    if (FAILED(hr)) {
        return hr;
    }
    // Unlock needs only the volume pointer, since no copy is ever written back.
    volume_ = volume;
    *view = ViewOfLock(static_cast<BYTE*>(bits.pBits), desc.Format, UINT(bits.RowPitch),
                       UINT(bits.SlicePitch), locked, wanted, desc.Width, desc.Height, desc.Depth);
    return S_OK;
}

HRESULT LockedVolume::Unlock() {
    if (volume_ == nullptr) {
        return S_OK;
    }
    // The pointer is cleared whether or not UnlockBox succeeds.
    const HRESULT hr = volume_->UnlockBox();
    volume_ = nullptr;
    return hr;
}
