// Block encoding, faster than the reference (dxt_encode_reference.cpp) and byte for byte the same.
// Every float operation of the reference is kept with its operands and order; what changes is
// how they are scheduled: quotients of small integers come from tables made by the same
// division, constant factors are taken from tables, and the per-texel quotients of the diagonal
// choice and the endpoint refinement are computed four texels at a time (each lane the same
// IEEE single-precision operation). Sums over texels keep their order.
//
// That argument needs single-precision arithmetic in round-to-nearest: where floats are
// evaluated wider (x87) or another rounding mode is set, the reference encodes.
// Four blocks side by side, one per SSE lane, are encoded by dxt_encode_four.cpp, eight in AVX2
// lanes by dxt_encode_eight.cpp (dxt_encode_lanes.h for both).
#include "texture/codecs/dxt_block.h"

#include "texture/codecs/dxt_encode_basics.h"
#include "texture/codecs/dxt_encode_reference.h"

#include <algorithm>
#include <cfloat>

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include "texture/codecs/dxt_encode_steps.h"
#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <xmmintrin.h>
#include <utility>

using namespace dxt_encode_steps;

namespace {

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
    TakeDiagonal(sum, a, b);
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

// The refinement with each block's endpoints, palette and gradient sums as vectors: lanes 0 to 2
// are the channels; lane 3 of the gradient sums carries saa (sbb), added as w^2 / 8 times a miss
// of 1 there (exact, as w / 8 * w equals w * w / 8). Per texel only loads, one subtraction, two
// products and two sums remain, each lane the reference's operation in its order.
struct RefineVectors {
    // w / 8 in lanes 0 to 2 and w * w / 8 in lane 3, for each palette point.
    __m128 a[4];
    __m128 b[4];
};

RefineVectors MakeRefineVectors(const RefineWeights& w) {
    RefineVectors v;
    for (int k = 0; k < 4; ++k) {
        v.a[k] = _mm_set_ps(w.aa8[k], w.a8[k], w.a8[k], w.a8[k]);
        v.b[k] = _mm_set_ps(w.bb8[k], w.b8[k], w.b8[k], w.b8[k]);
    }
    return v;
}

const RefineVectors kRefineFourVectors = MakeRefineVectors(kRefineFour);
const RefineVectors kRefineThreeVectors = MakeRefineVectors(kRefineThree);

float Lane(__m128 v, int i) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return lanes[i];
}

