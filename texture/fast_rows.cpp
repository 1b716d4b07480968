// The integer converters between the 8-bit-per-channel formats. Through the float intermediate
// an 8-bit field v is read as v / 255 and written back as the integer part of v / 255 * 255
// plus an offset of 1/32 .. 31/32, which is v again at every dither position; a missing alpha
// reads as 1 and is stored as 255, an X field is stored as 0. So these pairs are byte moves.
#include "texture/fast_rows.h"

#include "texture/format_table.h"

#include <cstdint>
#include <cstring>

namespace {
enum class Layout { Argb, Xrgb, Rgb, Luminance };

template <Layout L>
constexpr unsigned kBytes = L == Layout::Rgb ? 3 : (L == Layout::Luminance ? 1 : 4);

// A source pixel as A8R8G8B8, alpha 255 where the format has none.
template <Layout L> uint32_t Load(const BYTE* p) {
    if constexpr (L == Layout::Luminance) {
        return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
    } else if constexpr (L == Layout::Rgb) {
        return 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return L == Layout::Xrgb ? v | 0xFF000000u : v;
    }
}

template <Layout L> void Store(BYTE* p, uint32_t argb) {
    if constexpr (L == Layout::Rgb) {
        p[0] = BYTE(argb);
        p[1] = BYTE(argb >> 8);
        p[2] = BYTE(argb >> 16);
    } else {
        const uint32_t v = L == Layout::Xrgb ? argb & 0x00FFFFFFu : argb;
        std::memcpy(p, &v, 4);
    }
}

template <Layout To, Layout From> void ConvertRow(BYTE* dest, const BYTE* source, UINT width) {
    for (UINT x = 0; x < width; ++x) {
        Store<To>(dest + size_t(x) * kBytes<To>, Load<From>(source + size_t(x) * kBytes<From>));
    }
}

struct FastPair {
    D3DFORMAT dest;
    D3DFORMAT source;
    FastRow row;
};

// Every pair whose float conversion the tests compare with these over all field values.
constexpr FastPair kFastPairs[] = {
    {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, ConvertRow<Layout::Argb, Layout::Xrgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, ConvertRow<Layout::Argb, Layout::Rgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_L8, ConvertRow<Layout::Argb, Layout::Luminance>},
    {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, ConvertRow<Layout::Xrgb, Layout::Argb>},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, ConvertRow<Layout::Xrgb, Layout::Rgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_L8, ConvertRow<Layout::Xrgb, Layout::Luminance>},
    {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, ConvertRow<Layout::Rgb, Layout::Argb>},
    {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, ConvertRow<Layout::Rgb, Layout::Xrgb>},
};

UINT BytesPerPixel(D3DFORMAT format) {
    return FindFormatDescription(format).bitsPerPixel / 8;
}

BYTE* BoxStart(const SurfaceView& view, UINT bytes) {
    const PixelBox& b = view.box;
    return view.bits + size_t(b.front) * view.slicePitch + size_t(b.top) * view.rowPitch +
           size_t(b.left) * bytes;
}

// The first byte of the box and one past its last, for a box that is not empty.
void BoxBytes(const SurfaceView& view, UINT bytes, uintptr_t* begin, uintptr_t* end) {
    const PixelBox& b = view.box;
    *begin = reinterpret_cast<uintptr_t>(BoxStart(view, bytes));
    *end =
        reinterpret_cast<uintptr_t>(view.bits + size_t(b.back - 1) * view.slicePitch +
                                    size_t(b.bottom - 1) * view.rowPitch + size_t(b.right) * bytes);
}

// The float path reads a whole row before writing it, which a byte-wise converter cannot
// imitate when the two boxes share memory.
bool SharesMemory(const SurfaceView& dest, const SurfaceView& source) {
    const PixelBox& b = source.box;
    if (b.Width() == 0 || b.Height() == 0 || b.Depth() == 0) {
        return false;
    }
    uintptr_t destBegin, destEnd, sourceBegin, sourceEnd;
    BoxBytes(dest, BytesPerPixel(dest.format), &destBegin, &destEnd);
    BoxBytes(source, BytesPerPixel(source.format), &sourceBegin, &sourceEnd);
    return destBegin < sourceEnd && sourceBegin < destEnd;
}
} // namespace

FastRow FindFastRow(const SurfaceView& dest, const SurfaceView& source) {
    if (source.colorKey != 0) {
        return nullptr;
    }
    for (const FastPair& pair : kFastPairs) {
        if (pair.dest == dest.format && pair.source == source.format) {
            return SharesMemory(dest, source) ? nullptr : pair.row;
        }
    }
    return nullptr;
}

void CopyFastRows(const SurfaceView& dest, const SurfaceView& source, FastRow row) {
    BYTE* to = BoxStart(dest, BytesPerPixel(dest.format));
    const BYTE* from = BoxStart(source, BytesPerPixel(source.format));
    const PixelBox& b = source.box;
    for (UINT z = 0; z < b.Depth(); ++z) {
        for (UINT y = 0; y < b.Height(); ++y) {
            row(to + size_t(z) * dest.slicePitch + size_t(y) * dest.rowPitch,
                from + size_t(z) * source.slicePitch + size_t(y) * source.rowPitch, b.Width());
        }
    }
}
