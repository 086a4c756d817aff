#include "scene/functions.h"

#include <cmath>

#include "engine/elementary.h"

namespace kestrane::scene {

namespace {

using Apply = bool (*)(const Value*, int, Value&, State&, std::string&);

template <double (*F)(double)>
bool OfOne(const Value* a, int, Value& r, State&, std::string&) {
    r.v[0] = F(a[0].v[0]);
    return true;
}

template <double (*F)(double, double)>
bool OfTwo(const Value* a, int, Value& r, State&, std::string&) {
    r.v[0] = F(a[0].v[0], a[1].v[0]);
    return true;
}

double Abs(double a) { return std::fabs(a); }
double Acos(double a) { return std::acos(a); }
double Acosh(double a) { return std::acosh(a); }
double Asin(double a) { return std::asin(a); }
double Asinh(double a) { return std::asinh(a); }
double Atan(double a) { return std::atan(a); }
double Atan2(double a, double b) { return std::atan2(a, b); }
double Atanh(double a) { return std::atanh(a); }
double Ceil(double a) { return std::ceil(a); }
double Cos(double a) { return std::cos(a); }
double Cosh(double a) { return std::cosh(a); }
double Degrees(double a) { return (a * 180) / kPi; }
double Exp(double a) { return std::exp(a); }
double Floor(double a) { return std::floor(a); }
double Int(double a) { return std::trunc(a); }
double Ln(double a) { return std::log(a); }
double Log10(double a) { return std::log10(a); }
double Pow(double a, double b) { return std::pow(a, b); }
double RadiansOf(double a) { return Radians(a); }
double Sin(double a) { return std::sin(a); }
double Sinh(double a) { return std::sinh(a); }
double Sqrt(double a) { return std::sqrt(a); }
double Tan(double a) { return std::tan(a); }
double Tanh(double a) { return std::tanh(a); }

// The remainder with the sign of a.
bool Mod(const Value* a, int, Value& r, State&, std::string& why) {
    if (a[1].v[0] == 0) {
        why = "'mod' by zero";
        return false;
    }
    r.v[0] = std::fmod(a[0].v[0], a[1].v[0]);
    return true;
}

template <bool Larger>
bool Extreme(const Value* a, int count, Value& r, State&, std::string&) {
    double e = a[0].v[0];
    for (int k = 1; k < count; ++k) {
        const double x = a[k].v[0];
        if (Larger ? x > e : x < e) e = x;
    }
    r.v[0] = e;
    return true;
}

bool VLength(const Value* a, int, Value& r, State&, std::string&) {
    r.v[0] = Length(a[0].three());
    return true;
}

bool VNormalize(const Value* a, int, Value& r, State&, std::string& why) {
    Vector3 unit;
    if (!Normalized(a[0].three(), unit)) {
        why = "'vnormalize' of a vector of length 0";
        return false;
    }
    r = VectorValue(unit, r.at);
    return true;
}

bool VDot(const Value* a, int, Value& r, State&, std::string&) {
    r.v[0] = Dot(a[0].three(), a[1].three());
    return true;
}

bool VCross(const Value* a, int, Value& r, State&, std::string&) {
    r = VectorValue(Cross(a[0].three(), a[1].three()), r.at);
    return true;
}

// V turned by rotate's own product: about X, then Y, then Z, by the degrees of R.
bool VRotate(const Value* a, int, Value& r, State& scratch, std::string& why) {
    scratch.CurrentMatrix = kIdentity;
    scratch.pass00 = Radians(a[1].v[0]);
    scratch.pass01 = Radians(a[1].v[1]);
    scratch.pass02 = Radians(a[1].v[2]);
    if (!std::isfinite(scratch.pass00) || !std::isfinite(scratch.pass01) || !std::isfinite(scratch.pass02)) {
        why = "an angle of 'vrotate' too large to turn into radians";
        return false;
    }
    ApplyRotate(scratch);
    r = VectorValue(TimesLinear(a[0].three(), scratch.CurrentMatrix), r.at);
    return true;
}

bool VAxisRotate(const Value* a, int, Value& r, State&, std::string& why) {
    Vector3 axis;
    if (!Normalized(a[1].three(), axis)) {
        why = "'vaxis_rotate' about an axis of length 0";
        return false;
    }
    r = VectorValue(AxisRotated(a[0].three(), axis, a[2].v[0]), r.at);
    return true;
}

constexpr Function kFunctions[] = {
    {"abs", "f", OfOne<Abs>},      {"acos", "f", OfOne<Acos>},
    {"acosh", "f", OfOne<Acosh>},  {"asin", "f", OfOne<Asin>},
    {"asinh", "f", OfOne<Asinh>},  {"atan", "f", OfOne<Atan>},
    {"atan2", "ff", OfTwo<Atan2>}, {"atanh", "f", OfOne<Atanh>},
    {"ceil", "f", OfOne<Ceil>},    {"cos", "f", OfOne<Cos>},
    {"cosh", "f", OfOne<Cosh>},    {"degrees", "f", OfOne<Degrees>},
    {"exp", "f", OfOne<Exp>},      {"floor", "f", OfOne<Floor>},
    {"int", "f", OfOne<Int>},      {"ln", "f", OfOne<Ln>},
    {"log", "f", OfOne<Log10>},    {"max", "f+", Extreme<true>},
    {"min", "f+", Extreme<false>}, {"mod", "ff", Mod},
    {"pow", "ff", OfTwo<Pow>},     {"radians", "f", OfOne<RadiansOf>},
    {"sin", "f", OfOne<Sin>},      {"sinh", "f", OfOne<Sinh>},
    {"sqrt", "f", OfOne<Sqrt>},    {"tan", "f", OfOne<Tan>},
    {"tanh", "f", OfOne<Tanh>},    {"vaxis_rotate", "vvf", VAxisRotate},
    {"vcross", "vv", VCross},      {"vdot", "vv", VDot},
    {"vlength", "v", VLength},     {"vnormalize", "v", VNormalize},
    {"vrotate", "vv", VRotate},
};

}  // namespace

const Function* FindFunction(std::string_view name) {
    for (const Function& f : kFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

double Dot(const Vector3& a, const Vector3& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

bool Normalized(const Vector3& v, Vector3& unit) {
    const double length = Length(v);
    if (!(length > 0) || !std::isfinite(length)) return false;
    unit = {v[0] / length, v[1] / length, v[2] / length};
    return true;
}

Vector3 TimesLinear(const Vector3& v, const Matrix& m) {
    Vector3 r;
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
    m[0] = {ax * ax * t + c, ax * ay * t + az * s, ax * az * t - ay * s, 0};
    m[1] = {ax * ay * t - az * s, ay * ay * t + c, ay * az * t + ax * s, 0};
    m[2] = {ax * az * t + ay * s, ay * az * t - ax * s, az * az * t + c, 0};
    return TimesLinear(v, m);
}

}  // namespace kestrane::scene
