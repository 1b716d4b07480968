// Block encoding four blocks at once, one per SSE lane, byte for byte as the reference
// (dxt_encode_reference.cpp) encodes each. The one-block steps it shares are in
// dxt_encode_steps.h.
#include "texture/codecs/dxt_encode_steps.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace dxt_encode_steps {
namespace {

// Four blocks at once, one per SSE lane. The two error-diffusion passes of each block are serial
// texel after texel, so one block leaves the processor waiting; four blocks side by side fill
// that wait. Every lane performs the reference's operations on its own block in the reference's
// order; where blocks take different branches, each lane's result is selected by a mask, and a
// texel a lane skips passes on an error of zero, which leaves every sum as it was (no sum is -0).
// The endpoint fits between the passes run block by block, as above.
__m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

__m128i SelectInt(__m128 mask, __m128i yes, __m128i no) {
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
}

// Inlined so that each texel's targets are known where it is called.
template <int C>
[[gnu::always_inline]] inline void PassError4(__m128 (*received)[C], int t, const __m128* error) {
    const int x = t & 3;
    const int y = t >> 2;
    for (int c = 0; c < C; ++c) {
        if (x < 3) {
            received[t + 1][c] =
                _mm_add_ps(received[t + 1][c], _mm_mul_ps(error[c], _mm_set1_ps(0.4375f)));
        }
        if (y < 3) {
            if (x > 0) {
                received[t + 3][c] =
                    _mm_add_ps(received[t + 3][c], _mm_mul_ps(error[c], _mm_set1_ps(0.1875f)));
            }
            received[t + 4][c] =
                _mm_add_ps(received[t + 4][c], _mm_mul_ps(error[c], _mm_set1_ps(0.3125f)));
            if (x < 3) {
                received[t + 5][c] =
                    _mm_add_ps(received[t + 5][c], _mm_mul_ps(error[c], _mm_set1_ps(0.0625f)));
            }
        }
    }
}

} // namespace

void LoadFour(const FloatPixel* const in[4], FourPixels& four) {
    for (int t = 0; t < 16; ++t) {
        __m128 r = _mm_loadu_ps(&in[0][t].r);
        __m128 g = _mm_loadu_ps(&in[1][t].r);
        __m128 b = _mm_loadu_ps(&in[2][t].r);
        __m128 a = _mm_loadu_ps(&in[3][t].r);
        _MM_TRANSPOSE4_PS(r, g, b, a);
        four.pixel[t][0] = r;
        four.pixel[t][1] = g;
        four.pixel[t][2] = b;
        four.pixel[t][3] = a;
    }
}

namespace {

// QuantizeColors for four blocks; also keeps the quantized texels as lanes for the index pass.
void QuantizeColors4(const FourPixels& in, Texels texels[4], __m128 quantized[16][3]) {
    __m128 received[16][3] = {};
    for (int t = 0; t < 16; ++t) {
        __m128 error[3];
        for (int c = 0; c < 3; ++c) {
            const __m128 levels = _mm_set1_ps(kLevels[c]);
            const __m128 value = _mm_add_ps(in.pixel[t][c], received[t][c]);
            const __m128i q = Truncate4(_mm_add_ps(_mm_mul_ps(value, levels), _mm_set1_ps(0.5f)));
            const __m128 quotient = _mm_div_ps(_mm_cvtepi32_ps(q), levels);
            error[c] = _mm_sub_ps(value, quotient);
            quantized[t][c] = _mm_mul_ps(quotient, _mm_set1_ps(kWeight[c]));
        }
        PassError4<3>(received, t, error);
    }
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, quantized[t][c]);
            for (int i = 0; i < 4; ++i) {
                texels[i].t[t].v[c] = lanes[i];
                texels[i].plane[c][t] = lanes[i];
            }
        }
    }
}

__m128 LanesOf(const float v[4]) {
    return _mm_set_ps(v[3], v[2], v[1], v[0]);
}

