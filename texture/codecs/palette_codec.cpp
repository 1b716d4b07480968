// Palettized pixels. Reading looks the index up; writing stores the index of the nearest palette
// entry (squared distance over red, green, blue and alpha for P8, over red, green and blue for
// A8P8, lowest index on ties) and never dithers it. A8P8's alpha byte follows the generic rule.
#include "texture/codecs/palette_codec.h"

#include "texture/codecs/dither.h"
#include "texture/codecs/float_rounding.h"
#include "texture/codecs/palette_search.h"

#include <new>

namespace {
// Opaque white where there is no palette.
PalettePlanes Planes(const PALETTEENTRY* palette) {
    PalettePlanes planes;
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY* e = palette ? &palette[i] : nullptr;
        planes.channel[0][i] = e ? e->peRed / 255.0f : 1;
        planes.channel[1][i] = e ? e->peGreen / 255.0f : 1;
        planes.channel[2][i] = e ? e->peBlue / 255.0f : 1;
        planes.channel[3][i] = e ? e->peFlags / 255.0f : 1;
    }
    return planes;
}

// kWithAlpha: A8P8; the choice is made once per codec, not per pixel.
template <bool kWithAlpha> class PaletteCodec final : public FormatCodec {
  public:
    explicit PaletteCodec(const SurfaceView& view)
        : FormatCodec(view), search_(Planes(view.palette), kWithAlpha) {
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY* e = view.palette ? &view.palette[i] : nullptr;
            entries_[i] = e ? FloatPixel{e->peRed / 255.0f, e->peGreen / 255.0f, e->peBlue / 255.0f,
                                         e->peFlags / 255.0f}
                            : FloatPixel{1, 1, 1, 1};
        }
        const PixelBox& box = view_.box;
        view_.bits += size_t(box.left) * bytesPerPixel_ + size_t(box.top) * view_.rowPitch +
                      size_t(box.front) * view_.slicePitch;
    }

    void ReadRow(UINT y, UINT z, FloatPixel* out) override {
        const BYTE* row = Row(y, z);
        for (UINT x = 0; x < width_; ++x) {
            out[x] = Decode(row + x * bytesPerPixel_);
        }
        ApplyColorKey(out);
    }

    void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
        const FloatPixel* pixels = ConvertFromSource(in);
        TruncatingScope truncating;
        const float* offsets = DitherRow(view_.dither, y, z);
        BYTE* row = Row(y, z);
        search_.FindRow(pixels, width_, row, bytesPerPixel_);
        for (UINT x = 0; kWithAlpha && x < width_; ++x) {
            row[x * bytesPerPixel_ + 1] = StoredAlpha(pixels[x], offsets[x & 3]);
        }
    }

    void PrepareColorKey() override {
        BYTE stored[2];
        {
            TruncatingScope truncating;
            Encode(stored, UnquantizedKey(), 0.5f);
        }
        SetColorKey(Decode(stored));
    }

  private:
    FloatPixel Decode(const BYTE* p) const {
        FloatPixel px = entries_[p[0]];
        if (kWithAlpha) {
            px.a = p[1] / 255.0f;
        }
        return px;
    }

    // Inside a TruncatingScope.
    void Encode(BYTE* p, const FloatPixel& px, float offset) {
        p[0] = search_.Find(px);
        if (kWithAlpha) {
            p[1] = StoredAlpha(px, offset);
        }
    }

    // A8P8's alpha byte; inside a TruncatingScope.
    static BYTE StoredAlpha(const FloatPixel& px, float offset) {
        return BYTE(ConvertInMode(double(px.a) * 255.0 + offset));
    }

    BYTE* Row(UINT y, UINT z) const {
        return view_.bits + size_t(y) * view_.rowPitch + size_t(z) * view_.slicePitch;
    }

    static constexpr unsigned bytesPerPixel_ = kWithAlpha ? 2 : 1;
    FloatPixel entries_[256];
    NearestEntrySearch search_;
};
} // namespace

std::unique_ptr<FormatCodec> CreatePaletteCodec(const SurfaceView& view) {
    if (view.format != D3DFMT_P8 && view.format != D3DFMT_A8P8) {
        return nullptr;
    }
    if (view.format == D3DFMT_A8P8) {
        return std::unique_ptr<FormatCodec>(new (std::nothrow) PaletteCodec<true>(view));
    }
    return std::unique_ptr<FormatCodec>(new (std::nothrow) PaletteCodec<false>(view));
}