void RefineEndpoints(const Texels& texels, int points, Vec3& endA, Vec3& endB) {
    const RefineWeights& w = points == 4 ? kRefineFour : kRefineThree;
    const RefineVectors& wv = points == 4 ? kRefineFourVectors : kRefineThreeVectors;
    const float last = float(points - 1);
    const __m128 lastv = _mm_set1_ps(last);
    const __m128 lastIndex = _mm_set1_ps(float(points - 1));
    const __m128 channels = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 one3 = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    // Texel t as (r, g, b, 0).
    __m128 texel[16];
    for (int t = 0; t < 16; t += 4) {
        __m128 r = _mm_load_ps(&texels.plane[0][t]);
        __m128 g = _mm_load_ps(&texels.plane[1][t]);
        __m128 bl = _mm_load_ps(&texels.plane[2][t]);
        __m128 zero = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(r, g, bl, zero);
        texel[t] = r;
        texel[t + 1] = g;
        texel[t + 2] = bl;
        texel[t + 3] = zero;
    }
    // Lane 3 of the endpoints stays 0.
    __m128 a = _mm_set_ps(0.0f, endA.v[2], endA.v[1], endA.v[0]);
    __m128 b = _mm_set_ps(0.0f, endB.v[2], endB.v[1], endB.v[0]);
    for (int iteration = 0; iteration < 8; ++iteration) {
        // Lane 3 of every entry is 1, the miss that adds w^2 / 8.
        __m128 palette[4];
        for (int k = 0; k < 4; ++k) {
            palette[k] = _mm_or_ps(
                _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(w.a[k])), _mm_mul_ps(b, _mm_set1_ps(w.b[k]))),
                one3);
        }
        alignas(16) float dir[4];
        _mm_store_ps(dir, _mm_sub_ps(b, a));
        const float length2 = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
        if (length2 < kTwoToMinus12) {
            break;
        }
        alignas(16) float av[4];
        _mm_store_ps(av, a);
        // The palette point of every texel, four texels at once.
        alignas(16) int32_t index[16];
        for (int t = 0; t < 16; t += 4) {
            __m128 dot =
                _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&texels.plane[0][t]), _mm_set1_ps(av[0])),
                           _mm_set1_ps(dir[0]));
            dot = _mm_add_ps(
                dot, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&texels.plane[1][t]), _mm_set1_ps(av[1])),
                                _mm_set1_ps(dir[1])));
            dot = _mm_add_ps(
                dot, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&texels.plane[2][t]), _mm_set1_ps(av[2])),
                                _mm_set1_ps(dir[2])));
            const __m128 position = _mm_div_ps(_mm_mul_ps(dot, lastv), _mm_set1_ps(length2));
            // position < last ? max(0, truncated position + 0.5) : points - 1; NaN takes the
            // last point, as the comparison fails.
            const __m128i truncated = Truncate4(_mm_add_ps(position, _mm_set1_ps(0.5f)));
            const __m128i rounded =
                _mm_and_si128(truncated, _mm_cmpgt_epi32(truncated, _mm_setzero_si128()));
            const __m128 below = _mm_cmplt_ps(position, lastv);
            const __m128i k = _mm_or_si128(
                _mm_and_si128(_mm_castps_si128(below), rounded),
                _mm_andnot_si128(_mm_castps_si128(below), _mm_cvttps_epi32(lastIndex)));
            _mm_store_si128(reinterpret_cast<__m128i*>(&index[t]), k);
        }
        __m128 ga = _mm_setzero_ps();
        __m128 gb = _mm_setzero_ps();
        for (int t = 0; t < 16; ++t) {
            const int k = index[t];
            const __m128 miss = _mm_sub_ps(palette[k], texel[t]);
            ga = _mm_add_ps(ga, _mm_mul_ps(wv.a[k], miss));
            gb = _mm_add_ps(gb, _mm_mul_ps(wv.b[k], miss));
        }
        const float saa = Lane(ga, 3);
        const float sbb = Lane(gb, 3);
        if (saa > 0) {
            a = _mm_sub_ps(a, _mm_div_ps(_mm_and_ps(ga, channels), _mm_set1_ps(saa)));
        }
        if (sbb > 0) {
            b = _mm_sub_ps(b, _mm_div_ps(_mm_and_ps(gb, channels), _mm_set1_ps(sbb)));
        }
        const __m128 small =
            _mm_and_ps(_mm_cmplt_ps(_mm_mul_ps(ga, ga), _mm_set1_ps(kTwoToMinus16)),
                       _mm_cmplt_ps(_mm_mul_ps(gb, gb), _mm_set1_ps(kTwoToMinus16)));
        if ((_mm_movemask_ps(small) & 7) == 7) {
            break;
        }
    }
    alignas(16) float out[4];
    _mm_store_ps(out, a);
    endA = {{out[0], out[1], out[2]}};
    _mm_store_ps(out, b);
    endB = {{out[0], out[1], out[2]}};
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

} // namespace

// The endpoints and palette; false when the block is one colour and already stored whole.
bool dxt_encode_steps::FitColors(BYTE* out, const Texels& texels, bool threeColors, ColorFit& fit) {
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
    return FinishColors(out, a, b, threeColors, fit);
}

