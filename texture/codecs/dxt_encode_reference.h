// The block encoder as written from the rules: the 32-bit build's encoder, and the reference the
// tests hold the faster one (dxt_encode.cpp) to, byte for byte.
#pragma once

#include "texture/codecs/dxt_block.h"

HRESULT ReferenceEncodeBlockDxt1(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt2(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt3(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt4(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt5(BYTE* block, const FloatPixel in[16]);

// Steps the faster encoder takes as they are: there is nothing in them to schedule better.
namespace dxt_reference {
// The explicit 4-bit alphas of a DXT2/DXT3 block, with the block's error diffusion.
void EncodeExplicitAlpha(BYTE* out, const FloatPixel in[16]);
// Endpoints lo <= hi for the alphas: a least-squares fit over the values that use the
// interpolated entries (in six-value mode, values nearer the explicit 0 or 1 are left out).
void FitAlphaEndpoints(const float values[16], bool sixValues, float& lo, float& hi);
// The 3-bit alpha indices of a DXT4/DXT5 block for its stored table (six- or eight-value mode),
// with the block's error diffusion, into out[2] ... out[7].
void AlphaIndices(BYTE* out, const FloatPixel in[16], bool sixValues, const float table[8]);
} // namespace dxt_reference
