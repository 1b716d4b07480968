// The row codec of the block-compressed formats D3DFMT_DXT1 .. D3DFMT_DXT5: rows are read from
// a band of decoded blocks and written into bands that are encoded once all their rows are in.
#pragma once

#include "texture/codecs/format_codec.h"

// Null for other formats, or when memory runs out.
std::unique_ptr<FormatCodec> CreateBlockCodec(const SurfaceView& view);
