// The tween: its text in clock, read back at both ends and in the middle, the screw, the
// cases a scene writer meets, the refusals, and kestrane-cli tween in process.
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/outcome.h"
#include "cli/run.h"
#include "engine/composition.h"
#include "engine/decomposition.h"
#include "engine/invert.h"
#include "scene/statement_reader.h"
#include "scene/tween_writer.h"

namespace kestrane {
namespace {

// Checks the tween by writing its text and reading that text back, which holds the writer and the
// scene reader to each other. Helpers build the end matrices, TweenStatements turns a pair of them
// into statements in clock, Read composes those at one clock value, and RowError measures the
// distance from the end expected there. The random tests do this for both ends and for points
// between, the Texts and Refusals tables pin the exact wording, and the command tests send
// arguments through cli::Run and compare status and output.
constexpr double kPi = 3.14159265358979323846;

// One generator with a fixed seed serves every random test, so a run can be repeated. The values a
// test sees depend on what was drawn before it: run alone through a filter, it gets other matrices
// than in the whole suite.
std::mt19937_64& Random() {
    static std::mt19937_64 random(2026);
    return random;
}

double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Random()); }

Linear3 RandomRotation() { return RotationOf({Uniform(-kPi, kPi), Uniform(-kPi / 2, kPi / 2), Uniform(-kPi, kPi)}); }

Linear3 Diagonal(double a, double b, double c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

// Points are row vectors multiplied from the left, so the translation is the fourth row, and the
// fourth column keeps the 0, 0, 0, 1 of the identity.
Matrix WithTranslation(const Linear3& l, double x, double y, double z) {
    Matrix m = kIdentity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = l[i][j];
    m[3] = {x, y, z, 1};
    return m;
}

// Any stretch and turn, mirrored when asked, anywhere within ±10.
Matrix RandomEnd(bool mirrored) {
    // The exponential keeps each factor positive, from about 0.22 to 4.5, so the matrix is never
    // singular, and shrinking is as likely as growing.
    const auto factor = [] { return std::exp(Uniform(-1.5, 1.5)); };
    // A rotation on both sides of the diagonal turns the stretch axes away from x, y and z.
    // Negating one of the three factors makes the determinant negative, which is what mirrored
    // means here.
    const Linear3 l = Product(Product(RandomRotation(), Diagonal(mirrored ? -factor() : factor(), factor(), factor())),
                              RandomRotation());
    return WithTranslation(l, Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10));
}

Matrix Read(const std::string& text, double clock) {
    ReadOptions options;
    options.clock = clock;
    const StatementReading reading = ReadStatements(text, options);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a matrix. After a failed reading the comparison that follows still
    // runs.
    EXPECT_TRUE(reading.ok()) << text;
    return ComposeOntoIdentity(reading.step);
}

Matrix ReadText(const std::string& text) { return Read(text, 0); }

// Takes the three spatial elements only; the fourth column is the same for every affine matrix and
// would hide the size of a small row.
double RowSize(const Matrix& m, int i) {
    return std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
}

// The largest distance of an element of `read` from `m`, as a share of its row in `m`.
double RowError(const Matrix& read, const Matrix& m) {
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
        const double size = RowSize(m, i);
        for (int j = 0; j < 3; ++j) {
            const double d = std::fabs(read[i][j] - m[i][j]);
            // Each row is judged by its own size, so a huge translation can't excuse an error in
            // the linear part. For a row of 4, 2, -1, an error of 1e-9 counts as 2.5e-10. A row of
            // zeros has no size to share, so it must be read back exactly: any difference counts
            // as infinite.
            worst = std::fmax(worst, size > 0 ? d / size : (d > 0 ? INFINITY : 0));
        }
    }
    return worst;
}

// The angle of the rotation A⁻¹ · B, from its trace alone.
double AngleBetween(const Linear3& a, const Linear3& b) {
    // The inverse of a rotation is its transpose, so the trace of the product is the sum of the
    // elementwise products and no matrix is multiplied. Between the identity and a quarter turn it
    // is 1, and acos((1 - 1) / 2) gives 90 degrees.
    double trace = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) trace += a[k][i] * b[k][i];
    // Rounding can carry the cosine slightly past 1 or -1, where acos gives NaN; the clamp turns
    // that into 0 or a half turn.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, (trace - 1) / 2)));
}

