// Block decoding, with the interpolation weights the hardware uses. Every value of a stored
// field is looked up in a small table of v / (2^n - 1), so decoding never divides.
#include "texture/codecs/dxt_block.h"

#include <cstdint>

namespace {
// Lookup tables for each stored field width: 31 for 5-bit red and blue, 63 for 6-bit green, 15 for
// 4-bit explicit alpha and 255 for 8-bit alpha ends. Entry v holds v divided by the largest value,
// so the largest value maps to 1.
struct ExpansionTables {
    float of31[32];
    float of63[64];
    float of15[16];
    float of255[256];
};

constexpr ExpansionTables MakeExpansionTables() {
    ExpansionTables t = {};
    for (int i = 0; i < 32; ++i) {
        t.of31[i] = float(i) / 31.0f;
    }
    for (int i = 0; i < 64; ++i) {
        t.of63[i] = float(i) / 63.0f;
    }
    for (int i = 0; i < 16; ++i) {
        t.of15[i] = float(i) / 15.0f;
    }
    for (int i = 0; i < 256; ++i) {
        t.of255[i] = float(i) / 255.0f;
    }
    return t;
}

constexpr ExpansionTables kExpand = MakeExpansionTables();

// Reads the bytes little-endian whatever the host byte order, so texel 0's index bits come out
// lowest.
uint32_t Load32(const BYTE* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Interpolates alpha as well as colour, so two endpoints with alpha 1 give alpha 1 exactly, since
// the difference is 0.
FloatPixel Lerp(const FloatPixel& a, const FloatPixel& b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
            a.a + (b.a - a.a) * f};
}

// The four colours a DXT1 colour block selects from.
void ColorPalette(const BYTE* block, FloatPixel palette[4]) {
    const unsigned c0 = block[0] | block[1] << 8;
    const unsigned c1 = block[2] | block[3] << 8;
    palette[0] = ExpandR5G6B5(c0);
    palette[1] = ExpandR5G6B5(c1);
    // The mode is chosen by comparing the raw 16-bit values, not single channels. For example,
    // 0xF800 > 0x001F selects four colours. Equal values select three colours, with entry 3
    // transparent black.
    if (c0 > c1) {
        palette[2] = Lerp(palette[0], palette[1], 0.33333334f);
        palette[3] = Lerp(palette[0], palette[1], 0.6666667f);
    } else {
        palette[2] = Lerp(palette[0], palette[1], 0.5f);
        palette[3] = {0, 0, 0, 0};
    }
}

void DecodeColorBlock(const BYTE* block, FloatPixel* out, size_t rowStride) {
    FloatPixel palette[4];
    ColorPalette(block, palette);
    // Two index bits per texel, texel 0 lowest; shifting after each texel walks them in row order.
    uint32_t indices = Load32(block + 4);
    // With rowStride 4 the sixteen texels are contiguous; with an image width as the stride they
    // land in four image rows.
    for (int y = 0; y < 4; ++y, out += rowStride) {
        for (int x = 0; x < 4; ++x, indices >>= 2) {
            out[x] = palette[indices & 3];
        }
    }
}

// Writes only alpha. It must run after the colour block, which sets alpha to 1 or 0, or that alpha
// would overwrite these values.
void DecodeExplicitAlpha(const BYTE* block, FloatPixel* out, size_t rowStride) {
    for (int y = 0; y < 4; ++y, out += rowStride) {
        const unsigned bits = block[2 * y] | block[2 * y + 1] << 8;
        for (int x = 0; x < 4; ++x) {
            out[x].a = kExpand.of15[(bits >> (4 * x)) & 15];
        }
    }
}

void DecodeInterpolatedAlpha(const BYTE* block, FloatPixel* out, size_t rowStride) {
    float table[8];
    Dxt5AlphaTable(block[0], block[1], table);
    // Bytes 2 to 7 form a 48-bit index field, three bits per texel. It is assembled from byte 7
    // down so that byte 2 ends in the lowest bits.
    uint64_t indices = 0;
    for (int i = 7; i >= 2; --i) {
        indices = indices << 8 | block[i];
    }
    for (int y = 0; y < 4; ++y, out += rowStride) {
        for (int x = 0; x < 4; ++x, indices >>= 3) {
            out[x].a = table[indices & 7];
        }
    }
}

// Premultiplied colours back to straight ones; a colour brighter than its alpha allows is 1.
void UndoPremultiplication(FloatPixel* out, size_t rowStride) {
    for (int y = 0; y < 4; ++y, out += rowStride) {
        for (int x = 0; x < 4; ++x) {
            FloatPixel& p = out[x];
            // Alpha 0 leaves no colour to recover, so the texel decodes as black; alpha 1 leaves
            // the colour unchanged.
            if (p.a == 0) {
                p.r = p.g = p.b = 0;
            } else if (p.a < 1) {
                // For example, alpha 0.5 and red 0.25 gives 0.5, while red 0.6 gives 1. Red equal
                // to alpha also takes the 1 branch, the same value the division would give.
                p.r = p.a > p.r ? p.r / p.a : 1.0f;
                p.g = p.a > p.g ? p.g / p.a : 1.0f;
                p.b = p.a > p.b ? p.b / p.a : 1.0f;
            }
        }
    }
}

void DecodeDxt1(const BYTE* block, FloatPixel* out, size_t rowStride) {
    DecodeColorBlock(block, out, rowStride);
}

void DecodeDxt3(const BYTE* block, FloatPixel* out, size_t rowStride) {
    DecodeColorBlock(block + 8, out, rowStride);
    DecodeExplicitAlpha(block, out, rowStride);
}

// Uses the DXT3 layout; premultiplication is undone only after the alpha block has set every
// alpha.
void DecodeDxt2(const BYTE* block, FloatPixel* out, size_t rowStride) {
    DecodeDxt3(block, out, rowStride);
    UndoPremultiplication(out, rowStride);
}

void DecodeDxt5(const BYTE* block, FloatPixel* out, size_t rowStride) {
    DecodeColorBlock(block + 8, out, rowStride);
    DecodeInterpolatedAlpha(block, out, rowStride);
}

void DecodeDxt4(const BYTE* block, FloatPixel* out, size_t rowStride) {
    DecodeDxt5(block, out, rowStride);
    UndoPremultiplication(out, rowStride);
}

// In the order of the format codes.
constexpr BlockFormat kBlockFormats[] = {
    {D3DFMT_DXT1, 8, DecodeDxt1, EncodeBlockDxt1, EncodeBlockGroupDxt1, 8},
    {D3DFMT_DXT2, 16, DecodeDxt2, EncodeBlockDxt2, EncodeBlockGroupDxt2, 4},
    {D3DFMT_DXT3, 16, DecodeDxt3, EncodeBlockDxt3, EncodeBlockGroupDxt3, 4},
    {D3DFMT_DXT4, 16, DecodeDxt4, EncodeBlockDxt4, EncodeBlockGroupDxt4, 8},
    {D3DFMT_DXT5, 16, DecodeDxt5, EncodeBlockDxt5, EncodeBlockGroupDxt5, 8},
};
static_assert(sizeof(kBlockFormats) / sizeof(kBlockFormats[0]) == 5, "DXT1 to DXT5");
} // namespace

