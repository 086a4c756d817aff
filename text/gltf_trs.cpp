/*
 * Converts between a node's translation, quaternion and scale and the row-vector matrix, in both
 * directions, and writes the node as glTF members. Splitting measures the three linear rows,
 * refuses what the parts cannot hold, moves any mirror into the scale, and only then takes a
 * quaternion from the unit rows that remain. The text writer goes through the same split, so it
 * gives text for exactly the matrices the split accepts.
 */
#include "text/gltf_trs.h"

#include <cmath>

#include "text/display_text.h"

namespace kestrane {

namespace {

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Rows of the linear part closer to perpendicular than this, relative to their lengths,
// count as perpendicular: what rounding leaves of a product of turns and scales.
constexpr double kPerpendicular = 1e-12;

std::string List(const double* values, int n) {
    std::string text = "[";
    for (int k = 0; k < n; ++k) {
        if (k > 0) text += ", ";
        text += ShortestText(values[k]);
    }
    return text + "]";
}

}  // namespace

Matrix ComposeNodeTransform(const NodeTransform& node) {
    const auto [x, y, z, w] = node.rotation;
    // The rotation of the unit quaternion, for column vectors: r[i][j] is row i, column j.
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    Matrix m{};
    for (int j = 0; j < 3; ++j) {
        // The indices swap because r is for column vectors: a quarter turn about z with scale x 2
        // has r[1][0] = 1, so row 0 becomes (0, 2, 0).
        for (int i = 0; i < 3; ++i) m[j][i] = r[i][j] * node.scale[j];
        m[j][3] = 0;
        m[3][j] = node.translation[j];
    }
    m[3][3] = 1;
    return m;
}

bool SplitNodeTransform(const Matrix& m, NodeTransform& node, std::string& reason) {
    Vec rows[3];
    double length[3];
    for (int j = 0; j < 3; ++j) {
        rows[j] = {m[j][0], m[j][1], m[j][2]};
        length[j] = std::hypot(rows[j][0], rows[j][1], rows[j][2]);
        // Written as a negation so that a NaN length is refused too. The division into unit rows
        // below relies on this check.
        if (!(length[j] > 0) || !std::isfinite(length[j])) {
            reason = "row " + std::to_string(j + 1) +
                     " of the matrix is zero: glTF's rotation and scale cannot hold a flattened matrix";
            return false;
        }
    }
    // Scaling by both lengths makes the test one of angle, so tiny or huge scales are judged
    // alike. The node is still unchanged when this refuses.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (std::abs(Dot(rows[a], rows[b])) > kPerpendicular * length[a] * length[b]) {
                reason = "the matrix shears (rows " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                         " are not perpendicular), and glTF's translation, rotation and scale cannot hold a shear";
                return false;
            }
    Vec axis[3];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) axis[j][i] = rows[j][i] / length[j];
    node.scale = {length[0], length[1], length[2]};
    if (Dot(Cross(axis[0], axis[1]), axis[2]) < 0) {
        // A mirror: one negative scale factor, where it leaves the least turn behind.
        int flip = 0;
        // Negating row j changes the trace by -2 * axis[j][j], so the smallest diagonal element
        // leaves the largest trace and hence the smallest turn. For diag(1, 1, -1) that is z,
        // leaving no turn at all.
        for (int j = 1; j < 3; ++j)
            if (axis[j][j] < axis[flip][flip]) flip = j;
        node.scale[flip] = -node.scale[flip];
        for (double& e : axis[flip]) e = -e;
    }
    // r[i][j] = axis[j][i]: the rotation for column vectors, its columns the unit rows.
    const auto r = [&](int i, int j) { return axis[j][i]; };
    double x, y, z, w;
    const double trace = r(0, 0) + r(1, 1) + r(2, 2);
    // Each branch divides by four times a component that is well away from zero. The identity has
    // trace 3, so t = 4 and w = 1; a half turn about x has trace -1 and takes the next branch,
    // with t = 4, x = 1 and w = 0.
    if (trace > 0) {
        const double t = std::sqrt(trace + 1) * 2;
        w = t / 4, x = (r(2, 1) - r(1, 2)) / t, y = (r(0, 2) - r(2, 0)) / t, z = (r(1, 0) - r(0, 1)) / t;
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
        const double t = std::sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 2;
        w = (r(2, 1) - r(1, 2)) / t, x = t / 4, y = (r(0, 1) + r(1, 0)) / t, z = (r(0, 2) + r(2, 0)) / t;
    } else if (r(1, 1) > r(2, 2)) {
        const double t = std::sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 2;
        w = (r(0, 2) - r(2, 0)) / t, x = (r(0, 1) + r(1, 0)) / t, y = t / 4, z = (r(1, 2) + r(2, 1)) / t;
    } else {
        const double t = std::sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 2;
        w = (r(1, 0) - r(0, 1)) / t, x = (r(0, 2) + r(2, 0)) / t, y = (r(1, 2) + r(2, 1)) / t, z = t / 4;
    }
    // Rows perpendicular only within the tolerance give a quaternion slightly off unit length.
    const double norm = std::sqrt(x * x + y * y + z * z + w * w);
    node.rotation = {x / norm, y / norm, z / norm, w / norm};
    node.translation = {m[3][0], m[3][1], m[3][2]};
    return true;
}

std::string GltfTrsText(const Matrix& m) {
    NodeTransform node;
    std::string reason;
    // The reason is dropped here; a caller that wants it calls SplitNodeTransform itself.
    if (!SplitNodeTransform(m, node, reason)) return {};
    return "\"translation\": " + List(node.translation.data(), 3) + ", \"rotation\": " + List(node.rotation.data(), 4) +
           ", \"scale\": " + List(node.scale.data(), 3);
}

}  // namespace kestrane
