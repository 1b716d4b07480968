// Float rows of D3DFMT_A8R8G8B8 and D3DFMT_X8R8G8B8 straight from and to the stored bytes, for
// the resampling paths, whose rows are much of their time: the floats the field codec reads and
// the bytes it writes, without its per-field programs. The tests compare both with the codec.
#pragma once

#include "texture/codecs/float_pixel.h"
#include "texture/surface_view.h"

// Whether rows of `view` can be read here: one of the two formats, no colour key.
bool ArgbRowsReadable(const SurfaceView& view);

// Whether rows of `view` can be written here: one of the two formats, in a build whose double
// arithmetic is SSE2's (elsewhere the codec writes).
bool ArgbRowsWritable(const SurfaceView& view);

// Row y of slice z of the box (both within the box) into Width pixels, as FormatCodec::ReadRow.
void ReadArgbRow(const SurfaceView& view, UINT y, UINT z, FloatPixel* out);

// Width pixels into row y of slice z of the box with the view's dither, as FormatCodec::WriteRow
// from an unsigned source, for values that are neither negative nor above 2^20.
void WriteArgbRow(const SurfaceView& view, UINT y, UINT z, const FloatPixel* in);
