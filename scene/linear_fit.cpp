#include "scene/linear_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "scene/functions.h"

namespace kestrane::scene {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The larger and the smaller of two numbers that are not NaN, without the library's call.
inline double Larger(double a, double b) { return a > b ? a : b; }
inline double Smaller(double a, double b) { return a < b ? a : b; }
// ⌊q⌋ or ⌈q⌉ (`up`) of a q well within the range of int64, without the library's call.
inline std::int64_t Whole(double q, bool up) {
    const auto t = static_cast<std::int64_t>(q);
    const double back = static_cast<double>(t);
    return up ? t + (back < q) : t - (back > q);
}
// The significant digits of a whole number other than 0.
inline int WholeDigits(std::int64_t n) {
    if (n < 0) n = -n;
    while (n % 10 == 0) n /= 10;
    int digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

// A writing whose exact numbers miss the bound by up to this factor is still searched: the
// least-squares fit may come within it (a matrix printed with few digits, whose rows
// differ in size, where the rows alone give a rotation off by the small rows' digits).
constexpr double kReach = 1e4;
// The linear estimate of a reading must stay this far inside the bound before the reading
// itself is checked; what it leaves out (rounding, the curvature of sine) is far smaller.
constexpr double kMargin = 1e-3;
// Below this cosine of the angle about Y, the branch with no turn about Z is tried too.
constexpr double kNearLock = 1e-3;
// Two factors closer than this many times the tightest bound leave the turn between the
// rotations loose enough to be searched whole degree by whole degree.
constexpr double kLoose = 100;
// The share of the room the bounds leave a number that the search takes, short of all of
// it so that the estimate's small misses stay within.
constexpr double kRoomShare = 0.99;
// Gauss–Newton steps at most for the free numbers after an angle moves beyond the slopes'
// reach: where the curvature of its turn would cost this share of the tightest bound.
constexpr int kRefits = 3;
constexpr double kCurve = 0.25;
// A snapped number is taken with at most this many significant digits, and this near the
// exact one for its reach.
constexpr int kSnapDigits = 3;
constexpr double kSnapNear = 0.125;
// The orders of the singular values are searched by how round their angles look, each
// angle counted up to this many digits; another only where it looks rounder than what was
// found.
constexpr int kRoundDigits = 4;
// Every order of the singular values whose six angles look at most this round is
// searched; of the others, at most kMostOrders. At most kMostLooks whole-degree turns
// between two rotations are looked at in full.
constexpr int kRoundLook = 12;
constexpr int kMostOrders = 2;
constexpr int kMostLooks = 24;

// One statement of a writing: its word and where its three numbers start.
struct Statement {
    bool scale;  // "scale", else "rotate"
    int at;
};

constexpr Statement kScaleRotate[] = {{true, 0}, {false, 3}};
constexpr Statement kRotateScale[] = {{false, 0}, {true, 3}};
constexpr Statement kRotateScaleRotate[] = {{false, 0}, {true, 3}, {false, 6}};

std::span<const Statement> StatementsOf(Order order) {
    switch (order) {
        case Order::ScaleRotate:
            return kScaleRotate;
        case Order::RotateScale:
            return kRotateScale;
        case Order::RotateScaleRotate:
            break;
    }
    return kRotateScaleRotate;
}

int CountOf(Order order) { return order == Order::RotateScaleRotate ? 9 : 6; }

bool IsScale(Order order, int k) { return order == Order::ScaleRotate ? k < 3 : k >= 3 && k < 6; }

using Three = std::array<Decimal, 3>;

Three ThreeAt(const std::array<Decimal, 9>& numbers, int at) { return {numbers[at], numbers[at + 1], numbers[at + 2]}; }

constexpr Decimal kOne{1, 0, 1};

// A statement that does nothing is left out: a scale of all 1, a rotation of all 0. (Its
// numbers each by reference too, for the forms of a rotation weighed in place.)
bool LeftOut(const Decimal& a, const Decimal& b, const Decimal& c, bool scale) {
    const Decimal nothing = scale ? kOne : Decimal{};
    return a == nothing && b == nothing && c == nothing;
}
bool LeftOut(const Three& c, bool scale) { return LeftOut(c[0], c[1], c[2], scale); }

bool Uniform(const Decimal& a, const Decimal& b, const Decimal& c) { return a == b && b == c; }
bool Uniform(const Three& c) { return Uniform(c[0], c[1], c[2]); }

// A number's digits and text length.
Weight NumberWeight(const Decimal& d) {
    Weight w;
    Measure(d, w.digits, w.length);
    return w;
}

// The statement's weight from its numbers' own, with the space that joins it to the next.
Weight StatementWeight(const Decimal& a, const Decimal& b, const Decimal& c, const Weight (&w)[3], bool scale) {
    if (LeftOut(a, b, c, scale)) return {};
    const int wordLength = scale ? 5 : 6;  // "scale", "rotate"
    if (Uniform(a, b, c)) return {w[0].digits, wordLength + 1 + w[0].length + 1};
    return {w[0].digits + w[1].digits + w[2].digits,
            wordLength + 1 + 2 + w[0].length + 2 + w[1].length + 2 + w[2].length + 1};
}

Weight StatementWeight(const Three& c, const Weight (&w)[3], bool scale) {
    return StatementWeight(c[0], c[1], c[2], w, scale);
}

Weight StatementWeight(const Three& c, bool scale) {
    const Weight w[3] = {NumberWeight(c[0]), NumberWeight(c[1]), NumberWeight(c[2])};
    return StatementWeight(c, w, scale);
}

// The statement at `out`, after a space where `spaced`; its end.
char* WriteStatement(char* out, const Three& c, bool scale, bool spaced) {
    if (LeftOut(c, scale)) return out;
    char* end = out;
    *end = ' ';
    end += spaced;
    // The word and its space in one copy of fixed size (the room a number needs is there).
    std::memcpy(end, scale ? "scale   " : "rotate  ", 8);
    end += scale ? 6 : 7;
    if (Uniform(c)) return WriteText(end, c[0]);
    *end++ = '<';
    for (int k = 0; k < 3; ++k) {
        if (k > 0) *end++ = ',', *end++ = ' ';
        end = WriteText(end, c[k]);
    }
    *end++ = '>';
    return end;
}

Weight Plus(Weight a, Weight b) { return {a.digits + b.digits, a.length + b.length}; }

// Angles in degrees, in (-180, 180].
double Degrees(double radians) {
    double d = (radians * 180) / kPi;
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

bool InHalfTurn(const Decimal& d, Decimal& out) {
    if (d.value > 180) return PlusWhole(d, -360, out);
    if (d.value <= -180) return PlusWhole(d, 360, out);
    out = d;
    return true;
}

// One angle of a rotation in the four forms its equivalent writings take: x, −x, x + 180
// and 180 − x, each in (-180, 180].
struct AngleForms {
    Decimal form[4];
    bool ok[4];
    Weight weight[4];
};

// (Made whole in one aggregate, with no zeros written first: the forms are many and made
// for every writing weighed. A form that does not read is never weighed or taken, and
// holds x.)
AngleForms FormsOf(const Decimal& angle) {
    Decimal x;
    if (!InHalfTurn(angle, x)) return AngleForms{{x, x, x, x}, {false, false, false, false}, {}};
    const Weight plain = NumberWeight(x);
    // −x has x's digits and a sign more or less, but for 0 and 180, which stay as they are.
    const Decimal minus = x.value == 180 || x.digits == 0 ? x : Negated(x);
    const Weight negated =
        minus.digits == x.digits ? plain : Weight{plain.digits, plain.length + (x.digits > 0 ? 1 : -1)};
    // x + 180 and 180 − x, each brought back into (-180, 180] in the same sum; their values
    // only for the writing taken. The two are 180 − |x| with opposite signs, but for x of 0
    // and 180, where both are 180 and 0.
    Decimal half;
    if (!PlusWhole(x, x.value > 0 ? -180 : 180, half, false))
        return AngleForms{{x, minus, x, x}, {true, true, false, false}, {plain, negated, {}, {}}};
    const Weight turned = NumberWeight(half);
    if (x.value == 180 || x.digits == 0)
        return AngleForms{{x, minus, half, half}, {true, true, true, true}, {plain, negated, turned, turned}};
    return AngleForms{{x, minus, half, Negated(half)},
                      {true, true, true, true},
                      {plain, negated, turned, {turned.digits, turned.length + (half.digits > 0 ? 1 : -1)}}};
}

// The same rotation composed with a half turn F about X, Y or Z (or none), F · R (`left`)
// or R · F, and in either of its two angle solutions, as forms of its three angles. With
// Rx(180) = diag(1, −1, −1) and Rz(180) = diag(−1, −1, 1): Rz(180) · Rx(a) = Rx(−a) ·
// Rz(180), and so on; the other solution is (a + 180, 180 − b, c + 180).
struct TurnForms {
    int a, b, c;
};
constexpr TurnForms kLeftTurns[4] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 2}, {1, 1, 2}};   // none, F·R about X, Y, Z
constexpr TurnForms kRightTurns[4] = {{0, 0, 0}, {2, 1, 1}, {2, 1, 3}, {0, 0, 2}};  // none, R·F about X, Y, Z
constexpr int kOtherAC[4] = {2, 3, 0, 1};                                           // + 180
constexpr int kOtherB[4] = {3, 2, 1, 0};                                            // 180 − ·

// The eight writings of one rotation, F · R (`left`) or R · F for each half turn F and
// either solution: each angle's form, in turn order none, X, Y, Z, each solution after the
// other.
struct TurnTable {
    int form[2][8][3];  // by left, then turn
};
constexpr TurnTable kTurnTable = [] {
    TurnTable table{};
    for (int left = 0; left < 2; ++left)
        for (int t = 0; t < 8; ++t) {
            const TurnForms& f = (left ? kLeftTurns : kRightTurns)[t / 2];
            int* form = table.form[left][t];
            form[0] = f.a, form[1] = f.b, form[2] = f.c;
            if (t % 2 == 1) form[0] = kOtherAC[f.a], form[1] = kOtherB[f.b], form[2] = kOtherAC[f.c];
        }
    return table;
}();

// Among equally light writings: the fewest negative scale factors, then the negative ones
// earliest in x, y, z order.
int SignRank(const Three& s) {
    static constexpr int kRanks[8] = {0, 1, 2, 4, 3, 5, 6, 7};  // by the bits x = 1, y = 2, z = 4
    return kRanks[(s[0].digits < 0) | (s[1].digits < 0) << 1 | (s[2].digits < 0) << 2];
}

// R and its slopes per degree of each angle: R = Rx Ry Rz, ∂R/∂a = Rx Gx Ry Rz, ∂R/∂b =
// Rx Ry Gy Rz, ∂R/∂c = Rx Ry Rz Gz, with G the generator of each plane turn.
struct Slopes {
    Linear3 r;
    std::array<Linear3, 3> d;
};

// u · m for each row u of `l`, where m turns the plane (Z, X) as Ry and its slope do: only
// m's entries 00, 02, 11, 20 and 22 are other than 0. The products by those zeros are left
// out, and they change no sum but the sign of a zero.
Linear3 TimesY(const Linear3& l, double m00, double m02, double m11, double m20, double m22) {
    Linear3 p;
    for (int i = 0; i < 3; ++i) {
        const auto& u = l[i];
        p[i] = {u[0] * m00 + u[2] * m20, u[1] * m11, u[0] * m02 + u[2] * m22};
    }
    return p;
}

// The same for m that turns the plane (X, Y) as Rz and its slope do: entries 00, 01, 10, 11
// and 22.
Linear3 TimesZ(const Linear3& l, double m00, double m01, double m10, double m11, double m22) {
    Linear3 p;
    for (int i = 0; i < 3; ++i) {
        const auto& u = l[i];
        p[i] = {u[0] * m00 + u[1] * m10, u[0] * m01 + u[1] * m11, u[2] * m22};
    }
    return p;
}

Slopes SlopesOf(double a, double b, double c) {
    const double ca = std::cos(Radians(a)), sa = std::sin(Radians(a));
    const double cb = std::cos(Radians(b)), sb = std::sin(Radians(b));
    const double cc = std::cos(Radians(c)), sc = std::sin(Radians(c));
    const Linear3 x = {{{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}}};
    constexpr double k = kPi / 180;
    const Linear3 dx = {{{0, 0, 0}, {0, -sa * k, ca * k}, {0, -ca * k, -sa * k}}};
    // y = {{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}}, z = {{cc, sc, 0}, {-sc, cc, 0}, {0, 0, 1}},
    // dy and dz their slopes.
    const auto timesY = [&](const Linear3& l) { return TimesY(l, cb, -sb, 1, sb, cb); };
    const auto timesDy = [&](const Linear3& l) { return TimesY(l, -sb * k, -cb * k, 0, cb * k, -sb * k); };
    const auto timesZ = [&](const Linear3& l) { return TimesZ(l, cc, sc, -sc, cc, 1); };
    const auto timesDz = [&](const Linear3& l) { return TimesZ(l, -sc * k, cc * k, -cc * k, -sc * k, 0); };
    const Linear3 xy = timesY(x);
    return {timesZ(xy), {timesZ(timesY(dx)), timesZ(timesDy(x)), timesDz(xy)}};
}

Linear3 Diagonal(double a, double b, double c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

// l := l · (the engine's plane rotation by `radians` in the plane (p, q)).
void TurnPlane(Linear3& l, double radians, int p, int q) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    for (auto& row : l) {
        const double x = row[p], y = row[q];
        row[p] = x * c - y * s;
        row[q] = x * s + y * c;
    }
}

Linear3 Transposed(const Linear3& m) {
    Linear3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

// The rotation nearest a matrix with a positive determinant that is nearly one: Newton's
// iteration for the polar factor, X := (X + X⁻ᵀ) / 2.
bool NearestRotation(Linear3& x) {
    for (int step = 0; step < 6; ++step) {
        const double det = Determinant(x);
        if (!(det > 0)) return false;
        Linear3 next;
        double change = 0;
        for (int i = 0; i < 3; ++i) {
            const auto& p = x[(i + 1) % 3];
            const auto& q = x[(i + 2) % 3];
            const double cofactor[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                                        p[0] * q[1] - p[1] * q[0]};
            for (int j = 0; j < 3; ++j) {
                next[i][j] = (x[i][j] + cofactor[j] / det) / 2;
                change = Larger(change, std::fabs(next[i][j] - x[i][j]));
            }
        }
        x = next;
        if (change < 1e-15) return true;
    }
    return true;
}

// |v|, without the library's hypot where the squares cannot overflow or vanish.
double Norm(const std::array<double, 3>& v) {
    const double largest = Larger(std::fabs(v[0]), Larger(std::fabs(v[1]), std::fabs(v[2])));
    if (largest > 1e-150 && largest < 1e150) return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::hypot(v[0], v[1], v[2]);
}

std::array<double, 3> DegreesOf(const TurnAngles& a) { return {Degrees(a.x), Degrees(a.y), Degrees(a.z)}; }

// The angles in degrees from the plain ratios, x from the last column: enough to see
// whether they look round, not accurate near ±90° about Y.
std::array<double, 3> RoughDegrees(const Linear3& r) {
    return {Degrees(std::atan2(r[1][2], r[2][2])),
            Degrees(std::atan2(-r[0][2], std::sqrt(r[0][0] * r[0][0] + r[0][1] * r[0][1]))),
            Degrees(std::atan2(r[0][1], r[0][0]))};
}

bool NearLock(const Linear3& r) { return std::hypot(r[0][0], r[0][1]) < kNearLock; }

// The angle sets searched for one rotation: its angles, and near ±90° about Y also those
// with no turn about Z (the second, whose Z angle the search then keeps at 0).
int AngleChoices(const Linear3& r, std::array<std::array<double, 3>, 2>& choices) {
    choices[0] = DegreesOf(AnglesOf(r));
    if (!NearLock(r)) return 1;
    choices[1] = DegreesOf(LockedAnglesOf(r));
    return 2;
}

// The nine elements of a linear part, row by row.
using Element = std::array<double, 9>;
// slope[k][m]: how element m moves per unit of number k.
using Slope = std::array<Element, 9>;

// How each element moves with each number: a scale factor moves its row (ScaleRotate) or
// column (RotateScale) of the rotation, or the product of R1's column and R2's row; an
// angle moves the rotation by its slope, scaled as the rotation is. A product by a diagonal
// matrix or by the identity is taken as the scaling or copy it is: its other terms are
// products by 0, which change no sum but the sign of a zero.
Slope SlopeOf(Order order, const std::array<double, 9>& v) {
    Slope slope{};
    const auto put = [&](int k, const Linear3& d) {
        for (int m = 0; m < 9; ++m) slope[k][m] = d[m / 3][m % 3];
    };
    // Each angle's slope of the rotation, moved as the rotation's place in the order moves it.
    const auto rotation = [&](int at, const auto& moved) {
        const Slopes s = SlopesOf(v[at], v[at + 1], v[at + 2]);
        for (int k = 0; k < 3; ++k) put(at + k, moved(s.d[k]));
        return s.r;
    };
    if (order == Order::ScaleRotate) {
        const Linear3 r = rotation(3, [&](const Linear3& d) {  // diag(v0, v1, v2) · d
            Linear3 t;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) t[i][j] = v[i] * d[i][j];
            return t;
        });
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) slope[k][3 * k + j] = r[k][j];
    } else if (order == Order::RotateScale) {
        const Linear3 r = rotation(0, [&](const Linear3& d) {  // d · diag(v3, v4, v5)
            Linear3 t;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) t[i][j] = d[i][j] * v[3 + j];
            return t;
        });
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) slope[3 + k][3 * i + k] = r[i][k];
    } else {
        const Linear3 d = Diagonal(v[3], v[4], v[5]);
        const Slopes second = SlopesOf(v[6], v[7], v[8]);
        const Linear3 after = Product(d, second.r);
        const Linear3 first = rotation(0, [&](const Linear3& turn) { return Product(turn, after); });
        const Linear3 before = Product(first, d);
        rotation(6, [&](const Linear3& turn) { return Product(before, turn); });
        for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 9; ++m) slope[3 + k][m] = first[m / 3][k] * second.r[k][m % 3];
    }
    return slope;
}

