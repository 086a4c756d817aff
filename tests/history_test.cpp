/*
 * Exercises the undo ring and the guarded step on a bare State, with no window involved. Matrices
 * that carry their change number show which level an undo or redo landed on, and the counters
 * UndoOff and RedoMax show how many levels lie on either side. A level is saved before the matrix
 * changes, so undo can bring the old matrix back and redo the newer one. The later tests send
 * steps through ComposeStep and compare the whole State before and after a refusal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "history/step.h"
#include "history/undo_ring.h"
#include "matrix_helpers.h"

namespace kestrane {
namespace {

// A distinct matrix for every change number.
Matrix Numbered(int n) {
    Matrix m = kIdentity;
    m[3][0] = n;
    return m;
}

// One change as the window makes it: the level first, then the new matrix.
void Change(State& s, int n) {
    // UndoAdd has to see the matrix that is about to be replaced; after the assignment it would
    // save the new one and undo would change nothing.
    UndoAdd(s);
    s.CurrentMatrix = Numbered(n);
}

class Ring : public ::testing::Test {
  protected:
    void SetUp() override { s.CurrentMatrix = Numbered(0); }
    State s;
};

TEST_F(Ring, StartsEmpty) {
    EXPECT_FALSE(UndoRestore(s));
    EXPECT_FALSE(RedoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(0));
    EXPECT_EQ(s.UndoOff, 0);
    EXPECT_EQ(s.RedoMax, 0);
}

TEST_F(Ring, UndoThenRedoOneChange) {
    Change(s, 1);
    EXPECT_EQ(s.UndoOff, 1);
    ASSERT_TRUE(UndoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(0));
    EXPECT_EQ(s.UndoOff, 0);
    EXPECT_EQ(s.RedoMax, 1);
    ASSERT_TRUE(RedoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(1));
    EXPECT_EQ(s.UndoOff, 1);
    EXPECT_EQ(s.RedoMax, 0);
    EXPECT_FALSE(RedoRestore(s));
}

TEST_F(Ring, NewChangeDropsTheRedoLevels) {
    for (int n = 1; n <= 3; ++n) Change(s, n);
    ASSERT_TRUE(UndoRestore(s));
    ASSERT_TRUE(UndoRestore(s));
    // Two undos of three changes leave matrix 1 current with one undo level; this change makes it
    // two, and the undo below returns to 1, not to 2 or 3.
    Change(s, 9);
    EXPECT_EQ(s.RedoMax, 0);
    EXPECT_EQ(s.UndoOff, 2);
    EXPECT_FALSE(RedoRestore(s));
    ASSERT_TRUE(UndoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(1));
}

TEST_F(Ring, FiftyOneChangesKeepTheLastFifty) {
    for (int n = 1; n <= 51; ++n) Change(s, n);
    EXPECT_EQ(s.UndoOff, 50);
    // The 51 changes saved matrices 0 to 50, and the ring holds 50 levels, so the oldest left to
    // return to is 1.
    for (int k = 0; k < 50; ++k) ASSERT_TRUE(UndoRestore(s)) << k;
    EXPECT_EQ(s.CurrentMatrix, Numbered(1));  // the start-up matrix was pushed out
    EXPECT_FALSE(UndoRestore(s));
    EXPECT_EQ(s.RedoMax, 50);
    for (int k = 0; k < 50; ++k) ASSERT_TRUE(RedoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(51));
}

TEST_F(Ring, AlternatingUndoAndRedoNeitherLosesNorDuplicates) {
    for (int n = 1; n <= 20; ++n) Change(s, n);
    for (int k = 0; k < 7; ++k) UndoRestore(s);
    for (int round = 0; round < 1000; ++round) {
        ASSERT_TRUE(round % 2 ? RedoRestore(s) : UndoRestore(s));
        EXPECT_EQ(s.UndoOff + s.RedoMax, 20);
    }
    // Seven undos from 20 reach 13; the even rounds step to 12 and the odd ones back, so after
    // 1000 rounds it is 13 again.
    EXPECT_EQ(s.CurrentMatrix, Numbered(13));
    while (RedoRestore(s)) {
    }
    EXPECT_EQ(s.CurrentMatrix, Numbered(20));
}

TEST_F(Ring, HundredThousandChangesKeepWorking) {
    for (int n = 1; n <= 100000; ++n) {
        Change(s, n);
        ASSERT_GE(s.UndoPtr, 0);
        ASSERT_LE(s.UndoPtr, 52);
        // The undo and redo cancel out, so the count of changes goes on undisturbed, and the
        // spacing of 997 lets the checks fall on different places of the ring.
        if (n % 997 == 0) {
            ASSERT_TRUE(UndoRestore(s));
            ASSERT_EQ(s.CurrentMatrix, Numbered(n - 1));
            ASSERT_TRUE(RedoRestore(s));
        }
    }
    EXPECT_EQ(s.UndoOff, 50);
    for (int k = 1; k <= 50; ++k) {
        ASSERT_TRUE(UndoRestore(s));
        ASSERT_EQ(s.CurrentMatrix, Numbered(100000 - k));
    }
    EXPECT_FALSE(UndoRestore(s));
}

// A step that would leave a non-finite element is refused without a trace.
class RefusedStep : public Ring {
  protected:
    void SetUp() override {
        Ring::SetUp();
        // Leaves matrix 3 current, with three undo levels below it and matrices 4 and 5 ahead.
        for (int n = 1; n <= 5; ++n) Change(s, n);
        UndoRestore(s);
        UndoRestore(s);  // two redo levels held
    }

    void ExpectUntouched(const State& before) {
        EXPECT_EQ(s.CurrentMatrix, before.CurrentMatrix);
        EXPECT_EQ(s.UndoOff, before.UndoOff);
        EXPECT_EQ(s.UndoPtr, before.UndoPtr);
        EXPECT_EQ(s.RedoMax, before.RedoMax);
        // The stored levels are compared as well as the counters, since a slot could be
        // overwritten while the counts still agree.
        EXPECT_EQ(s.UndoBuffer, before.UndoBuffer);
    }
};

TEST_F(RefusedStep, OverflowLeavesMatrixAndHistory) {
    const State before = s;
    // The factor 1e308 * 10 is already infinite as a double, so the element 3 becomes infinity.
    EXPECT_FALSE(ComposeStep(s, [](State& st) { st.CurrentMatrix[3][0] *= 1e308 * 10; }));
    ExpectUntouched(before);
    ASSERT_TRUE(RedoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(4));
}

TEST_F(RefusedStep, DeclinedCompositionLeavesMatrixAndHistory) {
    const State before = s;
    EXPECT_FALSE(ComposeStep(s, [](State& st) {
        st.CurrentMatrix[0][0] = 7;  // partly done before declining
        return false;
    }));
    ExpectUntouched(before);
}

TEST_F(RefusedStep, NaNIsRefusedAndAFullRingKeepsItsOldestLevel) {
    // Sixty changes on top of three levels overfill the ring. Saving a level now pushes out the
    // oldest, which taking the level back afterwards could not restore.
    for (int n = 10; n < 70; ++n) Change(s, n);
    ASSERT_EQ(s.UndoOff, 50);
    const State before = s;
    // This element is in the fourth column, which the grid's twelve fields leave out, so the
    // finiteness check has to cover the whole matrix.
    EXPECT_FALSE(ComposeStep(s, [](State& st) { st.CurrentMatrix[2][3] = std::numeric_limits<double>::quiet_NaN(); }));
    ExpectUntouched(before);
}

TEST_F(RefusedStep, AcceptedStepIsOneLevel) {
    EXPECT_TRUE(ComposeStep(s, [](State& st) { st.CurrentMatrix = Numbered(42); }));
    EXPECT_EQ(s.CurrentMatrix, Numbered(42));
    EXPECT_EQ(s.RedoMax, 0);
    ASSERT_TRUE(UndoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, Numbered(3));
}

}  // namespace
}  // namespace kestrane
