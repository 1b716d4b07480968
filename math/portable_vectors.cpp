// Portable vector operations: transforms, normalisation, splines, the 4D cross product and the
// viewport projection. The reference that every processor family is measured against.
#include "math/math_table.h"
#include "math/normalize_rule.h"

#include <cmath>

namespace mathlib {
namespace portable {

namespace {

// Copies, zeroes or scales n floats by the normalisation rule.
void NormalizeFloats(float* out, const float* v, int n) {
    // The squared length is computed before any write, and each output element depends only on its
    // own input element. out may therefore be v itself.
    float squared = 0.0f;
    for (int i = 0; i < n; ++i) {
        squared += v[i] * v[i];
    }
    // For example, (3, 4) has squared length 25 and scales by 1/5 to (0.6, 0.8). (1, 0, 0) falls
    // in the tolerance and is copied exactly. A zero vector becomes zero rather than dividing by
    // 0.
    switch (ClassifySquaredLength(squared)) {
    case NormalizeCase::Copy:
        for (int i = 0; i < n; ++i) {
            out[i] = v[i];
        }
        break;
    case NormalizeCase::Zero:
        for (int i = 0; i < n; ++i) {
            out[i] = 0.0f;
        }
        break;
    case NormalizeCase::Scale: {
        float inverse = 1.0f / std::sqrt(squared);
        for (int i = 0; i < n; ++i) {
            out[i] = v[i] * inverse;
        }
        break;
    }
    }
}

// Row vector (v[0 .. n-1], 0 ..., last) times m, n <= 3: all four results.
void TransformPoint(float result[4], const float* v, int n, float last, const D3DXMATRIX* m) {
    // Components beyond n stay 0, so for n = 2 row 2 of m never contributes. last fills the w
    // slot: 1 adds the translation row, 0 drops it.
    float in[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; ++i) {
        in[i] = v[i];
    }
    in[3] = last;
    for (int j = 0; j < 4; ++j) {
        result[j] =
            in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    }
}

void Hermite(float* out, const float* v1, const float* t1, const float* v2, const float* t2,
             float s, int n) {
    // The basis gives v1 at s = 0 (h1 = 1, the rest 0) and v2 at s = 1 (h3 = 1, the rest 0). h2
    // and h4 scale the tangents, which shape the curve between the two points.
    float s2 = s * s;
    float s3 = s2 * s;
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = s3 - 2.0f * s2 + s;
    float h3 = -2.0f * s3 + 3.0f * s2;
    float h4 = s3 - s2;
    for (int i = 0; i < n; ++i) {
        out[i] = h1 * v1[i] + h2 * t1[i] + h3 * v2[i] + h4 * t2[i];
    }
}

void CatmullRom(float* out, const float* v0, const float* v1, const float* v2, const float* v3,
                float s, int n) {
    // At s = 0 the result is v1. At s = 1 the coefficients of v0, v1 and v3 cancel, leaving v2. v0
    // and v3 only set the tangents at the two ends.
    float s2 = s * s;
    float s3 = s2 * s;
    for (int i = 0; i < n; ++i) {
        out[i] = 0.5f * (2.0f * v1[i] + (v2[i] - v0[i]) * s +
                         (2.0f * v0[i] - 5.0f * v1[i] + 4.0f * v2[i] - v3[i]) * s2 +
                         (3.0f * v1[i] - v0[i] - 3.0f * v2[i] + v3[i]) * s3);
    }
}

void BaryCentric(float* out, const float* v1, const float* v2, const float* v3, float f, float g,
                 int n) {
    for (int i = 0; i < n; ++i) {
        // f weights the step towards v2 and g the step towards v3. f = g = 0 gives v1, f = 1 and g
        // = 0 gives v2.
        out[i] = v1[i] + f * (v2[i] - v1[i]) + g * (v3[i] - v1[i]);
    }
}

// world x view x projection, a null factor counting as the identity.
D3DXMATRIX CombinedTransform(const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world) {
    D3DXMATRIX combined;
    // Unit scaling is the identity, so all three factors null leaves the identity. A given world
    // replaces it, then view and projection follow in that order, as row vectors need.
    MatrixScaling(&combined, 1.0f, 1.0f, 1.0f);
    if (world) {
        combined = *world;
    }
    if (view) {
        MatrixMultiply(&combined, &combined, view);
    }
    if (projection) {
        MatrixMultiply(&combined, &combined, projection);
    }
    return combined;
}

} // namespace

D3DXVECTOR4* WINAPI Vec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    float r[4];
    // Only x and y are read; z is 0 and w is 1.
    TransformPoint(r, &v->x, 2, 1.0f, m);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR4* WINAPI Vec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    float r[4];
    TransformPoint(r, &v->x, 3, 1.0f, m);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR4* WINAPI Vec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    float r[4];
    // All four components take part: x, y, z as the first three and v->w as the last.
    TransformPoint(r, &v->x, 3, v->w, m);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR2* WINAPI Vec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                        const D3DXMATRIX* m) {
    float r[4];
    // w = 0 drops the translation row, so only the upper 2 x 2 of m acts on a direction.
    TransformPoint(r, &v->x, 2, 0.0f, m);
    *out = D3DXVECTOR2(r[0], r[1]);
    return out;
}

D3DXVECTOR3* WINAPI Vec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                        const D3DXMATRIX* m) {
    float r[4];
    TransformPoint(r, &v->x, 3, 0.0f, m);
    *out = D3DXVECTOR3(r[0], r[1], r[2]);
    return out;
}

