#include "scene/statement_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/composition.h"
#include "engine/decomposition.h"
#include "scene/decimals.h"
#include "scene/linear_fit.h"

namespace kestrane {

namespace {

using scene::Decimal;
using scene::Order;
using scene::Writing;

constexpr const char* kIdentityText = "// identity: no transformation";

double RowSize(const Matrix& m, int i) {
    return std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
}

// An element on its own to the fewest digits within its bound.
Decimal ElementDecimal(double x, double bound) {
    const Decimal d = scene::FewestDigitsWithin(x, x - bound, x + bound, true);
    return std::fabs(d.value - x) <= bound ? d : scene::ExactDecimal(x);
}

// A vector of three equal components is written as one float.
bool Uniform(const std::array<Decimal, 3>& c) { return c[0] == c[1] && c[1] == c[2]; }

char* WriteVector(char* out, const std::array<Decimal, 3>& c) {
    if (Uniform(c)) return scene::WriteText(out, c[0]);
    *out++ = '<';
    for (int k = 0; k < 3; ++k) {
        if (k > 0) *out++ = ',', *out++ = ' ';
        out = scene::WriteText(out, c[k]);
    }
    *out++ = '>';
    return out;
}

void AppendVector(std::string& out, const std::array<Decimal, 3>& c) {
    char text[2 + 3 * (scene::kLongestText + 2)];
    out.append(text, WriteVector(text, c));
}

scene::Weight VectorWeight(const std::array<Decimal, 3>& c) {
    scene::Weight w[3];
    for (int k = 0; k < 3; ++k) scene::Measure(c[k], w[k].digits, w[k].length);
    if (Uniform(c)) return w[0];
    return {w[0].digits + w[1].digits + w[2].digits, 2 + w[0].length + 2 + w[1].length + 2 + w[2].length};
}

// The matrix statement's elements and weight, or nothing once its digits pass `most`; the
// translation's elements are those given. Digits only add up, so the elements may be
// weighed in any order: the translation's, known already, first.
bool MatrixElements(const Matrix& m, const ElementTolerance& t, int most, const std::array<Decimal, 3>& translation,
                    std::array<Decimal, 12>& elements, scene::Weight& weight) {
    // At least their digits up to a cap each, a cheaper look first: eight (few elements then
    // pass the writing to beat), or more where that has more than twelve times as many, so
    // that twelve elements at the cap still pass it. The translation's digits are known. A
    // look at an element whose bound is below 10^-13 of it could count more digits than it
    // has: the look's quotients by powers of ten round by more than such a bound (1e11
    // within 1e-6 looked like two digits), so such an element counts as one, which any has.
    const int cap = std::max(8, std::min(most / 12 + 1, 17));
    int least = 12 * cap > most ? 0 : most + 1;  // where it cannot tell, no look
    for (int step = 0; step < 12 && least <= most; ++step) {
        const int k = (step + 9) % 12;  // the translation, known already, first
        const double x = m[k / 3][k % 3], b = t.bound[k / 3][k % 3];
        least += k >= 9                         ? std::min(scene::SignificantDigits(translation[k - 9]), cap)
                 : !(b >= 1e-13 * std::fabs(x)) ? 1
                                                : scene::DigitsWithin(x, x - b, x + b, cap - 1);
    }
    if (least > most && 12 * cap > most) return false;
    weight = {0, 8 + 11 * 2 + 1};  // "matrix <", the ", " between, ">"
    for (int step = 0; step < 12; ++step) {
        const int k = (step + 9) % 12;
        elements[k] = k >= 9 ? translation[k - 9] : ElementDecimal(m[k / 3][k % 3], t.bound[k / 3][k % 3]);
        int digits, length;
        scene::Measure(elements[k], digits, length);
        weight.digits += digits, weight.length += length;
        if (weight.digits > most) return false;
    }
    return true;
}

// Every element as std::to_chars writes it ("inf", "nan" among them): a text that does not
// read, for a matrix no statements give.
std::string NonFiniteStatement(const Matrix& m) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i + j > 0) text += ", ";
            if (std::isfinite(m[i][j])) {
                scene::AppendText(text, scene::ExactDecimal(m[i][j]));
            } else {
                char digits[32];
                text.append(digits, std::to_chars(digits, digits + sizeof digits, m[i][j]).ptr);
            }
        }
    return text + ">";
}

}  // namespace

ElementTolerance RowTolerance(const Matrix& m) {
    ElementTolerance t;
    for (int i = 0; i < 4; ++i) {
        const double bound = kRowShare * RowSize(m, i);
        t.bound[i] = {bound, bound, bound};
    }
    return t;
}

ElementTolerance PrintedTolerance(const Matrix& m, double precision) {
    ElementTolerance t = RowTolerance(m);
    for (auto& row : t.bound)
        for (double& b : row) b += precision;
    return t;
}

ElementTolerance UniformTolerance(double bound) {
    ElementTolerance t;
    for (auto& row : t.bound) row = {bound, bound, bound};
    return t;
}

bool ReadsBackWithin(const Matrix& read, const Matrix& m, const ElementTolerance& tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(read[i][j] - m[i][j]) <= tolerance.bound[i][j])) return false;
    return true;
}