// The ridge on the normal matrix's diagonal, relative: a direction two numbers share
// exactly (X and Z at ±90° about Y) stays solvable, with a spread beyond any cap.
constexpr double kRidge = 1e-13;

// Least squares over the nine elements, each weighted by one over its bound: the
// covariance C = (AᵀA)⁻¹ of the numbers, A the weighted slopes, kept scaled by a power of
// two that brings A near 1 (C is then too small by its square, `scale` below).
struct LeastSquares {
    int n = 0;
    double a[9][9];    // a[m][k]
    double weight[9];  // each element's bound, over `scale`
    double covariance[9][9];
    double scale = 1;

    // Over the numbers free[0 … count), which the positions of `a`, `covariance` and a
    // step then follow, each number in its unit (slope · unit).
    bool Set(const Slope& slope, const std::array<double, 9>& unit, const Linear3& bound, const int* free, int count) {
        n = count;
        double largest = 0;
        for (int m = 0; m < 9; ++m) {
            weight[m] = bound[m / 3][m % 3];
            for (int k = 0; k < n; ++k) {
                a[m][k] = slope[free[k]][m] * unit[free[k]] / weight[m];
                largest = Larger(largest, std::fabs(a[m][k]));
            }
        }
        if (!(largest > 0) || !std::isfinite(largest)) return false;
        scale = std::ldexp(1.0, -std::ilogb(largest));
        if (!(scale > 0) || !std::isfinite(scale)) return false;
        for (int m = 0; m < 9; ++m) {
            weight[m] /= scale;  // the bound over the scale: e / weight is the weighted error
            for (int k = 0; k < n; ++k) a[m][k] *= scale;
        }
        // Cholesky of AᵀA, L · Lᵀ, then C = L⁻ᵀ · L⁻¹ from the inverse of L.
        double l[9][9], inverse[9];  // inverse: 1 / L's diagonal
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double sum = 0;
                for (int m = 0; m < 9; ++m) sum += a[m][i] * a[m][j];
                if (i == j) sum += kRidge * sum;
                for (int k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
                if (i == j) {
                    if (!(sum > 0)) return false;
                    l[i][i] = std::sqrt(sum);
                    inverse[i] = 1 / l[i][i];
                } else {
                    l[i][j] = sum * inverse[j];
                }
            }
        double li[9][9];  // L⁻¹, lower: each entry read is set before
        for (int i = 0; i < n; ++i) {
            li[i][i] = inverse[i];
            for (int j = 0; j < i; ++j) {
                double sum = 0;
                for (int k = j; k < i; ++k) sum -= l[i][k] * li[k][j];
                li[i][j] = sum * inverse[i];
            }
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double sum = 0;
                for (int k = i; k < n; ++k) sum += li[k][i] * li[k][j];
                if (!std::isfinite(sum)) return false;
                covariance[i][j] = covariance[j][i] = sum;
            }
        return true;
    }

