#include "engine/decomposition.h"

#include <cmath>
#include <utility>

namespace kestrane {

namespace {

using Vector = std::array<double, 3>;

// A pair of columns counts as orthogonal when their cosine is below this: half a unit in
// the last place, so that the sweeps stop where rounding leaves nothing more to turn.
constexpr double kOrthogonal = 1e-16;
// One-sided Jacobi converges quadratically; a 3×3 takes four or five sweeps.
constexpr int kMaxSweeps = 40;

double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector Column(const Linear3& m, int j) { return {m[0][j], m[1][j], m[2][j]}; }

// |v| without the squares underflowing: a column of a matrix whose largest element is
// near 1 may hold elements down to 1e-308.
double Norm(const Vector& v) { return std::hypot(v[0], v[1], v[2]); }

// A unit vector perpendicular to the unit u: u crossed with the axis it is least along.
Vector Perpendicular(const Vector& u) {
    Vector e{0, 0, 0};
    const double ax = std::fabs(u[0]), ay = std::fabs(u[1]), az = std::fabs(u[2]);
    e[ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2] = 1;
    const Vector p = Cross(u, e);
    const double length = Norm(p);
    return {p[0] / length, p[1] / length, p[2] / length};
}

// Turns columns p and q of b (and of w alike) in their plane until they are orthogonal;
// false when they already are.
bool Orthogonalize(Linear3& b, Linear3& w, int p, int q) {
    const Vector bp = Column(b, p), bq = Column(b, q);
    const double alpha = Dot(bp, bp), beta = Dot(bq, bq), gamma = Dot(bp, bq);
    if (!(std::fabs(gamma) > kOrthogonal * std::sqrt(alpha) * std::sqrt(beta))) return false;
    // The tangent t of the smaller angle that zeroes the new columns' dot product:
    // t² + 2ζt − 1 = 0.
    const double zeta = (beta - alpha) / (2 * gamma);
    const double t = std::fabs(zeta) > 1e150
                         ? 0.5 / zeta
                         : (zeta >= 0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
    const double c = 1 / std::sqrt(1 + t * t), s = c * t;
    for (Linear3* m : {&b, &w})
        for (auto& row : *m) {
            const double x = row[p], y = row[q];
            row[p] = c * x - s * y;
            row[q] = s * x + c * y;
        }
    return true;
}

}  // namespace

Linear3 LinearPart(const Matrix& m) {
    Linear3 l;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) l[i][j] = m[i][j];
    return l;
}

double Determinant(const Linear3& m) { return Dot(Column(m, 0), Cross(Column(m, 1), Column(m, 2))); }

Linear3 Product(const Linear3& a, const Linear3& b) {
    Linear3 p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return p;
}

bool DecomposeSingularValues(const Linear3& l, SingularValues& out) {
    double largest = 0;
    for (const auto& row : l)
        for (const double x : row) {
            if (!std::isfinite(x)) return false;
            largest = std::fmax(largest, std::fabs(x));
        }
    const int exponent = largest > 0 ? std::ilogb(largest) : 0;

    // One-sided Jacobi: L · W = B with B's columns orthogonal, W a product of plane
    // rotations; then B = U · diag(σ), so L = U · diag(σ) · Wᵀ.
    Linear3 b, w = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b[i][j] = std::scalbn(l[i][j], -exponent);
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool turned = Orthogonalize(b, w, 0, 1);
        turned = Orthogonalize(b, w, 0, 2) || turned;
        turned = Orthogonalize(b, w, 1, 2) || turned;
        if (!turned) break;
    }

    // The columns by length, longest first; W a rotation.
    std::array<double, 3> sigma;
    for (int j = 0; j < 3; ++j) sigma[j] = Norm(Column(b, j));
    const auto swapColumns = [&](int p, int q) {
        std::swap(sigma[p], sigma[q]);
        for (int i = 0; i < 3; ++i) std::swap(b[i][p], b[i][q]), std::swap(w[i][p], w[i][q]);
    };
    if (sigma[0] < sigma[1]) swapColumns(0, 1);
    if (sigma[1] < sigma[2]) swapColumns(1, 2);
    if (sigma[0] < sigma[1]) swapColumns(0, 1);
    if (Determinant(w) < 0)
        for (int i = 0; i < 3; ++i) b[i][2] = -b[i][2], w[i][2] = -w[i][2];

    // U's first two columns from B's, the second made orthogonal to the first (twice, for
    // a column the sweeps left nearly parallel: one whose squares underflow), the third
    // their cross product; the last factor then takes the sign of the determinant.
    Vector u0{1, 0, 0}, u1{0, 0, 0};
    const Vector b0 = Column(b, 0), b2 = Column(b, 2);
    if (sigma[0] > 0) u0 = {b0[0] / sigma[0], b0[1] / sigma[0], b0[2] / sigma[0]};
    bool second = sigma[1] > 0;
    if (second) {
        u1 = Column(b, 1);
        for (int pass = 0; pass < 2 && second; ++pass) {
            const double along = Dot(u0, u1);
            for (int i = 0; i < 3; ++i) u1[i] -= along * u0[i];
            const double length = Norm(u1);
            second = length > 0;
            if (second) u1 = {u1[0] / length, u1[1] / length, u1[2] / length};
        }
    }
    if (!second) u1 = Perpendicular(u0);
    const Vector u2 = Cross(u0, u1);
    const double last = Dot(b2, u2);
    for (int i = 0; i < 3; ++i) {
        out.u[i] = {u0[i], u1[i], u2[i]};
        for (int j = 0; j < 3; ++j) out.v[i][j] = w[j][i];
    }
    // |b2 · u2| ≤ σ2, but for rounding.
    out.s = {std::scalbn(sigma[0], exponent), std::scalbn(sigma[1], exponent),
             std::scalbn(std::copysign(std::fmin(std::fabs(last), sigma[2]), last), exponent)};
    return true;
}

