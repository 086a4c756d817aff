#pragma once

#include "engine/state.h"

namespace kestrane {

// The inverse of an affine matrix: the linear part inverted, the translation t becoming
// −t · L⁻¹, column 3 (0, 0, 0, 1). False, leaving `inverse` as it was, when the matrix
// has no finite inverse.
bool InverseOf(const Matrix& m, Matrix& inverse);

// CurrentMatrix := its inverse. False, changing nothing, when it has none.
bool Invert(State& s);

}  // namespace kestrane
