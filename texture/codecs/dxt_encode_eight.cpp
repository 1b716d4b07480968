// Block encoding eight blocks at once, one per AVX2 lane, byte for byte as the reference
// (dxt_encode_reference.cpp) encodes each: the lane code of dxt_encode_lanes.h on eight lanes.
// Built with AVX2 enabled; the caller asks EightLanesAvailable() before calling EncodeEight.
#include "math/processor_features.h"
#include "texture/codecs/dxt_encode_alpha_lanes.h"
#include "texture/codecs/dxt_encode_color_lanes.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#if defined(__AVX2__)

#include <immintrin.h>

namespace dxt_encode_steps {
namespace {

struct AvxLanes {
    using F = __m256;
    using I = __m256i;
    static constexpr int kLanes = 8;
    static constexpr bool kFitsInLanes = true;

    static F Zero() { return _mm256_setzero_ps(); }
    static F Set(float v) { return _mm256_set1_ps(v); }
    static F Load(const float* v) { return _mm256_loadu_ps(v); }
    static void Store(float* out, F v) { _mm256_storeu_ps(out, v); }
    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    static F And(F a, F b) { return _mm256_and_ps(a, b); }
    static F Or(F a, F b) { return _mm256_or_ps(a, b); }
    static F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }
    // Ordered comparisons, false where either is NaN, as the SSE ones.
    static F Equal(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static F Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static F LessOrEqual(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static F Greater(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static F GreaterOrEqual(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    // True where either is NaN, as a != b is.
    static F NotEqual(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    static F Select(F mask, F yes, F no) { return _mm256_blendv_ps(no, yes, mask); }
    // TruncateToInteger: the same limits, NaN to the lower one (max returns its second operand
    // for NaN).
    static I Truncate(F x) {
        const float limit = 1073741824.0f;
        x = _mm256_max_ps(x, _mm256_set1_ps(-limit));
        x = _mm256_min_ps(x, _mm256_set1_ps(limit));
        return _mm256_cvttps_epi32(x);
    }
    static F ToFloat(I v) { return _mm256_cvtepi32_ps(v); }
    static I SetInt(int32_t v) { return _mm256_set1_epi32(v); }
    static I LoadInt(const int32_t* v) { return _mm256_loadu_si256(reinterpret_cast<const I*>(v)); }
    static void StoreInt(int32_t* out, I v) { _mm256_storeu_si256(reinterpret_cast<I*>(out), v); }
    static I AddInt(I a, I b) { return _mm256_add_epi32(a, b); }
    static I MaxInt(I a, I b) { return _mm256_max_epi32(a, b); }
    static I MinInt(I a, I b) { return _mm256_min_epi32(a, b); }
    static I AndInt(I a, I b) { return _mm256_and_si256(a, b); }
    static I OrInt(I a, I b) { return _mm256_or_si256(a, b); }
    static I ShiftLeft(I a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
    static I ShiftRight(I a, int n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(n)); }
    static bool Any(F mask) { return _mm256_movemask_ps(mask) != 0; }
    // table[k] in each lane, k in 0 .. 7.
    static F Choose8(const float table[8], I k) {
        return _mm256_permutevar8x32_ps(_mm256_loadu_ps(table), k);
    }
    static F EqualInt(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)); }
    static I SelectInt(F mask, I yes, I no) {
        return _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(no), _mm256_castsi256_ps(yes), mask));
    }
};

void LoadEight(const FloatPixel* const in[8], LanePixels<AvxLanes>& eight) {
    for (int t = 0; t < 16; ++t) {
        // Blocks i and i + 4 share a row: one transpose of 4 x 4 pairs in the two halves.
        __m256 r = _mm256_loadu2_m128(&in[4][t].r, &in[0][t].r);
        __m256 g = _mm256_loadu2_m128(&in[5][t].r, &in[1][t].r);
        __m256 b = _mm256_loadu2_m128(&in[6][t].r, &in[2][t].r);
        __m256 a = _mm256_loadu2_m128(&in[7][t].r, &in[3][t].r);
        const __m256 rg0 = _mm256_unpacklo_ps(r, g);
        const __m256 rg1 = _mm256_unpackhi_ps(r, g);
        const __m256 ba0 = _mm256_unpacklo_ps(b, a);
        const __m256 ba1 = _mm256_unpackhi_ps(b, a);
        r = _mm256_shuffle_ps(rg0, ba0, 0x44);
        g = _mm256_shuffle_ps(rg0, ba0, 0xEE);
        b = _mm256_shuffle_ps(rg1, ba1, 0x44);
        a = _mm256_shuffle_ps(rg1, ba1, 0xEE);
        eight.pixel[t][0] = r;
        eight.pixel[t][1] = g;
        eight.pixel[t][2] = b;
        eight.pixel[t][3] = a;
    }
}

} // namespace

void EncodeEight(BYTE* const alphaOut[8], BYTE* const colorOut[8], const FloatPixel* const in[8],
                 const bool threeColors[8], const bool pending[8]) {
    LanePixels<AvxLanes> eight;
    LoadEight(in, eight);
    if (alphaOut) {
        EncodeInterpolatedAlphaLanes<AvxLanes>(alphaOut, eight);
    }
    EncodeColorLanes<AvxLanes>(colorOut, eight, threeColors, pending);
}

bool EightLanesAvailable() {
    return HasAvx2();
}

} // namespace dxt_encode_steps

#else

namespace dxt_encode_steps {

// Built without AVX2: never taken.
void EncodeEight(BYTE* const[8], BYTE* const[8], const FloatPixel* const[8], const bool[8],
                 const bool[8]) {}

bool EightLanesAvailable() {
    return false;
}

} // namespace dxt_encode_steps

#endif
#endif
