// The named transformations of the ray tracer's standard include file, against the
// matrices their definitions give, worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "matrix_helpers.h"
#include "scene/statement_reader.h"
#include "text/matrix_text.h"

namespace kestrane {
namespace {

using testing::Bits;

Matrix Linear(testing::Point a, testing::Point b, testing::Point c, testing::Point d = {0, 0, 0}) {
    return {{{a[0], a[1], a[2], 0}, {b[0], b[1], b[2], 0}, {c[0], c[1], c[2], 0}, {d[0], d[1], d[2], 1}}};
}

Matrix Step(const std::string& text) {
    const StatementReading reading = ReadStatements(text);
    EXPECT_TRUE(reading.ok()) << text << ": " << (reading.ok() ? "" : ErrorText(*reading.error));
    return reading.step;
}

struct NamedCase {
    const char* text;
    Matrix expected;
    double tolerance;  // 0: exactly these values
};

void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.text; }

class NamedTransformations : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedTransformations, AreTheirDefinitions) {
    const Matrix m = Step(GetParam().text);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (GetParam().tolerance == 0) {
                EXPECT_EQ(m[i][j], GetParam().expected[i][j]) << "(" << i << j << ")\n" << MatrixText(m);
            } else {
                EXPECT_NEAR(m[i][j], GetParam().expected[i][j], GetParam().tolerance) << "(" << i << j << ")\n"
                                                                                      << MatrixText(m);
            }
        }
}

