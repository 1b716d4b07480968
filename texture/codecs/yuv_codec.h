// The codec of the pixel-pair formats D3DFMT_YUY2 and D3DFMT_UYVY (video range, BT.601).
#pragma once

#include "texture/codecs/format_codec.h"

// Null for other formats, or when memory runs out.
std::unique_ptr<FormatCodec> CreateYuvCodec(const SurfaceView& view);
