#include "scene/statement_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>

#include "command_runner.h"
#include "engine/decomposition.h"
#include "engine/elementary.h"
#include "round_compositions.h"
#include "scene/linear_fit.h"
#include "scene/statement_reader.h"
#include "text/matrix_text.h"

namespace kestrane {
namespace {

using testing::Digits;
using testing::Round;
using testing::RoundComposition;
using testing::RunTyped;
using testing::Typed;

using Steps = std::initializer_list<std::pair<Command, std::initializer_list<Typed>>>;

Matrix Made(Steps steps) {
    State s;
    s.CurrentMatrix = kIdentity;
    for (const auto& [command, typed] : steps) EXPECT_EQ(RunTyped(s, command, typed), CommandResult::Composed);
    return s.CurrentMatrix;
}

Matrix Composed(const std::string& statements) {
    const StatementReading reading = ReadStatements(statements);
    EXPECT_TRUE(reading.ok()) << statements;
    return reading.step;
}

// The engine's Rotate with radians from the double nearest π, as the reader turns them.
Matrix ExactRotation(double a, double b, double c) {
    State s;
    s.CurrentMatrix = kIdentity;
    s.pass00 = a * std::numbers::pi / 180, s.pass01 = b * std::numbers::pi / 180, s.pass02 = c * std::numbers::pi / 180;
    ApplyRotate(s);
    return s.CurrentMatrix;
}

Matrix WithElement(Matrix m, int i, int j, double x) {
    m[i][j] = x;
    return m;
}

Matrix Scaled(double factor, Matrix m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] *= factor;
    return m;
}

// The matrix text of m with every element to `decimals` places, as another tool's %.6f
// prints it, read back.
Matrix Printed(const Matrix& m, int decimals) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            char digits[64];
            if (i + j > 0) text += ", ";
            text.append(digits,
                        std::to_chars(digits, digits + sizeof digits, m[i][j], std::chars_format::fixed, decimals).ptr);
        }
    return Composed(text + ">");
}

// Copy's text, cut at twelve decimals, read back.
Matrix Copied(const Matrix& m) { return Composed(MatrixText(m)); }

// The text reads, and gives back every shown element within the tolerance.
void ExpectReadsBack(const std::string& text, const Matrix& m, const ElementTolerance& t, const std::string& what) {
    const StatementReading reading = ReadStatements(text);
    ASSERT_TRUE(reading.ok()) << what << ": " << text << ": " << ErrorText(*reading.error);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_LE(std::fabs(reading.step[i][j] - m[i][j]), t.bound[i][j])
                << what << ": " << text << " (" << i << ", " << j << ")";
}

struct Case {
    const char* name;
    Matrix m;
    const char* text;
};

void ExpectTexts(const Case* cases, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const Case& c = cases[k];
        const std::string text = StatementText(c.m);
        EXPECT_EQ(text, c.text) << c.name;
        ExpectReadsBack(text, c.m, RowTolerance(c.m), c.name);
    }
}

