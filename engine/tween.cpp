#include "engine/tween.h"

#include <cmath>

#include "engine/composition.h"
#include "engine/invert.h"

namespace kestrane {

namespace {

constexpr double kPi = 3.14159265358979323846;

// How far from a half turn both ways round count as equally short, and how far from the
// identity a turn counts as none: rounding of the decomposition, far below what the
// written text keeps.
constexpr double kTurnRounding = 1e-12;

// How far FROM⁻¹ · TO's linear part may lie from a rotation, element by element of
// Dᵀ · D − I, for a screw.
constexpr double kRigidBound = 1e-10;

Linear3 Transposed(const Linear3& m) {
    Linear3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

Linear3 Negated(const Linear3& m) {
    Linear3 n = m;
    for (auto& row : n)
        for (double& e : row) e = -e;
    return n;
}

std::array<double, 3> Translation(const Matrix& m) { return {m[3][0], m[3][1], m[3][2]}; }

// Whether the determinant is negative, taken of the linear part brought to a largest
// element near 1 by a power of two, so that it neither overflows nor underflows.
bool Mirrored(const Matrix& m) {
    Linear3 l = LinearPart(m);
    double largest = 0;
    for (const auto& row : l)
        for (double e : row) largest = std::fmax(largest, std::fabs(e));
    const int exponent = std::ilogb(largest);
    for (auto& row : l)
        for (double& e : row) e = std::ldexp(e, -exponent);
    return Determinant(l) < 0;
}

// Refusals that are about one end alone, FROM first.
TweenCheck CheckEnds(const Matrix& from, const Matrix& to) {
    const Matrix* ends[2] = {&from, &to};
    for (int k = 0; k < 2; ++k)
        if (!IsFinite(*ends[k])) return {TweenRefusal::kNotFinite, k == 0};
    for (int k = 0; k < 2; ++k) {
        Matrix inverse;
        if (!InverseOf(*ends[k], inverse)) return {TweenRefusal::kSingular, k == 0};
    }
    if (Mirrored(from) != Mirrored(to)) return {TweenRefusal::kMirrorMismatch, true};
    return {};
}

// The half-turn rule: the axis with its largest-magnitude component positive.
void OrientHalfTurn(AxisTurn& turn) {
    if (kPi - turn.angle > kTurnRounding) return;
    int largest = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(turn.axis[k]) > std::fabs(turn.axis[largest])) largest = k;
    if (turn.axis[largest] < 0)
        for (double& a : turn.axis) a = -a;
}

// A product of 4×4 matrices, sums k = 0 … 3.
Matrix Times(const Matrix& a, const Matrix& b) {
    Matrix p{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            p[i][j] = sum;
        }
    return p;
}

// A rotation by `angle` radians about the unit `axis`, in the sense of AxisTurnOf.
Linear3 RotationAbout(const std::array<double, 3>& axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
             {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
             {x * z * t + y * s, y * z * t - x * s, z * z * t + c}}};
}

}  // namespace

TweenCheck PlanTween(const Matrix& from, const Matrix& to, TweenPlan& plan) {
    const TweenCheck check = CheckEnds(from, to);
    if (check.refusal != TweenRefusal::kNone) return check;
    Linear3 linear[2] = {LinearPart(from), LinearPart(to)};
    const bool mirrored = Mirrored(from);
    PolarFactors polar[2];
    for (int k = 0; k < 2; ++k) {
        if (mirrored) linear[k] = Negated(linear[k]);
        DecomposePolar(linear[k], polar[k]);
        if (mirrored) polar[k].stretch = Negated(polar[k].stretch);
    }
    plan.stretchFrom = polar[0].stretch;
    plan.stretchTo = polar[1].stretch;
    plan.rotationFrom = polar[0].rotation;
    plan.turn = AxisTurnOf(Product(Transposed(polar[0].rotation), polar[1].rotation));
    OrientHalfTurn(plan.turn);
    plan.translationFrom = Translation(from);
    plan.translationTo = Translation(to);
    return {};
}

TweenCheck PlanScrew(const Matrix& from, const Matrix& to, ScrewPlan& plan) {
    const TweenCheck check = CheckEnds(from, to);
    if (check.refusal != TweenRefusal::kNone) return check;
    Matrix inverse;
    InverseOf(from, inverse);
    const Matrix d = Times(inverse, to);
    const Linear3 l = LinearPart(d);
    const Linear3 gram = Product(Transposed(l), l);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(gram[i][j] - (i == j ? 1 : 0)) <= kRigidBound)) return {TweenRefusal::kNotRigid, true};
    PolarFactors polar;
    DecomposePolar(l, polar);
    const AxisTurn turn = AxisTurnOf(polar.rotation);
    const std::array<double, 3> t = Translation(d);
    plan = ScrewPlan{};
    if (turn.angle <= kTurnRounding) {
        const double length = std::hypot(t[0], t[1], t[2]);
        if (length > 0) plan.axis = {t[0] / length, t[1] / length, t[2] / length};
        plan.slide = length;
        return {};
    }
    AxisTurn oriented = turn;
    OrientHalfTurn(oriented);
    plan.axis = oriented.axis;
    plan.angle = oriented.angle;
    const auto& a = plan.axis;
    plan.slide = t[0] * a[0] + t[1] * a[1] + t[2] * a[2];
    // P · (I − R) = t − slide · axis with P · axis = 0: P · (I − R + axisᵀ · axis) holds
    // both, and that matrix has an inverse wherever there is a turn.
    const Linear3 r = RotationAbout(plan.axis, plan.angle);
    Matrix system = kIdentity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) system[i][j] = (i == j ? 1 : 0) - r[i][j] + a[i] * a[j];
    Matrix solve;
    if (!InverseOf(system, solve)) return {TweenRefusal::kNotRigid, true};
    double perpendicular[3];
    for (int j = 0; j < 3; ++j) perpendicular[j] = t[j] - plan.slide * a[j];
    for (int j = 0; j < 3; ++j) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) sum += perpendicular[k] * solve[k][j];
        plan.point[j] = sum;
    }
    return {};
}

}  // namespace kestrane
