// Block encoding, faster than the reference (dxt_encode_reference.cpp) and byte for byte the same.
// Every float operation of the reference is kept with its operands and order; what changes is
// how they are scheduled: quotients of small integers come from tables made by the same
// division, constant factors are taken from tables, and the per-texel quotients of the diagonal
// choice and the endpoint refinement are computed four texels at a time (each lane the same
// IEEE single-precision operation). Sums over texels keep their order.
//
// That argument needs single-precision arithmetic in round-to-nearest: where floats are
// evaluated wider (x87) or another rounding mode is set, the reference encodes.
#include "texture/codecs/dxt_block.h"

#include "texture/codecs/dxt_encode_reference.h"

#include <cfloat>

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <xmmintrin.h>
#include <utility>

namespace {
constexpr float kWeight[3] = {0.297037f, 1.0f, 0.100783f};
constexpr float kUnweight[3] = {3.36659f, 1.0f, 9.92233f};
constexpr float kLevels[3] = {31.0f, 63.0f, 31.0f};
constexpr float kTwoToMinus12 = 0.000244140625f;
constexpr float kTwoToMinus16 = 0.0000152587890625f;

// float(q) / levels for q = 0 .. levels, as the reference divides.
struct QuotientTables {
    float of31[32];
    float of63[64];
    float of255[256];
};

constexpr QuotientTables MakeQuotientTables() {
    QuotientTables t = {};
    for (int i = 0; i < 32; ++i) {
        t.of31[i] = float(i) / 31.0f;
    }
    for (int i = 0; i < 64; ++i) {
        t.of63[i] = float(i) / 63.0f;
    }
    for (int i = 0; i < 256; ++i) {
        t.of255[i] = float(i) / 255.0f;
    }
    return t;
}

constexpr QuotientTables kQuotients = MakeQuotientTables();

float QuotientOf(int32_t q, int c) {
    const float* table = c == 1 ? kQuotients.of63 : kQuotients.of31;
    const int32_t levels = c == 1 ? 63 : 31;
    return q >= 0 && q <= levels ? table[q] : float(q) / kLevels[c];
}

struct Vec3 {
    float v[3];
};

float Dot(const Vec3& a, const Vec3& b) {
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}

Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

// The reference's error diffusion, unchanged.
template <int C> void PassError(float (*received)[C], int t, const float* error) {
    const int x = t & 3;
    const int y = t >> 2;
    for (int c = 0; c < C; ++c) {
        if (x < 3) {
            received[t + 1][c] += error[c] * 0.4375f;
        }
        if (y < 3) {
            if (x > 0) {
                received[t + 3][c] += error[c] * 0.1875f;
            }
            received[t + 4][c] += error[c] * 0.3125f;
            if (x < 3) {
                received[t + 5][c] += error[c] * 0.0625f;
            }
        }
    }
}

void Store16(BYTE* p, unsigned v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

void Store32(BYTE* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = BYTE(v >> (8 * i));
    }
}

Vec3 WeightedColor(unsigned r5g6b5) {
    const FloatPixel p = ExpandR5G6B5(r5g6b5);
    return {{p.r * kWeight[0], p.g * kWeight[1], p.b * kWeight[2]}};
}

// The pre-quantized texels, also as channel planes for the four-wide steps.
struct Texels {
    Vec3 t[16];
    alignas(16) float plane[3][16];
};

void ChooseDiagonal(const Texels& texels, Vec3& a, Vec3& b, const Vec3& d, float length2) {
    Vec3 m;
    for (int c = 0; c < 3; ++c) {
        m.v[c] = (a.v[c] + b.v[c]) * 0.5f;
    }
    // x, y and z of every texel: (texel - m) * d / length2, four texels at once.
    alignas(16) float xyz[3][16];
    const __m128 l2 = _mm_set1_ps(length2);
    for (int c = 0; c < 3; ++c) {
        const __m128 mc = _mm_set1_ps(m.v[c]);
        const __m128 dc = _mm_set1_ps(d.v[c]);
        for (int t = 0; t < 16; t += 4) {
            const __m128 p = _mm_load_ps(&texels.plane[c][t]);
            _mm_store_ps(&xyz[c][t], _mm_div_ps(_mm_mul_ps(_mm_sub_ps(p, mc), dc), l2));
        }
    }
    // The four sums side by side: lane i adds its diagonal's (x +- y +- z)^2, texel by texel.
    __m128 sums = _mm_setzero_ps();
    const __m128 ySigns = _mm_set_ps(-1.0f, -1.0f, 1.0f, 1.0f);
    const __m128 zSigns = _mm_set_ps(-1.0f, 1.0f, -1.0f, 1.0f);
    for (int t = 0; t < 16; ++t) {
        // x - y is x + (-y) and (x +- y) - z is (x +- y) + (-z) exactly.
        const __m128 xy =
            _mm_add_ps(_mm_set1_ps(xyz[0][t]), _mm_mul_ps(_mm_set1_ps(xyz[1][t]), ySigns));
        const __m128 s = _mm_add_ps(xy, _mm_mul_ps(_mm_set1_ps(xyz[2][t]), zSigns));
        sums = _mm_add_ps(sums, _mm_mul_ps(s, s));
    }
    alignas(16) float sum[4];
    _mm_store_ps(sum, sums);
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (sum[i] > sum[best]) {
            best = i;
        }
    }
    if (best >= 2) {
        std::swap(a.v[1], b.v[1]);
    }
    if (best & 1) {
        std::swap(a.v[2], b.v[2]);
    }
}