TEST(StatementText, WritesTheShortestStatements) {
    const Case cases[] = {
        {"identity", kIdentity, "// identity: no transformation"},
        {"identity but for rounding", WithElement(kIdentity, 0, 1, 1e-17), "// identity: no transformation"},
        {"translation", Made({{Command::Translate, {{0, "1"}, {1, "-2.5"}, {2, "3"}}}}), "translate <1, -2.5, 3>"},
        {"large translation", Made({{Command::Translate, {{0, "1e20"}}}}), "translate <1e20, 0, 0>"},
        {"uniform translation", Made({{Command::Translate, {{0, "5"}, {1, "5"}, {2, "5"}}}}), "translate 5"},
        {"uniform scale", Made({{Command::Scale, {{0, "2"}, {1, "2"}, {2, "2"}}}}), "scale 2"},
        {"scale", Made({{Command::Scale, {{0, "2"}, {1, "3"}, {2, "0.5"}}}}), "scale <2, 3, 0.5>"},
        {"small scale", Made({{Command::Scale, {{0, "0.0001"}, {1, "1e-7"}, {2, "3"}}}}), "scale <1e-4, 1e-7, 3>"},
        {"rounded scale", WithElement(kIdentity, 1, 1, 0.1 + 0.2), "scale <1, 0.3, 1>"},
        {"mirror", Made({{Command::Scale, {{0, "-1"}}}}), "scale <-1, 1, 1>"},
        {"mirror along z", Made({{Command::AScale, {{0, "0"}, {1, "0"}, {2, "1"}, {3, "-1"}}}}), "scale <1, 1, -1>"},
        {"mirrored scale", Made({{Command::Scale, {{0, "2"}, {1, "-3"}, {2, "4"}}}}), "scale <2, -3, 4>"},
        {"point mirror", Made({{Command::Scale, {{0, "-1"}, {1, "-1"}, {2, "-1"}}}}), "scale -1"},
        // Rotating 180° about an axis is the shorter scale by -1 along the other two.
        {"half turn about x", Made({{Command::Rotate, {{0, "180"}}}}), "scale <1, -1, -1>"},
        {"exact quarter turn about y", ExactRotation(0, 90, 0), "rotate <0, 90, 0>"},
        {"quarter turn about y", Made({{Command::Rotate, {{1, "90"}}}}), "rotate <0, 90, 0>"},
        {"rotation", Made({{Command::Rotate, {{0, "10"}, {1, "20"}, {2, "30"}}}}), "rotate <10, 20, 30>"},
        // The same rotation as <170, -160, 10>, which is a character shorter but has a
        // digit more.
        {"negative angles", Made({{Command::Rotate, {{0, "-10"}, {1, "-20"}, {2, "-170"}}}}),
         "rotate <-10, -20, -170>"},
        {"angle beyond 180", Made({{Command::Rotate, {{2, "190"}}}}), "rotate <0, 0, -170>"},
        {"rotation about y beyond 90", Made({{Command::Rotate, {{0, "10"}, {1, "120"}, {2, "30"}}}}),
         "rotate <10, 120, 30>"},
        {"uniform rotation", Made({{Command::Rotate, {{0, "30"}, {1, "30"}, {2, "30"}}}}), "rotate 30"},
        // At ±90° about Y only a ∓ c is fixed; c is written 0.
        {"gimbal lock +90", Made({{Command::Rotate, {{0, "30"}, {1, "90"}, {2, "20"}}}}), "rotate <10, 90, 0>"},
        {"gimbal lock -90", Made({{Command::Rotate, {{0, "30"}, {1, "-90"}, {2, "20"}}}}), "rotate <50, -90, 0>"},
        // The turn split between X and Z with the fewest digits: -50 and 5 have two.
        {"exact gimbal lock", ExactRotation(-45, -90, 0), "rotate <-50, -90, 5>"},
        {"exact gimbal lock, split", ExactRotation(7, 90, -8), "rotate <7, 90, -8>"},
        {"axis rotation", Made({{Command::ARotate, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "120"}}}}), "rotate <90, 0, 90>"},
        {"all three",
         Made({{Command::Scale, {{0, "2"}, {1, "2"}, {2, "2"}}},
               {Command::Rotate, {{2, "90"}}},
               {Command::Translate, {{0, "1"}, {1, "2"}, {2, "3"}}}}),
         "scale 2 rotate <0, 0, 90> translate <1, 2, 3>"},
        {"mirror and rotation",
         Made(
             {{Command::Scale, {{0, "-2"}, {1, "1"}, {2, "1"}}}, {Command::Rotate, {{0, "15"}, {1, "25"}, {2, "35"}}}}),
         "scale <-2, 1, 1> rotate <15, 25, 35>"},
        {"shear", Made({{Command::ShearXY, {{0, "0.5"}}}}), "matrix <1, 0, 0, 0, 1, 0, 0.5, 0, 1, 0, 0, 0>"},
        {"shear and translation",
         Made({{Command::ShearYZ, {{0, "2"}, {1, "-1"}}}, {Command::Translate, {{0, "7"}, {2, "0.1"}}}}),
         "matrix <1, 2, -1, 0, 1, 0, 0, 0, 1, 7, 0, 0.1>"},
        // A rotation followed by a non-uniform scale: the columns are orthogonal.
        {"rotation then scale", Made({{Command::Rotate, {{2, "45"}}}, {Command::Scale, {{0, "2"}}}}),
         "rotate <0, 0, 45> scale <2, 1, 1>"},
        {"rotation then scale, translated", Composed("rotate <0,-5,0> scale <1.25,1.5,4> translate <-3.5,0,-1>"),
         "rotate <0, -5, 0> scale <1.25, 1.5, 4> translate <-3.5, 0, -1>"},
        // A quarter turn then a scale is a scale then the quarter turn, the earlier order.
        {"quarter turn then scale", Made({{Command::Rotate, {{2, "90"}}}, {Command::Scale, {{0, "2"}}}}),
         "scale <1, 2, 1> rotate <0, 0, 90>"},
        // A scale between two rotations that commutes with one of them is a rotation then a scale.
        {"scale that commutes", Composed("rotate 30*x scale <1,2,1> rotate 45*y"),
         "rotate <30, 45, 0> scale <1, 2, 1>"},
        {"scale between two rotations", Composed("rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>"),
         "rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>"},
        {"mirror between two rotations", Composed("rotate <10, 20, 30> scale <-1, 2, 3> rotate <40, 50, 60>"),
         "rotate <10, 20, 30> scale <-1, 2, 3> rotate <40, 50, 60>"},
        // Two equal factors leave a turn free between the rotations, here about Z.
        {"two equal factors between two rotations", Composed("rotate <30, 10, 20> scale <2, 2, 1> rotate <0, 45, 0>"),
         "rotate <30, 10, 20> scale <2, 2, 1> rotate <0, 45, 0>"},
        // The last rotation a quarter turn of the axes: the matrix is also a rotation then a
        // scale, with the first rotation's angles turned; the scale between two is rounder.
        {"quarter turn of axes last", Composed("rotate <42, -119, -46> scale <-0.154, 0.78, 0.5> rotate <11, -90, 79>"),
         "rotate <42, 61, 46> scale <-0.154, 0.78, 0.5> rotate <0, 90, 90>"},
        {"singular", WithElement(kIdentity, 1, 1, 0), "matrix <1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>"},
        {"rank one", Composed("matrix <1, 2, 3, 2, 4, 6, 3, 6, 9, 0, 0, 0>"),
         "matrix <1, 2, 3, 2, 4, 6, 3, 6, 9, 0, 0, 0>"},
        // Fewer digits than the words: scale 2 rotate 90*z translate <1, 2, 3> is one
        // character shorter than its matrix statement, but has five digits fewer.
        {"fewer digits, not fewer characters",
         Made({{Command::Scale, {{0, "2"}, {1, "2"}, {2, "2"}}},
               {Command::Rotate, {{2, "90"}}},
               {Command::Translate, {{0, "1"}, {1, "2"}, {2, "3"}}}}),
         "scale 2 rotate <0, 0, 90> translate <1, 2, 3>"},
    };
    ExpectTexts(cases, std::size(cases));
}