    // The step of the free numbers that best takes up the elements' error e.
    void Fit(const Element& e, double* step) const {
        double g[9];
        for (int k = 0; k < n; ++k) {
            g[k] = 0;
            for (int m = 0; m < 9; ++m) g[k] += a[m][k] * (e[m] / weight[m]);
        }
        for (int i = 0; i < n; ++i) {
            step[i] = 0;
            for (int k = 0; k < n; ++k) step[i] -= covariance[i][k] * g[k];
        }
    }
};

// Whether no other equivalent writing can be lighter. Each of the others writes some angle x
// as x ± 180 or 180 − x, of magnitude 180 − |x|: where that has more digits than x for every
// angle, the others could only come out lighter as one float, the other solution (a + 180,
// 180 − b, c + 180) where a = c = −b, or the scale with some signs changed where its
// factors are equal in size (not without a turn: each other writing then adds one of at
// least four digits, more than equal factors save).
bool PlainlyLightest(Order order, const std::array<Decimal, 9>& numbers) {
    bool turns = false, equal = false;
    for (const Statement& s : StatementsOf(order)) {
        const Decimal* v = &numbers[s.at];
        if (s.scale) {
            const double x = std::fabs(v[0].value), y = std::fabs(v[1].value), z = std::fabs(v[2].value);
            equal = x == y || y == z || x == z;
            continue;
        }
        if (v[0].digits == 0 && v[1].digits == 0 && v[2].digits == 0) continue;
        turns = true;
        if (v[0] == v[2] && v[1] == Negated(v[0])) return false;
        for (int k = 0; k < 3; ++k) {
            Decimal rest;
            if (!PlusWhole(v[k].digits < 0 ? v[k] : Negated(v[k]), 180, rest, false)) return false;  // 180 − |x|
            if (!(SignificantDigits(rest) > SignificantDigits(v[k]))) return false;
        }
    }
    return !turns || !equal;
}

// Whether some rotation turns by exactly ±90° about Y.
bool AtLock(Order order, const std::array<Decimal, 9>& numbers) {
    for (const Statement& s : StatementsOf(order))
        if (!s.scale && std::fabs(numbers[s.at + 1].value) == 90) return true;
    return false;
}

// At exactly ±90° about Y a rotation depends on a − c (at +90°) or a + c (at −90°) alone:
// the split of that turn between a and c with the fewest digits, then the shortest. The
// turn in whole parts: c of one digit at some power of ten, or 0. False when no split is
// lighter than the one there is.
bool Resplit(Order order, std::array<Decimal, 9>& numbers) {
    bool changed = false;
    for (const Statement& s : StatementsOf(order)) {
        if (s.scale || std::fabs(numbers[s.at + 1].value) != 90) continue;
        Decimal& a = numbers[s.at];
        Decimal& c = numbers[s.at + 2];
        const bool up = numbers[s.at + 1].value > 0;
        Decimal turn;  // a − c up, a + c down
        if (!Sum(a, up ? Negated(c) : c, turn)) continue;
        const auto weigh = [](const Decimal& x, const Decimal& y) {
            Weight w = NumberWeight(x), v = NumberWeight(y);
            return Weight{w.digits + v.digits, w.length + v.length};
        };
        Weight best = weigh(a, c);
        const auto consider = [&](std::int64_t d, int e) {
            Decimal other, first, normal;
            if (!DecimalOf(d, e, other) || !Sum(turn, up ? other : Negated(other), first) || !InHalfTurn(first, normal))
                return;
            const Weight w = weigh(normal, other);
            if (Lighter(w, best)) best = w, a = normal, c = other, changed = true;
        };
        consider(0, 0);  // no turn about Z first
        for (int e = -2; e <= 2; ++e)
            for (int d = -9; d <= 9; ++d)
                if (d != 0) consider(d, e);
    }
    return changed;
}

}  // namespace