// The polar factors, of −L for a mirror, as the tween takes them.
PolarFactors Polar(const Matrix& m) {
    Linear3 l = LinearPart(m);
    // In three dimensions negating the whole matrix flips the sign of its determinant, so a mirror
    // becomes a proper stretch and turn that the decomposition can take.
    const bool mirrored = Determinant(l) < 0;
    if (mirrored)
        for (auto& row : l)
            for (double& e : row) e = -e;
    PolarFactors p;
    DecomposePolar(l, p);
    // The sign goes back into the stretch, so stretch times rotation is again the matrix passed in
    // and the rotation stays a proper one. For scale -2 rotate 90*x the stretch is -2 and the
    // rotation 90 degrees.
    if (mirrored)
        for (auto& row : p.stretch)
            for (double& e : row) e = -e;
    return p;
}

TEST(Tween, BothEndsHoldForRandomPairs) {
    constexpr int kPairs = 100000;
    double worst = 0;
    for (int n = 0; n < kPairs; ++n) {
        // Every fourth pair is mirrored, and both ends together: a pair of which only one is
        // mirrored would be refused.
        const bool mirrored = n % 4 == 3;
        const Matrix from = RandomEnd(mirrored), to = RandomEnd(mirrored);
        const TweenWriting w = TweenStatements(from, to, {});
        ASSERT_TRUE(w.ok()) << w.refusal;
        const double error = std::fmax(RowError(Read(w.text, 0), from), RowError(Read(w.text, 1), to));
        ASSERT_LE(error, kTweenRowShare) << w.text;
        worst = std::fmax(worst, error);
    }
    // to_chars writes the shortest digits that read back to the same double, which fit in 32
    // characters. The property goes into the test report, so the margin left below the limit can
    // be followed even while the test passes.
    char text[32];
    RecordProperty("worst_row_share", std::string(text, std::to_chars(text, text + sizeof text, worst).ptr));
}

// Ends of any size, far apart: a + b*clock would lose the smaller end to cancellation
// (1e30 + (1 - 1e30)*1 is 0), and a determinant of the largest would overflow.
TEST(Tween, EndsOfAnySizeHold) {
    const auto power = [] { return std::pow(10.0, Uniform(-100, 100)); };
    for (int n = 0; n < 20000; ++n) {
        const bool mirrored = n % 4 == 3;
        Matrix ends[2];
        for (Matrix& end : ends) {
            // In every fifth pair neither end has a translation. RowError then accepts nothing but
            // exact zeros in that row, so a stray remainder of the size of the linear part would
            // show.
            const double size = power(), move = n % 5 == 0 ? 0 : power();
            // Within one matrix the factors spread from about 4.5e-5 to 22000 times its size.
            // Three of the largest, near 2e104 each, multiply to about 1e313, past the largest
            // double at about 1.8e308.
            const auto factor = [&] { return size * std::exp(Uniform(-10, 10)); };
            end = WithTranslation(
                Product(Product(RandomRotation(), Diagonal(mirrored ? -factor() : factor(), factor(), factor())),
                        RandomRotation()),
                move * Uniform(-1, 1), move * Uniform(-1, 1), move * Uniform(-1, 1));
        }
        const TweenWriting w = TweenStatements(ends[0], ends[1], {});
        ASSERT_TRUE(w.ok()) << w.refusal;
        ASSERT_LE(RowError(Read(w.text, 0), ends[0]), kTweenRowShare) << w.text;
        ASSERT_LE(RowError(Read(w.text, 1), ends[1]), kTweenRowShare) << w.text;
    }
}

// In the middle the stretch and translation are the ends' linear interpolation, and the
// rotation lies on the shortest arc: c of the way from R_FROM and 1 − c from R_TO.
TEST(Tween, TheMiddleIsLinearStretchAndTranslationAndTheShortestArc) {
    for (int n = 0; n < 5000; ++n) {
        const bool mirrored = n % 4 == 3;
        const Matrix from = RandomEnd(mirrored), to = RandomEnd(mirrored);
        const TweenWriting w = TweenStatements(from, to, {});
        ASSERT_TRUE(w.ok());
        // The test splits the ends into stretch and rotation by itself, so the middle is checked
        // against the matrices and not against anything the writer reports.
        const PolarFactors ends[2] = {Polar(from), Polar(to)};
        const double whole = AngleBetween(ends[0].rotation, ends[1].rotation);
        for (const double c : {0.25, 0.5, 0.75}) {
            const Matrix m = Read(w.text, c);
            // A mix of two positive definite stretches is positive definite too, and of two
            // negated ones negative definite. The matrix between the ends is therefore never
            // singular, and its polar factors are the unique ones to compare.
            const PolarFactors middle = Polar(m);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(middle.stretch[i][j],
                                ends[0].stretch[i][j] + (ends[1].stretch[i][j] - ends[0].stretch[i][j]) * c, 1e-8)
                        << w.text << " at " << c;
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[3][j], from[3][j] + (to[3][j] - from[3][j]) * c, 1e-8);
            // Both angles are needed: at c from the start and 1 - c from the end, the rotation can
            // only lie on the arc between them. For ends 90 degrees apart, c = 0.25 must give 22.5
            // and 67.5. AngleBetween never exceeds a half turn, so going the long way round fails.
            // The tolerance is wider than for the stretch because acos magnifies rounding near 0
            // and a half turn.
            EXPECT_NEAR(AngleBetween(ends[0].rotation, middle.rotation), c * whole, 1e-7) << w.text;
            EXPECT_NEAR(AngleBetween(middle.rotation, ends[1].rotation), (1 - c) * whole, 1e-7) << w.text;
        }
    }
}

