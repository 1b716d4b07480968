// The POINT path: each destination pixel takes the source pixel at its 16.16 fixed-point step,
// through the float rows or, where a row converter stands in for them, as stored bytes.
#include "texture/copy/copy_paths.h"

#include "texture/codecs/format_table.h"

#include <cstring>
#include <new>

namespace {
// The source index of each destination index: the integer part of i * (source << 16) / dest,
// accumulated in 64 bits as the float rows do. Null when memory runs out.
std::unique_ptr<UINT[]> Steps(UINT destSize, UINT sourceSize) {
    std::unique_ptr<UINT[]> steps(new (std::nothrow) UINT[destSize]);
    if (steps) {
        const uint64_t step = (uint64_t(sourceSize) << 16) / destSize;
        uint64_t at = 0;
        for (UINT i = 0; i < destSize; ++i, at += step) {
            steps[i] = UINT(at >> 16);
        }
    }
    return steps;
}

template <unsigned N> void PickRow(BYTE* out, const BYTE* row, const UINT* columns, UINT width) {
    for (UINT i = 0; i < width; ++i) {
        std::memcpy(out + size_t(i) * N, row + size_t(columns[i]) * N, N);
    }
}

typedef void (*PickLoop)(BYTE* out, const BYTE* row, const UINT* columns, UINT width);

PickLoop PickFor(UINT bytes) {
    switch (bytes) {
    case 1:
        return PickRow<1>;
    case 2:
        return PickRow<2>;
    case 3:
        return PickRow<3>;
    default:
        return PickRow<4>;
    }
}

BYTE* BoxOrigin(const SurfaceView& view, UINT bytes) {
    const PixelBox& b = view.box;
    return view.bits + size_t(b.front) * view.slicePitch + size_t(b.top) * view.rowPitch +
           size_t(b.left) * bytes;
}
} // namespace

// A source row is read again only when its index changes.
HRESULT CopyPointFloat(FormatCodec& dest, FormatCodec& source) {
    const uint64_t stepX = (uint64_t(source.Width()) << 16) / dest.Width();
    const uint64_t stepY = (uint64_t(source.Height()) << 16) / dest.Height();
    const uint64_t stepZ = (uint64_t(source.Depth()) << 16) / dest.Depth();
    std::unique_ptr<FloatPixel[]> in = NewRow(source.Width());
    std::unique_ptr<FloatPixel[]> out = NewRow(dest.Width());
    if (!in || !out) {
        return E_OUTOFMEMORY;
    }
    bool haveRow = false;
    UINT lastY = 0;
    UINT lastZ = 0;
    uint64_t z16 = 0;
    for (UINT k = 0; k < dest.Depth(); ++k, z16 += stepZ) {
        const UINT sz = UINT(z16 >> 16);
        uint64_t y16 = 0;
        for (UINT j = 0; j < dest.Height(); ++j, y16 += stepY) {
            const UINT sy = UINT(y16 >> 16);
            if (!haveRow || sy != lastY || sz != lastZ) {
                source.ReadRow(sy, sz, in.get());
                haveRow = true;
                lastY = sy;
                lastZ = sz;
            }
            uint64_t x16 = 0;
            for (UINT i = 0; i < dest.Width(); ++i, x16 += stepX) {
                out[i] = in[x16 >> 16];
            }
            dest.WriteRow(j, k, out.get());
        }
    }
    return S_OK;
}

// The converter's bytes depend on the stored pixel alone, not on the dither position, so a
// destination row whose source row is the one before's is that row's bytes again. Pixels are
// picked straight into the destination row and converted in place where both formats have the
// same size, otherwise picked into a row of source pixels first.
HRESULT CopyPointStored(const SurfaceView& dest, const SurfaceView& source, FastRow convert) {
    const UINT sourceBytes = FindFormatDescription(source.format).bitsPerPixel / 8;
    const UINT destBytes = FindFormatDescription(dest.format).bitsPerPixel / 8;
    const PixelBox& d = dest.box;
    const PixelBox& s = source.box;
    const std::unique_ptr<UINT[]> columns = Steps(d.Width(), s.Width());
    const std::unique_ptr<UINT[]> rows = Steps(d.Height(), s.Height());
    const std::unique_ptr<UINT[]> slices = Steps(d.Depth(), s.Depth());
    // Source pixels of one row, when they cannot be picked into the destination row.
    std::unique_ptr<BYTE[]> picked;
    if (sourceBytes != destBytes) {
        picked.reset(new (std::nothrow) BYTE[size_t(d.Width()) * sourceBytes]);
    }
    if (!columns || !rows || !slices || (sourceBytes != destBytes && !picked)) {
        return E_OUTOFMEMORY;
    }
    const PickLoop pick = PickFor(sourceBytes);
    const BYTE* from = BoxOrigin(source, sourceBytes);
    BYTE* to = BoxOrigin(dest, destBytes);
    const size_t rowBytes = size_t(d.Width()) * destBytes;
    const BYTE* previous = nullptr;
    UINT lastY = 0;
    UINT lastZ = 0;
    for (UINT k = 0; k < d.Depth(); ++k) {
        for (UINT j = 0; j < d.Height(); ++j) {
            BYTE* out = to + size_t(k) * dest.slicePitch + size_t(j) * dest.rowPitch;
            const UINT sy = rows[j];
            const UINT sz = slices[k];
            if (previous && sy == lastY && sz == lastZ) {
                std::memcpy(out, previous, rowBytes);
            } else {
                const BYTE* row =
                    from + size_t(sz) * source.slicePitch + size_t(sy) * source.rowPitch;
                if (picked) {
                    pick(picked.get(), row, columns.get(), d.Width());
                    convert(out, picked.get(), d.Width());
                } else {
                    pick(out, row, columns.get(), d.Width());
                    convert(out, out, d.Width());
                }
            }
            previous = out;
            lastY = sy;
            lastZ = sz;
        }
    }
    return S_OK;
}