struct LinearFit::Candidate {
    Order order;
    std::array<double, 9> exact;
    unsigned pinned = 0;  // numbers held as they are, by bit: a locked rotation's Z angle of 0
};

char* WriteWords(char* out, const Writing& w, bool spaced) {
    char* end = out;
    for (const Statement& s : StatementsOf(w.order))
        end = WriteStatement(end, ThreeAt(w.number, s.at), s.scale, spaced || end != out);
    return end;
}

void AppendWords(std::string& out, const Writing& w) {
    char text[kLongestWords];
    out.append(text, WriteWords(text, w, !out.empty()));
}

std::string WordsOf(const Writing& w) {
    std::string out;
    AppendWords(out, w);
    return out;
}

Weight WeightOf(const Writing& w) {
    Weight total;
    for (const Statement& s : StatementsOf(w.order))
        total = Plus(total, StatementWeight(ThreeAt(w.number, s.at), s.scale));
    if (total.length > 0) --total.length;  // no space after the last
    return total;
}

LinearFit::LinearFit(const Linear3& linear, const Linear3& bound) : linear_(linear), bound_(bound) {
    // An angle moves on a curve: beyond this reach the curvature alone would cost kCurve of
    // the tightest bound, relative to the matrix's size.
    double size = 0, least = kInfinity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            size = Larger(size, std::fabs(linear[i][j]));
            if (bound[i][j] > 0) least = Smaller(least, bound[i][j]);
        }
    angleReach_ = size > 0 && least < kInfinity ? Smaller(45.0, 180 / kPi * std::sqrt(kCurve * least / size)) : 0;
    for (const auto& row : bound)
        for (const double b : row) exactOnly_ = exactOnly_ || !(b > 0);
}

// The reading, step by step as the engine composes it: a scale multiplies each column by
// its factor, and a plane rotation by c = cos, s = sin gives column p x·c − y·s and column
// q x·s + y·c from columns x = p, y = q. Those are the engine's sums with the products by 0
// and 1 left out, which change nothing but the sign of a zero.
Linear3 LinearFit::Read(Order order, const std::array<double, 9>& values) {
    Linear3 l = Diagonal(1, 1, 1);
    for (const Statement& st : StatementsOf(order)) {
        const double* v = &values[st.at];
        if (st.scale) {
            if (v[0] == 1 && v[1] == 1 && v[2] == 1) continue;
            for (auto& row : l)
                for (int j = 0; j < 3; ++j) row[j] *= v[j];
        } else {
            if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
            TurnPlane(l, Radians(v[0]), 1, 2);
            TurnPlane(l, Radians(v[1]), 2, 0);
            TurnPlane(l, Radians(v[2]), 0, 1);
        }
    }
    return l;
}

bool LinearFit::Within(const Linear3& read) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(read[i][j] - linear_[i][j]) <= bound_[i][j])) return false;
    return true;
}

LinearFit::Element LinearFit::ErrorOf(const Linear3& read) const {
    Element e;
    for (int m = 0; m < 9; ++m) e[m] = read[m / 3][m % 3] - linear_[m / 3][m % 3];
    return e;
}

// The share of its bound an element misses by: 0 for no miss, ∞ for any miss of a bound of
// 0. (Bounds can be below 1 / DBL_MAX, so divided by, not multiplied by their inverse.)
double Share(double miss, double bound) {
    miss = std::fabs(miss);
    return miss == 0 ? 0 : bound > 0 ? miss / bound : kInfinity;
}

double LinearFit::Worst(const Element& e) const {
    double worst = 0;
    for (int m = 0; m < 9; ++m) worst = Larger(worst, Share(e[m], bound_[m / 3][m % 3]));
    return worst;
}

bool LinearFit::Repair(const Slope& slope, const std::array<double, 9>& base, int n, std::array<Decimal, 9>& numbers,
                       Element& e) const {
    for (int step = 0; step < 9 * 17; ++step) {
        int worst = 0;
        double part = 0;
        for (int m = 0; m < 9; ++m) {
            const double p = Share(e[m], bound_[m / 3][m % 3]);
            if (p > part) part = p, worst = m;
        }
        if (part <= 1 - kMargin) return true;
        int blamed = -1;
        double push = 0;
        for (int k = 0; k < n; ++k) {
            const double p = (numbers[k].value - base[k]) * slope[k][worst] * (e[worst] > 0 ? 1 : -1);
            if (p > push) push = p, blamed = k;
        }
        if (blamed < 0) return false;
        const double x = base[blamed];
        const Decimal before = numbers[blamed];
        Decimal after = ExactDecimal(x);
        for (int digits = SignificantDigits(before) + 1; digits < 17; ++digits) {
            const Decimal d = Rounded(x, digits);
            if (std::fabs(d.value - x) < std::fabs(before.value - x)) {
                after = d;
                break;
            }
        }
        numbers[blamed] = after;
        for (int m = 0; m < 9; ++m) e[m] += (after.value - before.value) * slope[blamed][m];
    }
    return false;
}

bool LinearFit::Snap(const Candidate& c, std::array<Decimal, 9>& numbers, bool& roomy) {
    roomy = false;
    if (!SnapNumbers(c, numbers)) return false;
    std::array<double, 9> values{};
    for (int k = 0; k < CountOf(c.order); ++k) values[k] = numbers[k].value;
    const Linear3 read = Read(c.order, values);
    if (!Within(read)) return false;
    roomy = RoomForRounding(c.order, values, read);
    return true;
}

bool LinearFit::RoomForRounding(Order order, const std::array<double, 9>& values, const Linear3& read) const {
    // A reading rounds each element by well under 10^-14 of its row's scale factor
    // (ScaleRotate), its column's (RotateScale) or the largest: a few units in the last
    // place from each angle's value and its radians, from sine and cosine, and from each
    // product and sum of the plane turns. Two readings of one matrix then differ by less
    // than twice that; 10^-13 each leaves a tenfold margin, twice that for two rotations.
    // An equivalent writing has the same factors but for their signs. Far out in the
    // doubles, where products may overflow or lose digits below the normal range, its
    // reading is taken instead.
    const int scaleAt = order == Order::ScaleRotate ? 0 : 3;
    double factor[3], largest = 0;
    for (int k = 0; k < 3; ++k) factor[k] = std::fabs(values[scaleAt + k]), largest = Larger(largest, factor[k]);
    if (!(largest >= 1e-200 && largest <= 1e200)) return false;
    const double share = order == Order::RotateScaleRotate ? 4e-13 : 2e-13;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double size = order == Order::ScaleRotate   ? factor[i]
                                : order == Order::RotateScale ? factor[j]
                                                              : largest;
            if (!(std::fabs(read[i][j] - linear_[i][j]) + share * size <= bound_[i][j])) return false;
        }
    return true;
}

bool LinearFit::SnapNumbers(const Candidate& c, std::array<Decimal, 9>& numbers) const {
    // What each number alone may move, from the sizes only: a scale factor moves the
    // elements of its row (ScaleRotate), column (RotateScale) or of the whole part by at
    // most as much as itself; an angle moves an element by at most its row's, column's or
    // the part's largest scale factor times π/180 a degree.
    const int n = CountOf(c.order);
    const auto& v = c.exact;
    double least = kInfinity, size = 0;
    std::array<double, 3> alongScale{kInfinity, kInfinity, kInfinity};
    double perDegree = kInfinity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double b = bound_[i][j];
            least = Smaller(least, b);
            if (c.order == Order::ScaleRotate) alongScale[i] = Smaller(alongScale[i], b);
            if (c.order == Order::RotateScale) alongScale[j] = Smaller(alongScale[j], b);
        }
    // The least of each row's (column's) bounds over its factor: a quotient keeps the order
    // of what is divided, so it is the least of the elements' quotients.
    if (c.order != Order::RotateScaleRotate)
        for (int k = 0; k < 3; ++k)
            perDegree = Smaller(perDegree, alongScale[k] / std::fabs(v[c.order == Order::ScaleRotate ? k : 3 + k]));
    if (c.order == Order::RotateScaleRotate) {
        for (int k = 0; k < 3; ++k) size = Larger(size, std::fabs(v[3 + k]));
        alongScale = {least, least, least};
        perDegree = least / size;
    }
    const double angleReach = Smaller(angleReach_, perDegree * (180 / kPi));
    bool round = true;
    for (int k = 0; k < n; ++k) {
        const bool scale = IsScale(c.order, k);
        // A bound of 0 still lets a round number be tried: only the reader's own bits pass.
        const double reach = Larger(scale ? alongScale[k % 3] : angleReach, scale ? 1e-13 * std::fabs(v[k]) : 1e-11);
        numbers[k] = FewestDigitsWithin(v[k], v[k] - reach, v[k] + reach, !scale);
        // Longer numbers may be rounder together than alone (two angles that nearly turn
        // about one axis), and a round number far out in its reach may be one of several
        // (a text printed with few digits): those are left to the search.
        round = round && SignificantDigits(numbers[k]) <= kSnapDigits &&
                std::fabs(numbers[k].value - v[k]) <= kSnapNear * reach;
        if (!round && !exactOnly_) return false;  // the numbers are wanted only to try their other writings
    }
    return round;
}

