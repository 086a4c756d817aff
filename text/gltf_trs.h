#pragma once

// A glTF node's translation, rotation (a unit quaternion x, y, z, w) and scale, and the
// matrix they make. glTF uses column vectors and composes M = T · R · S, so in the row-vector
// matrix row j (j < 3) is scale j times column j of R, and row 4 is the translation.

#include <array>
#include <string>

#include "engine/state.h"

namespace kestrane {

struct NodeTransform {
    std::array<double, 3> translation{0, 0, 0};
    std::array<double, 4> rotation{0, 0, 0, 1};
    std::array<double, 3> scale{1, 1, 1};
};

// The matrix of a node whose rotation is a unit quaternion.
Matrix ComposeNodeTransform(const NodeTransform& node);

// The node that gives m; false, with the reason, for a matrix that TRS cannot hold: a
// shear (rows of the linear part not perpendicular) or a zero row. A mirror is written as
// a negative scale factor, on the axis whose turn it keeps smallest.
bool SplitNodeTransform(const Matrix& m, NodeTransform& node, std::string& reason);

// `"translation": [x, y, z], "rotation": [x, y, z, w], "scale": [x, y, z]`, the shortest
// digits of each; empty when SplitNodeTransform refuses.
std::string GltfTrsText(const Matrix& m);

}  // namespace kestrane
