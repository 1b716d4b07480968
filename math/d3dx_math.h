// Vector, matrix, quaternion and plane value types and the operations on them, with the names,
// layouts and calling conventions of the Direct3D 8 extension library. Row vectors: a point p
// becomes p x M, so a translation sits in the fourth row and A x B applies A first, then B.
// Every operation takes its result pointer first, returns it, and accepts a result that is also
// one of its inputs.
#pragma once

#include "gfx/platform_types.h"

#include <cstddef>

// Two floats; the defaulted constructor leaves x and y unset unless the object is
// value-initialised, as D3DXVECTOR2{} is.
struct D3DXVECTOR2 {
    FLOAT x, y;

    D3DXVECTOR2() = default;
    D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}
    // Explicit so a float pointer is never taken for a vector by accident; reads f[0] and f[1].
    explicit D3DXVECTOR2(const FLOAT* f) : x(f[0]), y(f[1]) {}
    // The conversion yields the address of x, so the vector passes as a float array with y at
    // offset 4, as the static_assert below checks.
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    // Each compound form assigns the result of the matching binary operator, so both give the same
    // arithmetic.
    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { return *this = *this + v; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { return *this = *this - v; }
    D3DXVECTOR2& operator*=(FLOAT f) { return *this = *this * f; }
    D3DXVECTOR2& operator/=(FLOAT f) { return *this = *this / f; }
    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return {-x, -y}; }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    D3DXVECTOR2 operator*(FLOAT f) const { return {x * f, y * f}; }
    // Divides each component by f instead of multiplying by 1/f, so results can differ in the last
    // bit from operator*(1.0f / f).
    D3DXVECTOR2 operator/(FLOAT f) const { return {x / f, y / f}; }
    // Exact float comparison: -0 equals +0, and a NaN component makes a vector unequal even to
    // itself.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Derives from D3DVECTOR without adding data, so it can be passed where the platform type is