// The index pass of EncodeColorBlock for the blocks whose fit did not finish them.
void ColorIndices4(BYTE* const out[4], const FourPixels& in, const __m128 quantized[16][3],
                   const ColorFit fit[4], const bool pending[4]) {
    float c0[3][4], span[3][4], palette[4][3][4], last[4], spanLength2[4], equal[4], three[4];
    alignas(16) int32_t indexOf[4][4];
    for (int i = 0; i < 4; ++i) {
        const ColorFit& f = fit[i];
        for (int c = 0; c < 3; ++c) {
            c0[c][i] = f.c0.v[c];
            span[c][i] = f.span.v[c];
            for (int k = 0; k < 4; ++k) {
                palette[k][c][i] = f.palette[k].v[c];
            }
        }
        last[i] = f.threeColors ? 2.0f : 3.0f;
        spanLength2[i] = f.spanLength2;
        const float all = 0;
        float ones;
        const uint32_t bits = 0xFFFFFFFFu;
        std::memcpy(&ones, &bits, 4);
        equal[i] = f.color0 == f.color1 ? ones : all;
        three[i] = f.threeColors ? ones : all;
        for (int k = 0; k < 4; ++k) {
            indexOf[k][i] = int32_t((f.threeColors ? kThreeIndex : kFourIndex)[k]);
        }
    }
    __m128 c0v[3], spanv[3], palettev[4][3];
    for (int c = 0; c < 3; ++c) {
        c0v[c] = LanesOf(c0[c]);
        spanv[c] = LanesOf(span[c]);
        for (int k = 0; k < 4; ++k) {
            palettev[k][c] = LanesOf(palette[k][c]);
        }
    }
    const __m128 lastv = LanesOf(last);
    const __m128 length2v = LanesOf(spanLength2);
    const __m128 equalv = LanesOf(equal);
    const __m128 threev = LanesOf(three);
    const __m128i lastIndex = _mm_cvttps_epi32(lastv);
    __m128i indexOfv[4];
    for (int k = 0; k < 4; ++k) {
        indexOfv[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(indexOf[k]));
    }

    alignas(16) int32_t index[16][4];
    __m128 diffused[16][3] = {};
    for (int t = 0; t < 16; ++t) {
        const __m128 skip = _mm_and_ps(threev, _mm_cmplt_ps(in.pixel[t][3], _mm_set1_ps(0.5f)));
        __m128 value[3];
        for (int c = 0; c < 3; ++c) {
            value[c] = _mm_add_ps(quantized[t][c], diffused[t][c]);
        }
        __m128 dot = _mm_mul_ps(_mm_sub_ps(value[0], c0v[0]), spanv[0]);
        dot = _mm_add_ps(dot, _mm_mul_ps(_mm_sub_ps(value[1], c0v[1]), spanv[1]));
        dot = _mm_add_ps(dot, _mm_mul_ps(_mm_sub_ps(value[2], c0v[2]), spanv[2]));
        const __m128 position = _mm_andnot_ps(equalv, _mm_div_ps(_mm_mul_ps(dot, lastv), length2v));
        const __m128i rounded = Truncate4(_mm_add_ps(position, _mm_set1_ps(0.5f)));
        __m128i k = SelectInt(_mm_cmpge_ps(position, lastv), lastIndex, rounded);
        k = SelectInt(_mm_cmpgt_ps(position, _mm_setzero_ps()), k, _mm_setzero_si128());
        __m128i chosen = _mm_setzero_si128();
        __m128 error[3] = {value[0], value[1], value[2]};
        for (int j = 0; j < 4; ++j) {
            const __m128 is = _mm_castsi128_ps(_mm_cmpeq_epi32(k, _mm_set1_epi32(j)));
            chosen = SelectInt(is, indexOfv[j], chosen);
            for (int c = 0; c < 3; ++c) {
                error[c] = Select(is, _mm_sub_ps(value[c], palettev[j][c]), error[c]);
            }
        }
        chosen = SelectInt(skip, _mm_set1_epi32(3), chosen);
        _mm_store_si128(reinterpret_cast<__m128i*>(index[t]), chosen);
        for (int c = 0; c < 3; ++c) {
            error[c] = _mm_andnot_ps(skip, error[c]);
        }
        PassError4<3>(diffused, t, error);
    }
    for (int i = 0; i < 4; ++i) {
        if (!pending[i]) {
            continue;
        }
        uint32_t indices = 0;
        for (int t = 0; t < 16; ++t) {
            indices |= uint32_t(index[t][i]) << (2 * t);
        }
        Store16(out[i], fit[i].color0);
        Store16(out[i] + 2, fit[i].color1);
        Store32(out[i] + 4, indices);
    }
}

} // namespace

// EncodeColorBlock for four blocks; threeColors per block.
void EncodeColorBlocks4(BYTE* const out[4], const FourPixels& in, const bool threeColors[4],
                        const bool pending[4]) {
    Texels texels[4];
    __m128 quantized[16][3];
    QuantizeColors4(in, texels, quantized);
    ColorFit fit[4] = {};
    bool fitted[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        fitted[i] = pending[i] && FitColors(out[i], texels[i], threeColors[i], fit[i]);
        any = any || fitted[i];
    }
    if (any) {
        ColorIndices4(out, in, quantized, fit, fitted);
    }
}

namespace {

// QuantizeAlphas for four blocks.
void QuantizeAlphas4(const FourPixels& in, float values[4][16]) {
    __m128 received[16][1] = {};
    const __m128 levels = _mm_set1_ps(255.0f);
    for (int t = 0; t < 16; ++t) {
        const __m128 value = _mm_add_ps(in.pixel[t][3], received[t][0]);
        const __m128i q = Truncate4(_mm_add_ps(_mm_mul_ps(value, levels), _mm_set1_ps(0.5f)));
        const __m128 quotient = _mm_div_ps(_mm_cvtepi32_ps(q), levels);
        const __m128 error = _mm_sub_ps(value, quotient);
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, quotient);
        for (int i = 0; i < 4; ++i) {
            values[i][t] = lanes[i];
        }
        PassError4<1>(received, t, &error);
    }
}

