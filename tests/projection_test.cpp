/*
 * Follows a matrix from its numbers to the lines drawn for it: points are mapped as row vectors, a
 * camera is fitted to the cube before and after, and the projected segments are clipped to the
 * view. A recurring concern is the range of double, so many tables hold entries near DBL_MAX, far
 * translations or elements that are not finite. FitCamera supplies the camera that CubeInSight and
 * most of the Draw checks start from, and ClampZoom bounds the scale around that fit. The
 * determinant's value and caption are checked separately, as they depend on no camera.
 */
#include "view/projection.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/elementary.h"
#include "matrix_helpers.h"

namespace kestrane {
namespace {

using testing::General;

using testing::QuarterTurnAboutZ;

// Builds an affine matrix for row vectors: r0 to r2 are the images of the axes, t goes into the
// fourth row, and the fourth column is fixed at 0 0 0 1.
Matrix Linear(std::array<double, 3> r0, std::array<double, 3> r1, std::array<double, 3> r2,
              std::array<double, 3> t = {0, 0, 0}) {
    return {{{r0[0], r0[1], r0[2], 0}, {r1[0], r1[1], r1[2], 0}, {r2[0], r2[1], r2[2], 0}, {t[0], t[1], t[2], 1}}};
}

Matrix Uniform(double s, std::array<double, 3> t = {0, 0, 0}) { return Linear({s, 0, 0}, {0, s, 0}, {0, 0, s}, t); }

// The tolerance is absolute and suits coordinates of a few units. From 8 upwards neighbouring
// doubles lie about 1.8e-15 apart, so there it amounts to asking for equality.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-15);
    EXPECT_NEAR(a.y, b.y, 1e-15);
    EXPECT_NEAR(a.z, b.z, 1e-15);
}

TEST(MapPoint, PointsAreRowVectors) {
    Matrix translate = kIdentity;
    // The translation sits in the fourth row. In the fourth column, as for column vectors, it
    // would leave x, y and z of the mapped point unmoved.
    translate[3] = {1, 2, 3, 1};
    ExpectNear(MapPoint(translate, {1, 1, 1}), {2, 3, 4});
    ExpectNear(MapPoint(translate, {0, 0, 0}), {1, 2, 3});

    const Matrix turn = QuarterTurnAboutZ();
    ExpectNear(MapPoint(turn, {1, 0, 0}), {0, 1, 0});
    ExpectNear(MapPoint(turn, {0, 1, 0}), {-1, 0, 0});

    // Row i is where the i-th axis goes; row 3 where the origin goes.
    const Matrix g = General();
    ExpectNear(MapPoint(g, {0, 1, 0}), {g[1][0] + g[3][0], g[1][1] + g[3][1], g[1][2] + g[3][2]});
}

TEST(ScenePoint, IsTheMappedPointInSceneUnitsAndStaysFinite) {
    const Matrix g = General();
    for (const Vec3& corner : UnitCubeCorners()) {
        const Vec3 world = MapPoint(g, corner), scene = ScenePoint(g, corner);
        // Exact equality requires that going to scene units and back loses no bit, as holds for a
        // power of two away from the ends of the range. A unit that rounds would fail here.
        EXPECT_EQ(scene.x * kSceneUnit, world.x);
        EXPECT_EQ(scene.y * kSceneUnit, world.y);
        EXPECT_EQ(scene.z * kSceneUnit, world.z);
    }
    // Where MapPoint overflows, the scene point does not.
    const Matrix largest = Linear({DBL_MAX, DBL_MAX, DBL_MAX}, {DBL_MAX, DBL_MAX, DBL_MAX}, {DBL_MAX, DBL_MAX, DBL_MAX},
                                  {DBL_MAX, DBL_MAX, DBL_MAX});
    // Each coordinate is the sum of four times DBL_MAX, which overflows. The scene point can stay
    // finite only if the terms are made smaller before they are added; dividing the finished sum
    // would come too late.
    EXPECT_FALSE(std::isfinite(MapPoint(largest, {1, 1, 1}).x));
    const Vec3 scene = ScenePoint(largest, {1, 1, 1});
    EXPECT_TRUE(std::isfinite(scene.x) && std::isfinite(scene.y) && std::isfinite(scene.z));
}

struct DeterminantCase {
    // Becomes part of the test's name, so it must consist of letters, digits or underscores and be
    // unique within the table.
    const char* name;
    Matrix m;
    double scaledTimesTwoToExponent;  // ldexp(scaled, exponent) where that is a double
    const char* caption;
};

class Determinants : public ::testing::TestWithParam<DeterminantCase> {};

TEST_P(Determinants, AreCaptionedWithoutOverflowOrNaN) {
    const DeterminantCase& c = GetParam();
    const DeterminantValue d = ScaledDeterminant(c.m);
    // Holds for the matrix with an infinite element too: the scaled value stays finite there, and
    // the caption alone reports the bad element.
    EXPECT_TRUE(std::isfinite(d.scaled));
    // NaN equals nothing, itself included, so without this test the rows marked kNoDouble would
    // fail whatever the result.
    if (!std::isnan(c.scaledTimesTwoToExponent)) {
        EXPECT_EQ(std::ldexp(d.scaled, d.exponent), c.scaledTimesTwoToExponent);
    }
    EXPECT_EQ(DeterminantCaption(c.m), c.caption);
}

// It also marks rows where the value is left open for another reason: singular rows with a
// rounding residue, and the matrix with an infinite element.
constexpr double kNoDouble = NAN;  // the determinant is beyond the range of double

// Being singular is not a matter of a small value. The lone short row of TinyButNotSingular gives
// 1e-300 and still counts as regular, while in RankTwoWithRounding the first and third rows add up
// to twice the second (0.1 + 0.7 = 2 * 0.4), so whatever remains is rounding, captioned "about 0".
// For RankTwoOf1e308 plain products would overflow and their difference would be NaN. The
// translation does not enter: 2 * 3 * 0.5 = 3 despite the 9 9 9.
INSTANTIATE_TEST_SUITE_P(
    Matrices, Determinants,
    ::testing::Values(
        DeterminantCase{"Identity", kIdentity, 1, "Determinant 1"},
        DeterminantCase{"Mirror", Linear({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}), -1, "Mirror image: Determinant -1"},
        DeterminantCase{"ScaledWithTranslation", Linear({2, 0, 0}, {0, 3, 0}, {0, 0, 0.5}, {9, 9, 9}), 3,
                        "Determinant 3"},
        DeterminantCase{"RankTwo", Linear({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), 0, "Singular: Determinant 0"},
        DeterminantCase{"RankTwoProportionalRows", Linear({1, 2, 3}, {2, 4, 6}, {0, 1, 7}), 0,
                        "Singular: Determinant 0"},
        DeterminantCase{"RankOne", Linear({1, 2, 3}, {-2, -4, -6}, {0.5, 1, 1.5}), 0, "Singular: Determinant 0"},
        DeterminantCase{"RankZero", Linear({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), 0, "Singular: Determinant 0"},
        // Rounding leaves a nonzero value on these singular rows; the scaled criterion
        // still names them.
        DeterminantCase{"RankTwoWithRounding", Linear({0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}), kNoDouble,
                        "Singular: Determinant about 0"},
        DeterminantCase{"RankTwoOf1e308", Linear({1e308, 1e308, 0}, {1e308, 1e308, 0}, {0, 0, 1e308}), kNoDouble,
                        "Singular: Determinant 0"},
        DeterminantCase{"RankTwoOf1e308WithRounding",
                        Linear({1e307, 2e307, 3e307}, {4e307, 5e307, 6e307}, {7e307, 8e307, 9e307}), kNoDouble,
                        "Singular: Determinant about 0"},
        DeterminantCase{"Scales1e200", Uniform(1e200), kNoDouble, "Determinant 1e+600"},
        DeterminantCase{"ScalesOf1eMinus200", Uniform(1e-200), kNoDouble, "Determinant 1e-600"},
        DeterminantCase{"MirroredScales1e200", Linear({-1e200, 0, 0}, {0, 2.5e200, 0}, {0, 0, 1e200}), kNoDouble,
                        "Mirror image: Determinant -2.5e+600"},
        DeterminantCase{"Largest", Uniform(DBL_MAX), kNoDouble, "Determinant 5.80960599537e+924"},
        DeterminantCase{"Smallest", Uniform(4.9406564584124654e-324), kNoDouble, "Determinant 1.20601850232e-970"},
        // Within the range of double: the grid's number text, exponent form included.
        DeterminantCase{"Scales1e100", Uniform(1e100), 1e300, "Determinant 1e+300"},
        DeterminantCase{"TinyButNotSingular", Linear({1, 0, 0}, {0, 1, 0}, {0, 0, 1e-300}), 1e-300,
                        "Determinant 1e-300"},
        DeterminantCase{"NotFinite", Linear({INFINITY, 0, 0}, {0, 1, 0}, {0, 0, 1}), kNoDouble,
                        "Determinant not defined: an element is not a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

// Scaling rows by powers of two changes no rounding: the determinant of every ordinary
// matrix is the plain cofactor expansion's, bit for bit.
TEST(ScaledDeterminant, EqualsThePlainExpansionWhereThatIsADouble) {
    // The two uniform matrices keep the plain products well inside the normal range, at 1e-300 and
    // about 5.07e301. Near the ends of the range the plain expansion would itself overflow or lose
    // bits and be no yardstick.
    for (const Matrix& m : {General(), QuarterTurnAboutZ(), Uniform(1e-100), Uniform(3.7e100)}) {
        // The order of these operations is part of the check. Regrouping the terms can change the
        // last bit, and the comparison below allows no difference.
        const double plain = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        const DeterminantValue d = ScaledDeterminant(m);
        EXPECT_EQ(testing::Bits(std::ldexp(d.scaled, d.exponent)), testing::Bits(plain));
    }
}

// The value meant is scaled * 2^exponent, which lets a row name numbers that no double can hold.
struct NumberTextCase {
    double scaled;
    int exponent;
    const char* text;
};

class ScaledNumbers : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(ScaledNumbers, WriteMantissaAndDecimalExponent) {
    EXPECT_EQ(ScaledNumberText(GetParam().scaled, GetParam().exponent), GetParam().text);
}

// 0.75 * 2^2 gives "3", and a zero stays "0" whatever its exponent. Past the normal range of
// double the text has at most twelve significant digits: 2^3000 becomes 1.23023192216e+903. Inside
// it more may appear, as for the smallest normal double with fourteen. In the last row rounding to
// twelve digits carries the mantissa to 10, so it must become 1 and the decimal exponent go from
// 400 to 401.
INSTANTIATE_TEST_SUITE_P(
    Values, ScaledNumbers,
    ::testing::Values(NumberTextCase{0, 5000, "0"}, NumberTextCase{0.75, 2, "3"}, NumberTextCase{-0.5, 1, "-1"},
                      NumberTextCase{0.5, 1025, "1.79769313486e+308"},  // 2^1024, just past the largest double
                      NumberTextCase{0.5, 3001, "1.23023192216e+903"},  // 2^3000
                      NumberTextCase{-0.5, -3000, "-4.06427431278e-904"},
                      NumberTextCase{0.5, -1021, "2.2250738585072e-308"},  // the smallest normal double
                      NumberTextCase{0.5, -1022, "1.11253692925e-308"},    // below it: own form
                      NumberTextCase{0.999999999999999, 3001, "2.46046384432e+903"},
                      // 9.9999999999997e+400 rounds up to 1e+401.
                      NumberTextCase{0.5333542743458092, 1333, "1e+401"}));

TEST(Project, StraightOnViewShowsXRightAndYUp) {
    Camera c;
    // With both angles at zero one unit is 50 pixels: x lands at 100 + 50 = 150 and y at 80 - 50 =
    // 30, since pixel rows count downwards.
    c.yaw = 0, c.pitch = 0, c.scale = 50, c.center = {100, 80};
    const Vec2 origin = Project(c, {0, 0, 0});
    const Vec2 x = Project(c, {1, 0, 0});
    const Vec2 y = Project(c, {0, 1, 0});
    const Vec2 z = Project(c, {0, 0, 1});
    EXPECT_DOUBLE_EQ(origin.x, 100);
    EXPECT_DOUBLE_EQ(origin.y, 80);
    EXPECT_DOUBLE_EQ(x.x, 150);
    EXPECT_DOUBLE_EQ(y.y, 30);
    EXPECT_DOUBLE_EQ(z.x, 100);  // Z points at the viewer
    EXPECT_DOUBLE_EQ(z.y, 80);
}

TEST(Project, ThreeQuarterViewSeparatesAllThreeAxes) {
    const Camera c;
    const Vec2 o = Project(c, {0, 0, 0});
    const Vec2 tips[3] = {Project(c, {1, 0, 0}), Project(c, {0, 1, 0}), Project(c, {0, 0, 1})};
    for (int a = 0; a < 3; ++a) {
        // An axis seen at full length would measure c.scale pixels, so half of that rules out a
        // view in which one axis points nearly at the viewer.
        EXPECT_GT(std::hypot(tips[a].x - o.x, tips[a].y - o.y), 0.5 * c.scale) << a;
        // Starting at a + 1 takes each of the three pairs once and never compares a tip with
        // itself.
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GT(std::hypot(tips[a].x - tips[b].x, tips[a].y - tips[b].y), 0.5 * c.scale);
    }
    EXPECT_LT(tips[1].y, o.y);  // Y is up
}

struct ClipCase {
    const char* name;
    Segment in;
    bool kept;
    // Read only where kept is true, so rejected rows leave it empty. Its ends are in the order of
    // the input: a segment running right to left comes back right to left.
    Segment out;
};

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, KeepsThePartInsideTheBox) {
    const ClipCase& c = GetParam();
    const Box box{0, 0, 100, 50};
    const auto clipped = ClipSegment(c.in, box);
    // Must come before the early return: a segment wrongly kept or wrongly dropped fails here, and
    // only a rightly dropped one leaves without further checks.
    ASSERT_EQ(clipped.has_value(), c.kept);
    if (!clipped) return;
    const double tolerance = 1e-9;
    EXPECT_NEAR(clipped->a.x, c.out.a.x, tolerance);
    EXPECT_NEAR(clipped->a.y, c.out.a.y, tolerance);
    EXPECT_NEAR(clipped->b.x, c.out.b.x, tolerance);
    EXPECT_NEAR(clipped->b.y, c.out.b.y, tolerance);
    // No tolerance this time. A clipped end may miss its ideal place by a rounding error, but it
    // must not lie outside the box by even that much.
    for (const Vec2& p : {clipped->a, clipped->b}) {
        EXPECT_TRUE(p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY);
    }
}

// CrossesTheWholeBox enters a quarter of the way along, at (0, 0), and leaves at three quarters,
// at (100, 50). MissesACorner is left of x = 100 only for its first quarter and above y = 0 only
// from its half, so no part remains. An edge of the box belongs to it. In LargestOppositeEndpoints
// the difference of the two x overflows to infinity, and a clip that relies on that difference
// would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Segments, Clipping,
    ::testing::Values(ClipCase{"Inside", {{10, 10}, {90, 40}}, true, {{10, 10}, {90, 40}}},
                      ClipCase{"CrossesLeftEdge", {{-100, 25}, {50, 25}}, true, {{0, 25}, {50, 25}}},
                      ClipCase{"CrossesTheWholeBox", {{-50, -25}, {150, 75}}, true, {{0, 0}, {100, 50}}},
                      ClipCase{"Outside", {{-10, -10}, {-1, 60}}, false, {}},
                      ClipCase{"MissesACorner", {{90, -20}, {130, 20}}, false, {}},
                      ClipCase{"OnAnEdge", {{0, -10}, {0, 60}}, true, {{0, 0}, {0, 50}}},
                      ClipCase{"PointInside", {{5, 5}, {5, 5}}, true, {{5, 5}, {5, 5}}},
                      ClipCase{"PointOutside", {{500, 5}, {500, 5}}, false, {}},
                      ClipCase{"HugeEndpoints", {{-1e300, 25}, {1e300, 25}}, true, {{0, 25}, {100, 25}}},
                      ClipCase{"LargestOppositeEndpoints", {{DBL_MAX, 10}, {-DBL_MAX, 10}}, true, {{100, 10}, {0, 10}}},
                      ClipCase{"HugeAndFarAway", {{1e300, 1e300}, {2e300, -1e300}}, false, {}},
                      ClipCase{"SteepThroughTheMiddle", {{50, -1e200}, {50, 1e200}}, true, {{50, 0}, {50, 50}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The extent in pixels of both cubes under a camera, and whether every corner is finite.
struct Extent {
    // Starts inside out, so that the first finite point sets both the lower and the upper bound
    // and no separate flag for an empty extent is needed.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
};
Extent PixelExtent(const Matrix& m, const Camera& c) {
    Extent e;
    // The identity stands for the cube before the matrix, so both cubes go into one extent.
    for (const Matrix& shown : {kIdentity, m}) {
        for (const Vec3& corner : UnitCubeCorners()) {
            const Vec2 p = Project(c, MapPoint(shown, corner));
            e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y), e.maxY = std::max(e.maxY, p.y);
        }
    }
    return e;
}

TEST(FitCamera, FramesTheCubeBeforeAndAfter) {
    Matrix far = kIdentity;
    far[3] = {100, -40, 7, 1};
    Matrix flat = kIdentity;
    flat[1][1] = 0;
    Matrix point{};
    point[3] = {5, 5, 5, 1};
    // Uniform(1, {1e300, 0, 0}) belongs here although a shift of 1e6 does not: 1e300 + 1 rounds to
    // 1e300, so the cube after has shrunk to a point and has no size of its own to fill a view
    // with. The cube of edge 1e-3 is tiny as well, but it lies within the cube before; ten units
    // away it is shown alone, as the next test expects.
    for (const Matrix& m : {kIdentity, far, Uniform(1000), Uniform(1e-3), flat, point, General(), QuarterTurnAboutZ(),
                            Uniform(1e200), Uniform(1, {1e300, 0, 0}), Uniform(-1e16, {3e16, 0, 0}),
                            Uniform(1, {40, 0, 0}), Uniform(1e-3, {0.5, 0.5, 0.5})}) {
        const Fit fit = FitCamera(m, 300, 200, 0.4, 0.3);
        EXPECT_EQ(fit.shown, Fit::Shown::BothCubes);
        const Extent e = PixelExtent(m, fit.camera);
        // These bounds are looser than the fit itself. A full width of 210 pixels centred at 150
        // runs from 45 to 255, well within 30 to 270.
        EXPECT_GE(e.minX, 300 * 0.1);
        EXPECT_LE(e.maxX, 300 * 0.9);
        EXPECT_GE(e.minY, 200 * 0.1);
        EXPECT_LE(e.maxY, 200 * 0.9);
        EXPECT_NEAR((e.minX + e.maxX) / 2, 150, 1e-6);
        EXPECT_NEAR((e.minY + e.maxY) / 2, 100, 1e-6);
        // One side is filled to the margin.
        EXPECT_TRUE(std::abs(e.maxX - e.minX - 210) < 1e-6 || std::abs(e.maxY - e.minY - 140) < 1e-6);
    }
}

TEST(FitCamera, FramesTheCubeAfterAloneWhereBothDoNotFit) {
    // Too far from the cube before to show both, or to show the cube after as more than a
    // dot beside it: the cube after fills the view.
    for (const Matrix& m : {Uniform(1e295, {1e305, 0, 0}), Uniform(-2e296, {-1e306, 1e307, 3e307}),
                            Uniform(1, {1e6, 0, 0}), Uniform(1, {0, -1e6, 1e6}), Uniform(1e-3, {10, 0, 0})}) {
        const Fit fit = FitCamera(m, 300, 200, 0.4, 0.3);
        EXPECT_EQ(fit.shown, Fit::Shown::CubeAfterAlone);
        Extent e;
        // Only the cube after is measured, since the cube before may lie far outside this view.
        for (const Vec3& corner : UnitCubeCorners()) {
            const Vec2 p = Project(fit.camera, MapPoint(m, corner));
            e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y), e.maxY = std::max(e.maxY, p.y);
        }
        // The tolerance is wider than for both cubes because the cube is small against its
        // distance. At 1e305 neighbouring doubles differ by one or two millionths of an edge of
        // 1e295, which is around 1e-4 pixel once the cube fills the view.
        EXPECT_NEAR(e.minX + e.maxX, 300, 1e-3);
        EXPECT_NEAR(e.minY + e.maxY, 200, 1e-3);
        EXPECT_TRUE(std::abs(e.maxX - e.minX - 210) < 1e-3 || std::abs(e.maxY - e.minY - 140) < 1e-3);
    }
}

// In sight: every corner of the cube after (the origin and the axis tips among them) in the
// view, and the cube more than a dot.
TEST(CubeInSight, WhereTheCubeAfterLiesWhollyInTheViewAndIsMoreThanADot) {
    // One camera, fitted to the identity, serves for the whole table: the question is whether a
    // cube that has since changed can still be seen without a new fit. A matrix that cannot be
    // drawn counts as in sight, so it gives no cause to move the camera.
    const Camera framed = FitCamera(kIdentity, 300, 200, 0.4, 0.3).camera;
    struct Case {
        const char* name;
        Matrix m;
        bool inSight;
    };
    const Case cases[] = {
        {"the cube framed", kIdentity, true},
        {"moved a little", Uniform(1, {0.2, 0, 0}), true},
        {"moved by 10^6", Uniform(1, {1e6, 0, 0}), false},
        {"scaled by 1000", Uniform(1000), false},
        {"scaled to a dot", Uniform(1e-4), false},
        {"half out of the view", Uniform(1, {1.2, 0, 0}), false},
        {"not drawn", Uniform(1, {NAN, 0, 0}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(CubeInSight(c.m, framed, 300, 200), c.inSight) << c.name;
    // Framed anew, each drawn one is in sight.
    for (const Case& c : cases) {
        const Camera again = FitCamera(c.m, 300, 200, 0.4, 0.3).camera;
        // The cube scaled to a dot is left out because a new fit does not help it: it sits at the
        // corner of the cube before, both are framed together, and it stays a dot.
        if (c.m != Uniform(1e-4)) {
            EXPECT_TRUE(CubeInSight(c.m, again, 300, 200)) << c.name;
        }
    }
}

TEST(FitCamera, AimsAtTheOriginAtTheSmallestScaleWhereNothingFits) {
    for (const Matrix& m : {Uniform(DBL_MAX), Uniform(DBL_MAX, {-DBL_MAX, DBL_MAX, 1e300}),
                            Linear({1e308, -1e308, 1e308}, {1e308, -1e308, 1e308}, {1, 2, 3}, {1e300, 0, 0})}) {
        const Fit fit = FitCamera(m, 300, 200, 0.4, 0.3);
        EXPECT_EQ(fit.shown, Fit::Shown::PartOfTheCubeAfter);
        // At these sizes even the smallest scale allowed leaves the cube larger than the view, so
        // the fit stops at that bound.
        EXPECT_EQ(fit.camera.scale, kMinScale);
        // The camera's target is held in scene units, which stay finite where world coordinates
        // can overflow. A target compared with MapPoint would differ by the factor kSceneUnit.
        const Vec3 origin = ScenePoint(m, {0, 0, 0});
        EXPECT_EQ(fit.camera.target.x, origin.x);
        EXPECT_EQ(fit.camera.target.y, origin.y);
        EXPECT_EQ(fit.camera.target.z, origin.z);
    }
}

TEST(ClampZoom, StaysWithinTheRangeAroundTheFitAndTheAbsoluteBounds) {
    EXPECT_EQ(ClampZoom(150, 100), 150);
    EXPECT_EQ(ClampZoom(1e9, 100), 100 * kZoomRange);
    EXPECT_EQ(ClampZoom(INFINITY, 100), 100 * kZoomRange);
    // A scale of zero ends at the lower edge of the range, whereas NaN, which has no side to be
    // clamped to, falls back to the fitted scale.
    EXPECT_EQ(ClampZoom(0, 100), 100 / kZoomRange);
    EXPECT_EQ(ClampZoom(NAN, 100), 100);
    // Here the range around the fit would allow less than kMinScale, so the absolute bound
    // decides; the next line shows the same at the upper end.
    EXPECT_EQ(ClampZoom(1e-310, kMinScale), kMinScale);
    EXPECT_EQ(ClampZoom(INFINITY, kMaxScale), kMaxScale);
}

// Every drawn coordinate is within the view and its margin, whatever the matrix.
TEST(Draw, KeepsEveryCoordinateNearTheView) {
    const double w = 300, h = 200;
    for (const Matrix& m : {Uniform(1e16), Uniform(1e200), Uniform(DBL_MAX), Uniform(1, {1e300, 1e300, -1e300}),
                            Linear({1e308, -1e308, 1e308}, {1e308, -1e308, 1e308}, {1, 2, 3}, {1e300, 0, 0}),
                            Linear({1e16, 2, 0}, {0, 1e-16, 1e200}, {-1e308, 0, 5}, {-3e307, 1e-300, 4})}) {
        SCOPED_TRACE(DeterminantCaption(m) + ", translation " + std::to_string(m[3][0]));
        const Fit fit = FitCamera(m, w, h, -0.6, 0.45);
        // The fit and both ends of the zoom range: zooming in pushes corners furthest out of the
        // view, zooming out draws them together.
        for (double zoom : {1.0, kZoomRange, 1 / kZoomRange}) {
            Camera camera = fit.camera;
            // The product alone could leave the absolute bounds, for instance when the fit is
            // already at kMinScale, so it is clamped before anything is drawn.
            camera.scale = ClampZoom(camera.scale * zoom, fit.camera.scale);
            const Picture picture = Draw(m, camera, w, h);
            auto near = [&](const Vec2& p) {
                // Written as what must hold, so a NaN coordinate fails too, since each comparison
                // with NaN is false.
                return p.x >= -kClipMargin && p.x <= w + kClipMargin && p.y >= -kClipMargin && p.y <= h + kClipMargin;
            };
            for (const Picture::Solid* solid : {&picture.before, &picture.after}) {
                // An empty edge passes, because one that lies wholly outside is simply not drawn.
                // An empty picture would therefore pass as well, which is why the edges are
                // counted below.
                for (const auto& edge : solid->edges) EXPECT_TRUE(!edge || (near(edge->a) && near(edge->b)));
                for (const auto& axis : solid->axes) EXPECT_TRUE(!axis || (near(axis->a) && near(axis->b)));
                for (const auto& tip : solid->tips) EXPECT_TRUE(!tip || near(*tip));
            }
            // At the fitted scale, the cube after the matrix is drawn.
            if (zoom == 1.0) {
                int edges = 0;
                for (const auto& edge : picture.after.edges) edges += edge.has_value();
                EXPECT_GT(edges, 0);
            }
        }
    }
}

// Relies on the fitted camera, which keeps each corner in the view, so that clipping has nothing
// to cut. The comparisons are exact: an end that needs no clipping must come through without any
// rounding of its own.
TEST(Draw, LeavesUnclippedPointsWhereProjectPutsThem) {
    const Matrix g = General();
    const Camera camera = FitCamera(g, 300, 200, -0.6, 0.45).camera;
    const Picture picture = Draw(g, camera, 300, 200);
    for (int a = 0; a < 3; ++a) {
        // The comparisons give 1 for the axis in turn and 0 otherwise: a = 1 makes (0, 1, 0).
        const Vec3 tip{double(a == 0), double(a == 1), double(a == 2)};
        ASSERT_TRUE(picture.after.tips[a].has_value());
        EXPECT_EQ(picture.after.tips[a]->x, Project(camera, MapPoint(g, tip)).x);
        EXPECT_EQ(picture.after.tips[a]->y, Project(camera, MapPoint(g, tip)).y);
    }
    for (int e = 0; e < 12; ++e) {
        ASSERT_TRUE(picture.after.edges[e].has_value());
        // Edge e keeps the order of its two corners in kCubeEdges, so end b belongs to the second
        // index. Swapping the ends while clipping would fail here.
        EXPECT_EQ(picture.after.edges[e]->b.x, Project(camera, MapPoint(g, UnitCubeCorners()[kCubeEdges[e][1]])).x);
    }
}

// Even the origin is not drawn, although the translation is zero: mapping it multiplies 0 by
// infinity, which is NaN.
TEST(Draw, DrawsNothingAfterAMatrixThatIsNotFinite) {
    const Picture picture = Draw(Uniform(INFINITY), Camera{}, 300, 200);
    for (const auto& edge : picture.after.edges) EXPECT_FALSE(edge.has_value());
    EXPECT_FALSE(picture.after.origin.has_value());
}

}  // namespace
}  // namespace kestrane
