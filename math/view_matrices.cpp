// The camera and projection matrices of a left-handed system (z grows into the screen).
// They are not tabled: they reach the tabled normalisation through its entry point.
#include "math/d3dx_math.h"

#include <cmath>

namespace {

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

extern "C" D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect,
                                                         FLOAT zNear, FLOAT zFar) {
    float yScale = std::cos(fovY * 0.5f) / std::sin(fovY * 0.5f);
    float q = zFar / (zFar - zNear);
    *out = D3DXMATRIX(yScale / aspect, 0.0f, 0.0f, 0.0f, //
                      0.0f, yScale, 0.0f, 0.0f,          //
                      0.0f, 0.0f, q, 1.0f,               //
                      0.0f, 0.0f, -q * zNear, 0.0f);
    return out;
}

// The y axis is zAxis x xAxis without a second normalisation: both are unit and orthogonal
// already unless the input was degenerate.
extern "C" D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye,
                                                 const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis = Cross(*up, zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);
    const D3DXVECTOR3 e = *eye;
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f, //
                      xAxis.y, yAxis.y, zAxis.y, 0.0f, //
                      xAxis.z, yAxis.z, zAxis.z, 0.0f, //
                      -Dot(xAxis, e), -Dot(yAxis, e), -Dot(zAxis, e), 1.0f);
    return out;
}
