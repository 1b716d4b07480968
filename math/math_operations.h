// The tabled operations of the math library, one line per dispatch slot in slot order:
//   X(slot, name without the D3DX prefix, result type, parameter list, argument list)
// Everything that must repeat per operation (slot types, the table, first-call routines, public
// entry points, family declarations) is generated from this one list.
#pragma once

#include "math/d3dx_math.h"

// clang-format off
#define QUENBREL_MATH_OPERATIONS(X)                                                                \
    X(0, Vec2Transform, D3DXVECTOR4*,                                                              \
      (D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(1, Vec3Transform, D3DXVECTOR4*,                                                              \
      (D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(2, Vec4Transform, D3DXVECTOR4*,                                                              \
      (D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(3, MatrixMultiply, D3DXMATRIX*,                                                              \
      (D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2), (out, m1, m2))                \
    X(4, MatrixMultiplyTranspose, D3DXMATRIX*,                                                     \
      (D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2), (out, m1, m2))                \
    X(5, Vec2TransformNormal, D3DXVECTOR2*,                                                        \
      (D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(6, Vec3TransformNormal, D3DXVECTOR3*,                                                        \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(7, Vec3Normalize, D3DXVECTOR3*, (D3DXVECTOR3* out, const D3DXVECTOR3* v), (out, v))          \
    X(8, Vec4Normalize, D3DXVECTOR4*, (D3DXVECTOR4* out, const D3DXVECTOR4* v), (out, v))          \
    X(9, Vec2TransformCoord, D3DXVECTOR2*,                                                         \
      (D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(10, Vec3TransformCoord, D3DXVECTOR3*,                                                        \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m), (out, v, m))                  \
    X(11, MatrixDeterminant, FLOAT, (const D3DXMATRIX* m), (m))                                    \
    X(12, PlaneFromPointNormal, D3DXPLANE*,                                                        \
      (D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal), (out, point, normal)) \
    X(13, PlaneFromPoints, D3DXPLANE*,                                                             \
      (D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3),       \
      (out, v1, v2, v3))                                                                           \
    X(14, Vec3Project, D3DXVECTOR3*,                                                               \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,                       \
       const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world),             \
      (out, v, viewport, projection, view, world))                                                 \
    X(15, Vec3Unproject, D3DXVECTOR3*,                                                             \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,                       \
       const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world),             \
      (out, v, viewport, projection, view, world))                                                 \
    X(16, Vec4Cross, D3DXVECTOR4*,                                                                 \
      (D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, const D3DXVECTOR4* v3),     \
      (out, v1, v2, v3))                                                                           \
    X(17, Vec2Hermite, D3DXVECTOR2*,                                                               \
      (D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1, const D3DXVECTOR2* v2,      \
       const D3DXVECTOR2* t2, FLOAT s),                                                            \
      (out, v1, t1, v2, t2, s))                                                                    \
    X(18, MatrixInverse, D3DXMATRIX*,                                                              \
      (D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m), (out, determinant, m))           \
    X(19, QuaternionMultiply, D3DXQUATERNION*,                                                     \
      (D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2), (out, q1, q2))    \
    X(20, QuaternionNormalize, D3DXQUATERNION*,                                                    \
      (D3DXQUATERNION* out, const D3DXQUATERNION* q), (out, q))                                    \
    X(21, PlaneNormalize, D3DXPLANE*, (D3DXPLANE* out, const D3DXPLANE* p), (out, p))              \
    X(22, PlaneIntersectLine, D3DXVECTOR3*,                                                        \
      (D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2),        \
      (out, p, v1, v2))                                                                            \
    X(23, QuaternionToAxisAngle, void,                                                             \
      (const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle), (q, axis, angle))                \
    X(24, QuaternionRotationMatrix, D3DXQUATERNION*,                                               \
      (D3DXQUATERNION* out, const D3DXMATRIX* m), (out, m))                                        \
    X(25, QuaternionRotationYawPitchRoll, D3DXQUATERNION*,                                         \
      (D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch, FLOAT roll), (out, yaw, pitch, roll))          \
    X(26, MatrixTranslation, D3DXMATRIX*, (D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z),            \
      (out, x, y, z))                                                                              \
    X(27, MatrixShadow, D3DXMATRIX*,                                                               \
      (D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane), (out, light, plane))    \
    X(28, MatrixReflect, D3DXMATRIX*, (D3DXMATRIX* out, const D3DXPLANE* plane), (out, plane))     \
    X(29, QuaternionRotationAxis, D3DXQUATERNION*,                                                 \
      (D3DXQUATERNION* out, const D3DXVECTOR3* axis, FLOAT angle), (out, axis, angle))             \
    X(30, MatrixRotationX, D3DXMATRIX*, (D3DXMATRIX* out, FLOAT angle), (out, angle))              \
    X(31, MatrixRotationY, D3DXMATRIX*, (D3DXMATRIX* out, FLOAT angle), (out, angle))              \
    X(32, MatrixRotationZ, D3DXMATRIX*, (D3DXMATRIX* out, FLOAT angle), (out, angle))              \
    X(33, MatrixScaling, D3DXMATRIX*, (D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz),             \
      (out, sx, sy, sz))                                                                           \
    X(34, PlaneTransform, D3DXPLANE*,                                                              \
      (D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m), (out, p, m))                      \
    X(35, QuaternionSlerp, D3DXQUATERNION*,                                                        \
      (D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, FLOAT t),          \
      (out, q1, q2, t))                                                                            \
    X(36, QuaternionBaryCentric, D3DXQUATERNION*,                                                  \
      (D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,                    \
       const D3DXQUATERNION* q3, FLOAT f, FLOAT g),                                                \
      (out, q1, q2, q3, f, g))                                                                     \
    X(37, MatrixTranspose, D3DXMATRIX*, (D3DXMATRIX* out, const D3DXMATRIX* m), (out, m))          \
    X(38, MatrixRotationQuaternion, D3DXMATRIX*, (D3DXMATRIX* out, const D3DXQUATERNION* q),       \
      (out, q))                                                                                    \
    X(39, MatrixTransformation, D3DXMATRIX*,                                                       \
      (D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter, const D3DXQUATERNION* scalingRotation,   \
       const D3DXVECTOR3* scaling, const D3DXVECTOR3* rotationCenter,                              \
       const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation),                            \
      (out, scalingCenter, scalingRotation, scaling, rotationCenter, rotation, translation))       \
    X(40, MatrixRotationYawPitchRoll, D3DXMATRIX*,                                                 \
      (D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll), (out, yaw, pitch, roll))              \
    X(41, MatrixAffineTransformation, D3DXMATRIX*,                                                 \
      (D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR3* rotationCenter,                          \
       const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation),                            \
      (out, scaling, rotationCenter, rotation, translation))                                       \
    X(42, MatrixRotationAxis, D3DXMATRIX*,                                                         \
      (D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle), (out, axis, angle))                 \
    X(43, QuaternionSquad, D3DXQUATERNION*,                                                        \
      (D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,                     \
       const D3DXQUATERNION* b, const D3DXQUATERNION* c, FLOAT t),                                 \
      (out, q1, a, b, c, t))                                                                       \
    X(44, QuaternionInverse, D3DXQUATERNION*,                                                      \
      (D3DXQUATERNION* out, const D3DXQUATERNION* q), (out, q))                                    \
    X(45, QuaternionSquadSetup, void,                                                              \
      (D3DXQUATERNION* aOut, D3DXQUATERNION* bOut, D3DXQUATERNION* cOut,                           \
       const D3DXQUATERNION* q0, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,               \
       const D3DXQUATERNION* q3),                                                                  \
      (aOut, bOut, cOut, q0, q1, q2, q3))                                                          \
    X(46, Vec2Normalize, D3DXVECTOR2*, (D3DXVECTOR2* out, const D3DXVECTOR2* v), (out, v))         \
    X(47, Vec2CatmullRom, D3DXVECTOR2*,                                                            \
      (D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,      \
       const D3DXVECTOR2* v3, FLOAT s),                                                            \
      (out, v0, v1, v2, v3, s))                                                                    \
    X(48, Vec2BaryCentric, D3DXVECTOR2*,                                                           \
      (D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, const D3DXVECTOR2* v3,      \
       FLOAT f, FLOAT g),                                                                          \
      (out, v1, v2, v3, f, g))                                                                     \
    X(49, Vec3Hermite, D3DXVECTOR3*,                                                               \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1, const D3DXVECTOR3* v2,      \
       const D3DXVECTOR3* t2, FLOAT s),                                                            \
      (out, v1, t1, v2, t2, s))                                                                    \
    X(50, Vec3CatmullRom, D3DXVECTOR3*,                                                            \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,      \
       const D3DXVECTOR3* v3, FLOAT s),                                                            \
      (out, v0, v1, v2, v3, s))                                                                    \
    X(51, Vec3BaryCentric, D3DXVECTOR3*,                                                           \
      (D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3,      \
       FLOAT f, FLOAT g),                                                                          \
      (out, v1, v2, v3, f, g))                                                                     \
    X(52, Vec4Hermite, D3DXVECTOR4*,                                                               \
      (D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1, const D3DXVECTOR4* v2,      \
       const D3DXVECTOR4* t2, FLOAT s),                                                            \
      (out, v1, t1, v2, t2, s))                                                                    \
    X(53, Vec4CatmullRom, D3DXVECTOR4*,                                                            \
      (D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,      \
       const D3DXVECTOR4* v3, FLOAT s),                                                            \
      (out, v0, v1, v2, v3, s))                                                                    \
    X(54, Vec4BaryCentric, D3DXVECTOR4*,                                                           \
      (D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, const D3DXVECTOR4* v3,      \
       FLOAT f, FLOAT g),                                                                          \
      (out, v1, v2, v3, f, g))                                                                     \
    X(55, QuaternionLn, D3DXQUATERNION*, (D3DXQUATERNION* out, const D3DXQUATERNION* q), (out, q)) \
    X(56, QuaternionExp, D3DXQUATERNION*, (D3DXQUATERNION* out, const D3DXQUATERNION* q), (out, q))
// clang-format on