// The point (v, 1) x m projected back to w = 1; a w of 0 gives infinities, as the division does.
D3DXVECTOR2* WINAPI Vec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                       const D3DXMATRIX* m) {
    float r[4];
    TransformPoint(r, &v->x, 2, 1.0f, m);
    // The division happens even when r[3] is 0.
    float inverseW = 1.0f / r[3];
    *out = D3DXVECTOR2(r[0] * inverseW, r[1] * inverseW);
    return out;
}

D3DXVECTOR3* WINAPI Vec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                       const D3DXMATRIX* m) {
    float r[4];
    TransformPoint(r, &v->x, 3, 1.0f, m);
    float inverseW = 1.0f / r[3];
    *out = D3DXVECTOR3(r[0] * inverseW, r[1] * inverseW, r[2] * inverseW);
    return out;
}

D3DXVECTOR2* WINAPI Vec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
    NormalizeFloats(&out->x, &v->x, 2);
    return out;
}

D3DXVECTOR3* WINAPI Vec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    NormalizeFloats(&out->x, &v->x, 3);
    return out;
}

// Shared by the 4D vector and the quaternion slot: both normalise four floats.
D3DXVECTOR4* WINAPI Vec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    // Both slots go through NormalizeFloats with n = 4.
    NormalizeFloats(&out->x, &v->x, 4);
    return out;
}

D3DXQUATERNION* WINAPI QuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    NormalizeFloats(&out->x, &q->x, 4);
    return out;
}

// The vector orthogonal to v1, v2 and v3: each component is a signed 3 x 3 minor.
D3DXVECTOR4* WINAPI Vec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                              const D3DXVECTOR4* v3) {
    // a to f are the 2 x 2 minors of v2 and v3 over the column pairs xy, xz, xw, yz, yw, zw. Each
    // result component expands the 3 x 3 minor that omits that column along v1, with alternating
    // signs.
    float a = v2->x * v3->y - v2->y * v3->x;
    float b = v2->x * v3->z - v2->z * v3->x;
    float c = v2->x * v3->w - v2->w * v3->x;
    float d = v2->y * v3->z - v2->z * v3->y;
    float e = v2->y * v3->w - v2->w * v3->y;
    float f = v2->z * v3->w - v2->w * v3->z;
    D3DXVECTOR4 r(v1->y * f - v1->z * e + v1->w * d, -(v1->x * f - v1->z * c + v1->w * b),
                  v1->x * e - v1->y * c + v1->w * a, -(v1->x * d - v1->y * b + v1->z * a));
    *out = r;
    return out;
}

