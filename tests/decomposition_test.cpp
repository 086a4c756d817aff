#include "engine/decomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "engine/axis.h"
#include "engine/composition.h"

namespace kestrane {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr Linear3 kUnit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

Linear3 Diagonal(double a, double b, double c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

Linear3 Transposed(const Linear3& m) {
    Linear3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

double Largest(const Linear3& m) {
    double largest = 0;
    for (const auto& row : m)
        for (const double x : row) largest = std::fmax(largest, std::fabs(x));
    return largest;
}

// The determinant of m brought to a largest element of 1, which neither overflows nor
// underflows.
double RelativeDeterminant(Linear3 m) {
    const double size = Largest(m);
    if (!(size > 0)) return 0;
    for (auto& row : m)
        for (double& x : row) x /= size;
    return Determinant(m);
}

double Distance(const Linear3& a, const Linear3& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(a[i][j] - b[i][j]));
    return d;
}

// How far a matrix is from a rotation: Mᵀ · M from the unit, and its determinant from 1.
void ExpectRotation(const Linear3& m, const std::string& what) {
    EXPECT_LE(Distance(Product(Transposed(m), m), kUnit), 4e-15) << what;
    EXPECT_NEAR(Determinant(m), 1, 4e-15) << what;
}

std::mt19937_64& Random() {
    static std::mt19937_64 random(1234);
    return random;
}

double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Random()); }

Linear3 RandomRotation() { return RotationOf({Uniform(-kPi, kPi), Uniform(-kPi / 2, kPi / 2), Uniform(-kPi, kPi)}); }

// Every kind of linear part: turned scales with and without a mirror, with two or three
// equal factors, near-singular and singular ones, shears and plain random elements; then
// scaled as a whole, or row by row, by powers of ten from 1e-300 to 1e300.
struct Kind {
    const char* name;
    Linear3 (*make)();
};

double Factor() { return std::exp(Uniform(-3, 3)); }

const Kind kKinds[] = {
    {"turned scale",
     [] { return Product(Product(RandomRotation(), Diagonal(Factor(), Factor(), Factor())), RandomRotation()); }},
    {"mirror",
     [] { return Product(Product(RandomRotation(), Diagonal(-Factor(), Factor(), Factor())), RandomRotation()); }},
    {"two equal factors",
     [] {
         const double f = Factor();
         return Product(Product(RandomRotation(), Diagonal(f, Factor(), f)), RandomRotation());
     }},
    {"rotation", [] { return RandomRotation(); }},
    {"near-singular",
     [] { return Product(Product(RandomRotation(), Diagonal(1, Factor(), 1e-13 * Factor())), RandomRotation()); }},
    {"one factor of 1e-300",
     [] { return Product(Product(RandomRotation(), Diagonal(1, Factor(), 1e-300)), RandomRotation()); }},
    {"rank two", [] { return Product(Product(RandomRotation(), Diagonal(Factor(), Factor(), 0)), RandomRotation()); }},
    {"rank one", [] { return Product(Product(RandomRotation(), Diagonal(Factor(), 0, 0)), RandomRotation()); }},
    {"zero", [] { return Linear3{}; }},
    {"shear",
     [] {
         return Linear3{{{1, 0, 0}, {0, 1, 0}, {Uniform(-3, 3), Uniform(-3, 3), 1}}};
     }},
    {"random",
     [] {
         Linear3 m;
         for (auto& row : m)
             for (double& x : row) x = Uniform(-1, 1);
         return m;
     }},
};

Linear3 Sized(Linear3 m, int k) {
    const int power = std::uniform_int_distribution<int>(-300, 300)(Random());
    const bool byRow = k % 3 == 1;
    for (auto& row : m) {
        const double size = std::pow(10.0, byRow ? std::uniform_int_distribution<int>(-300, 300)(Random()) : power);
        for (double& x : row) x *= size;
    }
    return m;
}

