/*
 * Words an axis mapping as signed coordinates, and a convention as its world followed by that
 * mapping.
 */
#include "text/axes_text.h"

namespace kestrane {

std::string CoordinatesText(const SignedPermutation& c) {
    std::string text = "(";
    for (int j = 0; j < 3; ++j) {
        if (j > 0) text += ", ";
        if (c.sign[j] < 0) text += '-';
        // from[j] must be 0, 1 or 2, an index into the literal.
        text += "xyz"[c.from[j]];
    }
    return text + ")";
}

std::string AxesDescription(const AxesConvention& c) {
    if (IsSceneAxes(c)) return std::string(c.world) + "; the scene's own axes";
    return std::string(c.world) + "; its (x, y, z) is the scene's " + CoordinatesText(c.toScene);
}

}  // namespace kestrane
