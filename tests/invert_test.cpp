/*
 * Checks matrix inversion at two levels: InverseOf, which returns false or fills an output matrix,
 * and InvertMatrix, which does the same to a State and records it in the undo ring. Matrices are
 * built either element by element or by running typed commands on a State that starts at the
 * identity. One list must invert accurately and another must be refused without leaving a trace. A
 * third set probes where refusal begins, and a long random run requires that whatever inverts can
 * be inverted again. Points are row vectors, so translations sit in row 3 and column 3 stays (0,
 * 0, 0, 1).
 */
#include "engine/invert.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "command_runner.h"
#include "commands/protocol.h"
#include "history/undo_ring.h"
#include "matrix_helpers.h"

namespace kestrane {
namespace {

using testing::General;
using testing::RunTyped;

struct Named {
    std::string name;
    Matrix m;
};

Matrix Diagonal(double a, double b, double c) {
    Matrix m = kIdentity;
    m[0][0] = a, m[1][1] = b, m[2][2] = c;
    return m;
}

// Runs the steps in list order on one State, so each command composes onto the result of those
// before it. A typed pair is a field index and the text entered there: {2, "1e6"} puts 1e6 in the
// third field. A step that does not compose is reported as a failure, but the remaining steps
// still run.
Matrix Made(std::initializer_list<std::pair<Command, std::initializer_list<testing::Typed>>> steps) {
    State s;
    s.CurrentMatrix = kIdentity;
    for (const auto& [command, typed] : steps) EXPECT_EQ(RunTyped(s, command, typed), CommandResult::Composed);
    return s.CurrentMatrix;
}

Matrix Product(const Matrix& a, const Matrix& b) {
    // The braces zero the sum, which the innermost loop only adds to.
    Matrix p{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) p[i][j] += a[i][k] * b[k][j];
    return p;
}

// Invertible, well-conditioned matrices, huge and tiny ones among them.
std::vector<Named> Invertible() {
    std::vector<Named> cases = {
        {"identity", kIdentity},
        {"translation", Made({{Command::Translate, {{0, "1"}, {1, "-2.5"}, {2, "1e6"}}}})},
        {"rotation", Made({{Command::Rotate, {{0, "30"}, {1, "-40"}, {2, "125"}}}})},
        {"gimbal lock", Made({{Command::Rotate, {{0, "20"}, {1, "90"}, {2, "-70"}}}})},
        {"axis rotation", Made({{Command::ARotate, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "77"}}}})},
        {"mirror", Made({{Command::Scale, {{0, "-1"}}}})},
        {"axis mirror", Made({{Command::AScale, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "-1"}}}})},
        {"shear xy", Made({{Command::ShearXY, {{0, "0.5"}, {1, "-2"}}}})},
        {"shear yz", Made({{Command::ShearYZ, {{0, "3"}, {1, "0.25"}}}})},
        {"shear xz", Made({{Command::ShearXZ, {{0, "-1"}, {1, "1"}}}})},
        {"scale 1e-150", Diagonal(1e-150, 1e-150, 1e-150)},
        {"scale 1e150", Diagonal(1e150, 1e150, 1e150)},
        {"diag(1e200, 1e-200, 1)", Diagonal(1e200, 1e-200, 1)},
        {"rotated scale 1e150", Made({{Command::Scale, {{0, "1e150"}, {1, "1e150"}, {2, "1e150"}}},
                                      {Command::Rotate, {{0, "10"}, {1, "20"}, {2, "30"}}},
                                      {Command::Translate, {{0, "4e150"}, {1, "-1e150"}}}})},
        {"rotated scale 1e-150", Made({{Command::Rotate, {{0, "10"}, {1, "20"}, {2, "30"}}},
                                       {Command::Scale, {{0, "1e-150"}, {1, "1e-150"}, {2, "1e-150"}}}})},
        {"general", General()},
        {"all nine", Made({{Command::Translate, {{0, "3"}, {1, "4"}, {2, "5"}}},
                           {Command::Scale, {{0, "2"}, {1, "-0.5"}, {2, "1.5"}}},
                           {Command::Rotate, {{0, "15"}, {1, "25"}, {2, "35"}}},
                           {Command::ShearXY, {{0, "0.3"}, {1, "0.2"}}},
                           {Command::ShearYZ, {{0, "-0.4"}, {1, "0.1"}}},
                           {Command::ShearXZ, {{0, "0.25"}, {1, "-0.3"}}},
                           {Command::AScale, {{0, "1"}, {1, "-2"}, {2, "1"}, {3, "1.7"}}},
                           {Command::ARotate, {{0, "0"}, {1, "1"}, {2, "1"}, {3, "-50"}}},
                           {Command::Matrix, {{1, "0.2"}, {9, "7"}, {10, "-8"}, {11, "9"}}}})},
    };
    // Random products of the nine commands, each made so that it stays well-conditioned.
    std::mt19937_64 random(20240909);
    // The fixed seed above keeps the draws repeatable, and the index in the name tells which
    // product failed. Lengths cycle from 1 to 5 commands: n = 7 gives 1 + 7 % 5 = 3.
    for (int n = 0; n < 300; ++n) {
        State s;
        s.CurrentMatrix = kIdentity;
        const int steps = 1 + n % 5;
        for (int k = 0; k < steps; ++k) testing::RunRandomCommand(s, random);
        cases.push_back({"random product " + std::to_string(n), s.CurrentMatrix});
    }
    return cases;
}

