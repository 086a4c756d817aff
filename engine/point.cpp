/*
 * Applies an affine matrix to a single point.
 */
#include "engine/point.h"

namespace kestrane {

Vec3 MapPoint(const Matrix& m, const Vec3& p) {
    // Column 3 is never read, so no perspective divide takes place.
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

}  // namespace kestrane
