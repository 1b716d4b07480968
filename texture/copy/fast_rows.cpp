// The fast copies. Between the 8-bit-per-channel formats they are byte moves: through the float
// intermediate an 8-bit field v is read as v / 255 and written back as the integer part of
// v / 255 * 255 plus an offset of 1/32 .. 31/32, which is v again at every dither position; a
// missing alpha reads as 1 and is stored as 255, an X field is stored as 0. Block formats are
// decoded as the block codec decodes them and written without the intermediate rows.
#include "texture/copy/fast_rows.h"

#include "texture/codecs/dither.h"
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/dxt_bytes.h"
#include "texture/codecs/format_table.h"

#include <algorithm>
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

BYTE* BoxStart(const SurfaceView& view, UINT bytes) {
    const PixelBox& b = view.box;
    return view.bits + size_t(b.front) * view.slicePitch + size_t(b.top) * view.rowPitch +
           size_t(b.left) * bytes;
}

template <Layout To, Layout From>
void CopyRows(const SurfaceView& dest, const SurfaceView& source) {
    BYTE* to = BoxStart(dest, kBytes<To>);
    const BYTE* from = BoxStart(source, kBytes<From>);
    const PixelBox& b = source.box;
    for (UINT z = 0; z < b.Depth(); ++z) {
        for (UINT y = 0; y < b.Height(); ++y) {
            ConvertRow<To, From>(to + size_t(z) * dest.slicePitch + size_t(y) * dest.rowPitch,
                                 from + size_t(z) * source.slicePitch + size_t(y) * source.rowPitch,
                                 b.Width());
        }
    }
}

// The write of one decoded channel (0..1), as the float path does it: the integer part of
// value * 255 + offset, low eight bits kept. For values from 2^-20 up the double sum is exact (at
// most 49 significant bits); below, it lies between 1/32 and 1 whatever the rounding. So every
// build and rounding mode gives the float path's integer, without its truncating scope.
inline uint32_t Quantize(float value, float offset) {
    return uint32_t(int32_t(double(value) * 255.0 + double(offset))) & 0xFF;
}

// The offsets of a block row's sixteen texels. Texel (r, c) lands on destination row
// 4 * blockRow + r - top, whose offsets DitherRow gives, at a column whose x mod 4 is
// (c - left) mod 4; unsigned wrap-around keeps both right modulo 4.
void BlockRowOffsets(bool dither, UINT blockRow, UINT top, UINT left, UINT z, float out[16]) {
    for (UINT r = 0; r < 4; ++r) {
        const float* offsets = DitherRow(dither, blockRow * 4 + r - top, z);
        for (UINT c = 0; c < 4; ++c) {
            out[r * 4 + c] = offsets[(c - left) & 3];
        }
    }
}

uint32_t QuantizeTexel(const FloatPixel& p, float offset) {
    return Quantize(p.a, offset) << 24 | Quantize(p.r, offset) << 16 | Quantize(p.g, offset) << 8 |
           Quantize(p.b, offset);
}

