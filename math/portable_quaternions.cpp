// Portable quaternion operations. D3DXQuaternionMultiply(q1, q2) is the rotation of q1 followed
// by that of q2, which is the Hamilton product q2 q1; every formula here follows that order.
#include "math/math_table.h"
#include "math/normalize_rule.h"

#include <cmath>

namespace mathlib {
namespace portable {

namespace {

float Dot(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

D3DXQUATERNION Scaled(const D3DXQUATERNION& q, float s) {
    return D3DXQUATERNION(q.x * s, q.y * s, q.z * s, q.w * s);
}

D3DXQUATERNION Negated(const D3DXQUATERNION& q) {
    return Scaled(q, -1.0f);
}

float Length(const D3DXQUATERNION& q) {
    return std::sqrt(Dot(q, q));
}

D3DXQUATERNION Sum(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return D3DXQUATERNION(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}

D3DXQUATERNION Difference(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return D3DXQUATERNION(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

// The sign of q that lies nearer to reference (the same rotation either way).
D3DXQUATERNION NearerSign(const D3DXQUATERNION& q, const D3DXQUATERNION& reference) {
    return Length(Sum(reference, q)) < Length(Difference(reference, q)) ? Negated(q) : q;
}

// ln(inverse(q) * neighbour) for the squad control points.
D3DXQUATERNION LogOfStep(const D3DXQUATERNION& inverse, const D3DXQUATERNION& neighbour) {
    D3DXQUATERNION step;
    QuaternionMultiply(&step, &inverse, &neighbour);
    return *QuaternionLn(&step, &step);
}

// q * exp(-(ln(q^-1 next) + ln(q^-1 previous)) / 4)
D3DXQUATERNION SquadControl(const D3DXQUATERNION& previous, const D3DXQUATERNION& q,
                            const D3DXQUATERNION& next) {
    D3DXQUATERNION inverse;
    QuaternionInverse(&inverse, &q);
    D3DXQUATERNION tangent =
        Scaled(Sum(LogOfStep(inverse, next), LogOfStep(inverse, previous)), -0.25f);
    QuaternionExp(&tangent, &tangent);
    D3DXQUATERNION control;
    QuaternionMultiply(&control, &q, &tangent);
    return control;
}

} // namespace

// Axis (x, y, z) as stored, angle 2 acos(w); w is clamped to [-1, 1] so that a quaternion a
// rounding step off unit length still gives an angle.
void WINAPI QuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle) {
    if (axis) {
        *axis = D3DXVECTOR3(q->x, q->y, q->z);
    }
    if (angle) {
        float w = q->w > 1.0f ? 1.0f : (q->w < -1.0f ? -1.0f : q->w);
        *angle = 2.0f * std::acos(w);
    }
}

// From the rotation part of m, through its largest diagonal term for accuracy.
D3DXQUATERNION* WINAPI QuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
    float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s,
                           0.25f * s);
    } else if (m->_11 > m->_22 && m->_11 > m->_33) {
        float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s,
                           (m->_23 - m->_32) / s);
    } else if (m->_22 > m->_33) {
        float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s,
                           (m->_31 - m->_13) / s);
    } else {
        float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s,
                           (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* WINAPI QuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                              FLOAT angle) {
    D3DXVECTOR3 v;
    Vec3Normalize(&v, axis);
    float half = angle * 0.5f;
    float s = std::sin(half);
    *out = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(half));
    return out;
}

D3DXQUATERNION* WINAPI QuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch,
                                                      FLOAT roll) {
    float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr,
                          cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr);
    return out;
}

D3DXQUATERNION* WINAPI QuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                          const D3DXQUATERNION* q2) {
    const D3DXQUATERNION a = *q2;
    const D3DXQUATERNION b = *q1;
    *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return out;
}

// Conjugate over squared length. The zero quaternion, which has no inverse, gives zero (the same
// outcome the normalisation rule gives it) instead of a division by zero.
D3DXQUATERNION* WINAPI QuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float squared = Dot(*q, *q);
    if (!(squared > kSmallestNormal)) {
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
        return out;
    }
    float inverse = 1.0f / squared;
    *out = D3DXQUATERNION(-q->x * inverse, -q->y * inverse, -q->z * inverse, q->w * inverse);
    return out;
}