bool LinearFit::Search(const Candidate& c, std::array<Decimal, 9>& numbers, bool& roomy) {
    if (Snap(c, numbers, roomy)) return true;
    const int n = CountOf(c.order);
    std::array<double, 9> base = c.exact;
    Element error = ErrorOf(Read(c.order, base));
    const double worst = Worst(error);
    if (!(worst <= kReach)) return false;
    const auto exactly = [&] {
        for (int k = 0; k < n; ++k) {
            numbers[k] = ExactDecimal(base[k]);
            if (IsScale(c.order, k) && numbers[k].digits == 0) return false;
        }
        return true;
    };
    Element bounds;  // element by element, as the search takes them
    for (int m = 0; m < 9; ++m) bounds[m] = bound_[m / 3][m % 3];
    bool room = true;
    for (int m = 0; m < 9; ++m) room = room && bounds[m] > 0;
    if (!room) return worst <= 1 && exactly();  // nothing to round in

    // The fit is taken in numbers of one size: a scale factor relative to itself (a
    // matrix of 1e300 has factors of 1e300 and angles of some degrees). `cov` holds the
    // covariance of the free numbers in those units.
    std::array<double, 9> unit;
    for (int k = 0; k < n; ++k) unit[k] = IsScale(c.order, k) ? std::fabs(base[k]) : 1;
    struct Free {
        int count = 0;
        int index[9];
    };
    Free all;
    for (int k = 0; k < n; ++k)
        if (!(c.pinned >> k & 1)) all.index[all.count++] = k;
    Slope slope;
    double cov[9][9];
    // The least-squares fit of the free numbers at p, taking up the error e (when `step`):
    // true when the slopes and covariance there are set.
    const auto fit = [&](const Free& free, std::array<double, 9>& p, const Element& e, bool step) {
        slope = SlopeOf(c.order, p);
        if (free.count == 0) return true;
        LeastSquares ls;
        if (!ls.Set(slope, unit, bound_, free.index, free.count)) return false;
        if (step) {
            double move[9];
            ls.Fit(e, move);
            for (int f = 0; f < free.count; ++f) p[free.index[f]] += move[f] * unit[free.index[f]];
        }
        const double square = ls.scale * ls.scale;
        for (int f = 0; f < free.count; ++f)
            for (int g = 0; g < free.count; ++g) cov[free.index[f]][free.index[g]] = ls.covariance[f][g] * square;
        return true;
    };
    // Exact numbers that miss by more than rounding would are first brought to the
    // weighted least-squares fit (a Gauss–Newton step), which must read back.
    if (!fit(all, base, error, worst > 1e-2)) return worst <= 1 && exactly();
    if (worst > 1e-2) {
        error = ErrorOf(Read(c.order, base));
        if (!(Worst(error) <= 1)) return false;
        fit(all, base, error, false);
    }
    const Slope baseSlope = slope;
    double baseCov[9][9];
    std::copy(&cov[0][0], &cov[0][0] + 81, &baseCov[0][0]);

    std::array<double, 9> values{};
    Element e;
    const auto reads = [&] {
        for (int k = 0; k < n; ++k)
            if (IsScale(c.order, k) && numbers[k].digits == 0) return false;  // a scale by 0 does not read
        for (int k = 0; k < n; ++k) values[k] = numbers[k].value;
        const Linear3 read = Read(c.order, values);
        if (Within(read)) return roomy = RoomForRounding(c.order, values, read), true;
        e = ErrorOf(read);
        return false;
    };
    // The free numbers one at a time, the best known first (the narrowest spread for its
    // size), each to the fewest digits within κ standard deviations of the fit; those
    // still free then follow it as the fit has them (C's column over its diagonal), and
    // their covariance is the one with it fixed. So a number the others leave loose (two
    // angles that nearly turn about one axis, a turn nearly free between two rotations)
    // comes last, where the round others have placed it. One that moves beyond what the
    // slopes foresee has those still free fitted again where they then are.
    bool first = true;  // the first pass starts from the slopes and covariance as the fit left them
    for (const double kappa : {3.0, 1.0}) {
        std::array<double, 9> p = base;
        e = error;
        if (!first) {
            slope = baseSlope;
            std::copy(&baseCov[0][0], &baseCov[0][0] + 81, &cov[0][0]);
        }
        first = false;
        for (int k = 0; k < n; ++k)
            if (c.pinned >> k & 1) numbers[k] = ExactDecimal(base[k]);
        Free free = all;
        bool ok = true;
        // Those that look round within their spread first, then the rest: a number that
        // needs all its digits anyway takes what room the round ones leave.
        bool round[9] = {};
        for (int f = 0; f < free.count; ++f) {
            const int k = free.index[f];
            const double spread = std::sqrt(Larger(cov[k][k], 0.0)) * unit[k];
            round[k] = DigitsWithin(p[k], p[k] - kappa * spread, p[k] + kappa * spread, kSnapDigits) <= kSnapDigits;
        }
        while (free.count > 0 && ok) {
            int at = 0;
            double narrowest = kInfinity;
            for (int f = 0; f < free.count; ++f) {
                const int k = free.index[f];
                // One that does not look round has a width of ∞ (or NaN), never below the
                // narrowest: it is taken only as the first, where no round one is narrower.
                if (!round[k] && f > 0) continue;
                const double spread = std::sqrt(Larger(cov[k][k], 0.0)) * unit[k];
                const double width = spread / (IsScale(c.order, k) ? unit[k] : Larger(std::fabs(p[k]), 1.0)) +
                                     (round[k] ? 0 : kInfinity / 2);
                if (width < narrowest || f == 0) narrowest = width, at = f;
            }
            const int k = free.index[at];
            free.index[at] = free.index[--free.count];
            const double var = cov[k][k];
            const bool scale = IsScale(c.order, k);
            const double spread = std::sqrt(Larger(var, 0.0)) * unit[k];
            const double reach = Smaller(kappa * spread, scale ? 0.5 * std::fabs(p[k]) : 180);
            // Within κ standard deviations, as far as the elements stay within their bounds
            // while those still free follow: the spread counts the nine elements together,
            // each bound holds on its own, which leaves up to three times as much room.
            double low = -reach, high = reach;
            if (var > 0) {
                const double perVar = 1 / var;
                // How each element moves along: the nine sums are taken side by side, each
                // in the order of the numbers that follow.
                Element along = slope[k];
                for (int f = 0; f < free.count; ++f) {
                    const int r = free.index[f];
                    const double with = cov[r][k], from = unit[k], to = unit[r];
                    for (int m = 0; m < 9; ++m) along[m] += slope[r][m] * with * perVar / from * to;
                }
                for (int m = 0; m < 9; ++m) {
                    if (along[m] == 0) continue;
                    const double a = (-bounds[m] - e[m]) / along[m], b = (bounds[m] - e[m]) / along[m];
                    low = Larger(low, Smaller(a, b) * kRoomShare);
                    high = Smaller(high, Larger(a, b) * kRoomShare);
                }
                if (!(low <= 0 && high >= 0)) low = -spread, high = spread;  // no room left: near the fit
            }
            numbers[k] = FewestDigitsWithin(p[k], p[k] + low, p[k] + high, !scale);
            const double moved = numbers[k].value - p[k];
            p[k] = numbers[k].value;
            if (!scale && std::fabs(moved) > angleReach_) {
                // Gauss–Newton until the reading comes within the bounds or stops nearing them.
                double last = kInfinity;
                for (int step = 0; step < kRefits && ok; ++step) {
                    e = ErrorOf(Read(c.order, p));
                    const double miss = Worst(e);
                    if (miss <= 0.5 || miss >= 0.5 * last) break;
                    last = miss;
                    ok = fit(free, p, e, true);
                }
                if (ok) e = ErrorOf(Read(c.order, p));
                if (ok) ok = fit(free, p, e, false);
                continue;
            }
            for (int m = 0; m < 9; ++m) e[m] += moved * slope[k][m];
            if (!(var > 0)) continue;
            const double perVar = 1 / var;
            for (int f = 0; f < free.count; ++f) {
                const int r = free.index[f];
                const double follow = cov[r][k] * perVar * (moved / unit[k]) * unit[r];
                p[r] += follow;
                for (int m = 0; m < 9; ++m) e[m] += follow * slope[r][m];
            }
            double fixed[9];  // k's row, which the updates leave as it is
            for (int g = 0; g < free.count; ++g) fixed[g] = cov[k][free.index[g]];
            for (int f = 0; f < free.count; ++f) {
                const int r = free.index[f];
                const double share = cov[r][k] * perVar;
                for (int g = 0; g < free.count; ++g) cov[r][free.index[g]] -= share * fixed[g];
            }
        }
        if (!ok) continue;
        // Short of the bound: a digit more where it misses most, before a narrower pass.
        if (!(Worst(e) <= 1 - kMargin) && !Repair(slope, p, n, numbers, e)) continue;
        if (reads()) return true;
        if (Repair(slope, p, n, numbers, e) && reads()) return true;
    }
    // Else the fit's own digits.
    return exactly();
}

