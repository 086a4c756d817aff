#pragma once

// The named transformations of the ray tracer's standard include file, each built as the
// step it stands for, with the engine's own products wherever it composes statements.

#include <string>
#include <string_view>

#include "engine/state.h"
#include "scene/values.h"

namespace kestrane::scene {

struct NamedTransform {
    std::string_view name;
    // Each argument's kind: 'f' a float, 'v' a vector (a float or a 2-component vector
    // promoted), 'V' a vector of three components, whose .x, .y and .z the definition takes.
    std::string_view kinds;
    std::string_view arguments;  // as a message lists them: "(A, B, C)"
    // The step, or false with `why` set.
    bool (*build)(const Value* arguments, Matrix& step, State& scratch, std::string& why);
    bool matrix = false;  // defined as a matrix statement of its arguments' components
};

const NamedTransform* FindNamedTransform(std::string_view name);

// The unit vector perpendicular to a unit vector y: vcross(y, e) normalized, e being the
// axis of y's smallest component (z, then y, then x on a tie); <0, 0, 0> for a zero y.
Vector3 Perpendicular(const Vector3& y);

}  // namespace kestrane::scene
