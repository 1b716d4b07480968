// Reads go through a table of the codec's quotients v / 255. Writes compute the codec's
// truncated value * 255 + offset in double: for values from 2^-20 up the sum is exact (at most
// 50 significant bits), below it lies between the offset and 1, so the integer part is the
// codec's in every rounding mode; truncating conversions then need no mode switch.
#include "texture/copy/argb_rows.h"

#include "texture/codecs/dither.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || (defined(__SSE2_MATH__) && defined(__SSE2__))
#include <emmintrin.h>
#define QUENBREL_ARGB_WRITES 1
#endif

namespace {
bool IsArgb(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

BYTE* Row(const SurfaceView& view, UINT y, UINT z) {
    const PixelBox& b = view.box;
    return view.bits + size_t(b.front + z) * view.slicePitch + size_t(b.top + y) * view.rowPitch +
           size_t(b.left) * 4;
}

// The field codec's read of an 8-bit field: float(v) / 255 (a quotient, not a product with a
// rounded reciprocal).
struct Quotients {
    Quotients() {
        const float divisor = 255.0f;
        for (int v = 0; v < 256; ++v) {
            value[v] = float(v) / divisor;
        }
    }
    float value[256];
};

const Quotients& Table() {
    static const Quotients table;
    return table;
}
} // namespace

bool ArgbRowsReadable(const SurfaceView& view) {
    return IsArgb(view.format) && view.colorKey == 0;
}

bool ArgbRowsWritable(const SurfaceView& view) {
#ifdef QUENBREL_ARGB_WRITES
    const bool writes = true;
#else
    const bool writes = false;
#endif
    return writes && IsArgb(view.format);
}

void ReadArgbRow(const SurfaceView& view, UINT y, UINT z, FloatPixel* out) {
    const float* q = Table().value;
    const BYTE* p = Row(view, y, z);
    const bool alpha = view.format == D3DFMT_A8R8G8B8;
    for (UINT x = 0; x < view.box.Width(); ++x, p += 4) {
        out[x] = {q[p[2]], q[p[1]], q[p[0]], alpha ? q[p[3]] : 1.0f};
    }
}

#ifdef QUENBREL_ARGB_WRITES
// One pixel's four fields, b, g, r, a in the order of the stored bytes, as 32-bit integers.
inline __m128i Fields(const FloatPixel& p, __m128d offset) {
    const __m128d scale = _mm_set1_pd(255.0);
    const __m128 bgra = _mm_setr_ps(p.b, p.g, p.r, p.a);
    const __m128d low = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(bgra), scale), offset);
    const __m128d high =
        _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(bgra, bgra)), scale), offset);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
}

void WriteArgbRow(const SurfaceView& view, UINT y, UINT z, const FloatPixel* in) {
    const float* offsets = DitherRow(view.dither, y, z);
    const __m128d offset[4] = {_mm_set1_pd(offsets[0]), _mm_set1_pd(offsets[1]),
                               _mm_set1_pd(offsets[2]), _mm_set1_pd(offsets[3])};
    // Low eight bits of each field, as the codec's mask keeps them; no X field.
    const __m128i low8 = _mm_set1_epi32(0xFF);
    const __m128i keep = _mm_set1_epi32(view.format == D3DFMT_A8R8G8B8 ? -1 : 0x00FFFFFF);
    BYTE* out = Row(view, y, z);
    const UINT width = view.box.Width();
    UINT x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i f0 = _mm_and_si128(Fields(in[x], offset[0]), low8);
        const __m128i f1 = _mm_and_si128(Fields(in[x + 1], offset[1]), low8);
        const __m128i f2 = _mm_and_si128(Fields(in[x + 2], offset[2]), low8);
        const __m128i f3 = _mm_and_si128(Fields(in[x + 3], offset[3]), low8);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(f0, f1), _mm_packs_epi32(f2, f3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4),
                         _mm_and_si128(packed, keep));
    }
    for (; x < width; ++x) {
        const __m128i f = _mm_and_si128(Fields(in[x], offset[x & 3]), low8);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(f, f), f);
        const uint32_t stored = uint32_t(_mm_cvtsi128_si32(_mm_and_si128(packed, keep)));
        std::memcpy(out + size_t(x) * 4, &stored, 4);
    }
}
#else
void WriteArgbRow(const SurfaceView&, UINT, UINT, const FloatPixel*) {}
#endif