struct RefineWeights {
    float a[4];
    float b[4];
    // w * w / 8 and w / 8, as the reference computes them per texel.
    float aa8[4];
    float bb8[4];
    float a8[4];
    float b8[4];
};

constexpr RefineWeights MakeRefineWeights(bool four) {
    RefineWeights w = {};
    const float kFour[2][4] = {{1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f},
                               {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}};
    const float kThree[2][4] = {{1.0f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        w.a[k] = four ? kFour[0][k] : kThree[0][k];
        w.b[k] = four ? kFour[1][k] : kThree[1][k];
        w.aa8[k] = w.a[k] * w.a[k] / 8.0f;
        w.bb8[k] = w.b[k] * w.b[k] / 8.0f;
        w.a8[k] = w.a[k] / 8.0f;
        w.b8[k] = w.b[k] / 8.0f;
    }
    return w;
}

constexpr RefineWeights kRefineFour = MakeRefineWeights(true);
constexpr RefineWeights kRefineThree = MakeRefineWeights(false);

void RefineEndpoints(const Texels& texels, int points, Vec3& a, Vec3& b) {
    const RefineWeights& w = points == 4 ? kRefineFour : kRefineThree;
    const float last = float(points - 1);
    for (int iteration = 0; iteration < 8; ++iteration) {
        alignas(16) float palette[4][4] = {};
        for (int k = 0; k < points; ++k) {
            for (int c = 0; c < 3; ++c) {
                palette[k][c] = a.v[c] * w.a[k] + b.v[c] * w.b[k];
            }
        }
        const Vec3 dir = Sub(b, a);
        const float length2 = Dot(dir, dir);
        if (length2 < kTwoToMinus12) {
            return;
        }
        // position = ((t0 - a0) d0 + (t1 - a1) d1 + (t2 - a2) d2) * last / length2, four texels
        // at once.
        alignas(16) float position[16];
        for (int t = 0; t < 16; t += 4) {
            __m128 dot =
                _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&texels.plane[0][t]), _mm_set1_ps(a.v[0])),
                           _mm_set1_ps(dir.v[0]));
            dot = _mm_add_ps(
                dot, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&texels.plane[1][t]), _mm_set1_ps(a.v[1])),
                                _mm_set1_ps(dir.v[1])));
            dot = _mm_add_ps(
                dot, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&texels.plane[2][t]), _mm_set1_ps(a.v[2])),
                                _mm_set1_ps(dir.v[2])));
            _mm_store_ps(&position[t],
                         _mm_div_ps(_mm_mul_ps(dot, _mm_set1_ps(last)), _mm_set1_ps(length2)));
        }
        float saa = 0;
        float sbb = 0;
        __m128 ga = _mm_setzero_ps();
        __m128 gb = _mm_setzero_ps();
        for (int t = 0; t < 16; ++t) {
            const int k = position[t] < last ? std::max(0, TruncateToInteger(position[t] + 0.5f))
                                             : points - 1;
            saa += w.aa8[k];
            sbb += w.bb8[k];
            const Vec3& texel = texels.t[t];
            const __m128 miss = _mm_sub_ps(_mm_load_ps(palette[k]),
                                           _mm_set_ps(0.0f, texel.v[2], texel.v[1], texel.v[0]));
            ga = _mm_add_ps(ga, _mm_mul_ps(_mm_set1_ps(w.a8[k]), miss));
            gb = _mm_add_ps(gb, _mm_mul_ps(_mm_set1_ps(w.b8[k]), miss));
        }
        alignas(16) float gaOut[4];
        alignas(16) float gbOut[4];
        _mm_store_ps(gaOut, ga);
        _mm_store_ps(gbOut, gb);
        for (int c = 0; c < 3; ++c) {
            if (saa > 0) {
                a.v[c] -= gaOut[c] / saa;
            }
            if (sbb > 0) {
                b.v[c] -= gbOut[c] / sbb;
            }
        }
        bool settled = true;
        for (int c = 0; c < 3; ++c) {
            settled = settled && gaOut[c] * gaOut[c] < kTwoToMinus16 &&
                      gbOut[c] * gbOut[c] < kTwoToMinus16;
        }
        if (settled) {
            return;
        }
    }
}