// Largest absolute element of the linear part, the scale the error of a product is measured in.
double Norm(const Matrix& m) {
    // fmax returns its other argument when one is NaN, so a NaN element would be passed over here
    // rather than spread into the result. Row 3 is left out because a translation can be large
    // without making the matrix harder to invert.
    double n = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) n = std::fmax(n, std::fabs(m[i][j]));
    return n;
}

// The condition number in the max norm, for telling the random products apart.
double Condition(const Matrix& m, const Matrix& inverse) { return 3 * Norm(m) * 3 * Norm(inverse); }

TEST(Invert, TimesTheMatrixIsTheIdentity) {
    for (const Named& c : Invertible()) {
        Matrix inverse{};
        // Inverting is required of the whole list. The condition check further down only excuses a
        // matrix from the accuracy bound, not from this.
        ASSERT_TRUE(InverseOf(c.m, inverse)) << c.name;
        // Column 3 is compared without tolerance: the inverse of an affine matrix is affine, and
        // these four values must be exact rather than nearly so.
        EXPECT_EQ(inverse[0][3], 0) << c.name;
        EXPECT_EQ(inverse[1][3], 0) << c.name;
        EXPECT_EQ(inverse[2][3], 0) << c.name;
        EXPECT_EQ(inverse[3][3], 1) << c.name;
        // For diag(1e200, 1e-200, 1) the estimate is 9 · 1e200 · 1e200, which overflows to
        // infinity and so skips the product check. A uniform scale by 1e150 gives 9 · 1e150 ·
        // 1e-150 = 9 and is checked in full.
        if (Condition(c.m, inverse) > 1e3) continue;  // not well-conditioned: the bound does not apply
        const Matrix p = Product(c.m, inverse);
        // The floor of 1 keeps the bound above zero for a matrix without translation. For the
        // translation case the sum is 1 + 2.5 + 1e6, so row 3 may be off by about 1e-8, while rows
        // 0 to 2 must still agree within 1e-14.
        const double translationScale =
            std::fmax(1, std::fabs(c.m[3][0]) + std::fabs(c.m[3][1]) + std::fabs(c.m[3][2]));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Row 3 of the product is t · L⁻¹ + t', a cancellation of terms as large as t.
                const double bound = i == 3 ? 1e-14 * translationScale * Norm(inverse) : 1e-14;
                EXPECT_NEAR(p[i][j], kIdentity[i][j], bound) << c.name << " (" << i << ", " << j << ")";
            }
    }
}

