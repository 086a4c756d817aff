#pragma once

// The conventions of engine/axes_convention.h in words, for the command line's lists and
// the window's tooltips.

#include <string>

#include "engine/axes_convention.h"

namespace kestrane {

// The image's coordinates named by the original's: "(x, z, -y)".
std::string CoordinatesText(const SignedPermutation& c);

// The tool's world and where its points lie in the scene's: "right-handed, z up (Blender,
// OpenSCAD); its (x, y, z) is the scene's (x, z, y)".
std::string AxesDescription(const AxesConvention& c);

}  // namespace kestrane