unsigned QuantizeEndpoint(const Vec3& e) {
    unsigned q[3];
    for (int c = 0; c < 3; ++c) {
        const float v = std::min(1.0f, std::max(0.0f, e.v[c] * kUnweight[c]));
        q[c] = unsigned(TruncateToInteger(v * kLevels[c] + 0.5f));
    }
    return q[0] << 11 | q[1] << 5 | q[2];
}

// The first error-diffusion pass: every texel quantized to the endpoint precision, weighted.
void QuantizeColors(const FloatPixel in[16], Texels& texels) {
    float received[16][3] = {};
    for (int t = 0; t < 16; ++t) {
        const float value[3] = {in[t].r + received[t][0], in[t].g + received[t][1],
                                in[t].b + received[t][2]};
        float error[3];
        for (int c = 0; c < 3; ++c) {
            const float q = QuotientOf(TruncateToInteger(value[c] * kLevels[c] + 0.5f), c);
            error[c] = value[c] - q;
            texels.t[t].v[c] = q * kWeight[c];
            texels.plane[c][t] = texels.t[t].v[c];
        }
        PassError<3>(received, t, error);
    }
}

// What the index pass needs of a block's endpoints.
struct ColorFit {
    unsigned color0;
    unsigned color1;
    bool threeColors;
    Vec3 c0;
    Vec3 span;
    float spanLength2;
    Vec3 palette[4];
};

