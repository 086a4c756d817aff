/*
 * Carries a point through a matrix as a row vector, so that row 3 is added unscaled as the
 * translation.
 */
#include "cli/point_image.h"

namespace kestrane::cli {

Point PointImage(const Matrix& m, const Point& p) {
    const double row[4] = {p[0], p[1], p[2], 1.0};
    Point image{};
    for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) sum = sum + row[k] * m[k][j];
        image[j] = sum;
    }
    return image;
}

}  // namespace kestrane::cli