// expected; the constructor from D3DVECTOR makes the conversion back implicit.
struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : D3DVECTOR{fx, fy, fz} {}
    explicit D3DXVECTOR3(const FLOAT* f) : D3DVECTOR{f[0], f[1], f[2]} {}
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { return *this = *this + v; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { return *this = *this - v; }
    D3DXVECTOR3& operator*=(FLOAT f) { return *this = *this * f; }
    D3DXVECTOR3& operator/=(FLOAT f) { return *this = *this / f; }
    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    D3DXVECTOR3 operator*(FLOAT f) const { return {x * f, y * f, z * f}; }
    D3DXVECTOR3 operator/(FLOAT f) const { return {x / f, y / f, z / f}; }
    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

// Only addition, subtraction, scaling, negation and comparison are defined; unlike the 2D and 3D
// vectors there are no compound or division operators.
struct D3DXVECTOR4 {
    FLOAT x, y, z, w;

    D3DXVECTOR4() = default;
    D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
    explicit D3DXVECTOR4(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const {
        return {x + v.x, y + v.y, z + v.z, w + v.w};
    }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const {
        return {x - v.x, y - v.y, z - v.z, w - v.w};
    }
    D3DXVECTOR4 operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }
    bool operator==(const D3DXVECTOR4& v) const {
        return x == v.x && y == v.y && z == v.z && w == v.w;
    }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// w is the scalar part.
struct D3DXQUATERNION {
    FLOAT x, y, z, w;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
    // Reads x, y, z, w in that order, so the scalar part comes from f[3].
    explicit D3DXQUATERNION(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    bool operator==(const D3DXQUATERNION& q) const {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The plane a x + b y + c z + d = 0.
struct D3DXPLANE {
    FLOAT a, b, c, d;

    D3DXPLANE() = default;
    D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}
    explicit D3DXPLANE(const FLOAT* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
    // The conversion starts at a, so the plane reads as the four floats a, b, c, d.
    operator FLOAT*() { return &a; }
    operator const FLOAT*() const { return &a; }

    bool operator==(const D3DXPLANE& p) const {
        return a == p.a && b == p.b && c == p.c && d == p.d;
    }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// Adds constructors and operators to D3DMATRIX without adding data, so an array of these has the
// platform matrix layout, 64 bytes per element.
struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
    // Reads 16 floats in row order: f[i] goes to m[i / 4][i % 4], so f[4] becomes _21 and f[12]
    // becomes _41, the translation's x.
    explicit D3DXMATRIX(const FLOAT* f) {
        for (int i = 0; i < 16; ++i) {
            m[i / 4][i % 4] = f[i];
        }
    }
    // Implicit, so a platform matrix can be used wherever a D3DXMATRIX is taken by value or const
    // reference.
    D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
    // Arguments go in row order, _11 through _44.
    D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23,
               FLOAT f24, FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42,
               FLOAT f43, FLOAT f44) {
        _11 = f11, _12 = f12, _13 = f13, _14 = f14;
        _21 = f21, _22 = f22, _23 = f23, _24 = f24;
        _31 = f31, _32 = f32, _33 = f33, _34 = f34;
        _41 = f41, _42 = f42, _43 = f43, _44 = f44;
    }
    // row and col are not range-checked; each must be 0 to 3.
    FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
    FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }
    // The 16 floats are contiguous from _11, so the matrix passes as a float[16] in row order.
    operator FLOAT*() { return &_11; }
    operator const FLOAT*() const { return &_11; }

    // this x o, through D3DXMatrixMultiply.
    D3DXMATRIX operator*(const D3DXMATRIX& o) const;
    // Both products are defined at the end of the header, after D3DXMatrixMultiply is declared.
    D3DXMATRIX& operator*=(const D3DXMATRIX& o);

    // Element-by-element exact comparison that stops at the first difference.
    bool operator==(const D3DXMATRIX& o) const {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                if (m[i][j] != o.m[i][j]) {
                    return false;
                }
            }
        }
        return true;
    }
    bool operator!=(const D3DXMATRIX& o) const { return !(*this == o); }
};

// Layouts are part of the published interface: the device and callers' arrays depend on them.
static_assert(sizeof(D3DXVECTOR2) == 8 && offsetof(D3DXVECTOR2, y) == 4, "D3DXVECTOR2 layout");
// Taking offsetof(z) on the derived type checks that deriving from D3DVECTOR added no bytes.
static_assert(sizeof(D3DXVECTOR3) == 12 && offsetof(D3DXVECTOR3, z) == 8, "D3DXVECTOR3 layout");
static_assert(sizeof(D3DXVECTOR4) == 16 && offsetof(D3DXVECTOR4, w) == 12, "D3DXVECTOR4 layout");
static_assert(sizeof(D3DXQUATERNION) == 16 && offsetof(D3DXQUATERNION, w) == 12,
              "D3DXQUATERNION layout");
static_assert(sizeof(D3DXPLANE) == 16 && offsetof(D3DXPLANE, d) == 12, "D3DXPLANE layout");
// _21 at 16 and _44 at 60 confirm row order: each row of four floats is 16 bytes.
static_assert(sizeof(D3DXMATRIX) == 64 && offsetof(D3DXMATRIX, _21) == 16 &&
                  offsetof(D3DXMATRIX, _44) == 60,
              "D3DXMATRIX layout");

extern "C" {

// 2D vectors.
D3DXVECTOR4* WINAPI D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// TransformCoord and TransformNormal return two components, while D3DXVec2Transform returns a
// D3DXVECTOR4.
D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                           const D3DXMATRIX* m);
D3DXVECTOR2* WINAPI D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                            const D3DXMATRIX* m);
D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// Each point comes with its tangent right after it (v1, t1, then v2, t2), followed by the
// parameter s; the 3D and 4D forms use the same order.
D3DXVECTOR2* WINAPI D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                                    const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, FLOAT s);
// Takes four control points v0 to v3 and the parameter s; the 3D and 4D forms have the same shape.
D3DXVECTOR2* WINAPI D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0,
                                       const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                       const D3DXVECTOR2* v3, FLOAT s);
// The three corners come first, then the two weights f and g; the 3D, 4D and quaternion forms take
// the same parameters.
D3DXVECTOR2* WINAPI D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1,
                                        const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, FLOAT f,
                                        FLOAT g);

// 3D vectors.
D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// As in 2D, Transform widens to a D3DXVECTOR4, while TransformCoord and TransformNormal keep three
// components.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                           const D3DXMATRIX* m);
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                            const D3DXMATRIX* m);
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// The matrices come as projection, then view, then world, after the viewport; D3DXVec3Unproject
// takes them in the same order.
D3DXVECTOR3* WINAPI D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                    const D3DVIEWPORT8* viewport, const D3DXMATRIX* projection,
                                    const D3DXMATRIX* view, const D3DXMATRIX* world);
D3DXVECTOR3* WINAPI D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                      const D3DVIEWPORT8* viewport, const D3DXMATRIX* projection,
                                      const D3DXMATRIX* view, const D3DXMATRIX* world);
