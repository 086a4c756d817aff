#include "engine/axes_convention.h"

namespace kestrane {

namespace {

constexpr const AxesConvention* kConventions[] = {&kSceneAxes, &kZUpAxes, &kYUpAxes, &kCssAxes};

// x times ±1, exactly; a zero is left as it is, since its sign says nothing of a direction
// and a turned 0 would only show as "-0" in the exact texts.
double Signed(double x, int sign) { return sign < 0 && x != 0 ? -x : x; }

}  // namespace

bool IsSceneAxes(const AxesConvention& c) {
    return c.toScene.from == std::array{0, 1, 2} && c.toScene.sign == std::array{1, 1, 1};
}

std::span<const AxesConvention* const> AxesConventions() { return kConventions; }

const AxesConvention* FindAxesConvention(std::string_view name) {
    for (const AxesConvention* c : kConventions)
        if (name == c->name) return c;
    return nullptr;
}

SignedPermutation Inverse(const SignedPermutation& c) {
    SignedPermutation inverse{};
    for (int j = 0; j < 3; ++j) {
        inverse.from[c.from[j]] = j;
        inverse.sign[c.from[j]] = c.sign[j];
    }
    return inverse;
}

Vec3 Permuted(const Vec3& p, const SignedPermutation& c) {
    const double q[3] = {p.x, p.y, p.z};
    return {Signed(q[c.from[0]], c.sign[0]), Signed(q[c.from[1]], c.sign[1]), Signed(q[c.from[2]], c.sign[2])};
}

Matrix Conjugated(const Matrix& m, const SignedPermutation& c) {
    // (C⁻¹ · M · C)(a, b) = sign[a] · M(from[a], from[b]) · sign[b], the homogeneous
    // coordinate (index 3) neither moved nor turned.
    const int from[4] = {c.from[0], c.from[1], c.from[2], 3};
    const int sign[4] = {c.sign[0], c.sign[1], c.sign[2], 1};
    Matrix result{};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) result[a][b] = Signed(m[from[a]][from[b]], sign[a] * sign[b]);
    return result;
}

Matrix IntoScene(const Matrix& m, const AxesConvention& tool) { return Conjugated(m, tool.toScene); }

Matrix FromScene(const Matrix& m, const AxesConvention& tool) { return Conjugated(m, Inverse(tool.toScene)); }

}  // namespace kestrane
