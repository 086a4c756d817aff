/*
 * Implements the scene language's built-in functions and the vector arithmetic beneath them.
 * FindFunction finds a name in a constant table, whose entry gives the argument kinds and a
 * function pointer for the caller to run. The entries share one signature: they write the value to
 * r and return true, or set why and return false. They read their arguments by fixed position
 * without checking them, so the arguments must already match the entry's kinds. Nothing is kept
 * between calls; vrotate alone uses the State it is given, as working space.
 */
#include "scene/functions.h"

#include <cmath>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "engine/invert.h"
#include "engine/point.h"

namespace kestrane::scene {

namespace {

using Apply = bool (*)(const Value*, int, const Matrix*, Value&, State&, std::string&);

// Wraps a plain function of one number as a table entry. Only v[0] of r is written, and a NaN or
// infinity goes out as a success, left to the caller's check of the result.
template <double (*F)(double)>
bool OfOne(const Value* a, int, const Matrix*, Value& r, State&, std::string&) {
    r.v[0] = F(a[0].v[0]);
    return true;
}

template <double (*F)(double, double)>
bool OfTwo(const Value* a, int, const Matrix*, Value& r, State&, std::string&) {
    r.v[0] = F(a[0].v[0], a[1].v[0]);
    return true;
}

// These wrappers give each overloaded library function a single double(double) form that can serve
// as a template argument.
double Abs(double a) { return std::fabs(a); }
// The ray tracer takes an argument outside [-1, 1] at the nearest end: acos(2) is 0.
double Clamped(double a) { return a < -1 ? -1 : a > 1 ? 1 : a; }
double Acos(double a) { return std::acos(Clamped(a)); }
// Not clamped, unlike acos and asin: acosh(0.5) is NaN, and the caller refuses it as not finite.
double Acosh(double a) { return std::acosh(a); }
double Asin(double a) { return std::asin(Clamped(a)); }
double Asinh(double a) { return std::asinh(a); }
double Atan(double a) { return std::atan(a); }
double Atanh(double a) { return std::atanh(a); }
double Ceil(double a) { return std::ceil(a); }
double Cos(double a) { return std::cos(a); }
double Cosh(double a) { return std::cosh(a); }
double Degrees(double a) { return (a * 180) / kPi; }
double Exp(double a) { return std::exp(a); }
double Floor(double a) { return std::floor(a); }
double Ln(double a) { return std::log(a); }
double Log10(double a) { return std::log10(a); }
// Forwards to the shared Radians, so 'radians' rounds exactly as the angles of vrotate and
// vaxis_rotate do.
double RadiansOf(double a) { return Radians(a); }
double Sin(double a) { return std::sin(a); }
double Sinh(double a) { return std::sinh(a); }
double Sqrt(double a) { return std::sqrt(a); }
double Tan(double a) { return std::tan(a); }
double Tanh(double a) { return std::tanh(a); }

// Of (0, 0) the ray tracer has no value: a domain error there.
template <double (*F)(double, double)>
bool NotOfZeros(const Value* a, int, const Matrix*, Value& r, State&, std::string& why, const char* name) {
    // Tested first because the library gives finite answers here, such as pow(0, 0) = 1, which
    // would pass as values. A negative zero compares equal to 0 and is refused too.
    if (a[0].v[0] == 0 && a[1].v[0] == 0) {
        why = std::string("'") + name + "' of (0, 0) has no value";
        return false;
    }
    r.v[0] = F(a[0].v[0], a[1].v[0]);
    return true;
}

double Atan2Of(double a, double b) { return std::atan2(a, b); }
double PowOf(double a, double b) { return std::pow(a, b); }

bool Atan2(const Value* a, int count, const Matrix* t, Value& r, State& s, std::string& why) {
    return NotOfZeros<Atan2Of>(a, count, t, r, s, why, "atan2");
}

bool Pow(const Value* a, int count, const Matrix* t, Value& r, State& s, std::string& why) {
    return NotOfZeros<PowOf>(a, count, t, r, s, why, "pow");
}

// Truncated toward zero, within a 32-bit integer: beyond it the ray tracer's value is undefined.
bool Int(const Value* a, int, const Matrix*, Value& r, State&, std::string& why) {
    const double t = std::trunc(a[0].v[0]);
    // Negated so that NaN, which fails both comparisons, is refused as well. The range applies
    // after truncation: 2147483647.5 becomes 2147483647 and passes.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) {
        why = "'int' of a value outside ±2^31";
        return false;
    }
    r.v[0] = t;
    return true;
}

// The remainder with the sign of a.
bool Mod(const Value* a, int, const Matrix*, Value& r, State&, std::string& why) {
    if (a[1].v[0] == 0) {
        why = "'mod' by zero";
        return false;
    }
    // For example, -7 and 3 give -1, while 7 and -3 give 1.
    r.v[0] = std::fmod(a[0].v[0], a[1].v[0]);
    return true;
}

// Serves both max and min. It reads a[0] unconditionally, so count must be at least 1, as the
// kinds "f+" require. For max of 2, 5, 3, e goes from 2 to 5 and stays there.
template <bool Larger>
bool Extreme(const Value* a, int count, const Matrix*, Value& r, State&, std::string&) {
    double e = a[0].v[0];
    for (int k = 1; k < count; ++k) {
        const double x = a[k].v[0];
        if (Larger ? x > e : x < e) e = x;
    }
    r.v[0] = e;
    return true;
}

bool VLength(const Value* a, int, const Matrix*, Value& r, State&, std::string&) {
    r.v[0] = Length(a[0].three());
    return true;
}

// Of <0, 0, 0>, <0, 0, 0>, as the ray tracer gives it.
bool VNormalize(const Value* a, int, const Matrix*, Value& r, State&, std::string&) {
    // Normalized leaves unit untouched when it fails, so this zero is the answer then and its
    // return value can be ignored.
    Vector3 unit = {0, 0, 0};
    Normalized(a[0].three(), unit);
    r = VectorValue(unit, r.at);
    return true;
}

// V as a point moved by T, or by T's inverse.
bool VTransform(const Value* a, int, const Matrix* t, Value& r, State&, std::string&) {
    // Transforms are counted apart from the other arguments: the second argument of vtransform is
    // the first transform, t[0].
    const Vec3 p = MapPoint(t[0], {a[0].v[0], a[0].v[1], a[0].v[2]});
    r = VectorValue({p.x, p.y, p.z}, r.at);
    return true;
}

bool VInvTransform(const Value* a, int, const Matrix* t, Value& r, State&, std::string& why) {
    Matrix inverse;
    // The inverse is examined only once InverseOf has succeeded, and is still refused if an
    // element of it is not finite.
    if (!InverseOf(t[0], inverse) || !IsFinite(inverse)) {
        why = "'vinv_transform' of a transform that cannot be inverted";
        return false;
    }
    const Vec3 p = MapPoint(inverse, {a[0].v[0], a[0].v[1], a[0].v[2]});
    r = VectorValue({p.x, p.y, p.z}, r.at);
    return true;
}

bool VDot(const Value* a, int, const Matrix*, Value& r, State&, std::string&) {
    r.v[0] = Dot(a[0].three(), a[1].three());
    return true;
}

bool VCross(const Value* a, int, const Matrix*, Value& r, State&, std::string&) {
    r = VectorValue(Cross(a[0].three(), a[1].three()), r.at);
    return true;
}

// V turned by rotate's own product: about X, then Y, then Z, by the degrees of R.
bool VRotate(const Value* a, int, const Matrix*, Value& r, State& scratch, std::string& why) {
    // Reset so that the rotation read back below does not depend on what scratch held. The three
    // angles are handed to ApplyRotate in pass00 to pass02.
    scratch.CurrentMatrix = kIdentity;
    scratch.pass00 = Radians(a[1].v[0]);
    scratch.pass01 = Radians(a[1].v[1]);
    scratch.pass02 = Radians(a[1].v[2]);
    // Radians multiplies by π before dividing by 180, so a finite angle such as 1e308 degrees
    // overflows to infinity.
    if (!std::isfinite(scratch.pass00) || !std::isfinite(scratch.pass01) || !std::isfinite(scratch.pass02)) {
        why = "an angle of 'vrotate' too large to turn into radians";
        return false;
    }
    ApplyRotate(scratch);
    r = VectorValue(TimesLinear(a[0].three(), scratch.CurrentMatrix), r.at);
    return true;
}

bool VAxisRotate(const Value* a, int, const Matrix*, Value& r, State&, std::string& why) {
    Vector3 axis;
    // AxisRotated needs a unit axis, so an axis of any other length is scaled here first.
    if (!Normalized(a[1].three(), axis)) {
        why = "'vaxis_rotate' about an axis of length 0";
        return false;
    }
    r = VectorValue(AxisRotated(a[0].three(), axis, a[2].v[0]), r.at);
    return true;
}

// Each kinds string must agree with the positions its function reads, since the function does not
// check count.
constexpr Function kFunctions[] = {
    {"abs", "f", OfOne<Abs>},
    {"acos", "f", OfOne<Acos>},
    {"acosh", "f", OfOne<Acosh>},
    {"asin", "f", OfOne<Asin>},
    {"asinh", "f", OfOne<Asinh>},
    {"atan", "f", OfOne<Atan>},
    {"atan2", "ff", Atan2},
    {"atanh", "f", OfOne<Atanh>},
    {"ceil", "f", OfOne<Ceil>},
    {"cos", "f", OfOne<Cos>},
    {"cosh", "f", OfOne<Cosh>},
    {"degrees", "f", OfOne<Degrees>},
    {"exp", "f", OfOne<Exp>},
    {"floor", "f", OfOne<Floor>},
    {"int", "f", Int},
    {"ln", "f", OfOne<Ln>},
    {"log", "f", OfOne<Log10>},
    {"max", "f+", Extreme<true>},
    {"min", "f+", Extreme<false>},
    {"mod", "ff", Mod},
    {"pow", "ff", Pow},
    {"radians", "f", OfOne<RadiansOf>},
    {"sin", "f", OfOne<Sin>},
    {"sinh", "f", OfOne<Sinh>},
    {"sqrt", "f", OfOne<Sqrt>},
    {"tan", "f", OfOne<Tan>},
    {"tanh", "f", OfOne<Tanh>},
    {"vaxis_rotate", "vvf", VAxisRotate},
    {"vcross", "vv", VCross},
    {"vdot", "vv", VDot},
    {"vlength", "v", VLength},
    {"vnormalize", "v", VNormalize},
    {"vrotate", "vv", VRotate},
    {"vtransform", "vt", VTransform},
    {"vinv_transform", "vt", VInvTransform},
};

}  // namespace

