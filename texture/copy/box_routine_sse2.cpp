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
    static constexpr UINT kPixels = 4;

    static Vector Load(const BYTE* p) {
        return _mm_loadu_si128(reinterpret_cast<const Vector*>(p));
    }
    static void Store(BYTE* p, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(p), v); }
    static Vector Avg(Vector x, Vector y) { return _mm_avg_epu8(x, y); }
    static Vector Xor(Vector x, Vector y) { return _mm_xor_si128(x, y); }
    static Vector And(Vector x, Vector y) { return _mm_and_si128(x, y); }
    static Vector AndNot(Vector x, Vector y) { return _mm_andnot_si128(x, y); }
    static Vector Sub(Vector x, Vector y) { return _mm_sub_epi8(x, y); }
    static Vector Add(Vector x, Vector y) { return _mm_add_epi8(x, y); }
    static Vector One() { return _mm_set1_epi8(1); }
    // Pixels 0, 2, 4, 6 and 1, 3, 5, 7 of two vectors of four.
    static Vector EvenPixels(Vector first, Vector second) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second),
                                               _MM_SHUFFLE(2, 0, 2, 0)));
    }
    static Vector OddPixels(Vector first, Vector second) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second),
                                               _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static Vector InOrder(Vector v) { return v; }
};
} // namespace

BoxRoutine Sse2BoxRoutine() {
    return BoxInByteLanes<Sse2Ops>;
}

#else

BoxRoutine Sse2BoxRoutine() {
    return nullptr;
}

#endif