TEST(SingularValues, TakeApartMatricesOfEveryKindAndSize) {
    for (const Kind& kind : kKinds)
        for (int k = 0; k < 3000; ++k) {
            const Linear3 l = k % 3 == 2 ? kind.make() : Sized(kind.make(), k);
            const std::string what = std::string(kind.name) + " " + std::to_string(k);
            SingularValues d;
            ASSERT_TRUE(DecomposeSingularValues(l, d)) << what;
            ExpectRotation(d.u, what + " U");
            ExpectRotation(d.v, what + " V");
            EXPECT_GE(d.s[0], std::fabs(d.s[1])) << what;
            EXPECT_GE(d.s[1], std::fabs(d.s[2])) << what;
            EXPECT_GE(d.s[1], 0) << what;
            // The factors give L back to rounding of the largest; a row below 1e-308 of
            // the largest is lost, and no more.
            const Linear3 back = Product(Product(d.u, Diagonal(d.s[0], d.s[1], d.s[2])), d.v);
            EXPECT_LE(Distance(back, l), 2e-15 * d.s[0] + 1e-300 * Largest(l)) << what;
            // A mirror's determinant is negative: the last factor carries its sign.
            const double det = RelativeDeterminant(l);
            if (std::fabs(det) > 1e-12) {
                EXPECT_EQ(det < 0, d.s[2] < 0) << what;
            }
        }
}

// Matrices built from known factors give those factors, to rounding of the largest.
TEST(SingularValues, AreTheFactorsTheMatrixWasBuiltFrom) {
    for (int k = 0; k < 3000; ++k) {
        double f[3] = {Factor(), Factor(), k % 2 ? -Factor() : Factor()};
        const Linear3 l = Product(Product(RandomRotation(), Diagonal(f[0], f[1], f[2])), RandomRotation());
        SingularValues d;
        ASSERT_TRUE(DecomposeSingularValues(l, d));
        std::sort(f, f + 3, [](double a, double b) { return std::fabs(a) > std::fabs(b); });
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(d.s[i]), std::fabs(f[i]), 4e-15 * std::fabs(f[0])) << k;
        EXPECT_EQ(d.s[2] < 0, k % 2 == 1) << k;
    }
}

// Scaling by a power of two changes no bit of the rotations and scales the factors exactly:
// the matrix is brought to size 1 by a power of two before anything else.
TEST(SingularValues, OfAPowerOfTwoTimesTheMatrixAreExactlyScaled) {
    for (int k = 0; k < 500; ++k) {
        const Linear3 l = kKinds[k % 3].make();
        SingularValues d;
        ASSERT_TRUE(DecomposeSingularValues(l, d));
        for (const int exponent : {-1000, -500, -1, 1, 300, 1000}) {
            Linear3 scaled = l;
            for (auto& row : scaled)
                for (double& x : row) x = std::ldexp(x, exponent);
            SingularValues e;
            ASSERT_TRUE(DecomposeSingularValues(scaled, e));
            EXPECT_EQ(e.u, d.u) << k << " · 2^" << exponent;
            EXPECT_EQ(e.v, d.v) << k << " · 2^" << exponent;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(e.s[i], std::ldexp(d.s[i], exponent)) << k << " · 2^" << exponent;
        }
    }
}

TEST(SingularValues, OfANonFiniteMatrixAreRefused) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity}) {
        Linear3 l = kUnit;
        l[1][2] = bad;
        SingularValues d;
        d.s = {7, 7, 7};
        EXPECT_FALSE(DecomposeSingularValues(l, d));
        EXPECT_EQ(d.s[0], 7);  // left as it was
        PolarFactors p;
        EXPECT_FALSE(DecomposePolar(l, p));
    }
}

TEST(Polar, IsAStretchThenARotation) {
    for (const Kind& kind : kKinds)
        for (int k = 0; k < 1000; ++k) {
            const Linear3 l = Sized(kind.make(), 2 * k);  // as a whole
            const std::string what = std::string(kind.name) + " " + std::to_string(k);
            PolarFactors p;
            ASSERT_TRUE(DecomposePolar(l, p)) << what;
            ExpectRotation(p.rotation, what);
            EXPECT_EQ(p.stretch, Transposed(p.stretch)) << what;
            const double size = Largest(l);
            EXPECT_LE(Distance(Product(p.stretch, p.rotation), l), 4e-15 * size + 1e-300) << what;
            // Positive definite, or for a mirror with one negative eigenvalue.
            const double det = RelativeDeterminant(l);
            if (!(std::fabs(det) > 1e-9)) continue;
            SingularValues s;
            ASSERT_TRUE(DecomposeSingularValues(p.stretch, s));
            for (int i = 0; i < 3; ++i) {
                std::array<double, 3> u = {s.u[0][i], s.u[1][i], s.u[2][i]};
                double quadratic = 0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) quadratic += u[a] * p.stretch[a][b] * u[b];
                EXPECT_EQ(quadratic < 0, det < 0 && i == 2) << what << " eigenvalue " << i;
            }
        }
}

