/*
 * Runs commands on a fresh state and checks the text written for them, both against literals and
 * by reading it back with ReadStatements and comparing the matrix it gives with the state's.
 * Single levels come first, then the precision a pasted text leaves on its level, then whole
 * recipes, including undone, refused and dropped steps. Axis rotation is also held against a
 * separately computed matrix. Near and ReadsBackTo do the comparing, and Fresh carries the state
 * and history that a command and the writers must share.
 */
#include "commands/step_statements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "command_runner.h"
#include "commands/protocol.h"
#include "engine/axis.h"
#include "matrix_helpers.h"
#include "scene/statement_reader.h"
#include "text/stod.h"

namespace kestrane {
namespace {

using testing::RunTyped;
using testing::Typed;

// Within `tolerance` per element, relative for elements above 1.
::testing::AssertionResult Near(const Matrix& got, const Matrix& want, double tolerance) {
    // The bound is tested as not (difference <= bound), so a NaN difference fails instead of
    // slipping through. With tolerance 1e-12 an expected 200 allows 2e-10 and an expected 0.5
    // allows 1e-12; tolerance 0 asks for equal values.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(got[i][j] - want[i][j]) <= tolerance * std::fmax(1, std::fabs(want[i][j]))))
                return ::testing::AssertionFailure()
                       << "element (" << i << ", " << j << "): " << got[i][j] << " against " << want[i][j];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadsBackTo(const std::string& text, const Matrix& want, double tolerance) {
    const StatementReading reading = ReadStatements(text);
    if (!reading.ok()) return ::testing::AssertionFailure() << ErrorText(*reading.error) << " in\n" << text;
    return Near(reading.step, want, tolerance) << " in\n" << text;
}

// A state at the identity with its own history; the two must be passed on together. Last follows
// UndoOff, so after an Undo it gives the level gone back to, not the newest one.
struct Fresh {
    State s;
    StepHistory h;
    Fresh() { s.CurrentMatrix = kIdentity; }
    const StepRecord& Last() const { return RecordOfLevel(h, s, s.UndoOff); }
};

// `typed` pairs a field's index with its text. Fields left out keep the dialog's defaults: Scale
// with only fields 0 and 2 typed writes 1 for the middle factor.
struct LevelCase {
    Command command;
    std::vector<Typed> typed;
    const char* text;
};

// Each level from the identity: its text, and the text read back gives the step.
void ExpectLevels(const std::vector<LevelCase>& cases) {
    for (const LevelCase& c : cases) {
        // Starting from the identity makes the current matrix equal to the step itself, which is
        // why it can serve as the expected value below.
        Fresh f;
        ASSERT_EQ(RunTyped(f.s, f.h, c.command, c.typed), CommandResult::Composed) << c.text;
        EXPECT_EQ(LevelStatements(f.Last()), c.text);
        EXPECT_TRUE(ReadsBackTo(LevelStatements(f.Last()), f.s.CurrentMatrix, 1e-12));
    }
}

TEST(LevelStatements, DialogCommandsWriteTheirTypedValuesOrTheirStep) {
    // A matrix statement lists four rows of three numbers, without the fourth column. Shears are
    // written that way: ShearXY with 0.5 and -2 fills the first two places of the third row, and
    // Matrix field 11 is the last number.
    ExpectLevels({
        {Command::Translate, {{0, "1"}, {1, "-2.5"}, {2, "1e21"}}, "translate <1, -2.5, 1e+21>"},
        {Command::Scale, {{0, "-1"}, {2, "0.1"}}, "scale <-1, 1, 0.1>"},
        {Command::Rotate, {{2, "90"}}, "rotate <0, 0, 90>"},
        {Command::Rotate, {{0, "30.25"}, {1, "-90"}, {2, "179.99"}}, "rotate <30.25, -90, 179.99>"},
        {Command::ShearXY, {{0, "0.5"}, {1, "-2"}}, "matrix <1, 0, 0, 0, 1, 0, 0.5, -2, 1, 0, 0, 0>"},
        {Command::ShearYZ, {{0, "3"}}, "matrix <1, 3, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"},
        {Command::ShearXZ, {{1, "0.1"}}, "matrix <1, 0, 0, 0, 1, 0.1, 0, 0, 1, 0, 0, 0>"},
        {Command::Matrix, {{1, "0.25"}, {11, "-7"}}, "matrix <1, 0.25, 0, 0, 1, 0, 0, 0, 1, 0, 0, -7>"},
        // The field reads "0.3" as the sum of its digits' place values, and the level keeps
        // every digit of the double the step used.
        {Command::Matrix, {{1, "0.3"}}, "matrix <1, 0.30000000000000004, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"},
    });
}

TEST(LevelStatements, RandomDialogStepsReadBackToTheirStep) {
    std::mt19937_64 random(2);
    for (int k = 0; k < 300; ++k) {
        const testing::Typing t = testing::RandomTyping(random);
        // These two write named axis calls instead of plain statements; NamedAxisTransformations
        // covers them.
        if (t.command == Command::AScale || t.command == Command::ARotate) continue;
        Fresh f;
        ASSERT_EQ(RunTyped(f.s, f.h, t.command, t.typed), CommandResult::Composed);
        EXPECT_TRUE(ReadsBackTo(LevelStatements(f.Last()), f.s.CurrentMatrix, 1e-12));
    }
}

TEST(LevelStatements, TheOtherCommandsWriteTheMatrixTheySetOrTheirStep) {
    Fresh f;
    ASSERT_TRUE(PasteMatrixText(f.s, f.h, "matrix <1.5,2,3,4,5,6,7,8,9,-10,11,12>"));
    EXPECT_EQ(LevelStatements(f.Last()), "matrix <1.5, 2, 3, 4, 5, 6, 7, 8, 9, -10, 11, 12>");
    f.s.CurrentMatrix[0][0] = 0.1 + 0.2;  // 0.30000000000000004: every digit kept
    // The element above was changed directly, which makes no level; pasting the matrix back
    // records it in one.
    ASSERT_TRUE(PasteFromForm(f.s, f.h, "numpy", f.s.CurrentMatrix));
    EXPECT_TRUE(ReadsBackTo(LevelStatements(f.Last()), f.s.CurrentMatrix, 0));
    EXPECT_EQ(LevelComment(f.Last()), "Paste from numpy");
    // FixMatrix turns 2.9999999995 into 3 but leaves 0.30000000000000004 alone, so the expected
    // text shows both outcomes.
    f.s.CurrentMatrix[1][1] = 2.9999999995;
    FixMatrix(f.s, f.h);
    EXPECT_EQ(LevelStatements(f.Last()), "matrix <0.30000000000000004, 2, 3, 4, 3, 6, 7, 8, 9, -10, 11, 12>");
    ClearMatrix(f.s, f.h);
    EXPECT_EQ(LevelStatements(f.Last()), "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>");
    // Only the matrix that was read is handed over, so the rotate and translate in the text are
    // worked out again from its elements.
    ASSERT_TRUE(ComposeStatementStep(f.s, f.h, ReadStatements("rotate <0, 0, 90> translate <1, 2, 3>").step));
    EXPECT_EQ(LevelStatements(f.Last()), "rotate <0, 0, 90> translate <1, 2, 3>");
    ASSERT_TRUE(InvertMatrix(f.s, f.h));
    EXPECT_EQ(LevelStatements(f.Last()), "inverse");
    EXPECT_EQ(CommandName(f.Last().kind), "Invert");
}

// A pasted text's precision belongs to the level the paste made: its History row and
// Copy as statements there are written within it, every other level within the default.
TEST(PastedPrecision, BelongsToTheLevelThePasteMade) {
    Fresh f;
    constexpr const char* kSixDecimals = "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 1, 2, 3>";
    // Six decimals give the level a precision of 1e-6. The cosine of 45 degrees is 0.70710678...,
    // about 2.2e-7 from the pasted 0.707107, so within that precision the rows count as a clean
    // rotation.
    ASSERT_TRUE(PasteMatrixText(f.s, f.h, kSixDecimals));
    // Paste itself is as it always was: StoD's twelve elements, column 3 closed.
    EXPECT_EQ(f.s.CurrentMatrix[0][0], StoD("0.707107"));
    EXPECT_EQ(f.s.CurrentMatrix[1][0], StoD(" -0.707107"));
    EXPECT_EQ(f.s.CurrentMatrix[3][3], 1.0);
    EXPECT_EQ(f.Last().precision, 1e-6);
    EXPECT_EQ(CurrentStatements(f.s, f.h), "rotate <0, 0, 45> translate <1, 2, 3>");
    EXPECT_EQ(LevelRowStatements(f.Last()), "rotate <0, 0, 45> translate <1, 2, 3>");
    // The recipe keeps the matrix the level set, every digit of it.
    EXPECT_EQ(LevelStatements(f.Last()), "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 1, 2, 3>");
    // The same matrix written within the default tolerance. It has to differ from the rotate text,
    // or the checks below could not tell which precision was used.
    const std::string atPaste = StatementText(f.s.CurrentMatrix);
    EXPECT_NE(atPaste, "rotate <0, 0, 45> translate <1, 2, 3>");

    // Nothing is typed, so the translation is by zero and the matrix stays as pasted. Only the
    // level changes, and with it the precision.
    ASSERT_EQ(RunTyped(f.s, f.h, Command::Translate, {}), CommandResult::Composed);
    EXPECT_EQ(f.Last().precision, 0);
    EXPECT_EQ(CurrentStatements(f.s, f.h), atPaste) << "a level the paste did not make";
    ASSERT_TRUE(UndoRestore(f.s));
    EXPECT_EQ(CurrentStatements(f.s, f.h), "rotate <0, 0, 45> translate <1, 2, 3>");
    ASSERT_TRUE(UndoRestore(f.s));
    EXPECT_EQ(CurrentStatements(f.s, f.h), "// identity: no transformation") << "the start";
    ASSERT_TRUE(RedoRestore(f.s));
    EXPECT_EQ(CurrentStatements(f.s, f.h), "rotate <0, 0, 45> translate <1, 2, 3>");

    // Paste from keeps the precision its form's text carried; a whole text carries none.
    const Matrix quarter = f.s.CurrentMatrix;
    ASSERT_TRUE(PasteFromForm(f.s, f.h, "blender", quarter, 1e-6));
    EXPECT_EQ(LevelRowStatements(f.Last()), "rotate <0, 0, 45> translate <1, 2, 3>");
    ASSERT_TRUE(PasteFromForm(f.s, f.h, "numpy", quarter));
    EXPECT_EQ(CurrentStatements(f.s, f.h), atPaste);
    ASSERT_TRUE(PasteMatrixText(f.s, f.h, "matrix <1,2,3,4,5,6,7,8,9,10,11,12>"));
    EXPECT_EQ(f.Last().precision, 0);
    ASSERT_TRUE(PasteMatrixText(f.s, f.h, "matrix <0.12345x,0,0,0,1,0,0,0,1,0,0,0>"));
    EXPECT_EQ(f.Last().precision, 0) << "a piece that is no plain number";
}

struct RecipeCase {
    const char* name;
    std::function<void(State&, StepHistory&)> steps;
    const char* recipe;
};

TEST(Recipe, WritesTheStepsSinceTheLastLevelThatSetTheMatrix) {
    // A recipe starts at the last level that set the matrix, because earlier steps no longer
    // affect the result. `inverse` acts on the block it stands in, so Invert puts the preceding
    // text into a block of its own.
    const RecipeCase cases[] = {
        {"nothing yet", [](State&, StepHistory&) {}, "// the identity: no steps\n"},
        {"two steps",
         [](State& s, StepHistory& h) {
             RunTyped(s, h, Command::Translate, {{0, "1"}});
             RunTyped(s, h, Command::Rotate, {{2, "90"}});
         },
         "translate <1, 0, 0> // Translate\nrotate <0, 0, 90> // Rotate\n"},
        {"from the last Clear, up to the current level",
         [](State& s, StepHistory& h) {
             // This translation is wiped out by the Clear, and the shear is undone, so neither
             // appears in the expected text.
             RunTyped(s, h, Command::Translate, {{0, "1"}});
             ClearMatrix(s, h);
             RunTyped(s, h, Command::Scale, {{0, "2"}});
             RunTyped(s, h, Command::ShearXY, {{0, "1"}});
             UndoRestore(s);
         },
         "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0> // Clear\nscale <2, 1, 1> // Scale\n"},
        {"Invert wraps what came before it",
         [](State& s, StepHistory& h) {
             // The Inverts nest: the inner block holds the translation, the outer one holds that
             // block and the scale. Without the inner block the first inversion would not be
             // confined to the translation.
             RunTyped(s, h, Command::Translate, {{0, "1"}});
             InvertMatrix(s, h);
             RunTyped(s, h, Command::Scale, {{1, "3"}});
             InvertMatrix(s, h);
         },
         "transform {\n"
         "    transform {\n"
         "        translate <1, 0, 0> // Translate\n"
         "        inverse\n"
         "    } // Invert\n"
         "    scale <1, 3, 1> // Scale\n"
         "    inverse\n"
         "} // Invert\n"},
        {"the README's example",
         [](State& s, StepHistory& h) {
             RunTyped(s, h, Command::Translate, {{0, "1"}});
             RunTyped(s, h, Command::Rotate, {{2, "90"}});
             InvertMatrix(s, h);
             RunTyped(s, h, Command::Scale, {{0, "2"}, {1, "2"}, {2, "2"}});
         },
         "transform {\n"
         "    translate <1, 0, 0> // Translate\n"
         "    rotate <0, 0, 90> // Rotate\n"
         "    inverse\n"
         "} // Invert\n"
         "scale <2, 2, 2> // Scale\n"},
        {"a refused step is not in it",
         [](State& s, StepHistory& h) {
             RunTyped(s, h, Command::Translate, {{2, "5"}});
             RunTyped(s, h, Command::Rotate, {{1, "1e308"}});
         },
         "translate <0, 0, 5> // Translate\n"},
    };
    for (const RecipeCase& c : cases) {
        Fresh f;
        c.steps(f.s, f.h);
        EXPECT_EQ(Recipe(f.s, f.h), c.recipe) << c.name;
        // The recipe is read back with its comments in place, and the one for no steps is nothing
        // but a comment, which must read as the identity.
        EXPECT_TRUE(ReadsBackTo(Recipe(f.s, f.h), f.s.CurrentMatrix, 1e-10)) << c.name;
    }
}

TEST(Recipe, AfterTheWrapStartsFromWhatTheDroppedLevelsLeft) {
    static Fresh f;
    // The history keeps 50 of these 53 steps. The 3 dropped ones each moved x by 1, so the kept
    // part starts from x = 3, and after the one Undo below the matrix stands at x = 52.
    for (int k = 0; k < 53; ++k) RunTyped(f.s, f.h, Command::Translate, {{0, "1"}});
    UndoRestore(f.s);
    EXPECT_EQ(f.h.dropped, 3u);
    const std::string recipe = Recipe(f.s, f.h);
    EXPECT_EQ(recipe.substr(0, recipe.find('\n')),
              "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0> // the start, after 3 older levels dropped");
    EXPECT_TRUE(ReadsBackTo(recipe, f.s.CurrentMatrix, 1e-10));
    // With the earlier Undo this makes 50, which goes back to the oldest level kept; only the
    // starting matrix is left to write.
    for (int k = 0; k < 49; ++k) UndoRestore(f.s);
    EXPECT_EQ(Recipe(f.s, f.h),
              "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0> // the start, after 3 older levels dropped\n");
}

// Every script step, Undo and Redo included: the recipe reads back to the current matrix.
void ExpectRecipesReadBack(bool axes, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    for (int script = 0; script < 20; ++script) {
        static Fresh f;
        // The object is static and outlives the pass, so it is reset here; otherwise a script
        // would go on from the last one's levels.
        f = Fresh();
        for (int step = 0; step < 120; ++step) {
            testing::RunScriptStep(f.s, f.h, testing::RandomScriptStep(random, axes));
            // Checking after each step stops at the first one that breaks the recipe, and the
            // message names it.
            ASSERT_TRUE(ReadsBackTo(Recipe(f.s, f.h), f.s.CurrentMatrix, 1e-10))
                << "script " << script << ", step " << step;
        }
    }
}

TEST(Recipe, RandomScriptsReadBackToTheCurrentMatrix) { ExpectRecipesReadBack(false, 7); }

// The rows of a turn by `degrees` about `axis` taken by Rodrigues' formula, each row the
// image of a unit axis, in the sense `rotate` turns about X.
Matrix Rodrigues(double ax, double ay, double az, double degrees) {
    // The axis may have any length but zero, which would divide by zero here.
    const double n = std::sqrt(ax * ax + ay * ay + az * az);
    const double k[3] = {ax / n, ay / n, az / n};
    const double t = degrees * std::numbers::pi / 180, c = std::cos(t), sn = std::sin(t);
    Matrix m = kIdentity;
    // Row i is e cos + (k x e) sin + k (k . e)(1 - cos), where k . e is just k[i]. For 90 degrees
    // about Z, row 0 has k x e = (0, 1, 0), so X turns to Y. Row 3 and column 3 stay those of the
    // identity.
    for (int i = 0; i < 3; ++i) {
        double e[3] = {0, 0, 0};
        e[i] = 1;
        const double kxe[3] = {k[1] * e[2] - k[2] * e[1], k[2] * e[0] - k[0] * e[2], k[0] * e[1] - k[1] * e[0]};
        for (int j = 0; j < 3; ++j) m[i][j] = e[j] * c + kxe[j] * sn + k[j] * k[i] * (1 - c);
    }
    return m;
}

TEST(AxisRotation, TurnsAsRodriguesInTheSenseOfRotateAboutX) {
    EXPECT_TRUE(ReadsBackTo("rotate <37, 0, 0>", Rodrigues(1, 0, 0, 37), 1e-15));
    struct Case {
        double ax, ay, az, degrees;
    } cases[] = {{1, 0, 0, 90}, {0, 1, 0, 30}, {0, 0, 1, -45}, {1, -1, 1, 120}, {-0.3, 2, 0.7, 250}, {1, 1, 0, 1e-3}};
    for (const Case& c : cases) {
        Fresh f;
        // std::to_string writes six decimals, enough for the values in this table: 1e-3 becomes
        // "0.001000". A finer value would be cut, and the expected matrix would no longer match.
        ASSERT_EQ(RunTyped(f.s, f.h, Command::ARotate,
                           {{0, std::to_string(c.ax)},
                            {1, std::to_string(c.ay)},
                            {2, std::to_string(c.az)},
                            {3, std::to_string(c.degrees)}}),
                  CommandResult::Composed);
        // Compared directly with the state's matrix, so this check does not depend on the reader
        // knowing the axis names.
        EXPECT_TRUE(Near(f.s.CurrentMatrix, Rodrigues(c.ax, c.ay, c.az, c.degrees), 1e-12)) << c.degrees;
    }
}

// Axial_Scale_Trans and Axis_Rotate_Trans are read by the statement reader of the scene
// language once it knows those names; until then these cases fail on reading.
TEST(NamedAxisTransformations, LevelsAndRecipesReadBack) {
    // The axis is written as typed, not brought to unit length: <0, 2, 0> stays so. Field 3 is the
    // factor or the angle.
    ExpectLevels({
        {Command::AScale, {{0, "0"}, {1, "2"}, {3, "3"}}, "Axial_Scale_Trans(<0, 2, 0>, 3)"},
        {Command::ARotate, {{0, "1"}, {1, "-1"}, {2, "0.5"}, {3, "33.3"}}, "Axis_Rotate_Trans(<1, -1, 0.5>, 33.3)"},
    });
    std::mt19937_64 random(3);
    for (int k = 0; k < 200; ++k) {
        const testing::Typing t = testing::RandomTyping(random);
        Fresh f;
        if (RunTyped(f.s, f.h, t.command, t.typed) != CommandResult::Composed) continue;  // a zero axis
        EXPECT_TRUE(ReadsBackTo(LevelStatements(f.Last()), f.s.CurrentMatrix, 1e-12));
    }
    ExpectRecipesReadBack(true, 11);
}

}  // namespace
}  // namespace kestrane
