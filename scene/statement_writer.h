#pragma once

#include <string>

#include "engine/state.h"

namespace kestrane {

// The shortest statement text that reads back to m:
//   scale <sx, sy, sz> rotate <a, b, c> translate <tx, ty, tz>
// leaving out the parts that do nothing, or one `matrix < … >` statement where the linear
// part is not a scale followed by a rotation. The identity gives a comment saying so.
//
// Reading the text back gives every element within 1e-12 of its row's size, the largest
// magnitude among the row's three elements (each text is checked with the reader before it
// is returned): a matrix of any size keeps its rotation as closely as one of size 1, and a
// row of zeros reads back as zeros. The details:
// - each number has the fewest significant digits that keep that bound ("90", not
//   "89.99999999999999"), in std::to_chars's plain or exponent form with the exponent
//   compacted ("1e20", "1e-7"), never "-0";
// - three equal components are written as one float ("scale 2", "rotate 30");
// - a mirror is a negative scale factor; angles are degrees in (-180, 180], about X, then
//   Y, then Z; at ±90° about Y, where X and Z turn about the same axis, Z's angle is 0;
// - among the equivalent choices (signs of the scale factors with the matching rotation,
//   the two sets of angles of one rotation) the shortest text; on a tie the fewest
//   negative scale factors, then the negative ones earliest in x, y, z order, then the
//   angles with |b| ≤ 90°. So a half turn about X is "scale <1, -1, -1>";
// - a scale and rotation whose rounding residue no angle reproduces within the bound (a
//   large scale after the dialogs' 90°, whose cosine is 1.6e-15, not 6e-17) is written as
//   the matrix statement.
// A matrix with a non-finite element gives a matrix statement that does not read.
std::string StatementText(const Matrix& m);

}  // namespace kestrane
