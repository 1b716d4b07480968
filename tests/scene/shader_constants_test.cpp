// One frame's shader constants: the fixed tables, the transposed transforms for the frame and for
// one bubble, and the bubble's wave clock.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/shader_constants.h"

namespace {

D3DXMATRIX Camera(float eyeZ) {
    const D3DXVECTOR3 eye(0, 0, eyeZ), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    return view;
}

D3DXMATRIX Projection(float aspect) {
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4.0f, aspect, 1.0f, 1000.0f);
    return projection;
}

// Row vector p (w = 1) times the transform that registers `first` ... `first` + 3 hold as rows of
// its transpose, the way the vertex shader's dp4 instructions apply it.
D3DXVECTOR4 ApplyRegisters(const ShaderConstants& k, int first, D3DXVECTOR3 p) {
    float out[4];
    for (int i = 0; i < 4; ++i) {
        const float* row = k.vertex[first + i];
        out[i] = p.x * row[0] + p.y * row[1] + p.z * row[2] + row[3];
    }
    return D3DXVECTOR4(out[0], out[1], out[2], out[3]);
}

struct RegisterCase {
    int index;
    float value[4];
};

const RegisterCase kFixedRegisters[] = {
    {0, {0.0f, 0.5f, 1.0f, 2.0f}},
    {1, {4.0f, 1.5707964f, 3.1415927f, 6.2831855f}},
    {2, {1.0f, -1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f}},
    {3, {1.0f / 2.0f, -1.0f / 24.0f, 1.0f / 720.0f, -1.0f / 40320.0f}},
    {8, {0.0f, 0.0f, 100.0f, 1.0f}},
    {10, {1.02f, 0.04f, 0.0f, 0.0f}},
    {11, {0.5f, 0.5f, 0.25f, 0.25f}},
    {12, {0.0f, 0.0f, 0.0f, 0.0f}},
    {13, {0.6f, 0.7f, 1.2f, 1.4f}},
    {14, {0.0f, 2.0f, 0.0f, 4.0f}},
    {15, {2.0f, 0.0f, 4.0f, 0.0f}},
};

TEST(ShaderConstants, FixedRegistersHoldTheirTables) {
    D3DXMATRIX identity;
    D3DXMatrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    ShaderConstants k;
    FillFrameConstants(identity, Camera(-100.0f), Projection(1.0f), k);
    for (const RegisterCase& c : kFixedRegisters) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(k.vertex[c.index][i], c.value[i]) << "c" << c.index << "[" << i << "]";
        }
    }
    const float pixel[2][4] = {{0.0f, 0.5f, 1.0f, -0.75f}, {0.4f, 0.1f, 0.0f, 0.0f}};
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(k.pixel[r][i], pixel[r][i]) << "pixel c" << r << "[" << i << "]";
        }
    }
}

TEST(ShaderConstants, FrameTransformsAreTransposedForRowVectors) {
    D3DXMATRIX identity;
    D3DXMatrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    const D3DXMATRIX view = Camera(-100.0f), projection = Projection(4.0f / 3.0f);
    ShaderConstants k;
    FillFrameConstants(identity, view, projection, k);
    // A point on the camera's axis lands in the middle of the screen at depth between 0 and 1.
    const D3DXVECTOR4 centre = ApplyRegisters(k, kTransformRegister, D3DXVECTOR3(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.w, 100.0f, 1e-3f);
    // The top edge of the view at z = 0 is 100 tan(22.5 degrees) up: y / w = 1 there.
    const float top = 100.0f * std::tan(3.14159265f / 8.0f);
    const D3DXVECTOR4 edge = ApplyRegisters(k, kTransformRegister, D3DXVECTOR3(0, top, 0));
    EXPECT_NEAR(edge.y / edge.w, 1.0f, 1e-4f);
    // c18 ... c21 give the world transform itself, the identity here.
    const D3DXVECTOR4 world = ApplyRegisters(k, kWorldRegister, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(world, D3DXVECTOR4(1, 2, 3, 1));
}

TEST(ShaderConstants, OneBubbleMovesItsTransformsAndSetsItsClock) {
    D3DXMATRIX identity;
    D3DXMatrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    const D3DXMATRIX view = Camera(-100.0f), projection = Projection(1.0f);
    ShaderConstants k;
    FillFrameConstants(identity, view, projection, k);
    D3DXMATRIX placement, viewProjection;
    D3DXMatrixTranslation(&placement, 12.0f, -7.0f, 0.0f);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    SetBubbleConstants(placement, viewProjection, 17.25f, k);
    EXPECT_EQ(k.vertex[kWaveClockRegister][0], 17.25f);
    const D3DXVECTOR4 world = ApplyRegisters(k, kWorldRegister, D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(world, D3DXVECTOR4(13, -6, 1, 1));
    // The bubble's centre projects where the translated point does.
    const D3DXVECTOR4 centre = ApplyRegisters(k, kTransformRegister, D3DXVECTOR3(0, 0, 0));
    const float scale = 1.0f / std::tan(3.14159265f / 8.0f);
    EXPECT_NEAR(centre.x / centre.w, 12.0f * scale / 100.0f, 1e-5f);
    EXPECT_NEAR(centre.y / centre.w, -7.0f * scale / 100.0f, 1e-5f);
    // The fixed tables are untouched.
    EXPECT_EQ(k.vertex[13][3], 1.4f);
}

// The frame takes the wave clock modulo kWavePeriodMs; that is only seamless while every wave
// speed makes whole turns in that time.
TEST(ShaderConstants, EveryWaveRepeatsWithinTheWavePeriod) {
    D3DXMATRIX identity;
    D3DXMatrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    ShaderConstants k;
    FillFrameConstants(identity, Camera(-100.0f), Projection(1.0f), k);
    const double period = kWavePeriodMs / 1000.0;
    for (int i = 0; i < 4; ++i) {
        const double turns = k.vertex[13][i] * period;
        EXPECT_GT(turns, 0.5) << "wave " << i;
        EXPECT_NEAR(turns, std::round(turns), 1e-5) << "wave " << i;
    }
}

} // namespace
