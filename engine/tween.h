#pragma once

// The motion between two matrices that a tween writes: each end's linear part as a
// stretch S applied first, then a rotation R (L = S · R, the polar decomposition), with
// S and the translation going linearly and R turning from R_FROM about one fixed axis by
// the shortest arc (slerp); or, for a rigid relative motion, a screw: a turn about a fixed
// line in space while sliding along it. Points are row vectors, so M(c) = S(c) · R(c),
// then the translation. Nothing here allocates.

#include <array>

#include "engine/decomposition.h"
#include "engine/state.h"

namespace kestrane {

// Why there is no motion between two ends. Each is about one end (or both, for a mirror).
enum class TweenRefusal {
    kNone,
    kNotFinite,       // an element of the end is not finite
    kSingular,        // the end's linear part has no inverse (InverseOf refuses it)
    kMirrorMismatch,  // one end is mirrored (determinant < 0) and the other not
    kNotRigid,        // a screw: FROM⁻¹ · TO is not a rigid motion (the stretches differ)
};

struct TweenCheck {
    TweenRefusal refusal = TweenRefusal::kNone;
    bool atFrom = true;  // which end the refusal is about (kNotFinite, kSingular)
};

// The ends as a tween moves between them.
struct TweenPlan {
    Linear3 stretchFrom{}, stretchTo{};
    Linear3 rotationFrom{};
    AxisTurn turn;  // R_FROM⁻¹ · R_TO as one turn, angle in [0, π]
    std::array<double, 3> translationFrom{}, translationTo{};
};

// The polar factors of both ends, the turn between their rotations and their translations.
// A mirrored pair is taken as −I times a pair that is not: the stretch is −S, negative
// definite, so that it never passes through a singular matrix. At a half turn, where both
// ways round are equally short, the axis has its largest-magnitude component positive
// (the first of x, y, z on a tie).
TweenCheck PlanTween(const Matrix& from, const Matrix& to, TweenPlan& plan);

// The screw that carries FROM to TO after FROM: D = FROM⁻¹ · TO = translate −P, turn by
// `angle` about `axis`, translate P + slide · axis, with P the point of the screw's axis
// nearest the origin. Without a turn, the axis is the direction of the slide (x for none)
// and P is the origin.
struct ScrewPlan {
    std::array<double, 3> axis{1, 0, 0};
    double angle = 0;  // radians, in [0, π]
    std::array<double, 3> point{};
    double slide = 0;
};

// kNotRigid where the linear part of FROM⁻¹ · TO is not a rotation to 1e-10.
TweenCheck PlanScrew(const Matrix& from, const Matrix& to, ScrewPlan& plan);

}  // namespace kestrane
