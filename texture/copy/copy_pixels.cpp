// Path choice and the paths that need no resampling arithmetic: raw, convert, NONE, the choice
// between POINT's two forms, and the hand-off of exact 2:1 reductions to the integer box
// routines.
#include "texture/copy/copy_pixels.h"

#include "texture/copy/box_routines.h"
#include "texture/copy/copy_paths.h"
#include "texture/codecs/dxt_block.h"
#include "texture/copy/fast_rows.h"
#include "texture/codecs/format_table.h"

#include <algorithm>
#include <cstring>

namespace {
// The filter kind sits in the low 16 bits; ValidFilter accepts kinds 1 to 5 only.
constexpr DWORD kFilterKindMask = 0xFFFF;
constexpr DWORD kFilterLimit = 0x100000;
// The dither bit lies below kFilterLimit, so a filter carrying it still passes ValidFilter.
constexpr DWORD kFilterDither = 0x80000;

// For example, 0x80005 (BOX with dither) passes, while 0x100002 fails because a bit at or above
// 0x100000 is set.
bool ValidFilter(DWORD filter) {
    const DWORD kind = filter & kFilterKindMask;
    return kind != 0 && kind <= 5 && filter < kFilterLimit;
}

// Equal sides pass, so empty boxes get through here; NONE copies them as nothing and the
// resampling paths reject them later.
bool BoxWellFormed(const PixelBox& box) {
    return box.left <= box.right && box.top <= box.bottom && box.front <= box.back;
}

bool SameSize(const PixelBox& a, const PixelBox& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Depth() == b.Depth();
}

bool Empty(const PixelBox& box) {
    return box.Width() == 0 || box.Height() == 0 || box.Depth() == 0;
}

bool IsYuv(D3DFORMAT format) {
    return format == D3DFMT_YUY2 || format == D3DFMT_UYVY;
}

// Two null palettes count as equal and one null palette never matches. Otherwise all 256 entries
// are compared byte by byte.
bool SamePalette(const PALETTEENTRY* a, const PALETTEENTRY* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return std::memcmp(a, b, 256 * sizeof(PALETTEENTRY)) == 0;
}

// Only the horizontal and vertical sides are checked, because blocks span 4 x 4 texels within a
// single slice.
bool BlockAligned(const PixelBox& box) {
    return box.left % 4 == 0 && box.top % 4 == 0 && box.right % 4 == 0 && box.bottom % 4 == 0;
}

// The address of texel (x, y, z) of a view in a format of whole bytes per pixel.
BYTE* PixelAddress(const SurfaceView& view, UINT bytesPerPixel, UINT x, UINT y, UINT z) {
    return view.bits + size_t(z) * view.slicePitch + size_t(y) * view.rowPitch +
           size_t(x) * bytesPerPixel;
}

// Same format, no source key, equal sizes; block formats only on whole blocks, YUV never,
// palettes only when equal.
bool RawApplies(const SurfaceView& dest, const SurfaceView& source) {
    // Any colour key, size change, YUV source or format change rules out the byte copy.
    if (dest.format != source.format || source.colorKey != 0 || !SameSize(dest.box, source.box) ||
        IsYuv(source.format)) {
        return false;
    }
    if (IsBlockFormat(source.format) && (!BlockAligned(source.box) || !BlockAligned(dest.box))) {
        return false;
    }
    if ((source.format == D3DFMT_P8 || source.format == D3DFMT_A8P8) &&
        !SamePalette(source.palette, dest.palette)) {
        return false;
    }
    return true;
}

void CopyRaw(const SurfaceView& dest, const SurfaceView& source) {
    const BlockFormat* block = FindBlockFormat(source.format);
    // Blocks count as pixels of a grid four times smaller.
    const UINT unit =
        block ? block->blockBytes : FindFormatDescription(source.format).bitsPerPixel / 8;
    const UINT scale = block ? 4 : 1;
    // Block rows are counted in blocks. For a DXT1 box 8 wide with 8-byte blocks, 8 / 4 * 8 gives
    // 16 bytes per row. Depth is never scaled.
    const UINT rowBytes = source.box.Width() / scale * unit;
    const UINT rows = source.box.Height() / scale;
    for (UINT z = 0; z < source.box.Depth(); ++z) {
        for (UINT y = 0; y < rows; ++y) {
            const BYTE* from = PixelAddress(source, unit, source.box.left / scale,
                                            source.box.top / scale + y, source.box.front + z);
            BYTE* to = PixelAddress(dest, unit, dest.box.left / scale, dest.box.top / scale + y,
                                    dest.box.front + z);
            // memmove rather than memcpy, so the boxes may lie in the same memory.
            std::memmove(to, from, rowBytes);
        }
    }
}

HRESULT CopyConvert(FormatCodec& dest, FormatCodec& source) {
    // Only reached for equal box sizes, so one source-width row serves both the read and the
    // write.
    std::unique_ptr<FloatPixel[]> row = NewRow(source.Width());
    if (!row) {
        return E_OUTOFMEMORY;
    }
    for (UINT z = 0; z < source.Depth(); ++z) {
        for (UINT y = 0; y < source.Height(); ++y) {
            // The whole row is read before any of it is written, which keeps overlapping boxes
            // correct.
            source.ReadRow(y, z, row.get());
            dest.WriteRow(y, z, row.get());
        }
    }
    return S_OK;
}

// The overlap converted, every other destination pixel 0, 0, 0, 0.
HRESULT CopyNone(FormatCodec& dest, FormatCodec& source) {
    const UINT width = std::min(dest.Width(), source.Width());
    const UINT height = std::min(dest.Height(), source.Height());
    const UINT depth = std::min(dest.Depth(), source.Depth());
    // The row is sized to the wider side. ReadRow fills the source width and the fill runs to the
    // destination width. Example: a destination 6 wide and a source 4 wide reads 4 pixels, then
    // zeroes pixels 4 and 5.
    std::unique_ptr<FloatPixel[]> row = NewRow(std::max(dest.Width(), source.Width()));
    if (!row) {
        return E_OUTOFMEMORY;
    }
    for (UINT z = 0; z < dest.Depth(); ++z) {
        for (UINT y = 0; y < dest.Height(); ++y) {
            UINT copied = 0;
            if (z < depth && y < height) {
                source.ReadRow(y, z, row.get());
                copied = width;
            }
            std::fill(row.get() + copied, row.get() + dest.Width(), FloatPixel{0, 0, 0, 0});
            dest.WriteRow(y, z, row.get());
        }
    }
    return S_OK;
}

// POINT on stored pixels where a row converter gives the float path's bytes.
FastRow StoredPointRow(const SurfaceView& dest, const SurfaceView& source) {
    // A keyed source or shared memory sends POINT to the float rows, which read a whole row before
    // writing.
    if (source.colorKey != 0 || BoxesShareMemory(dest, source)) {
        return nullptr;
    }
    return FindFastRow(dest.format, source.format);
}

// Each destination side half of the source side (rounded down), or both 1.
bool Halved(UINT dest, UINT source) {
    // Sides round down, so 7 to 3 and 2 to 1 qualify, and 1 to 1 is the only case without halving.
    return dest == source / 2 || (dest == 1 && source == 1);
}

// The integer routines work on the stored pixels: same format, no dithering, no colour key (the
// routines cannot drop keyed pixels), both source sides above 1, and a routine for the format.
BoxRoutine IntegerBoxFor(const SurfaceView& dest, const SurfaceView& source) {
    // The dither flag comes from the filter, set on `dest` by CopyPixels.
    if (dest.dither || dest.format != source.format || source.colorKey != 0 ||
        source.box.Width() < 2 || source.box.Height() < 2) {
        return nullptr;
    }
    return FindBoxRoutine(source.format);
}

void CopyIntegerBox(const SurfaceView& dest, const SurfaceView& source, BoxRoutine routine) {
    const UINT bytes = FindFormatDescription(source.format).bitsPerPixel / 8;
    // Odd source sides lose their last column or row, matching Halved's rounding down. A 7 x 5
    // source reaches the routine as 6 x 4 and yields 3 x 2. Only the front slice is passed, since
    // this path requires a depth of 1. The routine's result is not checked.
    routine(PixelAddress(dest, bytes, dest.box.left, dest.box.top, dest.box.front),
            PixelAddress(source, bytes, source.box.left, source.box.top, source.box.front),
            source.box.Width() & ~1u, source.box.Height() & ~1u, source.rowPitch, dest.rowPitch);
}

HRESULT CopyWithCodecs(const SurfaceView& dest, const SurfaceView& source, DWORD filter,
                       CopyPath* path) {
    // Both codecs are made and paired before any path is chosen, even for the raw copy. A missing
    // codec gives E_FAIL and a failed pairing gives E_OUTOFMEMORY.
    std::unique_ptr<FormatCodec> from = CreateFormatCodec(source);
    std::unique_ptr<FormatCodec> to = CreateFormatCodec(dest);
    if (!from || !to) {
        return E_FAIL;
    }
    if (!to->PairWithSource(from->Kind())) {
        return E_OUTOFMEMORY;
    }
    const PixelBox& d = dest.box;
    const PixelBox& s = source.box;
    // The paths are tried in the order of CopyPath, and the first that applies returns.
    if (RawApplies(dest, source)) {
        *path = CopyPath::Raw;
        CopyRaw(dest, source);
        return S_OK;
    }
    // Equal sizes are converted whatever the filter kind.
    if (SameSize(d, s)) {
        *path = CopyPath::Convert;
        if (FastCopy fast = FindFastCopy(dest, source)) {
            fast(dest, source);
            return S_OK;
        }
        return CopyConvert(*to, *from);
    }
    // The mask differs from ValidFilter's, but for a validated filter the kind is at most 5 in
    // both.
    const DWORD kind = filter & 0xFF;
    if (kind == 1) {
        *path = CopyPath::None;
        return CopyNone(*to, *from);
    }
    // Resampling needs something to sample and somewhere to put it.
    if (Empty(d) || Empty(s)) {
        return E_FAIL;
    }
    if (kind == 2) {
        *path = CopyPath::Point;
        if (FastRow row = StoredPointRow(dest, source)) {
            return CopyPointStored(dest, source, row);
        }
        return CopyPointFloat(*to, *from);
    }
    // BOX does only exact halvings. Any other size change, or a depth change that is not a
    // halving, returns E_FAIL.
    if (kind == 5) {
        const bool planar = Halved(d.Width(), s.Width()) && Halved(d.Height(), s.Height());
        if (planar && d.Depth() == 1 && s.Depth() == 1) {
            *path = CopyPath::Box2D;
            if (BoxRoutine routine = IntegerBoxFor(dest, source)) {
                CopyIntegerBox(dest, source, routine);
                return S_OK;
            }
            return CopyBoxFloat(*to, *from);
        }
        // Volumes never use the integer routines.
        if (planar && Halved(d.Depth(), s.Depth())) {
            *path = CopyPath::Box3D;
            return CopyBoxFloat(*to, *from);
        }
        return E_FAIL;
    }
    const bool flat = d.Depth() == 1 && s.Depth() == 1;
    if (kind == 3) {
        *path = flat ? CopyPath::Linear2D : CopyPath::Linear3D;
        return CopyLinear(*to, *from, filter);
    }
    if (kind == 4) {
        *path = flat ? CopyPath::Triangle2D : CopyPath::Triangle3D;
        // Passing the views lets TRIANGLE move 8-bit ARGB rows without the codecs.
        const StoredViews views = {dest, source};
        return CopyTriangle(*to, *from, filter, nullptr, &views);
    }
    return E_FAIL;
}
} // namespace

HRESULT CopyPixels(const SurfaceView& dest, const SurfaceView& source, DWORD filter,
                   CopyPath* path) {
    CopyPath ignored;
    // A caller without `path` still gets a writable slot. NotCopied remains there when validation
    // fails.
    CopyPath* chosen = path ? path : &ignored;
    *chosen = CopyPath::NotCopied;
    if (!ValidFilter(filter) || !BoxWellFormed(dest.box) || !BoxWellFormed(source.box) ||
        dest.bits == nullptr || source.bits == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller's view is left as it was; only the copy carries the dither flag into the paths.
    SurfaceView marked = dest;
    marked.dither = (filter & kFilterDither) != 0;
    return CopyWithCodecs(marked, source, filter, chosen);
}
