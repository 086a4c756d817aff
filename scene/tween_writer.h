#pragma once

// A tween written as scene statements in `clock`: the motion of engine/tween.h from one
// matrix at one clock to another at a later one, as one text that goes into a scene file.

#include <string>

#include "engine/state.h"
#include "engine/tween.h"

namespace kestrane {

// The share of an end's row (the largest magnitude among its three elements) within
// which the text, read at that end's clock, gives each element of the row.
inline constexpr double kTweenRowShare = 1e-10;

struct TweenOptions {
    bool screw = false;
    double clockFrom = 0, clockTo = 1;  // the clocks of FROM and TO; they differ
};

// The text, or the refusal's reason (then `text` is empty).
struct TweenWriting {
    std::string text;
    std::string refusal;

    bool ok() const { return refusal.empty(); }
};

// The tween from `from` to `to`:
//   stretch    `scale V` where the stretch is diagonal at both ends (left out where it is
//              the identity at both), else `matrix < … >` with elements linear in clock
//   rotation   `rotate <…>` of R_FROM, then `Axis_Rotate_Trans(<axis>, angle*clock)`, or
//              `rotate angle*clock*x` (y, z) about a coordinate axis
//   then       `translate <a + b*clock, …>`
// With `screw`: transform { FROM } translate -P, the turn, translate P + <slide>*clock.
// A linear term is written `a + b*clock`, with (clock - A) for a range starting at A ≠ 0;
// each number has the fewest digits within a share of each end's rows, terms that vanish
// are left out, and three equal components are one float. Every text is read back at
// both clocks and is given only where both ends hold within kTweenRowShare; the share the
// numbers are rounded within is tightened until they do. `fromName` and `toName` name the
// ends in a refusal.
TweenWriting TweenStatements(const Matrix& from, const Matrix& to, const TweenOptions& options,
                             const char* fromName = "FROM", const char* toName = "TO");

// The refusal's reason, the ends named so.
std::string TweenRefusalText(const TweenCheck& check, const char* fromName, const char* toName);

}  // namespace kestrane