TEST(Tween, AClockRangeMapsItsEnds) {
    // The last range runs backwards: FROM belongs to clock 10 and TO to clock 1. The others start
    // at zero, between whole numbers and below zero.
    for (const auto& [a, b] : {std::pair{0.0, 2.0}, {0.5, 1.5}, {-3.0, 4.25}, {10.0, 1.0}}) {
        for (const bool screw : {false, true}) {
            const Matrix from = RandomEnd(false);
            Matrix to = RandomEnd(false);
            // A screw is refused when the stretch changes. Multiplying FROM's linear part by a
            // rotation on the right leaves its stretch, the left factor, as it was.
            if (screw) to = WithTranslation(Product(LinearPart(from), RandomRotation()), 1, -2, 3);
            const TweenWriting w = TweenStatements(from, to, {screw, a, b});
            ASSERT_TRUE(w.ok()) << w.refusal;
            EXPECT_LE(RowError(Read(w.text, a), from), kTweenRowShare) << w.text;
            EXPECT_LE(RowError(Read(w.text, b), to), kTweenRowShare) << w.text;
        }
    }
}

// A rigid relative motion: each end is FROM followed by a random turn and move.
TEST(Screw, BothEndsHoldAndThePointOnTheAxisStaysOnIt) {
    for (int n = 0; n < 20000; ++n) {
        const Matrix from = RandomEnd(n % 4 == 3);
        Matrix motion = WithTranslation(RandomRotation(), Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10));
        // Must start at zero, since the loops below add into it. The product puts FROM first and
        // the motion after it, which makes FROM^-1 * TO the rigid motion itself, also when FROM is
        // mirrored.
        Matrix to{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) to[i][j] += from[i][k] * motion[k][j];
        const TweenWriting w = TweenStatements(from, to, {.screw = true});
        ASSERT_TRUE(w.ok()) << w.refusal;
        ASSERT_LE(RowError(Read(w.text, 0), from), kTweenRowShare) << w.text;
        ASSERT_LE(RowError(Read(w.text, 1), to), kTweenRowShare) << w.text;
        // The text alone doesn't say where the axis is, so the same planning step is called again
        // for its point, direction and slide.
        ScrewPlan plan;
        ASSERT_EQ(PlanScrew(from, to, plan).refusal, TweenRefusal::kNone);
        Matrix inverse;
        ASSERT_TRUE(InverseOf(from, inverse));
        for (const double c : {0.25, 0.5, 0.75}) {
            // The motion so far after FROM: FROM⁻¹ · M(c).
            const Matrix m = Read(w.text, c);
            // Three places on the axis, behind the plan's point, at it and beyond it. A line with
            // the right point but the wrong direction would pass at 0 and fail at the other two.
            for (const double s : {-3.0, 0.0, 2.0}) {
                double q[3], image[3] = {0, 0, 0};
                for (int j = 0; j < 3; ++j) q[j] = plan.point[j] + s * plan.axis[j];
                // q · FROM⁻¹ · M(c)
                double object[3];
                // Takes the point back through FROM into the object's own coordinates; the added
                // fourth row is the translation, for a point whose fourth coordinate is 1.
                // Applying M(c) next gives where the motion has carried it, and at clock 0 that
                // would be the point itself.
                for (int j = 0; j < 3; ++j)
                    object[j] = q[0] * inverse[0][j] + q[1] * inverse[1][j] + q[2] * inverse[2][j] + inverse[3][j];
                for (int j = 0; j < 3; ++j)
                    image[j] = object[0] * m[0][j] + object[1] * m[1][j] + object[2] * m[2][j] + m[3][j];
                // Its distance from the axis line.
                double off[3], along = 0;
                // The comma matters: off[j] is set before it is used in the same step. The sum is
                // a dot product with the axis and equals a length along it because the axis is a
                // unit vector.
                for (int j = 0; j < 3; ++j) off[j] = image[j] - plan.point[j], along += off[j] * plan.axis[j];
                double distance = 0;
                // Removes the part along the axis and gathers the rest, component by component,
                // into the perpendicular distance. Sliding along the axis therefore doesn't count
                // here; it is checked by itself below.
                for (int j = 0; j < 3; ++j) distance = std::hypot(distance, off[j] - along * plan.axis[j]);
                EXPECT_LT(distance, 1e-8) << w.text << " at " << c;
                // It slides by c of the whole slide.
                EXPECT_NEAR(along - s, c * plan.slide, 1e-8) << w.text;
            }
        }
    }
}

