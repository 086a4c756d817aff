#pragma once

#include "engine/state.h"

namespace kestrane {

// The inverse of an affine matrix: the linear part inverted, the translation t becoming
// −t · L⁻¹, column 3 (0, 0, 0, 1). False, leaving `inverse` as it was, when the matrix
// has no finite inverse: an element or a result element not finite, or L singular. L counts
// as singular when, with its rows and columns scaled by powers of two to largest elements
// in [0.5, 1), Gauss–Jordan elimination meets a pivot of 2^-40 or less (a condition number
// beyond about 1e12), so that a scale is no matter, diag(1e200, 1e-200, 1) inverts, and a
// matrix singular but for rounding (a zero scale between two rotations) is refused.
bool InverseOf(const Matrix& m, Matrix& inverse);

// CurrentMatrix := its inverse. False, changing nothing, when it has none.
bool Invert(State& s);

}  // namespace kestrane