// The tolerance follows each row's size, so a small or large matrix keeps its rotation, and a
// small translation is not taken for none.
TEST(StatementText, KeepsWhatMatricesOfAnySizeDo) {
    const Matrix turn45 = ExactRotation(0, 0, 45);
    const Case cases[] = {
        {"scale 1e-12 rotate 45", Scaled(1e-12, turn45), "scale 1e-12 rotate <0, 0, 45>"},
        {"scale 1e-13 rotate 45", Scaled(1e-13, turn45), "scale 1e-13 rotate <0, 0, 45>"},
        {"scale 1e-12 rotate 45 about all three", Scaled(1e-12, ExactRotation(45, 45, 45)), "scale 1e-12 rotate 45"},
        {"scale 1e-13 rotate 45 about all three", Scaled(1e-13, ExactRotation(45, 45, 45)), "scale 1e-13 rotate 45"},
        {"scale 1e-300 rotate", Scaled(1e-300, ExactRotation(10, 20, 30)), "scale 1e-300 rotate <10, 20, 30>"},
        {"scale 1e200 rotate", Scaled(1e200, ExactRotation(10, 20, 30)), "scale 1e200 rotate <10, 20, 30>"},
        // The dialog's 90° leaves a cosine of 1.6e-15 of the row, as at size 1.
        {"large scale after the dialog's quarter turn",
         Made({{Command::Rotate, {{2, "90"}}}, {Command::Scale, {{0, "1e6"}, {1, "1e6"}, {2, "1e6"}}}}),
         "scale 1e6 rotate <0, 0, 90>"},
        {"small translation", Made({{Command::Translate, {{0, "1e-20"}}}}), "translate <1e-20, 0, 0>"},
        {"small translation of a small scale",
         Made({{Command::Scale, {{0, "1e-12"}, {1, "1e-12"}, {2, "1e-12"}}}, {Command::Translate, {{2, "3e-12"}}}}),
         "scale 1e-12 translate <0, 0, 3e-12>"},
        {"small shear", Scaled(1e-15, Made({{Command::ShearXY, {{0, "0.5"}}}})),
         "matrix <1e-15, 0, 0, 0, 1e-15, 0, 5e-16, 0, 1e-15, 0, 0, 0>"},
        // Each row on its own: a tiny axis beside unit ones.
        {"one tiny axis", Made({{Command::Scale, {{0, "1e-14"}}}, {Command::Rotate, {{0, "30"}}}}),
         "scale <1e-14, 1, 1> rotate <30, 0, 0>"},
        {"a scale between two rotations of 1e-300",
         Scaled(1e-300, Composed("rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>")),
         "rotate <30, 0, 0> scale <1e-300, 2e-300, 3e-300> rotate <0, 45, 0>"},
    };
    ExpectTexts(cases, std::size(cases));
}

