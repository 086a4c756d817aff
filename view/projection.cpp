#include "view/projection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "engine/composition.h"
#include "text/display_text.h"

namespace kestrane {

namespace {

constexpr int kSceneShift = 8;  // kSceneUnit = 2^8
static_assert(kSceneUnit == 1 << kSceneShift);

double InScene(double world) { return std::ldexp(world, -kSceneShift); }

// A scene point turned into camera axes: x to the right, y up, z towards the viewer.
Vec3 Turned(const Camera& c, const Vec3& scene) {
    const Vec3 v{scene.x - c.target.x, scene.y - c.target.y, scene.z - c.target.z};
    const double cy = std::cos(c.yaw), sy = std::sin(c.yaw);
    const Vec3 a{cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
    const double cp = std::cos(c.pitch), sp = std::sin(c.pitch);
    return {a.x, cp * a.y - sp * a.z, sp * a.y + cp * a.z};
}

constexpr double kMargin = 0.15;  // of each side, on each side

}  // namespace

Vec3 ScenePoint(const Matrix& m, const Vec3& p) {
    return {p.x * InScene(m[0][0]) + p.y * InScene(m[1][0]) + p.z * InScene(m[2][0]) + InScene(m[3][0]),
            p.x * InScene(m[0][1]) + p.y * InScene(m[1][1]) + p.z * InScene(m[2][1]) + InScene(m[3][1]),
            p.x * InScene(m[0][2]) + p.y * InScene(m[1][2]) + p.z * InScene(m[2][2]) + InScene(m[3][2])};
}

double ClampZoom(double scale, double fitted) {
    const double lo = std::max(fitted / kZoomRange, kMinScale);
    const double hi = std::max(lo, std::min(fitted * kZoomRange, kMaxScale));
    if (std::isnan(scale)) return fitted;
    return std::clamp(scale, lo, hi);
}

Vec2 Project(const Camera& camera, const Vec3& worldPoint) {
    const Vec3 t = Turned(camera, {InScene(worldPoint.x), InScene(worldPoint.y), InScene(worldPoint.z)});
    const double pixelsPerSceneUnit = camera.scale * kSceneUnit;
    return {camera.center.x + pixelsPerSceneUnit * t.x, camera.center.y - pixelsPerSceneUnit * t.y};
}

std::array<Vec3, 8> UnitCubeCorners() {
    std::array<Vec3, 8> corners{};
    for (int k = 0; k < 8; ++k) corners[k] = {double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)};
    return corners;
}

namespace {

// The target at the middle of the shown matrices' projected cubes, and the scale in pixels
// per world unit that fits them into width × height with the margin.
struct Framing {
    Vec3 target;
    double scale;
};

Framing Frame(const Camera& turn, std::initializer_list<const Matrix*> shown, double width, double height) {
    // The cube's corners include the origin and the three axis tips.
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const Matrix* m : shown) {
        for (const Vec3& corner : UnitCubeCorners()) {
            const Vec3 t = Turned(turn, ScenePoint(*m, corner));
            lo[0] = std::min(lo[0], t.x), hi[0] = std::max(hi[0], t.x);
            lo[1] = std::min(lo[1], t.y), hi[1] = std::max(hi[1], t.y);
        }
    }
    // Aim at the middle of the projected extent: move the target by that offset in the
    // camera's plane, expressed back in scene coordinates. Halves first: no overflow.
    const double mx = lo[0] / 2 + hi[0] / 2, my = lo[1] / 2 + hi[1] / 2;
    const double cy = std::cos(turn.yaw), sy = std::sin(turn.yaw), cp = std::cos(turn.pitch), sp = std::sin(turn.pitch);
    // Inverse of Turned for the vector (mx, my, 0).
    const Vec3 a{mx, cp * my, -sp * my};
    Framing framing;
    framing.target = {cy * a.x - sy * a.z, a.y, sy * a.x + cy * a.z};

