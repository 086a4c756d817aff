#include "engine/axis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "engine/point.h"

namespace kestrane {

namespace {

double SquaredLength(const Vec3& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

Vec3 Divided(const Vec3& a, double d) { return {a.x / d, a.y / d, a.z / d}; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit axis, or false when the axis has no direction. An axis whose squared
// length underflows or overflows is first brought near unit size by its largest
// component; every other axis takes the plain path.
bool UnitAxis(const State& s, Vec3& u) {
    Vec3 a{s.pass00, s.pass01, s.pass02};
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) return false;
    if (a.x == 0 && a.y == 0 && a.z == 0) return false;
    double sq = SquaredLength(a);
    if (sq < DBL_MIN || !std::isfinite(sq)) {
        a = Divided(a, std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}));
        sq = SquaredLength(a);
    }
    u = Divided(a, std::sqrt(sq));
    return true;
}

void SetLinearPass(State& s, const Vec3& r0, const Vec3& r1, const Vec3& r2) {
    s.pass00 = r0.x, s.pass01 = r0.y, s.pass02 = r0.z, s.pass03 = 0;
    s.pass10 = r1.x, s.pass11 = r1.y, s.pass12 = r1.z, s.pass13 = 0;
    s.pass20 = r2.x, s.pass21 = r2.y, s.pass22 = r2.z, s.pass23 = 0;
    s.pass30 = 0, s.pass31 = 0, s.pass32 = 0, s.pass33 = 1;
}

// Below this length the fixed construction of v has lost too many digits to
// cancellation (it vanishes along ±(1, -1, 1)).
constexpr double kShortestFixedV = 0.1;

// A unit vector perpendicular to u.
Vec3 Perpendicular(const Vec3& u) {
    Vec3 v{-(u.x * u.y) - u.z * u.z, u.x * u.x + u.y * u.z, u.x * u.z - u.y * u.y};
    const double lenv = std::sqrt(SquaredLength(v));
    if (lenv >= kShortestFixedV) return Divided(v, lenv);
    // Cross u with the coordinate axis it is least aligned with.
    const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    Vec3 e{0, 0, 0};
    if (ax <= ay && ax <= az)
        e.x = 1;
    else if (ay <= az)
        e.y = 1;
    else
        e.z = 1;
    v = Cross(u, e);
    return Divided(v, std::sqrt(SquaredLength(v)));
}

}  // namespace

bool ApplyAxisScale(State& s) {
    Vec3 u;
    if (!UnitAxis(s, u)) return false;
    const double k = s.pass03 - 1;
    const double c[3] = {u.x, u.y, u.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // (ui · k) · uj, so (i, j) and (j, i) may differ in the last bit.
            const double term = (c[i] * k) * c[j];
            pass(s, i, j) = i == j ? term + 1 : term;
        }
    }
    s.pass03 = 0, s.pass13 = 0, s.pass23 = 0;
    s.pass30 = 0, s.pass31 = 0, s.pass32 = 0, s.pass33 = 1;
    ApplyMatrix(s);
    return true;
}

bool ApplyAxisRotate(State& s) {
    const double theta = s.pass03;  // the basis factor overwrites pass03
    Vec3 u;
    if (!UnitAxis(s, u)) return false;
    const Vec3 v = Perpendicular(u);
    const Vec3 w0 = Cross(u, v);
    const Vec3 w = Divided(w0, std::sqrt(SquaredLength(w0)));

    // Basis factor: columns u, v, w carry the axis onto X.
    SetLinearPass(s, {u.x, v.x, w.x}, {u.y, v.y, w.y}, {u.z, v.z, w.z});
    ApplyMatrix(s);

    s.pass00 = theta;
    s.pass01 = 0;
    s.pass02 = 0;
    ApplyRotate(s);

    // Back factor: the transpose, rows u, v, w.
    SetLinearPass(s, u, v, w);
    ApplyMatrix(s);
    return true;
}

}  // namespace kestrane