D3DXVECTOR2* WINAPI Vec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                                const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, FLOAT s) {
    // The same scalar helper serves 2, 3 and 4 components, reading the vector structs as
    // consecutive floats from x.
    Hermite(&out->x, &v1->x, &t1->x, &v2->x, &t2->x, s, 2);
    return out;
}

D3DXVECTOR3* WINAPI Vec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, FLOAT s) {
    Hermite(&out->x, &v1->x, &t1->x, &v2->x, &t2->x, s, 3);
    return out;
}

D3DXVECTOR4* WINAPI Vec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1,
                                const D3DXVECTOR4* v2, const D3DXVECTOR4* t2, FLOAT s) {
    Hermite(&out->x, &v1->x, &t1->x, &v2->x, &t2->x, s, 4);
    return out;
}

D3DXVECTOR2* WINAPI Vec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1,
                                   const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, FLOAT s) {
    CatmullRom(&out->x, &v0->x, &v1->x, &v2->x, &v3->x, s, 2);
    return out;
}

D3DXVECTOR3* WINAPI Vec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                   const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, FLOAT s) {
    CatmullRom(&out->x, &v0->x, &v1->x, &v2->x, &v3->x, s, 3);
    return out;
}

D3DXVECTOR4* WINAPI Vec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1,
                                   const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, FLOAT s) {
    CatmullRom(&out->x, &v0->x, &v1->x, &v2->x, &v3->x, s, 4);
    return out;
}

D3DXVECTOR2* WINAPI Vec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                    const D3DXVECTOR2* v3, FLOAT f, FLOAT g) {
    BaryCentric(&out->x, &v1->x, &v2->x, &v3->x, f, g, 2);
    return out;
}

D3DXVECTOR3* WINAPI Vec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                    const D3DXVECTOR3* v3, FLOAT f, FLOAT g) {
    BaryCentric(&out->x, &v1->x, &v2->x, &v3->x, f, g, 3);
    return out;
}

D3DXVECTOR4* WINAPI Vec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                    const D3DXVECTOR4* v3, FLOAT f, FLOAT g) {
    BaryCentric(&out->x, &v1->x, &v2->x, &v3->x, f, g, 4);
    return out;
}

// Object space to the viewport: x and y to pixels (y grows downwards), z to [MinZ, MaxZ].
// Null matrices count as the identity; a null viewport leaves normalised device coordinates.
D3DXVECTOR3* WINAPI Vec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                const D3DVIEWPORT8* viewport, const D3DXMATRIX* projection,
                                const D3DXMATRIX* view, const D3DXMATRIX* world) {
    // Vec3TransformCoord performs the divide by w before the viewport mapping is applied.
    D3DXMATRIX combined = CombinedTransform(projection, view, world);
    D3DXVECTOR3 p;
    Vec3TransformCoord(&p, v, &combined);
    if (viewport) {
        // x in [-1, 1] maps to [X, X + Width]. y is flipped, so y = 1 lands on the top row Y. z in
        // [0, 1] maps linearly to [MinZ, MaxZ].
        p.x = viewport->X + viewport->Width * (1.0f + p.x) * 0.5f;
        p.y = viewport->Y + viewport->Height * (1.0f - p.y) * 0.5f;
        p.z = viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = p;
    return out;
}

// The way back from Vec3Project. A singular combined matrix leaves out untouched and gives null.
D3DXVECTOR3* WINAPI Vec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                  const D3DVIEWPORT8* viewport, const D3DXMATRIX* projection,
                                  const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX combined = CombinedTransform(projection, view, world);
    // Inverted in place, which MatrixInverse allows because it writes out only after reading all
    // of its input.
    if (!MatrixInverse(&combined, nullptr, &combined)) {
        return nullptr;
    }
    D3DXVECTOR3 p = *v;
    if (viewport) {
        // These lines undo Vec3Project's mapping. For example, pixel X + Width / 2 returns x = 0,
        // and Y returns y = 1.
        p.x = (p.x - viewport->X) * 2.0f / viewport->Width - 1.0f;
        p.y = 1.0f - (p.y - viewport->Y) * 2.0f / viewport->Height;
        p.z = (p.z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    Vec3TransformCoord(out, &p, &combined);
    return out;
}

} // namespace portable
} // namespace mathlib