// A text printed with fewer digits is read to its precision: within one unit of its last
// digit, plus the share of each row.
TEST(StatementText, ReadsPrintedTextsToTheirPrecision) {
    struct Printing {
        const char* statements;
        int decimals;  // 12 is Copy's text
        const char* text;
    };
    const Printing cases[] = {
        {"scale <0.9,1.2,1> rotate <0,0,-30> translate <1,2,3>", 12,
         "scale <0.9, 1.2, 1> rotate <0, 0, -30> translate <1, 2, 3>"},
        {"rotate 45*z", 6, "rotate <0, 0, 45>"},
        {"rotate <0,-5,0> scale <1.25,1.5,4> translate <-3.5,0,-1>", 6,
         "rotate <0, -5, 0> scale <1.25, 1.5, 4> translate <-3.5, 0, -1>"},
        {"rotate <0,-5,0> scale <1.25,1.5,4> translate <-3.5,0,-1>", 4,
         "rotate <0, -5, 0> scale <1.25, 1.5, 4> translate <-3.5, 0, -1>"},
        {"scale <-1, 2, 3> rotate <30, 89, 60>", 4, "scale <-1, 2, 3> rotate <30, 89, 60>"},
        {"rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>", 4,
         "rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>"},
        {"rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>", 6,
         "rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>"},
    };
    for (const Printing& c : cases) {
        const Matrix exact = Composed(c.statements);
        const Matrix m = c.decimals == 12 ? Copied(exact) : Printed(exact, c.decimals);
        const ElementTolerance t = PrintedTolerance(m, std::pow(10.0, -c.decimals));
        const std::string text = StatementText(m, t);
        EXPECT_EQ(text, c.text) << c.statements << " to " << c.decimals;
        ExpectReadsBack(text, m, t, c.statements);
    }
    // The text 0.707107 prints for a turn of 45°: at its precision the turn, at the
    // default tolerance the rounding of its digits as a scale.
    const Matrix m = Composed("matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>");
    EXPECT_EQ(StatementText(m, PrintedTolerance(m, 1e-6)), "rotate <0, 0, 45>");
    EXPECT_EQ(StatementText(m), "scale <1.00000030945, 1.00000030945, 1> rotate <0, 0, 45>");
}

