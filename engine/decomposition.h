#pragma once

// The linear part of a matrix taken apart: its singular value and polar decompositions,
// and a rotation as angles about X, then Y, then Z, or as one axis and angle. Points are
// row vectors, so a product A · B applies A first. Nothing here allocates.

#include <array>

#include "engine/state.h"

namespace kestrane {

// A 3×3 matrix, element (i, j) row i, column j: the linear part of a Matrix.
using Linear3 = std::array<std::array<double, 3>, 3>;

Linear3 LinearPart(const Matrix& m);

// A · B.
Linear3 Product(const Linear3& a, const Linear3& b);

double Determinant(const Linear3& m);

// L = U · diag(s) · V, with U and V rotations (orthogonal, determinant +1) and
// |s[0]| ≥ |s[1]| ≥ |s[2]|; s[0] and s[1] are never negative, and s[2] has the sign of
// L's determinant, so that a mirror is one negative factor. A point is turned by U,
// scaled along the axes, then turned by V.
struct SingularValues {
    Linear3 u;
    std::array<double, 3> s;
    Linear3 v;
};

// False, leaving `out` as it was, when an element is not finite. The matrix is first
// brought to a largest element near 1 by a power of two, so any size from the least to the
// largest double is taken alike (the same bits, scaled). The factors give L back to a few
// units in the last place of the largest singular value, so that within one matrix an
// element below about 1e-150 of the largest counts only to that rounding; for a singular
// L, U and V are still rotations.
bool DecomposeSingularValues(const Linear3& l, SingularValues& out);

// L = S · R: S symmetric and applied first, R a rotation. S is positive definite when L's
// determinant is positive; for a mirror it has one negative eigenvalue, the one of least
// magnitude, and for a singular L it is only semidefinite. False when an element is not
// finite.
struct PolarFactors {
    Linear3 stretch;
    Linear3 rotation;
};
bool DecomposePolar(const Linear3& l, PolarFactors& out);

// Angles in radians of R = Rx(x) · Ry(y) · Rz(z), the order of the Rotate command, with
// Rx(x) turning y towards z, Ry(y) z towards x, Rz(z) x towards y.
struct TurnAngles {
    double x = 0, y = 0, z = 0;
};

// The rotation of those angles, its sines and cosines from std::sin and std::cos.
Linear3 RotationOf(const TurnAngles& a);

// The angles of a rotation, y in [-π/2, π/2] and x, z in [-π, π]. z comes from row 0, y
// from row 0's third element against the other two, and x from the rotation with its Z
// and Y turns taken off, so that x stays accurate as y nears ±π/2, where the ratios that
// would give it directly are of two tiny elements. At exactly ±π/2, z is 0.
TurnAngles AnglesOf(const Linear3& r);

// The same rotation with z = 0: where y is near ±π/2, X and Z turn about nearly the same
// axis, and this is the choice that puts the whole turn into x.
TurnAngles LockedAnglesOf(const Linear3& r);

// A rotation as one turn by `angle` radians, in [0, π], about the unit `axis`, the sense
// of the angles above (about X, y turns towards z). The identity gives angle 0 about X.
struct AxisTurn {
    std::array<double, 3> axis{1, 0, 0};
    double angle = 0;
};
AxisTurn AxisTurnOf(const Linear3& r);

}  // namespace kestrane