TEST(Invert, TwiceGivesBackTheMatrix) {
    for (const Named& c : Invertible()) {
        Matrix inverse{}, back{};
        ASSERT_TRUE(InverseOf(c.m, inverse)) << c.name;
        ASSERT_TRUE(InverseOf(inverse, back)) << c.name;
        if (Condition(c.m, inverse) > 1e3) continue;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Relative to the row's size: zeros of the matrix come back as zeros within it.
                double rowScale = 0;
                // A fixed tolerance would be meaningless across these scales. With a uniform scale
                // of 1e-150 the bound becomes 1e-163, where an absolute 1e-13 would accept
                // anything near zero.
                for (int k = 0; k < 3; ++k) rowScale = std::fmax(rowScale, std::fabs(c.m[i][k]));
                // Row 3 may hold no translation at all, which would leave its scale at 0. The
                // linear part supplies a size then, since the translation passes through it in
                // both inversions.
                if (i == 3) rowScale = std::fmax(rowScale, Norm(c.m));
                EXPECT_NEAR(back[i][j], c.m[i][j], 1e-13 * rowScale) << c.name << " (" << i << ", " << j << ")";
            }
    }
}

TEST(Invert, ExactCasesAreExact) {
    Matrix inverse{};
    // The expected values are written as the same divisions, so the comparison can demand
    // equality: each diagonal element must be the correctly rounded reciprocal, even with factors
    // 400 orders of magnitude apart.
    ASSERT_TRUE(InverseOf(Diagonal(1e200, 1e-200, 4), inverse));
    Matrix expected = Diagonal(1 / 1e200, 1 / 1e-200, 0.25);
    EXPECT_EQ(inverse, expected);

    Matrix translation = kIdentity;
    translation[3] = {1, -2, 3, 1};
    ASSERT_TRUE(InverseOf(translation, inverse));
    expected = kIdentity;
    expected[3] = {-1, 2, -3, 1};
    EXPECT_EQ(inverse, expected);

    // A mirror's inverse is itself, with no -0 anywhere.
    ASSERT_TRUE(InverseOf(Diagonal(-1, 1, -1), inverse));
    EXPECT_EQ(inverse, Diagonal(-1, 1, -1));
    // The comparison above cannot see this, because -0 == 0 is true. The sign bit has to be tested
    // on its own.
    for (const auto& row : inverse)
        for (double x : row) EXPECT_FALSE(x == 0 && std::signbit(x));
    ASSERT_TRUE(InverseOf(kIdentity, inverse));
    for (const auto& row : inverse)
        for (double x : row) EXPECT_FALSE(x == 0 && std::signbit(x));
}

// Matrices with no finite inverse, each refused.
std::vector<Named> Singular() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Matrix withNan = General();
    withNan[1][2] = nan;
    Matrix withInfiniteTranslation = kIdentity;
    withInfiniteTranslation[3][1] = inf;
    Matrix rank2 = General();
    // Row 2 becomes a combination of rows 0 and 1, with no zero row or column to give it away. Its
    // first element is 0.31 - 2 · 4.4 = -8.49.
    for (int j = 0; j < 3; ++j) rank2[2][j] = rank2[0][j] - 2 * rank2[1][j];
    Matrix rank1 = kIdentity;
    // The rows are 1, -2 and 0.5 times (1, 2, 3), so elimination has nothing left after the first
    // pivot.
    rank1[0] = {1, 2, 3, 0}, rank1[1] = {-2, -4, -6, 0}, rank1[2] = {0.5, 1, 1.5, 0};
    Matrix overflowingTranslation = Diagonal(1e-200, 1, 1);
    overflowingTranslation[3][0] = 1e200;  // -t · L⁻¹ = -1e400
    return {
        {"zero", Diagonal(0, 0, 0)},
        {"scale 0 in one axis", Diagonal(1, 0, 1)},
        {"rank 2", rank2},
        {"rank 1", rank1},
        // Singular but for rounding: a zero scale between two rotations.
        {"rotated zero scale", Made({{Command::Rotate, {{0, "30"}, {1, "40"}, {2, "50"}}},
                                     {Command::Scale, {{1, "0"}}},
                                     {Command::Rotate, {{0, "-20"}, {1, "70"}, {2, "10"}}}})},
        {"rotated zero axis scale", Made({{Command::ARotate, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "40"}}},
                                          {Command::AScale, {{0, "3"}, {1, "-1"}, {2, "2"}, {3, "0"}}}})},
        {"NaN", withNan},
        {"infinite translation", withInfiniteTranslation},
        {"overflowing inverse", Diagonal(1e-310, 1, 1)},
        {"overflowing translation", overflowingTranslation},
    };
}

