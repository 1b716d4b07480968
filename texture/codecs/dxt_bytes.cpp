// Each interpolated channel depends only on that channel's two end values and the block's mode,
// so the stored bytes of every pair are made once, by the decoder itself (on probe blocks whose
// other channels only fix the mode), and then looked up.
#include "texture/codecs/dxt_bytes.h"

#include "texture/codecs/dxt_block.h"

namespace {
uint32_t Quantize(float value) {
    return uint32_t(int32_t(double(value) * 255.0 + 0.5)) & 0xFF;
}

// Red, green and blue: field width, shift in the R5G6B5 value, and the field that sets the mode
// while the channel's own two values are equal or in any order (a higher field when there is
// one, otherwise red).
struct Channel {
    unsigned bits;
    unsigned shift;
    unsigned modeShift;
};
constexpr Channel kChannels[3] = {{5, 11, 5}, {6, 5, 11}, {5, 0, 11}};

struct PaletteTables {
    // [channel][a * 64 + b]: the stored end value a, and the interpolated entries of the pair
    // (a, b) in four-colour mode (1/3 and 2/3 of the way) and three-colour mode (half way).
    BYTE end[3][64];
    BYTE third[3][64 * 64];
    BYTE twoThirds[3][64 * 64];
    BYTE half[3][64 * 64];

    PaletteTables() {
        for (int c = 0; c < 3; ++c) {
            const Channel& ch = kChannels[c];
            const unsigned values = 1u << ch.bits;
            for (unsigned a = 0; a < values; ++a) {
                for (unsigned b = 0; b < values; ++b) {
                    FloatPixel palette[16];
                    // Four colours: color0 > color1 through the mode field alone.
                    BYTE probe[8] = {};
                    unsigned c0 = a << ch.shift | 1u << ch.modeShift;
                    unsigned c1 = b << ch.shift;
                    if (c == 0 && a < b) {
                        // Red decides the order itself: four-colour mode cannot have a < b.
                        c0 = c1 = 0;
                    }
                    probe[0] = BYTE(c0);
                    probe[1] = BYTE(c0 >> 8);
                    probe[2] = BYTE(c1);
                    probe[3] = BYTE(c1 >> 8);
                    probe[4] = 0xE4; // entries 0, 1, 2, 3 on texels 0 .. 3
                    DecodeBlockDxt1(palette, probe);
                    if (b == 0) {
                        end[c][a] = BYTE(Quantize(Channel3(palette[0], c)));
                    }
                    third[c][a * 64 + b] = BYTE(Quantize(Channel3(palette[2], c)));
                    twoThirds[c][a * 64 + b] = BYTE(Quantize(Channel3(palette[3], c)));
                    // Three colours: color0 <= color1.
                    c0 = a << ch.shift;
                    c1 = b << ch.shift | 1u << ch.modeShift;
                    if (c == 0 && a > b) {
                        c0 = c1 = 0;
                    }
                    probe[0] = BYTE(c0);
                    probe[1] = BYTE(c0 >> 8);
                    probe[2] = BYTE(c1);
                    probe[3] = BYTE(c1 >> 8);
                    DecodeBlockDxt1(palette, probe);
                    half[c][a * 64 + b] = BYTE(Quantize(Channel3(palette[2], c)));
                }
            }
        }
    }

    static float Channel3(const FloatPixel& p, int c) {
        return c == 0 ? p.r : (c == 1 ? p.g : p.b);
    }
};

const PaletteTables& Tables() {
    static const PaletteTables tables;
    return tables;
}
} // namespace

void Dxt1PaletteBytes(const BYTE* colorBlock, uint32_t out[4]) {
    const PaletteTables& t = Tables();
    const unsigned c0 = colorBlock[0] | colorBlock[1] << 8;
    const unsigned c1 = colorBlock[2] | colorBlock[3] << 8;
    const bool four = c0 > c1;
    uint32_t e0 = 0xFF000000u;
    uint32_t e1 = 0xFF000000u;
    uint32_t e2 = 0xFF000000u;
    uint32_t e3 = four ? 0xFF000000u : 0;
    for (int c = 0; c < 3; ++c) {
        const Channel& ch = kChannels[c];
        const unsigned mask = (1u << ch.bits) - 1;
        const unsigned a = (c0 >> ch.shift) & mask;
        const unsigned b = (c1 >> ch.shift) & mask;
        const unsigned place = 16 - 8 * c;
        e0 |= uint32_t(t.end[c][a]) << place;
        e1 |= uint32_t(t.end[c][b]) << place;
        if (four) {
            e2 |= uint32_t(t.third[c][a * 64 + b]) << place;
            e3 |= uint32_t(t.twoThirds[c][a * 64 + b]) << place;
        } else {
            e2 |= uint32_t(t.half[c][a * 64 + b]) << place;
        }
    }
    out[0] = e0;
    out[1] = e1;
    out[2] = e2;
    out[3] = e3;
}

void Dxt5AlphaBytes(BYTE alpha0, BYTE alpha1, uint32_t out[8]) {
    const uint32_t a0 = alpha0;
    const uint32_t a1 = alpha1;
    out[0] = a0;
    out[1] = a1;
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i) {
            out[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
        }
    } else {
        for (uint32_t i = 1; i <= 4; ++i) {
            out[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        }
        out[6] = 0;
        out[7] = 255;
    }
}
