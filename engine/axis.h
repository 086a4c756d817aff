#pragma once

#include "engine/state.h"

namespace kestrane {

// Scale by pass03 along the axis (pass00, pass01, pass02).
// Returns false, changing nothing, when the axis is zero or not finite.
bool ApplyAxisScale(State& s);

// Rotate by pass03 radians about the axis (pass00, pass01, pass02): five products,
// CurrentMatrix · B · Rx(θ) · Ry(0) · Rz(0) · Bᵀ with B = [u v w] as columns.
// Returns false, changing nothing, when the axis is zero or not finite.
bool ApplyAxisRotate(State& s);

}  // namespace kestrane
