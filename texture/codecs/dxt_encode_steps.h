// The steps that the one-block encoder (dxt_encode.cpp) and the four-block encoder
// (dxt_encode_four.cpp) share: the weights, the stored texels and the endpoint fits. Internal to
// the two encoders; both exist only where floats are single precision and SSE2 is at hand.
#pragma once

#include <cfloat>

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include "texture/codecs/dxt_block.h"
#include "texture/codecs/dxt_encode_basics.h"

#include <cstdint>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace dxt_encode_steps {

using namespace dxt_basics;

// TruncateToInteger, four at once: the same limits, NaN to the lower one.
inline __m128i Truncate4(__m128 x) {
    const float limit = 1073741824.0f;
    x = _mm_max_ps(x, _mm_set1_ps(-limit));
    x = _mm_min_ps(x, _mm_set1_ps(limit));
    return _mm_cvttps_epi32(x);
}

// The pre-quantized texels, also as channel planes for the four-wide steps.
struct Texels {
    Vec3 t[16];
    alignas(16) float plane[3][16];
};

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

struct AlphaFit {
    bool sixValues;
    float table[8];
};

// The stored index of each palette entry, in the four- and the three-colour mode.
inline constexpr unsigned kFourIndex[4] = {0, 2, 3, 1};
inline constexpr unsigned kThreeIndex[4] = {0, 2, 1, 0};

// The endpoints and palette; false when the block is one colour and already stored whole.
bool FitColors(BYTE* out, const Texels& texels, bool threeColors, ColorFit& fit);
// The part of FitColors after the endpoints a and b are found.
bool FinishColors(BYTE* out, const Vec3& a, const Vec3& b, bool threeColors, ColorFit& fit);

// The two stored alphas; false when the block is finished (one alpha throughout).
bool FitAlphas(BYTE* out, const float values[16], AlphaFit& fit);
// The part of FitAlphas after the endpoints lo <= hi are fitted and limited to 0 .. 1; smallest is
// the least quantized alpha (1 or more: the block is finished).
bool FinishAlphas(BYTE* out, float smallest, bool sixValues, float lo, float hi, AlphaFit& fit);

// Blocks side by side, one per vector lane (dxt_encode_lanes.h): the interpolated alphas into
// alphaOut[i] where alphaOut is given, then the colours into colorOut[i] of the pending blocks
// (threeColors per block). EncodeEight needs AVX2 (EightLanesAvailable()).
void EncodeFour(BYTE* const alphaOut[4], BYTE* const colorOut[4], const FloatPixel* const in[4],
                const bool threeColors[4], const bool pending[4]);
void EncodeEight(BYTE* const alphaOut[8], BYTE* const colorOut[8], const FloatPixel* const in[8],
                 const bool threeColors[8], const bool pending[8]);
bool EightLanesAvailable();

} // namespace dxt_encode_steps

#endif