// The endpoints and palette; false when the block is one colour and already stored whole.
bool FitColors(BYTE* out, const Texels& texels, bool threeColors, ColorFit& fit) {
    const int points = threeColors ? 3 : 4;
    Vec3 a = {{kWeight[0], kWeight[1], kWeight[2]}};
    Vec3 b = {{0, 0, 0}};
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            a.v[c] = std::min(a.v[c], texels.t[t].v[c]);
            b.v[c] = std::max(b.v[c], texels.t[t].v[c]);
        }
    }
    const Vec3 d = Sub(b, a);
    const float length2 = Dot(d, d);
    if (length2 >= 1.1754944e-38f) {
        ChooseDiagonal(texels, a, b, d, length2);
        if (length2 >= kTwoToMinus12) {
            RefineEndpoints(texels, points, a, b);
        }
    }

    const unsigned qa = QuantizeEndpoint(a);
    const unsigned qb = QuantizeEndpoint(b);
    if (!threeColors && qa == qb) {
        Store16(out, qa);
        Store16(out + 2, qb);
        Store32(out + 4, 0);
        return false;
    }
    fit.threeColors = threeColors;
    fit.color0 = threeColors ? std::min(qa, qb) : std::max(qa, qb);
    fit.color1 = threeColors ? std::max(qa, qb) : std::min(qa, qb);
    const Vec3 c0 = WeightedColor(fit.color0);
    const Vec3 c1 = WeightedColor(fit.color1);
    fit.c0 = c0;
    fit.span = Sub(c1, c0);
    fit.spanLength2 = Dot(fit.span, fit.span);

    fit.palette[0] = c0;
    fit.palette[points - 1] = c1;
    for (int c = 0; c < 3; ++c) {
        if (threeColors) {
            fit.palette[1].v[c] = (c0.v[c] + c1.v[c]) / 2.0f;
        } else {
            fit.palette[1].v[c] = c0.v[c] + fit.span.v[c] / 3.0f;
            fit.palette[2].v[c] = c0.v[c] + 2.0f * fit.span.v[c] / 3.0f;
        }
    }
    return true;
}

constexpr unsigned kFourIndex[4] = {0, 2, 3, 1};
constexpr unsigned kThreeIndex[4] = {0, 2, 1, 0};

void EncodeColorBlock(BYTE* out, const FloatPixel in[16], bool threeColors) {
    Texels texels;
    QuantizeColors(in, texels);
    ColorFit fit;
    if (!FitColors(out, texels, threeColors, fit)) {
        return;
    }
    const int points = threeColors ? 3 : 4;
    const float last = float(points - 1);
    const unsigned* indexOf = threeColors ? kThreeIndex : kFourIndex;

    uint32_t indices = 0;
    float diffused[16][3] = {};
    for (int t = 0; t < 16; ++t) {
        if (threeColors && in[t].a < 0.5f) {
            indices |= uint32_t(3) << (2 * t);
            continue;
        }
        Vec3 value;
        for (int c = 0; c < 3; ++c) {
            value.v[c] = texels.t[t].v[c] + diffused[t][c];
        }
        const float position = fit.color0 == fit.color1
                                   ? 0.0f
                                   : Dot(Sub(value, fit.c0), fit.span) * last / fit.spanLength2;
        int k;
        if (!(position > 0)) {
            k = 0;
        } else if (position >= last) {
            k = points - 1;
        } else {
            k = TruncateToInteger(position + 0.5f);
        }
        indices |= uint32_t(indexOf[k]) << (2 * t);
        const Vec3 error = Sub(value, fit.palette[k]);
        PassError<3>(diffused, t, error.v);
    }
    Store16(out, fit.color0);
    Store16(out + 2, fit.color1);
    Store32(out + 4, indices);
}

void EncodeExplicitAlpha(BYTE* out, const FloatPixel in[16]) {
    uint64_t bits = 0;
    float received[16][1] = {};
    for (int t = 0; t < 16; ++t) {
        const float value = in[t].a + received[t][0];
        const int q = std::min(15, std::max(0, TruncateToInteger(value * 15.0f + 0.5f)));
        const float error = value - float(q) / 15.0f;
        bits |= uint64_t(q) << (4 * t);
        PassError<1>(received, t, &error);
    }
    for (int i = 0; i < 8; ++i) {
        out[i] = BYTE(bits >> (8 * i));
    }
}