uint32_t Load32(const BYTE* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Load64(const BYTE* p) {
    return uint64_t(Load32(p)) | uint64_t(Load32(p + 4)) << 32;
}

// Without dither every texel's offset is 0.5, so a texel's bytes depend only on the palette
// entries it selects: each entry is quantized once (and again only when the next block's end
// points differ), as the block decoder's palettes give them (dxt_bytes.h). Not for DXT2 and
// DXT4, whose colours are divided by each texel's alpha.
class PaletteQuantizer {
  public:
    explicit PaletteQuantizer(D3DFORMAT format) : format_(format) {
        if (format == D3DFMT_DXT3) {
            // Alpha nibbles 0..15 on texels 0..15.
            const BYTE probe[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
            FloatPixel texels[16];
            DecodeBlockDxt3(texels, probe);
            for (int t = 0; t < 16; ++t) {
                explicitAlphas_[t] = Quantize(texels[t].a, 0.5f);
            }
        }
    }

    void Quantize16(const BYTE* block, uint32_t stored[16]) {
        const BYTE* colour = format_ == D3DFMT_DXT1 ? block : block + 8;
        UpdateColours(colour);
        const uint32_t colourIndices = Load32(colour + 4);
        if (format_ == D3DFMT_DXT1) {
            for (int t = 0; t < 16; ++t) {
                stored[t] = colours_[(colourIndices >> (2 * t)) & 3];
            }
        } else if (format_ == D3DFMT_DXT3) {
            const uint64_t nibbles = Load64(block);
            for (int t = 0; t < 16; ++t) {
                stored[t] = (colours_[(colourIndices >> (2 * t)) & 3] & 0x00FFFFFFu) |
                            explicitAlphas_[(nibbles >> (4 * t)) & 15] << 24;
            }
        } else {
            UpdateAlphas(block[0], block[1]);
            const uint64_t alphaIndices = Load64(block) >> 16;
            for (int t = 0; t < 16; ++t) {
                stored[t] = (colours_[(colourIndices >> (2 * t)) & 3] & 0x00FFFFFFu) |
                            alphas_[(alphaIndices >> (3 * t)) & 7] << 24;
            }
        }
    }

  private:
    void UpdateColours(const BYTE* colour) {
        const uint32_t ends = Load32(colour);
        if (haveColours_ && ends == colourEnds_) {
            return;
        }
        Dxt1PaletteBytes(colour, colours_);
        colourEnds_ = ends;
        haveColours_ = true;
    }

    void UpdateAlphas(BYTE alpha0, BYTE alpha1) {
        const uint32_t ends = uint32_t(alpha0) | uint32_t(alpha1) << 8;
        if (haveAlphas_ && ends == alphaEnds_) {
            return;
        }
        Dxt5AlphaBytes(alpha0, alpha1, alphas_);
        alphaEnds_ = ends;
        haveAlphas_ = true;
    }

    D3DFORMAT format_;
    uint32_t explicitAlphas_[16] = {};
    uint32_t colours_[4] = {};
    uint32_t colourEnds_ = 0;
    bool haveColours_ = false;
    uint32_t alphas_[8] = {};
    uint32_t alphaEnds_ = 0;
    bool haveAlphas_ = false;
};

// Each block the box touches is quantized once, all sixteen texels together: through its
// palette entries without dither, otherwise decoded with the block codec's own decoder and
// quantized with each texel's offset. The texels inside the box are then stored.
template <Layout To> void CopyBlocks(const SurfaceView& dest, const SurfaceView& source) {
    const PixelBox& b = source.box;
    if (b.Width() == 0 || b.Height() == 0 || b.Depth() == 0) {
        return;
    }
    const BlockFormat& format = *FindBlockFormat(source.format);
    const bool byPalette =
        !dest.dither && source.format != D3DFMT_DXT2 && source.format != D3DFMT_DXT4;
    PaletteQuantizer palette(source.format);
    BYTE* to = BoxStart(dest, kBytes<To>);
    FloatPixel texels[16];
    float offsets[16];
    uint32_t stored[16];
    for (UINT z = 0; z < b.Depth(); ++z) {
        const BYTE* slice = source.bits + size_t(b.front + z) * source.slicePitch;
        for (UINT blockRow = b.top / 4; blockRow <= (b.bottom - 1) / 4; ++blockRow) {
            BlockRowOffsets(dest.dither, blockRow, b.top, b.left, z, offsets);
            const UINT firstY = std::max(b.top, blockRow * 4);
            const UINT endY = std::min(b.bottom - 1, blockRow * 4 + 3) + 1;
            const BYTE* blocks = slice + size_t(blockRow) * source.rowPitch;
            for (UINT block = b.left / 4; block <= (b.right - 1) / 4; ++block) {
                const BYTE* bytes = blocks + size_t(block) * format.blockBytes;
                if (byPalette) {
                    palette.Quantize16(bytes, stored);
                } else {
                    format.decode(bytes, texels, 4);
                    for (UINT t = 0; t < 16; ++t) {
                        stored[t] = QuantizeTexel(texels[t], offsets[t]);
                    }
                }
                const UINT firstX = std::max(b.left, block * 4);
                const UINT endX = std::min(b.right - 1, block * 4 + 3) + 1;
                if (To == Layout::Argb && endX - firstX == 4 && endY - firstY == 4) {
                    // A whole block: four rows of four stored pixels.
                    BYTE* out = to + size_t(z) * dest.slicePitch +
                                size_t(firstY - b.top) * dest.rowPitch +
                                size_t(firstX - b.left) * 4;
                    for (UINT r = 0; r < 4; ++r, out += dest.rowPitch) {
                        std::memcpy(out, &stored[r * 4], 16);
                    }
                    continue;
                }
                for (UINT sy = firstY; sy < endY; ++sy) {
                    BYTE* out =
                        to + size_t(z) * dest.slicePitch + size_t(sy - b.top) * dest.rowPitch;
                    for (UINT sx = firstX; sx < endX; ++sx) {
                        Store<To>(out + size_t(sx - b.left) * kBytes<To>,
                                  stored[(sy & 3) * 4 + (sx & 3)]);
                    }
                }
            }
        }
    }
}

struct FastPair {
    D3DFORMAT dest;
    D3DFORMAT source;
    FastCopy copy;
};

// Every pair the tests compare with the float path: the 8-bit formats over all field values,
// the block formats on random and edge blocks.
constexpr FastPair kFastPairs[] = {
    {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, CopyRows<Layout::Argb, Layout::Xrgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, CopyRows<Layout::Argb, Layout::Rgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_L8, CopyRows<Layout::Argb, Layout::Luminance>},
    {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, CopyRows<Layout::Xrgb, Layout::Argb>},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, CopyRows<Layout::Xrgb, Layout::Rgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_L8, CopyRows<Layout::Xrgb, Layout::Luminance>},
    {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, CopyRows<Layout::Rgb, Layout::Argb>},
    {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, CopyRows<Layout::Rgb, Layout::Xrgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT1, CopyBlocks<Layout::Argb>},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT2, CopyBlocks<Layout::Argb>},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT3, CopyBlocks<Layout::Argb>},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT4, CopyBlocks<Layout::Argb>},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT5, CopyBlocks<Layout::Argb>},
    {D3DFMT_X8R8G8B8, D3DFMT_DXT1, CopyBlocks<Layout::Xrgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_DXT2, CopyBlocks<Layout::Xrgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_DXT3, CopyBlocks<Layout::Xrgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_DXT4, CopyBlocks<Layout::Xrgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_DXT5, CopyBlocks<Layout::Xrgb>},
};

