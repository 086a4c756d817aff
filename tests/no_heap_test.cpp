// The engine and the history never allocate: every operation runs with a counting
// global operator new in place.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "commands/protocol.h"
#include "engine/axis.h"
#include "engine/composition.h"
#include "engine/elementary.h"
#include "history/step.h"
#include "history/undo_ring.h"
#include "text/stod.h"

namespace kestrane {
namespace {

TEST(NoHeap, EngineAndHistoryOperations) {
    static State s;  // large; kept off the test's stack
    SetIdentity(s);
    // The baseline is read after SetIdentity, and only the difference is checked at the end, so
    // whatever the test framework allocated earlier doesn't count. A single allocation in any of
    // the 200 rounds is enough to fail.
    const long before = testing::allocations;
    for (int round = 0; round < 200; ++round) {
        clearpass(s);
        s.pass00 = 1.5, s.pass01 = -0.5, s.pass02 = 2, s.pass03 = 0.25;
        ApplyScale(s);
        ApplyTranslate(s);
        ApplyShearXY(s);
        ApplyShearXZ(s);
        ApplyShearYZ(s);
        ApplyRotate(s);
        s.pass00 = 1, s.pass01 = -1, s.pass02 = 1, s.pass03 = 0.7;
        ApplyAxisRotate(s);
        s.pass00 = 1, s.pass01 = 2, s.pass02 = 3, s.pass03 = 1.1;
        ApplyAxisScale(s);
        for (int i = 0; i < 4; ++i) pass(s, i, i) = 1;
        ApplyMatrix(s);
        UndoAdd(s);
        SnapToInteger(s);
        UndoRestore(s);
        RedoRestore(s);
        ComposeStep(s, SetIdentity);
        // 1e308 * 10 is past the largest double, about 1.8e308, and becomes infinity. Composing
        // such a step puts the refusal path under the same allocation count as the steps that
        // succeed.
        ComposeStep(s, [](State& st) { st.CurrentMatrix[0][0] = 1e308 * 10; });  // refused
        ComposeStep(s, ApplyAxisRotate);
        StoD("-1.25e+2");
    }
    EXPECT_EQ(testing::allocations - before, 0);
}

// Recording what made each level allocates nothing either, wraps and refusals included.
TEST(NoHeap, RecordedSteps) {
    static State s;
    static StepHistory h;
    SetIdentity(s);
    const CommandSpec& rotate = CommandOf(Command::Rotate);
    const long before = testing::allocations;
    // Several recorded operations run in each round, and the undo and redo at its end move through
    // the levels they made, so the count covers recording and stepping together.
    for (int round = 0; round < 200; ++round) {
        BeginCommand(s, rotate);
        s.pass00 = 30, s.pass02 = -45;
        AcceptCommand(s, h, rotate);
        FinishCommand(s, h, rotate);
        FixMatrix(s, h);
        InvertMatrix(s, h);
        ComposeStatementStep(s, h, kIdentity);
        PasteFromForm(s, h, "numpy", kIdentity);
        ClearMatrix(s, h);
        UndoRestore(s);
        RedoRestore(s);
        Matrix bad = kIdentity;
        // Only one element becomes infinite; the rest of the matrix stays the identity, so the
        // refusal has to come from looking at the elements.
        bad[0][0] = 1e308 * 10;
        PasteFromForm(s, h, "numpy", bad);  // refused
    }
    EXPECT_EQ(testing::allocations - before, 0);
}

}  // namespace
}  // namespace kestrane
