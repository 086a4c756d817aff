/*
 * Checks scaling along and rotation about an arbitrary axis by building a state, running one
 * operation on it and reading the matrix it leaves. The axis and the amount go in through the pass
 * fields, the result lands in CurrentMatrix, and the returned bool says whether the axis could be
 * used. As the result stays in the state, each call gets a newly built one. Simple cases are
 * compared with matrices worked by hand or with a plain rotation, harder ones with a separate long
 * double formula.
 */
#include "engine/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/elementary.h"
#include "matrix_helpers.h"
#include "commands/protocol.h"

namespace kestrane {
namespace {

using testing::General;
using testing::Point;
using testing::Transform;
using testing::WithCurrent;

// The axis goes in as given, not normalised; value is the factor for ApplyAxisScale and the angle
// in radians for ApplyAxisRotate.
State AxisState(const Matrix& m, double x, double y, double z, double value) {
    State s = WithCurrent(m);
    s.pass00 = x, s.pass01 = y, s.pass02 = z, s.pass03 = value;
    return s;
}

// The rotation by theta about the unit direction of a, from Rodrigues' formula in
// long double: row i is the image of the i-th unit vector.
Matrix Rodrigues(double ax, double ay, double az, double theta) {
    const long double len = std::sqrt((long double)ax * ax + (long double)ay * ay + (long double)az * az);
    const long double u[3] = {ax / len, ay / len, az / len};
    const long double c = std::cos((long double)theta), sn = std::sin((long double)theta);
    Matrix r = kIdentity;
    // Each row is p cos θ + (u × p) sin θ + u (u · p)(1 - cos θ); as p is the i-th unit vector, u
    // · p is just u[i].
    for (int i = 0; i < 3; ++i) {
        long double p[3] = {0, 0, 0};
        p[i] = 1;
        const long double cross[3] = {u[1] * p[2] - u[2] * p[1], u[2] * p[0] - u[0] * p[2], u[0] * p[1] - u[1] * p[0]};
        for (int j = 0; j < 3; ++j) r[i][j] = (double)(p[j] * c + cross[j] * sn + u[j] * u[i] * (1 - c));
    }
    return r;
}

// An absolute error over the whole 4×4 matrix, so a stray change in the translation row or the
// last column counts too.
double MaxError(const Matrix& a, const Matrix& b) {
    double e = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) e = std::fmax(e, std::fabs(a[i][j] - b[i][j]));
    return e;
}

// The length of the fixed construction's v for the unit direction of a.
double FixedLenV(double x, double y, double z) {
    // v is u × (uy, uz, -ux), which vanishes when the two factors are parallel. For (1, -1, 1)
    // every product is ±1/3 and all three components cancel to 0; for (1, 0, 0) v is (0, 1, 0), of
    // length 1.
    const double len = std::sqrt(x * x + y * y + z * z);
    const double ux = x / len, uy = y / len, uz = z / len;
    const double vx = -(ux * uy) - uz * uz, vy = ux * ux + uy * uz, vz = ux * uz - uy * uy;
    return std::sqrt(vx * vx + vy * vy + vz * vz);
}

TEST(ApplyAxisScale, DiagonalAxisShowsTheRoundingOfItsProducts) {
    State s = AxisState(kIdentity, 1, 1, 0, 2);
    ASSERT_TRUE(ApplyAxisScale(s));
    // Worked by hand, the elements are 1.5 and 0.5. Expecting 0.4999999999999999 with exact
    // equality pins the arithmetic itself: regrouping the products may fail here though the
    // algebra is the same.
    EXPECT_EQ(s.CurrentMatrix[0], (std::array<double, 4>{1.5, 0.4999999999999999, 0, 0}));
    EXPECT_EQ(s.CurrentMatrix[1], (std::array<double, 4>{0.4999999999999999, 1.5, 0, 0}));
    EXPECT_EQ(s.pass33, 1);
}

TEST(ApplyAxisScale, AxisLengthDoesNotMatter) {
    State a = AxisState(kIdentity, 0, 0, 5, 3);
    State b = AxisState(kIdentity, 0, 0, 1, 3);
    ASSERT_TRUE(ApplyAxisScale(a));
    ASSERT_TRUE(ApplyAxisScale(b));
    EXPECT_EQ(a.CurrentMatrix, b.CurrentMatrix);
    Matrix expected = kIdentity;
    expected[2][2] = 3;
    EXPECT_EQ(a.CurrentMatrix, expected);
}

TEST(ApplyAxisScale, MinusOneMirrorsAndPresetIsNeutral) {
    State s = AxisState(kIdentity, 0, 0, 1, -1);
    ASSERT_TRUE(ApplyAxisScale(s));
    EXPECT_EQ(s.CurrentMatrix[2], (std::array<double, 4>{0, 0, -1, 0}));

    // Factor 1 must give back General() exactly, not merely closely, so that a neutral step cannot
    // make a matrix drift.
    s = AxisState(General(), 1, 0, 0, 1);
    ASSERT_TRUE(ApplyAxisScale(s));
    EXPECT_EQ(s.CurrentMatrix, General());
}

TEST(ApplyAxisRotate, QuarterTurnAboutZ) {
    // Reversing the axis reverses the turn: about +z, x goes to y; about -z, it goes to -y. No
    // double holds π/2 exactly, hence the tolerance.
    for (double sign : {1.0, -1.0}) {
        State s = AxisState(kIdentity, 0, 0, sign, DegreesToRadians(90));
        ASSERT_TRUE(ApplyAxisRotate(s));
        const Point x = Transform(s.CurrentMatrix, {1, 0, 0});
        const Point y = Transform(s.CurrentMatrix, {0, 1, 0});
        const Point ex{0, sign, 0}, ey{-sign, 0, 0};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(x[k], ex[k], 2e-15);
            EXPECT_NEAR(y[k], ey[k], 2e-15);
        }
    }
}

