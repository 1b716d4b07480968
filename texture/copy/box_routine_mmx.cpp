// The MMX box routine for 32-bit pixels: two destination pixels per step in 16-bit lanes. The
// only file compiled with MMX enabled; the selector calls it only where the processor has MMX.
#include "texture/copy/box_routines.h"

#if defined(__i386__) || defined(__x86_64__)

#include <mmintrin.h>

#include <cstring>

namespace {
__attribute__((target("mmx"))) HRESULT MmxBox(BYTE* dest, const BYTE* source, UINT sourceWidth,
                                              UINT sourceHeight, UINT sourcePitch, UINT destPitch) {
    if (sourceWidth % 4 != 0) {
        return PlainBoxRoutine(D3DFMT_A8R8G8B8)(dest, source, sourceWidth, sourceHeight,
                                                sourcePitch, destPitch);
    }
    const __m64 zero = _mm_setzero_si64();
    const __m64 two = _mm_set1_pi16(2);
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < sourceWidth; i += 4) {
            // Four source pixels of each row: the left pair makes one destination pixel, the
            // right pair the next.
            __m64 a0, a1, b0, b1;
            std::memcpy(&a0, row0 + 4 * i, 8);
            std::memcpy(&a1, row0 + 4 * i + 8, 8);
            std::memcpy(&b0, row1 + 4 * i, 8);
            std::memcpy(&b1, row1 + 4 * i + 8, 8);
            __m64 left = _mm_add_pi16(_mm_unpacklo_pi8(a0, zero), _mm_unpackhi_pi8(a0, zero));
            left = _mm_add_pi16(left, _mm_unpacklo_pi8(b0, zero));
            left = _mm_add_pi16(left, _mm_unpackhi_pi8(b0, zero));
            __m64 right = _mm_add_pi16(_mm_unpacklo_pi8(a1, zero), _mm_unpackhi_pi8(a1, zero));
            right = _mm_add_pi16(right, _mm_unpacklo_pi8(b1, zero));
            right = _mm_add_pi16(right, _mm_unpackhi_pi8(b1, zero));
            left = _mm_srli_pi16(_mm_add_pi16(left, two), 2);
            right = _mm_srli_pi16(_mm_add_pi16(right, two), 2);
            const __m64 packed = _mm_packs_pu16(left, right);
            std::memcpy(out + 2 * i, &packed, 8);
        }
    }
    _mm_empty();
    return S_OK;
}
} // namespace

BoxRoutine MmxBoxRoutine() {
    return MmxBox;
}

#else

BoxRoutine MmxBoxRoutine() {
    return nullptr;
}

#endif
