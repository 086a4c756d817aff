#include "engine/invert.h"

namespace kestrane {

bool InverseOf(const Matrix&, Matrix&) { return false; }

bool Invert(State& s) {
    Matrix inverse;
    if (!InverseOf(s.CurrentMatrix, inverse)) return false;
    s.CurrentMatrix = inverse;
    return true;
}

}  // namespace kestrane