bool DecomposePolar(const Linear3& l, PolarFactors& out) {
    SingularValues d;
    if (!DecomposeSingularValues(l, d)) return false;
    // L = U Σ V = (U Σ Uᵀ) · (U V).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += d.u[i][k] * d.s[k] * d.u[j][k];
            out.stretch[i][j] = out.stretch[j][i] = sum;
        }
    out.rotation = Product(d.u, d.v);
    return true;
}

Linear3 RotationOf(const TurnAngles& a) {
    const double ca = std::cos(a.x), sa = std::sin(a.x);
    const double cb = std::cos(a.y), sb = std::sin(a.y);
    const double cc = std::cos(a.z), sc = std::sin(a.z);
    const Linear3 x = {{{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}}};
    const Linear3 y = {{{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}}};
    const Linear3 z = {{{cc, sc, 0}, {-sc, cc, 0}, {0, 0, 1}}};
    return Product(Product(x, y), z);
}

// With R = Rx(a) · Ry(b) · Rz(c), row 0 is (cos b cos c, cos b sin c, −sin b); R · Rz(−c)
// · Ry(−b) = Rx(a) has (cos a, sin a) in row 1, columns 1 and 2.
TurnAngles AnglesOf(const Linear3& r) {
    TurnAngles a;
    if (r[0][0] != 0 || r[0][1] != 0) a.z = std::atan2(r[0][1], r[0][0]);
    a.y = std::atan2(-r[0][2], std::hypot(r[0][0], r[0][1]));
    const double cc = std::cos(a.z), sc = std::sin(a.z);
    const double cb = std::cos(a.y), sb = std::sin(a.y);
    const double x = r[1][0] * cc + r[1][1] * sc;  // row 1 of R · Rz(−c): (sin a sin b, cos a, sin a cos b)
    const double y = r[1][1] * cc - r[1][0] * sc;
    a.x = std::atan2(x * sb + r[1][2] * cb, y);
    return a;
}

TurnAngles LockedAnglesOf(const Linear3& r) {
    TurnAngles a;
    a.y = std::atan2(-r[0][2], std::hypot(r[0][0], r[0][1]));
    a.x = std::atan2(r[1][0] * std::sin(a.y) + r[1][2] * std::cos(a.y), r[1][1]);
    return a;
}

AxisTurn AxisTurnOf(const Linear3& r) {
    // The unit quaternion (w, x, y, z) by the largest of its squares (Shepperd's choice),
    // from the matrix that turns column vectors, A = Rᵀ.
    const auto a = [&](int i, int j) { return r[j][i]; };
    const double trace = a(0, 0) + a(1, 1) + a(2, 2);
    double q[4];  // w, x, y, z
    if (trace >= a(0, 0) && trace >= a(1, 1) && trace >= a(2, 2)) {
        const double w = 0.5 * std::sqrt(1 + trace);
        q[0] = w, q[1] = (a(2, 1) - a(1, 2)) / (4 * w), q[2] = (a(0, 2) - a(2, 0)) / (4 * w),
        q[3] = (a(1, 0) - a(0, 1)) / (4 * w);
    } else if (a(0, 0) >= a(1, 1) && a(0, 0) >= a(2, 2)) {
        const double x = 0.5 * std::sqrt(1 + a(0, 0) - a(1, 1) - a(2, 2));
        q[0] = (a(2, 1) - a(1, 2)) / (4 * x), q[1] = x, q[2] = (a(0, 1) + a(1, 0)) / (4 * x),
        q[3] = (a(0, 2) + a(2, 0)) / (4 * x);
    } else if (a(1, 1) >= a(2, 2)) {
        const double y = 0.5 * std::sqrt(1 + a(1, 1) - a(0, 0) - a(2, 2));
        q[0] = (a(0, 2) - a(2, 0)) / (4 * y), q[1] = (a(0, 1) + a(1, 0)) / (4 * y), q[2] = y,
        q[3] = (a(1, 2) + a(2, 1)) / (4 * y);
    } else {
        const double z = 0.5 * std::sqrt(1 + a(2, 2) - a(0, 0) - a(1, 1));
        q[0] = (a(1, 0) - a(0, 1)) / (4 * z), q[1] = (a(0, 2) + a(2, 0)) / (4 * z),
        q[2] = (a(1, 2) + a(2, 1)) / (4 * z), q[3] = z;
    }
    if (q[0] < 0)
        for (double& c : q) c = -c;
    const double sine = std::hypot(q[1], q[2], q[3]);
    AxisTurn t;
    if (!(sine > 0)) return t;
    t.axis = {q[1] / sine, q[2] / sine, q[3] / sine};
    t.angle = 2 * std::atan2(sine, q[0]);
    return t;
}

}  // namespace kestrane
