// The tools' axes: each convention, every pair of them for a point, a rotation, a mirror
// and a translation, and conversions that give back the very bits they started from.
#include "engine/axes_convention.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "matrix_helpers.h"
#include "text/axes_text.h"

namespace kestrane {
namespace {

using testing::Bits;
using testing::General;
using Rows = std::array<std::array<int, 3>, 3>;

Matrix Linear(const Rows& rows) {
    Matrix m = kIdentity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = rows[i][j];
    return m;
}

Matrix Translation(double x, double y, double z) {
    Matrix m = kIdentity;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

double Determinant(const Matrix& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Where the point p of `from`'s world lies in `to`'s.
Vec3 Moved(const Vec3& p, const AxesConvention& from, const AxesConvention& to) {
    return Permuted(Permuted(p, from.toScene), Inverse(to.toScene));
}

Matrix Moved(const Matrix& m, const AxesConvention& from, const AxesConvention& to) {
    return FromScene(IntoScene(m, from), to);
}

std::string Named(const AxesConvention& from, const AxesConvention& to) {
    return std::string(from.name) + " to " + to.name;
}

struct ConventionCase {
    const AxesConvention* axes;
    Vec3 inScene;    // the tool's point (1, 2, 3) in the scene's world
    int handedness;  // det C: -1 where the tool's world has the other handedness
    const char* description;
};

TEST(AxesConventions, EachPlacesTheToolsPointsInTheScene) {
    const ConventionCase cases[] = {
        {&kSceneAxes, {1, 2, 3}, 1, "left-handed, y up, z into the screen; the scene's own axes"},
        {&kZUpAxes, {1, 3, 2}, -1, "right-handed, z up (Blender, OpenSCAD); its (x, y, z) is the scene's (x, z, y)"},
        {&kYUpAxes,
         {1, 2, -3},
         -1,
         "right-handed, y up, z toward the viewer (glTF, three.js); its (x, y, z) is the scene's (x, y, -z)"},
        {&kCssAxes,
         {1, -2, -3},
         1,
         "left-handed, y down, z toward the viewer (CSS); its (x, y, z) is the scene's (x, -y, -z)"},
    };
    ASSERT_EQ(AxesConventions().size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const ConventionCase& c = cases[k];
        const std::string name = c.axes->name;
        EXPECT_EQ(AxesConventions()[k], c.axes) << name;
        EXPECT_EQ(FindAxesConvention(name), c.axes);
        const Vec3 p = Permuted({1, 2, 3}, c.axes->toScene);
        EXPECT_EQ(p.x, c.inScene.x) << name;
        EXPECT_EQ(p.y, c.inScene.y) << name;
        EXPECT_EQ(p.z, c.inScene.z) << name;
        const Vec3 back = Permuted(p, Inverse(c.axes->toScene));
        EXPECT_EQ(back.x, 1) << name;
        EXPECT_EQ(back.y, 2) << name;
        EXPECT_EQ(back.z, 3) << name;
        // The change itself, as the matrix that maps the tool's points into the scene.
        Matrix change = kIdentity;
        const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            const Vec3 image = Permuted(axes[i], c.axes->toScene);
            change[i][0] = image.x;
            change[i][1] = image.y;
            change[i][2] = image.z;
        }
        EXPECT_EQ(Determinant(change), c.handedness) << name;
        EXPECT_EQ(AxesDescription(*c.axes), c.description);
    }
    for (const char* unknown : {"", "Zup", "z-up", "scene "}) EXPECT_EQ(FindAxesConvention(unknown), nullptr);
}

struct PairCase {
    const AxesConvention* from;
    const AxesConvention* to;
    Vec3 point;        // (1, 2, 3) of `from`
    Rows rotation;     // a quarter turn about `from`'s z: x to y, y to -x
    Rows mirror;       // `from`'s x and y swapped, a mirror in the plane x = y
    Vec3 translation;  // by (4, -5, 6) in `from`
    bool mirrors;      // the change between them is a mirror: the worlds differ in handedness
};

constexpr Rows kTurn = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
constexpr Rows kSwap = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
// The same turn and mirror seen where the axes differ by a sign or an order.
constexpr Rows kTurnBack = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
constexpr Rows kSwapTurned = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
constexpr Rows kTurnAboutY = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
constexpr Rows kTurnAboutYBack = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
constexpr Rows kSwapXZ = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
constexpr Rows kSwapXZTurned = {{{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}}};

const AxesConvention& S = kSceneAxes;
const AxesConvention& Z = kZUpAxes;
const AxesConvention& Y = kYUpAxes;
const AxesConvention& C = kCssAxes;

const PairCase kPairs[] = {
    {&S, &S, {1, 2, 3}, kTurn, kSwap, {4, -5, 6}, false},
    {&S, &Z, {1, 3, 2}, kTurnAboutY, kSwapXZ, {4, 6, -5}, true},
    {&S, &Y, {1, 2, -3}, kTurn, kSwap, {4, -5, -6}, true},
    {&S, &C, {1, -2, -3}, kTurnBack, kSwapTurned, {4, 5, -6}, false},
    {&Z, &S, {1, 3, 2}, kTurnAboutY, kSwapXZ, {4, 6, -5}, true},
    {&Z, &Z, {1, 2, 3}, kTurn, kSwap, {4, -5, 6}, false},
    {&Z, &Y, {1, 3, -2}, kTurnAboutYBack, kSwapXZTurned, {4, 6, 5}, false},
    {&Z, &C, {1, -3, -2}, kTurnAboutYBack, kSwapXZTurned, {4, -6, 5}, true},
    {&Y, &S, {1, 2, -3}, kTurn, kSwap, {4, -5, -6}, true},
    {&Y, &Z, {1, -3, 2}, kTurnAboutY, kSwapXZ, {4, -6, -5}, false},
    {&Y, &Y, {1, 2, 3}, kTurn, kSwap, {4, -5, 6}, false},
    {&Y, &C, {1, -2, 3}, kTurnBack, kSwapTurned, {4, 5, 6}, true},
    {&C, &S, {1, -2, -3}, kTurnBack, kSwapTurned, {4, 5, -6}, false},
    {&C, &Z, {1, -3, -2}, kTurnAboutYBack, kSwapXZTurned, {4, -6, 5}, true},
    {&C, &Y, {1, -2, 3}, kTurnBack, kSwapTurned, {4, 5, 6}, true},
    {&C, &C, {1, 2, 3}, kTurn, kSwap, {4, -5, 6}, false},
};

TEST(AxesConventions, EveryPairMovesAPointARotationAMirrorAndATranslation) {
    for (const PairCase& c : kPairs) {
        const std::string name = Named(*c.from, *c.to);
        const Vec3 p = Moved(Vec3{1, 2, 3}, *c.from, *c.to);
        EXPECT_EQ(p.x, c.point.x) << name;
        EXPECT_EQ(p.y, c.point.y) << name;
        EXPECT_EQ(p.z, c.point.z) << name;

        const Matrix rotation = Moved(Linear(kTurn), *c.from, *c.to);
        EXPECT_EQ(rotation, Linear(c.rotation)) << name;
        EXPECT_EQ(Determinant(rotation), 1) << name << ": a turn stays a turn";
        const Matrix mirror = Moved(Linear(kSwap), *c.from, *c.to);
        EXPECT_EQ(mirror, Linear(c.mirror)) << name;
        EXPECT_EQ(Determinant(mirror), -1) << name << ": a mirror stays a mirror";
        EXPECT_EQ(Moved(Translation(4, -5, 6), *c.from, *c.to),
                  Translation(c.translation.x, c.translation.y, c.translation.z))
            << name;

        // The change itself maps the axes of one world onto the other's, with a mirror where
        // their handedness differs.
        Matrix change = kIdentity;
        const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            const Vec3 image = Moved(axes[i], *c.from, *c.to);
            change[i] = {image.x, image.y, image.z, 0};
        }
        EXPECT_EQ(Determinant(change), c.mirrors ? -1 : 1) << name;
    }
}

// A general matrix converted maps each converted point where the converted image lies:
// the conversion is C⁻¹ · M · C, not its transpose or its inverse. The four conventions
// each undo themselves, so a cycle of the axes with a turned one stands beside them to
// tell a conversion from its inverse.
TEST(AxesConventions, AConvertedMatrixMapsTheConvertedPoints) {
    const AxesConvention cycle{"cycle", "", {{2, 0, 1}, {1, -1, 1}}};
    const Matrix m = General();
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5, -2.25, 3.125}, {-7, 12.5, 0.25}};
    const auto expectSame = [](const Vec3& got, const Vec3& want, const std::string& name) {
        EXPECT_DOUBLE_EQ(got.x, want.x) << name;
        EXPECT_DOUBLE_EQ(got.y, want.y) << name;
        EXPECT_DOUBLE_EQ(got.z, want.z) << name;
    };
    for (const Vec3& p : points) {
        for (const PairCase& c : kPairs) {
            const Matrix moved = Moved(m, *c.from, *c.to);
            expectSame(MapPoint(moved, Moved(p, *c.from, *c.to)), Moved(MapPoint(m, p), *c.from, *c.to),
                       Named(*c.from, *c.to));
        }
        const SignedPermutation back = Inverse(cycle.toScene);
        expectSame(MapPoint(IntoScene(m, cycle), Permuted(p, cycle.toScene)), Permuted(MapPoint(m, p), cycle.toScene),
                   "into the scene");
        expectSame(MapPoint(FromScene(m, cycle), Permuted(p, back)), Permuted(MapPoint(m, p), back), "from the scene");
    }
}

