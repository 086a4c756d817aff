#pragma once

#include <string>

#include "engine/state.h"

namespace kestrane {

// The shortest statement text that reads back to m:
//   scale <sx, sy, sz> rotate <a, b, c> translate <tx, ty, tz>
// leaving out the parts that do nothing, or one `matrix < … >` statement where the linear
// part is not a scale followed by a rotation. The identity gives a comment saying so.
std::string StatementText(const Matrix& m);

}  // namespace kestrane
