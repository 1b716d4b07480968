// Decoding and encoding of single 4 x 4 blocks of D3DFMT_DXT1 .. D3DFMT_DXT5. Texels are
// numbered row by row (texel 4y + x). Decoded colours are always straight (not premultiplied).
#pragma once

#include "gfx/platform_types.h"
#include "texture/codecs/float_pixel.h"

#include <cstddef>

// Sixteen pixels from one block; always S_OK.
HRESULT DecodeBlockDxt1(FloatPixel out[16], const BYTE* block);
HRESULT DecodeBlockDxt2(FloatPixel out[16], const BYTE* block);
HRESULT DecodeBlockDxt3(FloatPixel out[16], const BYTE* block);
HRESULT DecodeBlockDxt4(FloatPixel out[16], const BYTE* block);
HRESULT DecodeBlockDxt5(FloatPixel out[16], const BYTE* block);

// One block (8 bytes for DXT1, 16 otherwise) from sixteen pixels; always S_OK.
HRESULT EncodeBlockDxt1(BYTE* block, const FloatPixel in[16]);
HRESULT EncodeBlockDxt2(BYTE* block, const FloatPixel in[16]);
HRESULT EncodeBlockDxt3(BYTE* block, const FloatPixel in[16]);
HRESULT EncodeBlockDxt4(BYTE* block, const FloatPixel in[16]);
HRESULT EncodeBlockDxt5(BYTE* block, const FloatPixel in[16]);

// Four blocks at once (in[i] into blocks[i]), byte for byte as the one-block encoders above;
// faster where the processor has four-wide floats. Always S_OK.
HRESULT EncodeBlocksDxt1(BYTE* const blocks[4], const FloatPixel* const in[4]);
HRESULT EncodeBlocksDxt2(BYTE* const blocks[4], const FloatPixel* const in[4]);
HRESULT EncodeBlocksDxt3(BYTE* const blocks[4], const FloatPixel* const in[4]);
HRESULT EncodeBlocksDxt4(BYTE* const blocks[4], const FloatPixel* const in[4]);
HRESULT EncodeBlocksDxt5(BYTE* const blocks[4], const FloatPixel* const in[4]);
// count blocks, likewise: eight at a time where the processor has AVX2
// (DxtEncodesEightLanesWide()), otherwise four at a time.
HRESULT EncodeBlockGroupDxt1(BYTE* const blocks[], const FloatPixel* const in[], UINT count);
HRESULT EncodeBlockGroupDxt2(BYTE* const blocks[], const FloatPixel* const in[], UINT count);
HRESULT EncodeBlockGroupDxt3(BYTE* const blocks[], const FloatPixel* const in[], UINT count);
HRESULT EncodeBlockGroupDxt4(BYTE* const blocks[], const FloatPixel* const in[], UINT count);
HRESULT EncodeBlockGroupDxt5(BYTE* const blocks[], const FloatPixel* const in[], UINT count);
bool DxtEncodesEightLanesWide();

// Decoders that place block row r at out + r * rowStride, so that a row of blocks decodes
// straight into four rows of pixels.
typedef void (*BlockDecoder)(const BYTE* block, FloatPixel* out, size_t rowStride);
typedef HRESULT (*BlockEncoder)(BYTE* block, const FloatPixel in[16]);
typedef HRESULT (*BlockGroupEncoder)(BYTE* const blocks[], const FloatPixel* const in[],
                                     UINT count);

struct BlockFormat {
    D3DFORMAT format;
    UINT blockBytes;
    BlockDecoder decode;
    BlockEncoder encode;
    BlockGroupEncoder encodeGroup;
    // Precision of the stored alpha, used to compare pixels with a colour key.
    unsigned alphaBits;
};

// R5G6B5 as the decoder expands it: red / 31, green / 63, blue / 31, alpha 1.
FloatPixel ExpandR5G6B5(unsigned color);
// The eight alphas a DXT4/DXT5 alpha block selects from: interpolated between the two stored
// ones when alpha0 > alpha1, otherwise four interpolated values plus 0 and 1.
void Dxt5AlphaTable(BYTE alpha0, BYTE alpha1, float table[8]);

// Null for a format that is not block-compressed.
const BlockFormat* FindBlockFormat(D3DFORMAT format);

inline bool IsBlockFormat(D3DFORMAT format) {
    return FindBlockFormat(format) != nullptr;
}