// One row of the table of exact texts. FROM and TO are given as statements and read at clock 0, so
// they must not depend on clock. The name becomes part of the test's name and must be unique, with
// letters and digits only.
struct Case {
    const char* name;
    const char* from;
    const char* to;
    TweenOptions options;
    const char* text;
};

class Texts : public ::testing::TestWithParam<Case> {};

TEST_P(Texts, AreWrittenSoAndHoldBothEnds) {
    const Case& c = GetParam();
    const Matrix from = ReadText(c.from), to = ReadText(c.to);
    const TweenWriting w = TweenStatements(from, to, c.options);
    ASSERT_TRUE(w.ok()) << w.refusal;
    // The text is compared character by character, so a change in spacing or digits fails even if
    // the motion is the same. Since numbers are rounded, pi/2 to 1.5707963268 for instance, the
    // two readings below check that the rounded text still reaches both ends.
    EXPECT_EQ(w.text, c.text);
    EXPECT_LE(RowError(Read(w.text, c.options.clockFrom), from), kTweenRowShare);
    EXPECT_LE(RowError(Read(w.text, c.options.clockTo), to), kTweenRowShare);
}

constexpr TweenOptions kScrew{.screw = true};

// Over a range, amounts are given per unit of clock: from 0.5 to 2 is 1.5, so 90 degrees become
// 60*(clock - 0.5), and a move of 1 becomes 0.66666666667. Parts that don't change are written as
// constants: stretches <1, 2, 3> and 1 give 1, 2 - clock and 3 - 2*clock. In the half turn tie, x
// and y of the axis are equally large, and the first of them is made positive.
INSTANTIATE_TEST_SUITE_P(
    Tween, Texts,
    ::testing::Values(
        // A door hinged at x = 1: the turn, but the hinge cuts the corner.
        Case{"Door", "", "translate -x rotate 90*y translate x", {}, "rotate 90*clock*y translate <clock, 0, clock>"},
        // As a screw the hinge stays put.
        Case{"DoorScrew", "", "translate -x rotate 90*y translate x", kScrew,
             "translate <-1, 0, 0> rotate 90*clock*y translate <1, 0, 0>"},
        // A wheel of radius 1 rolling a quarter turn along x: its centre moves in a line.
        Case{"Wheel",
             "",
             "rotate -90*z translate <pi/2, 0, 0>",
             {},
             "rotate -90*clock*z translate <1.5707963268*clock, 0, 0>"},
        Case{"GrowingBox", "", "scale 2 rotate 90*y", {}, "scale 1 + clock rotate 90*clock*y"},
        Case{"GrowingTurnedBox",
             "scale <1, 2, 3> rotate 45*z",
             "rotate 45*z",
             {},
             "scale <1, 2 - clock, 3 - 2*clock> rotate <0, 0, 45>"},
        Case{"PureTranslation",
             "translate <1, 2, 3>",
             "translate <4, 2, -1>",
             {},
             "translate <1 + 3*clock, 2, 3 - 4*clock>"},
        Case{"PureTranslationScrew", "rotate 30*x", "rotate 30*x translate <1, 2, 3>", kScrew,
             "transform { rotate <30, 0, 0> } translate <1, 2, 3>*clock"},
        Case{"SameMatrixIsConstant",
             "rotate 30*y translate <1, 2, 3>",
             "rotate 30*y translate <1, 2, 3>",
             {},
             "rotate <0, 30, 0> translate <1, 2, 3>"},
        Case{"SameStretchedMatrixIsConstant",
             "rotate <10, 20, 30> scale <1, 2, 3>",
             "rotate <10, 20, 30> scale <1, 2, 3>",
             {},
             "matrix <1.45471111227, 0.30305059807, -0.62455168604, 0.30305059807, 1.83217218057, 0.3179225274, "
             "-0.62455168604, 0.3179225274, 2.71311670715, 0, 0, 0> rotate <10, 20, 30>"},
        Case{"IdentityToIdentity", "", "", {}, "// identity: no transformation"},
        Case{"AlmostAHalfTurn", "", "rotate 179.9*y", {}, "rotate 179.9*clock*y"},
        Case{"AlmostAHalfTurnTheOtherWay", "", "rotate -179.9*y", {}, "rotate -179.9*clock*y"},
        // Both ways round are as short: the axis's largest component is positive.
        Case{"HalfTurn", "", "rotate 180*y", {}, "rotate 180*clock*y"},
        Case{"HalfTurnNegativeAxis", "", "rotate -180*y", {}, "rotate 180*clock*y"},
        Case{"HalfTurnTie",
             "",
             "Axis_Rotate_Trans(<-1, 1, 0>, 180)",
             {},
             "Axis_Rotate_Trans(<0.70710678119, -0.70710678119, 0>, 180*clock)"},
        Case{"Mirrored", "scale -1", "scale -2 rotate 90*x", {}, "scale -1 - clock rotate 90*clock*x"},
        // Ends too far apart for a + b*clock: each end by its own weight.
        Case{"EndsFarApart", "translate 1e30*x", "translate x", {}, "translate <1e30*(1 - clock) + clock, 0, 0>"},
        Case{"EndsFarApartInARange",
             "scale 1e30",
             "scale 1",
             {.clockFrom = 1, .clockTo = 3},
             "scale (1e30*(3 - clock) + (clock - 1))/(3 - 1)"},
        Case{"ClockRange",
             "",
             "translate -x rotate 90*y translate x",
             {.clockFrom = 0.5, .clockTo = 2},
             "rotate 60*(clock - 0.5)*y translate <0.66666666667*(clock - 0.5), 0, 0.66666666667*(clock - 0.5)>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ends are matrices here, not texts as in Case, because the reader refuses a matrix that is
// not finite and such an end would never reach the tween.
struct Refusal {
    const char* name;
    Matrix from, to;
    bool screw;
    const char* reason;
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, GiveTheirReason) {
    const Refusal& r = GetParam();
    const TweenWriting w = TweenStatements(r.from, r.to, {.screw = r.screw});
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.text, "");
    EXPECT_EQ(w.refusal, r.reason);
}

// Its determinant is -1. Paired with the identity, the x factor would have to pass from 1 to -1
// through 0, where space is flat; that is why such a pair is refused.
constexpr Matrix kMirror = {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// The third row is zero, so everything along z collapses and the determinant is 0.
constexpr Matrix kFlat = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
constexpr Matrix kInfinite = {{{INFINITY, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// A valid end for a plain tween. It is refused only because the case asks for a screw, and the
// identity's stretch is 1 along x where this one's is 2.
constexpr Matrix kStretched = {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The flat matrix is tried at each end in turn, since the message has to name the end at fault.
INSTANTIATE_TEST_SUITE_P(
    Tween, Refusals,
    ::testing::Values(
        Refusal{"OneEndMirrored", kIdentity, kMirror, false,
                "FROM and TO differ in handedness (one is mirrored, its determinant negative, and the other not): no "
                "motion passes between them without flattening"},
        Refusal{"FromSingular", kFlat, kIdentity, false,
                "FROM is singular: its linear part flattens space and has no inverse, so no stretch and turn lead to "
                "it or from it"},
        Refusal{"ToSingular", kIdentity, kFlat, false,
                "TO is singular: its linear part flattens space and has no inverse, so no stretch and turn lead to it "
                "or from it"},
        Refusal{"NotFinite", kIdentity, kInfinite, false, "TO has an element that is not finite"},
        Refusal{"ScrewBetweenStretches", kIdentity, kStretched, true,
                "a screw needs the same stretch at both ends, so that FROM^-1 * TO is a rigid motion; here the stretch "
                "changes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the command inside the test process and collects its status, output and errors. The list is
// taken by value so that the command's name can be put in front; the views point at string
// literals, which outlive the call.
cli::Outcome Cli(std::vector<std::string_view> args) {
    args.insert(args.begin(), "tween");
    cli::Outcome outcome;
    cli::Run(args, outcome);
    return outcome;
}

// The options stand after the operands here and before them in some failure cases, and both orders
// are accepted. The range 1 to 3 spreads 90 degrees over 2, which gives 45*(clock - 1).
TEST(TweenCommand, PrintsTheTextAndALineBreak) {
    const cli::Outcome o = Cli({"", "translate -x rotate 90*y translate x", "--screw", "--clock-range", "1", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "translate <-1, 0, 0> rotate 45*(clock - 1)*y translate <1, 0, 0>\n");
}

// In the table, status 2 goes with a wrong command line, such as a missing or extra operand or a
// bad range, and status 1 with ends that can't be read or tweened.
struct CommandFailure {
    const char* name;
    std::vector<std::string_view> args;
    int status;
    const char* err;  // the first line of standard error
};

class CommandFailures : public ::testing::TestWithParam<CommandFailure> {};

TEST_P(CommandFailures, GiveTheirReasonAndStatus) {
    const CommandFailure& f = GetParam();
    const cli::Outcome o = Cli(f.args);
    EXPECT_EQ(o.status, f.status);
    EXPECT_EQ(o.out, "");
    // Only the first line is compared, so more lines may follow it. Without a line break find
    // returns npos, and substr then keeps the whole text.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), f.err);
}

// Positions in messages are line and column: the second scale starts at 1:13, where 1e200 times
// 1e200 exceeds a double. Doubles near 1e12 lie about 0.00012 apart, so a translation of 0.1 sent
// out there and back is off by about 0.00002, far more than the 1e-10 share its message names.
INSTANTIATE_TEST_SUITE_P(
    TweenCommand, CommandFailures,
    ::testing::Values(
        CommandFailure{"Mirror",
                       {"scale <-1, 1, 1>", ""},
                       1,
                       "kestrane-cli: FROM and TO differ in handedness (one is mirrored, its determinant negative, and "
                       "the other not): no motion passes between them without flattening"},
        CommandFailure{"Singular",
                       {"", "matrix <1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0>"},
                       1,
                       "kestrane-cli: TO is singular: its linear part flattens space and has no inverse, so no stretch "
                       "and turn lead to it or from it"},
        // The reader refuses a matrix that overflows before the tween sees it.
        CommandFailure{"NotFinite",
                       {"scale 1e200 scale 1e200", ""},
                       1,
                       "kestrane-cli: FROM: 1:13: the composed matrix is not finite"},
        CommandFailure{
            "DoesNotRead",
            {"", "rotate <1, 2"},
            1,
            "kestrane-cli: TO: 1:13: missing '>' to close the vector's '<' at 1:8, found the end of the text"},
        CommandFailure{"Screw",
                       {"--screw", "", "scale 2"},
                       1,
                       "kestrane-cli: a screw needs the same stretch at both ends, so that FROM^-1 * TO is a rigid "
                       "motion; here the stretch changes"},
        // At clock 0, 0.1 - 1e12 + 1e12 is not 0.1 in doubles.
        CommandFailure{"ScrewAxisTooFarOut",
                       {"--screw", "translate 0.1*x", "translate 0.1*x translate -1e12*x rotate 90*y translate 1e12*x"},
                       1,
                       "kestrane-cli: no screw keeps both ends within 1e-10 of their rows: its axis lies too far out "
                       "for doubles to carry the ends' translations (the tween without a screw keeps them)"},
        CommandFailure{"MissingTo", {"--from-file", "-"}, 2, "kestrane-cli: missing operand: TO"},
        CommandFailure{"ThreeTexts",
                       {"", "", ""},
                       2,
                       "kestrane-cli: extra operand '' (quote each of FROM and TO as one text)"},
        CommandFailure{"BothFromStandardInput",
                       {"--from-file", "-", "--to-file", "-"},
                       2,
                       "kestrane-cli: FROM and TO cannot both be read from standard input"},
        CommandFailure{"EmptyRange",
                       {"--clock-range", "1", "1", "", ""},
                       2,
                       "kestrane-cli: --clock-range needs two different clocks, but got '1' and '1'"},
        CommandFailure{
            "RangeNotANumber", {"--clock-range", "0", "x", "", ""}, 2, "kestrane-cli: 'x' is not a finite number"},
        CommandFailure{"NoSuchFile",
                       {"--to-file", "/nonexistent/to.inc", ""},
                       1,
                       "kestrane-cli: /nonexistent/to.inc: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrane
