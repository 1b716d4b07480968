// The operations the saver itself calls, through their public entry points: products and
// transposes (also with the result aliasing an input), translation, rotation about y, the 3D
// normalisation rule, and the look-at and perspective matrices.
#include "math/d3dx_math.h"

#include "tests/math/math_test_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using mathtest::Identity;

TEST(MatrixMultiply, MatchesDoublePrecisionProduct) {
    mathtest::Random random(7);
    for (int i = 0; i < 200; ++i) {
        const D3DXMATRIX a = random.Matrix(4.0f);
        const D3DXMATRIX b = random.Matrix(4.0f);
        D3DXMATRIX out;
        EXPECT_EQ(D3DXMatrixMultiply(&out, &a, &b), &out);
        // Four products of magnitude below 16 each: a few float steps of 64.
        EXPECT_LT(mathtest::MaxDifference(
                      out, mathtest::Multiply(mathtest::ToDouble(a), mathtest::ToDouble(b))),
                  64.0 * 8 * FLT_EPSILON);
    }
}

TEST(MatrixMultiply, SmallIntegerProductsAreExact) {
    mathtest::Random random(11);
    for (int i = 0; i < 100; ++i) {
        const D3DXMATRIX a = random.IntegerMatrix();
        const D3DXMATRIX b = random.IntegerMatrix();
        D3DXMATRIX out;
        D3DXMatrixMultiply(&out, &a, &b);
        EXPECT_EQ(mathtest::MaxDifference(
                      out, mathtest::Multiply(mathtest::ToDouble(a), mathtest::ToDouble(b))),
                  0.0);
    }
}

TEST(MatrixMultiply, ResultMayBeEitherFactorOrBoth) {
    mathtest::Random random(3);
    const D3DXMATRIX a = random.IntegerMatrix();
    const D3DXMATRIX b = random.IntegerMatrix();
    D3DXMATRIX ab, aa;
    D3DXMatrixMultiply(&ab, &a, &b);
    D3DXMatrixMultiply(&aa, &a, &a);

    D3DXMATRIX first = a;
    EXPECT_EQ(D3DXMatrixMultiply(&first, &first, &b), &first);
    EXPECT_EQ(first, ab);
    D3DXMATRIX second = b;
    EXPECT_EQ(D3DXMatrixMultiply(&second, &a, &second), &second);
    EXPECT_EQ(second, ab);
    D3DXMATRIX both = a;
    D3DXMatrixMultiply(&both, &both, &both);
    EXPECT_EQ(both, aa);
}

TEST(MatrixTranspose, SeparateAndInPlace) {
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXMATRIX expected(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16);
    D3DXMATRIX out = Identity();
    EXPECT_EQ(D3DXMatrixTranspose(&out, &m), &out);
    EXPECT_EQ(out, expected);
    D3DXMATRIX inPlace = m;
    EXPECT_EQ(D3DXMatrixTranspose(&inPlace, &inPlace), &inPlace);
    EXPECT_EQ(inPlace, expected);
}

TEST(MatrixTranslation, IdentityWithTheOffsetInTheFourthRow) {
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixTranslation(&out, 1.5f, -2.0f, 300.0f), &out);
    EXPECT_EQ(out, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -2.0f, 300.0f, 1));
}

TEST(MatrixRotationY, CosineAndSineOfTheSinglePrecisionAngle) {
    const float angles[] = {0.0f, 0.25f, -1.0f, 1.5707964f, 3.1415927f, 10.0f, -123.456f};
    for (float angle : angles) {
        D3DXMATRIX out;
        EXPECT_EQ(D3DXMatrixRotationY(&out, angle), &out);
        const float c = std::cos(angle), s = std::sin(angle);
        EXPECT_EQ(out, D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1)) << angle;
    }
}