// Fields are bits 11 to 15, 5 to 10 and 0 to 4; for example, 0xFFFF expands to (1, 1, 1, 1) and
// 0x07E0 to pure green.
FloatPixel ExpandR5G6B5(unsigned color) {
    return {kExpand.of31[(color >> 11) & 31], kExpand.of63[(color >> 5) & 63],
            kExpand.of31[color & 31], 1.0f};
}

void Dxt5AlphaTable(BYTE alpha0, BYTE alpha1, float table[8]) {
    const float a0 = kExpand.of255[alpha0];
    const float a1 = kExpand.of255[alpha1];
    table[0] = a0;
    table[1] = a1;
    // Multiplies by 0.14285715 and 0.2 in place of dividing by 7 and 5. For example, ends 255 and
    // 0 give table[2] = 6/7, about 0.857. Equal ends take the five-step branch, so their slots 2
    // to 5 repeat the end value.
    if (alpha0 > alpha1) {
        for (int i = 1; i <= 6; ++i) {
            table[i + 1] = (float(7 - i) * a0 + float(i) * a1) * 0.14285715f;
        }
    } else {
        for (int i = 1; i <= 4; ++i) {
            table[i + 1] = (float(5 - i) * a0 + float(i) * a1) * 0.2f;
        }
        table[6] = 0.0f;
        table[7] = 1.0f;
    }
}

// Linear search over five entries; the returned pointer refers to static storage.
const BlockFormat* FindBlockFormat(D3DFORMAT format) {
    for (const BlockFormat& f : kBlockFormats) {
        if (f.format == format) {
            return &f;
        }
    }
    return nullptr;
}

// Stride 4 packs the sixteen texels into out in row order.
HRESULT DecodeBlockDxt1(FloatPixel out[16], const BYTE* block) {
    DecodeDxt1(block, out, 4);
    return S_OK;
}
HRESULT DecodeBlockDxt2(FloatPixel out[16], const BYTE* block) {
    DecodeDxt2(block, out, 4);
    return S_OK;
}
HRESULT DecodeBlockDxt3(FloatPixel out[16], const BYTE* block) {
    DecodeDxt3(block, out, 4);
    return S_OK;
}
HRESULT DecodeBlockDxt4(FloatPixel out[16], const BYTE* block) {
    DecodeDxt4(block, out, 4);
    return S_OK;
}
HRESULT DecodeBlockDxt5(FloatPixel out[16], const BYTE* block) {
    DecodeDxt5(block, out, 4);
    return S_OK;
}