bool dxt_encode_steps::FinishColors(BYTE* out, const Vec3& a, const Vec3& b, bool threeColors,
                                    ColorFit& fit) {
    const int points = threeColors ? 3 : 4;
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

namespace {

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

using dxt_reference::AlphaIndices;
using dxt_reference::EncodeExplicitAlpha;
using dxt_reference::FitAlphaEndpoints;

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

} // namespace

// The two stored alphas; false when the block is finished (one alpha throughout).
bool dxt_encode_steps::FitAlphas(BYTE* out, const float values[16], AlphaFit& fit) {
    float smallest = 1.0f;
    float largest = 0.0f;
    for (int t = 0; t < 16; ++t) {
        smallest = std::min(smallest, values[t]);
        largest = std::max(largest, values[t]);
    }
    if (smallest >= 1.0f) {
        return FinishAlphas(out, smallest, false, 0.0f, 0.0f, fit);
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
    return FinishAlphas(out, smallest, sixValues, lo, hi, fit);
}

bool dxt_encode_steps::FinishAlphas(BYTE* out, float smallest, bool sixValues, float lo, float hi,
                                    AlphaFit& fit) {
    for (int i = 0; i < 8; ++i) {
        out[i] = 0;
    }
    if (smallest >= 1.0f) {
        out[0] = out[1] = 255;
        return false;
    }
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

namespace {

void EncodeInterpolatedAlpha(BYTE* out, const FloatPixel in[16]) {
    float values[16];
    QuantizeAlphas(in, values);
    AlphaFit fit;
    if (!FitAlphas(out, values, fit)) {
        return;
    }
    AlphaIndices(out, in, fit.sixValues, fit.table);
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

namespace {

// N blocks side by side in vector lanes, N being 4 (SSE) or 8 (AVX2).
template <int N>
void EncodeLanes(BYTE* const alphaOut[N], BYTE* const colorOut[N], const FloatPixel* const in[N],
                 const bool threeColors[N], const bool pending[N]) {
    if constexpr (N == 8) {
        EncodeEight(alphaOut, colorOut, in, threeColors, pending);
    } else {
        EncodeFour(alphaOut, colorOut, in, threeColors, pending);
    }
}

template <int N> void EncodeLanesDxt1(BYTE* const blocks[N], const FloatPixel* const in[N]) {
    bool threeColors[N];
    bool pending[N];
    for (int i = 0; i < N; ++i) {
        pending[i] = !StoreTransparentBlock(blocks[i], in[i], threeColors[i]);
    }
    EncodeLanes<N>(nullptr, blocks, in, threeColors, pending);
}

template <int N> void EncodeLanesDxt3(BYTE* const blocks[N], const FloatPixel* const in[N]) {
    BYTE* colors[N];
    bool fourColors[N];
    bool pending[N];
    for (int i = 0; i < N; ++i) {
        EncodeExplicitAlpha(blocks[i], in[i]);
        colors[i] = blocks[i] + 8;
        fourColors[i] = false;
        pending[i] = true;
    }
    EncodeLanes<N>(nullptr, colors, in, fourColors, pending);
}

template <int N> void EncodeLanesDxt5(BYTE* const blocks[N], const FloatPixel* const in[N]) {
    BYTE* colors[N];
    bool fourColors[N];
    bool pending[N];
    for (int i = 0; i < N; ++i) {
        colors[i] = blocks[i] + 8;
        fourColors[i] = false;
        pending[i] = true;
    }
    EncodeLanes<N>(blocks, colors, in, fourColors, pending);
}

typedef void (*LaneEncoder)(BYTE* const blocks[], const FloatPixel* const in[]);

// Four blocks in SSE lanes, or each by the reference where the rounding mode requires it.
HRESULT EncodeFourBlocks(LaneEncoder four, BlockEncoder reference, BYTE* const blocks[4],
                         const FloatPixel* const in[4]) {
    if (!RoundsToNearest()) {
        for (int i = 0; i < 4; ++i) {
            reference(blocks[i], in[i]);
        }
        return S_OK;
    }
    four(blocks, in);
    return S_OK;
}

// Any number of blocks: eight at a time in AVX2 lanes where the processor has them, else four
// in SSE lanes; a group's spare lanes encode copies of its first block into scratch bytes (every
// lane is independent of the others). A lone block takes the one-block encoder.
HRESULT EncodeBlockGroup(LaneEncoder eight, LaneEncoder four, BlockEncoder one,
                         BlockEncoder reference, BYTE* const blocks[], const FloatPixel* const in[],
                         UINT count) {
    if (!RoundsToNearest()) {
        for (UINT i = 0; i < count; ++i) {
            reference(blocks[i], in[i]);
        }
        return S_OK;
    }
    const UINT lanes = EightLanesAvailable() ? 8 : 4;
    for (UINT first = 0; first < count; first += lanes) {
        const UINT n = std::min(lanes, count - first);
        if (n == 1) {
            one(blocks[first], in[first]);
            continue;
        }
        BYTE scratch[8][16];
        BYTE* out[8];
        const FloatPixel* from[8];
        for (UINT i = 0; i < lanes; ++i) {
            out[i] = i < n ? blocks[first + i] : scratch[i];
            from[i] = in[i < n ? first + i : first];
        }
        (lanes == 8 ? eight : four)(out, from);
    }
    return S_OK;
}

} // namespace

HRESULT EncodeBlocksDxt1(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeFourBlocks(EncodeLanesDxt1<4>, ReferenceEncodeBlockDxt1, blocks, in);
}

HRESULT EncodeBlocksDxt3(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeFourBlocks(EncodeLanesDxt3<4>, ReferenceEncodeBlockDxt3, blocks, in);
}

HRESULT EncodeBlocksDxt5(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeFourBlocks(EncodeLanesDxt5<4>, ReferenceEncodeBlockDxt5, blocks, in);
}

HRESULT EncodeBlockGroupDxt1(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    return EncodeBlockGroup(EncodeLanesDxt1<8>, EncodeLanesDxt1<4>, EncodeBlockDxt1,
                            ReferenceEncodeBlockDxt1, blocks, in, count);
}

HRESULT EncodeBlockGroupDxt3(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    return EncodeBlockGroup(EncodeLanesDxt3<8>, EncodeLanesDxt3<4>, EncodeBlockDxt3,
                            ReferenceEncodeBlockDxt3, blocks, in, count);
}

HRESULT EncodeBlockGroupDxt5(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    return EncodeBlockGroup(EncodeLanesDxt5<8>, EncodeLanesDxt5<4>, EncodeBlockDxt5,
                            ReferenceEncodeBlockDxt5, blocks, in, count);
}

bool DxtEncodesEightLanesWide() {
    return EightLanesAvailable();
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
HRESULT EncodeEach(BlockEncoder encode, BYTE* const blocks[], const FloatPixel* const in[],
                   int count) {
    for (int i = 0; i < count; ++i) {
        encode(blocks[i], in[i]);
    }
    return S_OK;
}
} // namespace

HRESULT EncodeBlocksDxt1(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeEach(ReferenceEncodeBlockDxt1, blocks, in, 4);
}

HRESULT EncodeBlockGroupDxt1(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    return EncodeEach(ReferenceEncodeBlockDxt1, blocks, in, int(count));
}

HRESULT EncodeBlocksDxt3(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeEach(ReferenceEncodeBlockDxt3, blocks, in, 4);
}

HRESULT EncodeBlockGroupDxt3(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    return EncodeEach(ReferenceEncodeBlockDxt3, blocks, in, int(count));
}

HRESULT EncodeBlocksDxt5(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    return EncodeEach(ReferenceEncodeBlockDxt5, blocks, in, 4);
}

HRESULT EncodeBlockGroupDxt5(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    return EncodeEach(ReferenceEncodeBlockDxt5, blocks, in, int(count));
}

bool DxtEncodesEightLanesWide() {
    return false;
}

#endif

using dxt_basics::Premultiply;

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
// Premultiplied copies of up to eight blocks, and pointers to them.
struct PremultipliedBlocks {
    FloatPixel pixels[8][16];
    const FloatPixel* blocks[8];

    PremultipliedBlocks(const FloatPixel* const in[], UINT count) {
        for (UINT i = 0; i < count; ++i) {
            Premultiply(in[i], pixels[i]);
            blocks[i] = pixels[i];
        }
    }
};
} // namespace

HRESULT EncodeBlocksDxt2(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    const PremultipliedBlocks premultiplied(in, 4);
    return EncodeBlocksDxt3(blocks, premultiplied.blocks);
}

HRESULT EncodeBlocksDxt4(BYTE* const blocks[4], const FloatPixel* const in[4]) {
    const PremultipliedBlocks premultiplied(in, 4);
    return EncodeBlocksDxt5(blocks, premultiplied.blocks);
}

HRESULT EncodeBlockGroupDxt2(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    for (UINT first = 0; first < count; first += 8) {
        const UINT n = std::min<UINT>(8, count - first);
        const PremultipliedBlocks premultiplied(in + first, n);
        EncodeBlockGroupDxt3(blocks + first, premultiplied.blocks, n);
    }
    return S_OK;
}

HRESULT EncodeBlockGroupDxt4(BYTE* const blocks[], const FloatPixel* const in[], UINT count) {
    for (UINT first = 0; first < count; first += 8) {
        const UINT n = std::min<UINT>(8, count - first);
        const PremultipliedBlocks premultiplied(in + first, n);
        EncodeBlockGroupDxt5(blocks + first, premultiplied.blocks, n);
    }
    return S_OK;
}
