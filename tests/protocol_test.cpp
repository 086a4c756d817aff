/*
 * Drives the matrix commands from their presets through typing to OK or Cancel, then checks the
 * matrix, the undo position and the redo count left in State. Composed commands, Fix, Clear and
 * pasted text share one undo ring, so an accepted step must add exactly one level and a refused or
 * cancelled one must leave the ring as it was. The parameterized tests put nine commands through
 * the same rules, and the later ones pin down particular numbers. The last part runs random
 * scripts against a plain list model and compares StepHistory's records with it level by level.
 */
#include "commands/protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "command_runner.h"
#include "history/undo_ring.h"
#include "matrix_helpers.h"
#include "text/matrix_text.h"
#include "text/stod.h"

namespace kestrane {
namespace {

using testing::Bits;
using testing::General;
using testing::RunTyped;
using testing::Typed;
using testing::WithHistory;

// WithHistory's state, as it was.
void ExpectUntouchedHistory(const State& s) {
    EXPECT_EQ(s.CurrentMatrix, General());
    EXPECT_EQ(s.UndoOff, 1);
    EXPECT_EQ(s.RedoMax, 1);
}

// The parameter is the command under test; the instantiation below supplies the nine values, so
// each TEST_P body runs once per command.
class EveryCommand : public ::testing::TestWithParam<Command> {};

TEST_P(EveryCommand, AcceptedUnchangedIsOneLevelAndLeavesTheMatrix) {
    State s = WithHistory();
    EXPECT_EQ(RunTyped(s, GetParam(), {}), CommandResult::Composed);
    EXPECT_EQ(s.CurrentMatrix, General());
    // WithHistory starts at position 1 with one level to redo. The new level moves the position to
    // 2 and drops the redo level, even though the matrix is the same as before.
    EXPECT_EQ(s.UndoOff, 2);
    EXPECT_EQ(s.RedoMax, 0);
}

TEST_P(EveryCommand, CancelledChangesNothing) {
    State s = WithHistory();
    const State before = s;
    // Field 0 receives 123 before the cancel, so the test also shows that typed text alone never
    // reaches the matrix or the ring.
    EXPECT_EQ(RunTyped(s, GetParam(), {{0, "123"}}, false), CommandResult::Cancelled);
    EXPECT_EQ(s.CurrentMatrix, before.CurrentMatrix);
    EXPECT_EQ(s.UndoOff, before.UndoOff);
    EXPECT_EQ(s.RedoMax, before.RedoMax);
}

TEST_P(EveryCommand, PresetsSetExactlyTheFieldElementsAndTheFlag) {
    State s;
    // 7 is neither of the two permitted presets, so an element that BeginCommand failed to write
    // would still hold 7 and be caught below.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) pass(s, i, j) = 7;
    const CommandSpec& command = CommandOf(GetParam());
    BeginCommand(s, command);
    int ones = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(pass(s, i, j) == 0 || pass(s, i, j) == 1);
            ones += pass(s, i, j) == 1;
        }
    }
    // The count starts at one because pass33 is preset to 1 as well; each field flagged presetOne
    // adds one more.
    int presetOnes = 1;  // pass33
    for (const FieldSpec& f : command.fields) presetOnes += f.presetOne;
    EXPECT_EQ(ones, presetOnes);
    EXPECT_TRUE(Accepted(s));
}

// A field beyond the double range is refused: nothing changes, the redo level survives.
TEST_P(EveryCommand, NonFiniteParameterIsRefused) {
    State s = WithHistory();
    const State before = s;
    EXPECT_EQ(RunTyped(s, GetParam(), {{0, "1e999"}}), CommandResult::Refused);
    EXPECT_EQ(s.CurrentMatrix, before.CurrentMatrix);
    EXPECT_EQ(s.UndoOff, before.UndoOff);
    EXPECT_EQ(s.RedoMax, before.RedoMax);
    // Comparing the whole buffer catches a refused command that wrote a slot without moving the
    // position.
    EXPECT_EQ(s.UndoBuffer, before.UndoBuffer);
}