    const double usable = 1 - 2 * kMargin;
    const double spanX = hi[0] - lo[0], spanY = hi[1] - lo[1];
    double perSceneUnit = INFINITY;
    if (spanX > 0) perSceneUnit = std::min(perSceneUnit, usable * width / spanX);
    if (spanY > 0) perSceneUnit = std::min(perSceneUnit, usable * height / spanY);
    // A cube flattened to a point still gets a unit-sized view.
    if (!std::isfinite(perSceneUnit)) perSceneUnit = usable * std::min(width, height) * kSceneUnit;
    framing.scale = perSceneUnit / kSceneUnit;
    return framing;
}

// The pixel box of the unit cube after `shown` (its corners hold the origin and the axis
// tips) under the camera; spans to infinity where a corner lies beyond the range of doubles.
Box CubeBox(const Matrix& shown, const Camera& camera) {
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    const double perSceneUnit = camera.scale * kSceneUnit;
    for (const Vec3& corner : UnitCubeCorners()) {
        const Vec3 t = Turned(camera, ScenePoint(shown, corner));
        const double x = camera.center.x + perSceneUnit * t.x, y = camera.center.y - perSceneUnit * t.y;
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
    }
    return box;
}

double Across(const Box& box) { return std::max(box.maxX - box.minX, box.maxY - box.minY); }

bool Outside(const Box& box, double width, double height) {
    return box.maxX < 0 || box.minX > width || box.maxY < 0 || box.minY > height;
}

}  // namespace

bool CubeInSight(const Matrix& m, const Camera& camera, double width, double height) {
    if (!IsFinite(m)) return true;
    const Box box = CubeBox(m, camera);
    return box.minX >= 0 && box.maxX <= width && box.minY >= 0 && box.maxY <= height &&
           Across(box) >= kSmallestCubePixels;
}

Fit FitCamera(const Matrix& m, double width, double height, double yaw, double pitch) {
    Fit fit;
    Camera& camera = fit.camera;
    camera.yaw = yaw;
    camera.pitch = pitch;
    camera.center = {width / 2, height / 2};
    // Both cubes where they fit; else the cube after the matrix alone (it lies too far from
    // the one before); else, at the smallest scale, where the origin moves to, with the axes
    // leaving from there. A matrix with an element that is not finite is not drawn.
    const bool finite = IsFinite(m);
    Framing framing =
        finite ? Frame(camera, {&kIdentity, &m}, width, height) : Frame(camera, {&kIdentity}, width, height);
    // Where both fit but the cube after would shrink to a dot beside a cube before far away
    // (a translation by 10^6), the cube after alone, so that its shape stays in sight.
    const auto dotBesideFarCube = [&] {
        if (!finite || framing.scale < kMinScale) return false;
        Camera both = camera;
        both.target = framing.target, both.scale = std::clamp(framing.scale, kMinScale, kMaxScale);
        if (Across(CubeBox(m, both)) >= kSmallestCubePixels) return false;
        const Framing alone = Frame(camera, {&m}, width, height);
        if (alone.scale < kMinScale) return false;
        Camera onAfter = camera;
        onAfter.target = alone.target, onAfter.scale = std::clamp(alone.scale, kMinScale, kMaxScale);
        // Not for a cube that is a dot however it is framed (a singular matrix, or corners
        // too far out for their offsets to show in a double).
        return Across(CubeBox(m, onAfter)) >= kSmallestCubePixels &&
               Outside(CubeBox(kIdentity, onAfter), width, height);
    };
    if (framing.scale < kMinScale || dotBesideFarCube()) {
        fit.shown = Fit::Shown::CubeAfterAlone;
        framing = Frame(camera, {&m}, width, height);
        if (framing.scale < kMinScale) {
            fit.shown = Fit::Shown::PartOfTheCubeAfter;
            framing = {ScenePoint(m, {0, 0, 0}), kMinScale};
        }
    }
    camera.target = framing.target;
    camera.scale = std::clamp(framing.scale, kMinScale, kMaxScale);
    return fit;
}

std::string WhereTheCubeBeforeIs(const Matrix& m, const Camera& camera) {
    // The cube before's centre on the screen, from the view's centre, y upwards.
    const Vec3 centre{0.5, 0.5, 0.5};
    const Vec3 before = Turned(camera, ScenePoint(kIdentity, centre));
    const Vec3 after = ScenePoint(m, centre);
    const Vec3 t = Turned(camera, after);
    const double dx = before.x - t.x, dy = before.y - t.y;
    const char* directions[8] = {"to the right", "to the upper right", "above", "to the upper left",
                                 "to the left",  "to the lower left",  "below", "to the lower right"};
    const double turn = std::atan2(dy, dx) / (2 * std::numbers::pi) * 8;
    const int sector = (static_cast<int>(std::lround(turn)) % 8 + 8) % 8;
    // The distance of the centres in world units, in three digits; beyond the range of
    // doubles in the scene units' scale.
    const Vec3 apart{after.x - centre.x / kSceneUnit, after.y - centre.y / kSceneUnit, after.z - centre.z / kSceneUnit};
    const double scene = std::hypot(apart.x, apart.y, apart.z);
    const double world = std::ldexp(scene, kSceneShift);
    std::string distance;
    if (std::isfinite(world)) {
        char text[32];
        distance.assign(text, std::to_chars(text, text + sizeof text, world, std::chars_format::general, 3).ptr);
    } else {
        distance = ScaledNumberText(scene, kSceneShift);
    }
    return "the cube before is " + distance + " away, " + directions[sector];
}

