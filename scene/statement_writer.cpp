#include "scene/statement_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/composition.h"
#include "scene/statement_reader.h"

namespace kestrane {

namespace {

using Linear = std::array<std::array<double, 3>, 3>;

// A text is accepted when reading it back gives every element within this much of its
// row's size (the row's largest element): a hundredth of what the writer promises (1e-10),
// so that the promise holds with margin. Relative to the row, a matrix of any size keeps its
// rotation to the accuracy a matrix of size 1 has; a row of zeros must read back exactly.
constexpr double kTolerance = 1e-12;

// The reader turns degrees into radians with the double nearest π.
constexpr double kPi = std::numbers::pi;

constexpr const char* kIdentityText = "// identity: no transformation";

// The largest magnitude among the three elements of each of the four rows.
using RowSizes = std::array<double, 4>;

RowSizes SizesOf(const Matrix& m) {
    RowSizes size{};
    for (int i = 0; i < 4; ++i)
        size[i] = std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
    return size;
}

// How far `value` lies from an element of a row of size `size`, in the measure of kTolerance.
double Deviation(double value, double target, double size) {
    if (value == target) return 0;
    return size > 0 ? std::fabs(value - target) / size : std::numeric_limits<double>::infinity();
}

double LinearDeviation(const Linear& l, const Matrix& m) {
    const RowSizes size = SizesOf(m);
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d = std::fmax(d, Deviation(l[i][j], m[i][j], size[i]));
    return d;
}

double MatrixDeviation(const Matrix& a, const Matrix& m) {
    const RowSizes size = SizesOf(m);
    double d = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) d = std::fmax(d, Deviation(a[i][j], m[i][j], size[i]));
    return d;
}

// l := l · (the plane rotation by `radians` in the plane (p, q)), with the signs of the
// engine's Rotate: (p, p) and (q, q) the cosine, (p, q) the sine, (q, p) its negation.
void TurnPlane(Linear& l, double radians, int p, int q) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    for (auto& row : l) {
        const double xp = row[p], xq = row[q];
        row[p] = xp * c - xq * s;
        row[q] = xp * s + xq * c;
    }
}

// The linear part `scale <s> rotate <degrees>` reads back as: diag(s) · Rx · Ry · Rz.
Linear ScaleThenRotate(const std::array<double, 6>& v) {
    Linear l = {{{v[0], 0, 0}, {0, v[1], 0}, {0, 0, v[2]}}};
    TurnPlane(l, (v[3] * kPi) / 180, 1, 2);
    TurnPlane(l, (v[4] * kPi) / 180, 2, 0);
    TurnPlane(l, (v[5] * kPi) / 180, 0, 1);
    return l;
}