D3DXVECTOR3* WINAPI D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                                    const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0,
                                       const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                       const D3DXVECTOR3* v3, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1,
                                        const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, FLOAT f,
                                        FLOAT g);

// 4D vectors.
D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
// Takes three 4D vectors, where the other vector operations take one or two.
D3DXVECTOR4* WINAPI D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                  const D3DXVECTOR4* v3);
D3DXVECTOR4* WINAPI D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1,
                                    const D3DXVECTOR4* v2, const D3DXVECTOR4* t2, FLOAT s);
D3DXVECTOR4* WINAPI D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0,
                                       const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                       const D3DXVECTOR4* v3, FLOAT s);
D3DXVECTOR4* WINAPI D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1,
                                        const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, FLOAT f,
                                        FLOAT g);

// Matrices.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1,
                                               const D3DXMATRIX* m2);
D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Returns the value itself rather than a result pointer and writes through no argument.
FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX* m);
// A singular matrix (determinant exactly 0) leaves out untouched and returns null; the
// determinant is stored in *determinant whenever that pointer is not null.
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz);
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle);
// The axis comes by pointer before the angle, the same order as D3DXQuaternionRotationAxis.
D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Arguments run yaw, pitch, roll, the same order as D3DXQuaternionRotationYawPitchRoll.
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch,
                                                  FLOAT roll);
// Null pointers stand for no scaling, no rotation, the origin and no translation.
D3DXMATRIX* WINAPI D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                            const D3DXQUATERNION* scalingRotation,
                                            const D3DXVECTOR3* scaling,
                                            const D3DXVECTOR3* rotationCenter,
                                            const D3DXQUATERNION* rotation,
                                            const D3DXVECTOR3* translation);
// A single scale factor replaces the scaling vector, scaling centre and scaling rotation that
// D3DXMatrixTransformation takes.
D3DXMATRIX* WINAPI D3DXMatrixAffineTransformation(D3DXMATRIX* out, FLOAT scaling,
                                                  const D3DXVECTOR3* rotationCenter,
                                                  const D3DXQUATERNION* rotation,
                                                  const D3DXVECTOR3* translation);
// The light comes as a four-component vector and the receiving plane as a D3DXPLANE.
D3DXMATRIX* WINAPI D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light,
                                    const D3DXPLANE* plane);
D3DXMATRIX* WINAPI D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect,
                                              FLOAT zNear, FLOAT zFar);
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye,
                                      const D3DXVECTOR3* at, const D3DXVECTOR3* up);

// Quaternions.
void WINAPI D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle);
// Takes the matrix by pointer and writes the quaternion result first, like every operation here.
D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                                  FLOAT angle);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw,
                                                          FLOAT pitch, FLOAT roll);
// The rotation of q1 followed by that of q2.
D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                              const D3DXQUATERNION* q2);
D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* WINAPI D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* WINAPI D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                           const D3DXQUATERNION* q2, FLOAT t);
D3DXQUATERNION* WINAPI D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                           const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                           const D3DXQUATERNION* c, FLOAT t);
// Returns nothing and writes three quaternions, whose names match the a, b and c inputs of
// D3DXQuaternionSquad.
void WINAPI D3DXQuaternionSquadSetup(D3DXQUATERNION* aOut, D3DXQUATERNION* bOut,
                                     D3DXQUATERNION* cOut, const D3DXQUATERNION* q0,
                                     const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                     const D3DXQUATERNION* q3);
// The three quaternions come first, then the two weights f and g, as in the vector BaryCentric
// forms.
D3DXQUATERNION* WINAPI D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                                 const D3DXQUATERNION* q2, const D3DXQUATERNION* q3,
                                                 FLOAT f, FLOAT g);

// Planes.
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// Null when the line runs parallel to the plane.
D3DXVECTOR3* WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p,
                                           const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// Takes a point on the plane and its normal, both as 3D vectors.
D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                           const D3DXVECTOR3* normal);
// Builds the plane from three points passed separately.
D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                      const D3DXVECTOR3* v3);
D3DXPLANE* WINAPI D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);

} // extern "C"

// Multiplies into a local and returns it, so neither operand changes.
inline D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, this, &o);
    return product;
}

// Passes this as both the output and the first input, which depends on the header's rule that a
// result may also be an input.
inline D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& o) {
    D3DXMatrixMultiply(this, this, &o);
    return *this;
}