TEST(StatementText, TakesTheToleranceItIsGiven) {
    const Matrix m = Composed("scale <1, 2, 3> translate <0.5, 0, 100>");
    const ElementTolerance row = RowTolerance(m), printed = PrintedTolerance(m, 1e-4), uniform = UniformTolerance(0.25);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(row.bound[1][j], 2e-11) << j;
        EXPECT_DOUBLE_EQ(row.bound[3][j], 1e-9) << j;
        EXPECT_DOUBLE_EQ(printed.bound[2][j], 1e-4 + 3e-11) << j;
        EXPECT_EQ(uniform.bound[3][j], 0.25) << j;
    }
    struct Tolerated {
        const char* statements;
        ElementTolerance (*tolerance)(const Matrix& m);
        const char* text;
    };
    const Tolerated cases[] = {
        // An absolute bound of 0: only the reader's own bits, which the writer's reading has.
        {"rotate <0, 0, 90>", [](const Matrix&) { return UniformTolerance(0); }, "rotate <0, 0, 90>"},
        {"scale <1, 2, 3> rotate <30, 40, 50> translate <0.1, 0.2, 0.3>",
         [](const Matrix&) { return UniformTolerance(0); },
         "scale <1, 2, 3> rotate <30, 40, 50> translate <0.1, 0.2, 0.3>"},
        {"rotate <0, 0, 30.0004>", [](const Matrix&) { return UniformTolerance(1e-5); }, "rotate <0, 0, 30>"},
        {"rotate <0, 0, 30.0004>", [](const Matrix&) { return UniformTolerance(1e-6); }, "rotate <0, 0, 30.0004>"},
        {"translate <1.2345, 0, 0>", [](const Matrix&) { return UniformTolerance(0.01); }, "translate <1.23, 0, 0>"},
        {"scale 1.001", [](const Matrix&) { return UniformTolerance(0.01); }, "// identity: no transformation"},
        // A linear part within the bound of the identity needs no statement.
        {"scale 1.001 translate 5", [](const Matrix&) { return UniformTolerance(0.01); }, "translate 5"},
        // Bounds far beyond the elements themselves: the search's room for each number is
        // wider than any double, and rows far from orthogonal pass as such.
        {"matrix <1252, 0, 0.3486, 0, 1.5, 0, -5.1089, 0, 3.98, 1e300, 0, 1000>",
         [](const Matrix&) { return UniformTolerance(1e297); }, "translate <1e300, 0, 0>"},
        {"matrix <6677, 30, 486, 77, 30, 486, 9e98, 3, 1, 1e300, 0, 3.91>",
         [](const Matrix&) { return UniformTolerance(1e297); }, "translate <1e300, 0, 0>"},
        {"scale <0.5, 2, 1e-3> rotate <10, 20, 30> translate <1e300, -1e300, 1>",
         [](const Matrix&) { return UniformTolerance(1e308); }, "// identity: no transformation"},
        // Translations far beyond 1: the matrix statement, as light as two rotations about a
        // scale and shorter, is weighed from the translation's own digits, not turned away.
        {"matrix <4.15, 0, 0, 0, 7e16, 0, 0, 0, -5, 29.72, 8.82e17, -190>",
         [](const Matrix&) { return UniformTolerance(1e-2); },
         "matrix <4.15, 0, 0, 0, 7e16, 0, 0, 0, -5, 29.72, 8.82e17, -190>"},
        {"rotate <0, 90, 0> scale <2e-46, -3e-234, 1e-269> rotate <80, 90, 90> translate <9.75e49, -2.1e48, 4.3e50>",
         [](const Matrix&) { return UniformTolerance(1e-2); },
         "matrix <0, 0, 0, 0, 0, 0, 0, 0, 0, 9.75e49, -2.1e48, 4.3e50>"},
        // Elements far beyond their bound (7e17 within 0.01): the matrix statement, lighter
        // than two rotations about a scale, is weighed from the one digit such an element
        // has, not from a look whose quotients round by more than the bound.
        {"matrix <1, 30.0443, 0, 0, 1, 0, 0, 0, 7e17, 0, 0, 0>", [](const Matrix&) { return UniformTolerance(1e-2); },
         "matrix <1, 30.04, 0, 0, 1, 0, 0, 0, 7e17, 0, 0, 0>"},
        {"matrix <7e15, 0, 0, 0, 0.0011, 0, 0, 0, -2.7262, 2.1e16, 0.00928, -4.4357>",
         [](const Matrix&) { return UniformTolerance(1e-5); },
         "matrix <7e15, 0, 0, 0, 0.0011, 0, 0, 0, -2.7262, 2.1e16, 0.00928, -4.4357>"},
        // A row of zeros has a row share of 0: it stays zeros.
        {"matrix <1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>", RowTolerance, "matrix <1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>"},
    };
    for (const Tolerated& c : cases) {
        const Matrix a = Composed(c.statements);
        const ElementTolerance t = c.tolerance(a);
        const std::string text = StatementText(a, t);
        EXPECT_EQ(text, c.text) << c.statements;
        ExpectReadsBack(text, a, t, c.statements);
    }
    // The dialog's quarter turn is not the reader's: at a bound of 0 it takes its own digits.
    const Matrix dialog = Made({{Command::Rotate, {{2, "90"}}}});
    EXPECT_EQ(StatementText(dialog, UniformTolerance(0)), "rotate <0, 0, 89.99999999999991>");
    EXPECT_EQ(Composed(StatementText(dialog, UniformTolerance(0))), dialog);
}

