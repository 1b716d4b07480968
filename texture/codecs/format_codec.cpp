// What every codec shares, and the choice of codec family for a format.
#include "texture/codecs/format_codec.h"

#include "texture/codecs/block_codec.h"
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/field_codec.h"
#include "texture/codecs/format_table.h"
#include "texture/codecs/palette_codec.h"
#include "texture/codecs/yuv_codec.h"

#include <new>

namespace {
// Bit c set: channel c (red, green, blue, alpha) is signed in that kind.
unsigned SignedChannels(NumericKind kind) {
    // Bit c set marks channel c (red, green, blue, alpha) as signed: 7 is the three colour
    // channels and 15 adds alpha.
    switch (kind) {
    case NumericKind::Unsigned:
        return 0;
    case NumericKind::SignedColor:
        return 7;
    case NumericKind::SignedAll:
        return 15;
    }
    return 0;
}

// Unsigned x to signed: 2x - 1; signed x to unsigned: (x + 1) / 2.
void KindConversion(NumericKind from, NumericKind to, float scale[4], float offset[4]) {
    const unsigned fromSigned = SignedChannels(from);
    const unsigned toSigned = SignedChannels(to);
    // Works per channel, so going from Unsigned to SignedColor leaves alpha with scale 1 and
    // offset 0. Examples: unsigned 0.75 becomes 0.75 * 2 - 1 = 0.5, and signed -1 becomes -1 * 0.5
    // + 0.5 = 0.
    for (int c = 0; c < 4; ++c) {
        const bool a = (fromSigned >> c) & 1;
        const bool b = (toSigned >> c) & 1;
        scale[c] = a == b ? 1.0f : (b ? 2.0f : 0.5f);
        offset[c] = a == b ? 0.0f : (b ? -1.0f : 0.5f);
    }
}

FloatPixel Convert(const FloatPixel& p, const float scale[4], const float offset[4]) {
    return {p.r * scale[0] + offset[0], p.g * scale[1] + offset[1], p.b * scale[2] + offset[2],
            p.a * scale[3] + offset[3]};
}
} // namespace

NumericKind NumericKindOf(D3DFORMAT format) {
    // Q8W8V8U8 is the one bump format with a signed alpha, as its table row shows, so it is
    // checked before the family test.
    if (format == D3DFMT_Q8W8V8U8) {
        return NumericKind::SignedAll;
    }
    return FindFormatDescription(format).family == FormatFamily::Bump ? NumericKind::SignedColor
                                                                      : NumericKind::Unsigned;
}

FormatCodec::FormatCodec(const SurfaceView& view)
    : view_(view), width_(view.box.Width()), height_(view.box.Height()), depth_(view.box.Depth()),
      kind_(NumericKindOf(view.format)) {}

// The scale and offset are set even when the kinds match. The row buffer (at least one pixel) is
// made only when they differ, and false means that allocation failed.
bool FormatCodec::PairWithSource(NumericKind sourceKind) {
    converted_.reset();
    KindConversion(sourceKind, kind_, convertScale_, convertOffset_);
    if (sourceKind == kind_) {
        return true;
    }
    converted_.reset(new (std::nothrow) FloatPixel[width_ ? width_ : 1]);
    return converted_ != nullptr;
}

// The same buffer is reused on each call, so the returned pointer holds only until the next row is
// converted.
const FloatPixel* FormatCodec::ConvertFromSource(const FloatPixel* in) {
    if (!converted_) {
        return in;
    }
    for (UINT x = 0; x < width_; ++x) {
        converted_[x] = Convert(in[x], convertScale_, convertOffset_);
    }
    return converted_.get();
}

FloatPixel FormatCodec::UnquantizedKey() const {
    const D3DCOLOR key = view_.colorKey;
    // D3DCOLOR is ARGB, one byte per channel: 0xFF008000 gives red 0, green 128/255, blue 0 and
    // alpha 1. It is then moved into the codec's kind, so a bump format sees -1 .. 1.
    const FloatPixel straight = {((key >> 16) & 0xFF) / 255.0f, ((key >> 8) & 0xFF) / 255.0f,
                                 (key & 0xFF) / 255.0f, (key >> 24) / 255.0f};
    float scale[4];
    float offset[4];
    KindConversion(NumericKind::Unsigned, kind_, scale, offset);
    return Convert(straight, scale, offset);
}

void FormatCodec::SetColorKey(const FloatPixel& key) {
    key_ = key;
    keyEnabled_ = true;
}

void FormatCodec::ApplyColorKey(FloatPixel* row) const {
    if (!keyEnabled_) {
        return;
    }
    for (UINT x = 0; x < width_; ++x) {
        // Only exact matches are keyed, and they become transparent black.
        if (row[x] == key_) {
            row[x] = {0, 0, 0, 0};
        }
    }
}

std::unique_ptr<FormatCodec> CreateFormatCodec(const SurfaceView& view) {
    std::unique_ptr<FormatCodec> codec;
    if (IsBlockFormat(view.format)) {
        codec = CreateBlockCodec(view);
    } else if (view.format == D3DFMT_YUY2 || view.format == D3DFMT_UYVY) {
        codec = CreateYuvCodec(view);
    } else if (view.format == D3DFMT_P8 || view.format == D3DFMT_A8P8) {
        codec = CreatePaletteCodec(view);
    } else {
        codec = CreateFieldCodec(view);
    }
    // A colorKey of 0 turns keying off, so the key is quantized once, here, after the codec is
    // built.
    if (codec && view.colorKey != 0) {
        codec->PrepareColorKey();
    }
    return codec;
}