void FitAlphaEndpoints(const float values[16], bool sixValues, float& lo, float& hi) {
    const int n = sixValues ? 6 : 8;
    const float last = float(n - 1);
    for (int iteration = 0; iteration < 8 && hi - lo >= 1.0f / 256.0f; ++iteration) {
        float wa[8];
        float wb[8];
        float points[8];
        for (int k = 0; k < n; ++k) {
            wa[k] = float(n - 1 - k) / last;
            wb[k] = float(k) / last;
            points[k] = lo * wa[k] + hi * wb[k];
        }
        const float scale = last / (hi - lo);
        float ga = 0;
        float gb = 0;
        float saa = 0;
        float sbb = 0;
        for (int t = 0; t < 16; ++t) {
            const float v = values[t];
            const float position = (v - lo) * scale;
            int k;
            if (position > 0 && position < last) {
                k = TruncateToInteger(position + 0.5f);
            } else if (position >= last) {
                if (sixValues && v >= (hi + 1.0f) / 2.0f) {
                    continue;
                }
                k = n - 1;
            } else {
                if (sixValues && v <= lo / 2.0f) {
                    continue;
                }
                k = 0;
            }
            ga += (v - points[k]) * wa[k];
            saa += wa[k] * wa[k];
            gb += (v - points[k]) * wb[k];
            sbb += wb[k] * wb[k];
        }
        if (saa > 0) {
            lo += ga / saa;
        }
        if (sbb > 0) {
            hi += gb / sbb;
        }
        if (hi < lo) {
            std::swap(lo, hi);
        }
        if (ga * ga < 1.0f / 64.0f && gb * gb < 1.0f / 64.0f) {
            break;
        }
    }
    lo = std::min(1.0f, std::max(0.0f, lo));
    hi = std::min(1.0f, std::max(0.0f, hi));
}

// The first error-diffusion pass of the alpha: every texel quantized to 8 bits.
void QuantizeAlphas(const FloatPixel in[16], float values[16]) {
    float received[16][1] = {};
    for (int t = 0; t < 16; ++t) {
        const float value = in[t].a + received[t][0];
        const int32_t q = TruncateToInteger(value * 255.0f + 0.5f);
        values[t] = q >= 0 && q <= 255 ? kQuotients.of255[q] : float(q) / 255.0f;
        const float error = value - values[t];
        PassError<1>(received, t, &error);
    }
}

struct AlphaFit {
    bool sixValues;
    float table[8];
};

// The two stored alphas; false when the block is finished (one alpha throughout).
bool FitAlphas(BYTE* out, const float values[16], AlphaFit& fit) {
    float smallest = 1.0f;
    float largest = 0.0f;
    for (int t = 0; t < 16; ++t) {
        smallest = std::min(smallest, values[t]);
        largest = std::max(largest, values[t]);
    }
    for (int i = 0; i < 8; ++i) {
        out[i] = 0;
    }
    if (smallest >= 1.0f) {
        out[0] = out[1] = 255;
        return false;
    }

    const bool sixValues = smallest <= 0.0f || largest >= 1.0f;
    float lo = smallest;
    float hi = largest;
    if (sixValues) {
        lo = 1.0f;
        hi = 0.0f;
        for (int t = 0; t < 16; ++t) {
            if (values[t] > 0.0f) {
                lo = std::min(lo, values[t]);
            }
            if (values[t] < 1.0f) {
                hi = std::max(hi, values[t]);
            }
        }
        if (hi < lo) {
            lo = 0.0f;
            hi = 1.0f;
        }
    }
    FitAlphaEndpoints(values, sixValues, lo, hi);

    const BYTE low = BYTE(TruncateToInteger(lo * 255.0f + 0.5f));
    const BYTE high = BYTE(TruncateToInteger(hi * 255.0f + 0.5f));
    if (!sixValues && low == high) {
        out[0] = out[1] = low;
        return false;
    }
    out[0] = sixValues ? low : high;
    out[1] = sixValues ? high : low;
    fit.sixValues = sixValues;
    Dxt5AlphaTable(out[0], out[1], fit.table);
    return true;
}

