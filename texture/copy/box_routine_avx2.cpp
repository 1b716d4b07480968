// The AVX2 box routine for 32-bit pixels: eight destination pixels per step in byte lanes, the
// bytes of the SSE2 routine. This file alone is compiled for AVX2; the selector calls it only
// where the processor has AVX2 and the system saves its registers.
#include "texture/copy/box_routines.h"

#if defined(__i386__) || defined(__x86_64__)

#include "texture/copy/box_mean_bytes.h"

#include <immintrin.h>

namespace {
struct Avx2Ops {
    using Vector = __m256i;
    static __m256i Avg(__m256i x, __m256i y) { return _mm256_avg_epu8(x, y); }
    static __m256i Xor(__m256i x, __m256i y) { return _mm256_xor_si256(x, y); }
    static __m256i And(__m256i x, __m256i y) { return _mm256_and_si256(x, y); }
    static __m256i AndNot(__m256i x, __m256i y) { return _mm256_andnot_si256(x, y); }
    static __m256i Sub(__m256i x, __m256i y) { return _mm256_sub_epi8(x, y); }
    static __m256i Add(__m256i x, __m256i y) { return _mm256_add_epi8(x, y); }
    static __m256i One() { return _mm256_set1_epi8(1); }
};
using Mean = PairMean<Avx2Ops>;

// Within each 128-bit half: the even and the odd pixels of that half of both vectors, so the
// results hold pixels 0, 2, 4, 6, 8, 10, 12, 14 (odd: 1, 3, ...) in the order 0-2, 8-10, 4-6,
// 12-14 of 64-bit pairs, which the store puts right.
__m256i EvenPixels(__m256i first, __m256i second) {
    return _mm256_castps_si256(_mm256_shuffle_ps(
        _mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
}
__m256i OddPixels(__m256i first, __m256i second) {
    return _mm256_castps_si256(_mm256_shuffle_ps(
        _mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
}

HRESULT Avx2Box(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                UINT sourcePitch, UINT destPitch) {
    // Sixteen source pixels a step; the even remainder by the plain routine, which rounds alike.
    const UINT vectorWidth = sourceWidth & ~15u;
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < vectorWidth; i += 16) {
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + 4 * i));
            const __m256i a1 =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + 4 * i + 32));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + 4 * i));
            const __m256i b1 =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + 4 * i + 32));
            const Mean column0 = Mean::Of(a0, b0);
            const Mean column1 = Mean::Of(a1, b1);
            const Mean left = {EvenPixels(column0.floor, column1.floor),
                               EvenPixels(column0.low, column1.low)};
            const Mean right = {OddPixels(column0.floor, column1.floor),
                                OddPixels(column0.low, column1.low)};
            const __m256i mean = MeanOfPairMeans(left, right);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i),
                                _mm256_permute4x64_epi64(mean, _MM_SHUFFLE(3, 1, 2, 0)));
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

BoxRoutine Avx2BoxRoutine() {
    return Avx2Box;
}

#else

BoxRoutine Avx2BoxRoutine() {
    return nullptr;
}

#endif
