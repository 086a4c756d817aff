#pragma once

// The values expressions take: a float, or a vector of two or three components.

#include <array>

#include "base/text_error.h"

namespace kestrane::scene {

// The double nearest π: `rotate <0, 0, 90>` then leaves a cosine residue of 6.1e-17.
inline constexpr double kPi = 3.141592653589793;

using Vector3 = std::array<double, 3>;

struct Value {
    int size = 1;  // 1 for a float, else the vector's components
    double v[3] = {0, 0, 0};
    Position at;  // the expression's first token

    bool vector() const { return size > 1; }
    Vector3 three() const { return {v[0], v[1], v[2]}; }
};

// A float stands for a vector of equal components; a 2-component vector gains z = 0.
inline void Promote(Value& value, int size) {
    if (value.size == 1) {
        for (int k = 1; k < size; ++k) value.v[k] = value.v[0];
    } else {
        for (int k = value.size; k < size; ++k) value.v[k] = 0;
    }
    if (size > value.size) value.size = size;
}

inline Value VectorValue(const Vector3& v, Position at) {
    Value value;
    value.size = 3;
    value.v[0] = v[0], value.v[1] = v[1], value.v[2] = v[2];
    value.at = at;
    return value;
}

}  // namespace kestrane::scene