TEST(Invert, WithoutFiniteInverseIsRefusedAndChangesNothing) {
    for (const Named& c : Singular()) {
        // The output starts with recognisable content, so a refusal that had already written part
        // of a result would show in the comparison below.
        Matrix inverse = General();
        EXPECT_FALSE(InverseOf(c.m, inverse)) << c.name;
        EXPECT_EQ(inverse, General()) << c.name;

        // Through the command: matrix, counters and the undo ring as they were.
        State s;
        StepHistory h;
        s.CurrentMatrix = kIdentity;
        ClearMatrix(s, h);
        UndoAdd(s);
        s.CurrentMatrix = c.m;
        UndoAdd(s);
        ASSERT_TRUE(UndoRestore(s));  // one redo level, which a change would drop
        const State before = s;
        EXPECT_FALSE(InvertMatrix(s, h)) << c.name;
        // Bytes are compared instead of elements because a NaN is not equal to itself, and because
        // == would overlook a zero that changed its sign.
        EXPECT_EQ(std::memcmp(&s.CurrentMatrix, &before.CurrentMatrix, sizeof s.CurrentMatrix), 0) << c.name;
        EXPECT_EQ(s.UndoOff, before.UndoOff) << c.name;
        EXPECT_EQ(s.UndoPtr, before.UndoPtr) << c.name;
        EXPECT_EQ(s.RedoMax, before.RedoMax) << c.name;
        EXPECT_EQ(std::memcmp(&s.UndoBuffer, &before.UndoBuffer, sizeof s.UndoBuffer), 0) << c.name;
    }
}

// Whether a matrix inverts follows its condition measure, whatever its scale or shear.
TEST(Invert, RefusesByTheConditionMeasure) {
    // The two rows differ by eps in one element, so the determinant is eps and the inverse has
    // elements near 1 / eps. The cases with 1e-10 and 1e-13 put the limit for refusal between
    // measures of 4e10 and 4e13.
    const auto nearlyEqualRows = [](double eps) {
        Matrix m = kIdentity;
        m[0] = {1, 1, 0, 0}, m[1] = {1, 1 + eps, 0, 0};
        return m;  // measure about 4 / eps
    };
    Matrix shear = kIdentity;
    shear[1][0] = 1e20;  // the inverse is the opposite shear, exactly
    Matrix scaledNearlyEqualRows = nearlyEqualRows(1e-10);
    // Scaling must not change the verdict. The determinant would be about 1e-10 · 1e-600, far
    // below the smallest double, so a test on its size would refuse this matrix. Column 3 is left
    // alone to keep the matrix affine.
    for (auto& row : scaledNearlyEqualRows)
        for (int j = 0; j < 3; ++j) row[j] *= 1e-200;
    // A scale by about 1e-15 between rotations: the inverse has two rows that agree but for
    // their smallest parts, where elimination meets an exact zero pivot.
    const Matrix flattened = {{{-1.4461662369241736e-15, -1.5778576002614788e-15, 1.1680360481908797e-15, 0},
                               {-0.1178338110179406, -0.8742810330626325, 0.63822515413572178, 0},
                               {1.209220903301373, 0.485420101795276, -0.35435667431055151, 0},
                               {0, 0, 0, 1}}};
    const struct {
        const char* name;
        Matrix m;
        bool inverts;
    } cases[] = {
        {"measure 4e10", nearlyEqualRows(1e-10), true},
        {"measure 4e10 at scale 1e-200", scaledNearlyEqualRows, true},
        {"measure 4e13", nearlyEqualRows(1e-13), false},
        {"shear by 1e20", shear, true},
        {"diag(1, 1, 1e-13)", Diagonal(1, 1, 1e-13), true},
        {"flattened between rotations", flattened, true},
    };
    for (const auto& c : cases) {
        // Only the verdicts count here, not the accuracy. An accepted matrix must also have an
        // inverse that is itself accepted, or inverting twice could get stuck halfway.
        Matrix inverse{}, back{};
        EXPECT_EQ(InverseOf(c.m, inverse), c.inverts) << c.name;
        if (c.inverts) {
            EXPECT_TRUE(InverseOf(inverse, back)) << c.name;
        }
    }
}

