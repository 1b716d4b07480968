// The block encoder as written from the rules: the 32-bit build's encoder, and the reference the
// tests hold the faster one (dxt_encode.cpp) to, byte for byte.
#pragma once

#include "texture/codecs/dxt_block.h"

HRESULT ReferenceEncodeBlockDxt1(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt2(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt3(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt4(BYTE* block, const FloatPixel in[16]);
HRESULT ReferenceEncodeBlockDxt5(BYTE* block, const FloatPixel in[16]);
