#include "scene/tween_writer.h"

#include <array>
#include <cmath>

#include "engine/decomposition.h"
#include "scene/decimals.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"

namespace kestrane {

namespace {

using scene::Decimal;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180 / kPi;
constexpr const char* kIdentityText = "// identity: no transformation";

// The shares of the rows each number is rounded within, tried in turn until the text
// holds both ends; 0 writes every number with its own digits.
constexpr double kShares[] = {1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 0};

using Vector = std::array<double, 3>;

double RowSize(const Matrix& m, int i) {
    return std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
}

double Length(const std::array<double, 3>& v) { return std::hypot(v[0], v[1], v[2]); }

// A number on its own to the fewest digits within its bound, 0 where the bound takes it.
// The bounds x ± bound are themselves rounded, so the decimal may lie a rounding beyond
// them; the reading of the whole text at both ends is what decides.
Decimal Rounded(double x, double bound) { return scene::FewestDigitsWithin(x, x - bound, x + bound, true); }

bool IsZero(const Decimal& d) { return d.digits == 0; }
bool IsOne(const Decimal& d) { return d == Decimal{1, 0, 1}; }

// a + b · u, u being clock or (clock - A); or, where that loses an end to cancellation
// (ends many orders of magnitude apart), the ends themselves: a at A and b at B, each
// weighed by the share of the range left, which reads as a and b at the ends.
struct Term {
    Decimal at, rate;
    bool ends = false;  // at and rate are the values at A and at B
};
bool operator==(const Term& a, const Term& b) { return a.at == b.at && a.rate == b.rate && a.ends == b.ends; }
bool Constant(const Term& t) { return !t.ends && IsZero(t.rate); }

std::string NumberText(double x) {
    std::string text;
    scene::AppendText(text, scene::ExactDecimal(x));
    return text;
}

// "(x - y)", or "(x + |y|)" for a negative y; x alone for 0.
std::string Difference(const std::string& x, double y) {
    if (y == 0) return x;
    return "(" + x + (y < 0 ? " + " : " - ") + NumberText(std::fabs(y)) + ")";
}

// How the text names the clock's share of the range, and the range's span; and, for the
// terms written by their ends, what is left of the range and what divides it.
struct Clock {
    std::string text;
    double span = 1;
    bool ends = false;
    std::string left;     // (1 - clock), (B - clock)
    std::string divisor;  // nothing for the range 0 to 1, else /(B - A)
};

Clock ClockOf(const TweenOptions& options, bool ends) {
    const double a = options.clockFrom, b = options.clockTo;
    Clock c;
    c.text = a == 0 ? std::string("clock") : Difference("clock", a);
    c.span = b - a;
    c.ends = ends;
    c.left = "(" + NumberText(b) + " - clock)";
    if (a != 0 || b != 1) c.divisor = "/" + Difference(NumberText(b), a);
    return c;
}

// The term that is `from` at the range's start and `to` at its end: `at` within the
// lesser bound and the rate within what is left of the end's at the span; by its ends,
// each within its own end's bound.
Term TermBetween(double from, double to, double boundFrom, double boundTo, const Clock& clock) {
    if (clock.ends) {
        const Decimal a = Rounded(from, boundFrom / 2), b = Rounded(to, boundTo / 2);
        if (a == b) return {a, {}};
        return {a, b, true};
    }
    const double rate = (to - from) / clock.span;
    return {Rounded(from, std::fmin(boundFrom, boundTo) / 2), Rounded(rate, boundTo / (2 * std::fabs(clock.span)))};
}

void AppendRate(std::string& out, const Decimal& rate, const Clock& clock) {
    if (IsOne(rate)) {
        out += clock.text;
        return;
    }
    if (IsOne(scene::Negated(rate))) {
        out += '-';
        out += clock.text;
        return;
    }
    scene::AppendText(out, rate);
    out += '*';
    out += clock.text;
}

// a*(1 - clock) + b*clock, or (a*(B - clock) + b*(clock - A))/(B - A).
void AppendByEnds(std::string& out, const Term& t, const Clock& clock) {
    std::string sum;
    if (!IsZero(t.at)) {
        if (!IsOne(t.at)) {
            scene::AppendText(sum, t.at);
            sum += '*';
        }
        sum += clock.left;
    }
    if (!IsZero(t.rate)) {
        const bool negative = t.rate.digits < 0 && !sum.empty();
        if (!sum.empty()) sum += negative ? " - " : " + ";
        AppendRate(sum, negative ? scene::Negated(t.rate) : t.rate, clock);
    }
    const bool both = !IsZero(t.at) && !IsZero(t.rate);
    if (clock.divisor.empty() || !both) {
        out += sum + clock.divisor;
        return;
    }
    out += "(" + sum + ")" + clock.divisor;
}

void AppendTerm(std::string& out, const Term& t, const Clock& clock) {
    if (t.ends) return AppendByEnds(out, t, clock);
    if (Constant(t)) return scene::AppendText(out, t.at);
    if (IsZero(t.at)) return AppendRate(out, t.rate, clock);
    scene::AppendText(out, t.at);
    const bool negative = t.rate.digits < 0;
    out += negative ? " - " : " + ";
    AppendRate(out, negative ? scene::Negated(t.rate) : t.rate, clock);
}

// Three terms as a vector, or as one float when they are equal.
void AppendTerms(std::string& out, const std::array<Term, 3>& terms, const Clock& clock) {
    if (terms[0] == terms[1] && terms[1] == terms[2]) return AppendTerm(out, terms[0], clock);
    out += '<';
    for (int k = 0; k < 3; ++k) {
        if (k > 0) out += ", ";
        AppendTerm(out, terms[k], clock);
    }
    out += '>';
}

void AppendConstants(std::string& out, const std::array<Decimal, 3>& c) {
    std::array<Term, 3> terms;
    for (int k = 0; k < 3; ++k) terms[k] = {c[k], {}};
    Clock constant;
    constant.text = "clock";
    constant.span = 1;
    AppendTerms(out, terms, constant);
}

bool AllZero(const std::array<Term, 3>& terms) {
    for (const Term& t : terms)
        if (!Constant(t) || !IsZero(t.at)) return false;
    return true;
}

void Statement(std::string& out, const std::string& text) {
    if (!out.empty()) out += ' ';
    out += text;
}

// The stretch, from its value at each end.
void AppendStretch(std::string& out, const Linear3& from, const Linear3& to, double share, const Clock& clock) {
    std::array<std::array<Term, 3>, 3> terms;
    bool diagonal = true, identity = true;
    for (int i = 0; i < 3; ++i) {
        const double boundFrom = share * Length(from[i]), boundTo = share * Length(to[i]);
        for (int j = 0; j < 3; ++j) {
            terms[i][j] = TermBetween(from[i][j], to[i][j], boundFrom, boundTo, clock);
            const bool zero = Constant(terms[i][j]) && IsZero(terms[i][j].at);
            if (i != j && !zero) diagonal = false;
            if (i == j && !(Constant(terms[i][j]) && IsOne(terms[i][j].at))) identity = false;
        }
    }
    if (diagonal && identity) return;
    std::string text;
    if (diagonal) {
        text = "scale ";
        AppendTerms(text, {terms[0][0], terms[1][1], terms[2][2]}, clock);
    } else {
        text = "matrix <";
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                AppendTerm(text, terms[i][j], clock);
                text += ", ";
            }
        text += "0, 0, 0>";
    }
    Statement(out, text);
}

// A turn of `rate` degrees a unit of clock about the unit axis: about a coordinate axis
// where the axis is one within the bound.
void AppendTurn(std::string& out, const Vector& axis, double degreesPerClock, double share, const Clock& clock) {
    const Decimal rate = Rounded(degreesPerClock, share * kDegreesPerRadian / std::fabs(clock.span));
    if (IsZero(rate)) return;
    std::array<Decimal, 3> components;
    int nonzero = 0, along = 0;
    for (int k = 0; k < 3; ++k) {
        components[k] = Rounded(axis[k], share);
        if (!IsZero(components[k])) ++nonzero, along = k;
    }
    std::string text;
    if (nonzero == 1) {
        text = "rotate ";
        AppendRate(text, axis[along] < 0 ? scene::Negated(rate) : rate, clock);
        text += "*";
        text += "xyz"[along];
    } else {
        text = "Axis_Rotate_Trans(";
        AppendConstants(text, components);
        text += ", ";
        AppendRate(text, rate, clock);
        text += ')';
    }
    Statement(out, text);
}

void AppendRotation(std::string& out, const Linear3& rotation, double share) {
    const TurnAngles a = AnglesOf(rotation);
    const double bound = share * kDegreesPerRadian;
    const std::array<Decimal, 3> angles{Rounded(a.x * kDegreesPerRadian, bound),
                                        Rounded(a.y * kDegreesPerRadian, bound),
                                        Rounded(a.z * kDegreesPerRadian, bound)};
    if (IsZero(angles[0]) && IsZero(angles[1]) && IsZero(angles[2])) return;
    std::string text = "rotate ";
    AppendConstants(text, angles);
    Statement(out, text);
}

void AppendTranslation(std::string& out, const Vector& from, const Vector& to, double boundFrom, double boundTo,
                       const Clock& clock) {
    std::array<Term, 3> terms;
    for (int k = 0; k < 3; ++k) terms[k] = TermBetween(from[k], to[k], boundFrom, boundTo, clock);
    if (AllZero(terms)) return;
    std::string text = "translate ";
    AppendTerms(text, terms, clock);
    Statement(out, text);
}

std::string PlanText(const TweenPlan& plan, const Matrix& from, const Matrix& to, double share, const Clock& clock) {
    std::string out;
    AppendStretch(out, plan.stretchFrom, plan.stretchTo, share, clock);
    AppendRotation(out, plan.rotationFrom, share);
    AppendTurn(out, plan.turn.axis, plan.turn.angle * kDegreesPerRadian / clock.span, share, clock);
    AppendTranslation(out, plan.translationFrom, plan.translationTo, share * RowSize(from, 3), share * RowSize(to, 3),
                      clock);
    return out;
}

std::string ScrewText(const ScrewPlan& plan, const Matrix& from, const Matrix& to, double share, const Clock& clock) {
    std::string out;
    // FROM's rounding reaches TO unchanged in size, row by row (the motion after it is
    // rigid), so FROM is written within the share of the lesser of the two rows.
    ElementTolerance fromTolerance;
    for (int i = 0; i < 4; ++i) fromTolerance.bound[i].fill(share * std::fmin(RowSize(from, i), RowSize(to, i)));
    const std::string fromText = StatementText(from, fromTolerance);
    if (fromText.rfind("//", 0) != 0) out = "transform { " + fromText + " }";
    // A change δ in P moves FROM's end by nothing (-P and P cancel) and TO's by δ · (I − R),
    // at most 2δ.
    const double bound = share * RowSize(to, 3) / 4;
    std::array<Decimal, 3> point, negated;
    bool atOrigin = true;
    for (int k = 0; k < 3; ++k) {
        point[k] = Rounded(plan.point[k], bound);
        negated[k] = scene::Negated(point[k]);
        if (!IsZero(point[k])) atOrigin = false;
    }
    if (!atOrigin) {
        std::string text = "translate ";
        AppendConstants(text, negated);
        Statement(out, text);
    }
    // A turn about an axis far from the origin moves TO's translation by the turn's
    // rounding times the distance.
    const double distance = std::hypot(plan.point[0], plan.point[1], plan.point[2]);
    const double turnShare = distance > RowSize(to, 3) ? share * RowSize(to, 3) / distance : share;
    AppendTurn(out, plan.axis, plan.angle * kDegreesPerRadian / clock.span, turnShare, clock);
    std::array<Term, 3> slide;
    for (int k = 0; k < 3; ++k)
        slide[k] = {
            {}, Rounded(plan.slide * plan.axis[k] / clock.span, share * RowSize(to, 3) / (2 * std::fabs(clock.span)))};
    const bool slides = !AllZero(slide);
    if (!atOrigin || slides) {
        std::string text = "translate ";
        if (!atOrigin) AppendConstants(text, point);
        if (!atOrigin && slides) text += " + ";
        if (slides) {
            std::array<Decimal, 3> rates{slide[0].rate, slide[1].rate, slide[2].rate};
            AppendConstants(text, rates);
            text += '*';
            text += clock.text;
        }
        Statement(out, text);
    }
    return out;
}

ElementTolerance EndTolerance(const Matrix& m) {
    ElementTolerance t;
    for (int i = 0; i < 4; ++i) t.bound[i].fill(kTweenRowShare * RowSize(m, i));
    return t;
}

bool HoldsAt(const std::string& text, double clock, const Matrix& end) {
    ReadOptions options;
    options.clock = clock;
    const StatementReading reading = ReadStatements(text, options);
    return reading.ok() && ReadsBackWithin(reading.step, end, EndTolerance(end));
}

}  // namespace