namespace {

// The other coordinate where a line through a and b reaches `c` in one coordinate, from
// the endpoint nearer to it: o(c) = o_e + (c - c_e) · (o_b - o_a) / (c_b - c_a), in halves.
double Along(double ac, double ao, double bc, double bo, double c) {
    const bool fromA = std::fabs(c / 2 - ac / 2) <= std::fabs(c / 2 - bc / 2);
    const double dc = c / 2 - (fromA ? ac : bc) / 2;
    if (dc == 0) return fromA ? ao : bo;
    return (fromA ? ao : bo) + 2 * (dc * ((bo / 2 - ao / 2) / (bc / 2 - ac / 2)));
}

}  // namespace

std::optional<Segment> ClipSegment(const Segment& s, const Box& box) {
    // Liang–Barsky on half coordinates, so that no difference overflows: the point at t is
    // a + t · 2h with h = b/2 - a/2, and each side gives a bound p · t <= q.
    const double hx = s.b.x / 2 - s.a.x / 2, hy = s.b.y / 2 - s.a.y / 2;
    const double bounds[4][2] = {{-hx, s.a.x / 2 - box.minX / 2},
                                 {hx, box.maxX / 2 - s.a.x / 2},
                                 {-hy, s.a.y / 2 - box.minY / 2},
                                 {hy, box.maxY / 2 - s.a.y / 2}};
    double t0 = 0, t1 = 1;
    int side0 = -1, side1 = -1;  // the side that cut each end, -1 for none
    for (int side = 0; side < 4; ++side) {
        const auto [p, q] = bounds[side];
        if (p == 0) {
            if (q < 0) return std::nullopt;
            continue;
        }
        const double r = q / p;
        if (p < 0 && r > t0) t0 = r, side0 = side;
        if (p > 0 && r < t1) t1 = r, side1 = side;
    }
    if (t0 > t1) return std::nullopt;
    // A cut end lies on its side exactly; its other coordinate comes from the line through
    // the endpoints, not from t, whose rounding would be that of the whole segment.
    const double sides[4] = {box.minX, box.maxX, box.minY, box.maxY};
    auto end = [&](int side, const Vec2& kept) -> Vec2 {
        if (side < 0) return kept;
        Vec2 p{};
        if (side < 2) {
            p.x = sides[side];
            p.y = std::clamp(Along(s.a.x, s.a.y, s.b.x, s.b.y, p.x), box.minY, box.maxY);
        } else {
            p.y = sides[side];
            p.x = std::clamp(Along(s.a.y, s.a.x, s.b.y, s.b.x, p.y), box.minX, box.maxX);
        }
        return p;
    };
    return Segment{end(side0, s.a), end(side1, s.b)};
}

Picture Draw(const Matrix& m, const Camera& camera, double width, double height) {
    // Clipping happens in the camera's plane (scene units, y up), where every coordinate is
    // finite; only what is inside the view becomes pixels.
    const double perSceneUnit = camera.scale * kSceneUnit;
    const Box plane{
        (-kClipMargin - camera.center.x) / perSceneUnit, (camera.center.y - height - kClipMargin) / perSceneUnit,
        (width + kClipMargin - camera.center.x) / perSceneUnit, (camera.center.y + kClipMargin) / perSceneUnit};
    auto pixel = [&](const Vec2& p) -> Vec2 {
        return {camera.center.x + perSceneUnit * p.x, camera.center.y - perSceneUnit * p.y};
    };
    auto flat = [&](const Vec3& scene) -> Vec2 {
        const Vec3 t = Turned(camera, scene);
        return {t.x, t.y};
    };
    auto line = [&](const Vec2& a, const Vec2& b) -> std::optional<Segment> {
        const auto clipped = ClipSegment({a, b}, plane);
        if (!clipped) return std::nullopt;
        return Segment{pixel(clipped->a), pixel(clipped->b)};
    };
    auto point = [&](const Vec2& p) -> std::optional<Vec2> {
        if (p.x < plane.minX || p.x > plane.maxX || p.y < plane.minY || p.y > plane.maxY) return std::nullopt;
        return pixel(p);
    };
    auto solid = [&](const Matrix& shown) {
        Picture::Solid drawn;
        std::array<Vec2, 8> corners{};
        for (int k = 0; k < 8; ++k) corners[k] = flat(ScenePoint(shown, UnitCubeCorners()[k]));
        for (int e = 0; e < 12; ++e) drawn.edges[e] = line(corners[kCubeEdges[e][0]], corners[kCubeEdges[e][1]]);
        // Corners 1, 2 and 4 are the X, Y and Z tips, corner 0 the origin.
        for (int a = 0; a < 3; ++a) {
            drawn.axes[a] = line(corners[0], corners[1 << a]);
            drawn.tips[a] = point(corners[1 << a]);
        }
        drawn.origin = point(corners[0]);
        return drawn;
    };
    Picture picture;
    picture.before = solid(kIdentity);
    if (IsFinite(m)) picture.after = solid(m);
    return picture;
}