std::optional<Writing> LinearFit::BestVariant(Order order, const std::array<Decimal, 9>& numbers, bool verified,
                                              bool roomy, std::optional<Weight>& weight) {
    std::optional<Writing> w = Variant(order, numbers, verified, roomy, weight);
    if (!AtLock(order, numbers)) return w;
    std::array<Decimal, 9> split = numbers;
    if (!Resplit(order, split)) return w;
    std::optional<Weight> otherWeight;
    std::optional<Writing> other = Variant(order, split, false, false, otherWeight);
    if (other && (!w || Lighter(WeightOf(*other), WeightOf(*w)))) weight = otherWeight, w = other;
    return w;
}

std::optional<Writing> LinearFit::Variant(Order order, const std::array<Decimal, 9>& numbers, bool verified, bool roomy,
                                          std::optional<Weight>& weight) {
    weight.reset();
    if (verified && PlainlyLightest(order, numbers)) return Writing{order, numbers};
    // Each rotation composed with a half turn F (or none) and in either angle solution;
    // the scale factors take F's signs. The rotation before the scale turns by R · F, the
    // one after it by F · R.
    // (Every member set where a turn is made: nothing is written first.)
    struct Turn {
        Turn() {}
        bool ok;
        int axis;  // of the half turn, -1 for none
        int form[3];
        Weight weight;
    };
    constexpr int kTurns = 8;
    struct Rotation {
        Turn turns[kTurns];
        std::array<AngleForms, 3> forms;
    };
    const auto rotationOf = [&](int at, bool left) {
        Rotation r{{}, {FormsOf(numbers[at]), FormsOf(numbers[at + 1]), FormsOf(numbers[at + 2])}};
        const auto& forms = r.forms;
        for (int t = 0; t < kTurns; ++t) {
            Turn& turn = r.turns[t];
            turn.axis = t / 2 - 1;
            const int* form = kTurnTable.form[left][t];
            turn.form[0] = form[0], turn.form[1] = form[1], turn.form[2] = form[2];
            turn.ok = forms[0].ok[form[0]] && forms[1].ok[form[1]] && forms[2].ok[form[2]];
            turn.weight = {};
            if (!turn.ok) continue;
            const Weight w[3] = {forms[0].weight[turn.form[0]], forms[1].weight[turn.form[1]],
                                 forms[2].weight[turn.form[2]]};
            turn.weight = StatementWeight(forms[0].form[turn.form[0]], forms[1].form[turn.form[1]],
                                          forms[2].form[turn.form[2]], w, false);
        }
        return r;
    };
    const bool two = order == Order::RotateScaleRotate;
    const int scaleAt = order == Order::ScaleRotate ? 0 : 3;
    const int firstAt = order == Order::ScaleRotate ? 3 : 0;
    const Rotation firstRotation = rotationOf(firstAt, order == Order::ScaleRotate);
    const Turn* first = firstRotation.turns;
    // The second rotation's writings where there is one; else the one that does nothing.
    std::optional<Rotation> secondRotation;
    if (two) secondRotation = rotationOf(6, true);
    Turn none;
    none.ok = true, none.axis = -1, none.weight = {};
    const Turn* second = two ? secondRotation->turns : &none;
    const int secondCount = two ? kTurns : 1;

    // The scale factors with the signs of both half turns, by the mask of those negated:
    // a half turn about one axis negates the other two.
    const Three scale = ThreeAt(numbers, scaleAt);
    const auto maskOf = [](int axis) { return axis < 0 ? 0 : 7 ^ (1 << axis); };
    const Weight plain[3] = {NumberWeight(scale[0]), NumberWeight(scale[1]), NumberWeight(scale[2])};
    // (Selected, not branched on: which factors flip varies from one writing to the next.)
    const auto flipped = [&](int mask) {
        Three s = scale;
        for (int k = 0; k < 3; ++k) {
            const bool flip = mask >> k & 1;
            s[k].digits = flip ? -s[k].digits : s[k].digits;
            s[k].value = flip ? -s[k].value : s[k].value;
        }
        return s;
    };
    // A negated factor has the same digits and one sign more or less.
    const auto flippedWeight = [&](const Three& s, int mask) {
        Weight w[3] = {plain[0], plain[1], plain[2]};
        for (int k = 0; k < 3; ++k) w[k].length += (mask >> k & 1) * (s[k].digits < 0 ? 1 : -1);
        return StatementWeight(s, w, true);
    };
    // Only the weights are kept: the one writing taken flips its factors again.
    Weight scaleWeight[8];
    int scaleRank[8];
    bool weighed[8] = {};
    const auto weigh = [&](int mask) {
        if (weighed[mask]) return;
        const Three flippedScale = flipped(mask);
        scaleWeight[mask] = flippedWeight(flippedScale, mask);
        scaleRank[mask] = SignRank(flippedScale);
        weighed[mask] = true;
    };

    struct Choice {
        Weight weight;
        int rank;
        int index;
        bool tried;
    };
    const auto choiceOf = [&](int f, int g) {
        const int mask = maskOf(first[f].axis) ^ maskOf(second[g].axis);
        weigh(mask);
        const Weight w = Plus(Plus(first[f].weight, second[g].weight), scaleWeight[mask]);
        return Choice{w, scaleRank[mask], f * kTurns + g, false};
    };
    // By weight, then rank (0 to 7), then index (below 64), as one number.
    const auto key = [](const Choice& c) { return (WeightKey(c.weight) << 3 | c.rank) << 6 | c.index; };
    const auto before = [&](const Choice& a, const Choice& b) { return key(a) < key(b); };
    // The writing of a choice where it reads back, with its weight.
    const auto taken = [&](const Choice& c) -> std::optional<Writing> {
        const Turn& f = first[c.index / kTurns];
        const Turn& g = second[c.index % kTurns];
        Writing w{order, numbers};
        const Three s = flipped(maskOf(f.axis) ^ maskOf(g.axis));
        for (int k = 0; k < 3; ++k) {
            w.number[scaleAt + k] = s[k];
            w.number[firstAt + k] = WithValue(firstRotation.forms[k].form[f.form[k]]);
            if (two) w.number[6 + k] = WithValue(secondRotation->forms[k].form[g.form[k]]);
        }
        // The weight as weighed, but for the space after the last statement.
        const Weight chosen = {c.weight.digits, c.weight.length - (c.weight.length > 0)};
        if (verified && w.number == numbers) return weight = chosen, w;  // as searched, which reads back
        // The same matrix as numbers that read back with room for the rounding.
        if (roomy && verified) return weight = chosen, w;
        std::array<double, 9> values{};
        for (int k = 0; k < 9; ++k) values[k] = w.number[k].value;
        if (Within(Read(order, values))) return weight = chosen, w;
        return std::nullopt;
    };
    // The lightest is most often the one taken; only where it does not read back are they
    // all listed, to be tried in turn. The scale's signs, and so its weight and rank, follow
    // the axes of the two half turns alone, and sums of weights keep their order: of the
    // choices with a pair of axes, the lightest is each rotation's lightest turn about its
    // axis (the first of equals) together.
    int lightestAbout[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};  // of each rotation, by the axis + 1
    for (int r = 0; r < (two ? 2 : 1); ++r) {
        const Turn* turns = r == 0 ? first : second;
        // The two solutions about each axis in turn: the second only where it is lighter, or
        // where the first does not read (selected, not branched on).
        for (int a = 0; a < 4; ++a) {
            const Turn& x = turns[2 * a];
            const Turn& y = turns[2 * a + 1];
            const bool other = y.ok & (!x.ok | Lighter(y.weight, x.weight));
            lightestAbout[r][a] = other ? 2 * a + 1 : x.ok ? 2 * a : -1;
        }
    }
    if (!two) lightestAbout[1][0] = 0;  // no second rotation: its writing that does nothing
    std::optional<Choice> lightest;
    for (const int f : lightestAbout[0])
        for (int b = 0; b < (two ? 4 : 1); ++b) {
            const int g = lightestAbout[1][b];
            if (f < 0 || g < 0) continue;
            const Choice c = choiceOf(f, g);
            if (!lightest || before(c, *lightest)) lightest = c;
        }
    if (lightest) {
        if (std::optional<Writing> w = taken(*lightest)) return w;
        std::array<Choice, kTurns * kTurns> choices;
        int count = 0;
        for (int f = 0; f < kTurns; ++f)
            for (int g = 0; g < secondCount; ++g) {
                if (!first[f].ok || !second[g].ok) continue;
                choices[count] = choiceOf(f, g);
                choices[count].tried = choices[count].index == lightest->index;
                ++count;
            }
        for (int attempt = 1; attempt < count; ++attempt) {
            Choice* best = nullptr;
            for (int k = 0; k < count; ++k)
                if (!choices[k].tried && (best == nullptr || before(choices[k], *best))) best = &choices[k];
            best->tried = true;
            if (std::optional<Writing> w = taken(*best)) return w;
        }
    }
    // The numbers as searched, which read back (an angle of -180 among them).
    if (verified) return Writing{order, numbers};
    return std::nullopt;
}

