// The portable implementations of the operations the saver does not call, which every processor
// family is measured against: each against an independent double-precision computation of its
// published definition, or against the identities that definition implies.
#include "math/math_table.h"

#include "tests/math/math_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every call goes to the portable table directly, not through the dispatch table, so these results
// do not depend on which family the processor would select.
const mathlib::MathTable& P = mathlib::PortableMathTable;
using mathtest::Identity;
using mathtest::Matrix64;

// This is an absolute tolerance for float results compared with double references, where inputs
// and results are of order one to a few units.
constexpr double kTight = 1e-5;

// Components are in x, y, z, w order like D3DXQUATERNION, with w as the scalar part.
struct Quat64 {
    double x, y, z, w;
};

Quat64 ToDouble(const D3DXQUATERNION& q) {
    return {q.x, q.y, q.z, q.w};
}

// Hamilton product a b.
Quat64 Hamilton(const Quat64& a, const Quat64& b) {
    // The scalar part is a.w b.w minus the dot of the vector parts. The vector part is a.w b.v +
    // b.w a.v + a.v x b.v.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void ExpectQuatNear(const D3DXQUATERNION& q, const Quat64& e, double tolerance, const char* what) {
    EXPECT_NEAR(q.x, e.x, tolerance) << what;
    EXPECT_NEAR(q.y, e.y, tolerance) << what;
    EXPECT_NEAR(q.z, e.z, tolerance) << what;
    EXPECT_NEAR(q.w, e.w, tolerance) << what;
}

D3DXQUATERNION RandomUnitQuaternion(mathtest::Random& random) {
    D3DXQUATERNION q(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1),
                     random.Uniform(-1, 1));
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The division is by the float length, so the result is of unit length only to float rounding;
    // the tolerances below absorb that.
    return D3DXQUATERNION(q.x / length, q.y / length, q.z / length, q.w / length);
}

// A well-conditioned random matrix: dominant diagonal of either sign.
D3DXMATRIX RandomInvertible(mathtest::Random& random) {
    D3DXMATRIX m = random.Matrix(1.0f);
    for (int i = 0; i < 4; ++i) {
        // Off-diagonal entries lie in (-1, 1), so each row's off-diagonal sum is below 3, while
        // the diagonal has magnitude 3 to 4. The matrix is therefore strictly diagonally dominant,
        // hence invertible, with its determinant well away from zero.
        m.m[i][i] = (random.Next() & 1 ? 1.0f : -1.0f) * random.Uniform(3.0f, 4.0f);
    }
    return m;
}

// Gauss-Jordan elimination with partial pivoting in double precision.
bool Invert64(Matrix64 a, Matrix64* inverse, double* determinant) {
    Matrix64 r = mathtest::ToDouble(Identity());
    double det = 1.0;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int i = c + 1; i < 4; ++i) {
            if (std::fabs(a.m[i][c]) > std::fabs(a.m[pivot][c])) {
                pivot = i;
            }
        }
        // Only an exactly zero pivot column counts as singular. In that case the function reports
        // determinant 0 and leaves the inverse unwritten.
        if (a.m[pivot][c] == 0.0) {
            *determinant = 0.0;
            return false;
        }
        if (pivot != c) {
            // Whole rows of a and r are swapped together, so r keeps recording exactly the
            // operations applied to a.
            std::swap(a.m[pivot], a.m[c]);
            std::swap(r.m[pivot], r.m[c]);
            det = -det;
        }
        double p = a.m[c][c];
        det *= p;
        // Dividing the pivot row by p makes the pivot 1 before elimination.
        for (int j = 0; j < 4; ++j) {
            a.m[c][j] /= p;
            r.m[c][j] /= p;
        }
        // Column c is cleared in every other row, above as well as below, which is what makes this
        // Gauss-Jordan and leaves no back-substitution step.
        for (int i = 0; i < 4; ++i) {
            if (i != c) {
                double f = a.m[i][c];
                for (int j = 0; j < 4; ++j) {
                    a.m[i][j] -= f * a.m[c][j];
                    r.m[i][j] -= f * r.m[c][j];
                }
            }
        }
    }
    *inverse = r;
    *determinant = det;
    return true;
}

TEST(PortableTransforms, RowVectorTimesMatrix) {
    mathtest::Random random(5);
    for (int n = 0; n < 100; ++n) {
        const D3DXMATRIX m = RandomInvertible(random);
        const Matrix64 md = mathtest::ToDouble(m);
        const D3DXVECTOR4 v(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1),
                            random.Uniform(-1, 1));
        // The homogeneous input each transform feeds to the matrix, and whether it divides by w.
        struct Expect {
            double in[4];
        };
        // Component j of the row vector in times md, the product the library defines its
        // transforms by.
        auto times = [&](const double in[4], int j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) {
                s += in[k] * md.m[k][j];
            }
            return s;
        };
        // Points get w = 1, so the translation row applies. Normals get w = 0, so it is ignored.
        // The 2D forms also fix z = 0.
        const double p2[4] = {v.x, v.y, 0, 1}, n2[4] = {v.x, v.y, 0, 0};
        const double p3[4] = {v.x, v.y, v.z, 1}, n3[4] = {v.x, v.y, v.z, 0};
        const double p4[4] = {v.x, v.y, v.z, v.w};
        const D3DXVECTOR2 v2(v.x, v.y);
        const D3DXVECTOR3 v3(v.x, v.y, v.z);
        D3DXVECTOR4 r4;
        D3DXVECTOR3 r3;
        D3DXVECTOR2 r2;
        // The plain Transform forms return all four components of the product with no division by
        // w.
        P.Vec2Transform(&r4, &v2, &m);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR((&r4.x)[j], times(p2, j), kTight) << "Vec2Transform " << j;
        }
        P.Vec3Transform(&r4, &v3, &m);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR((&r4.x)[j], times(p3, j), kTight) << "Vec3Transform " << j;
        }
        P.Vec4Transform(&r4, &v, &m);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR((&r4.x)[j], times(p4, j), kTight) << "Vec4Transform " << j;
        }
        P.Vec2TransformNormal(&r2, &v2, &m);
        EXPECT_NEAR(r2.x, times(n2, 0), kTight);
        EXPECT_NEAR(r2.y, times(n2, 1), kTight);
        P.Vec3TransformNormal(&r3, &v3, &m);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR((&r3.x)[j], times(n3, j), kTight) << "Vec3TransformNormal " << j;
        }
        // The Coord forms divide x and y (and z) by the fourth component of the product.
        P.Vec2TransformCoord(&r2, &v2, &m);
        EXPECT_NEAR(r2.x, times(p2, 0) / times(p2, 3), kTight);
        EXPECT_NEAR(r2.y, times(p2, 1) / times(p2, 3), kTight);
        P.Vec3TransformCoord(&r3, &v3, &m);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR((&r3.x)[j], times(p3, j) / times(p3, 3), kTight) << "Coord " << j;
        }
    }
}

