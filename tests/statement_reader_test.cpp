/*
 * Feeds texts to the statement reader and compares the 4×4 step it composes, or the error it
 * places, with expectations worked out by hand or through the engine. Tables of cases drive the
 * parameterized tests: a case's text goes through ReadStatements, its ok() is asserted first, and
 * then the step or the error is compared. Small helpers build the expected matrices, and rotations
 * get theirs from the engine's own Rotate, so agreement there is to the bit. The later tests cover
 * limits instead of meanings: nesting depth, texts of about a mebibyte, single bytes, Copy's
 * output read back, and positions that start inside a larger text.
 */
#include "scene/statement_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/elementary.h"
#include "matrix_helpers.h"
#include "statement_cases.h"
#include "text/matrix_text.h"

namespace kestrane {
namespace {

using testing::ErrorCase;
using testing::Errors;
using testing::Repeated;
using testing::SameBits;
using testing::VectorCase;
using testing::VectorExpressions;

// Expected values are compared without a tolerance, so this has to be the same double the reader
// uses for pi and for turning degrees into radians.
constexpr double kPi = 3.141592653589793;

// Points are row vectors, so the shift stands in the fourth row and later statements multiply on
// the right. With the shift in the fourth column, the expected products below would not hold.
Matrix Translation(double x, double y, double z) {
    Matrix m = kIdentity;
    m[3] = {x, y, z, 1};
    return m;
}

// A single factor is passed three times by the callers, as the reader promotes it: `scale 2` is
// Scaling(2, 2, 2).
Matrix Scaling(double x, double y, double z) {
    Matrix m = kIdentity;
    m[0][0] = x, m[1][1] = y, m[2][2] = z;
    return m;
}

// A text of the literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the terminating NUL, which is dropped here; a NUL inside the literal stays, where a
    // plain conversion to std::string would stop at it. "scale 1\0" has N = 9 and gives 8 bytes,
    // the last of them the NUL the reader must refuse.
    return std::string(literal, N - 1);
}

// What the Rotate command composes onto `start` for angles in degrees, turned into
// radians with the double nearest π.
Matrix RotateCommand(const Matrix& start, double a, double b, double c) {
    // ApplyRotate takes its angles from the pass fields and turns CurrentMatrix in place, so the
    // start matrix has to be set before the call and the result is read from the same field.
    State s;
    s.CurrentMatrix = start;
    // Multiplied by π first and then divided by 180. Folding π / 180 into one factor can round
    // differently in the last bit, which the bitwise comparison in Rotations would report.
    s.pass00 = (a * kPi) / 180, s.pass01 = (b * kPi) / 180, s.pass02 = (c * kPi) / 180;
    ApplyRotate(s);
    return s.CurrentMatrix;
}

// For results that carry rounding, such as a matrix times its inverse. A failing element does not
// stop the loop, so one run shows each element that is off, with its row and column.
void ExpectNear(const Matrix& got, const Matrix& expected, double tolerance, const std::string& text) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got[i][j], expected[i][j], tolerance) << text << " (" << i << j << ")";
}

// Whole statement texts and the step they compose.
struct StatementCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique there and made of letters and digits, without blanks.
    const char* name;
    // A std::string and not a C string, because some cases hold NUL bytes that a C string would
    // end at.
    std::string text;
    // The full product, fourth column included, not just the twelve numbers a matrix statement can
    // write.
    Matrix step;
};

// GoogleTest finds this by the type's namespace and prints the case's name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class Statements : public ::testing::TestWithParam<StatementCase> {};

// A text that reads must give exactly this matrix: the comparison is by value and has no
// tolerance, so 0 and -0 count as equal.
TEST_P(Statements, ComposeTheStep) {
    const StatementReading reading = ReadStatements(GetParam().text);
    // The streamed part is evaluated only when the assertion fails, so the error is dereferenced
    // just where the reading has one. The tests below rely on the same.
    ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
    EXPECT_EQ(reading.step, GetParam().step) << MatrixText(reading.step);
}

// translate <1, 2, 3> followed by scale 2: the later scale also multiplies the shift, (1, 2, 3) ·
// 2 = (2, 4, 6). In the opposite order the shift would stay (1, 2, 3).
const Matrix kScaledTranslation = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {2, 4, 6, 1}}};