bool LinearFit::Consider(Order order, const std::array<double, 9>& exact, unsigned pinned, std::optional<Writing>& best,
                         Weight& weight) {
    std::array<Decimal, 9> numbers;
    const Candidate c{order, exact, pinned};
    std::optional<Writing> w;
    std::optional<Weight> weighed;
    bool roomy = false;
    if (Search(c, numbers, roomy)) {
        w = BestVariant(order, numbers, true, roomy, weighed);
    } else if (exactOnly_) {
        // With no room at all, only a writing with the reader's own bits reads back: the
        // round numbers in another of their equivalent writings may be the one that made
        // the matrix.
        SnapNumbers(c, numbers);
        w = BestVariant(order, numbers, false, false, weighed);
    }
    if (!w) return false;
    // A scale by 0 does not read, however near the bound lets it come: a factor of 0 where
    // rows or columns far from orthogonal passed as such within a bound larger than them.
    for (int k = 0; k < CountOf(order); ++k)
        if (IsScale(order, k) && w->number[k].digits == 0) return false;
    const Weight mine = weighed ? *weighed : WeightOf(*w);
    if (!best || Lighter(mine, weight)) best = w, weight = mine;
    return true;
}

std::optional<Writing> LinearFit::Best(Order order, int rounder, Weight* lightest) {
    Weight weight;
    std::optional<Writing> best = Lightest(order, rounder, weight);
    if (best && lightest != nullptr) *lightest = weight;
    return best;
}

