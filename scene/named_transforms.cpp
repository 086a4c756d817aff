/*
 * Turns a named transformation's evaluated arguments into one 4x4 step matrix. A table row gives
 * the builder, which either writes the matrix rows straight from the arguments or composes engine
 * steps in the caller's scratch state. Composing builders set scratch.CurrentMatrix first, load
 * pass00 to pass02 just before the engine call that uses them, and end in Done, which hands the
 * product over only when it is finite. Points are row vectors, so the step composed first acts
 * first.
 */
#include "scene/named_transforms.h"

#include <cmath>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "engine/invert.h"
#include "scene/functions.h"

namespace kestrane::scene {

namespace {

// The matrix statement's step: rows a, b, c, d.
Matrix Rows(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d = {0, 0, 0}) {
    return {{{a[0], a[1], a[2], 0}, {b[0], b[1], b[2], 0}, {c[0], c[1], c[2], 0}, {d[0], d[1], d[2], 1}}};
}

// scratch.CurrentMatrix := scratch.CurrentMatrix · t.
void ComposeOnto(State& scratch, const Matrix& t) {
    scratch.StepMatrix = t;
    MatrixMultiply(scratch);
}

bool Unit(const Value& v, Vector3& unit, std::string_view what, std::string& why) {
    if (Normalized(v.three(), unit)) return true;
    why = std::string(what) + " of length 0 has no direction";
    return false;
}

bool Done(State& scratch, Matrix& step, std::string& why) {
    if (!IsFinite(scratch.CurrentMatrix)) {
        why = "the transformation is not finite";
        return false;
    }
    step = scratch.CurrentMatrix;
    return true;
}

bool Shear(const Value* a, Matrix& step, State&, std::string&) {
    step = Rows(a[0].three(), a[1].three(), a[2].three());
    return true;
}

bool MatrixOfRows(const Value* a, Matrix& step, State&, std::string&) {
    step = Rows(a[0].three(), a[1].three(), a[2].three(), a[3].three());
    return true;
}

// Rows: vaxis_rotate of x, of y, of z.
bool AxisRotation(const Vector3& axis, double degrees, Matrix& step, State& scratch, std::string& why) {
    // Row k is the image of axis k, because a row vector times the matrix sums the rows weighted
    // by its components.
    scratch.CurrentMatrix = Rows(AxisRotated({1, 0, 0}, axis, degrees), AxisRotated({0, 1, 0}, axis, degrees),
                                 AxisRotated({0, 0, 1}, axis, degrees));
    return Done(scratch, step, why);
}

bool AxisRotate(const Value* a, Matrix& step, State& scratch, std::string& why) {
    Vector3 axis;
    return Unit(a[0], axis, "an axis", why) && AxisRotation(axis, a[1].v[0], step, scratch, why);
}

// translate -P rotate R translate P.
bool RotateAround(const Value* a, Matrix& step, State& scratch, std::string& why) {
    const Value& r = a[0];
    const Value& p = a[1];
    scratch.CurrentMatrix = kIdentity;
    scratch.pass00 = -p.v[0], scratch.pass01 = -p.v[1], scratch.pass02 = -p.v[2];
    ApplyTranslate(scratch);
    scratch.pass00 = Radians(r.v[0]), scratch.pass01 = Radians(r.v[1]), scratch.pass02 = Radians(r.v[2]);
    // Tested here rather than left to Done, so that the message names the angle as the cause.
    if (!std::isfinite(scratch.pass00) || !std::isfinite(scratch.pass01) || !std::isfinite(scratch.pass02)) {
        why = "an angle too large to turn into radians";
        return false;
    }
    ApplyRotate(scratch);
    scratch.pass00 = p.v[0], scratch.pass01 = p.v[1], scratch.pass02 = p.v[2];
    ApplyTranslate(scratch);
    return Done(scratch, step, why);
}

bool PointAtStep(const Value& yAxis, Matrix& step, std::string& why) {
    Vector3 y;
    if (!Unit(yAxis, y, "an axis", why)) return false;
    const Vector3 x = Perpendicular(y);
    // The given axis is the middle row, so the y axis is carried onto it. For <0, 1, 0>, x is <1,
    // 0, 0> and the third row <0, 0, 1>: the identity.
    step = Rows(x, y, Cross(x, y));
    return true;
}

bool PointAt(const Value* a, Matrix& step, State&, std::string& why) { return PointAtStep(a[0], step, why); }

// transform { Point_At_Trans(AXIS) inverse } scale <1, AMOUNT, 1> Point_At_Trans(AXIS)
bool AxialScale(const Value* a, Matrix& step, State& scratch, std::string& why) {
    Matrix pointAt, inverse;
    if (!PointAtStep(a[0], pointAt, why)) return false;
    if (!InverseOf(pointAt, inverse) || !IsFinite(inverse)) {
        why = "'inverse' of a Point_At_Trans that cannot be inverted";
        return false;
    }
    if (a[1].v[0] == 0) {
        why = "scale by 0; a scene may not scale by zero";
        return false;
    }
    // The inverse carries AXIS onto y, the scale stretches y alone, and pointAt carries y back, so
    // lengths across the axis stay as they were.
    scratch.CurrentMatrix = kIdentity;
    ComposeOnto(scratch, inverse);
    scratch.pass00 = 1, scratch.pass01 = a[1].v[0], scratch.pass02 = 1;
    ApplyScale(scratch);
    ComposeOnto(scratch, pointAt);
    return Done(scratch, step, why);
}

bool Reorient(const Value* a, Matrix& step, State& scratch, std::string& why) {
    Vector3 x1, x2;
    if (!Unit(a[0], x1, "the first axis", why) || !Unit(a[1], x2, "the second axis", why)) return false;
    const Vector3 y = Cross(x1, x2);
    if (Length(y) > 0) {
        Vector3 yn, z1, z2;
        if (!Normalized(y, yn) || !Normalized(Cross(x1, yn), z1) || !Normalized(Cross(x2, yn), z2)) {
            why = "the axes are too nearly parallel to turn one into the other";
            return false;
        }
        scratch.CurrentMatrix = kIdentity;
        // The first matrix holds x1, yn and z1 as columns, which for perpendicular unit vectors is
        // the inverse of holding them as rows: it takes x1 to the x axis, and the second matrix
        // takes that on to x2. From <1, 0, 0> to <0, 1, 0>, yn is <0, 0, 1> and the result a
        // quarter turn about z.
        ComposeOnto(scratch, Rows({x1[0], yn[0], z1[0]}, {x1[1], yn[1], z1[1]}, {x1[2], yn[2], z1[2]}));
        ComposeOnto(scratch, Rows(x2, yn, z2));
        return Done(scratch, step, why);
    }
    if (x1 == x2) {
        step = kIdentity;
        return true;
    }
    // A half turn about an axis perpendicular to x2 reverses x2, which carries opposed axes onto
    // each other: from <1, 0, 0> to <-1, 0, 0> it turns about <0, 1, 0>.
    return AxisRotation(Perpendicular(x2), 180, step, scratch, why);
}

// Builders index their arguments without a count, so `kinds` needs one letter for each argument
// read: MatrixOfRows reads up to a[3] and has four.
constexpr NamedTransform kNamedTransforms[] = {
    {"Shear_Trans", "VVV", "(A, B, C)", Shear, true},
    {"Matrix_Trans", "VVVV", "(A, B, C, D)", MatrixOfRows, true},
    {"Axis_Rotate_Trans", "vf", "(AXIS, DEGREES)", AxisRotate},
    {"Rotate_Around_Trans", "vv", "(R, P)", RotateAround},
    {"Axial_Scale_Trans", "vf", "(AXIS, AMOUNT)", AxialScale},
    {"Point_At_Trans", "v", "(YAXIS)", PointAt},
    {"Reorient_Trans", "vv", "(AXIS1, AXIS2)", Reorient},
};

}  // namespace

const NamedTransform* FindNamedTransform(std::string_view name) {
    for (const NamedTransform& t : kNamedTransforms)
        if (t.name == name) return &t;
    return nullptr;
}

Vector3 Perpendicular(const Vector3& y) {
    if (y[0] == 0 && y[1] == 0 && y[2] == 0) return {0, 0, 0};
    const double ax = std::fabs(y[0]), ay = std::fabs(y[1]), az = std::fabs(y[2]);
    Vector3 e = {1, 0, 0};
    // For a unit y the smallest component is at most about 0.577, which keeps the cross product at
    // least about 0.816 long. For <0.6, 0, 0.8>, e is <0, 1, 0> and the result <-0.8, 0, 0.6>.
    if (az <= ax && az <= ay) {
        e = {0, 0, 1};
    } else if (ay <= ax) {
        e = {0, 1, 0};
    }
    Vector3 unit = {0, 0, 0};
    Normalized(Cross(y, e), unit);
    return unit;
}

}  // namespace kestrane::scene