std::string TweenRefusalText(const TweenCheck& check, const char* fromName, const char* toName) {
    const std::string end = check.atFrom ? fromName : toName;
    switch (check.refusal) {
        case TweenRefusal::kNone:
            return {};
        case TweenRefusal::kNotFinite:
            return end + " has an element that is not finite";
        case TweenRefusal::kSingular:
            return end +
                   " is singular: its linear part flattens space and has no inverse, so no stretch and turn"
                   " lead to it or from it";
        case TweenRefusal::kMirrorMismatch:
            return std::string(fromName) + " and " + toName +
                   " differ in handedness (one is mirrored, its determinant negative, and the other not): no"
                   " motion passes between them without flattening";
        case TweenRefusal::kNotRigid:
            return std::string("a screw needs the same stretch at both ends, so that ") + fromName + "^-1 * " + toName +
                   " is a rigid motion; here the stretch changes";
    }
    return {};
}

TweenWriting TweenStatements(const Matrix& from, const Matrix& to, const TweenOptions& options, const char* fromName,
                             const char* toName) {
    TweenWriting writing;
    if (!(std::isfinite(options.clockFrom) && std::isfinite(options.clockTo)) ||
        !std::isfinite(options.clockTo - options.clockFrom) || options.clockFrom == options.clockTo) {
        writing.refusal = "the clock range needs two different finite clocks";
        return writing;
    }
    TweenPlan plan;
    ScrewPlan screw;
    const TweenCheck check = options.screw ? PlanScrew(from, to, screw) : PlanTween(from, to, plan);
    if (check.refusal != TweenRefusal::kNone) {
        writing.refusal = TweenRefusalText(check, fromName, toName);
        return writing;
    }
    // The terms by their ends only where a + b*clock cannot keep both.
    for (const bool ends : {false, true}) {
        const Clock clock = ClockOf(options, ends);
        for (const double share : kShares) {
            std::string text =
                options.screw ? ScrewText(screw, from, to, share, clock) : PlanText(plan, from, to, share, clock);
            if (text.empty()) text = kIdentityText;
            if (HoldsAt(text, options.clockFrom, from) && HoldsAt(text, options.clockTo, to)) {
                writing.text = std::move(text);
                return writing;
            }
        }
    }
    writing.refusal = options.screw
                          ? "no screw keeps both ends within 1e-10 of their rows: its axis lies too far out for "
                            "doubles to carry the ends' translations (the tween without a screw keeps them)"
                          : "no text in clock keeps both ends within 1e-10 of their rows: the numbers are beyond "
                            "what doubles carry";
    return writing;
}

}  // namespace kestrane