std::optional<Writing> LinearFit::Lightest(Order order, int rounder, Weight& weight) {
    std::optional<Writing> best;
    const Linear3& l = linear_;
    if (order != Order::RotateScaleRotate) {
        // Rows (ScaleRotate) or columns (RotateScale) of L, each a scale factor times a
        // row or column of the rotation; they must be orthogonal within the bound.
        const bool rows = order == Order::ScaleRotate;
        const Linear3 m = rows ? l : Transposed(l);
        const Linear3 b = rows ? bound_ : Transposed(bound_);
        double length[3], slack[3];
        Linear3 r;
        for (int i = 0; i < 3; ++i) {
            length[i] = Norm(m[i]);
            if (!(length[i] > 0) || !std::isfinite(length[i])) return best;
            slack[i] = Larger(b[i][0], Larger(b[i][1], b[i][2])) / length[i];
            for (int j = 0; j < 3; ++j) r[i][j] = m[i][j] / length[i];
        }
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) {
                const double cosine = r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2];
                if (!(std::fabs(cosine) <= 4 * (slack[i] + slack[j]) + 1e-14)) return best;
            }
        // A mirror is a negative first factor.
        if (Determinant(r) < 0) r[0] = {-r[0][0], -r[0][1], -r[0][2]};
        if (!NearestRotation(r)) return best;
        std::array<double, 3> s;
        for (int i = 0; i < 3; ++i) s[i] = m[i][0] * r[i][0] + m[i][1] * r[i][1] + m[i][2] * r[i][2];
        if (!rows) r = Transposed(r);
        std::array<std::array<double, 3>, 2> angles;
        const int choices = AngleChoices(r, angles);
        const int scaleAt = rows ? 0 : 3, angleAt = rows ? 3 : 0;
        for (int k = 0; k < choices; ++k) {
            std::array<double, 9> exact{};
            for (int i = 0; i < 3; ++i) exact[scaleAt + i] = s[i], exact[angleAt + i] = angles[k][i];
            Consider(order, exact, k == 1 ? 1u << (angleAt + 2) : 0u, best, weight);
        }
        return best;
    }

    SingularValues svd;
    if (!DecomposeSingularValues(l, svd)) return best;
    for (const double s : svd.s)
        if (!(s != 0)) return best;
    // Each order of the singular values: R1 · P, Pᵀ · D · P, Pᵀ · R2 with P a permutation
    // whose first column carries its sign, so that both stay rotations.
    static constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    static constexpr double kParity[6] = {1, -1, -1, 1, 1, -1};
    double least = kInfinity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (bound_[i][j] > 0) least = Smaller(least, bound_[i][j]);
    // One order of the factors with its rotations, and how round its angles look.
    struct Choice {
        Linear3 first, second;
        std::array<double, 3> d;
        int estimate;  // the angles' digits, each up to kRoundDigits + 1
    };
    std::array<Choice, 6 * 3> choices;
    int count = 0;
    // Rounding the elements by `least` turns the singular vectors by up to about least
    // over the gap between their values.
    double gap = std::fabs(svd.s[2]);
    for (int i = 0; i < 2; ++i) gap = Smaller(gap, std::fabs(svd.s[i]) - std::fabs(svd.s[i + 1]));
    // (With a bound of 0, as far as the singular vectors' own rounding.)
    const double reach =
        Larger(Smaller(angleReach_, 2 * (180 / kPi) * least / Larger(gap, least)), exactOnly_ ? 1e-9 : 0.0);
    // An angle's digits as it is or half a turn on, which the equivalent writings take each
    // angle to in any combination.
    // Most angles are not round or are whole degrees, which a look at the angle alone tells
    // for both forms. 180 is a multiple of every power of ten from 10^-3 up, and for angles
    // between 2 and 1000 in size each of the powers DigitsWithin looks at is one of those.
    // Where no multiple of 10^-3 lies near the angle, none of any power lies near either
    // form; where one whole number lies well within and no other near, the roundest near
    // each form is that number or it half a turn on. (The room, 10^-9 and 10^-11 degrees,
    // is far beyond the rounding of the forms' sums and quotients, some 10^-12 at most.)
    const auto roundness = [&](double a, double within) {
        const double b = a > 0 ? a - 180 : a + 180;
        if (std::fabs(a) >= 2 && std::fabs(a) <= 1000 && std::fabs(b) >= 2 && within < 0.1) {
            const double low = (a - within) * 1000 - 1e-6, high = (a + within) * 1000 + 1e-6;
            if (Whole(high, false) < Whole(low, true)) return kRoundDigits + 1;
            const std::int64_t whole = Whole(a + 0.5, false);
            if (std::fabs(a - static_cast<double>(whole)) <= within - 1e-11) {
                const std::int64_t other = whole + (a > 0 ? -180 : 180);
                return std::min({WholeDigits(whole), WholeDigits(other), kRoundDigits + 1});
            }
        }
        // No number has fewer than one digit: an angle of one needs no look at the other.
        const int digits = DigitsWithin(a, a - within, a + within, kRoundDigits);
        if (digits == 1) return digits;
        return std::min(digits, DigitsWithin(b, b - within, b + within, kRoundDigits));
    };
    // Near ±90° about Y the angles about X and Z are each known only to the reach over the
    // cosine of the angle about Y.
    const auto look = [&](const Linear3& r) {
        const std::array<double, 3> a = RoughDegrees(r);
        const double loose = reach / Larger(std::hypot(r[0][0], r[0][1]), 1e-3);
        return roundness(a[0], loose) + roundness(a[1], reach) + roundness(a[2], loose);
    };
    const auto add = [&](const Linear3& first, const std::array<double, 3>& d, const Linear3& second) {
        Choice& c = choices[count++];
        c.first = first, c.second = second, c.d = d, c.estimate = look(first) + look(second);
    };
    bool scanned[3] = {};
    for (int p = 0; p < 6; ++p) {
        Linear3 first, second;
        std::array<double, 3> d;
        for (int k = 0; k < 3; ++k) {
            const int from = kOrders[p][k];
            const double sign = k == 0 ? kParity[p] : 1;
            d[k] = svd.s[from];
            for (int i = 0; i < 3; ++i) first[i][k] = sign * svd.u[i][from], second[k][i] = sign * svd.v[from][i];
        }
        add(first, d, second);
        // Two equal factors leave a turn about the third axis free between the rotations.
        // It is one angle of one rotation, R1's about Z or R2's about X: that angle with
        // no turn, and, whole degree by whole degree, with the one that makes the other
        // rotation look roundest. Equal in magnitude only, a half turn first makes them
        // equal.
        for (const int axis : {2, 0}) {
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            // Loose by more than a few hundredths of a degree, even two factors only nearly
            // equal leave the turn to be found this way.
            if (!(std::fabs(std::fabs(d[i]) - std::fabs(d[j])) <= kLoose * least)) continue;
            Linear3 f = first;
            std::array<double, 3> e = d;
            if ((d[i] < 0) != (d[j] < 0)) {
                const int keep = d[i] < 0 ? j : i;  // F about `keep` negates the other two
                for (int k = 0; k < 3; ++k)
                    if (k != keep) {
                        e[k] = -e[k];
                        for (int r = 0; r < 3; ++r) f[r][k] = -f[r][k];
                    }
            }
            const auto turned = [&](double degrees) {
                // R1 · T and Tᵀ · R2 for T the turn about the free axis.
                TurnAngles t;
                (axis == 2 ? t.z : t.x) = Radians(degrees);
                const Linear3 turn = RotationOf(t);
                return std::pair{Product(f, turn), Product(Transposed(turn), second)};
            };
            const double own = axis == 2 ? Degrees(AnglesOf(f).z) : Degrees(AnglesOf(second).x);
            // With the turn t, R1's Z angle is own + t (R2's X angle own − t).
            const auto [f0, s0] = turned(axis == 2 ? -own : own);
            add(f0, e, s0);
            // The pair swapped is the same turn a quarter further: one scan for each axis.
            if (scanned[axis]) break;
            scanned[axis] = true;
            // The other rotation's angle about Y from its element (0, 2) alone, the turn's
            // cosine and sine stepped a degree at a time; the whole rotation only where that
            // angle looks round. Tᵀ · R2 takes row 0 of R2 to cos t · row 0 − sin t · row 1;
            // R1 · T takes column 2 of R1 to sin t · column 1 + cos t · column 2.
            const double start = axis == 2 ? -179 - own : own + 179;
            const double sign = axis == 2 ? 1 : -1;
            const double c1 = std::cos(Radians(1)), s1 = sign * std::sin(Radians(1));
            double ct = std::cos(Radians(start)), st = std::sin(Radians(start));
            int bestRound = kRoundDigits + 2, looked = 0;
            double bestTurn = 0;
            for (int whole = -179; whole <= 180; ++whole) {
                const double element = axis == 2 ? ct * second[0][2] - st * second[1][2] : st * f[0][1] + ct * f[0][2];
                const double y = Degrees(std::asin(Larger(-1.0, Smaller(1.0, -element))));
                if (roundness(y, reach) <= kSnapDigits && looked < kMostLooks) {
                    ++looked;
                    const double t = axis == 2 ? whole - own : own - whole;
                    const auto [f1, s1t] = turned(t);
                    const int round = look(axis == 2 ? s1t : f1);
                    if (round < bestRound) bestRound = round, bestTurn = t;
                }
                const double next = ct * c1 - st * s1;
                st = st * c1 + ct * s1, ct = next;
            }
            if (bestRound <= kRoundDigits + 1) {
                const auto [f2, s2] = turned(bestTurn);
                add(f2, e, s2);
            }
            break;
        }
    }
    // The roundest-looking first, among equals in the order added; another only where it
    // looks rounder than what was found. (Sorted by insertion: a few at most, and no
    // buffer to allocate, as std::stable_sort takes.)
    std::array<int, choices.size()> byEstimate;
    for (int k = 0; k < count; ++k) {
        int at = k;
        for (; at > 0 && choices[byEstimate[at - 1]].estimate > choices[k].estimate; --at)
            byEstimate[at] = byEstimate[at - 1];
        byEstimate[at] = k;
    }
    // As round-looking as what was found, one may still be shorter, but for angles that
    // all look beyond round.
    int found = rounder;
    for (int k = 0, searched = 0; k < count; ++k) {
        const Choice& c = choices[byEstimate[k]];
        if (c.estimate > found || (c.estimate == found && (found == rounder || found >= 6 * (kRoundDigits + 1))))
            continue;
        // Round-looking ones all; of the others, the first few.
        if (c.estimate > kRoundLook && ++searched > kMostOrders) break;
        std::array<std::array<double, 3>, 2> a1, a2;
        const int n1 = AngleChoices(c.first, a1), n2 = AngleChoices(c.second, a2);
        bool any = false;
        for (int x = 0; x < n1; ++x)
            for (int y = 0; y < n2; ++y) {
                std::array<double, 9> exact;
                for (int q = 0; q < 3; ++q) exact[q] = a1[x][q], exact[3 + q] = c.d[q], exact[6 + q] = a2[y][q];
                const unsigned pinned = (x == 1 ? 1u << 2 : 0u) | (y == 1 ? 1u << 8 : 0u);
                any = Consider(order, exact, pinned, best, weight) || any;
            }
        if (any) found = std::min(found, RoundLook(*best));
    }
    return best;
}

bool LinearFit::QuarterTurnsMayBeRound(const Writing& w) const {
    // The rotation's elements from the linear part and the factors: R = S⁻¹ · L for
    // ScaleRotate, L · S⁻¹ for RotateScale.
    const bool rows = w.order == Order::ScaleRotate;
    const int scaleAt = rows ? 0 : 3;
    const auto element = [&](int i, int j) { return linear_[i][j] / w.number[scaleAt + (rows ? i : j)].value; };
    double least = kInfinity, smallest = kInfinity;
    for (const auto& row : bound_)
        for (const double b : row) least = Smaller(least, b);
    for (int k = 0; k < 3; ++k) smallest = Smaller(smallest, std::fabs(w.number[scaleAt + k].value));
    const double reach = Smaller(1.0, 10 * (180 / kPi) * least / smallest);
    // The first row and the last column, their shared corner once.
    for (const double x : {element(0, 0), element(0, 1), element(0, 2), element(1, 2), element(2, 2)}) {
        const double b = Degrees(std::asin(Larger(-1.0, Smaller(1.0, x))));
        if (DigitsWithin(b, b - reach, b + reach, kSnapDigits) <= kSnapDigits) return true;
    }
    return false;
}

bool LinearFit::RoundAngles(const Writing& w) {
    for (const Statement& s : StatementsOf(w.order))
        if (!s.scale)
            for (int k = 0; k < 3; ++k)
                if (SignificantDigits(w.number[s.at + k]) > kSnapDigits) return false;
    return true;
}

int LinearFit::RoundLook(const Writing& w) {
    int look = 0;
    for (const Statement& s : StatementsOf(w.order))
        if (!s.scale)
            for (int k = 0; k < 3; ++k) look += std::min(SignificantDigits(w.number[s.at + k]), kRoundDigits + 1);
    return look;
}

}  // namespace kestrane::scene
