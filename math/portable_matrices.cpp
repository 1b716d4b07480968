// Portable matrix operations: products, transpose, determinant and inverse, and the builders of
// translation, scaling, rotation, composite, shadow and reflection matrices.
#include "math/math_table.h"
#include "math/normalize_rule.h"

#include <cmath>

namespace mathlib {
namespace portable {

namespace {

// Writes all sixteen entries, so callers may pass an uninitialised matrix and then overwrite only
// the entries their builder needs.
void SetIdentity(D3DXMATRIX* out) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out->m[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
}

// Determinants of the 2 x 2 minors of rows 2 and 3 (columns ij) and of rows 0 and 1, from which
// both the determinant and the adjugate follow (Laplace expansion by pairs of rows).
struct PairMinors {
    float low[6];  // rows 2, 3: columns 01, 02, 03, 12, 13, 23
    float high[6]; // rows 0, 1: the same column pairs
};

PairMinors ComputePairMinors(const D3DXMATRIX* m) {
    // Pair k and pair 5 - k use complementary columns (01 with 23, 02 with 13, 03 with 12), which
    // is why each high minor is always matched with the low minor of the opposite index.
    static const int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    PairMinors p;
    for (int k = 0; k < 6; ++k) {
        int a = kPairs[k][0];
        int b = kPairs[k][1];
        p.low[k] = m->m[2][a] * m->m[3][b] - m->m[2][b] * m->m[3][a];
        p.high[k] = m->m[0][a] * m->m[1][b] - m->m[0][b] * m->m[1][a];
    }
    return p;
}

// Determinant from the pair minors: sum of high(ab) x low(complement) with the pair signs.
float DeterminantFromMinors(const PairMinors& p) {
    // The signs follow (-1)^(a+b+1) for the high column pair ab. For the identity only high[0]
    // (rows 0, 1, columns 01) and low[5] (rows 2, 3, columns 23) are non-zero, both 1, which gives
    // 1.
    return p.high[0] * p.low[5] - p.high[1] * p.low[4] + p.high[2] * p.low[3] +
           p.high[3] * p.low[2] - p.high[4] * p.low[1] + p.high[5] * p.low[0];
}

void SetTranslation(D3DXMATRIX* out, float x, float y, float z) {
    SetIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
}

} // namespace

// Row-vector convention: entry ij is row i of m1 times column j of m2. The product is built in a
// local first, so out may be m1 or m2, as the composite builders below rely on.
D3DXMATRIX* WINAPI MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    D3DXMATRIX product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            product.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] +
                              m1->m[i][2] * m2->m[2][j] + m1->m[i][3] * m2->m[3][j];
        }
    }
    *out = product;
    return out;
}

// The product goes to a separate local, so out may alias m1 or m2 and still receive the transpose
// of m1 x m2.
D3DXMATRIX* WINAPI MatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1,
                                           const D3DXMATRIX* m2) {
    D3DXMATRIX product;
    MatrixMultiply(&product, m1, m2);
    return MatrixTranspose(out, &product);
}

// Each off-diagonal pair is read into locals before either entry is written, so out == m
// transposes in place; the diagonal is copied only for a separate output, since in place it
// already holds the right values.
D3DXMATRIX* WINAPI MatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    for (int i = 0; i < 4; ++i) {
        if (out != m) {
            out->m[i][i] = m->m[i][i];
        }
        for (int j = i + 1; j < 4; ++j) {
            float upper = m->m[i][j];
            float lower = m->m[j][i];
            out->m[i][j] = lower;
            out->m[j][i] = upper;
        }
    }
    return out;
}

FLOAT WINAPI MatrixDeterminant(const D3DXMATRIX* m) {
    return DeterminantFromMinors(ComputePairMinors(m));
}