std::string StatementText(const Matrix& m) { return StatementText(m, RowTolerance(m)); }

std::string StatementText(const Matrix& m, const ElementTolerance& tolerance) {
    if (!IsFinite(m)) return NonFiniteStatement(m);  // it does not read; nothing else would either
    ElementTolerance t = tolerance;
    for (auto& row : t.bound)
        for (double& b : row)
            if (!(b >= 0)) b = 0;
    if (ReadsBackWithin(kIdentity, m, t)) return kIdentityText;

    // The translation is row 3 of what the statements read back as, element by element.
    const std::array<Decimal, 3> translation = {ElementDecimal(m[3][0], t.bound[3][0]),
                                                ElementDecimal(m[3][1], t.bound[3][1]),
                                                ElementDecimal(m[3][2], t.bound[3][2])};
    const bool moves = !(Uniform(translation) && translation[0] == Decimal{});
    // A linear part within its bound of the identity needs no statement.
    Matrix still = m;
    for (int j = 0; j < 3; ++j) still[3][j] = 0;
    if (ReadsBackWithin(kIdentity, still, t)) {
        std::string text = "translate ";
        AppendVector(text, translation);
        return text;
    }
    Linear3 bound;
    for (int i = 0; i < 3; ++i) bound[i] = t.bound[i];
    scene::LinearFit fit(LinearPart(m), bound);

    // The lightest writing of the linear part, with the translation's weight; among equally
    // light ones the first offered.
    std::optional<Writing> best;
    scene::Weight lightest;
    const scene::Weight shift = moves ? VectorWeight(translation) : scene::Weight{};
    scene::Weight found;  // the weight of each writing offered, from the search
    const auto offer = [&](const std::optional<Writing>& w) {
        if (!w) return;
        scene::Weight weight = found;
        if (moves) weight = {weight.digits + shift.digits, weight.length + (weight.length > 0) + 10 + shift.length};
        if (!best || scene::Lighter(weight, lightest)) best = w, lightest = weight;
    };
    const std::optional<Writing> scaleRotate = fit.Best(Order::ScaleRotate, scene::LinearFit::kAnyLook, &found);
    offer(scaleRotate);
    // A uniform scale writes the same in both orders.
    const auto& n = scaleRotate ? scaleRotate->number : std::array<Decimal, 9>{};
    std::optional<Writing> rotateScale;
    if (!scaleRotate || !(n[0] == n[1] && n[1] == n[2])) {
        rotateScale = fit.Best(Order::RotateScale, scene::LinearFit::kAnyLook, &found);
        offer(rotateScale);
    }
    // A scale between two rotations where neither order with one writes the linear part,
    // or where its angles may be rounder than theirs: a rotation that is a quarter turn
    // of axes after a scale, rotate <90, 0, 90>, is also a scale after some other rotation.
    // Not for factors all of one size, where it would only split one rotation in two.
    const auto size = [&](int k) { return std::fabs(n[k].value); };
    if (!scaleRotate && !rotateScale) {
        offer(fit.Best(Order::RotateScaleRotate, scene::LinearFit::kAnyLook, &found));
    } else if (!(scaleRotate && size(0) == size(1) && size(1) == size(2))) {
        // Three angles of at most two digits each are as round as six can be; three of at
        // most three digits each are whole degrees or so already.
        const bool round = (scaleRotate && scene::LinearFit::RoundAngles(*scaleRotate)) ||
                           (rotateScale && scene::LinearFit::RoundAngles(*rotateScale));
        int look = scene::LinearFit::kAnyLook;
        if (!round) {
            if (scaleRotate) look = scene::LinearFit::RoundLook(*scaleRotate);
            if (rotateScale) look = std::min(look, scene::LinearFit::RoundLook(*rotateScale));
        }
        if (!round && look > 6 &&
            ((scaleRotate && fit.QuarterTurnsMayBeRound(*scaleRotate)) ||
             (rotateScale && fit.QuarterTurnsMayBeRound(*rotateScale))))
            offer(fit.Best(Order::RotateScaleRotate, look, &found));
    }
    // Twelve numbers have at least twelve digits.
    std::array<Decimal, 12> elements;
    scene::Weight matrixWeight;
    if ((!best || lightest.digits >= 12) &&
        MatrixElements(m, t, best ? lightest.digits : 1 << 30, translation, elements, matrixWeight) &&
        (!best || scene::Lighter(matrixWeight, lightest))) {
        std::string text;
        text.reserve(8 + 12 * (scene::kLongestText + 2));
        text += "matrix <";
        for (int k = 0; k < 12; ++k) {
            if (k > 0) text += ", ";
            scene::AppendText(text, elements[k]);
        }
        return text + ">";
    }
    // The text written in one piece, then copied once.
    char text[scene::kLongestWords + 11 + 3 * (scene::kLongestText + 2)];
    char* end = scene::WriteWords(text, *best, false);
    if (moves) {
        if (end != text) *end++ = ' ';
        std::memcpy(end, "translate ", 10);
        end += 10;
        end = WriteVector(end, translation);
    }
    if (end == text) return kIdentityText;
    return std::string(text, end);
}

}  // namespace kestrane
