#pragma once

// The functions expressions call, with the scene language's names and meanings, and the
// vector arithmetic they and the named transformations share.

#include <string>
#include <string_view>

#include "engine/state.h"
#include "scene/values.h"

namespace kestrane::scene {

struct Function {
    std::string_view name;
    // Each argument's kind: 'f' a float, 'v' a vector (a float or a 2-component vector
    // promoted to three components), 't' a transform; "f+" is one or more floats.
    std::string_view kinds;
    // The value, or false with `why` set for an argument outside the domain. A result
    // that is not finite is refused by the caller. The transforms are the 't' arguments'.
    bool (*apply)(const Value* arguments, int count, const Matrix* transforms, Value& result, State& scratch,
                  std::string& why);
};

// The function of that name, or null.
const Function* FindFunction(std::string_view name);

// The arithmetic in the order each is written: sums from the first component.
double Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
double Length(const Vector3& v);
// v divided by its length, or false for a vector of length 0. A vector whose length
// underflows or overflows is measured scaled by a power of two, so that it keeps its
// direction.
bool Normalized(const Vector3& v, Vector3& unit);
// The point v · M of a row vector on the linear part of M.
Vector3 TimesLinear(const Vector3& v, const Matrix& m);
// v turned about the unit `axis` by `degrees`, the sense of rotate's own turns (about X, y
// turns towards z).
Vector3 AxisRotated(const Vector3& v, const Vector3& axis, double degrees);
// Degrees in radians, (d · π) / 180, as rotate turns them.
inline double Radians(double degrees) { return (degrees * kPi) / 180; }

}  // namespace kestrane::scene