// Equal formats: every field comes back as it was stored, X fields as 0.
template <unsigned N> void KeepRow(BYTE* dest, const BYTE* source, UINT width) {
    if (dest != source) {
        std::memmove(dest, source, size_t(width) * N);
    }
}

template <typename Pixel, Pixel Keep> void MaskRow(BYTE* dest, const BYTE* source, UINT width) {
    for (UINT x = 0; x < width; ++x) {
        Pixel v;
        std::memcpy(&v, source + size_t(x) * sizeof v, sizeof v);
        v &= Keep;
        std::memcpy(dest + size_t(x) * sizeof v, &v, sizeof v);
    }
}

struct RowPair {
    D3DFORMAT dest;
    D3DFORMAT source;
    FastRow row;
};

// The byte moves of the 8-bit pairs above, and the formats whose fields survive the float
// intermediate unchanged.
constexpr RowPair kRowPairs[] = {
    {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, ConvertRow<Layout::Argb, Layout::Xrgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, ConvertRow<Layout::Argb, Layout::Rgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_L8, ConvertRow<Layout::Argb, Layout::Luminance>},
    {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, ConvertRow<Layout::Xrgb, Layout::Argb>},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, ConvertRow<Layout::Xrgb, Layout::Rgb>},
    {D3DFMT_X8R8G8B8, D3DFMT_L8, ConvertRow<Layout::Xrgb, Layout::Luminance>},
    {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, ConvertRow<Layout::Rgb, Layout::Argb>},
    {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, ConvertRow<Layout::Rgb, Layout::Xrgb>},
    {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, KeepRow<4>},
    {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, MaskRow<uint32_t, 0x00FFFFFFu>},
    {D3DFMT_R8G8B8, D3DFMT_R8G8B8, KeepRow<3>},
    {D3DFMT_R5G6B5, D3DFMT_R5G6B5, KeepRow<2>},
    {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, MaskRow<uint16_t, 0x7FFF>},
    {D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, KeepRow<2>},
    {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, KeepRow<2>},
    {D3DFMT_X4R4G4B4, D3DFMT_X4R4G4B4, MaskRow<uint16_t, 0x0FFF>},
    {D3DFMT_R3G3B2, D3DFMT_R3G3B2, KeepRow<1>},
    {D3DFMT_A8R3G3B2, D3DFMT_A8R3G3B2, KeepRow<2>},
    {D3DFMT_A8, D3DFMT_A8, KeepRow<1>},
    {D3DFMT_L8, D3DFMT_L8, KeepRow<1>},
    {D3DFMT_A8L8, D3DFMT_A8L8, KeepRow<2>},
    {D3DFMT_A4L4, D3DFMT_A4L4, KeepRow<1>},
};

