#include "view/projection.h"

#include <algorithm>
#include <cmath>

#include "text/display_text.h"

namespace kestrane {

Vec3 MapPoint(const Matrix& m, const Vec3& p) {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

double Determinant(const Matrix& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

namespace {

// The scene turned into camera axes: x to the right, y up, z towards the viewer.
Vec3 Turned(const Camera& c, const Vec3& p) {
    const Vec3 v{p.x - c.target.x, p.y - c.target.y, p.z - c.target.z};
    const double cy = std::cos(c.yaw), sy = std::sin(c.yaw);
    const Vec3 a{cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
    const double cp = std::cos(c.pitch), sp = std::sin(c.pitch);
    return {a.x, cp * a.y - sp * a.z, sp * a.y + cp * a.z};
}

constexpr double kMargin = 0.15;  // of the smaller side, on each side

}  // namespace

Vec2 Project(const Camera& camera, const Vec3& p) {
    const Vec3 t = Turned(camera, p);
    return {camera.center.x + camera.scale * t.x, camera.center.y - camera.scale * t.y};
}

std::array<Vec3, 8> UnitCubeCorners() {
    std::array<Vec3, 8> corners{};
    for (int k = 0; k < 8; ++k) corners[k] = {double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)};
    return corners;
}

Camera FitCamera(const Matrix& m, double width, double height, double yaw, double pitch) {
    Camera camera;
    camera.yaw = yaw;
    camera.pitch = pitch;
    camera.center = {width / 2, height / 2};
    // The cube's corners include the origin and the three axis tips.
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const Vec3& corner : UnitCubeCorners()) {
        const Vec3 t = Turned(camera, MapPoint(m, corner));
        lo[0] = std::min(lo[0], t.x), hi[0] = std::max(hi[0], t.x);
        lo[1] = std::min(lo[1], t.y), hi[1] = std::max(hi[1], t.y);
    }
    // Aim at the middle of the projected extent: move the target by that offset in the
    // camera's plane, expressed back in scene coordinates.
    const double mx = (lo[0] + hi[0]) / 2, my = (lo[1] + hi[1]) / 2;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Inverse of Turned for the vector (mx, my, 0).
    const Vec3 a{mx, cp * my, -sp * my};
    camera.target = {cy * a.x - sy * a.z, a.y, sy * a.x + cy * a.z};

    const double usable = 1 - 2 * kMargin;
    const double spanX = hi[0] - lo[0], spanY = hi[1] - lo[1];
    double scale = INFINITY;
    if (spanX > 1e-12) scale = std::min(scale, usable * width / spanX);
    if (spanY > 1e-12) scale = std::min(scale, usable * height / spanY);
    // A cube flattened to a point still gets a unit-sized view.
    camera.scale = std::isfinite(scale) ? scale : usable * std::min(width, height);
    return camera;
}

std::string DeterminantCaption(double determinant) {
    std::string value = DisplayText(determinant);
    if (value.front() == ' ') value.erase(0, 1);
    const std::string caption = "Determinant " + value;
    if (determinant == 0) return "Singular: " + caption;
    if (determinant < 0) return "Mirror image: " + caption;
    return caption;
}

}  // namespace kestrane