// Whatever the order and however it is printed, the explanation has no more digits in all
// than the statements that made the matrix.
TEST(StatementText, ComesBackAsRoundAsTheCompositionWas) {
    std::mt19937_64 random(2222);
    for (int n = 0; n < 3 * 10000; ++n) {
        const Round r = RoundComposition(random, n % 3);
        const Matrix exact = Composed(r.statements);
        const struct {
            Matrix m;
            ElementTolerance t;
            const char* as;
        } texts[] = {
            {exact, RowTolerance(exact), "exact"},
            {Copied(exact), PrintedTolerance(Copied(exact), 1e-12), "as Copy prints it"},
            {Printed(exact, 6), PrintedTolerance(Printed(exact, 6), 1e-6), "to 6 decimals"},
            {Printed(exact, 4), PrintedTolerance(Printed(exact, 4), 1e-4), "to 4 decimals"},
        };
        for (const auto& p : texts) {
            const std::string text = StatementText(p.m, p.t);
            EXPECT_LE(Digits(text), Digits(r.statements)) << r.statements << " " << p.as << ": " << text;
            ExpectReadsBack(text, p.m, p.t, r.statements);
        }
    }
}

// The writer's reading of its candidates is the reader's to the bit: a round composition
// with a bound of 0 comes back in words, and reads back exactly. (Not a scale between two
// rotations where one turns ±90° about Y: how such a turn splits between X and Z is lost
// in the singular vectors' rounding, and only the composition's own split has its bits.)
TEST(StatementText, ReadsItsWordsAsTheReaderDoes) {
    std::mt19937_64 random(77);
    for (int n = 0; n < 3000; ++n) {
        const Round r = RoundComposition(random, n % 3);
        if (r.order == 2 && r.quarterAboutY) continue;
        const Matrix m = Composed(r.statements);
        const std::string text = StatementText(m, UniformTolerance(0));
        EXPECT_EQ(text.find("matrix"), std::string::npos) << r.statements << ": " << text;
        EXPECT_EQ(Composed(text), m) << r.statements << ": " << text;
    }
}

// The angles of a rotate statement, or false when the text has none.
bool RotateAngles(const std::string& text, double (&angles)[3]) {
    const std::size_t at = text.find("rotate ");
    if (at == std::string::npos) return false;
    const char* p = text.data() + at + 7;
    const char* end = text.data() + text.size();
    const bool vector = *p == '<';
    if (vector) ++p;
    for (double& a : angles) {
        if (!vector) {
            std::from_chars(p, end, a);
            continue;
        }
        p = std::from_chars(p, end, a).ptr;
        p += 2;  // ", "
    }
    return true;
}

// Scales (mirrors among them), rotations (exactly ±90° about Y among them) and
// translations, in the order the statements write them: always the short words.
TEST(StatementText, ScaleRotateTranslateIsWrittenInWords) {
    std::mt19937_64 random(91);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int n = 0; n < 2000; ++n) {
        std::string factors[3], angles[3], shifts[3];
        for (auto& f : factors) f = (pick(4) == 0 ? "-" : "") + testing::TypedNumber(random, 0.1, 9) + "1";
        for (auto& a : angles) a = testing::TypedNumber(random, -400, 400);
        if (pick(4) == 0) angles[1] = pick(2) ? "90" : "-90";
        for (auto& t : shifts) t = testing::TypedNumber(random, -100, 100);
        const Matrix m = Made({{Command::Scale, {{0, factors[0]}, {1, factors[1]}, {2, factors[2]}}},
                               {Command::Rotate, {{0, angles[0]}, {1, angles[1]}, {2, angles[2]}}},
                               {Command::Translate, {{0, shifts[0]}, {1, shifts[1]}, {2, shifts[2]}}}});
        const std::string text = StatementText(m);
        const std::string what = "case " + std::to_string(n);
        EXPECT_EQ(text.find("matrix"), std::string::npos) << what << ": " << text;
        double written[3];
        if (RotateAngles(text, written)) {
            for (double a : written) EXPECT_TRUE(a > -180 && a <= 180) << what << ": " << text;
        }
        ExpectReadsBack(text, m, RowTolerance(m), what);
    }
}