void EncodeInterpolatedAlpha(BYTE* out, const FloatPixel in[16]) {
    float values[16];
    QuantizeAlphas(in, values);
    AlphaFit fit;
    if (!FitAlphas(out, values, fit)) {
        return;
    }
    const bool sixValues = fit.sixValues;
    const float* table = fit.table;
    static const unsigned kEightIndex[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    static const unsigned kSixIndex[6] = {0, 2, 3, 4, 5, 1};
    const int n = sixValues ? 6 : 8;
    const float last = float(n - 1);
    uint64_t indices = 0;
    float diffused[16][1] = {};
    for (int t = 0; t < 16; ++t) {
        const float v = in[t].a + diffused[t][0];
        float position;
        if (table[1] != table[0]) {
            position = (v - table[0]) * last / (table[1] - table[0]);
        } else {
            position = v < table[0] ? -1.0f : (v > table[0] ? last : 0.0f);
        }
        unsigned index;
        if (position > 0 && position < last) {
            index = (sixValues ? kSixIndex : kEightIndex)[TruncateToInteger(position + 0.5f)];
        } else if (position >= last) {
            index = sixValues && v >= (table[1] + 1.0f) / 2.0f ? 7 : 1;
        } else {
            index = sixValues && v <= table[0] / 2.0f ? 6 : 0;
        }
        indices |= uint64_t(index) << (3 * t);
        const float error = v - table[index];
        PassError<1>(diffused, t, &error);
    }
    for (int i = 0; i < 6; ++i) {
        out[2 + i] = BYTE(indices >> (8 * i));
    }
}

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

// TruncateToInteger, four at once: the same limits, NaN to the lower one.
__m128i Truncate4(__m128 x) {
    const float limit = 1073741824.0f;
    x = _mm_max_ps(x, _mm_set1_ps(-limit));
    x = _mm_min_ps(x, _mm_set1_ps(limit));
    return _mm_cvttps_epi32(x);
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

// Lane i of pixel[t][channel] is texel t of block i.
struct FourPixels {
    __m128 pixel[16][4];
};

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

// A DXT1 block with every texel transparent is stored as such (true); otherwise whether some
// are, which selects the three-colour mode.
bool StoreTransparentBlock(BYTE* block, const FloatPixel in[16], bool& threeColors) {
    int transparent = 0;
    for (int t = 0; t < 16; ++t) {
        transparent += in[t].a < 0.5f;
    }
    threeColors = transparent > 0;
    if (transparent < 16) {
        return false;
    }
    Store16(block, 0x0000);
    Store16(block + 2, 0xFFFF);
    Store32(block + 4, 0xFFFFFFFF);
    return true;
}

// The tables and four-wide steps assume round-to-nearest, the mode callers normally leave set.
bool RoundsToNearest() {
    return std::fegetround() == FE_TONEAREST;
}
} // namespace

HRESULT EncodeBlockDxt1(BYTE* block, const FloatPixel in[16]) {
    if (!RoundsToNearest()) {
        return ReferenceEncodeBlockDxt1(block, in);
    }
    bool threeColors;
    if (StoreTransparentBlock(block, in, threeColors)) {
        return S_OK;
    }
    EncodeColorBlock(block, in, threeColors);
    return S_OK;
}

HRESULT EncodeBlockDxt3(BYTE* block, const FloatPixel in[16]) {
    if (!RoundsToNearest()) {
        return ReferenceEncodeBlockDxt3(block, in);
    }
    EncodeExplicitAlpha(block, in);
    EncodeColorBlock(block + 8, in, false);
    return S_OK;
}

HRESULT EncodeBlockDxt5(BYTE* block, const FloatPixel in[16]) {
    if (!RoundsToNearest()) {
        return ReferenceEncodeBlockDxt5(block, in);
    }
    EncodeInterpolatedAlpha(block, in);
    EncodeColorBlock(block + 8, in, false);
    return S_OK;
}

HRESULT EncodeBlocksDxt1(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    if (!RoundsToNearest()) {
        for (int i = 0; i < 4; ++i) {
            ReferenceEncodeBlockDxt1(blocks[i], in[i]);
        }
        return S_OK;
    }
    bool threeColors[4];
    bool pending[4];
    for (int i = 0; i < 4; ++i) {
        pending[i] = !StoreTransparentBlock(blocks[i], in[i], threeColors[i]);
    }
    FourPixels four;
    LoadFour(in, four);
    EncodeColorBlocks4(blocks, four, threeColors, pending);
    return S_OK;
}

HRESULT EncodeBlocksDxt3(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    if (!RoundsToNearest()) {
        for (int i = 0; i < 4; ++i) {
            ReferenceEncodeBlockDxt3(blocks[i], in[i]);
        }
        return S_OK;
    }
    BYTE* colors[4];
    for (int i = 0; i < 4; ++i) {
        EncodeExplicitAlpha(blocks[i], in[i]);
        colors[i] = blocks[i] + 8;
    }
    const bool fourColors[4] = {};
    const bool pending[4] = {true, true, true, true};
    FourPixels four;
    LoadFour(in, four);
    EncodeColorBlocks4(colors, four, fourColors, pending);
    return S_OK;
}

HRESULT EncodeBlocksDxt5(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    if (!RoundsToNearest()) {
        for (int i = 0; i < 4; ++i) {
            ReferenceEncodeBlockDxt5(blocks[i], in[i]);
        }
        return S_OK;
    }
    FourPixels four;
    LoadFour(in, four);
    EncodeInterpolatedAlphas4(blocks, four);
    BYTE* colors[4];
    for (int i = 0; i < 4; ++i) {
        colors[i] = blocks[i] + 8;
    }
    const bool fourColors[4] = {};
    const bool pending[4] = {true, true, true, true};
    EncodeColorBlocks4(colors, four, fourColors, pending);
    return S_OK;
}

#else

HRESULT EncodeBlockDxt1(BYTE* block, const FloatPixel in[16]) {
    return ReferenceEncodeBlockDxt1(block, in);
}

HRESULT EncodeBlockDxt3(BYTE* block, const FloatPixel in[16]) {
    return ReferenceEncodeBlockDxt3(block, in);
}

HRESULT EncodeBlockDxt5(BYTE* block, const FloatPixel in[16]) {
    return ReferenceEncodeBlockDxt5(block, in);
}

namespace {
HRESULT EncodeEach(BlockEncoder encode, BYTE* const blocks[4], const FloatPixel* const in[4]) {
    for (int i = 0; i < 4; ++i) {
        encode(blocks[i], in[i]);
    }
    return S_OK;
}
} // namespace

HRESULT EncodeBlocksDxt1(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeEach(ReferenceEncodeBlockDxt1, blocks, in);
}

HRESULT EncodeBlocksDxt3(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeEach(ReferenceEncodeBlockDxt3, blocks, in);
}

HRESULT EncodeBlocksDxt5(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeEach(ReferenceEncodeBlockDxt5, blocks, in);
}

#endif

namespace {
void Premultiply(const FloatPixel in[16], FloatPixel out[16]) {
    for (int t = 0; t < 16; ++t) {
        out[t] = {in[t].r * in[t].a, in[t].g * in[t].a, in[t].b * in[t].a, in[t].a};
    }
}
} // namespace

HRESULT EncodeBlockDxt2(BYTE* block, const FloatPixel in[16]) {
    FloatPixel premultiplied[16];
    Premultiply(in, premultiplied);
    return EncodeBlockDxt3(block, premultiplied);
}

HRESULT EncodeBlockDxt4(BYTE* block, const FloatPixel in[16]) {
    FloatPixel premultiplied[16];
    Premultiply(in, premultiplied);
    return EncodeBlockDxt5(block, premultiplied);
}

namespace {
// Premultiplied copies of four blocks, and pointers to them.
struct PremultipliedFour {
    FloatPixel pixels[4][16];
    const FloatPixel* blocks[4];

    explicit PremultipliedFour(const FloatPixel* const in[4]) {
        for (int i = 0; i < 4; ++i) {
            Premultiply(in[i], pixels[i]);
            blocks[i] = pixels[i];
        }
    }
};
} // namespace

HRESULT EncodeBlocksDxt2(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    const PremultipliedFour premultiplied(in);
    return EncodeBlocksDxt3(blocks, premultiplied.blocks);
}

HRESULT EncodeBlocksDxt4(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    const PremultipliedFour premultiplied(in);
    return EncodeBlocksDxt5(blocks, premultiplied.blocks);
}
