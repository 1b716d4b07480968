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
    static constexpr UINT kPixels = 8;

    static Vector Load(const BYTE* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p));
    }
    static void Store(BYTE* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<Vector*>(p), v); }
    static Vector Avg(Vector x, Vector y) { return _mm256_avg_epu8(x, y); }
    static Vector Xor(Vector x, Vector y) { return _mm256_xor_si256(x, y); }
    static Vector And(Vector x, Vector y) { return _mm256_and_si256(x, y); }
    static Vector AndNot(Vector x, Vector y) { return _mm256_andnot_si256(x, y); }
    static Vector Sub(Vector x, Vector y) { return _mm256_sub_epi8(x, y); }
    static Vector Add(Vector x, Vector y) { return _mm256_add_epi8(x, y); }
    static Vector One() { return _mm256_set1_epi8(1); }
    // The shuffle works within each 128-bit half, so of two vectors of eight it gives the even
    // pixels as the 64-bit pairs 0-2, 8-10, 4-6, 12-14 (odd: 1-3, 9-11, 5-7, 13-15) ...
    static Vector EvenPixels(Vector first, Vector second) {
        return _mm256_castps_si256(_mm256_shuffle_ps(
            _mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    static Vector OddPixels(Vector first, Vector second) {
        return _mm256_castps_si256(_mm256_shuffle_ps(
            _mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
    }
    // ... which the middle pairs' exchange puts in order.
    static Vector InOrder(Vector v) { return _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0)); }
};
} // namespace

BoxRoutine Avx2BoxRoutine() {
    return BoxInByteLanes<Avx2Ops>;
}

#else

BoxRoutine Avx2BoxRoutine() {
    return nullptr;
}

#endif
