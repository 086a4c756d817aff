/*
 * Checks the engine's 4×4 matrix steps on a State: parameters go into its pass fields, a call
 * composes a step onto CurrentMatrix, and the result is read back from there. Points are row
 * vectors, so an offset lies in row 3 and the product is CurrentMatrix × StepMatrix, the later
 * step on the right. Comparisons are exact because the order of sums and their rounding belong to
 * the behaviour held here; the test that turns single points allows 1e-15 instead. Two
 * parameterised suites run functions from a table, first on the identity to show where parameters
 * land, then with neutral values on a general matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "matrix_helpers.h"

namespace kestrane {
namespace {

using testing::Bits;
using testing::General;
using testing::Transform;
using testing::WithCurrent;

TEST(MatrixMultiply, IdentityStepLeavesEveryElement) {
    State s = WithCurrent(General());
    s.StepMatrix = kIdentity;
    MatrixMultiply(s);
    EXPECT_EQ(s.CurrentMatrix, General());
}

// The same two matrices in both orders tell the sides of the product apart: (1, 0, 0, 1) scaled by
// 2 gives 2 in row 3, while a scale followed by the offset leaves the offset at 1.
TEST(MatrixMultiply, StepActsAfterCurrent) {
    Matrix translate = kIdentity;
    translate[3][0] = 1;
    Matrix scale = kIdentity;
    for (int i = 0; i < 3; ++i) scale[i][i] = 2;

    State s = WithCurrent(translate);
    s.StepMatrix = scale;
    MatrixMultiply(s);
    EXPECT_EQ(s.CurrentMatrix[3], (std::array<double, 4>{2, 0, 0, 1}));

    s = WithCurrent(scale);
    s.StepMatrix = translate;
    MatrixMultiply(s);
    EXPECT_EQ(s.CurrentMatrix[3], (std::array<double, 4>{1, 0, 0, 1}));
}

// Summing k = 0, 1, 2, 3 from 0 gives ((1 + 1e16) - 1e16) + 0 = 0; the reversed order gives 1.
TEST(MatrixMultiply, SumsInIndexOrder) {
    State s;
    // Neighbouring doubles near 1e16 are 2 apart, so 1 + 1e16 rounds back to 1e16 and the 1 is
    // lost. Added last, after the large terms have cancelled, it would survive.
    s.CurrentMatrix[0] = {1, 1e16, -1e16, 0};
    for (auto& row : s.StepMatrix) row = {1, 1, 1, 1};
    MatrixMultiply(s);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(Bits(s.CurrentMatrix[0][j]), Bits(0.0)) << j;
}

// Squares a matrix whose elements are needed more than once. Element (0, 1) is 1·2 + 2·4 = 10; had
// the new (0, 0) = 7 been written back first, it would come out as 7·2 + 2·4 = 22.
TEST(MatrixMultiply, EveryTermUsesTheOldMatrix) {
    State s;
    s.CurrentMatrix = {{{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    s.StepMatrix = s.CurrentMatrix;
    MatrixMultiply(s);
    EXPECT_EQ(s.CurrentMatrix[0], (std::array<double, 4>{7, 10, 0, 0}));
    EXPECT_EQ(s.CurrentMatrix[1], (std::array<double, 4>{15, 22, 0, 0}));
}

TEST(ApplyMatrix, ComposesTheParameterMatrix) {
    State s = WithCurrent(General());
    for (int i = 0; i < 4; ++i) pass(s, i, i) = 1;
    ApplyMatrix(s);
    EXPECT_EQ(s.CurrentMatrix, General());

    // A fresh State drops the parameters and step of the first half, so the 5 set below is the one
    // entry off the diagonal.
    s = WithCurrent(kIdentity);
    for (int i = 0; i < 4; ++i) pass(s, i, i) = 1;
    s.pass30 = 5;
    ApplyMatrix(s);
    EXPECT_EQ(s.CurrentMatrix[3][0], 5);
    // The parameters reach the product by way of StepMatrix, and the step stays there after the
    // call.
    EXPECT_EQ(s.StepMatrix[3][0], 5);
}

TEST(Clearpass, ZeroesAllSixteenIncludingTheFlag) {
    State s;
    // Fills in 1 to 16, all different from 0, so an element that clearpass missed shows up with
    // its own value.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) pass(s, i, j) = 1 + i * 4 + j;
    clearpass(s);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(pass(s, i, j), 0) << i << j;
    EXPECT_EQ(s.pass33, 0);
}

TEST(SetIdentity, OverwritesEverything) {
    State s = WithCurrent(General());
    SetIdentity(s);
    EXPECT_EQ(s.CurrentMatrix, kIdentity);
}

// What Clear and then a step leave: the engine's product, whose sums from 0 turn a step's
// -0 into 0, never the step's own bits.
TEST(ComposeOntoIdentity, IsTheProductNotACopy) {
    Matrix step = General();
    step[0][1] = -0.0;
    step[3][2] = -0.0;
    const Matrix m = ComposeOntoIdentity(step);
    // == takes -0 and 0 as equal, so the sign of these zeros shows in their bits alone.
    EXPECT_EQ(Bits(m[0][1]), Bits(0.0));
    EXPECT_EQ(Bits(m[3][2]), Bits(0.0));
    step[0][1] = step[3][2] = 0;
    EXPECT_EQ(m, step);
}

// The value of one element before SnapToInteger and the value expected after it.
struct SnapCase {
    double before, after;
};

class SnapToIntegerCases : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapToIntegerCases, SnapsOnlyWithinOneBillionth) {
    // One element off the diagonal carries the case. The others are exact integers already and
    // must come through unchanged, which the comparison with that element set back to 0 shows.
    State s = WithCurrent(kIdentity);
    s.CurrentMatrix[1][2] = GetParam().before;
    SnapToInteger(s);
    EXPECT_EQ(s.CurrentMatrix[1][2], GetParam().after);
    Matrix rest = s.CurrentMatrix;
    rest[1][2] = 0;
    EXPECT_EQ(rest, kIdentity);
}

// 2.9999999995 is 5e-10 from 3 and snaps. The double nearest 3.000000001 lies slightly more than
// 1e-9 from 3, so it stays, as does 3.000000002. Integers such as -7 and 1e15 + 2 keep their
// value, and negative inputs snap like positive ones.
INSTANTIATE_TEST_SUITE_P(Elements, SnapToIntegerCases,
                         ::testing::Values(SnapCase{2.9999999995, 3}, SnapCase{-1.0000000001, -1}, SnapCase{1e-10, 0},
                                           SnapCase{-1e-10, 0}, SnapCase{3.000000002, 3.000000002}, SnapCase{0.5, 0.5},
                                           SnapCase{3.000000001, 3.000000001}, SnapCase{-7, -7},
                                           SnapCase{1e15 + 2, 1e15 + 2}, SnapCase{1.61554457443259e-15, 0}));

TEST(SnapToInteger, LeavesAMatrixWithNothingNearAnIntegerAndKeepsTheLastDistance) {
    State s = WithCurrent(General());
    SnapToInteger(s);
    EXPECT_EQ(s.CurrentMatrix, General());
    EXPECT_EQ(s.tvar, 0);  // element (3, 3) is 1
}

// Elementary factors: where each one puts its parameters.
struct ElementaryCase {
    const char* name;
    void (*apply)(State&);
    // Go to pass00, pass01 and pass02 in this order.
    double p0, p1, p2;
    Matrix expected;  // on the identity
};

class ElementaryOnIdentity : public ::testing::TestWithParam<ElementaryCase> {};

TEST_P(ElementaryOnIdentity, BuildsItsFactor) {
    const ElementaryCase& c = GetParam();
    State s = WithCurrent(kIdentity);
    s.pass00 = c.p0, s.pass01 = c.p1, s.pass02 = c.p2;
    c.apply(s);
    EXPECT_EQ(s.CurrentMatrix, c.expected);
    EXPECT_EQ(s.pass00, c.p0);  // parameters are read, never written
}

// The shears take two parameters: the 9 given as the third must appear nowhere in the expected
// matrix. Each fills the row of the axis it is driven by, so ShearXY with 2 and 3 takes the point
// (0, 0, 1) to (2, 3, 1).
INSTANTIATE_TEST_SUITE_P(
    Factors, ElementaryOnIdentity,
    ::testing::Values(
        ElementaryCase{"Scale", ApplyScale, 2, 3, 4, {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}}},
        ElementaryCase{
            "Translate", ApplyTranslate, 1, 2, 3, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}}},
        ElementaryCase{"ShearXY", ApplyShearXY, 2, 3, 9, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {2, 3, 1, 0}, {0, 0, 0, 1}}}},
        ElementaryCase{"ShearXZ", ApplyShearXZ, 2, 3, 9, {{{1, 0, 0, 0}, {2, 1, 3, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        ElementaryCase{"ShearYZ", ApplyShearYZ, 2, 3, 9, {{{1, 2, 3, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PresetCase {
    const char* name;
    void (*apply)(State&);
    double p0, p1, p2;
};

class ElementaryPresets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(ElementaryPresets, LeaveTheMatrixBitForBit) {
    const PresetCase& c = GetParam();
    State s = WithCurrent(General());
    s.pass00 = c.p0, s.pass01 = c.p1, s.pass02 = c.p2;
    c.apply(s);
    EXPECT_EQ(s.CurrentMatrix, General());
}

// Neutral means 1 for a scale and 0 for the rest. Rotation by 0 belongs here because cos 0 = 1 and
// sin 0 = 0 are exact, so its factors cause no rounding.
INSTANTIATE_TEST_SUITE_P(
    Neutral, ElementaryPresets,
    ::testing::Values(PresetCase{"Scale", ApplyScale, 1, 1, 1}, PresetCase{"Translate", ApplyTranslate, 0, 0, 0},
                      PresetCase{"ShearXY", ApplyShearXY, 0, 0, 0}, PresetCase{"ShearXZ", ApplyShearXZ, 0, 0, 0},
                      PresetCase{"ShearYZ", ApplyShearYZ, 0, 0, 0}, PresetCase{"Rotate", ApplyRotate, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row gains its last element times the offset, so rows 0 to 2 stay as they were only with 0
// in that column, and row 3 takes the offset whole with 1 there.
TEST(ApplyTranslate, AddsToRowThreeOnly) {
    State s = WithCurrent(General());
    s.pass00 = 1, s.pass01 = 2, s.pass02 = 3;
    ApplyTranslate(s);
    Matrix expected = General();
    expected[3][0] += 1, expected[3][1] += 2, expected[3][2] += 3;
    EXPECT_EQ(s.CurrentMatrix, expected);
}

TEST(ApplyScale, ActsAfterATranslation) {
    Matrix m = kIdentity;
    m[3] = {5, 6, 7, 1};
    State s = WithCurrent(m);
    s.pass00 = 2, s.pass01 = 3, s.pass02 = 4;
    ApplyScale(s);
    // The offset already present is scaled too: 5·2, 6·3, 7·4.
    EXPECT_EQ(s.CurrentMatrix[3], (std::array<double, 4>{10, 18, 28, 1}));
}

TEST(ApplyRotate, QuarterTurnAboutX) {
    State s = WithCurrent(kIdentity);
    s.pass00 = std::numbers::pi / 2;
    ApplyRotate(s);
    // The double nearest π/2 has a cosine of about 6e-17, not 0, while its sine rounds to exactly
    // 1. The expected rows therefore hold c itself.
    const double c = std::cos(std::numbers::pi / 2);
    EXPECT_EQ(s.CurrentMatrix[1], (std::array<double, 4>{0, c, 1, 0}));
    EXPECT_EQ(s.CurrentMatrix[2], (std::array<double, 4>{0, -1, c, 0}));
}

// The first three cases turn about X, Y and Z alone, taking y to z, z to x and x to y. The fourth
// fixes the order: with Y first, (0, 1, 0) would stay put and then go to (0, 0, 1).
TEST(ApplyRotate, PositiveQuarterTurnsFollowTheRightHand) {
    struct Case {
        double a, b, g;
        testing::Point from, to;
    };
    const double q = std::numbers::pi / 2;
    for (const Case& c :
         {Case{q, 0, 0, {0, 1, 0}, {0, 0, 1}}, Case{0, q, 0, {0, 0, 1}, {1, 0, 0}}, Case{0, 0, q, {1, 0, 0}, {0, 1, 0}},
          // X first, then Y: (0, 1, 0) → (0, 0, 1) → (1, 0, 0)
          Case{q, q, 0, {0, 1, 0}, {1, 0, 0}}}) {
        State s = WithCurrent(kIdentity);
        s.pass00 = c.a, s.pass01 = c.b, s.pass02 = c.g;
        ApplyRotate(s);
        const auto p = Transform(s.CurrentMatrix, c.from);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.to[k], 1e-15) << c.a << c.b << c.g;
    }
}

// Exact equality asks for the factors to be multiplied onto the matrix one at a time, X, Y, then
// Z; a rotation matrix worked out beforehand could differ in the last bits.
TEST(ApplyRotate, MultipliesThreeStoredFactors) {
    // The same three factors composed one after another by hand.
    State s = WithCurrent(General());
    s.pass00 = 0.3, s.pass01 = -1.1, s.pass02 = 2.5;
    State manual = s;
    for (int axis = 0; axis < 3; ++axis) {
        // Starts from the product so far; only the matrix is carried back, so the angles of one
        // round do not reach the next.
        State step = manual;
        step.pass00 = axis == 0 ? 0.3 : 0;
        step.pass01 = axis == 1 ? -1.1 : 0;
        step.pass02 = axis == 2 ? 2.5 : 0;
        // A rotation by 0 is an exact identity, so each call composes one factor.
        ApplyRotate(step);
        manual.CurrentMatrix = step.CurrentMatrix;
    }
    ApplyRotate(s);
    EXPECT_EQ(s.CurrentMatrix, manual.CurrentMatrix);
}

}  // namespace
}  // namespace kestrane
