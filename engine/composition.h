#pragma once

#include "engine/state.h"

namespace kestrane {

// Empties the parameter matrix, pass33 (the acceptance flag) included.
void clearpass(State& s);

// CurrentMatrix := CurrentMatrix · StepMatrix, every sum taken k = 0, 1, 2, 3 from 0.
void MatrixMultiply(State& s);

// StepMatrix := the parameter matrix, then MatrixMultiply.
void ApplyMatrix(State& s);

void SetIdentity(State& s);

// I · step, the matrix a step makes when the window composes it onto the identity (after
// Clear): the engine's own product, so that every bit is the window's.
Matrix ComposeOntoIdentity(const Matrix& step);

// Every element within one billionth of an integer becomes that integer.
void SnapToInteger(State& s);

// True when all sixteen elements are finite numbers.
bool IsFinite(const Matrix& m);

}  // namespace kestrane
