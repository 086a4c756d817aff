#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <numbers>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "engine/state.h"

namespace kestrane::testing {

inline std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

using Point = std::array<double, 3>;

// (x, y, z, 1) · M
inline Point Transform(const Matrix& m, Point p) {
    Point r{};
    for (int j = 0; j < 3; ++j) r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    return r;
}

// A state whose current matrix is m.
inline State WithCurrent(const Matrix& m) {
    State s;
    s.CurrentMatrix = m;
    return s;
}

// A matrix with no element near an integer and column 3 = (0, 0, 0, 1).
inline Matrix General() {
    return {{{0.31, -1.7, 2.05, 0}, {4.4, 0.123, -0.9, 0}, {-2.6, 3.3, 0.77, 0}, {5.5, -6.25, 7.125, 1}}};
}

// The exact quarter turn about Z, as `rotate <0, 0, 90>` builds it: cos(π/2) leaves 6.1e-17.
inline Matrix QuarterTurnAboutZ() {
    State s;
    s.CurrentMatrix = kIdentity;
    s.pass02 = std::numbers::pi / 2;
    ApplyRotate(s);
    return s.CurrentMatrix;
}

}  // namespace kestrane::testing
