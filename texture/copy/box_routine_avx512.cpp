// The AVX-512 box routine for 32-bit pixels: sixteen destination pixels per step in byte lanes,
// the bytes of the SSE2 and AVX2 routines. This file alone is compiled for AVX-512 F and BW; the
// selector calls it only where HasAvx512Bw().
#include "texture/copy/box_routines.h"

#if defined(__i386__) || defined(__x86_64__)

#include "texture/copy/box_mean_bytes.h"

#include <immintrin.h>

namespace {
struct Avx512Ops {
    using Vector = __m512i;
    static constexpr UINT kPixels = 16;

    static Vector Load(const BYTE* p) { return _mm512_loadu_si512(p); }
    static void Store(BYTE* p, Vector v) { _mm512_storeu_si512(p, v); }
    static Vector Avg(Vector x, Vector y) { return _mm512_avg_epu8(x, y); }
    static Vector Xor(Vector x, Vector y) { return _mm512_xor_si512(x, y); }
    static Vector And(Vector x, Vector y) { return _mm512_and_si512(x, y); }
    // The zero-masked form: the plain one starts from an undefined vector, which GCC 12's
    // headers make a false uninitialized-use warning of.
    static Vector AndNot(Vector x, Vector y) {
        return _mm512_maskz_andnot_epi32(__mmask16(0xFFFF), x, y);
    }
    static Vector Sub(Vector x, Vector y) { return _mm512_sub_epi8(x, y); }
    static Vector Add(Vector x, Vector y) { return _mm512_add_epi8(x, y); }
    static Vector One() { return _mm512_set1_epi8(1); }
    // Pixels 0, 2, ..., 30 and 1, 3, ..., 31 of two vectors of sixteen, in order: one permute
    // across both.
    static Vector EvenPixels(Vector first, Vector second) {
        const Vector even =
            _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        return _mm512_permutex2var_epi32(first, even, second);
    }
    static Vector OddPixels(Vector first, Vector second) {
        const Vector odd =
            _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        return _mm512_permutex2var_epi32(first, odd, second);
    }
    static Vector InOrder(Vector v) { return v; }
};
} // namespace

BoxRoutine Avx512BoxRoutine() {
    return BoxInByteLanes<Avx512Ops>;
}

#else

BoxRoutine Avx512BoxRoutine() {
    return nullptr;
}

#endif