bool SameBits(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (Bits(a[i][j]) != Bits(b[i][j])) return false;
    return true;
}

// Elements that a conversion that computes (a product with C, an added 0) would change:
// -0 beside 0, the smallest subnormal, the largest double, digits beyond any cut.
Matrix Awkward() {
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    constexpr double huge = std::numeric_limits<double>::max();
    return {{{-0.0, 0.1, -tiny, 0},
             {huge, 0.0, 1.0 / 3, 0},
             {-huge, 6.123233995736766e-17, -0.0, 0},
             {-0.0, 0.0, 5e-324, 1}}};
}

TEST(AxesConventions, ARoundTripGivesTheSameBits) {
    for (const Matrix& m : {General(), Awkward(), testing::QuarterTurnAboutZ(), kIdentity}) {
        for (const AxesConvention* a : AxesConventions()) {
            EXPECT_TRUE(SameBits(FromScene(IntoScene(m, *a), *a), m)) << a->name;
            EXPECT_TRUE(SameBits(IntoScene(FromScene(m, *a), *a), m)) << a->name;
            for (const AxesConvention* b : AxesConventions())
                EXPECT_TRUE(SameBits(Moved(Moved(m, *a, *b), *b, *a), m)) << Named(*a, *b);
        }
    }
}

// A zero keeps its sign where its axis turns: the identity stays the identity bit for bit,
// and a -0 stays -0, in every convention.
TEST(AxesConventions, AZeroKeepsItsSign) {
    for (const AxesConvention* a : AxesConventions()) {
        EXPECT_TRUE(SameBits(IntoScene(kIdentity, *a), kIdentity)) << a->name;
        EXPECT_TRUE(SameBits(FromScene(kIdentity, *a), kIdentity)) << a->name;
        const Matrix moved = IntoScene(Awkward(), *a);
        int negativeZeros = 0;
        for (const auto& row : moved)
            for (const double x : row) negativeZeros += x == 0 && std::signbit(x);
        EXPECT_EQ(negativeZeros, 3) << a->name;
        const Vec3 p = Permuted({0.0, -0.0, 0.0}, a->toScene);
        EXPECT_EQ(std::signbit(p.x) + std::signbit(p.y) + std::signbit(p.z), 1) << a->name;
    }
    // The scene's own convention changes nothing at all.
    EXPECT_TRUE(SameBits(IntoScene(Awkward(), kSceneAxes), Awkward()));
}

TEST(AxesConventions, CoordinatesTextNamesTheOriginalsAxes) {
    EXPECT_EQ(CoordinatesText(kZUpAxes.toScene), "(x, z, y)");
    EXPECT_EQ(CoordinatesText(Inverse(kZUpAxes.toScene)), "(x, z, y)");
    EXPECT_EQ(CoordinatesText({{2, 0, 1}, {1, -1, 1}}), "(z, -x, y)");
    EXPECT_EQ(CoordinatesText(Inverse({{2, 0, 1}, {1, -1, 1}})), "(-y, z, x)");
}

}  // namespace
}  // namespace kestrane