// The button text becomes the test's name suffix, so it must stay unique among the nine and hold
// only characters googletest accepts in names.
INSTANTIATE_TEST_SUITE_P(Nine, EveryCommand,
                         ::testing::Values(Command::Translate, Command::Scale, Command::Rotate, Command::ShearXY,
                                           Command::ShearYZ, Command::ShearXZ, Command::AScale, Command::ARotate,
                                           Command::Matrix),
                         [](const auto& info) { return std::string(CommandOf(info.param).button); });

TEST(DegreesToRadians, UsesTheDialogsPi) {
    // The double nearest to half of pi ends in D18, so this result lies 7 units in the last place
    // below it. One unit here is about 2.2e-16, which makes the angle about 1.6e-15 short, and
    // that is the cosine expected below instead of 6e-17.
    EXPECT_EQ(Bits(DegreesToRadians(90)), 0x3FF921FB54442D11u);
    EXPECT_EQ(DegreesToRadians(90), 1.570796326794895);
    EXPECT_EQ(DegreesToRadians(45), 0.7853981633974475);
    EXPECT_EQ(Bits(DegreesToRadians(180)), 0x400921FB54442D11u);
    EXPECT_NEAR(std::cos(DegreesToRadians(90)), 1.6e-15, 0.05e-15);
}

TEST(Commands, TypedValuesReachTheComposition) {
    State s;
    s.CurrentMatrix = kIdentity;
    ASSERT_EQ(RunTyped(s, Command::Translate, {{0, "1"}, {1, "2"}, {2, "3"}}), CommandResult::Composed);
    EXPECT_EQ(s.CurrentMatrix[3], (std::array<double, 4>{1, 2, 3, 1}));
    // Undo brings the identity back, so the rotation that follows is composed onto it and its rows
    // can be compared directly.
    ASSERT_TRUE(UndoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, kIdentity);

    ASSERT_EQ(RunTyped(s, Command::Rotate, {{0, "90"}}), CommandResult::Composed);
    // About 1.6e-15, not 0. The sine still rounds to exactly 1, since its error is of the order of
    // the square of that.
    const double c = std::cos(1.570796326794895);
    EXPECT_EQ(s.CurrentMatrix[1], (std::array<double, 4>{0, c, 1, 0}));
    EXPECT_EQ(s.CurrentMatrix[2], (std::array<double, 4>{0, -1, c, 0}));

    s.CurrentMatrix = kIdentity;
    // With only the angle typed, the axis keeps its preset. The cosine and sine landing in rows
    // and columns 1 and 2 show that this axis is x.
    ASSERT_EQ(RunTyped(s, Command::ARotate, {{3, "45"}}), CommandResult::Composed);
    EXPECT_EQ(s.CurrentMatrix[1][1], std::cos(0.7853981633974475));
    EXPECT_EQ(s.CurrentMatrix[1][2], std::sin(0.7853981633974475));

    s.CurrentMatrix = kIdentity;
    // The fields run row by row over three columns, so field 9 is row 3, column 0, the x
    // translation. The others keep their presets, which form the identity.
    ASSERT_EQ(RunTyped(s, Command::Matrix, {{9, "5"}}), CommandResult::Composed);
    Matrix expected = kIdentity;
    expected[3][0] = 5;
    EXPECT_EQ(s.CurrentMatrix, expected);
}

// The worked example of the README.
TEST(Commands, TranslationThenRotationMovesTheOriginAfterwards) {
    State s;
    StepHistory h;
    s.CurrentMatrix = kIdentity;
    RunTyped(s, h, Command::Translate, {{0, "1"}});
    RunTyped(s, h, Command::Rotate, {{2, "90"}});
    // The quarter turn leaves cosines of about 1.6e-15 where the text should show 0, so Fix runs
    // before the comparison. The last row, 0, 1, 0, is the origin moved to x = 1 and then turned
    // onto y.
    FixMatrix(s, h);
    EXPECT_EQ(MatrixText(s.CurrentMatrix), "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 0, 1, 0>");
}