TEST(ApplyAxisRotate, ThirdOfATurnAboutTheDiagonalCyclesTheAxes) {
    State s = AxisState(kIdentity, 1, 1, 1, DegreesToRadians(120));
    ASSERT_TRUE(ApplyAxisRotate(s));
    // x goes to y, y to z and z to x; a turn the wrong way or a transposed matrix would give the
    // opposite cycle.
    const Point images[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        Point p{0, 0, 0};
        p[i] = 1;
        const Point q = Transform(s.CurrentMatrix, p);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], images[i][k], 5e-15) << i;
    }
}

TEST(ApplyAxisRotate, AboutXIsExactlyTheRotationAboutX) {
    // ApplyRotate takes its x angle from pass00, where the axis operation expects the axis's x and
    // finds the angle in pass03. Starting both from General() also compares how they join the turn
    // to an existing matrix.
    for (double angle : {0.0, 0.7853981633974475, 1.570796326794895, -2.9, 10.0}) {
        State a = AxisState(General(), 3, 0, 0, angle);
        State b = WithCurrent(General());
        b.pass00 = angle;
        ASSERT_TRUE(ApplyAxisRotate(a));
        ApplyRotate(b);
        EXPECT_EQ(a.CurrentMatrix, b.CurrentMatrix) << angle;
    }
}

TEST(ApplyAxisRotate, PresetIsNeutral) {
    State s = AxisState(General(), 1, 0, 0, 0);
    ASSERT_TRUE(ApplyAxisRotate(s));
    EXPECT_EQ(s.CurrentMatrix, General());
}

