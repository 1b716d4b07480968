// The SSE-register implementations shared by the SSE and SSE2 families, written once over an
// instruction-set policy that supplies the lane shuffles: SSE moves lanes with shufps, SSE2 with
// pshufd. Each operation keeps the portable code's order of operations, so with IEEE single
// arithmetic (which SSE is) it rounds the same way; the differences that remain come from the
// portable code running in x87 extended precision on 32-bit x86.
//
// Everything here has internal linkage on purpose: the header is compiled once with -msse and
// once with -msse2, and the two copies must never be merged by the linker.
#pragma once

#include "math/math_table.h"
#include "math/normalize_rule.h"

#include <cmath>
#include <xmmintrin.h>

namespace mathlib {
namespace {

// _MM_SHUFFLE order: lane d is the lowest.
#define QUENBREL_LANES(a, b, c, d) _MM_SHUFFLE(d, c, b, a)

// Every kernel is a static member, so one instantiation per instruction-set policy gives a full
// family of entry points. Isa must supply a Shuffle template taking a shuffle immediate. Vectors
// enter through the Load helpers, which zero the unused lanes. They leave through Store or a full
// unaligned store. The shared Transform, SumLanes and Normalize steps sit under all of the public
// WINAPI functions.
template <class Isa> struct SimdKernels {
    template <int a, int b, int c, int d> static __m128 Lanes(__m128 v) {
        // Lanes<a, b, c, d> puts source lane a in result lane 0, b in lane 1, and so on. For
        // example, Lanes<1, 2, 0, 3>(x, y, z, w) gives (y, z, x, w).
        return Isa::template Shuffle<QUENBREL_LANES(a, b, c, d)>(v);
    }
    template <int i> static __m128 Splat(__m128 v) { return Lanes<i, i, i, i>(v); }

    // Reads exactly two floats and zeroes lanes 2 and 3. A two-float source is never read past its
    // end, and the zero lanes add nothing to sums or lengths.
    static __m128 Load2(const float* p) { return _mm_set_ps(0.0f, 0.0f, p[1], p[0]); }
    static __m128 Load3(const float* p) { return _mm_set_ps(0.0f, p[2], p[1], p[0]); }
    // Three floats plus a caller-chosen w in lane 3. Passing w = 1 makes the matrix's fourth row
    // (the translation) count in Transform.
    static __m128 Load3W(const float* p, float w) { return _mm_set_ps(w, p[2], p[1], p[0]); }
    static __m128 Load4(const float* p) { return _mm_loadu_ps(p); }
    // Goes through a four-float buffer and copies only n lanes, so a 2- or 3-float destination is
    // not written past its end.
    static void Store(float* out, __m128 v, int n) {
        float lanes[4];
        _mm_storeu_ps(lanes, v);
        for (int i = 0; i < n; ++i) {
            out[i] = lanes[i];
        }
    }
    static float Lane0(__m128 v) { return _mm_cvtss_f32(v); }

    // ((x m0 + y m1) + z m2) + w m3, the rows of m weighted by the lanes of v.
    static __m128 Transform(__m128 v, const D3DXMATRIX* m) {
        // Each row is loaded unaligned, so the matrix needs no 16-byte alignment. The adds are
        // chained left to right to keep the portable code's rounding order.
        __m128 r = _mm_mul_ps(Splat<0>(v), _mm_loadu_ps(m->m[0]));
        r = _mm_add_ps(r, _mm_mul_ps(Splat<1>(v), _mm_loadu_ps(m->m[1])));
        r = _mm_add_ps(r, _mm_mul_ps(Splat<2>(v), _mm_loadu_ps(m->m[2])));
        return _mm_add_ps(r, _mm_mul_ps(Splat<3>(v), _mm_loadu_ps(m->m[3])));
    }

    // Lanes 0 + 1 + 2 + 3 in that order, in lane 0.
    static __m128 SumLanes(__m128 v) {
        // _mm_add_ss only adds lane 0. The other lanes of the result keep v's lanes 1 to 3 and
        // mean nothing to callers, who read lane 0 or splat it.
        __m128 s = _mm_add_ss(v, Splat<1>(v));
        s = _mm_add_ss(s, Splat<2>(v));
        return _mm_add_ss(s, Splat<3>(v));
    }

    // The normalisation rule on the first n lanes (the others must be 0).
    static void Normalize(float* out, __m128 v, int n) {
        // A lane above n that is not zero would add to the squared length, which is why the
        // precondition exists. Every Load helper used here satisfies it.
        __m128 squared = SumLanes(_mm_mul_ps(v, v));
        switch (ClassifySquaredLength(Lane0(squared))) {
        case NormalizeCase::Copy:
            break;
        case NormalizeCase::Zero:
            v = _mm_setzero_ps();
            break;
        case NormalizeCase::Scale: {
            // An exact square root and division rather than a reciprocal-square-root estimate,
            // keeping IEEE rounding. For example, (3, 4) has squared length 25; if that is classed
            // as Scale, inverse is 1 / 5 = 0.2 and the result is (0.6, 0.8).
            __m128 inverse = _mm_div_ss(_mm_set_ss(1.0f), _mm_sqrt_ss(squared));
            v = _mm_mul_ps(v, Splat<0>(inverse));
            break;
        }
        }
        Store(out, v, n);
    }

    static __m128 TransformCoord(__m128 v, const D3DXMATRIX* m) {
        __m128 r = Transform(v, m);
        // All four lanes are divided by the transformed w, so lane 3 becomes w / w. The callers
        // store only 2 or 3 lanes and drop it.
        __m128 inverseW = _mm_div_ps(_mm_set1_ps(1.0f), Splat<3>(r));
        return _mm_mul_ps(r, inverseW);
    }

    static __m128 Hermite(__m128 v1, __m128 t1, __m128 v2, __m128 t2, float s) {
        // The four Hermite basis weights are computed once in scalar and broadcast. At s = 0 they
        // are (1, 0, 0, 0), returning v1. At s = 1 they are (0, 0, 1, 0), returning v2.
        float s2 = s * s;
        float s3 = s2 * s;
        __m128 h1 = _mm_set1_ps(2.0f * s3 - 3.0f * s2 + 1.0f);
        __m128 h2 = _mm_set1_ps(s3 - 2.0f * s2 + s);
        __m128 h3 = _mm_set1_ps(-2.0f * s3 + 3.0f * s2);
        __m128 h4 = _mm_set1_ps(s3 - s2);
        __m128 r = _mm_add_ps(_mm_mul_ps(h1, v1), _mm_mul_ps(h2, t1));
        r = _mm_add_ps(r, _mm_mul_ps(h3, v2));
        return _mm_add_ps(r, _mm_mul_ps(h4, t2));
    }

    static __m128 CatmullRom(__m128 v0, __m128 v1, __m128 v2, __m128 v3, float s) {
        // 0.5 (2 v1 + (v2 - v0) s + (2 v0 - 5 v1 + 4 v2 - v3) s^2 + (3 v1 - v0 - 3 v2 + v3) s^3),
        // built term by term in that order. At s = 0 it gives v1. At s = 1 the v0, v1 and v3
        // coefficients cancel and it gives v2.
        const __m128 two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
        float s2f = s * s;
        __m128 sv = _mm_set1_ps(s), s2 = _mm_set1_ps(s2f), s3 = _mm_set1_ps(s2f * s);
        __m128 a = _mm_mul_ps(two, v1);
        __m128 b = _mm_mul_ps(_mm_sub_ps(v2, v0), sv);
        __m128 c = _mm_sub_ps(_mm_mul_ps(two, v0), _mm_mul_ps(_mm_set1_ps(5.0f), v1));
        c = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(4.0f), v2));
        c = _mm_mul_ps(_mm_sub_ps(c, v3), s2);
        __m128 d = _mm_sub_ps(_mm_mul_ps(three, v1), v0);
        d = _mm_sub_ps(d, _mm_mul_ps(three, v2));
        d = _mm_mul_ps(_mm_add_ps(d, v3), s3);
        __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(a, b), c), d);
        return _mm_mul_ps(_mm_set1_ps(0.5f), sum);
    }

    static __m128 BaryCentric(__m128 v1, __m128 v2, __m128 v3, float f, float g) {
        // v1 + f (v2 - v1) + g (v3 - v1). For example, f = 1 and g = 0 returns v2, while f = g = 0
        // returns v1.
        __m128 r = _mm_add_ps(v1, _mm_mul_ps(_mm_set1_ps(f), _mm_sub_ps(v2, v1)));
        return _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(g), _mm_sub_ps(v3, v1)));
    }

    // (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x, 0)
    static __m128 Cross3(__m128 a, __m128 b) {
        // With both inputs from Load3, lane 3 is a.w b.w - a.w b.w = 0. Normalize, which needs
        // zero unused lanes, can therefore take the cross product directly.
        __m128 l = _mm_mul_ps(Lanes<1, 2, 0, 3>(a), Lanes<2, 0, 1, 3>(b));
        __m128 r = _mm_mul_ps(Lanes<2, 0, 1, 3>(a), Lanes<1, 2, 0, 3>(b));
        return _mm_sub_ps(l, r);
    }

    // The 2 x 2 minors of rows r and s for the column pairs 01, 02, 03, 12 (first) and 13, 23.
    static void PairMinors(const D3DXMATRIX* m, int r, int s, float minors[6]) {
        __m128 rr = _mm_loadu_ps(m->m[r]);
        __m128 ss = _mm_loadu_ps(m->m[s]);
        // first = (r0 s1 - r1 s0, r0 s2 - r2 s0, r0 s3 - r3 s0, r1 s2 - r2 s1). second holds r1 s3
        // - r3 s1 and r2 s3 - r3 s2 in lanes 0 and 1; its lanes 2 and 3 repeat them and are
        // dropped.
        __m128 first = _mm_sub_ps(_mm_mul_ps(Lanes<0, 0, 0, 1>(rr), Lanes<1, 2, 3, 2>(ss)),
                                  _mm_mul_ps(Lanes<1, 2, 3, 2>(rr), Lanes<0, 0, 0, 1>(ss)));
        __m128 second = _mm_sub_ps(_mm_mul_ps(Lanes<1, 2, 1, 2>(rr), Lanes<3, 3, 3, 3>(ss)),
                                   _mm_mul_ps(Lanes<3, 3, 3, 3>(rr), Lanes<1, 2, 1, 2>(ss)));
        float lanes[4];
        // The four-lane store fills minors[0..3] only. The two remaining minors come from the
        // buffer, so nothing is written past minors[5].
        _mm_storeu_ps(minors, first);
        _mm_storeu_ps(lanes, second);
        minors[4] = lanes[0];
        minors[5] = lanes[1];
    }

    static float Determinant(const float* hi, const float* lo) {
        // Laplace expansion by complementary minors: each minor of rows 0 and 1 (hi) is paired
        // with the minor of rows 2 and 3 (lo) on the other two columns, with signs + - + + - +.
        // For the identity, hi[0] = lo[5] = 1 and all other minors are 0, so the result is 1.
        return hi[0] * lo[5] - hi[1] * lo[4] + hi[2] * lo[3] + hi[3] * lo[2] - hi[4] * lo[1] +
               hi[5] * lo[0];
    }

    // (lo[k], lo[k], hi[k], hi[k])
    static __m128 MinorPair(const float* lo, const float* hi, int k) {
        return _mm_set_ps(hi[k], hi[k], lo[k], lo[k]);
    }

    static D3DXVECTOR4* WINAPI Vec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v,
                                             const D3DXMATRIX* m) {
        // Built directly as (x, y, 0, 1), so only two floats are read from v and the translation
        // row counts. The full four-lane result is written to the 4-vector out.
        __m128 p = _mm_set_ps(1.0f, 0.0f, v->y, v->x);
        _mm_storeu_ps(&out->x, Transform(p, m));
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v,
                                             const D3DXMATRIX* m) {
        _mm_storeu_ps(&out->x, Transform(Load3W(&v->x, 1.0f), m));
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v,
                                             const D3DXMATRIX* m) {
        _mm_storeu_ps(&out->x, Transform(Load4(&v->x), m));
        return out;
    }

    static D3DXMATRIX* WINAPI MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1,
                                             const D3DXMATRIX* m2) {
        // All four rows of m1 times m2 are finished before anything is stored. out may therefore
        // be the same matrix as m1 or m2.
        __m128 r0 = Transform(_mm_loadu_ps(m1->m[0]), m2);
        __m128 r1 = Transform(_mm_loadu_ps(m1->m[1]), m2);
        __m128 r2 = Transform(_mm_loadu_ps(m1->m[2]), m2);
        __m128 r3 = Transform(_mm_loadu_ps(m1->m[3]), m2);
        _mm_storeu_ps(out->m[0], r0);
        _mm_storeu_ps(out->m[1], r1);
        _mm_storeu_ps(out->m[2], r2);
        _mm_storeu_ps(out->m[3], r3);
        return out;
    }

    static D3DXMATRIX* WINAPI MatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1,
                                                      const D3DXMATRIX* m2) {
        __m128 r0 = Transform(_mm_loadu_ps(m1->m[0]), m2);
        __m128 r1 = Transform(_mm_loadu_ps(m1->m[1]), m2);
        __m128 r2 = Transform(_mm_loadu_ps(m1->m[2]), m2);
        __m128 r3 = Transform(_mm_loadu_ps(m1->m[3]), m2);
        // The transpose of the product, done on the four result rows in registers before storing,
        // so the same aliasing holds as for MatrixMultiply.
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(out->m[0], r0);
        _mm_storeu_ps(out->m[1], r1);
        _mm_storeu_ps(out->m[2], r2);
        _mm_storeu_ps(out->m[3], r3);
        return out;
    }

    static D3DXVECTOR2* WINAPI Vec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                                   const D3DXMATRIX* m) {
        // Load2 leaves w = 0, so the fourth matrix row (the translation) adds nothing. Only x and
        // y are written.
        Store(&out->x, Transform(Load2(&v->x), m), 2);
        return out;
    }

    static D3DXVECTOR3* WINAPI Vec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                   const D3DXMATRIX* m) {
        Store(&out->x, Transform(Load3(&v->x), m), 3);
        return out;
    }

    static D3DXVECTOR2* WINAPI Vec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                                  const D3DXMATRIX* m) {
        __m128 p = _mm_set_ps(1.0f, 0.0f, v->y, v->x);
        // The point is (x, y, 0, 1), so translation applies, and the result is divided by its
        // transformed w before x and y are stored.
        Store(&out->x, TransformCoord(p, m), 2);
        return out;
    }

    static D3DXVECTOR3* WINAPI Vec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                  const D3DXMATRIX* m) {
        Store(&out->x, TransformCoord(Load3W(&v->x, 1.0f), m), 3);
        return out;
    }

    static D3DXVECTOR2* WINAPI Vec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
        // Load2 and Load3 zero the lanes above n, as Normalize requires.
        Normalize(&out->x, Load2(&v->x), 2);
        return out;
    }

    static D3DXVECTOR3* WINAPI Vec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
        Normalize(&out->x, Load3(&v->x), 3);
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
        Normalize(&out->x, Load4(&v->x), 4);
        return out;
    }

    static D3DXQUATERNION* WINAPI QuaternionNormalize(D3DXQUATERNION* out,
                                                      const D3DXQUATERNION* q) {
        Normalize(&out->x, Load4(&q->x), 4);
        return out;
    }

    static FLOAT WINAPI MatrixDeterminant(const D3DXMATRIX* m) {
        float lo[6], hi[6];
        // lo holds the minors of rows 2 and 3, hi those of rows 0 and 1. Determinant expects them
        // in that roles.
        PairMinors(m, 2, 3, lo);
        PairMinors(m, 0, 1, hi);
        return Determinant(hi, lo);
    }

    // Adjugate rows as weighted sums of the permuted columns (a1k, a0k, a3k, a2k).
    static D3DXMATRIX* WINAPI MatrixInverse(D3DXMATRIX* out, FLOAT* determinant,
                                            const D3DXMATRIX* m) {
        float lo[6], hi[6];
        PairMinors(m, 2, 3, lo);
        PairMinors(m, 0, 1, hi);
        float det = Determinant(hi, lo);
        // The determinant is reported before the zero test, so a caller learns it even when no
        // inverse is written.
        if (determinant) {
            *determinant = det;
        }
        // An exactly zero determinant returns null and leaves out untouched. Any nonzero value,
        // however small, goes on to the division below.
        if (det == 0.0f) {
            return nullptr;
        }
        __m128 r0 = _mm_loadu_ps(m->m[0]), r1 = _mm_loadu_ps(m->m[1]);
        __m128 r2 = _mm_loadu_ps(m->m[2]), r3 = _mm_loadu_ps(m->m[3]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // now r_k = column k
        // After the transpose each column k is swapped pairwise into (a1k, a0k, a3k, a2k). The
        // lane pairs 0 and 1 and 2 and 3 can then be weighted by the lo and hi minors that
        // MinorPair spreads the same way.
        __m128 c0 = Lanes<1, 0, 3, 2>(r0), c1 = Lanes<1, 0, 3, 2>(r1);
        __m128 c2 = Lanes<1, 0, 3, 2>(r2), c3 = Lanes<1, 0, 3, 2>(r3);
        const __m128 plusFirst = _mm_set_ps(-1.0f, 1.0f, -1.0f, 1.0f);
        const __m128 minusFirst = _mm_set_ps(1.0f, -1.0f, 1.0f, -1.0f);
        // Each row is a 3 x 3 cofactor expansion per lane, a x minor - b x minor + c x minor.
        // Lanes 0 and 1 use the minors of rows 2 and 3, lanes 2 and 3 those of rows 0 and 1. The
        // alternating sign vector turns the results into adjugate entries.
        auto row = [&](__m128 a, int ka, __m128 b, int kb, __m128 c, int kc, __m128 sign) {
            __m128 r = _mm_sub_ps(_mm_mul_ps(a, MinorPair(lo, hi, ka)),
                                  _mm_mul_ps(b, MinorPair(lo, hi, kb)));
            r = _mm_add_ps(r, _mm_mul_ps(c, MinorPair(lo, hi, kc)));
            return _mm_mul_ps(r, sign);
        };
        // Lane 0 of a0 is a11 (a22 a33 - a23 a32) - a12 (a21 a33 - a23 a31) + a13 (a21 a32 - a22
        // a31), the cofactor of element 00.
        __m128 a0 = row(c1, 5, c2, 4, c3, 3, plusFirst);
        __m128 a1 = row(c0, 5, c2, 2, c3, 1, minusFirst);
        __m128 a2 = row(c0, 4, c1, 2, c3, 0, plusFirst);
        __m128 a3 = row(c0, 3, c1, 1, c2, 0, minusFirst);
        // One division, then four multiplies. For the identity, det = 1 and out comes back as the
        // identity.
        __m128 inverseDet = _mm_set1_ps(1.0f / det);
        _mm_storeu_ps(out->m[0], _mm_mul_ps(a0, inverseDet));
        _mm_storeu_ps(out->m[1], _mm_mul_ps(a1, inverseDet));
        _mm_storeu_ps(out->m[2], _mm_mul_ps(a2, inverseDet));
        _mm_storeu_ps(out->m[3], _mm_mul_ps(a3, inverseDet));
        return out;
    }

    static D3DXPLANE* WINAPI PlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1,
                                             const D3DXVECTOR3* v2, const D3DXVECTOR3* v3) {
        __m128 p1 = Load3(&v1->x);
        // The normal is the cross of the two edges from v1. Its lane 3 is 0 because every point
        // came through Load3, as Normalize requires.
        __m128 cross = Cross3(_mm_sub_ps(Load3(&v2->x), p1), _mm_sub_ps(Load3(&v3->x), p1));
        float n[3];
        Normalize(n, cross, 3);
        float p[3] = {v1->x, v1->y, v1->z};
        *out = D3DXPLANE(n[0], n[1], n[2], -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]));
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1,
                                         const D3DXVECTOR4* v2, const D3DXVECTOR4* v3) {
        __m128 b = Load4(&v2->x), c = Load4(&v3->x);
        // (a, b, c, d) and (e, f) of the 2 x 2 minors of v2 and v3.
        __m128 abcd = _mm_sub_ps(_mm_mul_ps(Lanes<0, 0, 0, 1>(b), Lanes<1, 2, 3, 2>(c)),
                                 _mm_mul_ps(Lanes<1, 2, 3, 2>(b), Lanes<0, 0, 0, 1>(c)));
        __m128 ef = _mm_sub_ps(_mm_mul_ps(Lanes<1, 2, 1, 2>(b), Lanes<3, 3, 3, 3>(c)),
                               _mm_mul_ps(Lanes<3, 3, 3, 3>(b), Lanes<1, 2, 1, 2>(c)));
        float k[4], l[4];
        _mm_storeu_ps(k, abcd);
        _mm_storeu_ps(l, ef);
        // The components are sums of three products of v1 with the minors, as in the portable
        // code: lanes (y, x, x, x) (f, f, e, d), (z, z, y, y) (e, c, c, b), (w, w, w, z) (d, b,
        // a, a).
        __m128 a1 = Load4(&v1->x);
        // Each _mm_set_ps lists its lanes high to low. t1 is therefore (y f, x f, x e, x d),
        // matching the (y, x, x, x)(f, f, e, d) pairing above.
        __m128 t1 = _mm_mul_ps(Lanes<1, 0, 0, 0>(a1), _mm_set_ps(k[3], l[0], l[1], l[1]));
        __m128 t2 = _mm_mul_ps(Lanes<2, 2, 1, 1>(a1), _mm_set_ps(k[1], k[2], k[2], l[0]));
        __m128 t3 = _mm_mul_ps(Lanes<3, 3, 3, 2>(a1), _mm_set_ps(k[0], k[0], k[1], k[3]));
        __m128 r = _mm_add_ps(_mm_sub_ps(t1, t2), t3);
        // The sign vector is (+, -, +, -) from lane 0 up.
        _mm_storeu_ps(&out->x, _mm_mul_ps(r, _mm_set_ps(-1.0f, 1.0f, -1.0f, 1.0f)));
        return out;
    }

    static D3DXVECTOR2* WINAPI Vec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1,
                                           const D3DXVECTOR2* t1, const D3DXVECTOR2* v2,
                                           const D3DXVECTOR2* t2, FLOAT s) {
        Store(&out->x, Hermite(Load2(&v1->x), Load2(&t1->x), Load2(&v2->x), Load2(&t2->x), s), 2);
        return out;
    }

    static D3DXVECTOR3* WINAPI Vec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1,
                                           const D3DXVECTOR3* t1, const D3DXVECTOR3* v2,
                                           const D3DXVECTOR3* t2, FLOAT s) {
        Store(&out->x, Hermite(Load3(&v1->x), Load3(&t1->x), Load3(&v2->x), Load3(&t2->x), s), 3);
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1,
                                           const D3DXVECTOR4* t1, const D3DXVECTOR4* v2,
                                           const D3DXVECTOR4* t2, FLOAT s) {
        Store(&out->x, Hermite(Load4(&v1->x), Load4(&t1->x), Load4(&v2->x), Load4(&t2->x), s), 4);
        return out;
    }

    static D3DXVECTOR2* WINAPI Vec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0,
                                              const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                              const D3DXVECTOR2* v3, FLOAT s) {
        Store(&out->x, CatmullRom(Load2(&v0->x), Load2(&v1->x), Load2(&v2->x), Load2(&v3->x), s),
              2);
        return out;
    }

    static D3DXVECTOR3* WINAPI Vec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0,
                                              const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                              const D3DXVECTOR3* v3, FLOAT s) {
        Store(&out->x, CatmullRom(Load3(&v0->x), Load3(&v1->x), Load3(&v2->x), Load3(&v3->x), s),
              3);
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0,
                                              const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                              const D3DXVECTOR4* v3, FLOAT s) {
        Store(&out->x, CatmullRom(Load4(&v0->x), Load4(&v1->x), Load4(&v2->x), Load4(&v3->x), s),
              4);
        return out;
    }

    static D3DXVECTOR2* WINAPI Vec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1,
                                               const D3DXVECTOR2* v2, const D3DXVECTOR2* v3,
                                               FLOAT f, FLOAT g) {
        Store(&out->x, BaryCentric(Load2(&v1->x), Load2(&v2->x), Load2(&v3->x), f, g), 2);
        return out;
    }

    static D3DXVECTOR3* WINAPI Vec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1,
                                               const D3DXVECTOR3* v2, const D3DXVECTOR3* v3,
                                               FLOAT f, FLOAT g) {
        Store(&out->x, BaryCentric(Load3(&v1->x), Load3(&v2->x), Load3(&v3->x), f, g), 3);
        return out;
    }

    static D3DXVECTOR4* WINAPI Vec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1,
                                               const D3DXVECTOR4* v2, const D3DXVECTOR4* v3,
                                               FLOAT f, FLOAT g) {
        Store(&out->x, BaryCentric(Load4(&v1->x), Load4(&v2->x), Load4(&v3->x), f, g), 4);
        return out;
    }

    // q2 q1 (Hamilton): w2 q1 plus the three signed, permuted products of x2, y2 and z2.
    static D3DXQUATERNION* WINAPI QuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                                     const D3DXQUATERNION* q2) {
        __m128 a = Load4(&q2->x), b = Load4(&q1->x);
        // The sign vectors read from lane 0 as (+, -, +, -), (+, +, -, -) and (-, +, +, -). The w
        // lane therefore gets w2 w1 - x2 x1 - y2 y1 - z2 z1. Two identity quaternions (0, 0, 0, 1)
        // give (0, 0, 0, 1).
        __m128 r = _mm_mul_ps(Splat<3>(a), b);
        r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(Splat<0>(a), Lanes<3, 2, 1, 0>(b)),
                                     _mm_set_ps(-1.0f, 1.0f, -1.0f, 1.0f)));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(Splat<1>(a), Lanes<2, 3, 0, 1>(b)),
                                     _mm_set_ps(-1.0f, -1.0f, 1.0f, 1.0f)));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(Splat<2>(a), Lanes<1, 0, 3, 2>(b)),
                                     _mm_set_ps(-1.0f, 1.0f, 1.0f, -1.0f)));
        _mm_storeu_ps(&out->x, r);
        return out;
    }

    static D3DXQUATERNION* WINAPI QuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
        __m128 v = Load4(&q->x);
        float squared = Lane0(SumLanes(_mm_mul_ps(v, v)));
        // The negated compare also sends NaN lengths to the zero result, not only lengths at or
        // below kSmallestNormal.
        if (!(squared > kSmallestNormal)) {
            _mm_storeu_ps(&out->x, _mm_setzero_ps());
            return out;
        }
        // The conjugate (-x, -y, -z, w) over the squared length. For example, (0, 0, 0, 2) has
        // squared length 4 and gives (0, 0, 0, 0.5).
        __m128 conjugate = _mm_mul_ps(v, _mm_set_ps(1.0f, -1.0f, -1.0f, -1.0f));
        _mm_storeu_ps(&out->x, _mm_mul_ps(conjugate, _mm_set1_ps(1.0f / squared)));
        return out;
    }

    static D3DXPLANE* WINAPI PlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
        __m128 v = Load4(&p->a);
        // d is masked out so that only (a, b, c) sets the length, but the whole plane, d included,
        // is scaled by it. For example, (0, 0, 2, 4) becomes (0, 0, 1, 2).
        __m128 normal = _mm_mul_ps(v, _mm_set_ps(0.0f, 1.0f, 1.0f, 1.0f));
        __m128 squared = SumLanes(_mm_mul_ps(normal, normal));
        if (!(Lane0(squared) > kSmallestNormal)) {
            _mm_storeu_ps(&out->a, _mm_setzero_ps());
            return out;
        }
        __m128 inverse = _mm_div_ss(_mm_set_ss(1.0f), _mm_sqrt_ss(squared));
        _mm_storeu_ps(&out->a, _mm_mul_ps(v, Splat<0>(inverse)));
        return out;
    }

    static D3DXVECTOR3* WINAPI PlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p,
                                                  const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
        __m128 start = Load3(&v1->x);
        __m128 direction = _mm_sub_ps(Load3(&v2->x), start);
        // Load3 from a gives (a, b, c, 0), so the dot products below leave d out. d is added
        // separately.
        __m128 normal = Load3(&p->a);
        float along = Lane0(SumLanes(_mm_mul_ps(normal, direction)));
        // Only an exactly zero dot (a line parallel to the plane) returns null, leaving out
        // untouched.
        if (along == 0.0f) {
            return nullptr;
        }
        // t is the fraction of v1 to v2 where the plane is met. For the plane (0, 0, 1, 0) and the
        // points (0, 0, 1) and (0, 0, -1), along = -2, t = 0.5, and the result is (0, 0, 0).
        float t = -(Lane0(SumLanes(_mm_mul_ps(normal, start))) + p->d) / along;
        Store(&out->x, _mm_add_ps(start, _mm_mul_ps(_mm_set1_ps(t), direction)), 3);
        return out;
    }

    // The same branches as the portable code: the largest term is 0.25 s, the other three come
    // from one division by s.
    static D3DXQUATERNION* WINAPI QuaternionRotationMatrix(D3DXQUATERNION* out,
                                                           const D3DXMATRIX* m) {
        float trace = m->_11 + m->_22 + m->_33;
        __m128 numerator;
        float s;
        int largest;
        if (trace > 0.0f) {
            // For the identity, trace = 3 and s = sqrt(4) x 2 = 4. The division leaves x, y and z
            // at 0, and w = 0.25 x 4 = 1.
            s = std::sqrt(trace + 1.0f) * 2.0f;
            // The numerator lane for the largest component is a 0 placeholder. It is overwritten
            // with 0.25 s after the division.
            numerator = _mm_set_ps(0.0f, m->_12 - m->_21, m->_31 - m->_13, m->_23 - m->_32);
            largest = 3;
        } else if (m->_11 > m->_22 && m->_11 > m->_33) {
            s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
            numerator = _mm_set_ps(m->_23 - m->_32, m->_13 + m->_31, m->_12 + m->_21, 0.0f);
            largest = 0;
        } else if (m->_22 > m->_33) {
            s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
            numerator = _mm_set_ps(m->_31 - m->_13, m->_23 + m->_32, 0.0f, m->_12 + m->_21);
            largest = 1;
        } else {
            s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
            numerator = _mm_set_ps(m->_12 - m->_21, 0.0f, m->_23 + m->_32, m->_13 + m->_31);
            largest = 2;
        }
        float q[4];
        _mm_storeu_ps(q, _mm_div_ps(numerator, _mm_set1_ps(s)));
        q[largest] = 0.25f * s;
        *out = D3DXQUATERNION(q[0], q[1], q[2], q[3]);
        return out;
    }

    // (cy, sy, cy, cy)(sp, cp, cp, cp)(cr, cr, sr, cr) +- (sy, cy, sy, sy)(cp, sp, sp, sp)(sr, sr,
    // cr, sr): the four terms of the yaw-pitch-roll product, lane by lane.
    static D3DXQUATERNION* WINAPI QuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw,
                                                                 FLOAT pitch, FLOAT roll) {
        float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
        float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
        float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
        // Each _mm_set_ps lists lanes high to low, so the lane order matches the comment above.
        // The sign vector from lane 0 is (+, -, -, +). All angles at 0 give (0, 0, 0, 1).
        __m128 a = _mm_mul_ps(_mm_mul_ps(_mm_set_ps(cy, cy, sy, cy), _mm_set_ps(cp, cp, cp, sp)),
                              _mm_set_ps(cr, sr, cr, cr));
        __m128 b = _mm_mul_ps(_mm_mul_ps(_mm_set_ps(sy, sy, cy, sy), _mm_set_ps(sp, sp, sp, cp)),
                              _mm_set_ps(sr, cr, sr, sr));
        __m128 r = _mm_add_ps(a, _mm_mul_ps(b, _mm_set_ps(1.0f, -1.0f, -1.0f, 1.0f)));
        _mm_storeu_ps(&out->x, r);
        return out;
    }

    // Row i = d e_i - p_i L, with the plane normalised first.
    static D3DXMATRIX* WINAPI MatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light,
                                           const D3DXPLANE* plane) {
        D3DXPLANE p;
        // If the plane normalises to zero, p and d are both 0 and every row comes out zero.
        PlaneNormalize(&p, plane);
        __m128 pv = Load4(&p.a), lv = Load4(&light->x);
        // A four-lane dot, so the plane's d is weighted by the light's w. A light with w = 0 has
        // no d term.
        float d = Lane0(SumLanes(_mm_mul_ps(pv, lv)));
        __m128 r0 = _mm_sub_ps(_mm_set_ps(0, 0, 0, d), _mm_mul_ps(Splat<0>(pv), lv));
        __m128 r1 = _mm_sub_ps(_mm_set_ps(0, 0, d, 0), _mm_mul_ps(Splat<1>(pv), lv));
        __m128 r2 = _mm_sub_ps(_mm_set_ps(0, d, 0, 0), _mm_mul_ps(Splat<2>(pv), lv));
        __m128 r3 = _mm_sub_ps(_mm_set_ps(d, 0, 0, 0), _mm_mul_ps(Splat<3>(pv), lv));
        _mm_storeu_ps(out->m[0], r0);
        _mm_storeu_ps(out->m[1], r1);
        _mm_storeu_ps(out->m[2], r2);
        _mm_storeu_ps(out->m[3], r3);
        return out;
    }

    // Row i = e_i - 2 p_i (a, b, c, 0), with the plane normalised first.
    static D3DXMATRIX* WINAPI MatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
        D3DXPLANE p;
        PlaneNormalize(&p, plane);
        __m128 pv = Load4(&p.a);
        __m128 normal = _mm_mul_ps(pv, _mm_set_ps(0.0f, 1.0f, 1.0f, 1.0f));
        // The doubling includes d, so row 3 becomes (-2 d a, -2 d b, -2 d c, 1). For the plane (0,
        // 0, 1, 0), row 2 is (0, 0, -1, 0) and the other rows are the identity, mirroring z.
        __m128 twice = _mm_mul_ps(_mm_set1_ps(2.0f), pv);
        __m128 r0 = _mm_sub_ps(_mm_set_ps(0, 0, 0, 1), _mm_mul_ps(Splat<0>(twice), normal));
        __m128 r1 = _mm_sub_ps(_mm_set_ps(0, 0, 1, 0), _mm_mul_ps(Splat<1>(twice), normal));
        __m128 r2 = _mm_sub_ps(_mm_set_ps(0, 1, 0, 0), _mm_mul_ps(Splat<2>(twice), normal));
        __m128 r3 = _mm_sub_ps(_mm_set_ps(1, 0, 0, 0), _mm_mul_ps(Splat<3>(twice), normal));
        _mm_storeu_ps(out->m[0], r0);
        _mm_storeu_ps(out->m[1], r1);
        _mm_storeu_ps(out->m[2], r2);
        _mm_storeu_ps(out->m[3], r3);
        return out;
    }

    static D3DXMATRIX* WINAPI MatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
        float c = std::cos(angle), s = std::sin(angle);
        _mm_storeu_ps(out->m[0], _mm_set_ps(0, 0, 0, 1));
        // Rows (1,0,0,0), (0,c,s,0), (0,-s,c,0) and (0,0,0,1) for row vectors. At a quarter turn,
        // (0, 1, 0) maps to (0, 0, 1).
        _mm_storeu_ps(out->m[1], _mm_set_ps(0, s, c, 0));
        _mm_storeu_ps(out->m[2], _mm_set_ps(0, c, -s, 0));
        _mm_storeu_ps(out->m[3], _mm_set_ps(1, 0, 0, 0));
        return out;
    }

    static D3DXMATRIX* WINAPI MatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
        float c = std::cos(angle), s = std::sin(angle);
        // Rows (c, 0, -s, 0), (0, 1, 0, 0), (s, 0, c, 0) and (0, 0, 0, 1), each written with
        // _mm_set_ps lanes high to low.
        _mm_storeu_ps(out->m[0], _mm_set_ps(0, -s, 0, c));
        _mm_storeu_ps(out->m[1], _mm_set_ps(0, 0, 1, 0));
        _mm_storeu_ps(out->m[2], _mm_set_ps(0, c, 0, s));
        _mm_storeu_ps(out->m[3], _mm_set_ps(1, 0, 0, 0));
        return out;
    }
};

#undef QUENBREL_LANES

} // namespace
} // namespace mathlib