TEST(Commands, OverflowIsRefused) {
    struct Case {
        Command command;
        std::initializer_list<Typed> typed;
    };
    // These inputs are finite as typed, unlike 1e999, so the refusal has to come from the
    // calculation. Multiplied by pi, 1e308 gives 3.1e308 and -6e307 gives -1.9e308, both beyond
    // the double limit of about 1.8e308.
    for (const Case& c :
         {Case{Command::Scale, {{0, "1e308"}}}, Case{Command::Rotate, {{1, "1e308"}}},  // too large to convert
          Case{Command::ARotate, {{3, "-6e307"}}}, Case{Command::Matrix, {{0, "1e308"}, {4, "1e308"}}},
          Case{Command::ShearXY, {{0, "1e308"}, {1, "-1e308"}}}}) {
        State s = WithHistory();
        EXPECT_EQ(RunTyped(s, c.command, c.typed), CommandResult::Refused) << CommandOf(c.command).button;
        ExpectUntouchedHistory(s);
    }
}

TEST(Commands, OnlyTheLastTextOfAFieldCounts) {
    State s;
    s.CurrentMatrix = kIdentity;
    // The intermediate texts stand for typing in progress, and some are no number at all; they
    // must neither refuse the command nor leave a trace in the result.
    ASSERT_EQ(RunTyped(s, Command::ShearXZ, {{0, "2"}, {0, "x"}, {0, "-"}, {0, "-0."}, {0, "-0.5"}}),
              CommandResult::Composed);
    EXPECT_EQ(s.CurrentMatrix[1][0], -0.5);
}

TEST(Commands, MatrixOkClosesColumnThree) {
    State s;
    StepHistory h;
    const CommandSpec& command = CommandOf(Command::Matrix);
    BeginCommand(s, command);
    // Set after BeginCommand, which presets all sixteen elements and would overwrite them.
    // AcceptCommand must then zero these three in the state itself.
    s.pass03 = 4, s.pass13 = 5, s.pass23 = 6;
    AcceptCommand(s, h, command);
    EXPECT_EQ(s.pass03, 0);
    EXPECT_EQ(s.pass13, 0);
    EXPECT_EQ(s.pass23, 0);
    EXPECT_TRUE(Accepted(s));
}

TEST(Commands, AcceptanceNeedsExactlyOne) {
    State s;
    // The closest double above 1, so a comparison with even the smallest tolerance would accept it
    // and fail the test.
    s.pass33 = std::nextafter(1.0, 2.0);
    EXPECT_FALSE(Accepted(s));
    s.pass33 = 1;
    EXPECT_TRUE(Accepted(s));
}

TEST(Commands, ZeroAxisIsRefused) {
    State s = WithHistory();
    EXPECT_EQ(RunTyped(s, Command::AScale, {{0, "0"}}), CommandResult::Refused);
    // An empty text reads as 0, which leaves the axis without length. The angle of 30 keeps the
    // refusal from being put down to a zero turn.
    EXPECT_EQ(RunTyped(s, Command::ARotate, {{0, ""}, {3, "30"}}), CommandResult::Refused);
    ExpectUntouchedHistory(s);
}

TEST(FixAndClear, AreUndoableLevels) {
    State s;
    StepHistory h;
    s.CurrentMatrix = kIdentity;
    s.CurrentMatrix[0][1] = 2.9999999995;
    FixMatrix(s, h);
    EXPECT_EQ(s.CurrentMatrix[0][1], 3);
    EXPECT_EQ(s.UndoOff, 1);
    ClearMatrix(s, h);
    EXPECT_EQ(s.CurrentMatrix, kIdentity);
    ClearMatrix(s, h);  // already the identity: still a level
    EXPECT_EQ(s.UndoOff, 3);
    // Levels 1 to 3 are the Fix and the two Clears. Two undos step back from 3 to 1, the state
    // just after Fix, where the element is 3.
    ASSERT_TRUE(UndoRestore(s));
    ASSERT_TRUE(UndoRestore(s));
    EXPECT_EQ(s.CurrentMatrix[0][1], 3);
}

TEST(Paste, AcceptedTextIsOneLevelAndClosesColumnThree) {
    State s;
    StepHistory h;
    s.CurrentMatrix = General();
    s.CurrentMatrix[0][3] = 0;
    // Twelve empty fields read as twelve zeros. The fourth column is not part of the text, so the
    // closing 1 has to come from the paste itself.
    ASSERT_TRUE(PasteMatrixText(s, h, "matrix <,,,,,,,,,,,>"));
    Matrix expected{};
    expected[3][3] = 1;
    EXPECT_EQ(s.CurrentMatrix, expected);
    EXPECT_EQ(s.UndoOff, 1);
    ASSERT_TRUE(PasteMatrixText(s, h, "matrix <,,,,,,,,,,,>"));  // unchanged, still a level
    EXPECT_EQ(s.UndoOff, 2);
}