// The first byte of a box that is not empty and one past its last; blocks count as units of a
// grid four times smaller.
void BoxBytes(const SurfaceView& view, uintptr_t* begin, uintptr_t* end) {
    const BlockFormat* block = FindBlockFormat(view.format);
    const size_t unit =
        block ? block->blockBytes : FindFormatDescription(view.format).bitsPerPixel / 8;
    const UINT scale = block ? 4 : 1;
    const PixelBox& b = view.box;
    *begin = reinterpret_cast<uintptr_t>(view.bits + size_t(b.front) * view.slicePitch +
                                         size_t(b.top / scale) * view.rowPitch +
                                         size_t(b.left / scale) * unit);
    *end = reinterpret_cast<uintptr_t>(view.bits + size_t(b.back - 1) * view.slicePitch +
                                       size_t((b.bottom - 1) / scale) * view.rowPitch +
                                       size_t((b.right - 1) / scale + 1) * unit);
}

} // namespace

bool BoxesShareMemory(const SurfaceView& dest, const SurfaceView& source) {
    const PixelBox& b = source.box;
    if (b.Width() == 0 || b.Height() == 0 || b.Depth() == 0) {
        return false;
    }
    uintptr_t destBegin, destEnd, sourceBegin, sourceEnd;
    BoxBytes(dest, &destBegin, &destEnd);
    BoxBytes(source, &sourceBegin, &sourceEnd);
    return destBegin < sourceEnd && sourceBegin < destEnd;
}

FastCopy FindFastCopy(const SurfaceView& dest, const SurfaceView& source) {
    if (source.colorKey != 0) {
        return nullptr;
    }
    for (const FastPair& pair : kFastPairs) {
        if (pair.dest == dest.format && pair.source == source.format) {
            return BoxesShareMemory(dest, source) ? nullptr : pair.copy;
        }
    }
    return nullptr;
}

FastRow FindFastRow(D3DFORMAT dest, D3DFORMAT source) {
    for (const RowPair& pair : kRowPairs) {
        if (pair.dest == dest && pair.source == source) {
            return pair.row;
        }
    }
    return nullptr;
}
