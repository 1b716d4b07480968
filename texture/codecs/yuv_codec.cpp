// Pixel pairs share one chroma sample, so the codec keeps one decoded row span of whole pairs
// (the box widened to even edges). A written span goes back to memory when another row is asked
// for or when the codec is destroyed at the end of the copy.
#include "texture/codecs/yuv_codec.h"

#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <new>

namespace {
// Byte positions of Y0, U, Y1, V inside one 32-bit pair.
struct PairLayout {
    D3DFORMAT format;
    unsigned y0, u, y1, v;
};

constexpr PairLayout kPairLayouts[] = {
    {D3DFMT_YUY2, 0, 1, 2, 3},
    {D3DFMT_UYVY, 1, 0, 3, 2},
};
static_assert(sizeof(kPairLayouts) / sizeof(kPairLayouts[0]) == 2, "two pixel-pair formats");

float Clamp01(float x) {
    return std::min(1.0f, std::max(0.0f, x));
}

FloatPixel YuvToPixel(int y, int u, int v) {
    const float luma = (y - 16) * 0.00456621f;
    const float cb = float(u - 128);
    const float cr = float(v - 128);
    return {Clamp01(luma + cr * 0.00625893f), Clamp01(luma - cb * 0.00153632f - cr * 0.00318811f),
            Clamp01(luma + cb * 0.00791071f), 1.0f};
}

// Inside a TruncatingScope; x already holds the +0.5 of rounding to nearest.
BYTE ToByte(double x) {
    return BYTE(std::min(255, std::max(0, ConvertInMode(x))));
}

class YuvCodec final : public FormatCodec {
  public:
    YuvCodec(const SurfaceView& view, const PairLayout& layout, FloatPixel* span)
        : FormatCodec(view), layout_(layout), spanLeft_(view.box.left & ~1u),
          spanWidth_(((view.box.right + 1) & ~1u) - spanLeft_), span_(span) {}

    ~YuvCodec() override { Flush(); }

    void ReadRow(UINT y, UINT z, FloatPixel* out) override {
        Load(y, z, true);
        std::copy(span_.get() + (view_.box.left - spanLeft_),
                  span_.get() + (view_.box.left - spanLeft_) + width_, out);
        ApplyColorKey(out);
    }

    void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
        const FloatPixel* pixels = ConvertFromSource(in);
        // The span must be read first only when the box leaves half of a pair outside.
        Load(y, z, view_.box.left != spanLeft_ || view_.box.right != spanLeft_ + spanWidth_);
        std::copy(pixels, pixels + width_, span_.get() + (view_.box.left - spanLeft_));
        dirty_ = true;
    }

    // YUV pixels keep their full precision in the key.
    void PrepareColorKey() override { SetColorKey(UnquantizedKey()); }

  private:
    BYTE* SpanBytes(UINT y, UINT z) const {
        return view_.bits + size_t(view_.box.top + y) * view_.rowPitch +
               size_t(view_.box.front + z) * view_.slicePitch + size_t(spanLeft_) * 2;
    }

    void Load(UINT y, UINT z, bool decode) {
        if (loaded_ && y == spanRow_ && z == spanSlice_) {
            return;
        }
        Flush();
        loaded_ = true;
        spanRow_ = y;
        spanSlice_ = z;
        if (!decode) {
            return;
        }
        const BYTE* p = SpanBytes(y, z);
        for (UINT x = 0; x < spanWidth_; x += 2, p += 4) {
            const int u = p[layout_.u];
            const int v = p[layout_.v];
            span_[x] = YuvToPixel(p[layout_.y0], u, v);
            span_[x + 1] = YuvToPixel(p[layout_.y1], u, v);
        }
    }

    // Chroma comes from the first pixel of each pair.
    void Flush() {
        if (!dirty_) {
            return;
        }
        dirty_ = false;
        TruncatingScope truncating;
        BYTE* p = SpanBytes(spanRow_, spanSlice_);
        for (UINT x = 0; x < spanWidth_; x += 2, p += 4) {
            const FloatPixel& a = span_[x];
            const FloatPixel& b = span_[x + 1];
            p[layout_.y0] = ToByte(16 + (65.481 * a.r + 128.553 * a.g + 24.966 * a.b + 0.5));
            p[layout_.y1] = ToByte(16 + (65.481 * b.r + 128.553 * b.g + 24.966 * b.b + 0.5));
            p[layout_.u] = ToByte(128 + (112 * a.b - 74.203 * a.g - 37.797 * a.r + 0.5));
            p[layout_.v] = ToByte(128 + (112 * a.r - 93.786 * a.g - 18.214 * a.b + 0.5));
        }
    }

    const PairLayout& layout_;
    const UINT spanLeft_;
    const UINT spanWidth_;
    std::unique_ptr<FloatPixel[]> span_;
    bool loaded_ = false;
    bool dirty_ = false;
    UINT spanRow_ = 0;
    UINT spanSlice_ = 0;
};
} // namespace

std::unique_ptr<FormatCodec> CreateYuvCodec(const SurfaceView& view) {
    for (const PairLayout& layout : kPairLayouts) {
        if (layout.format != view.format) {
            continue;
        }
        const UINT left = view.box.left & ~1u;
        const UINT spanWidth = ((view.box.right + 1) & ~1u) - left;
        std::unique_ptr<FloatPixel[]> span(new (std::nothrow) FloatPixel[spanWidth + 2]);
        if (!span) {
            return nullptr;
        }
        std::unique_ptr<FormatCodec> codec(new (std::nothrow) YuvCodec(view, layout, span.get()));
        if (codec) {
            span.release();
        }
        return codec;
    }
    return nullptr;
}