TEST(Paste, RejectedTextChangesNothing) {
    State s = WithHistory();
    StepHistory h;
    // In turn: no text, a capital letter in the keyword, too few numbers, and a number beyond the
    // double range. All share one State, so a change made by one would show in the checks that
    // follow.
    for (const char* text : {"", "Matrix <1,2,3,4,5,6,7,8,9,10,11,12>", "matrix <1,2>", "matrix <1e999,,,,,,,,,,,>"}) {
        EXPECT_FALSE(PasteMatrixText(s, h, text)) << text;
        ExpectUntouchedHistory(s);
    }
}

TEST(Paste, IdentityTextGivesTheIdentity) {
    State s;
    StepHistory h;
    s.CurrentMatrix = General();
    ASSERT_TRUE(PasteMatrixText(s, h, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"));
    EXPECT_EQ(s.CurrentMatrix, kIdentity);
}

// The ring's rules said plainly: a list of levels and a position. A new level drops the
// levels after the position and, past 50, the oldest; Undo and Redo move the position.
struct RingModel {
    struct Level {
        StepKind kind;
        std::array<double, 4> values;  // what the fields held at OK, for the dialog commands
        Matrix after;                  // the matrix the level made
    };
    std::vector<Level> levels;  // levels[0] is the start
    int position = 0;
    std::uint64_t dropped = 0;

    RingModel() : levels{{StepKind::Clear, {}, kIdentity}} {}

    void Add(const Level& level) {
        // Cuts the levels that could still be redone; at the end of the list this changes nothing.
        levels.resize(static_cast<std::size_t>(position) + 1);
        levels.push_back(level);
        ++position;
        // 51 entries are the start plus 50 levels. Adding at position 50 gives 52 entries and
        // position 51; erasing the front returns to 51 and 50, and the oldest level's matrix
        // becomes the new start.
        if (levels.size() > 51) {
            levels.erase(levels.begin());
            --position;
            ++dropped;
        }
    }
};

StepKind KindOf(const testing::ScriptStep& step) {
    using testing::ScriptStep;
    switch (step.kind) {
        case ScriptStep::Fix:
            return StepKind::Fix;
        case ScriptStep::Clear:
            return StepKind::Clear;
        case ScriptStep::Invert:
            return StepKind::Invert;
        case ScriptStep::Paste:
            return StepKind::Paste;
        case ScriptStep::PasteStatements:
            return StepKind::PasteStatements;
        case ScriptStep::PasteFrom:
            return StepKind::PasteFrom;
        default:
            // Relies on Command and StepKind giving the same number to the same command. Undo,
            // Redo and the steps that add nothing also end here, but their result is not used.
            return static_cast<StepKind>(step.typing.command);
    }
}

// The values of the first four fields: the last text typed into each, else its preset.
std::array<double, 4> TypedValues(const testing::Typing& typing) {
    std::array<double, 4> values{};
    const CommandSpec& command = CommandOf(typing.command);
    // A record compares at most four values, so a command with more fields yields zeros, which
    // ExpectRecordFollowsModel does not look at.
    if (command.fields.size() > 4) return values;
    for (std::size_t k = 0; k < command.fields.size(); ++k) {
        std::string text = PresetText(command.fields[k]);
        for (const Typed& t : typing.typed)
            if (t.field == static_cast<int>(k)) text = t.text;
        values[k] = StoD(text);
    }
    return values;
}

void ExpectRecordFollowsModel(const State& s, const StepHistory& h, const RingModel& model, int step) {
    // Fatal checks come first, because the loop below indexes the model by the ring's level count.
    ASSERT_EQ(LevelCount(s), static_cast<int>(model.levels.size()) - 1) << "after step " << step;
    ASSERT_EQ(s.UndoOff, model.position) << "after step " << step;
    ASSERT_EQ(h.dropped, model.dropped) << "after step " << step;
    // Only the matrix is compared for level 0: after an eviction the model's first entry still
    // carries the kind and values of the level that was dropped.
    EXPECT_EQ(MatrixAtLevel(s, 0), model.levels[0].after) << "after step " << step;
    for (int level = 1; level <= LevelCount(s); ++level) {
        const StepRecord& record = RecordOfLevel(h, s, level);
        const RingModel::Level& expected = model.levels[static_cast<std::size_t>(level)];
        ASSERT_EQ(record.kind, expected.kind) << "level " << level << " after step " << step;
        EXPECT_EQ(MatrixAtLevel(s, level), expected.after) << "level " << level << " after step " << step;
        // Depends on the order of StepKind: the kinds numbered below Matrix are those whose field
        // values are recorded.
        if (static_cast<int>(expected.kind) < static_cast<int>(StepKind::Matrix)) {
            EXPECT_EQ(record.values, expected.values) << "level " << level << " after step " << step;
        }
        if (ReplacesMatrix(expected.kind)) {
            EXPECT_EQ(record.matrix, expected.after) << "level " << level;
        }
        if (expected.kind == StepKind::PasteFrom) {
            EXPECT_EQ(record.formName(), "numpy");
        }
    }
}

TEST(StepRecord, FollowsTheRingOverRandomScripts) {
    // The fixed seed repeats the same scripts on every run; the generator carries on from one
    // script to the next, so they differ among themselves.
    std::mt19937_64 random(15);
    for (int script = 0; script < 12; ++script) {
        static State s;
        static StepHistory h;
        // Both objects are static and outlive the iteration, so they must be reset here or a
        // script would start with its predecessor's levels.
        s = State{};
        h = StepHistory{};
        s.CurrentMatrix = kIdentity;
        RingModel model;
        for (int step = 0; step < 400; ++step) {
            const testing::ScriptStep next = testing::RandomScriptStep(random);
            // Read before the step runs, since an Undo changes UndoOff. At position 0 there is
            // nothing to undo, and the model must stay put too.
            const int before = s.UndoOff;
            const bool added = testing::RunScriptStep(s, h, next);
            // The matrix is taken from the program, so the model tests what is recorded and
            // restored, not the arithmetic of the composition.
            if (added) model.Add({KindOf(next), TypedValues(next.typing), s.CurrentMatrix});
            if (next.kind == testing::ScriptStep::Undo && before > 0) --model.position;
            if (next.kind == testing::ScriptStep::Redo && model.position + 1 < static_cast<int>(model.levels.size()))
                ++model.position;
            // A typed step may still be refused (a zero axis), as may Invert; these never add.
            using K = testing::ScriptStep::Kind;
            if (next.kind == K::Cancelled || next.kind == K::Refused || next.kind == K::Undo || next.kind == K::Redo) {
                ASSERT_FALSE(added) << "step " << step;
            }
            if (next.kind == K::Fix || next.kind == K::Clear || next.kind == K::Paste || next.kind == K::PasteFrom) {
                ASSERT_TRUE(added) << "step " << step;
            }
            // A fatal failure returns only from the helper; this wrapper makes it stop the test at
            // the first step that diverges.
            ASSERT_NO_FATAL_FAILURE(ExpectRecordFollowsModel(s, h, model, step));
        }
        // Guards the test itself: without an eviction the wrapping of the ring would go unchecked.
        EXPECT_GT(model.dropped, 0u) << "the script never wrapped";
    }
}

TEST(StepRecord, NamesTheFormCutToFit) {
    State s;
    StepHistory h;
    s.CurrentMatrix = kIdentity;
    ASSERT_TRUE(PasteFromForm(s, h, "threejs", General()));
    EXPECT_EQ(RecordOfLevel(h, s, 1).formName(), "threejs");
    EXPECT_EQ(s.CurrentMatrix, General());
    const std::string longName(100, 'f');
    ASSERT_TRUE(PasteFromForm(s, h, longName, General()));
    EXPECT_EQ(RecordOfLevel(h, s, 2).formName(), longName.substr(0, kFormNameSize - 1));
    Matrix bad = General();
    bad[1][1] = std::nan("");
    // A NaN in the matrix is refused even with a valid form name, and the position stays at the
    // two levels already added.
    EXPECT_FALSE(PasteFromForm(s, h, "numpy", bad));
    EXPECT_EQ(s.UndoOff, 2);
}

}  // namespace
}  // namespace kestrane