// Random matrices of three kinds, near-singular ones among them: random elements; random
// elements with one row nearly a combination of the other two; random products of the nine
// commands, some with a scale by a factor down to 1e-18 after the first step.
Matrix RandomForInvert(std::mt19937_64& random, int n) {
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    Matrix m = kIdentity;
    switch (n % 4) {
        case 0:
            // The power of ten is drawn separately from the factor, so magnitudes spread evenly
            // over the decades from 1e-3 to 1e3. Row 3 is filled too, which gives a random
            // translation, while column 3 stays as in the identity.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j) m[i][j] = uniform(-1, 1) * std::pow(10.0, uniform(-3, 3));
            return m;
        case 1: {
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j) m[i][j] = uniform(-1, 1);
            // eps runs from 1 down to 1e-18. Near the lower end the last term is lost in rounding
            // against elements of ordinary size, which leaves row 2 dependent on the other two but
            // for rounding.
            const double f = uniform(-2, 2), g = uniform(-2, 2), eps = std::pow(10.0, -uniform(0, 18));
            for (int j = 0; j < 3; ++j) m[2][j] = f * m[0][j] + g * m[1][j] + eps * uniform(-1, 1);
            return m;
        }
        default: {
            State s;
            s.CurrentMatrix = kIdentity;
            // Takes 1 to 7 commands. For n = 7, n % 4 is 3 and the length is 1 + 7 % 7 = 1, so the
            // extra scale follows the only command. For n = 3 three more commands come after it
            // and mix the flattened axis into the others.
            for (int k = 0; k < 1 + n % 7; ++k) {
                testing::RunRandomCommand(s, random);
                if (n % 4 == 3 && k == 0) {
                    char factor[32];
                    // to_chars writes no terminating zero, so the string below is built from the
                    // range up to the returned end. Two decimals in exponent form, such as
                    // 4.57e-11, fit easily in the buffer.
                    char* const end = std::to_chars(factor, factor + sizeof factor, std::pow(10.0, -uniform(0, 18)),
                                                    std::chars_format::scientific, 2)
                                          .ptr;
                    RunTyped(s, Command::Scale, {{static_cast<int>(random() % 3), std::string(factor, end)}});
                }
            }
            return s.CurrentMatrix;
        }
    }
}

TEST(Invert, WhatInvertsInvertsBack) {
    std::mt19937_64 random(57);
    int inverted = 0, refused = 0;
    // The four values of n % 4 get 25000 matrices each, so the command products make up half of
    // the run. A refusal is a valid outcome here; what fails the test is an accepted matrix whose
    // inverse is refused.
    for (int n = 0; n < 100000; ++n) {
        const Matrix m = RandomForInvert(random, n);
        Matrix inverse{}, back{};
        if (!InverseOf(m, inverse)) {
            ++refused;
            continue;
        }
        ++inverted;
        ASSERT_TRUE(InverseOf(inverse, back)) << "matrix " << n;
    }
    // Both outcomes occur, so the loop tests what it means to.
    EXPECT_GT(inverted, 0);
    EXPECT_GT(refused, 0);
}

// Inverting must behave like any other change: it adds one level that undo and redo can cross in
// both directions, and it drops the redo levels that were there before, hence RedoMax of 0.
TEST(Invert, IsOneUndoLevel) {
    State s = testing::WithHistory();  // General(), with undo and redo levels
    StepHistory h;
    ASSERT_TRUE(InvertMatrix(s, h));
    Matrix inverse{};
    ASSERT_TRUE(InverseOf(General(), inverse));
    EXPECT_EQ(s.CurrentMatrix, inverse);
    EXPECT_EQ(s.UndoOff, 2);
    EXPECT_EQ(s.RedoMax, 0);
    ASSERT_TRUE(UndoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, General());
    ASSERT_TRUE(RedoRestore(s));
    EXPECT_EQ(s.CurrentMatrix, inverse);
}

}  // namespace
}  // namespace kestrane