// Scaling a round composition by a power of two scales every element exactly: the text
// keeps its angles, however small or large the factor (as long as no element becomes
// subnormal).
TEST(StatementText, APowerOfTwoScaleKeepsTheAngles) {
    std::mt19937_64 random(7);
    for (int n = 0; n < 600; ++n) {
        const Round r = RoundComposition(random, n % 3);
        const Matrix m = Composed(r.statements);
        double angles[3] = {};
        const bool rotates = RotateAngles(StatementText(m), angles);
        for (const int exponent : {-1000, -200, -40, 40, 200, 1000}) {
            Matrix s = m;
            for (auto& row : s)
                for (int j = 0; j < 3; ++j) row[j] = std::ldexp(row[j], exponent);
            const std::string what = r.statements + " · 2^" + std::to_string(exponent);
            const std::string text = StatementText(s);
            double scaled[3] = {};
            EXPECT_EQ(RotateAngles(text, scaled), rotates) << what << ": " << text;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(scaled[k], angles[k]) << what << ": " << text;
            ExpectReadsBack(text, s, RowTolerance(s), what);
        }
    }
}

// Rows far from orthogonal pass as a scale and a rotation within a bound larger than they
// are, and their factors may then round to 0: a scale by 0 does not read, so no order
// writes one.
TEST(LinearFit, WritesNoScaleOfZero) {
    const Linear3 l = {{{6677, 30, 486}, {77, 30, 486}, {9.000000000000005e98, 3, 1}}};
    Linear3 bound;
    for (auto& row : bound) row = {1e297, 1e297, 1e297};
    scene::LinearFit fit(l, bound);
    for (const scene::Order order :
         {scene::Order::ScaleRotate, scene::Order::RotateScale, scene::Order::RotateScaleRotate}) {
        const std::optional<scene::Writing> w = fit.Best(order);
        if (!w) continue;
        const std::string text = scene::WordsOf(*w);
        const StatementReading back = ReadStatements(text);
        ASSERT_TRUE(back.ok()) << text;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_LE(std::fabs(back.step[i][j] - l[i][j]), 1e297) << text;
    }
}

// A linear part of full rank, not too far from a rotation in its conditioning, is always
// written by its singular values: the matrix statement stands in for it only where lighter.
TEST(StatementText, WritesAnyFullRankMatrixInWordsUnlessTheMatrixIsLighter) {
    std::mt19937_64 random(20240909);
    for (int n = 0; n < 3000; ++n) {
        State s;
        s.CurrentMatrix = kIdentity;
        for (int k = 0; k < 1 + n % 6; ++k) testing::RunRandomCommand(s, random);
        const Matrix& m = s.CurrentMatrix;
        const Linear3 l = LinearPart(m);
        SingularValues d;
        ASSERT_TRUE(DecomposeSingularValues(l, d));
        if (!(std::fabs(d.s[2]) > 1e-3 * d.s[0])) continue;
        const ElementTolerance t = RowTolerance(m);
        Linear3 bound;
        for (int i = 0; i < 3; ++i) bound[i] = t.bound[i];
        scene::LinearFit fit(l, bound);
        const std::optional<scene::Writing> words = fit.Best(scene::Order::RotateScaleRotate);
        ASSERT_TRUE(words.has_value()) << "product " << n;
        const std::string text = StatementText(m);
        if (text.rfind("matrix", 0) == 0) {
            // Its first nine numbers against the words: the translation is the same in both.
            std::size_t ninth = 0;
            for (int k = 0; k < 9; ++k) ninth = text.find(',', ninth + 1);
            EXPECT_LE(Digits(text.substr(0, ninth)), scene::WeightOf(*words).digits)
                << "product " << n << ": " << text << " / " << scene::WordsOf(*words);
        }
        ExpectReadsBack(text, m, t, "product " + std::to_string(n));
    }
}

