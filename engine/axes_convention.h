#pragma once

// The axes a tool sees its world in, beside the scene's own: left-handed, x to the right,
// y up, z into the screen. A convention is a signed permutation C, the tool's point p being
// the scene's p · C, so that a matrix M of the tool (points as row vectors, as everywhere
// here) is C⁻¹ · M · C in the scene's world. Every element only moves, or moves and changes
// its sign: a conversion rounds nothing, and converting back gives the very same bits.

#include <array>
#include <span>
#include <string_view>

#include "engine/point.h"
#include "engine/state.h"

namespace kestrane {

// Coordinate j of the image is coordinate from[j] of the original, times sign[j] (±1).
struct SignedPermutation {
    std::array<int, 3> from;
    std::array<int, 3> sign;
};

struct AxesConvention {
    const char* name;   // as the command line names it: "zup"
    const char* world;  // one line on the tool's world, for the lists and the tooltips
    SignedPermutation toScene;
};

inline constexpr AxesConvention kSceneAxes{"scene", "left-handed, y up, z into the screen", {{0, 1, 2}, {1, 1, 1}}};
inline constexpr AxesConvention kZUpAxes{"zup", "right-handed, z up (Blender, OpenSCAD)", {{0, 2, 1}, {1, 1, 1}}};
inline constexpr AxesConvention kYUpAxes{
    "yup", "right-handed, y up, z toward the viewer (glTF, three.js)", {{0, 1, 2}, {1, 1, -1}}};
inline constexpr AxesConvention kCssAxes{
    "css", "left-handed, y down, z toward the viewer (CSS)", {{0, 1, 2}, {1, -1, -1}}};

// Whether the convention is the scene's own, one that converts nothing.
bool IsSceneAxes(const AxesConvention& c);

// Every convention, the scene's first.
std::span<const AxesConvention* const> AxesConventions();

// The convention of that name, or nullptr.
const AxesConvention* FindAxesConvention(std::string_view name);

// The permutation that undoes `c`.
SignedPermutation Inverse(const SignedPermutation& c);

// p · C. A zero keeps its sign rather than turning -0 (or 0 into -0) where its axis turns.
Vec3 Permuted(const Vec3& p, const SignedPermutation& c);

// C⁻¹ · M · C: the map M, seen through C. The homogeneous coordinate neither moves nor
// turns, so an affine matrix keeps its column 3 (0, 0, 0, 1); zeros keep their signs.
Matrix Conjugated(const Matrix& m, const SignedPermutation& c);

// A matrix of the tool's world in the scene's, and back.
Matrix IntoScene(const Matrix& m, const AxesConvention& tool);
Matrix FromScene(const Matrix& m, const AxesConvention& tool);

}  // namespace kestrane
