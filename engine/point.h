#pragma once

#include "engine/state.h"

namespace kestrane {

struct Vec3 {
    double x, y, z;
};

// (x, y, z, 1) · M: the row-vector convention of the whole program. Overflows to
// infinity for elements near the largest double.
Vec3 MapPoint(const Matrix& m, const Vec3& p);

}  // namespace kestrane