TEST(PortableMatrices, DeterminantAndInverseAgainstEliminationInDouble) {
    mathtest::Random random(17);
    for (int n = 0; n < 200; ++n) {
        const D3DXMATRIX m = RandomInvertible(random);
        Matrix64 expected;
        double expectedDet = 0;
        ASSERT_TRUE(Invert64(mathtest::ToDouble(m), &expected, &expectedDet));
        // The tolerance is relative to the determinant, which with the dominant diagonal can be of
        // order a hundred or more.
        EXPECT_NEAR(P.MatrixDeterminant(&m), expectedDet, 1e-6 * std::fabs(expectedDet));
        D3DXMATRIX inverse;
        float det = 0;
        // On success MatrixInverse returns its output pointer, and it writes the determinant when
        // given somewhere to put it.
        ASSERT_EQ(P.MatrixInverse(&inverse, &det, &m), &inverse);
        EXPECT_NEAR(det, expectedDet, 1e-6 * std::fabs(expectedDet));
        EXPECT_LT(mathtest::MaxDifference(inverse, expected), 1e-6);
        D3DXMATRIX inPlace = m;
        // When output and input are the same matrix and no determinant is requested, the result
        // must match the separate call bit for bit. Writing the output therefore must not disturb
        // inputs still to be read.
        ASSERT_EQ(P.MatrixInverse(&inPlace, nullptr, &inPlace), &inPlace);
        EXPECT_EQ(inPlace, inverse);
    }
}

TEST(PortableMatrices, SingularMatrixHasNoInverse) {
    const D3DXMATRIX singular[] = {
        D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5), // row 2 = 2 x row 1
        D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), // a zero row
        D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    };
    // On failure the call returns null and sets the determinant to 0, which the 99 shows was
    // actually written. The output must keep its identity.
    for (const D3DXMATRIX& m : singular) {
        D3DXMATRIX out = Identity();
        float det = 99.0f;
        EXPECT_EQ(P.MatrixInverse(&out, &det, &m), nullptr);
        EXPECT_EQ(det, 0.0f);
        EXPECT_EQ(out, Identity());
        EXPECT_EQ(P.MatrixInverse(&out, nullptr, &m), nullptr);
    }
}

TEST(PortableMatrices, MultiplyTransposeIsTheTransposedProduct) {
    mathtest::Random random(23);
    // Entries are integers from -9 to 9, so every sum of four products stays within 324 and is
    // exact in float; that allows exact comparisons.
    const D3DXMATRIX a = random.IntegerMatrix(), b = random.IntegerMatrix();
    D3DXMATRIX product, out;
    P.MatrixMultiply(&product, &a, &b);
    D3DXMATRIX aliased = a;
    P.MatrixMultiplyTranspose(&out, &a, &b);
    // The output aliases the first input and must still match the separate call.
    P.MatrixMultiplyTranspose(&aliased, &aliased, &b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(out.m[i][j], product.m[j][i]);
        }
    }
    EXPECT_EQ(aliased, out);
}