// The pointer refers to the constant table, so it stays valid and the caller does not own it.
// Names must match exactly, including case.
const Function* FindFunction(std::string_view name) {
    for (const Function& f : kFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

double Dot(const Vector3& a, const Vector3& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The squares can overflow or vanish: a component of 1e200 gives infinity and one of 1e-200 gives
// 0. Normalized works around both; vlength passes them on.
double Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

bool Normalized(const Vector3& v, Vector3& unit) {
    const double length = Length(v);
    if (length > 0 && std::isfinite(length)) {
        unit = {v[0] / length, v[1] / length, v[2] / length};
        return true;
    }
    // Too short or too long to measure as it is: scaled exactly, by a power of two that
    // brings its largest component near 1.
    double largest = 0;
    for (const double c : v) {
        // Checked before fmax, which would drop a NaN and hide it. A vector with such a component
        // has no direction to keep.
        if (!std::isfinite(c)) return false;
        largest = std::fmax(largest, std::fabs(c));
    }
    if (largest == 0) return false;
    int exponent = 0;
    // frexp gives the exponent that puts largest / 2^exponent in [0.5, 1). For <1e200, 0, 0> it is
    // 665: the scaled component is about 0.65, its square is an ordinary number, and the division
    // gives <1, 0, 0>.
    std::frexp(largest, &exponent);
    const Vector3 scaled = {std::ldexp(v[0], -exponent), std::ldexp(v[1], -exponent), std::ldexp(v[2], -exponent)};
    const double l = Length(scaled);
    unit = {scaled[0] / l, scaled[1] / l, scaled[2] / l};
    return true;
}

Vector3 TimesLinear(const Vector3& v, const Matrix& m) {
    Vector3 r;
    // Column j of m gives component j. The fourth row and column are not read, so a translation
    // has no effect.
    for (int j = 0; j < 3; ++j) r[j] = (v[0] * m[0][j] + v[1] * m[1][j]) + v[2] * m[2][j];
    return r;
}

// Rodrigues' turn: v cos θ + (a × v) sin θ + a (a · v)(1 − cos θ), built as the matrix of
// the turned axes so that every vector turns by the same products.
Vector3 AxisRotated(const Vector3& v, const Vector3& axis, double degrees) {
    const double angle = Radians(degrees);
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double ax = axis[0], ay = axis[1], az = axis[2];
    Matrix m = kIdentity;
    // Row i is where axis i ends up. About X by 90 degrees, c is about 0, s = 1 and t about 1, so
    // m[1] is about {0, 0, 1} and m[2] about {0, -1, 0}. An axis that is not of unit length would
    // stretch the result as well as turn it.
    m[0] = {ax * ax * t + c, ax * ay * t + az * s, ax * az * t - ay * s, 0};
    m[1] = {ax * ay * t - az * s, ay * ay * t + c, ay * az * t + ax * s, 0};
    m[2] = {ax * az * t + ay * s, ay * az * t - ax * s, az * az * t + c, 0};
    return TimesLinear(v, m);
}

}  // namespace kestrane::scene
