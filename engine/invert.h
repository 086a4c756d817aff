#pragma once

#include "engine/state.h"

namespace kestrane {

// The inverse of an affine matrix: the linear part inverted, the translation t becoming
// −t · L⁻¹, column 3 (0, 0, 0, 1). False, leaving `inverse` as it was, when the matrix
// has no finite inverse: an element or a result element not finite, or L singular. L counts
// as singular when its condition measure ρ(|L|·|L⁻¹|) (the spectral radius: the least
// ∞-norm condition number any scaling of L's rows and columns reaches) is beyond 1e12. The
// measure is the same for L and L⁻¹, so whatever inverts inverts back; a scale is no matter,
// diag(1e200, 1e-200, 1) inverts, and a matrix singular but for rounding (a zero scale
// between two rotations) is refused. The inverse itself is Gauss–Jordan elimination with
// partial pivoting on L with its rows and columns scaled by powers of two; where that meets
// an exact zero pivot, the adjugate over the determinant of the same scaled matrix.
bool InverseOf(const Matrix& m, Matrix& inverse);

// CurrentMatrix := its inverse. False, changing nothing, when it has none.
bool Invert(State& s);

}  // namespace kestrane