// The angles give the rotation back to rounding, however near ±90° about Y they are:
// x comes from the rotation with its Z and Y turns taken off, not from the ratio of the
// two tiny elements cos b sin a and cos b cos a, which rounding in the rotation's other
// steps (here a turn there and back) leaves with errors of up to 1e-8 of themselves.
TEST(RotationAngles, GiveTheRotationBackEvenNearAQuarterTurnAboutY) {
    for (int k = 0; k < 20000; ++k) {
        TurnAngles a = {Uniform(-kPi, kPi), Uniform(-kPi / 2, kPi / 2), Uniform(-kPi, kPi)};
        const double near[] = {1e-8, 1e-10, 1e-12, 1e-14, 0};
        if (k % 2) a.y = (k % 4 == 1 ? 1 : -1) * (kPi / 2 - near[k / 4 % 5]);
        const Linear3 there = RandomRotation();
        const Linear3 r = Product(Product(RotationOf(a), there), Transposed(there));
        const TurnAngles back = AnglesOf(r);
        EXPECT_LE(Distance(RotationOf(back), r), 1e-15) << k;
        EXPECT_NEAR(back.y, a.y, 2e-8) << k;
        // Where X and Z are apart, each is found; as they near one axis, only to rounding
        // over the cosine of the angle about Y.
        const double apart = std::fabs(std::cos(a.y));
        if (apart > 1e-3) {
            EXPECT_NEAR(back.x, a.x, 2e-15 / apart) << k;
            EXPECT_NEAR(back.z, a.z, 2e-15 / apart) << k;
        }
    }
}

TEST(RotationAngles, AtAQuarterTurnAboutYHaveNoTurnAboutZ) {
    // Exactly: row 0 is (0, 0, ∓1), and Z's turn is taken to be none.
    for (int k = 0; k < 1000; ++k) {
        const double sign = k % 2 ? 1 : -1;
        Linear3 r = RotationOf({Uniform(-kPi, kPi), sign * kPi / 2, Uniform(-kPi, kPi)});
        r[0] = {0, 0, -sign};
        const TurnAngles a = AnglesOf(r);
        EXPECT_EQ(a.z, 0) << k;
        EXPECT_EQ(a.y, sign * kPi / 2) << k;
        EXPECT_LE(Distance(RotationOf(a), r), 6e-16) << k;
    }
    // Locked, at and near the quarter turn: X takes the whole turn, to the order of cos b.
    for (const double off : {0.0, 1e-12, 1e-9})
        for (int k = 0; k < 1000; ++k) {
            const Linear3 r = RotationOf({Uniform(-kPi, kPi), (k % 2 ? 1 : -1) * (kPi / 2 - off), Uniform(-kPi, kPi)});
            const TurnAngles a = LockedAnglesOf(r);
            EXPECT_EQ(a.z, 0) << k;
            EXPECT_LE(Distance(RotationOf(a), r), 6e-16 + 4 * off) << k;
        }
}

// The axis and angle are those the axis rotation command turns by.
TEST(RotationAxis, IsTheAxisTheRotationTurnsAbout) {
    for (int k = 0; k < 5000; ++k) {
        std::array<double, 3> axis = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
        const double length = std::hypot(axis[0], axis[1], axis[2]);
        for (double& c : axis) c /= length;
        const double angle = k % 2 ? Uniform(0, kPi) : Uniform(kPi, 2 * kPi);
        State s;
        s.CurrentMatrix = kIdentity;
        s.pass00 = axis[0], s.pass01 = axis[1], s.pass02 = axis[2], s.pass03 = angle;
        ASSERT_TRUE(ApplyAxisRotate(s));
        const AxisTurn t = AxisTurnOf(LinearPart(s.CurrentMatrix));
        // Beyond a half turn, the same rotation is the shorter way about the other end.
        const double sign = angle > kPi ? -1 : 1;
        EXPECT_NEAR(t.angle, angle > kPi ? 2 * kPi - angle : angle, 1e-13) << k;
        if (std::fabs(std::sin(angle)) > 1e-6) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.axis[i], sign * axis[i], 1e-11) << k;
        }
    }
    const AxisTurn none = AxisTurnOf(kUnit);
    EXPECT_EQ(none.angle, 0);
    EXPECT_EQ(none.axis, (std::array<double, 3>{1, 0, 0}));
    const AxisTurn half = AxisTurnOf(Diagonal(-1, 1, -1));
    EXPECT_DOUBLE_EQ(half.angle, kPi);
    EXPECT_DOUBLE_EQ(std::fabs(half.axis[1]), 1);
}

}  // namespace
}  // namespace kestrane
