// Block encoding four blocks at once, one per SSE lane, byte for byte as the reference
// (dxt_encode_reference.cpp) encodes each: the lane code of dxt_encode_lanes.h on four lanes.
#include "texture/codecs/dxt_encode_alpha_lanes.h"
#include "texture/codecs/dxt_encode_color_lanes.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include <emmintrin.h>
#include <xmmintrin.h>

namespace dxt_encode_steps {
namespace {

// Four-lane type for the lane code, with one SSE instruction per operation. It provides only the
// operations used by the block-by-block fit path.
struct SseLanes {
    using F = __m128;
    using I = __m128i;
    static constexpr int kLanes = 4;
    // Without a per-lane table lookup the fit runs block by block.
    static constexpr bool kFitsInLanes = false;

    static F Zero() { return _mm_setzero_ps(); }
    static F Set(float v) { return _mm_set1_ps(v); }
    static F Load(const float* v) { return _mm_loadu_ps(v); }
    static void Store(float* out, F v) { _mm_storeu_ps(out, v); }
    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    static F And(F a, F b) { return _mm_and_ps(a, b); }
    static F AndNot(F a, F b) { return _mm_andnot_ps(a, b); }
    // The SSE compares lt, le, gt and ge are ordered, so they are false in any lane where either
    // operand is NaN.
    static F Less(F a, F b) { return _mm_cmplt_ps(a, b); }
    static F LessOrEqual(F a, F b) { return _mm_cmple_ps(a, b); }
    static F Greater(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static F GreaterOrEqual(F a, F b) { return _mm_cmpge_ps(a, b); }
    // True where either is NaN, as a != b is.
    static F NotEqual(F a, F b) { return _mm_cmpneq_ps(a, b); }
    // SSE2 has no blend instruction, so the select is built as (mask & yes) | (~mask & no). Masks
    // must be all-ones or all-zero per lane.
    static F Select(F mask, F yes, F no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    }
    static I Truncate(F x) { return Truncate4(x); }
    static F ToFloat(I v) { return _mm_cvtepi32_ps(v); }
    static I SetInt(int32_t v) { return _mm_set1_epi32(v); }
    static I LoadInt(const int32_t* v) { return _mm_loadu_si128(reinterpret_cast<const I*>(v)); }
    static void StoreInt(int32_t* out, I v) { _mm_storeu_si128(reinterpret_cast<I*>(out), v); }
    static I AddInt(I a, I b) { return _mm_add_epi32(a, b); }
    static F EqualInt(I a, I b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
    static I SelectInt(F mask, I yes, I no) {
        const I m = _mm_castps_si128(mask);
        return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
    }
};

// Each _mm_loadu_ps reads the four consecutive floats of texel t of one block, starting at r.
// Before the transpose, the variables r, g, b and a hold blocks 0 to 3.
void LoadFour(const FloatPixel* const in[4], LanePixels<SseLanes>& four) {
    for (int t = 0; t < 16; ++t) {
        __m128 r = _mm_loadu_ps(&in[0][t].r);
        __m128 g = _mm_loadu_ps(&in[1][t].r);
        __m128 b = _mm_loadu_ps(&in[2][t].r);
        __m128 a = _mm_loadu_ps(&in[3][t].r);
        // After the transpose, each register holds one channel with block i in lane i, the layout
        // LanePixels expects.
        _MM_TRANSPOSE4_PS(r, g, b, a);
        four.pixel[t][0] = r;
        four.pixel[t][1] = g;
        four.pixel[t][2] = b;
        four.pixel[t][3] = a;
    }
}

} // namespace

// alphaOut may be null; then only the colour half is encoded. Per-block mode and pending flags are
// passed through to the colour encoder.
void EncodeFour(BYTE* const alphaOut[4], BYTE* const colorOut[4], const FloatPixel* const in[4],
                const bool threeColors[4], const bool pending[4]) {
    LanePixels<SseLanes> four;
    LoadFour(in, four);
    if (alphaOut) {
        EncodeInterpolatedAlphaLanes<SseLanes>(alphaOut, four);
    }
    EncodeColorLanes<SseLanes>(colorOut, four, threeColors, pending);
}

} // namespace dxt_encode_steps

#endif
