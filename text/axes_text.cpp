#include "text/axes_text.h"

namespace kestrane {

std::string CoordinatesText(const SignedPermutation& c) {
    std::string text = "(";
    for (int j = 0; j < 3; ++j) {
        if (j > 0) text += ", ";
        if (c.sign[j] < 0) text += '-';
        text += "xyz"[c.from[j]];
    }
    return text + ")";
}

std::string AxesDescription(const AxesConvention& c) {
    const SignedPermutation& p = c.toScene;
    const bool same = p.from == std::array{0, 1, 2} && p.sign == std::array{1, 1, 1};
    if (same) return std::string(c.world) + "; the scene's own axes";
    return std::string(c.world) + "; its (x, y, z) is the scene's " + CoordinatesText(c.toScene);
}

}  // namespace kestrane
