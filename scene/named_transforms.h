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
    std::string_view kinds;      // each argument's kind: 'f' a float, 'v' a vector
    std::string_view arguments;  // as a message lists them: "(A, B, C)"
    // The step, or false with `why` set.
    bool (*build)(const Value* arguments, Matrix& step, State& scratch, std::string& why);
};

const NamedTransform* FindNamedTransform(std::string_view name);

// The unit vector perpendicular to a unit vector y: vcross(y, e) normalized, e being the
// axis of y's smallest component (z, then y, then x on a tie); <0, 0, 0> for a zero y.
Vector3 Perpendicular(const Vector3& y);

}  // namespace kestrane::scene
