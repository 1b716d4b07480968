// The x87 family (slots 0 to 7): transforms, products and the 3D normalisation with every sum
// kept in the x87 unit's 80-bit extended format (long double on x86 targets) and rounded to float
// once, at the store. It therefore rounds at most as far from the exact result as the portable
// code, which rounds after every operation.
#include "math/math_table.h"
#include "math/normalize_rule.h"

#include <cmath>

static_assert(sizeof(long double) >= 10, "the x87 family needs the 80-bit extended format");

namespace mathlib {

namespace {

using Extended = long double;

// The first `columns` results of the row (x, y, z, w) times m, each summed in extended precision
// and rounded once. Kept out of line so that every matrix element is used once per call and
// stays a single-precision memory operand, instead of being hoisted into 80-bit stack copies.
__attribute__((noinline)) void Transform(float out[4], float x, float y, float z, float w,
                                         const D3DXMATRIX* m, int columns) {
    for (int j = 0; j < columns; ++j) {
        out[j] = static_cast<float>(Extended(x) * m->m[0][j] + Extended(y) * m->m[1][j] +
                                    Extended(z) * m->m[2][j] + Extended(w) * m->m[3][j]);
    }
}

D3DXVECTOR4* WINAPI Vec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    float r[4];
    Transform(r, v->x, v->y, 0.0f, 1.0f, m, 4);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR4* WINAPI Vec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    float r[4];
    Transform(r, v->x, v->y, v->z, 1.0f, m, 4);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR4* WINAPI Vec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    float r[4];
    Transform(r, v->x, v->y, v->z, v->w, m, 4);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXMATRIX* WINAPI MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    D3DXMATRIX product;
    for (int i = 0; i < 4; ++i) {
        Transform(product.m[i], m1->m[i][0], m1->m[i][1], m1->m[i][2], m1->m[i][3], m2, 4);
    }
    *out = product;
    return out;
}

D3DXMATRIX* WINAPI MatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1,
                                           const D3DXMATRIX* m2) {
    D3DXMATRIX product;
    MatrixMultiply(&product, m1, m2);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out->m[i][j] = product.m[j][i];
        }
    }
    return out;
}

D3DXVECTOR2* WINAPI Vec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                        const D3DXMATRIX* m) {
    float r[4];
    Transform(r, v->x, v->y, 0.0f, 0.0f, m, 2);
    *out = D3DXVECTOR2(r[0], r[1]);
    return out;
}

D3DXVECTOR3* WINAPI Vec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                        const D3DXMATRIX* m) {
    float r[4];
    Transform(r, v->x, v->y, v->z, 0.0f, m, 3);
    *out = D3DXVECTOR3(r[0], r[1], r[2]);
    return out;
}

// The rule's case is decided on the squared length rounded to float, as the portable code sees
// it; the scaling itself stays in extended precision.
D3DXVECTOR3* WINAPI Vec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const Extended x = v->x, y = v->y, z = v->z;
    const Extended squared = x * x + y * y + z * z;
    switch (ClassifySquaredLength(static_cast<float>(squared))) {
    case NormalizeCase::Copy:
        *out = D3DXVECTOR3(v->x, v->y, v->z);
        break;
    case NormalizeCase::Zero:
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        break;
    case NormalizeCase::Scale: {
        const Extended inverse = 1.0L / std::sqrt(squared);
        *out = D3DXVECTOR3(static_cast<float>(x * inverse), static_cast<float>(y * inverse),
                           static_cast<float>(z * inverse));
        break;
    }
    }
    return out;
}

} // namespace

void InstallX87Family(MathTable* table) {
    table->Vec2Transform = Vec2Transform;
    table->Vec3Transform = Vec3Transform;
    table->Vec4Transform = Vec4Transform;
    table->MatrixMultiply = MatrixMultiply;
    table->MatrixMultiplyTranspose = MatrixMultiplyTranspose;
    table->Vec2TransformNormal = Vec2TransformNormal;
    table->Vec3TransformNormal = Vec3TransformNormal;
    table->Vec3Normalize = Vec3Normalize;
}

} // namespace mathlib