// Adjugate over determinant. A determinant of exactly 0 leaves out untouched and returns null;
// *determinant receives the determinant in both cases.
D3DXMATRIX* WINAPI MatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m) {
    // The same pair minors serve both the determinant and every adjugate entry, so each 2 x 2
    // minor is computed once.
    PairMinors p = ComputePairMinors(m);
    float det = DeterminantFromMinors(p);
    if (determinant) {
        *determinant = det;
    }
    // Only an exact zero is refused; any other determinant, however small, goes on to the
    // division.
    if (det == 0.0f) {
        return nullptr;
    }
    // Everything is read from m and the minors before out is written in the final loop, so out may
    // be m itself, as Vec3Unproject does.
    const float(*a)[4] = m->m;
    const float* lo = p.low;
    const float* hi = p.high;
    D3DXMATRIX adj;
    // adj.m[i][j] is the cofactor of m entry (j, i). Columns 0 and 1 of adj belong to rows 0 and 1
    // of m and expand along one of those rows with the rows 2-3 minors (lo). Columns 2 and 3
    // expand along row 3 or row 2 with the rows 0-1 minors (hi).
    adj.m[0][0] = a[1][1] * lo[5] - a[1][2] * lo[4] + a[1][3] * lo[3];
    adj.m[0][1] = -a[0][1] * lo[5] + a[0][2] * lo[4] - a[0][3] * lo[3];
    adj.m[0][2] = a[3][1] * hi[5] - a[3][2] * hi[4] + a[3][3] * hi[3];
    adj.m[0][3] = -a[2][1] * hi[5] + a[2][2] * hi[4] - a[2][3] * hi[3];
    adj.m[1][0] = -a[1][0] * lo[5] + a[1][2] * lo[2] - a[1][3] * lo[1];
    adj.m[1][1] = a[0][0] * lo[5] - a[0][2] * lo[2] + a[0][3] * lo[1];
    adj.m[1][2] = -a[3][0] * hi[5] + a[3][2] * hi[2] - a[3][3] * hi[1];
    adj.m[1][3] = a[2][0] * hi[5] - a[2][2] * hi[2] + a[2][3] * hi[1];
    adj.m[2][0] = a[1][0] * lo[4] - a[1][1] * lo[2] + a[1][3] * lo[0];
    adj.m[2][1] = -a[0][0] * lo[4] + a[0][1] * lo[2] - a[0][3] * lo[0];
    adj.m[2][2] = a[3][0] * hi[4] - a[3][1] * hi[2] + a[3][3] * hi[0];
    adj.m[2][3] = -a[2][0] * hi[4] + a[2][1] * hi[2] - a[2][3] * hi[0];
    adj.m[3][0] = -a[1][0] * lo[3] + a[1][1] * lo[1] - a[1][2] * lo[0];
    adj.m[3][1] = a[0][0] * lo[3] - a[0][1] * lo[1] + a[0][2] * lo[0];
    adj.m[3][2] = -a[3][0] * hi[3] + a[3][1] * hi[1] - a[3][2] * hi[0];
    adj.m[3][3] = a[2][0] * hi[3] - a[2][1] * hi[1] + a[2][2] * hi[0];
    // One division, then sixteen multiplications by the reciprocal.
    float inverseDet = 1.0f / det;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out->m[i][j] = adj.m[i][j] * inverseDet;
        }
    }
    return out;
}

D3DXMATRIX* WINAPI MatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
    SetTranslation(out, x, y, z);
    return out;
}

// Only the diagonal is set; with sx = sy = sz = 1 this is the identity, as CombinedTransform uses
// it.
D3DXMATRIX* WINAPI MatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    SetIdentity(out);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

// With row vectors, row 1 becomes (0, c, s). At angle pi/2 the point (0, 1, 0) maps to (0, 0, 1),
// turning y towards z. The Y and Z builders below turn z towards x and x towards y in the same
// way.
D3DXMATRIX* WINAPI MatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    SetIdentity(out);
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* WINAPI MatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    SetIdentity(out);
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* WINAPI MatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    SetIdentity(out);
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* WINAPI MatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle) {
    D3DXVECTOR3 v;
    // The axis is normalised by the shared rule. A zero axis normalises to zero, leaving c on the
    // diagonal and no off-diagonal terms.
    Vec3Normalize(&v, axis);
    float c = std::cos(angle);
    float s = std::sin(angle);
    // t = 1 - cos is the weight of the outer product v v^T. At angle 0, t and s are 0, so the
    // identity results for any axis.
    float t = 1.0f - c;
    SetIdentity(out);
    out->_11 = t * v.x * v.x + c;
    out->_12 = t * v.x * v.y + s * v.z;
    out->_13 = t * v.x * v.z - s * v.y;
    out->_21 = t * v.x * v.y - s * v.z;
    out->_22 = t * v.y * v.y + c;
    out->_23 = t * v.y * v.z + s * v.x;
    out->_31 = t * v.x * v.z + s * v.y;
    out->_32 = t * v.y * v.z - s * v.x;
    out->_33 = t * v.z * v.z + c;
    return out;
}

// q is used as given, without normalising. These terms form a rotation only when x^2 + y^2 + z^2 +
// w^2 = 1.
D3DXMATRIX* WINAPI MatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    SetIdentity(out);
    out->_11 = 1.0f - 2.0f * y * y - 2.0f * z * z;
    out->_12 = 2.0f * x * y + 2.0f * z * w;
    out->_13 = 2.0f * x * z - 2.0f * y * w;
    out->_21 = 2.0f * x * y - 2.0f * z * w;
    out->_22 = 1.0f - 2.0f * x * x - 2.0f * z * z;
    out->_23 = 2.0f * y * z + 2.0f * x * w;
    out->_31 = 2.0f * x * z + 2.0f * y * w;
    out->_32 = 2.0f * y * z - 2.0f * x * w;
    out->_33 = 1.0f - 2.0f * x * x - 2.0f * y * y;
    return out;
}

D3DXMATRIX* WINAPI MatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    D3DXQUATERNION q;
    // Built through the quaternion, so the matrix has the same axis order and sign convention as
    // QuaternionRotationYawPitchRoll.
    QuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    return MatrixRotationQuaternion(out, &q);
}