// The shortest text of x (std::to_chars: plain or exponent form, whichever is shorter),
// the exponent without "+" or leading zeros ("1e20", "1e-7"), -0 as "0".
std::string CompactText(double x) {
    if (x == 0) return "0";
    char digits[64];
    std::string text(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    const bool negative = text[e + 1] == '-';
    const std::size_t first = text.find_first_not_of("+-0", e + 1);
    if (first == std::string::npos) return text.substr(0, e);  // an exponent of 0
    return text.substr(0, e) + (negative ? "e-" : "e") + text.substr(first);
}

// x rounded to `digits` significant digits, as CompactText writes it.
std::string DigitsText(double x, int digits) {
    if (x == 0 || !std::isfinite(x)) return CompactText(x);
    char rounded[64];
    const char* end =
        std::to_chars(rounded, rounded + sizeof rounded, x, std::chars_format::scientific, digits - 1).ptr;
    double value = 0;
    std::from_chars(rounded, end, value);
    return CompactText(value);
}

double ValueOf(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The text of x with the fewest significant digits whose value `accepts` (0 first, when
// `zero` allows it); x's own digits when no shorter one is accepted.
template <class Accepts>
std::string FewestDigits(double x, bool zero, Accepts&& accepts) {
    if (zero && accepts(0.0)) return "0";
    for (int digits = 1; digits < 17; ++digits) {
        std::string text = DigitsText(x, digits);
        if (accepts(ValueOf(text))) return text;
    }
    return CompactText(x);
}

// A float for three equal components ("scale 2"), else the vector.
std::string VectorText(const std::array<std::string, 3>& c) {
    if (c[0] == c[1] && c[1] == c[2]) return c[0];
    return "<" + c[0] + ", " + c[1] + ", " + c[2] + ">";
}

bool AllAre(const std::array<std::string, 3>& c, const char* text) {
    return c[0] == text && c[1] == text && c[2] == text;
}

// Angles in degrees, in (-180, 180].
double Degrees(double radians) {
    double d = (radians * 180) / kPi;
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

// One way of writing the linear part as scale <s> rotate <a, b, c>.
struct Decomposition {
    std::array<double, 6> v;  // three scale factors, three angles in degrees
};

// The X→Y→Z angles of the rotation r = Rx(a) · Ry(b) · Rz(c), whose elements are
//   r02 = -sin b,  r01 / r00 = tan c,  r12 / r22 = tan a  (when cos b ≠ 0).
// Both solutions, and near b = ±90° (where X and Z turn about the same axis and only
// a ∓ c is fixed) also the one with c = 0.
void AnglesOf(const Linear& r, const std::array<double, 3>& s, std::vector<Decomposition>& out) {
    const double cosB = std::hypot(r[0][0], r[0][1]);
    const double a = std::atan2(r[1][2], r[2][2]);
    const double b = std::atan2(-r[0][2], cosB);
    const double c = std::atan2(r[0][1], r[0][0]);
    out.push_back({{s[0], s[1], s[2], Degrees(a), Degrees(b), Degrees(c)}});
    out.push_back({{s[0], s[1], s[2], Degrees(a + kPi), Degrees(kPi - b), Degrees(c + kPi)}});
    if (cosB < 1e-6) {
        // With c = 0: r11 = cos a, r21 = -sin a.
        out.push_back({{s[0], s[1], s[2], Degrees(std::atan2(-r[2][1], r[1][1])), Degrees(b), 0}});
    }
}

// Every way of writing the linear part as a scale and a rotation: each choice of signs of
// the scale factors (the fewest negative ones first, then x before y before z), each with
// its angles. Those that are not a rotation fail the check later.
std::vector<Decomposition> Decompositions(const Matrix& m) {
    std::vector<Decomposition> out;
    double length[3];
    for (int i = 0; i < 3; ++i) {
        length[i] = std::hypot(m[i][0], m[i][1], m[i][2]);
        if (!(length[i] > 0) || !std::isfinite(length[i])) return out;  // no scale by 0
    }
    static constexpr int kSigns[8][3] = {{1, 1, 1},   {-1, 1, 1},  {1, -1, 1},  {1, 1, -1},
                                         {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    for (const auto& sign : kSigns) {
        const std::array<double, 3> s = {sign[0] * length[0], sign[1] * length[1], sign[2] * length[2]};
        Linear r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = m[i][j] / s[i];
        AnglesOf(r, s, out);
    }
    return out;
}

// The statements of one decomposition with each number cut to the fewest digits that keep
// the linear part within kTolerance, or "" when even all digits do not.
std::string WordsText(const Decomposition& d, const Matrix& m, const std::array<std::string, 3>& translation) {
    const double exact = LinearDeviation(ScaleThenRotate(d.v), m);
    if (!(exact <= kTolerance)) return "";
    // Each of the six numbers may spend a sixth of what is left; to first order the
    // deviations add, and the whole is checked below.
    const double share = (kTolerance - exact) / 6;
    std::array<std::string, 6> text;
    std::array<double, 6> cut = d.v;
    for (int k = 0; k < 6; ++k) {
        // A scale factor of 0 does not read.
        text[k] = FewestDigits(d.v[k], k >= 3, [&](double value) {
            std::array<double, 6> w = d.v;
            w[k] = value;
            return LinearDeviation(ScaleThenRotate(w), m) - exact <= share;
        });
        if (k >= 3 && text[k] == "-180") text[k] = "180";
        cut[k] = ValueOf(text[k]);
    }
    if (!(LinearDeviation(ScaleThenRotate(cut), m) <= kTolerance))
        for (int k = 0; k < 6; ++k) text[k] = CompactText(d.v[k]);

    const std::array<std::string, 3> scale = {text[0], text[1], text[2]};
    const std::array<std::string, 3> angles = {text[3], text[4], text[5]};
    std::string out;
    const auto add = [&](const char* word, const std::array<std::string, 3>& c) {
        if (!out.empty()) out += ' ';
        out += word;
        out += ' ';
        out += VectorText(c);
    };
    if (!AllAre(scale, "1")) add("scale", scale);
    if (!AllAre(angles, "0")) add("rotate", angles);
    if (!AllAre(translation, "0")) add("translate", translation);
    return out.empty() ? kIdentityText : out;
}

// Each element on its own to the fewest digits within kTolerance of its row's size.
std::string ElementText(double x, double size) {
    return FewestDigits(x, true, [&](double value) { return Deviation(value, x, size) <= kTolerance; });
}

std::string MatrixStatement(const Matrix& m) {
    const RowSizes size = SizesOf(m);
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            text += ElementText(m[i][j], size[i]);
            text += i == 3 && j == 2 ? ">" : ", ";
        }
    return text;
}

bool ReadsBack(const std::string& text, const Matrix& m) {
    const StatementReading reading = ReadStatements(text);
    return reading.ok() && MatrixDeviation(reading.step, m) <= kTolerance;
}

}  // namespace

std::string StatementText(const Matrix& m) {
    if (!IsFinite(m)) return MatrixStatement(m);  // it does not read; nothing else would either
    if (MatrixDeviation(kIdentity, m) <= kTolerance) return kIdentityText;
    // The translation is row 3 of what the statements read back as, element by element.
    const double shift = SizesOf(m)[3];
    const std::array<std::string, 3> translation = {ElementText(m[3][0], shift), ElementText(m[3][1], shift),
                                                    ElementText(m[3][2], shift)};
    std::vector<std::string> candidates;
    for (const Decomposition& d : Decompositions(m)) {
        std::string text = WordsText(d, m, translation);
        if (!text.empty()) candidates.push_back(std::move(text));
    }
    // The shortest first; among equally short ones, the first found (see Decompositions).
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    for (const std::string& text : candidates)
        if (ReadsBack(text, m)) return text;
    return MatrixStatement(m);
}

}  // namespace kestrane