// For a unit quaternion (sin a v, cos a): (a v, 0).
D3DXQUATERNION* WINAPI QuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float scale = 1.0f;
    if (q->w < 1.0f && q->w > -1.0f) {
        float angle = std::acos(q->w);
        float s = std::sin(angle);
        if (s != 0.0f) {
            scale = angle / s;
        }
    }
    *out = D3DXQUATERNION(q->x * scale, q->y * scale, q->z * scale, 0.0f);
    return out;
}

// For a pure quaternion (a v, 0) with |v| = 1: (sin a v, cos a).
D3DXQUATERNION* WINAPI QuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float angle = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    float scale = angle > 0.0f ? std::sin(angle) / angle : 1.0f;
    *out = D3DXQUATERNION(q->x * scale, q->y * scale, q->z * scale, std::cos(angle));
    return out;
}

// Along the shorter arc: q2 is negated when it lies more than 90 degrees from q1. Nearly equal
// quaternions are interpolated linearly, where sin(angle) would lose all precision.
D3DXQUATERNION* WINAPI QuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2, FLOAT t) {
    D3DXQUATERNION target = *q2;
    float cosine = Dot(*q1, target);
    if (cosine < 0.0f) {
        cosine = -cosine;
        target = Negated(target);
    }
    float from = 1.0f - t;
    float to = t;
    if (1.0f - cosine > 1e-6f) {
        float angle = std::acos(cosine > 1.0f ? 1.0f : cosine);
        float s = std::sin(angle);
        from = std::sin(from * angle) / s;
        to = std::sin(to * angle) / s;
    }
    *out = Sum(Scaled(*q1, from), Scaled(target, to));
    return out;
}

// slerp(slerp(q1, c, t), slerp(a, b, t), 2 t (1 - t))
D3DXQUATERNION* WINAPI QuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                       const D3DXQUATERNION* c, FLOAT t) {
    D3DXQUATERNION outer;
    D3DXQUATERNION inner;
    QuaternionSlerp(&outer, q1, c, t);
    QuaternionSlerp(&inner, a, b, t);
    return QuaternionSlerp(out, &outer, &inner, 2.0f * t * (1.0f - t));
}

// Control points for squad between q1 and q2: the neighbours are first brought to the sign
// nearest their predecessor, then a = q1 exp(-(ln(q1^-1 q2) + ln(q1^-1 q0)) / 4), b likewise
// about q2, and c = q2 (with its chosen sign).
void WINAPI QuaternionSquadSetup(D3DXQUATERNION* aOut, D3DXQUATERNION* bOut, D3DXQUATERNION* cOut,
                                 const D3DXQUATERNION* q0, const D3DXQUATERNION* q1,
                                 const D3DXQUATERNION* q2, const D3DXQUATERNION* q3) {
    const D3DXQUATERNION p1 = *q1;
    const D3DXQUATERNION p0 = NearerSign(*q0, p1);
    const D3DXQUATERNION p2 = NearerSign(*q2, p1);
    const D3DXQUATERNION p3 = NearerSign(*q3, p2);
    D3DXQUATERNION a = SquadControl(p0, p1, p2);
    D3DXQUATERNION b = SquadControl(p1, p2, p3);
    *aOut = a;
    *bOut = b;
    *cOut = p2;
}

// slerp(slerp(q1, q2, f + g), slerp(q1, q3, f + g), g / (f + g)); f + g = 0 gives q1.
D3DXQUATERNION* WINAPI QuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                             const D3DXQUATERNION* q2, const D3DXQUATERNION* q3,
                                             FLOAT f, FLOAT g) {
    float sum = f + g;
    if (sum == 0.0f) {
        *out = *q1;
        return out;
    }
    D3DXQUATERNION toSecond;
    D3DXQUATERNION toThird;
    QuaternionSlerp(&toSecond, q1, q2, sum);
    QuaternionSlerp(&toThird, q1, q3, sum);
    return QuaternionSlerp(out, &toSecond, &toThird, g / sum);
}

} // namespace portable
} // namespace mathlib