// Msc^-1 x Msr^-1 x Ms x Msr x Msc x Mrc^-1 x Mr x Mrc x Mt. Rotation quaternions are taken as
// unit, so the inverse of a rotation is its transpose.
D3DXMATRIX* WINAPI MatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                        const D3DXQUATERNION* scalingRotation,
                                        const D3DXVECTOR3* scaling,
                                        const D3DXVECTOR3* rotationCenter,
                                        const D3DXQUATERNION* rotation,
                                        const D3DXVECTOR3* translation) {
    D3DXMATRIX result;
    D3DXMATRIX step;
    SetIdentity(&result);
    // A null centre is the origin, so both centre translations become the identity.
    D3DXVECTOR3 sc = scalingCenter ? *scalingCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    SetTranslation(&step, -sc.x, -sc.y, -sc.z);
    MatrixMultiply(&result, &result, &step);
    // scalingTurn stays the identity without a scaling rotation. Multiplying by it unconditionally
    // at the later step then costs nothing, while keeping Msr paired with the Msr^-1 applied only
    // inside the if.
    D3DXMATRIX scalingTurn;
    SetIdentity(&scalingTurn);
    if (scalingRotation) {
        MatrixRotationQuaternion(&scalingTurn, scalingRotation);
        // The transpose stands in for the inverse rotation, which holds only for a unit
        // quaternion.
        MatrixTranspose(&step, &scalingTurn);
        MatrixMultiply(&result, &result, &step);
    }
    if (scaling) {
        MatrixScaling(&step, scaling->x, scaling->y, scaling->z);
        MatrixMultiply(&result, &result, &step);
    }
    MatrixMultiply(&result, &result, &scalingTurn);
    SetTranslation(&step, sc.x, sc.y, sc.z);
    MatrixMultiply(&result, &result, &step);
    // The rotation centre is read only when a rotation is given; without one it has no effect.
    if (rotation) {
        D3DXVECTOR3 rc = rotationCenter ? *rotationCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        SetTranslation(&step, -rc.x, -rc.y, -rc.z);
        MatrixMultiply(&result, &result, &step);
        MatrixRotationQuaternion(&step, rotation);
        MatrixMultiply(&result, &result, &step);
        SetTranslation(&step, rc.x, rc.y, rc.z);
        MatrixMultiply(&result, &result, &step);
    }
    if (translation) {
        SetTranslation(&step, translation->x, translation->y, translation->z);
        MatrixMultiply(&result, &result, &step);
    }
    *out = result;
    return out;
}

// Ms x Mrc^-1 x Mr x Mrc x Mt with a uniform scaling.
D3DXMATRIX* WINAPI MatrixAffineTransformation(D3DXMATRIX* out, FLOAT scaling,
                                              const D3DXVECTOR3* rotationCenter,
                                              const D3DXQUATERNION* rotation,
                                              const D3DXVECTOR3* translation) {
    D3DXMATRIX result;
    D3DXMATRIX step;
    // The uniform scaling is applied first, about the origin, before the rotation centre is
    // subtracted.
    MatrixScaling(&result, scaling, scaling, scaling);
    if (rotation) {
        D3DXVECTOR3 rc = rotationCenter ? *rotationCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        SetTranslation(&step, -rc.x, -rc.y, -rc.z);
        MatrixMultiply(&result, &result, &step);
        MatrixRotationQuaternion(&step, rotation);
        MatrixMultiply(&result, &result, &step);
        SetTranslation(&step, rc.x, rc.y, rc.z);
        MatrixMultiply(&result, &result, &step);
    }
    if (translation) {
        SetTranslation(&step, translation->x, translation->y, translation->z);
        MatrixMultiply(&result, &result, &step);
    }
    *out = result;
    return out;
}

// Flattens geometry onto the plane as seen from the light (w = 0: a direction, w = 1: a point):
// with the plane P normalised and d = P . L, M = d I - P^T L, so every p x M lies on the plane.
D3DXMATRIX* WINAPI MatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane) {
    D3DXPLANE p;
    // A plane whose normal has no length normalises to the zero plane. That makes d and every
    // entry 0, so the result is the zero matrix.
    PlaneNormalize(&p, plane);
    const float pv[4] = {p.a, p.b, p.c, p.d};
    const float lv[4] = {light->x, light->y, light->z, light->w};
    float d = pv[0] * lv[0] + pv[1] * lv[1] + pv[2] * lv[2] + pv[3] * lv[3];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Entry (i, j) is d on the diagonal minus p_i l_j, the outer product of the plane
            // column and the light row.
            out->m[i][j] = (i == j ? d : 0.0f) - pv[i] * lv[j];
        }
    }
    return out;
}

// Mirror image in the normalised plane: p' = p - 2 (p . n + d) n.
D3DXMATRIX* WINAPI MatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
    D3DXPLANE p;
    PlaneNormalize(&p, plane);
    const float pv[4] = {p.a, p.b, p.c, p.d};
    // The identity supplies the fourth column (0, 0, 0, 1); the loop writes only columns 0 to 2.
    // Row 3 thereby becomes -2 d n, the translation. For the plane (0, 1, 0, -1), _22 = -1 and _42
    // = 2, so y = 0 maps to y = 2, its mirror in y = 1.
    SetIdentity(out);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            out->m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * pv[i] * pv[j];
        }
    }
    return out;
}

} // namespace portable
} // namespace mathlib