// Axis_Rotate_Trans(<1, 1, 0>, 30): the axis a = (1, 1, 0)/√2, c = cos 30° = √3/2,
// s = sin 30° = 1/2; the rows are x, y and z turned: (a_i a_j (1 − c) + c δ_ij ± a_k s).
const double kC = std::sqrt(3.0) / 2, kS = 0.5, kHalfT = (1 - kC) / 2, kSA = kS / std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Definitions, NamedTransformations,
    ::testing::Values(
        NamedCase{"Shear_Trans(<1, 2, 3>, <4, 5, 6>, <7, 8, 9>)", Linear({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), 0},
        // floats and 2-component vectors promoted as anywhere a vector is wanted, where the
        // definition takes no component of them (Shear_Trans and Matrix_Trans take each's .x,
        // .y and .z: refused there)
        NamedCase{"Rotate_Around_Trans(90*z, <1, 0>)", Linear({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, -1, 0}), 1e-15},
        NamedCase{"Point_At_Trans(<0, 3>)", Linear({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0},
        NamedCase{"Matrix_Trans(x, y, z, <10, 11, 12>)", Linear({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 11, 12}), 0},
        NamedCase{"Axis_Rotate_Trans(<1, 1, 0>, 30)",
                  Linear({kHalfT + kC, kHalfT, -kSA}, {kHalfT, kHalfT + kC, kSA}, {kSA, -kSA, kC}), 1e-15},
        // the axis is normalized first; about z by 90°, x turns to y as rotate turns it
        NamedCase{"Axis_Rotate_Trans(<0, 0, 7>, 90)", Linear({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), 1e-15},
        NamedCase{"Axis_Rotate_Trans(-x, 90)", Linear({1, 0, 0}, {0, 0, -1}, {0, 1, 0}), 1e-15},
        // the point P stays where it is: translate -P rotate R translate P
        NamedCase{"Rotate_Around_Trans(<0, 0, 90>, <1, 0, 0>)", Linear({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, -1, 0}),
                  1e-15},
        // Point_At_Trans along each axis: Y = the axis, X ⊥ Y from vcross(Y, e), Z = vcross(X, Y)
        NamedCase{"Point_At_Trans(y)", Linear({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0},
        NamedCase{"Point_At_Trans(<0, 3, 0>)", Linear({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0},
        NamedCase{"Point_At_Trans(-y)", Linear({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), 0},
        NamedCase{"Point_At_Trans(x)", Linear({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), 0},
        NamedCase{"Point_At_Trans(-x)", Linear({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), 0},
        NamedCase{"Point_At_Trans(z)", Linear({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}), 0},
        NamedCase{"Point_At_Trans(-z)", Linear({1, 0, 0}, {0, 0, -1}, {0, 1, 0}), 0},
        // the smallest component picks e: here z, so X = vcross(Y, z) normalized
        NamedCase{"Point_At_Trans(<3, 4, 0>)", Linear({0.8, -0.6, 0}, {0.6, 0.8, 0}, {0, 0, 1}), 1e-16},
        // Axial_Scale_Trans scales along the axis only: I + (AMOUNT − 1) a aᵀ
        NamedCase{"Axial_Scale_Trans(y, 3)", Linear({1, 0, 0}, {0, 3, 0}, {0, 0, 1}), 0},
        NamedCase{"Axial_Scale_Trans(x, 3)", Linear({3, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1e-15},
        NamedCase{"Axial_Scale_Trans(<1, 1, 0>, 2)", Linear({1.5, 0.5, 0}, {0.5, 1.5, 0}, {0, 0, 1}), 1e-15},
        // Reorient_Trans(x, y): X1 = x, X2 = y, Yn = z, Z1 = vcross(x, z) = -y, Z2 = vcross(y, z) = x
        NamedCase{"Reorient_Trans(x, y)", Linear({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), 0},
        NamedCase{"Reorient_Trans(z, x)", Linear({0, 0, -1}, {0, 1, 0}, {1, 0, 0}), 0},
        // parallel axes: the identity (the two normalize to the same bits)
        NamedCase{"Reorient_Trans(<1, 2, 3>, <2, 4, 6>)", Linear({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0},
        // opposite axes: half a turn about the perpendicular of X2 (for -x, vcross(-x, z) = y)
        NamedCase{"Reorient_Trans(x, -x)", Linear({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), 1e-15},
        // for -y, e = z and vcross(-y, z) = -x
        NamedCase{"Reorient_Trans(y, -y)", Linear({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), 1e-15},
        // for -z, e = y and vcross(-z, y) = x
        NamedCase{"Reorient_Trans(<0, 0, 2>, -z)", Linear({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), 1e-15}));

// Where a definition composes statements, it composes them with the engine's products,
// bit for bit, and a named transformation stands wherever a transform may.
TEST(NamedTransformationSteps, ComposeAsTheirStatements) {
    const struct {
        const char* named;
        const char* statements;
    } cases[] = {
        {"Rotate_Around_Trans(<10, 20, 30>, <1, -2, 3>)",
         "transform { translate -<1, -2, 3> rotate <10, 20, 30> translate <1, -2, 3> }"},
        {"scale 2 Shear_Trans(<1, 2, 3>, <4, 5, 6>, <7, 8, 10>)",
         "scale 2 matrix <1, 2, 3, 4, 5, 6, 7, 8, 10, 0, 0, 0>"},
        {"scale 2 Matrix_Trans(<1, 2, 3>, <4, 5, 6>, <7, 8, 10>, <1, 1, 1>)",
         "scale 2 matrix <1, 2, 3, 4, 5, 6, 7, 8, 10, 1, 1, 1>"},
        {"Axial_Scale_Trans(<1, 2, 2>, 3)",
         "transform { transform { Point_At_Trans(<1, 2, 2>) inverse } scale <1, 3, 1> Point_At_Trans(<1, 2, 2>) }"},
        {"translate 1 transform { Point_At_Trans(<1, 2, 3>) inverse }",
         "#declare P = Point_At_Trans(<1, 2, 3>) translate 1 transform { P inverse }"},
        {"transform Reorient_Trans(x, <1, 1, 1>) scale 3", "Reorient_Trans(x, <1, 1, 1>) scale 3"},
    };
    for (const auto& c : cases) {
        const Matrix named = Step(c.named), statements = Step(c.statements);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(Bits(named[i][j]), Bits(statements[i][j])) << c.named << " (" << i << j << ")";
    }
}

// Reorient_Trans turns its first axis onto its second, and Point_At_Trans turns y onto its
// axis, for axes along no coordinate axis.
TEST(NamedTransformationSteps, TurnAxesOntoAxes) {
    const testing::Point axes[] = {{1, 2, 3}, {-2, 1, 0.5}, {0, -1, 1e-3}, {5, 5, 5}, {-1, -1, 0}};
    const auto unit = [](testing::Point p) {
        const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        return testing::Point{p[0] / l, p[1] / l, p[2] / l};
    };
    const auto text = [](testing::Point p) {
        return "<" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ">";
    };
    for (const auto& a : axes) {
        const testing::Point pointed = testing::Transform(Step("Point_At_Trans(" + text(a) + ")"), {0, 1, 0});
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pointed[k], unit(a)[k], 1e-6) << text(a);
        for (const auto& b : axes) {
            const testing::Point turned =
                testing::Transform(Step("Reorient_Trans(" + text(a) + ", " + text(b) + ")"), unit(a));
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(turned[k], unit(b)[k], 1e-6) << text(a) << " onto " << text(b);
        }
    }
}

}  // namespace
}  // namespace kestrane
