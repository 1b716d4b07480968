// Portable plane operations. A plane (a, b, c, d) holds the points p with a x + b y + c z + d = 0.
#include "math/math_table.h"
#include "math/normalize_rule.h"

#include <cmath>

namespace mathlib {
namespace portable {

// Scales the plane so that its normal (a, b, c) has unit length; a plane without a normal
// (squared length not above the smallest normal float) becomes the zero plane.
D3DXPLANE* WINAPI PlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
    float squared = p->a * p->a + p->b * p->b + p->c * p->c;
    if (!(squared > kSmallestNormal)) {
        *out = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
        return out;
    }
    float inverse = 1.0f / std::sqrt(squared);
    *out = D3DXPLANE(p->a * inverse, p->b * inverse, p->c * inverse, p->d * inverse);
    return out;
}

// Where the line through v1 and v2 meets the plane; null (out untouched) when it runs parallel.
D3DXVECTOR3* WINAPI PlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                       const D3DXVECTOR3* v2) {
    D3DXVECTOR3 direction(v2->x - v1->x, v2->y - v1->y, v2->z - v1->z);
    float along = p->a * direction.x + p->b * direction.y + p->c * direction.z;
    if (along == 0.0f) {
        return nullptr;
    }
    float t = -(p->a * v1->x + p->b * v1->y + p->c * v1->z + p->d) / along;
    *out = D3DXVECTOR3(v1->x + t * direction.x, v1->y + t * direction.y, v1->z + t * direction.z);
    return out;
}

D3DXPLANE* WINAPI PlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                       const D3DXVECTOR3* normal) {
    *out = D3DXPLANE(normal->x, normal->y, normal->z,
                     -(point->x * normal->x + point->y * normal->y + point->z * normal->z));
    return out;
}

// The normal is the normalised (v2 - v1) x (v3 - v1): counter-clockwise seen from its side.
D3DXPLANE* WINAPI PlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                  const D3DXVECTOR3* v3) {
    D3DXVECTOR3 e1(v2->x - v1->x, v2->y - v1->y, v2->z - v1->z);
    D3DXVECTOR3 e2(v3->x - v1->x, v3->y - v1->y, v3->z - v1->z);
    D3DXVECTOR3 cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                      e1.x * e2.y - e1.y * e2.x);
    D3DXVECTOR3 normal;
    Vec3Normalize(&normal, &cross);
    D3DXVECTOR3 point = *v1;
    return PlaneFromPointNormal(out, &point, &normal);
}

// The plane as a row vector times m; m must be the inverse transpose of the point transform.
D3DXPLANE* WINAPI PlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m) {
    const float v[4] = {p->a, p->b, p->c, p->d};
    float r[4];
    for (int j = 0; j < 4; ++j) {
        r[j] = v[0] * m->m[0][j] + v[1] * m->m[1][j] + v[2] * m->m[2][j] + v[3] * m->m[3][j];
    }
    *out = D3DXPLANE(r[0], r[1], r[2], r[3]);
    return out;
}

} // namespace portable
} // namespace mathlib
