#include "view/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/elementary.h"
#include "matrix_helpers.h"

namespace kestrane {
namespace {

using testing::General;

Matrix QuarterTurnAboutZ() {
    State s;
    s.CurrentMatrix = kIdentity;
    s.pass02 = std::numbers::pi / 2;
    ApplyRotate(s);
    return s.CurrentMatrix;
}

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-15);
    EXPECT_NEAR(a.y, b.y, 1e-15);
    EXPECT_NEAR(a.z, b.z, 1e-15);
}

TEST(MapPoint, PointsAreRowVectors) {
    Matrix translate = kIdentity;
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

TEST(Determinant, NamesMirrorsAndFlattenings) {
    Matrix mirror = kIdentity;
    mirror[0][0] = -1;
    Matrix flat = kIdentity;
    flat[2] = {0, 0, 0, 0};
    Matrix scaled = kIdentity;
    scaled[0][0] = 2, scaled[1][1] = 3, scaled[2][2] = 0.5;
    scaled[3] = {9, 9, 9, 1};  // translation does not count
    EXPECT_EQ(Determinant(kIdentity), 1);
    EXPECT_EQ(Determinant(mirror), -1);
    EXPECT_EQ(Determinant(flat), 0);
    EXPECT_EQ(Determinant(scaled), 3);
    EXPECT_NEAR(Determinant(QuarterTurnAboutZ()), 1, 1e-15);

    EXPECT_EQ(DeterminantCaption(1), "Determinant 1");
    EXPECT_EQ(DeterminantCaption(-1), "Mirror image: Determinant -1");
    EXPECT_EQ(DeterminantCaption(0), "Singular: Determinant 0");
    EXPECT_EQ(DeterminantCaption(-0.0), "Singular: Determinant 0");
}

TEST(Project, StraightOnViewShowsXRightAndYUp) {
    Camera c;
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
        EXPECT_GT(std::hypot(tips[a].x - o.x, tips[a].y - o.y), 0.5 * c.scale) << a;
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GT(std::hypot(tips[a].x - tips[b].x, tips[a].y - tips[b].y), 0.5 * c.scale);
    }
    EXPECT_LT(tips[1].y, o.y);  // Y is up
}

TEST(FitCamera, FramesTheTransformedCube) {
    Matrix far = kIdentity;
    far[3] = {100, -40, 7, 1};
    Matrix big = kIdentity;
    big[0][0] = big[1][1] = big[2][2] = 1000;
    Matrix flat = kIdentity;
    flat[1][1] = 0;
    Matrix point{};
    point[3] = {5, 5, 5, 1};
    for (const Matrix& m : {kIdentity, far, big, flat, point, General(), QuarterTurnAboutZ()}) {
        const Camera c = FitCamera(m, 300, 200, 0.4, 0.3);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const Vec3& corner : UnitCubeCorners()) {
            const Vec2 p = Project(c, MapPoint(m, corner));
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_GE(minX, 300 * 0.1);
        EXPECT_LE(maxX, 300 * 0.9);
        EXPECT_GE(minY, 200 * 0.1);
        EXPECT_LE(maxY, 200 * 0.9);
        EXPECT_NEAR((minX + maxX) / 2, 150, 1e-6);
        EXPECT_NEAR((minY + maxY) / 2, 100, 1e-6);
        EXPECT_GT(c.scale, 0);
    }
}

}  // namespace
}  // namespace kestrane