// Every explanation reads back within its tolerance: over a million random matrices (a
// hundred thousand under the sanitizers), of every kind and size, with every kind of
// tolerance.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEveryKind = 100000;
#else
constexpr int kEveryKind = 1000000;
#endif

enum class Kind { Commands, Statements, Singular, Sized };

struct Random {
    std::mt19937_64 engine;
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(engine); }
    int Pick(int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); }
};

// Two to five statements in any order with numbers of every size, mirrors among them.
Matrix RandomStatements(Random& r) {
    State s;
    s.CurrentMatrix = kIdentity;
    for (int k = 0, steps = 2 + r.Pick(4); k < steps; ++k) {
        const int what = r.Pick(3);
        s.pass00 = r.Uniform(-3, 3), s.pass01 = r.Uniform(-3, 3), s.pass02 = r.Uniform(-3, 3);
        if (what == 0) {
            for (double* f : {&s.pass00, &s.pass01, &s.pass02}) *f = (r.Pick(5) ? 1 : -1) * std::exp(r.Uniform(-3, 3));
            ApplyScale(s);
        } else if (what == 1) {
            ApplyRotate(s);
        } else {
            ApplyTranslate(s);
        }
    }
    return s.CurrentMatrix;
}

Matrix RandomCommands(Random& r) {
    State s;
    s.CurrentMatrix = kIdentity;
    for (int k = 0, steps = 1 + r.Pick(6); k < steps; ++k) testing::RunRandomCommand(s, r.engine);
    return s.CurrentMatrix;
}

Matrix RandomMatrix(Random& r, Kind kind) {
    switch (kind) {
        case Kind::Commands:
            return RandomCommands(r);
        case Kind::Statements:
            return RandomStatements(r);
        case Kind::Singular: {
            Matrix m = r.Pick(2) ? RandomCommands(r) : RandomStatements(r);
            const int i = r.Pick(3), what = r.Pick(4);
            for (int j = 0; j < 3; ++j) {
                if (what == 0) m[i][j] = 0;                  // a row of zeros
                if (what == 1) m[j][i] = 0;                  // a column
                if (what == 2) m[(i + 1) % 3][j] = m[i][j];  // two rows alike
                if (what == 3) m[j][j] = 0, m[i][j] = 0;     // most of it
            }
            return m;
        }
        case Kind::Sized:
            break;
    }
    Matrix m = r.Pick(2) ? RandomCommands(r) : RandomStatements(r);
    const bool byRow = r.Pick(2);
    const int power = r.Pick(601) - 300;
    for (int i = 0; i < 4; ++i) {
        const double size = std::pow(10.0, byRow ? r.Pick(601) - 300 : power);
        for (int j = 0; j < 3; ++j) m[i][j] *= size;
    }
    return IsFinite(m) ? m : kIdentity;
}

ElementTolerance RandomTolerance(Random& r, const Matrix& m) {
    const int what = r.Pick(6);
    if (what < 2) return RowTolerance(m);
    if (what < 5) return PrintedTolerance(m, std::pow(10.0, -(what == 2 ? 12 : what == 3 ? 6 : 4)));
    double size = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) size = std::fmax(size, std::fabs(m[i][j]));
    return UniformTolerance(size * std::pow(10.0, r.Uniform(-16, 0)));
}

class EveryExplanation : public ::testing::TestWithParam<Kind> {};

TEST_P(EveryExplanation, ReadsBackWithinItsTolerance) {
    Random r{std::mt19937_64(1000 + static_cast<int>(GetParam()))};
    for (int n = 0; n < kEveryKind / 4; ++n) {
        const Matrix m = RandomMatrix(r, GetParam());
        const ElementTolerance t = RandomTolerance(r, m);
        const std::string text = StatementText(m, t);
        const StatementReading reading = ReadStatements(text);
        ASSERT_TRUE(reading.ok()) << n << ": " << text << ": " << ErrorText(*reading.error);
        ASSERT_TRUE(ReadsBackWithin(reading.step, m, t)) << n << ": " << text;
    }
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    static const char* const kNames[] = {"Commands", "Statements", "Singular", "Sized"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryExplanation,
                         ::testing::Values(Kind::Commands, Kind::Statements, Kind::Singular, Kind::Sized), KindName);

}  // namespace
}  // namespace kestrane
