// The decoder's palettes as stored bytes, against the decoder itself followed by a writer's
// quantization (the integer part of value x 255 + 0.5): every pair of end values of each
// channel in both colour modes, every pair of alpha ends.
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/dxt_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t Quantize(float value) {
    return uint32_t(int32_t(double(value) * 255.0 + 0.5)) & 0xFF;
}

uint32_t StoredArgb(const FloatPixel& p) {
    return Quantize(p.a) << 24 | Quantize(p.r) << 16 | Quantize(p.g) << 8 | Quantize(p.b);
}

// Colour blocks whose ends run through every value of one channel pair while the other
// channels take a spread of values, so each channel meets every pair in both orders (both modes).
TEST(DxtBytes, Dxt1PaletteIsTheDecodersStoredColours) {
    struct Field {
        unsigned bits, shift;
    };
    const Field fields[3] = {{5, 11}, {6, 5}, {5, 0}};
    int wrong = 0;
    for (const Field& f : fields) {
        const unsigned values = 1u << f.bits;
        for (unsigned a = 0; a < values; ++a) {
            for (unsigned b = 0; b < values; ++b) {
                for (unsigned other = 0; other < 4; ++other) {
                    // The other fields: equal, or differing either way, so both modes occur.
                    const unsigned spread = (a * 7 + b * 13 + other * 5) & 0xFFFF;
                    const unsigned mask = ((1u << f.bits) - 1) << f.shift;
                    const unsigned c0 = (spread & ~mask) | a << f.shift;
                    const unsigned c1 =
                        ((other & 1 ? spread ^ 0x8421 : spread) & ~mask) | b << f.shift;
                    const BYTE block[8] = {
                        BYTE(c0), BYTE(c0 >> 8), BYTE(c1), BYTE(c1 >> 8), 0xE4, 0, 0, 0};
                    FloatPixel texels[16];
                    DecodeBlockDxt1(texels, block);
                    uint32_t bytes[4];
                    Dxt1PaletteBytes(block, bytes);
                    for (int i = 0; i < 4; ++i) {
                        if (bytes[i] != StoredArgb(texels[i]) && ++wrong <= 5) {
                            ADD_FAILURE()
                                << std::hex << "colours " << c0 << " " << c1 << " entry " << i
                                << ": " << bytes[i] << " instead of " << StoredArgb(texels[i]);
                        }
                    }
                }
            }
        }
    }
}

TEST(DxtBytes, Dxt5AlphasAreTheDecodersStoredAlphas) {
    int wrong = 0;
    for (unsigned a0 = 0; a0 < 256; ++a0) {
        for (unsigned a1 = 0; a1 < 256; ++a1) {
            float table[8];
            Dxt5AlphaTable(BYTE(a0), BYTE(a1), table);
            uint32_t bytes[8];
            Dxt5AlphaBytes(BYTE(a0), BYTE(a1), bytes);
            for (int i = 0; i < 8; ++i) {
                if (bytes[i] != Quantize(table[i]) && ++wrong <= 5) {
                    ADD_FAILURE() << "ends " << a0 << " " << a1 << " entry " << i << ": "
                                  << bytes[i] << " instead of " << Quantize(table[i]);
                }
            }
        }
    }
}

} // namespace
