// The SSE2 box routine for 32-bit pixels: four destination pixels per step in byte lanes, every
// byte the rounded mean of its four source bytes, as the MMX and plain routines make it. This
// file alone is compiled for SSE2; the selector calls it only where the processor has SSE2.
#include "texture/copy/box_routines.h"

#if defined(__i386__) || defined(__x86_64__)

#include "texture/copy/box_mean_bytes.h"

#include <emmintrin.h>

namespace {
struct Sse2Ops {
    using Vector = __m128i;
    static __m128i Avg(__m128i x, __m128i y) { return _mm_avg_epu8(x, y); }
    static __m128i Xor(__m128i x, __m128i y) { return _mm_xor_si128(x, y); }
    static __m128i And(__m128i x, __m128i y) { return _mm_and_si128(x, y); }
    static __m128i AndNot(__m128i x, __m128i y) { return _mm_andnot_si128(x, y); }
    static __m128i Sub(__m128i x, __m128i y) { return _mm_sub_epi8(x, y); }
    static __m128i Add(__m128i x, __m128i y) { return _mm_add_epi8(x, y); }
    static __m128i One() { return _mm_set1_epi8(1); }
};
using Mean = PairMean<Sse2Ops>;

// The even and the odd pixels of two vectors of four: pixels 0, 2, 4, 6 and 1, 3, 5, 7.
__m128i EvenPixels(__m128i first, __m128i second) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
}
__m128i OddPixels(__m128i first, __m128i second) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
}

HRESULT Sse2Box(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                UINT sourcePitch, UINT destPitch) {
    // Eight source pixels a step; the even remainder by the plain routine, which rounds alike.
    const UINT vectorWidth = sourceWidth & ~7u;
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < vectorWidth; i += 8) {
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 4 * i));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 4 * i + 16));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 4 * i));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 4 * i + 16));
            // Each column's two rows first, then each column pair.
            const Mean column0 = Mean::Of(a0, b0);
            const Mean column1 = Mean::Of(a1, b1);
            const Mean left = {EvenPixels(column0.floor, column1.floor),
                               EvenPixels(column0.low, column1.low)};
            const Mean right = {OddPixels(column0.floor, column1.floor),
                                OddPixels(column0.low, column1.low)};
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), MeanOfPairMeans(left, right));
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
