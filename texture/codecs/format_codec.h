// FormatCodec: reads rows of stored pixels into the float intermediate and writes such rows
// back, for one view during one copy. The per-format work lives in the codec families (packed
// fields, palette, YUV pairs, DXT blocks); this file holds what they share: box sizes, numeric
// kinds and their conversion, and the colour key.
#pragma once

#include "gfx/platform_types.h"
#include "texture/codecs/float_pixel.h"
#include "texture/surface_view.h"

#include <memory>

// Which channels of a format hold signed values: none; red, green and blue; or all four.
enum class NumericKind { Unsigned, SignedColor, SignedAll };

NumericKind NumericKindOf(D3DFORMAT format);

class FormatCodec {
  public:
    virtual ~FormatCodec() = default;
    FormatCodec(const FormatCodec&) = delete;
    FormatCodec& operator=(const FormatCodec&) = delete;

    // Row y of slice z of the box (both 0-based within the box) into Width() pixels.
    virtual void ReadRow(UINT y, UINT z, FloatPixel* out) = 0;
    // Width() pixels into row y of slice z of the box.
    virtual void WriteRow(UINT y, UINT z, const FloatPixel* in) = 0;
    // Turns the view's colour key into an intermediate pixel carrying exactly this format's
    // precision, so that stored pixels equal to the key compare equal after reading.
    virtual void PrepareColorKey() = 0;

    // Called on the destination codec before a copy. When the source's kind differs, rows are
    // converted into a one-row buffer before writing; false when that buffer cannot be allocated.
    bool PairWithSource(NumericKind sourceKind);

    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    UINT Depth() const { return depth_; }
    NumericKind Kind() const { return kind_; }
    D3DFORMAT Format() const { return view_.format; }
    bool HasColorKey() const { return keyEnabled_; }
    const FloatPixel& ColorKey() const { return key_; }

  protected:
    explicit FormatCodec(const SurfaceView& view);

    // The row to store: `in` itself, or its conversion to this codec's kind.
    const FloatPixel* ConvertFromSource(const FloatPixel* in);
    // The view's colour key as an intermediate pixel in this codec's kind, not yet quantized.
    FloatPixel UnquantizedKey() const;
    void SetColorKey(const FloatPixel& key);
    // Pixels equal to the key become 0, 0, 0, 0.
    void ApplyColorKey(FloatPixel* row) const;

    SurfaceView view_;
    UINT width_;
    UINT height_;
    UINT depth_;
    NumericKind kind_;

  private:
    std::unique_ptr<FloatPixel[]> converted_;
    float convertScale_[4] = {1, 1, 1, 1};
    float convertOffset_[4] = {0, 0, 0, 0};
    FloatPixel key_ = {0, 0, 0, 0};
    bool keyEnabled_ = false;
};

// The codec for the view's format, with its colour key prepared; null for formats without a
// codec (depth formats other than D3DFMT_D16_LOCKABLE, codes not in the table) or when memory
// runs out.
std::unique_ptr<FormatCodec> CreateFormatCodec(const SurfaceView& view);
