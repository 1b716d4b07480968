// The codec of the palettized formats D3DFMT_P8 (index) and D3DFMT_A8P8 (index, then alpha).
#pragma once

#include "texture/codecs/format_codec.h"

// Null for other formats, or when memory runs out.
std::unique_ptr<FormatCodec> CreatePaletteCodec(const SurfaceView& view);