DeterminantValue ScaledDeterminant(const Matrix& m) {
    DeterminantValue value;
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        double largest = 0;
        for (int j = 0; j < 3; ++j) {
            if (!std::isfinite(m[i][j])) value.finite = false;
            largest = std::max(largest, std::fabs(m[i][j]));
        }
        int e = 0;
        if (value.finite && largest > 0) std::frexp(largest, &e);
        for (int j = 0; j < 3; ++j) r[i][j] = std::ldexp(m[i][j], -e);
        value.exponent += e;
    }
    if (!value.finite) return {0, 0, false, false};
    // The same expansion, in the same order, as on the unscaled rows: scaling a row by a
    // power of two scales every rounding with it.
    value.scaled = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                   r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                   r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    value.singular = std::fabs(value.scaled) <= kSingularTolerance;
    return value;
}

namespace {

// 10^k, correctly rounded (the reader rounds correctly; no table of powers to keep).
double PowerOfTen(int k) {
    char text[16] = "1e";
    const auto end = std::to_chars(text + 2, text + sizeof text, k).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

constexpr int kExponentDigits = 12;  // significant digits beyond the range of double

}  // namespace

std::string ScaledNumberText(double scaled, int exponent) {
    if (scaled == 0) return "0";
    const double value = std::ldexp(scaled, exponent);
    if (std::isfinite(value) && std::fabs(value) >= std::numeric_limits<double>::min()) {
        std::string text = DisplayText(value);
        if (text.front() == ' ') text.erase(0, 1);
        return text;
    }
    // |value| = f · 2^e with f in [0.5, 1); bring it to r · 10^decimal with r in [1, 10) in
    // steps of 2^±960 and the matching power of ten, so every step stays within range.
    int e = 0;
    double r = std::frexp(std::fabs(scaled), &e);
    e += exponent;
    int decimal = 0;
    while (e != 0) {
        const int step = std::clamp(e, -960, 960);
        const int tens = static_cast<int>(std::lround(step * std::log10(2.0)));
        r = std::ldexp(r, step) * PowerOfTen(-tens);
        e -= step;
        decimal += tens;
    }
    while (r >= 10) r /= 10, ++decimal;
    while (r < 1) r *= 10, --decimal;

    char digits[40];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, r, std::chars_format::scientific, kExponentDigits - 1).ptr;
    char* mark = std::find(digits, end, 'e');
    int carried = 0;  // rounding 9.99… up gives 1e+01
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, carried);
    decimal += carried;
    char* last = mark;
    while (last[-1] == '0') --last;
    if (last[-1] == '.') --last;

    std::string text = scaled < 0 ? "-" : "";
    text.append(digits, last);
    text += decimal < 0 ? "e-" : "e+";
    char exponentDigits[16];
    text.append(exponentDigits,
                std::to_chars(exponentDigits, exponentDigits + sizeof exponentDigits, std::abs(decimal)).ptr);
    return text;
}

std::string DeterminantCaption(const Matrix& m) {
    const DeterminantValue d = ScaledDeterminant(m);
    if (!d.finite) return "Determinant not defined: an element is not a finite number";
    if (d.singular) return d.scaled == 0 ? "Singular: Determinant 0" : "Singular: Determinant about 0";
    const std::string caption = "Determinant " + ScaledNumberText(d.scaled, d.exponent);
    return d.scaled < 0 ? "Mirror image: " + caption : caption;
}

}  // namespace kestrane
