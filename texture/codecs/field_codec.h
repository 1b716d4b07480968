// The codec of every format whose pixels are a whole number of bytes holding fixed bit fields
// (RGB, luminance, bump, the 16-bit private formats and D3DFMT_D16_LOCKABLE). The formats differ
// only in their field layout table row; palette, YUV and block formats have their own codecs.
#pragma once

#include "texture/codecs/format_codec.h"

// Null for formats without a field layout, or when memory runs out.
std::unique_ptr<FormatCodec> CreateFieldCodec(const SurfaceView& view);