// Some rows worked out. MatrixAfterTranslate: the point (1, 2, 3) has x and y swapped to (2, 1,
// 3), then <10, 20, 30> is added, giving (12, 21, 33). InverseOfTheWholeBlock: the block composes
// a scale of 2 and a shift of (2, 4, 6), whose inverse is a scale of 0.5 and a shift of (-1, -2,
// -3), although `inverse` stands between the two statements. NestedBlocks: the shift of 1 is
// scaled to 2, and the final -2 takes it away.
INSTANTIATE_TEST_SUITE_P(
    Texts, Statements,
    ::testing::Values(
        StatementCase{"Empty", "", kIdentity}, StatementCase{"Blanks", " \t\r\n\v\f ", kIdentity},
        // the statement writer writes the identity as a comment
        StatementCase{"OnlyComments", "// the identity\n/* nothing\n at all */ // more", kIdentity},
        StatementCase{"Translate", "translate <1, -2.5, 3>", Translation(1, -2.5, 3)},
        StatementCase{"Scale", "scale <2, 3, -4>", Scaling(2, 3, -4)},
        StatementCase{"Matrix",
                      "matrix <1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12>",
                      {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}}}},
        StatementCase{"MatrixOfExpressions",
                      "matrix <1+1, -2, 2*3, 0, 1, 0, 0, 0, 1, pi, 0, sqrt(9)>",
                      {{{2, -2, 6, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {kPi, 0, 3, 1}}}},
        // each statement composed after the ones before it: M · T
        StatementCase{"TranslateThenScale", "translate <1, 2, 3> scale 2", kScaledTranslation},
        StatementCase{"ScaleThenTranslate",
                      "scale 2 translate <1, 2, 3>",
                      {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}}},
        StatementCase{"MatrixAfterTranslate",
                      "translate <1, 2, 3> matrix <0,1,0, 1,0,0, 0,0,1, 10,20,30>",
                      {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {12, 21, 33, 1}}}},
        StatementCase{"NoBlanksNeeded", "translate<1,2,3>scale<2,2,2>", kScaledTranslation},
        StatementCase{"LinesAndCommentsBetweenTokens", "translate\n<\n1 /* one */\n,\t2 // two\r\n,3\n>\n",
                      Translation(1, 2, 3)},
        StatementCase{"CommentsHoldAnyBytes", Bytes("// \0\xff \xe2\x88\x92\nscale /* \0 */ 2"), Scaling(2, 2, 2)},
        StatementCase{"CommentEndsAtTheTextsEnd", "scale 2 // no line break", Scaling(2, 2, 2)},
        // float promoted to a vector where a vector is wanted
        StatementCase{"ScaleByFloat", "scale 2", Scaling(2, 2, 2)},
        StatementCase{"TranslateByFloatExpression", "translate 1 + 2", Translation(3, 3, 3)},
        // blocks
        StatementCase{"Block", "transform { translate <1, 2, 3> scale 2 }", kScaledTranslation},
        StatementCase{"EmptyBlock", "transform { }", kIdentity},
        StatementCase{"BlockThenStatement", "transform { translate <1, 2, 3> } scale 2", kScaledTranslation},
        StatementCase{"NestedBlocks", "transform { transform { translate 1 transform { } } scale 2 } translate -2",
                      Scaling(2, 2, 2)},
        StatementCase{"InverseOfTranslate", "transform { translate <1, 2, 3> inverse }", Translation(-1, -2, -3)},
        StatementCase{"InverseFirst", "transform { inverse scale <2, 4, -8> }", Scaling(0.5, 0.25, -0.125)},
        StatementCase{"InverseOfTheWholeBlock",
                      "transform { scale 2 inverse translate <2, 4, 6> }",
                      {{{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {-1, -2, -3, 1}}}},
        StatementCase{"SeveralInversesCountOnce", "transform { inverse scale 2 inverse inverse }",
                      Scaling(0.5, 0.5, 0.5)},
        StatementCase{"NestedInverses", "transform { transform { scale 2 inverse } inverse }", Scaling(2, 2, 2)},
        StatementCase{"InverseInsideABlock", "transform { scale 4 transform { inverse scale 2 } }", Scaling(2, 2, 2)},
        StatementCase{"InverseUndoesTheStatementsBefore", "translate 1 transform { translate 1 inverse }", kIdentity},
        StatementCase{"InverseOfEmptyBlock", "transform { inverse }", kIdentity},
        // Copy's own text
        StatementCase{"CopyText",
                      "matrix < 1, 0, 0,-1, 0, 0, 0, 0, 1, 2.5,-0.5, 1000>",
                      {{{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {2.5, -0.5, 1000, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Float expressions, read as `translate E` (the float promoted to three equal components).
struct FloatCase {
    // These cases have no names of their own, since an expression such as `1 + 2` is no valid test
    // name; GoogleTest numbers them and PrintTo shows the expression.
    const char* expression;
    // Where rounding matters, the table computes this with the operations in the order the reader
    // must use.
    double value;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.expression; }

class FloatExpressions : public ::testing::TestWithParam<FloatCase> {};

// The expression is put behind translate because any finite value can be a shift. Behind scale,
// cases whose value is 0, such as 1e-400, would be refused as a scale by 0.
TEST_P(FloatExpressions, HaveTheirValue) {
    const std::string text = std::string("translate ") + GetParam().expression;
    const StatementReading reading = ReadStatements(text);
    ASSERT_TRUE(reading.ok()) << text << ": " << ErrorText(*reading.error);
    EXPECT_EQ(reading.step, Translation(GetParam().value, GetParam().value, GetParam().value)) << text;
}

// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
// 9007199254740992. A number too small for a double reads as 0, while one too large is an error in
// the table of errors. Left association shows in the last bit: (0.1 + 0.2) + 0.3 is
// 0.6000000000000001, but 0.1 + (0.2 + 0.3) is 0.6. radians and degrees multiply before they
// divide, as the expected values do.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatExpressions,
    ::testing::Values(
        // numbers, the nearest double to each decimal
        FloatCase{"1", 1}, FloatCase{"-2.5", -2.5}, FloatCase{".5", 0.5}, FloatCase{"5.", 5}, FloatCase{"1e-3", 1e-3},
        FloatCase{"2E+3", 2000}, FloatCase{"2e3", 2000}, FloatCase{"0.1", 0.1}, FloatCase{"007", 7},
        FloatCase{"1e-400", 0}, FloatCase{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        FloatCase{"1.7976931348623157e308", std::numeric_limits<double>::max()},
        FloatCase{"9007199254740993", 9007199254740992.0},
        // exactly halfway between 1 and the next double, then just above: ties go to even
        FloatCase{"1.00000000000000011102230246251565404236316680908203125", 1},
        FloatCase{"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
        FloatCase{"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        // precedence and left association
        FloatCase{"1 + 2 * 3", 7}, FloatCase{"(1 + 2) * 3", 9}, FloatCase{"8 - 2 - 1", 5}, FloatCase{"8 / 2 / 2", 2},
        FloatCase{"2 * 3 / 4", 1.5}, FloatCase{"2 - 3 * 4 + 5", -5}, FloatCase{"1 - 2 * 3 / 4", -0.5},
        FloatCase{"12 / (2 * 3)", 2}, FloatCase{"8 - (2 - 1)", 7}, FloatCase{"((((3))))", 3},
        FloatCase{"0.1 + 0.2 + 0.3", (0.1 + 0.2) + 0.3}, FloatCase{"0.1 + (0.2 + 0.3)", 0.1 + (0.2 + 0.3)},
        // unary operators bind tighter than * and /
        FloatCase{"-2 * -3", 6}, FloatCase{"--1", 1}, FloatCase{"- + - 1", 1}, FloatCase{"+4", 4},
        FloatCase{"-(1 + 2)", -3}, FloatCase{"2 * -(3)", -6}, FloatCase{"1 - -1", 2},
        // pi and the functions of a float
        FloatCase{"pi", kPi}, FloatCase{"2 * pi", 2 * kPi}, FloatCase{"sqrt(16)", 4},
        FloatCase{"sqrt(2)", std::sqrt(2.0)}, FloatCase{"abs(-3)", 3}, FloatCase{"sin(0.5)", std::sin(0.5)},
        FloatCase{"cos(0.5)", std::cos(0.5)}, FloatCase{"tan(0.5)", std::tan(0.5)},
        FloatCase{"radians(90)", (90 * kPi) / 180}, FloatCase{"degrees(1)", (1 * 180) / kPi},
        FloatCase{"degrees(radians(30))", ((30 * kPi) / 180 * 180) / kPi}, FloatCase{"sqrt(abs(-4)) * cos(0)", 2},
        FloatCase{"sin(pi / 2)", 1}));

// Vector expressions, read as `translate V`.
TEST_P(VectorExpressions, HaveTheirComponents) {
    const std::string text = std::string("translate ") + GetParam().expression;
    const StatementReading reading = ReadStatements(text);
    ASSERT_TRUE(reading.ok()) << text << ": " << ErrorText(*reading.error);
    // The three components are checked along with the rest of the matrix, so an expression that
    // also disturbed the linear part would fail.
    EXPECT_EQ(reading.step, Translation(GetParam().x, GetParam().y, GetParam().z)) << text;
}

// The results are exact in binary, as in <2, 4, 6> / 4 = (0.5, 1, 1.5), so no tolerance is needed.
// Promotion happens before the operator: 1 + x is (1, 1, 1) + (1, 0, 0) = (2, 1, 1), and x - 2 is
// (-1, -2, -2). In -x * 2 + y / 4 the products come first: (-2, 0, 0) + (0, 0.25, 0).
INSTANTIATE_TEST_SUITE_P(
    Values, VectorExpressions,
    ::testing::Values(VectorCase{"x", 1, 0, 0}, VectorCase{"y", 0, 1, 0}, VectorCase{"z", 0, 0, 1},
                      VectorCase{"-x", -1, 0, 0}, VectorCase{"<1, 2, 3>", 1, 2, 3},
                      VectorCase{"<1 + 1, 2 * 3, -(4)>", 2, 6, -4}, VectorCase{"2 * <1, 2, 3>", 2, 4, 6},
                      VectorCase{"<1, 2, 3> * 2", 2, 4, 6}, VectorCase{"<2, 4, 6> / 4", 0.5, 1, 1.5},
                      VectorCase{"<1, 2, 3> - <1, 1, 1>", 0, 1, 2}, VectorCase{"x + y + z", 1, 1, 1},
                      VectorCase{"-x * 2 + y / 4", -2, 0.25, 0}, VectorCase{"x - y - z", 1, -1, -1},
                      VectorCase{"3 * x * 2", 6, 0, 0}, VectorCase{"(x + y) * 2", 2, 2, 0},
                      VectorCase{"<pi, sqrt(4), -.5>", kPi, 2, -0.5}, VectorCase{"2 * x + 3 * y - z", 2, 3, -1},
                      // once errors, now read as the ray tracer reads them: a 2-component vector gains
                      // z = 0, a float with a vector is promoted, vector * vector is component-wise
                      VectorCase{"<1, 2>", 1, 2, 0}, VectorCase{"1 + x", 2, 1, 1}, VectorCase{"<1, 2, 3> + 1", 2, 3, 4},
                      VectorCase{"x - 2", -1, -2, -2}, VectorCase{"x * y", 0, 0, 0}));

// rotate is the Rotate command on the same matrix, bit for bit, with degrees turned into
// radians as (d × π) / 180.
struct RotateCase {
    // May hold statements ahead of the rotate; their product has to be given again in `before`,
    // since the expected matrix is computed from that and not from this text.
    const char* text;
    Matrix before;  // what the statements before rotate compose
    // The angles in degrees after promotion: `rotate 30` stands for 30, 30, 30, and `rotate 90 *
    // y` for 0, 90, 0.
    double a, b, c;
};

void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.text; }

class Rotations : public ::testing::TestWithParam<RotateCase> {};

// Compares bits, not values, so even a 0 with the other sign fails. The engine turns the matrix
// made so far; building a separate rotation and multiplying it on could round differently and
// would not pass.
TEST_P(Rotations, AreTheRotateCommand) {
    const RotateCase& r = GetParam();
    const StatementReading reading = ReadStatements(r.text);
    ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
    EXPECT_TRUE(SameBits(reading.step, RotateCommand(r.before, r.a, r.b, r.c))) << MatrixText(reading.step);
}

// Angles of a full turn or more, such as 720 and -271, are expected to go into the sine and cosine
// as they are. Reducing them modulo 360 first would change the last bits. The two cases with a
// scale or a translation ahead show that the rotation acts on what was composed before it.
INSTANTIATE_TEST_SUITE_P(
    Angles, Rotations,
    ::testing::Values(RotateCase{"rotate <0, 0, 90>", kIdentity, 0, 0, 90},
                      RotateCase{"rotate <30, 40, 50>", kIdentity, 30, 40, 50},
                      RotateCase{"rotate <-45, 90, 180>", kIdentity, -45, 90, 180},
                      RotateCase{"rotate <123.5, -271, 720>", kIdentity, 123.5, -271, 720},
                      RotateCase{"rotate <1e-3, 0, 0>", kIdentity, 1e-3, 0, 0},
                      RotateCase{"rotate 30", kIdentity, 30, 30, 30}, RotateCase{"rotate 90 * y", kIdentity, 0, 90, 0},
                      RotateCase{"scale <1, 2, 3> rotate <10, 20, 30>", Scaling(1, 2, 3), 10, 20, 30},
                      RotateCase{"translate <1, 2, 3> rotate <-60, 0, 15>", Translation(1, 2, 3), -60, 0, 15}));

// The sense, independently of the engine: about X, y turns to z; about Y, z to x; about Z,
// x to y; and the double nearest π leaves the residue of its cosine.
TEST(Rotate, TurnsAxesLikeTheRotateCommand) {
    // The last entry fixes the order of the axes. With X first, y turns to z and then about Y to
    // x, which is the expected image. With Y first, y would stay where it is and then turn to z.
    const struct {
        const char* text;
        testing::Point from, to;
    } turns[] = {{"rotate 90*x", {0, 1, 0}, {0, 0, 1}},
                 {"rotate 90*y", {0, 0, 1}, {1, 0, 0}},
                 {"rotate 90*z", {1, 0, 0}, {0, 1, 0}},
                 {"rotate <90, 90, 0>", {0, 1, 0}, {1, 0, 0}}};
    for (const auto& turn : turns) {
        const StatementReading reading = ReadStatements(turn.text);
        ASSERT_TRUE(reading.ok());
        // The image is taken through the composed step, so this checks the direction of the turn
        // without calling ApplyRotate for the expected value.
        const testing::Point image = testing::Transform(reading.step, turn.from);
        // The tolerance leaves room for the cosine of a quarter turn, about 6e-17 and not 0.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(image[k], turn.to[k], 1e-15) << turn.text;
    }
    // Row 0 is the image of x and row 1 that of y, so x goes to y and y to -x. The first element
    // must keep the tiny cosine: snapping it to 0 would break the bitwise agreement with the
    // engine.
    const StatementReading quarter = ReadStatements("rotate <0, 0, 90>");
    EXPECT_EQ(quarter.step[0][0], 6.123233995736766e-17);
    EXPECT_EQ(quarter.step[0][1], 1);
    EXPECT_EQ(quarter.step[1][0], -1);
}

// The block mixes a rotation, a scale with a mirror, a translation and a shear, so its inverse is
// neither a transpose nor a set of reciprocals.
TEST(Inverse, OfAGeneralBlockUndoesIt) {
    const std::string block =
        "rotate <30, 40, 50> scale <1, 2, -3> translate <4, 5, 6> matrix <1,0,0, 0.5,1,0, 0,0,1, 0,0,0>";
    // The text composes M and then a block that ends in `inverse`, hence M · M⁻¹. Both copies come
    // from one string, so they cannot drift apart.
    const StatementReading reading = ReadStatements(block + " transform { " + block + " inverse }");
    ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
    ExpectNear(reading.step, kIdentity, 1e-14, block);
    // These two are compared exactly: rounding is accepted in the other elements, but the fourth
    // column of an affine matrix has to stay 0, 0, 0, 1.
    EXPECT_EQ(reading.step[0][3], 0);
    EXPECT_EQ(reading.step[3][3], 1);
}

// Every error: where it is and what it says; nothing is composed.
TEST_P(Errors, ArePlacedAndExplained) {
    const ErrorCase& e = GetParam();
    const StatementReading reading = ReadStatements(e.text);
    // Stops here when the text reads after all, because the lines below dereference the error.
    ASSERT_FALSE(reading.ok()) << e.text;
    EXPECT_EQ(reading.error->line, e.line) << ErrorText(*reading.error);
    EXPECT_EQ(reading.error->column, e.column) << ErrorText(*reading.error);
    // A piece of the message is enough, so a case can leave out wording it does not depend on.
    EXPECT_NE(reading.error->message.find(e.message), std::string::npos) << ErrorText(*reading.error);
    // A failure also discards the statements that were read before it: in `scale 2 foo` the scale
    // is fine, yet the step stays the identity.
    EXPECT_EQ(reading.step, kIdentity);
}

// Where an error is placed depends on its kind. A division by zero is at the divisor, column 15 in
// `translate 1 / 0`; an overflow is at its operator, column 17 in `translate 1e200 * 1e200`; a
// function's bad result is at its name. A missing closing sign is placed where it was expected,
// and its message names where the opening one stands. AngleOverflows: 1e308 is a finite double,
// but multiplied by π it is not. ComposedOverflow: both scales are fine alone, and the second is
// blamed because the product reaches 1e400.
INSTANTIATE_TEST_SUITE_P(
    Texts, Errors,
    ::testing::Values(
        // words and characters the language does not have
        ErrorCase{"UnknownStatement", "scale 2 foo", 1, 9, "unknown statement 'foo'"},
        ErrorCase{"StatementsAreLowerCase", "Translate 1", 1, 1, "unknown statement 'Translate'"},
        ErrorCase{"FunctionIsNoStatement", "sin(1)", 1, 1, "unknown statement 'sin'"},
        ErrorCase{"UnknownWord", "translate foo", 1, 11, "unknown name 'foo': declare it first (#declare foo = …)"},
        ErrorCase{"NumberRunsIntoWord", "translate 2x", 1, 12, "unknown statement 'x'"},
        ErrorCase{"UnknownCharacter", "translate 1 # 2", 1, 13, "unknown character '#'"},
        ErrorCase{"NonAsciiCharacter",
                  "scale \xe2\x88\x92"
                  "1",
                  1, 7, "unknown character U+2212"},
        ErrorCase{"BrokenUtf8", "scale \xe2\x88", 1, 7, "unknown byte 0xE2"},
        ErrorCase{"HighByte", "scale \xff", 1, 7, "unknown byte 0xFF"},
        ErrorCase{"Nul", Bytes("scale 1\0"), 1, 8, "unknown byte 0x00"},
        ErrorCase{"PointWithoutDigits", "scale .", 1, 7, "'.' without digits"},
        ErrorCase{"ExponentWithoutDigits", "scale 1e", 1, 7, "'1e' has an exponent without digits"},
        ErrorCase{"ExponentSignWithoutDigits", "scale 1e+x", 1, 7, "'1e+' has an exponent without digits"},
        ErrorCase{"UnterminatedComment", "scale 2\n  /* never closed", 2, 3, "'/*' without its closing '*/'"},
        // structure
        // '<' after an operand compares: 2 < 1 is 0
        ErrorCase{"NotAStatement", "scale 2 <1, 2, 3>", 1, 7, "scale by 0 (component 1)"},
        ErrorCase{"VectorAsStatement", "scale 2 } <1, 2, 3>", 1, 9, "a '}' without"},
        ErrorCase{"NumberAsStatement", "2", 1, 1, "expected a statement"},
        ErrorCase{"MissingExpression", "scale", 1, 6, "expected an expression, found the end of the text"},
        ErrorCase{"OperatorWithoutOperand", "scale * 2", 1, 7, "expected an expression, found '*'"},
        ErrorCase{"StatementWordInExpression", "scale translate", 1, 7, "unknown word 'translate'"},
        ErrorCase{"MissingGreater", "translate <1, 2, 3", 1, 19, "missing '>' to close the vector's '<' at 1:11"},
        ErrorCase{"MissingGreaterBeforeStatement", "translate <1, 2, 3 scale 2", 1, 20, "missing '>'"},
        ErrorCase{"MissingBrace", "transform { scale 2", 1, 20, "missing '}' to close the 'transform {' at 1:1"},
        ErrorCase{"MissingBraceOnLaterLine", "transform {\n transform { }\n", 3, 1, "missing '}'"},
        ErrorCase{"MissingOpeningBrace", "transform scale 2", 1, 11, "expected '{' after 'transform'"},
        ErrorCase{"BraceWithoutBlock", "transform { } }", 1, 15, "'}' without a 'transform {'"},
        ErrorCase{"MissingParenthesis", "translate (1 + 2", 1, 17, "missing ')' to close the '(' at 1:11"},
        ErrorCase{"MissingParenthesisOfFunction", "translate sqrt(4, 1)", 1, 17, "missing ')'"},
        ErrorCase{"FunctionWithoutParenthesis", "translate sin 1", 1, 15, "expected '(' after 'sin'"},
        ErrorCase{"VectorOfOne", "translate <1>", 1, 13, "three components; this one has 1"},
        ErrorCase{"VectorOfFour", "translate <1, 2, 3, 4>", 1, 19, "three components; this one has more"},
        ErrorCase{"MatrixOfEleven", "matrix <1,2,3,4,5,6,7,8,9,10,11>", 1, 32, "twelve elements; this one has 11"},
        ErrorCase{"MatrixOfThirteen", "matrix <1,2,3,4,5,6,7,8,9,10,11,12,13>", 1, 35,
                  "twelve elements; this one has more"},
        ErrorCase{"MatrixWithoutBracket", "matrix 1", 1, 8, "expected '<' after 'matrix'"},
        ErrorCase{"MatrixMissingGreater", "matrix <1,2,3,4,5,6,7,8,9,10,11,12 scale 2", 1, 36, "missing '>'"},
        // types
        // a float over a vector is promoted first: y and z divide by 0
        ErrorCase{"FloatOverVector", "translate 1 / x", 1, 15, "division by zero"},
        ErrorCase{"VectorComponent", "translate <1, y, 2>", 1, 15, "a vector where a float is needed"},
        ErrorCase{"FunctionOfVector", "translate sqrt(x)", 1, 16, "a vector where a float is needed"},
        ErrorCase{"MatrixElement", "matrix <1,2,3,4,5,6,7,8,9,10,11,z>", 1, 33, "a vector where a float is needed"},
        // values
        ErrorCase{"DivisionByZero", "translate 1 / 0", 1, 15, "division by zero"},
        ErrorCase{"DivisionByZeroExpression", "translate x / (1 - 1)", 1, 15, "division by zero"},
        ErrorCase{"DivisionByNegativeZero", "translate 1 / -0", 1, 15, "division by zero"},
        ErrorCase{"NumberTooLarge", "translate 1e400", 1, 11, "'1e400' is too large for a double"},
        ErrorCase{"LongNumberTooLarge", "translate 0.0000000001e319", 1, 11, "too large for a double"},
        ErrorCase{"ProductOverflows", "translate 1e200 * 1e200", 1, 17, "'*' gives a number that is not finite"},
        ErrorCase{"SumOverflows", "translate 1e308 + 1e308", 1, 17, "'+' gives a number that is not finite"},
        ErrorCase{"DifferenceOverflows", "translate -1e308 - 1e308", 1, 18, "'-' gives a number"},
        ErrorCase{"QuotientOverflows", "translate 1e308 / 1e-308", 1, 17, "'/' gives a number"},
        ErrorCase{"IntermediateOverflow", "translate 1e200 * 1e200 / 1e200", 1, 17, "'*' gives a number"},
        ErrorCase{"SqrtOfNegative", "translate sqrt(-1)", 1, 11, "'sqrt' gives a number that is not finite"},
        ErrorCase{"DegreesOverflow", "translate degrees(1e307)", 1, 11, "'degrees' gives a number"},
        ErrorCase{"AngleOverflows", "rotate 1e308", 1, 8, "angle too large"},
        ErrorCase{"ComposedOverflow", "scale 1e200\nscale 1e200", 2, 1, "composed matrix is not finite"},
        ErrorCase{"ComposedMatrixOverflow", "translate 1e308 matrix <2,0,0, 0,1,0, 0,0,1, 0,0,0>", 1, 17,
                  "composed matrix is not finite"},
        ErrorCase{"ScaleByZero", "scale 0", 1, 7, "scale by 0 (component 1)"},
        ErrorCase{"ScaleComponentZero", "scale <1, 0, 1>", 1, 7, "scale by 0 (component 2)"},
        ErrorCase{"ScaleByAxis", "scale x", 1, 7, "scale by 0 (component 2)"},
        ErrorCase{"ScaleByNegativeZero", "scale -0", 1, 7, "scale by 0"},
        ErrorCase{"ScaleUnderflowsToZero", "scale 1e-400", 1, 7, "scale by 0"},
        ErrorCase{"InverseOfSingularBlock", "transform { matrix <1,0,0, 0,0,0, 0,0,1, 0,0,0> inverse inverse }", 1, 49,
                  "'inverse' of a block that cannot be inverted"},
        ErrorCase{"InverseOfSingularBlockInAnother",
                  "transform { transform { inverse scale 2 matrix <1,1,0, 1,1,0, 0,0,1, 0,0,0> } }", 1, 25,
                  "cannot be inverted"},
        ErrorCase{"InverseOutsideBlock", "scale 2 inverse", 1, 9, "'inverse' stands only inside"},
        ErrorCase{"InverseAfterBlock", "transform { } inverse", 1, 15, "'inverse' stands only inside"},
        // positions count lines from 1 and bytes within a line from 1
        ErrorCase{"LaterLine", "translate 1\n  scale 0", 2, 9, "scale by 0"},
        ErrorCase{"CarriageReturnLineFeed", "translate 1\r\nscale 0", 2, 7, "scale by 0"},
        ErrorCase{"TabIsOneColumn", "\tscale 0", 1, 8, "scale by 0"},
        ErrorCase{"AfterMultiLineComment", "/* one\ntwo\n*/ scale 0", 3, 10, "scale by 0"},
        ErrorCase{"ColumnsCountBytes", "// \xc3\xa9\n\xc3\xa9", 2, 1, "unknown character U+00E9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nesting is read up to kMaxStatementNesting levels; one more is an error of its own.
TEST(Nesting, IsLimited) {
    // The columns below and the message checked in the loop are written for a limit of 256, so a
    // change of the constant needs them changed too.
    const std::size_t n = kMaxStatementNesting;
    // The text ahead of the expressions takes 10 columns, so the first level is at column 11 and
    // the 257th at 11 + 256 when a level is one byte. `sqrt(` takes 5 bytes and counts at its
    // parenthesis, 4 further on: 11 + 256 · 5 + 4. `transform { ` takes 12 and counts at its word:
    // 1 + 256 · 12. Signs and parentheses share one count, so 128 pairs of `-(` use up the limit.
    const struct {
        // The second text leaves its levels unclosed; the error must still be the depth and not
        // the missing closing sign.
        std::string deepest, tooDeep;
        int column;  // of the level too many
    } cases[] = {
        {"translate " + Repeated("(", n) + "1" + Repeated(")", n), "translate " + Repeated("(", n + 1) + "1", 11 + 256},
        {"translate " + Repeated("-", n) + "1", "translate " + Repeated("-", n + 1) + "1", 11 + 256},
        {"translate " + Repeated("-(", n / 2) + "1" + Repeated(")", n / 2), "translate " + Repeated("-(", n / 2) + "-1",
         11 + 256},
        {"translate " + Repeated("sqrt(", n) + "1" + Repeated(")", n), "translate " + Repeated("sqrt(", n + 1) + "1",
         11 + 256 * 5 + 4},
        {"translate <" + Repeated("<", n - 1) + "1" + Repeated(",1,1>", n - 1) + ",1,1>",
         "translate <" + Repeated("<", n) + "1", 11 + 256},
        {Repeated("transform { ", n) + "scale 2" + Repeated("}", n), Repeated("transform { ", n + 1) + "scale 2",
         1 + 256 * 12},
    };
    for (const auto& c : cases) {
        const StatementReading deepest = ReadStatements(c.deepest);
        // Vectors nested in vectors are wrong by type, so that case may fail here, but only with
        // the type's message: it shows that the depth itself was accepted.
        EXPECT_TRUE(deepest.ok() || deepest.error->message.find("vector where a float") != std::string::npos)
            << c.deepest.substr(0, 40) << ": " << ErrorText(*deepest.error);
        const StatementReading tooDeep = ReadStatements(c.tooDeep);
        ASSERT_FALSE(tooDeep.ok()) << c.tooDeep.substr(0, 40);
        EXPECT_NE(tooDeep.error->message.find("nested deeper than 256 levels"), std::string::npos)
            << ErrorText(*tooDeep.error);
        EXPECT_EQ(tooDeep.error->line, 1);
        EXPECT_EQ(tooDeep.error->column, c.column) << ErrorText(*tooDeep.error);
    }
}

// Any text, however long and of whatever bytes, gets a result or an error, in time
// linear in its length.
TEST(LongTexts, AreReadInLinearTime) {
    constexpr std::size_t kMiB = 1 << 20;
    // Each text repeats one thing that could cost stack, time or range: open levels, digits,
    // exponent digits, operators, statements, one endless word, comments, line ends. The exponents
    // have about a million digits, far beyond an integer type, and must still come out as too
    // large or as 0.
    const std::vector<std::string> texts = {
        std::string(kMiB, '('),
        Repeated("transform {", kMiB / 11),
        std::string(kMiB, '-'),
        "translate " + std::string(kMiB, '<'),
        "translate " + std::string(kMiB, '1'),
        "translate 0." + std::string(kMiB, '0') + "1",
        "translate 1e" + std::string(kMiB, '9'),
        "translate 1e-" + std::string(kMiB, '9'),
        "translate " + Repeated("1+", kMiB / 2) + "1",
        "translate " + Repeated("1*", kMiB / 2) + "1",
        Repeated("translate 1 ", kMiB / 12),
        Repeated("transform { scale 2 inverse } ", kMiB / 31),
        "translate " + std::string(kMiB, 'a'),
        "/*" + std::string(kMiB, '*'),
        Repeated("//\n", kMiB / 3),
        std::string(kMiB, '\n') + "scale 0",
        std::string(kMiB, '\0'),
        std::string(kMiB, '\xff'),
    };
    for (const std::string& text : texts) {
        // The steady clock does not jump when the system's time is set, so a correction during the
        // run cannot fail the test.
        const auto start = std::chrono::steady_clock::now();
        const StatementReading reading = ReadStatements(text);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // A generous limit for a slow machine that still catches quadratic work: a million bytes
        // squared would be about 10^12 steps.
        EXPECT_LT(elapsed, std::chrono::seconds(2)) << text.substr(0, 20);
        if (!reading.ok()) {
            // Messages quote the text, as in an unknown name; a word of a million letters has to
            // be shortened in its message.
            EXPECT_LT(reading.error->message.size(), 200u) << text.substr(0, 20);
        }
    }
    // 1048576 / 12 is 87381 statements, each adding 1 to the shift. Whole numbers of this size are
    // exact in a double, so the sum is compared without a tolerance.
    const StatementReading many = ReadStatements(Repeated("translate 1 ", kMiB / 12));
    ASSERT_TRUE(many.ok());
    EXPECT_EQ(many.step[3][0], kMiB / 12);
    const StatementReading lines = ReadStatements(std::string(kMiB, '\n') + "scale 0");
    ASSERT_FALSE(lines.ok());
    EXPECT_EQ(lines.error->line, static_cast<int>(kMiB) + 1);
}

// Each single byte, alone and after a statement: a result or an error within the text.
TEST(EveryByte, IsReadOrRefused) {
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        // Built from a count and a character, so the byte 0 gives a string of length 1 and not an
        // empty one.
        const std::string byte(1, static_cast<char>(b));
        for (const std::string& text : {byte, "scale 2" + byte, "scale " + byte + "2", "translate <1," + byte}) {
            const StatementReading reading = ReadStatements(text);
            if (reading.ok()) continue;
            // LF and CR each end a line
            EXPECT_EQ(reading.error->line, 1 + ((b == '\n' || b == '\r') && text.back() == b ? 1 : 0)) << b;
            EXPECT_GE(reading.error->column, 1);
            // One past the last byte is allowed, since an error at the end of the text stands
            // there: `scale` has 5 bytes and its missing expression is at column 6.
            EXPECT_LE(reading.error->column, static_cast<int>(text.size()) + 1);
            EXPECT_FALSE(reading.error->message.empty());
        }
    }
}

// The text Copy writes reads back to its elements within the twelve-decimal cut.
TEST(CopyText, ReadsBackWithinTheTwelveDecimalCut) {
    Matrix large = kIdentity;
    // Large elements are written out with many digits before the point; the largest double must
    // come back without being refused as too large.
    large[3] = {1.5e20, -2.5e16, std::numeric_limits<double>::max(), 1};
    Matrix small = kIdentity;
    // 1e-13 lies below the twelfth decimal, so it may come back as 0, and the thirds are cut; both
    // stay within the absolute part of the bound.
    small[0] = {1e-13, -1.0 / 3, 2.0 / 3, 0};
    small[1] = {-2.05, 123456789.125, 999999999999999.9, 0};
    // The last matrix has a mirror, different factors and a rotation, so its nine linear elements
    // are general fractions.
    const Matrix matrices[] = {kIdentity, testing::General(), large, small,
                               RotateCommand(Scaling(1, -2, 3), 30, 40, 50)};
    for (const Matrix& m : matrices) {
        const std::string text = MatrixText(m);
        const StatementReading reading = ReadStatements(text);
        ASSERT_TRUE(reading.ok()) << text << ": " << ErrorText(*reading.error);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                const double x = m[i][j];
                // The distance to the next larger double, taken from |x| so that it is positive
                // for negative elements too.
                const double ulp = std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
                // Which part of the bound counts depends on the size. For 1/3 the spacing is about
                // 6e-17 and the cut of 1e-12 decides; near 999999999999999.9 the spacing is 0.125,
                // so the allowance is 0.25.
                EXPECT_LE(std::fabs(reading.step[i][j] - x), 1e-12 + 2 * ulp) << text << " (" << i << j << ")";
            }
        // The text has just twelve numbers, so the fourth column comes from the reader and must be
        // exact.
        EXPECT_EQ(reading.step[0][3], 0);
        EXPECT_EQ(reading.step[1][3], 0);
        EXPECT_EQ(reading.step[2][3], 0);
        EXPECT_EQ(reading.step[3][3], 1);
    }
}

TEST(ErrorText, IsLineColonColumnColonMessage) {
    // The inner braces fill the position, line first and column second; the two numbers differ so
    // that a swap would show as 14:3.
    EXPECT_EQ(ErrorText(TextError{{3, 14}, "division by zero"}), "3:14: division by zero");
}

TEST(Options, ClockAndFirstPositionAreTheCallers) {
    // At clock 0.25 the expression 360*clock*z is exactly <0, 0, 90>, so the step can equal that
    // of the plain statement. Without options the clock is 0, and `translate clock` moves nothing.
    ReadOptions options;
    options.clock = 0.25;
    const StatementReading quarter = ReadStatements("rotate 360*clock*z", options);
    ASSERT_TRUE(quarter.ok());
    EXPECT_EQ(quarter.step, ReadStatements("rotate <0, 0, 90>").step);
    EXPECT_EQ(ReadStatements("translate clock").step, kIdentity);

    // A piece of a file: columns on its first line continue from where it starts there.
    SceneSession session;
    const StatementReading first = session.Read("scale 2 turn", 7, 11);
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error->line, 7);
    EXPECT_EQ(first.error->column, 19);
    const StatementReading second = session.Read("scale 2\n  turn", 7, 11);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error->line, 8);
    EXPECT_EQ(second.error->column, 3);
}

}  // namespace
}  // namespace kestrane