TEST(PortableMatrices, RotationsAndScaling) {
    // The comparisons are exact, so the portable rotations must use the same float cos and sin
    // values as here. In the row-vector convention RotationX puts s at [1][2] and -s at [2][1].
    const float a = 0.7f, c = std::cos(a), s = std::sin(a);
    D3DXMATRIX m;
    P.MatrixRotationX(&m, a);
    EXPECT_EQ(m, D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
    P.MatrixRotationZ(&m, a);
    EXPECT_EQ(m, D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    P.MatrixScaling(&m, 2, -3, 0.5f);
    EXPECT_EQ(m, D3DXMATRIX(2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1));
}

// Rodrigues' rotation in double; about the unit y axis it is MatrixRotationY.
TEST(PortableMatrices, RotationAxisAgainstRodriguesInDouble) {
    mathtest::Random random(29);
    D3DXMATRIX unitAxis, single;
    // The axis has length 3, so equality with MatrixRotationY shows the axis is normalised first.
    const D3DXVECTOR3 yAxis(0, 3, 0);
    P.MatrixRotationAxis(&unitAxis, &yAxis, 0.9f);
    P.MatrixRotationY(&single, 0.9f);
    EXPECT_LT(mathtest::MaxDifference(unitAxis, mathtest::ToDouble(single)), 1e-6);
    for (int n = 0; n < 50; ++n) {
        const D3DXVECTOR3 axis(random.Uniform(-2, 2), random.Uniform(-2, 2), random.Uniform(-2, 2));
        const float angle = random.Uniform(-3, 3);
        D3DXMATRIX m;
        P.MatrixRotationAxis(&m, &axis, angle);
        double len =
            std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
        // The axis is normalised in double so the reference does not inherit float rounding from
        // the length.
        const double k[3] = {axis.x / len, axis.y / len, axis.z / len};
        const double cs = std::cos(double(angle)), sn = std::sin(double(angle));
        for (int i = 0; i < 3; ++i) {
            // Row i is the image of the unit vector e_i: e cos + (k x e) sin + k (k . e)(1 - cos).
            double e[3] = {0, 0, 0};
            e[i] = 1;
            const double kxe[3] = {k[1] * e[2] - k[2] * e[1], k[2] * e[0] - k[0] * e[2],
                                   k[0] * e[1] - k[1] * e[0]};
            for (int j = 0; j < 3; ++j) {
                double expected = e[j] * cs + kxe[j] * sn + k[j] * k[i] * (1 - cs);
                EXPECT_NEAR(m.m[i][j], expected, 1e-6) << i << j;
            }
        }
    }
}

TEST(PortableQuaternions, MatrixOfAProductIsTheProductOfMatrices) {
    mathtest::Random random(31);
    for (int n = 0; n < 100; ++n) {
        const D3DXQUATERNION q1 = RandomUnitQuaternion(random), q2 = RandomUnitQuaternion(random);
        D3DXQUATERNION q;
        P.QuaternionMultiply(&q, &q1, &q2);
        // QuaternionMultiply(q1, q2) is the Hamilton product q2 q1, which rotates by q1 first and
        // then by q2. That is the rotation m1 x m2 gives in row-vector order.
        ExpectQuatNear(q, Hamilton(ToDouble(q2), ToDouble(q1)), 1e-6, "Hamilton q2 q1");
        D3DXMATRIX m1, m2, m12, mq;
        P.MatrixRotationQuaternion(&m1, &q1);
        P.MatrixRotationQuaternion(&m2, &q2);
        P.MatrixMultiply(&m12, &m1, &m2);
        P.MatrixRotationQuaternion(&mq, &q);
        EXPECT_LT(mathtest::MaxDifference(mq, mathtest::ToDouble(m12)), 1e-5);
        // From the matrix back to the quaternion (up to its sign).
        D3DXQUATERNION back;
        P.QuaternionRotationMatrix(&back, &m1);
        // The quaternions q and -q give the same matrix, so the reference takes whichever sign has
        // a positive dot product with the result.
        const double sign =
            (back.w * q1.w + back.x * q1.x + back.y * q1.y + back.z * q1.z) < 0 ? -1.0 : 1.0;
        ExpectQuatNear(back, {sign * q1.x, sign * q1.y, sign * q1.z, sign * q1.w}, 1e-5,
                       "RotationMatrix");
    }
}

TEST(PortableQuaternions, YawPitchRollAndAxisAngle) {
    mathtest::Random random(37);
    for (int n = 0; n < 50; ++n) {
        const float yaw = random.Uniform(-3, 3), pitch = random.Uniform(-3, 3),
                    roll = random.Uniform(-3, 3);
        D3DXQUATERNION q;
        P.QuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
        // Roll about z, then pitch about x, then yaw about y.
        auto axisAngle = [](double x, double y, double z, double a) {
            return Quat64{x * std::sin(a / 2), y * std::sin(a / 2), z * std::sin(a / 2),
                          std::cos(a / 2)};
        };
        // The rightmost factor acts first, so this product applies roll, then pitch, then yaw.
        const Quat64 expected = Hamilton(
            axisAngle(0, 1, 0, yaw), Hamilton(axisAngle(1, 0, 0, pitch), axisAngle(0, 0, 1, roll)));
        ExpectQuatNear(q, expected, 1e-6, "YawPitchRoll");
        D3DXMATRIX fromQuaternion, direct;
        P.MatrixRotationQuaternion(&fromQuaternion, &q);
        P.MatrixRotationYawPitchRoll(&direct, yaw, pitch, roll);
        // The direct yaw-pitch-roll matrix must match the matrix of the quaternion built from the
        // same angles.
        EXPECT_LT(mathtest::MaxDifference(direct, mathtest::ToDouble(fromQuaternion)), 1e-6);

        const D3DXVECTOR3 axis(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1));
        // Keeping the angle in [0.1, 3], below pi, lets QuaternionToAxisAngle recover it without
        // ambiguity from the sign or a near-zero sine.
        const float angle = random.Uniform(0.1f, 3.0f);
        D3DXQUATERNION qa;
        P.QuaternionRotationAxis(&qa, &axis, angle);
        D3DXMATRIX ma, mAxis;
        P.MatrixRotationQuaternion(&ma, &qa);
        P.MatrixRotationAxis(&mAxis, &axis, angle);
        EXPECT_LT(mathtest::MaxDifference(ma, mathtest::ToDouble(mAxis)), 1e-5);
        D3DXVECTOR3 outAxis;
        float outAngle = 0;
        P.QuaternionToAxisAngle(&qa, &outAxis, &outAngle);
        EXPECT_NEAR(outAngle, angle, 1e-4);
        // The axis returned is the raw vector part of qa, not normalised, as this exact comparison
        // requires.
        EXPECT_EQ(outAxis, D3DXVECTOR3(qa.x, qa.y, qa.z));
    }
}

TEST(PortableQuaternions, InverseLnAndExp) {
    mathtest::Random random(41);
    for (int n = 0; n < 50; ++n) {
        const D3DXQUATERNION unit = RandomUnitQuaternion(random);
        // Length 2 means QuaternionInverse must divide the conjugate by the squared norm, here 4.
        // Conjugating alone would leave q q^-1 at (0, 0, 0, 4).
        const D3DXQUATERNION q(unit.x * 2, unit.y * 2, unit.z * 2, unit.w * 2);
        D3DXQUATERNION inverse, product;
        P.QuaternionInverse(&inverse, &q);
        P.QuaternionMultiply(&product, &q, &inverse);
        ExpectQuatNear(product, {0, 0, 0, 1}, 1e-6, "q q^-1");
        D3DXQUATERNION ln, back;
        P.QuaternionLn(&ln, &unit);
        EXPECT_EQ(ln.w, 0.0f);
        const double angle = std::acos(double(unit.w));
        // For a unit quaternion the vector part has length sin(angle), so scaling by angle /
        // sin(angle) gives ln a vector part of length angle.
        const double scale = angle / std::sin(angle);
        ExpectQuatNear(ln, {unit.x * scale, unit.y * scale, unit.z * scale, 0}, 1e-5, "ln");
        P.QuaternionExp(&back, &ln);
        ExpectQuatNear(back, ToDouble(unit), 1e-5, "exp(ln q)");
    }
    // These are the degenerate inputs. The inverse of the zero quaternion is zero, which the
    // preset fives show was written. The ln of the identity is zero, and exp of zero is the
    // identity.
    const D3DXQUATERNION zero(0, 0, 0, 0), identity(0, 0, 0, 1);
    D3DXQUATERNION out(5, 5, 5, 5);
    P.QuaternionInverse(&out, &zero);
    EXPECT_EQ(out, zero);
    P.QuaternionLn(&out, &identity);
    EXPECT_EQ(out, zero);
    P.QuaternionExp(&out, &zero);
    EXPECT_EQ(out, identity);
}

// Slerp in double along the shorter arc.
Quat64 Slerp64(const Quat64& a, Quat64 b, double t) {
    double cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // The quaternions b and -b are the same rotation. Flipping b when the dot product is negative
    // makes the interpolation take the arc of at most half a turn.
    if (cosine < 0) {
        cosine = -cosine;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Clamping keeps a dot product rounded just above 1 from sending acos to NaN.
    double angle = std::acos(std::fmin(cosine, 1.0));
    double s0 = std::sin((1 - t) * angle) / std::sin(angle),
           s1 = std::sin(t * angle) / std::sin(angle);
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

TEST(PortableQuaternions, SlerpFollowsTheShorterArc) {
    mathtest::Random random(43);
    for (int n = 0; n < 100; ++n) {
        const D3DXQUATERNION a = RandomUnitQuaternion(random), b = RandomUnitQuaternion(random);
        const float t = random.Uniform(0, 1);
        D3DXQUATERNION out, viaNegated;
        P.QuaternionSlerp(&out, &a, &b, t);
        ExpectQuatNear(out, Slerp64(ToDouble(a), ToDouble(b), t), 2e-5, "slerp");
        const D3DXQUATERNION negated(-b.x, -b.y, -b.z, -b.w);
        P.QuaternionSlerp(&viaNegated, &a, &negated, t);
        // Slerp toward -b must give exactly the same result as slerp toward b, so the library
        // applies the same shorter-arc flip.
        EXPECT_EQ(viaNegated, out);
    }
    const D3DXQUATERNION same(0.5f, 0.5f, 0.5f, 0.5f);
    D3DXQUATERNION out;
    // The ends are equal, so the angle between them is zero. The result must still come back
    // finite and equal to the input.
    P.QuaternionSlerp(&out, &same, &same, 0.3f);
    ExpectQuatNear(out, ToDouble(same), 1e-7, "equal ends");
}

TEST(PortableQuaternions, SquadSetupAndSquadAgainstThePublishedFormulaInDouble) {
    mathtest::Random random(47);
    // This uses atan2 of the vector length and w, so it stays defined for any w. When v is 0 the
    // scale is 1, which returns the zero vector.
    auto ln = [](const Quat64& q) {
        double v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        double angle = std::atan2(v, q.w);
        double s = v > 0 ? angle / v : 1.0;
        return Quat64{q.x * s, q.y * s, q.z * s, 0};
    };
    auto exp = [](const Quat64& q) {
        double a = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        double s = a > 0 ? std::sin(a) / a : 1.0;
        return Quat64{q.x * s, q.y * s, q.z * s, std::cos(a)};
    };
    auto conj = [](const Quat64& q) { return Quat64{-q.x, -q.y, -q.z, q.w}; };
    // Returns q or -q, whichever lies closer to ref. If |q + ref| < |q - ref|, then -q is nearer.
    auto nearer = [](Quat64 q, const Quat64& ref) {
        auto len = [](double x, double y, double z, double w) {
            return std::sqrt(x * x + y * y + z * z + w * w);
        };
        double plus = len(q.x + ref.x, q.y + ref.y, q.z + ref.z, q.w + ref.w);
        double minus = len(q.x - ref.x, q.y - ref.y, q.z - ref.z, q.w - ref.w);
        return plus < minus ? Quat64{-q.x, -q.y, -q.z, -q.w} : q;
    };
    // "a * b" of the library is the Hamilton product b a.
    auto mul = [](const Quat64& a, const Quat64& b) { return Hamilton(b, a); };
    // The control point is q exp(-(ln(q^-1 next) + ln(q^-1 prev)) / 4), using the conjugate as the
    // inverse of a unit quaternion.
    auto control = [&](const Quat64& prev, const Quat64& q, const Quat64& next) {
        Quat64 l1 = ln(mul(conj(q), next)), l2 = ln(mul(conj(q), prev));
        Quat64 t = {-0.25 * (l1.x + l2.x), -0.25 * (l1.y + l2.y), -0.25 * (l1.z + l2.z), 0};
        return mul(q, exp(t));
    };
    for (int n = 0; n < 50; ++n) {
        D3DXQUATERNION q[4];
        for (auto& k : q) {
            k = RandomUnitQuaternion(random);
        }
        D3DXQUATERNION a, b, c;
        P.QuaternionSquadSetup(&a, &b, &c, &q[0], &q[1], &q[2], &q[3]);
        const Quat64 p1 = ToDouble(q[1]);
        // The neighbours p0 and p2 are aligned to p1, and p3 is aligned to the already aligned p2.
        // The reference thus follows the same chain of sign choices as the setup.
        const Quat64 p0 = nearer(ToDouble(q[0]), p1);
        const Quat64 p2 = nearer(ToDouble(q[2]), p1);
        const Quat64 p3 = nearer(ToDouble(q[3]), p2);
        ExpectQuatNear(a, control(p0, p1, p2), 1e-4, "a");
        ExpectQuatNear(b, control(p1, p2, p3), 1e-4, "b");
        // The third output is just the sign-aligned q2, so it is held to 1e-7.
        ExpectQuatNear(c, p2, 1e-7, "c");
        // The curve starts at q1 and ends at c.
        D3DXQUATERNION start, end, middle;
        P.QuaternionSquad(&start, &q[1], &a, &b, &c, 0.0f);
        P.QuaternionSquad(&end, &q[1], &a, &b, &c, 1.0f);
        ExpectQuatNear(start, p1, 1e-6, "t = 0");
        ExpectQuatNear(end, p2, 1e-6, "t = 1");
        const float t = random.Uniform(0, 1);
        P.QuaternionSquad(&middle, &q[1], &a, &b, &c, t);
        // Squad blends two slerps with weight 2t(1 - t). That weight is 0 at t = 0 and t = 1,
        // which is why the ends checked above come out as p1 and p2.
        const Quat64 expected = Slerp64(Slerp64(p1, ToDouble(c), t),
                                        Slerp64(ToDouble(a), ToDouble(b), t), 2.0 * t * (1 - t));
        ExpectQuatNear(middle, expected, 1e-4, "squad");
    }
}

TEST(PortableQuaternions, BaryCentricCorners) {
    mathtest::Random random(53);
    const D3DXQUATERNION q1 = RandomUnitQuaternion(random), q2 = RandomUnitQuaternion(random),
                         q3 = RandomUnitQuaternion(random);
    struct Case {
        float f, g;
        const D3DXQUATERNION* expected;
    };
    // The corners (f, g) = (0, 0), (1, 0) and (0, 1) must give q1, q2 and q3.
    const Case cases[] = {{0, 0, &q1}, {1, 0, &q2}, {0, 1, &q3}};
    for (const Case& c : cases) {
        D3DXQUATERNION out;
        P.QuaternionBaryCentric(&out, &q1, &q2, &q3, c.f, c.g);
        // Equal up to the sign the shorter-arc rule may choose.
        double dot = out.x * c.expected->x + out.y * c.expected->y + out.z * c.expected->z +
                     out.w * c.expected->w;
        // For unit quaternions, a dot product of magnitude 1 means the two are equal up to sign.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << c.f << " " << c.g;
    }
    const float f = 0.3f, g = 0.25f;
    D3DXQUATERNION out;
    P.QuaternionBaryCentric(&out, &q1, &q2, &q3, f, g);
    // With f = 0.3 and g = 0.25, both outer slerps run to f + g = 0.55, and the inner one blends
    // them at g / (f + g), about 0.4545.
    const Quat64 expected = Slerp64(Slerp64(ToDouble(q1), ToDouble(q2), f + g),
                                    Slerp64(ToDouble(q1), ToDouble(q3), f + g), g / (f + g));
    ExpectQuatNear(out, expected, 1e-5, "inside");
}

TEST(PortableSplines, HermiteCatmullRomAndBaryCentricInDouble) {
    mathtest::Random random(59);
    for (int n = 0; n < 100; ++n) {
        D3DXVECTOR4 v[4], t[2];
        for (auto& k : v) {
            k = D3DXVECTOR4(random.Uniform(-2, 2), random.Uniform(-2, 2), random.Uniform(-2, 2),
                            random.Uniform(-2, 2));
        }
        for (auto& k : t) {
            k = D3DXVECTOR4(random.Uniform(-2, 2), random.Uniform(-2, 2), random.Uniform(-2, 2),
                            random.Uniform(-2, 2));
        }
        // Taking f and g from [-1, 1] also tests barycentric points outside the triangle.
        const double s = random.Uniform(0, 1), f = random.Uniform(-1, 1), g = random.Uniform(-1, 1);
        D3DXVECTOR4 hermite, catmull, bary;
        P.Vec4Hermite(&hermite, &v[0], &t[0], &v[1], &t[1], float(s));
        P.Vec4CatmullRom(&catmull, &v[0], &v[1], &v[2], &v[3], float(s));
        P.Vec4BaryCentric(&bary, &v[0], &v[1], &v[2], float(f), float(g));
        for (int i = 0; i < 4; ++i) {
            const double p0 = (&v[0].x)[i], p1 = (&v[1].x)[i], p2 = (&v[2].x)[i], p3 = (&v[3].x)[i],
                         m0 = (&t[0].x)[i], m1 = (&t[1].x)[i];
            // These are the cubic Hermite basis weights. At s = 0 the sum reduces to p0, and at s
            // = 1 to p1.
            const double h = (2 * s * s * s - 3 * s * s + 1) * p0 +
                             (s * s * s - 2 * s * s + s) * m0 + (-2 * s * s * s + 3 * s * s) * p1 +
                             (s * s * s - s * s) * m1;
            // Catmull-Rom through p1 and p2: the Hermite curve with tangents (p2 - p0) / 2 and
            // (p3 - p1) / 2.
            const double c0 = (p2 - p0) / 2, c1 = (p3 - p1) / 2;
            const double cr = (2 * s * s * s - 3 * s * s + 1) * p1 +
                              (s * s * s - 2 * s * s + s) * c0 + (-2 * s * s * s + 3 * s * s) * p2 +
                              (s * s * s - s * s) * c1;
            EXPECT_NEAR((&hermite.x)[i], h, kTight);
            EXPECT_NEAR((&catmull.x)[i], cr, kTight);
            EXPECT_NEAR((&bary.x)[i], p0 + f * (p1 - p0) + g * (p2 - p0), kTight);
        }
        // The 2D and 3D forms are the 4D form on fewer components.
        D3DXVECTOR3 h3, c3, b3;
        // The pointer constructors read the first three (or two) floats of each 4D vector, so all
        // three sizes get the same leading components.
        const D3DXVECTOR3 a3(&v[0].x), b3v(&v[1].x), c3v(&v[2].x), d3(&v[3].x), t0(&t[0].x),
            t1(&t[1].x);
        P.Vec3Hermite(&h3, &a3, &t0, &b3v, &t1, float(s));
        P.Vec3CatmullRom(&c3, &a3, &b3v, &c3v, &d3, float(s));
        P.Vec3BaryCentric(&b3, &a3, &b3v, &c3v, float(f), float(g));
        D3DXVECTOR2 h2, c2, b2;
        const D3DXVECTOR2 a2(&v[0].x), b2v(&v[1].x), c2v(&v[2].x), d2(&v[3].x), u0(&t[0].x),
            u1(&t[1].x);
        P.Vec2Hermite(&h2, &a2, &u0, &b2v, &u1, float(s));
        P.Vec2CatmullRom(&c2, &a2, &b2v, &c2v, &d2, float(s));
        P.Vec2BaryCentric(&b2, &a2, &b2v, &c2v, float(f), float(g));
        for (int i = 0; i < 3; ++i) {
            // The comparisons are exact, so the 3D and 2D forms must round their shared components
            // exactly as the 4D form does.
            EXPECT_EQ((&h3.x)[i], (&hermite.x)[i]);
            EXPECT_EQ((&c3.x)[i], (&catmull.x)[i]);
            EXPECT_EQ((&b3.x)[i], (&bary.x)[i]);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ((&h2.x)[i], (&hermite.x)[i]);
            EXPECT_EQ((&c2.x)[i], (&catmull.x)[i]);
            EXPECT_EQ((&b2.x)[i], (&bary.x)[i]);
        }
    }
}

TEST(PortableVectors, Vec4CrossIsOrthogonalToItsThreeInputs) {
    const D3DXVECTOR4 x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0);
    D3DXVECTOR4 out;
    P.Vec4Cross(&out, &x, &y, &z);
    // For the unit x, y and z vectors the result is (0, 0, 0, -1), which fixes the sign convention
    // of the four-dimensional cross product.
    EXPECT_EQ(out, D3DXVECTOR4(0, 0, 0, -1));
    mathtest::Random random(61);
    for (int n = 0; n < 100; ++n) {
        D3DXVECTOR4 v[3];
        for (auto& k : v) {
            k = D3DXVECTOR4(random.Uniform(-2, 2), random.Uniform(-2, 2), random.Uniform(-2, 2),
                            random.Uniform(-2, 2));
        }
        D3DXVECTOR4 c;
        P.Vec4Cross(&c, &v[0], &v[1], &v[2]);
        for (const auto& k : v) {
            // The tolerance is 1e-4 because each component is a sum of triple products of values
            // up to 2, later dotted with values up to 2.
            EXPECT_NEAR(double(c.x) * k.x + double(c.y) * k.y + double(c.z) * k.z +
                            double(c.w) * k.w,
                        0.0, 1e-4);
        }
        D3DXVECTOR4 aliased = v[1];
        // The output aliases the second input and must still match the separate call exactly.
        P.Vec4Cross(&aliased, &v[0], &aliased, &v[2]);
        EXPECT_EQ(aliased, c);
    }
}

TEST(PortableVectors, Vec2AndVec4NormalizeFollowTheRule) {
    struct Case {
        D3DXVECTOR4 in, expected;
    };
    // A vector is scaled only when its squared length is above the smallest normal float, 2^-126,
    // and otherwise comes out as zero. For example, 1e-20 squared is 1e-40, which is subnormal, so
    // that case gives zero.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
        {{1e-20f, 0, 0, 1e-20f}, {0, 0, 0, 0}},
        {{0, 0x1p-63f, 0, 0}, {0, 0, 0, 0}},        // squared exactly the smallest normal
        {{0, 0x1.000002p-63f, 0, 0}, {0, 1, 0, 0}}, // one step above it: scaled
    };
    for (const Case& c : cases) {
        D3DXVECTOR4 out;
        D3DXQUATERNION q;
        // QuaternionNormalize must give the same result as Vec4Normalize, component for component.
        const D3DXQUATERNION qin(&c.in.x);
        P.Vec4Normalize(&out, &c.in);
        P.QuaternionNormalize(&q, &qin);
        for (int i = 0; i < 4; ++i) {
            const float expected = (&c.expected.x)[i];
            // Zero is exact: a tiny input passed through is not the zero vector.
            if (expected == 0.0f) {
                EXPECT_EQ((&out.x)[i], 0.0f) << std::hexfloat << c.in.x << " " << c.in.y;
            } else {
                EXPECT_NEAR((&out.x)[i], expected, 1e-7);
            }
            EXPECT_EQ((&q.x)[i], (&out.x)[i]);
        }
    }
    // The 2D form follows the same rule. A (3, 4) vector becomes (0.6, 0.8), zero stays zero, a
    // unit vector passes through, and a tiny input becomes zero.
    const D3DXVECTOR2 v(3, 4), zero(0, 0), unit(0, -1), tiny(1e-20f, 1e-20f);
    D3DXVECTOR2 out;
    P.Vec2Normalize(&out, &v);
    EXPECT_NEAR(out.x, 0.6f, 1e-7);
    EXPECT_NEAR(out.y, 0.8f, 1e-7);
    P.Vec2Normalize(&out, &zero);
    EXPECT_EQ(out, zero);
    P.Vec2Normalize(&out, &unit);
    EXPECT_EQ(out, unit);
    P.Vec2Normalize(&out, &tiny);
    EXPECT_EQ(out, zero);
}

TEST(PortableVectors, ProjectAndUnprojectAreInverse) {
    // The viewport's X = 10, Y = 20, width 640 and height 480 place its centre at (10 + 320, 20 +
    // 240) = (330, 260).
    const D3DVIEWPORT8 viewport = {10, 20, 640, 480, 0.0f, 1.0f};
    D3DXMATRIX projection, view, world;
    const D3DXVECTOR3 eye(1, 2, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 4.0f / 3.0f, 1.0f, 100.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    P.MatrixRotationY(&world, 0.3f);
    // The origin seen straight ahead lands in the middle of the viewport.
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXVECTOR3 centre;
    const D3DXVECTOR3 eyeOnAxis(0, 0, -10);
    D3DXMATRIX straightView;
    D3DXMatrixLookAtLH(&straightView, &eyeOnAxis, &at, &up);
    // The world matrix is null here and the centre still comes out right, so a null world is taken
    // as the identity.
    P.Vec3Project(&centre, &origin, &viewport, &projection, &straightView, nullptr);
    EXPECT_NEAR(centre.x, 330.0f, 1e-3);
    EXPECT_NEAR(centre.y, 260.0f, 1e-3);
    mathtest::Random random(67);
    for (int n = 0; n < 50; ++n) {
        const D3DXVECTOR3 p(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
        D3DXVECTOR3 screen, back;
        P.Vec3Project(&screen, &p, &viewport, &projection, &view, &world);
        ASSERT_EQ(P.Vec3Unproject(&back, &screen, &viewport, &projection, &view, &world), &back);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        EXPECT_NEAR(back.z, p.z, 1e-3);
    }
    D3DXMATRIX flat;
    P.MatrixScaling(&flat, 1, 1, 0);
    D3DXVECTOR3 untouched(7, 7, 7);
    // A zero z scale makes the combined matrix singular. Unproject then returns null and leaves
    // its output as it was; view and world are null too.
    EXPECT_EQ(P.Vec3Unproject(&untouched, &origin, &viewport, &flat, nullptr, nullptr), nullptr);
    EXPECT_EQ(untouched, D3DXVECTOR3(7, 7, 7));
}

TEST(PortablePlanes, ConstructionNormalisationAndIntersection) {
    const D3DXVECTOR3 o(0, 0, 1), x(1, 0, 1), y(0, 1, 1);
    D3DXPLANE plane;
    // The three points lie at z = 1, so (x - o) x (y - o) = (0, 0, 1), and d = -n . o = -1.
    P.PlaneFromPoints(&plane, &o, &x, &y);
    EXPECT_EQ(plane, D3DXPLANE(0, 0, 1, -1));
    const D3DXVECTOR3 point(1, 2, 3), normal(0, 2, 0);
    P.PlaneFromPointNormal(&plane, &point, &normal);
    // The normal is used as given, not normalised, so d = -(n . p) = -(2 x 2) = -4.
    EXPECT_EQ(plane, D3DXPLANE(0, 2, 0, -4));
    P.PlaneNormalize(&plane, &plane);
    // Normalising divides all four coefficients by |n| = 2, the output aliasing the input.
    EXPECT_EQ(plane, D3DXPLANE(0, 1, 0, -2));
    const D3DXPLANE noNormal(0, 0, 0, 5);
    P.PlaneNormalize(&plane, &noNormal);
    // A zero normal has no length to divide by, and the result is all zeros, d included.
    EXPECT_EQ(plane, D3DXPLANE(0, 0, 0, 0));

    const D3DXPLANE floor(0, 1, 0, -2); // y = 2
    const D3DXVECTOR3 a(1, 0, 1), b(1, 4, 5), c(5, 0, 1);
    D3DXVECTOR3 hit;
    // From a to b, y runs from 0 to 4 and so crosses y = 2 halfway, at (1, 2, 3).
    ASSERT_EQ(P.PlaneIntersectLine(&hit, &floor, &a, &b), &hit);
    EXPECT_EQ(hit, D3DXVECTOR3(1, 2, 3));
    D3DXVECTOR3 untouched(9, 9, 9);
    // The segment from a to c stays at y = 0, parallel to the plane. The call returns null and the
    // output keeps its nines.
    EXPECT_EQ(P.PlaneIntersectLine(&untouched, &floor, &a, &c), nullptr);
    EXPECT_EQ(untouched, D3DXVECTOR3(9, 9, 9));
}

TEST(PortablePlanes, TransformIsTheRowVectorProduct) {
    mathtest::Random random(71);
    const D3DXMATRIX m = random.Matrix(2);
    const D3DXPLANE p(1, -2, 0.5f, 3);
    D3DXPLANE out;
    P.PlaneTransform(&out, &p, &m);
    for (int j = 0; j < 4; ++j) {
        // The plane's coefficients are taken as a row vector times m itself.
        double e = 1.0 * m.m[0][j] - 2.0 * m.m[1][j] + 0.5 * m.m[2][j] + 3.0 * m.m[3][j];
        EXPECT_NEAR((&out.a)[j], e, kTight);
    }
}

// The shadow of any point lies on the plane, on the line from the light; the mirror image of a
// point lies as far behind the plane as the point lies before it.
TEST(PortablePlanes, ShadowAndReflectionMatrices) {
    // The plane is left unnormalised on purpose. The first light has w = 1 and is a point at (0,
    // 10, 0); the second has w = 0 and is a direction.
    const D3DXPLANE ground(0, 2, 0, 0); // y = 0, not normalised
    const D3DXVECTOR4 lights[] = {{0, 10, 0, 1}, {1, 1, 0, 0}};
    mathtest::Random random(73);
    for (const D3DXVECTOR4& light : lights) {
        D3DXMATRIX shadow;
        P.MatrixShadow(&shadow, &light, &ground);
        for (int n = 0; n < 20; ++n) {
            const D3DXVECTOR3 p(random.Uniform(-3, 3), random.Uniform(1, 3), random.Uniform(-3, 3));
            D3DXVECTOR3 s;
            P.Vec3TransformCoord(&s, &p, &shadow);
            EXPECT_NEAR(s.y, 0.0f, 1e-5);
            if (light.w == 0) {
                // Along the direction (1, 1, 0): x moves by -y.
                EXPECT_NEAR(s.x, p.x - p.y, 1e-4);
                EXPECT_NEAR(s.z, p.z, 1e-4);
            } else {
                // From the point light (0, 10, 0): scaled away from its foot.
                const double k = 10.0 / (10.0 - p.y);
                EXPECT_NEAR(s.x, p.x * k, 1e-4);
                EXPECT_NEAR(s.z, p.z * k, 1e-4);
            }
        }
    }
    const D3DXPLANE mirror(1, 1, 0, -2); // x + y = 2
    D3DXMATRIX reflect;
    P.MatrixReflect(&reflect, &mirror);
    for (int n = 0; n < 20; ++n) {
        const D3DXVECTOR3 p(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
        D3DXVECTOR3 r;
        P.Vec3TransformCoord(&r, &p, &reflect);
        // This is the signed distance to x + y = 2 along the unit normal (1, 1, 0) / sqrt(2).
        // Reflection subtracts twice that distance along the normal.
        const double distance = (p.x + p.y - 2.0) / std::sqrt(2.0);
        EXPECT_NEAR(r.x, p.x - 2 * distance / std::sqrt(2.0), 1e-5);
        EXPECT_NEAR(r.y, p.y - 2 * distance / std::sqrt(2.0), 1e-5);
        EXPECT_NEAR(r.z, p.z, 1e-5);
    }
}

// The offset goes in the fourth row, matching the row-vector convention of the float Translation
// helper.
Matrix64 Translation64(double x, double y, double z) {
    Matrix64 m = mathtest::ToDouble(Identity());
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix64 Transposed(const Matrix64& a) {
    Matrix64 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[j][i];
        }
    }
    return r;
}

TEST(PortableMatrices, TransformationAndAffineTransformationAsProducts) {
    const D3DXVECTOR3 sc(1, 2, 3), s(2, 3, 0.5f), rc(-1, 0, 2), t(5, -6, 7);
    mathtest::Random random(79);
    const D3DXQUATERNION sr = RandomUnitQuaternion(random), r = RandomUnitQuaternion(random);
    D3DXMATRIX msr, mr, ms;
    P.MatrixRotationQuaternion(&msr, &sr);
    P.MatrixRotationQuaternion(&mr, &r);
    P.MatrixScaling(&ms, s.x, s.y, s.z);
    using mathtest::Multiply;
    using mathtest::ToDouble;
    // The reference chain follows the library's definition of MatrixTransformation. It is the
    // inverse scaling-centre translation, the inverse of the scaling rotation (its transpose), the
    // scaling, the scaling rotation, the scaling-centre translation, then rotation about rc, then
    // the final translation.
    Matrix64 e = Translation64(-sc.x, -sc.y, -sc.z);
    e = Multiply(e, Transposed(ToDouble(msr)));
    e = Multiply(e, ToDouble(ms));
    e = Multiply(e, ToDouble(msr));
    e = Multiply(e, Translation64(sc.x, sc.y, sc.z));
    e = Multiply(e, Translation64(-rc.x, -rc.y, -rc.z));
    e = Multiply(e, ToDouble(mr));
    e = Multiply(e, Translation64(rc.x, rc.y, rc.z));
    e = Multiply(e, Translation64(t.x, t.y, t.z));
    D3DXMATRIX out;
    P.MatrixTransformation(&out, &sc, &sr, &s, &rc, &r, &t);
    EXPECT_LT(mathtest::MaxDifference(out, e), 1e-4);
    // With every argument null, each factor is left out, and the result must be exactly the
    // identity.
    P.MatrixTransformation(&out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(out, Identity());

    // The affine form uses a uniform scale of 2, then rotation by r about rc, then translation by
    // t.
    Matrix64 a = ToDouble(D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1));
    a = Multiply(a, Translation64(-rc.x, -rc.y, -rc.z));
    a = Multiply(a, ToDouble(mr));
    a = Multiply(a, Translation64(rc.x, rc.y, rc.z));
    a = Multiply(a, Translation64(t.x, t.y, t.z));
    P.MatrixAffineTransformation(&out, 2.0f, &rc, &r, &t);
    EXPECT_LT(mathtest::MaxDifference(out, a), 1e-4);
}

} // namespace
