// The SSE2 box routine for 32-bit pixels: four destination pixels per step in 16-bit lanes, the
// same sums and rounding as the MMX routine, so both write the same bytes. Compiled for SSE2 in
// this file only; the selector calls it only where the processor has SSE2.
#include "texture/copy/box_routines.h"

#if defined(__i386__) || defined(__x86_64__)

#include <emmintrin.h>

namespace {
// The sum of the two pixels in each half of a row pair's 16-bit lanes: lanes 0..3 of the result
// hold the left pair's, lanes 4..7 (unused) whatever.
__attribute__((target("sse2"))) inline __m128i PairSums(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    // lo: pixels 0 and 1 of both rows; hi: pixels 2 and 3.
    const __m128i left = _mm_add_epi16(lo, _mm_srli_si128(lo, 8));
    const __m128i right = _mm_add_epi16(hi, _mm_srli_si128(hi, 8));
    return _mm_unpacklo_epi64(left, right);
}

__attribute__((target("sse2"))) HRESULT Sse2Box(BYTE* dest, const BYTE* source, UINT sourceWidth,
                                                UINT sourceHeight, UINT sourcePitch,
                                                UINT destPitch) {
    // Eight source pixels a step; the even remainder by the plain routine, which rounds alike.
    const UINT vectorWidth = sourceWidth & ~7u;
    const __m128i two = _mm_set1_epi16(2);
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < vectorWidth; i += 8) {
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 4 * i));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 4 * i + 16));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 4 * i));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 4 * i + 16));
            const __m128i first = _mm_srli_epi16(_mm_add_epi16(PairSums(a0, b0), two), 2);
            const __m128i second = _mm_srli_epi16(_mm_add_epi16(PairSums(a1, b1), two), 2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                             _mm_packus_epi16(first, second));
        }
    }
    if (vectorWidth < sourceWidth) {
        PlainBoxRoutine(D3DFMT_A8R8G8B8)(dest + 2 * vectorWidth, source + 4 * vectorWidth,
                                         sourceWidth - vectorWidth, sourceHeight, sourcePitch,
                                         destPitch);
    }
    return S_OK;
}
} // namespace

BoxRoutine Sse2BoxRoutine() {
    return Sse2Box;
}

#else

BoxRoutine Sse2BoxRoutine() {
    return nullptr;
}

#endif
