#pragma once

#include <array>

#include "engine/state.h"

namespace kestrane::cli {

using Point = std::array<double, 3>;

// (x, y, z, 1) · M, each sum taken from 0 over k = 0, 1, 2, 3 as MatrixMultiply takes it.
Point PointImage(const Matrix& m, const Point& p);

}  // namespace kestrane::cli