TEST(AxisOperations, RefuseAnAxisWithoutDirection) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A zero of either sign has no direction, and a single infinite or NaN component is enough for
    // a refusal, which must leave the matrix as it was.
    const Point axes[] = {{0, 0, 0}, {-0.0, 0, 0}, {inf, 0, 0}, {1, nan, 0}, {0, 0, -inf}};
    for (bool (*op)(State&) : {ApplyAxisScale, ApplyAxisRotate}) {
        for (const Point& a : axes) {
            State s = AxisState(General(), a[0], a[1], a[2], 2);
            EXPECT_FALSE(op(s));
            EXPECT_EQ(s.CurrentMatrix, General());
        }
    }
}

// Squared lengths that underflow or overflow still give the axis's direction.
TEST(AxisOperations, ExtremeAxisLengthsWork) {
    struct Case {
        Point axis, unit;
    };
    const double h = std::sqrt(0.5);
    // 1e-200 squared is 1e-400, which a double rounds to 0, and 1e200 squared overflows to
    // infinity, so a plain sum of squares would lose the direction.
    for (const Case& c : {Case{{1e-200, 0, 0}, {1, 0, 0}}, Case{{0, 0, -1e-320}, {0, 0, -1}},
                          Case{{1e200, 1e200, 0}, {h, h, 0}}, Case{{0, 1e300, 0}, {0, 1, 0}}}) {
        State scaled = AxisState(kIdentity, c.axis[0], c.axis[1], c.axis[2], 3);
        State unit = AxisState(kIdentity, c.unit[0], c.unit[1], c.unit[2], 3);
        ASSERT_TRUE(ApplyAxisScale(scaled));
        ASSERT_TRUE(ApplyAxisScale(unit));
        EXPECT_LT(MaxError(scaled.CurrentMatrix, unit.CurrentMatrix), 1e-15);

        State rotated = AxisState(kIdentity, c.axis[0], c.axis[1], c.axis[2], 1.0);
        ASSERT_TRUE(ApplyAxisRotate(rotated));
        EXPECT_LT(MaxError(rotated.CurrentMatrix, Rodrigues(c.unit[0], c.unit[1], c.unit[2], 1.0)), 1e-15);
    }
}

// Near ±(1, -1, 1) the fixed construction of the basis cancels; another one takes over
// below lenv = 0.1 and every axis stays accurate.
TEST(ApplyAxisRotate, AccurateOnBothSidesOfTheBasisSwitch) {
    struct Case {
        Point axis;
        bool fixedConstruction;
    };
    const Case cases[] = {
        {{1, -1, 1}, false},    {{2, -2, 2}, false},    {{-1, 1, -1}, false}, {{1, -1, 1.000000000001}, false},
        {{1, -1, 1.1}, false},   // lenv ≈ 0.08
        {{1, -1, 1.2}, true},    // lenv ≈ 0.15
        {{1, -1, 1.12}, false},  // lenv ≈ 0.094
        {{1, -1, 1.13}, true},   // lenv ≈ 0.101
        {{1, -1.1, 1}, false},  {{0.3, 0.4, -2}, true},
    };
    for (const Case& c : cases) {
        // This checks the table, not the engine: it keeps the rows on both sides of the switch, so
        // a new threshold must be entered here too. For (1, -1, 1.1), v is (-0.21, -0.1, 0.1) /
        // 3.21, of length 0.079.
        EXPECT_EQ(FixedLenV(c.axis[0], c.axis[1], c.axis[2]) >= 0.1, c.fixedConstruction)
            << c.axis[0] << " " << c.axis[1] << " " << c.axis[2];
        for (double theta : {DegreesToRadians(90), 2.5, -0.4}) {
            State s = AxisState(kIdentity, c.axis[0], c.axis[1], c.axis[2], theta);
            ASSERT_TRUE(ApplyAxisRotate(s));
            EXPECT_LT(MaxError(s.CurrentMatrix, Rodrigues(c.axis[0], c.axis[1], c.axis[2], theta)), 2e-15)
                << c.axis[0] << " " << c.axis[1] << " " << c.axis[2] << " by " << theta;
        }
    }
}

}  // namespace
}  // namespace kestrane
