#pragma once

#include "engine/state.h"

namespace kestrane {

// Each composes one factor built from pass00, pass01, pass02 into CurrentMatrix.
void ApplyScale(State& s);
void ApplyTranslate(State& s);
void ApplyShearXY(State& s);  // x += pass00·z, y += pass01·z
void ApplyShearXZ(State& s);  // x += pass00·y, z += pass01·y
void ApplyShearYZ(State& s);  // y += pass00·x, z += pass01·x

// Rotation about X by pass00, then Y by pass01, then Z by pass02 (radians),
// three separate products, each stored before the next factor is built.
void ApplyRotate(State& s);

}  // namespace kestrane