TEST(Vec3Normalize, TheNormalisationRule) {
    struct Case {
        D3DXVECTOR3 in;
        D3DXVECTOR3 expected;
    };
    const float nearlyUnit = 1.0f + FLT_EPSILON / 4; // squared length within 2^-23 of 1
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {1, 0, 0}},
        {{3, 0, 4}, {0.6f, 0.0f, 0.8f}},
        {{0, -5, 0}, {0, -1, 0}},
        {{nearlyUnit, 0, 0}, {nearlyUnit, 0, 0}}, // copied, not rescaled
        {{1e-20f, 1e-20f, 0}, {0, 0, 0}},         // squared length below the smallest normal
        {{1e-18f, 0, 0}, {1, 0, 0}},              // squared 1e-36: still scaled
        {{0x1p-63f, 0, 0}, {0, 0, 0}},            // squared exactly the smallest normal
        {{0x1.000002p-63f, 0, 0}, {1, 0, 0}},     // one step above it: scaled
    };
    // A zero expected component is exact: a tiny vector passed through is not the zero vector.
    auto expectComponent = [](float actual, float expected, const D3DXVECTOR3& in) {
        if (expected == 0.0f) {
            EXPECT_EQ(actual, 0.0f) << std::hexfloat << in.x << " " << in.y << " " << in.z;
        } else {
            EXPECT_NEAR(actual, expected, 2 * FLT_EPSILON) << in.x << " " << in.y << " " << in.z;
        }
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out(9, 9, 9);
        EXPECT_EQ(D3DXVec3Normalize(&out, &c.in), &out);
        expectComponent(out.x, c.expected.x, c.in);
        expectComponent(out.y, c.expected.y, c.in);
        expectComponent(out.z, c.expected.z, c.in);
        D3DXVECTOR3 inPlace = c.in;
        D3DXVec3Normalize(&inPlace, &inPlace);
        EXPECT_EQ(inPlace, out);
    }
}

TEST(MatrixLookAtLH, CameraOnTheNegativeZAxisLookingAtTheOrigin) {
    const D3DXVECTOR3 eye(0, 0, -100), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixLookAtLH(&out, &eye, &at, &up), &out);
    EXPECT_EQ(out, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 100, 1));
}

// A general camera: the rotation rows are orthonormal, the eye maps to the origin and the point
// looked at lies straight ahead on +z at the distance between them.
TEST(MatrixLookAtLH, MapsTheEyeToTheOriginAndTheTargetOntoPositiveZ) {
    const D3DXVECTOR3 eye(3, 4, -10), at(-1, 2, 5), up(0.2f, 1, 0.1f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXVECTOR3 eyeInView, atInView;
    D3DXVec3TransformCoord(&eyeInView, &eye, &view);
    D3DXVec3TransformCoord(&atInView, &at, &view);
    const double distance = std::sqrt(16.0 + 4.0 + 225.0);
    EXPECT_NEAR(eyeInView.x, 0.0, 1e-5);
    EXPECT_NEAR(eyeInView.y, 0.0, 1e-5);
    EXPECT_NEAR(eyeInView.z, 0.0, 1e-5);
    EXPECT_NEAR(atInView.x, 0.0, 1e-5);
    EXPECT_NEAR(atInView.y, 0.0, 1e-5);
    EXPECT_NEAR(atInView.z, distance, 1e-4);
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) {
                dot += double(view.m[k][a]) * view.m[k][b];
            }
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-6) << a << b;
        }
    }
    EXPECT_EQ(view._14, 0.0f);
    EXPECT_EQ(view._24, 0.0f);
    EXPECT_EQ(view._34, 0.0f);
    EXPECT_EQ(view._44, 1.0f);
}

TEST(MatrixPerspectiveFovLH, QuarterTurnFieldOfView) {
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&out, 1.5707964f, 1.0f, 1.0f, 2.0f), &out);
    EXPECT_NEAR(out._11, 1.0f, 1e-6);
    EXPECT_NEAR(out._22, 1.0f, 1e-6);
    EXPECT_EQ(out._33, 2.0f);
    EXPECT_EQ(out._43, -2.0f);
    EXPECT_EQ(out._34, 1.0f);
    EXPECT_EQ(out._44, 0.0f);
}

// Every element against the formula evaluated in double precision, for the saver's kind of
// parameters (a screen aspect ratio and a deep range).
TEST(MatrixPerspectiveFovLH, ElementsFollowTheFormula) {
    struct Case {
        float fovY, aspect, zNear, zFar;
    };
    const Case cases[] = {{0.7853982f, 4.0f / 3.0f, 1.0f, 1000.0f},
                          {1.2f, 16.0f / 9.0f, 0.5f, 50.0f},
                          {0.3f, 1.0f, 10.0f, 20.0f}};
    for (const Case& c : cases) {
        D3DXMATRIX out;
        D3DXMatrixPerspectiveFovLH(&out, c.fovY, c.aspect, c.zNear, c.zFar);
        const double yScale = 1.0 / std::tan(c.fovY * 0.5);
        const double q = double(c.zFar) / (double(c.zFar) - c.zNear);
        const double expected[4][4] = {
            {yScale / c.aspect, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, q, 1}, {0, 0, -q * c.zNear, 0}};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(out.m[i][j], expected[i][j], 1e-6 * (1 + std::fabs(expected[i][j])))
                    << i << j;
            }
        }
    }
}

} // namespace