// The index pass of EncodeInterpolatedAlpha for the blocks whose fit did not finish them.
void AlphaIndices4(BYTE* const out[4], const FourPixels& in, const AlphaFit fit[4],
                   const bool pending[4]) {
    float table[8][4], last[4], highCut[4], lowCut[4], six[4];
    for (int i = 0; i < 4; ++i) {
        const AlphaFit& f = fit[i];
        for (int j = 0; j < 8; ++j) {
            table[j][i] = f.table[j];
        }
        last[i] = f.sixValues ? 5.0f : 7.0f;
        highCut[i] = (f.table[1] + 1.0f) / 2.0f;
        lowCut[i] = f.table[0] / 2.0f;
        const uint32_t bits = f.sixValues ? 0xFFFFFFFFu : 0;
        std::memcpy(&six[i], &bits, 4);
    }
    __m128 tablev[8];
    for (int j = 0; j < 8; ++j) {
        tablev[j] = LanesOf(table[j]);
    }
    const __m128 t0 = tablev[0];
    const __m128 t1 = tablev[1];
    const __m128 lastv = LanesOf(last);
    const __m128 highCutv = LanesOf(highCut);
    const __m128 lowCutv = LanesOf(lowCut);
    const __m128 sixv = LanesOf(six);
    const __m128 apart = _mm_cmpneq_ps(t1, t0);
    const __m128i lastIndex = _mm_cvttps_epi32(lastv);
    const __m128 zero = _mm_setzero_ps();

    alignas(16) int32_t index[16][4];
    __m128 diffused[16][1] = {};
    for (int t = 0; t < 16; ++t) {
        const __m128 v = _mm_add_ps(in.pixel[t][3], diffused[t][0]);
        const __m128 scaled = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(v, t0), lastv), _mm_sub_ps(t1, t0));
        const __m128 side = Select(_mm_cmplt_ps(v, t0), _mm_set1_ps(-1.0f),
                                   Select(_mm_cmpgt_ps(v, t0), lastv, zero));
        const __m128 position = Select(apart, scaled, side);
        const __m128i k = Truncate4(_mm_add_ps(position, _mm_set1_ps(0.5f)));
        __m128i inside = _mm_add_epi32(k, _mm_set1_epi32(1));
        inside =
            SelectInt(_mm_castsi128_ps(_mm_cmpeq_epi32(k, lastIndex)), _mm_set1_epi32(1), inside);
        inside = SelectInt(_mm_castsi128_ps(_mm_cmpeq_epi32(k, _mm_setzero_si128())),
                           _mm_setzero_si128(), inside);
        const __m128i above = SelectInt(_mm_and_ps(sixv, _mm_cmpge_ps(v, highCutv)),
                                        _mm_set1_epi32(7), _mm_set1_epi32(1));
        const __m128i below = SelectInt(_mm_and_ps(sixv, _mm_cmple_ps(v, lowCutv)),
                                        _mm_set1_epi32(6), _mm_setzero_si128());
        const __m128 between =
            _mm_and_ps(_mm_cmpgt_ps(position, zero), _mm_cmplt_ps(position, lastv));
        const __m128i chosen =
            SelectInt(between, inside, SelectInt(_mm_cmpge_ps(position, lastv), above, below));
        _mm_store_si128(reinterpret_cast<__m128i*>(index[t]), chosen);
        __m128 stored = tablev[0];
        for (int j = 1; j < 8; ++j) {
            stored = Select(_mm_castsi128_ps(_mm_cmpeq_epi32(chosen, _mm_set1_epi32(j))), tablev[j],
                            stored);
        }
        const __m128 error = _mm_sub_ps(v, stored);
        PassError4<1>(diffused, t, &error);
    }
    for (int i = 0; i < 4; ++i) {
        if (!pending[i]) {
            continue;
        }
        uint64_t indices = 0;
        for (int t = 0; t < 16; ++t) {
            indices |= uint64_t(index[t][i]) << (3 * t);
        }
        for (int b = 0; b < 6; ++b) {
            out[i][2 + b] = BYTE(indices >> (8 * b));
        }
    }
}

} // namespace

void EncodeInterpolatedAlphas4(BYTE* const out[4], const FourPixels& in) {
    float values[4][16];
    QuantizeAlphas4(in, values);
    AlphaFit fit[4] = {};
    bool fitted[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        fitted[i] = FitAlphas(out[i], values[i], fit[i]);
        any = any || fitted[i];
    }
    if (any) {
        AlphaIndices4(out, in, fit, fitted);
    }
}

} // namespace dxt_encode_steps

#endif
