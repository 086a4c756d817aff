/*
 * Pins down how finely a pasted matrix was printed, given as the unit of its finest digit, from
 * single numbers up to whole texts. LastDigitUnit judges one number, MatrixTextPrecision and
 * PastedPrecision judge texts of twelve, and the reader of an export form hands the same measure
 * on in its reading. For a whole text the unit counts only from the fourth decimal on: 0.8000
 * gives 1e-4, while 6.255, printed to 1e-3, gives 0, which here means no precision is claimed. The
 * tables share no state, so their order does not matter.
 */
#include "text/printed_precision.h"

#include <gtest/gtest.h>

#include <string>

#include "text/form_readers.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

// The unit is a power of ten and so not zero for the numbers listed, which leaves 0 free to mark a
// text that must be refused.
struct UnitCase {
    const char* number;
    double unit;  // 0 for a text of no number's shape
};

class LastDigitUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(LastDigitUnits, CountByTheLastDigit) {
    const std::optional<double> unit = LastDigitUnit(GetParam().number);
    if (GetParam().unit == 0) {
        EXPECT_FALSE(unit.has_value()) << GetParam().number;
    } else {
        // ASSERT leaves the test at once, because reading an empty optional on the next line would
        // be undefined. The comparison there is exact: the unit must be the very double that the
        // literal in the table names.
        ASSERT_TRUE(unit.has_value()) << GetParam().number;
        EXPECT_EQ(*unit, GetParam().unit) << GetParam().number;
    }
}

// The exponent minus the count of decimals gives the power of ten: "1.5e-7" has one decimal, so -7
// - 1 = -8 and the unit is 1e-8; "1.7976931348623157e+308" has sixteen, so 308 - 16 = 292.
// Trailing zeros count as printed digits, so "0.500000" gives 1e-6 and not 0.1. A leading space, a
// sign and a bare final point are accepted, a hexadecimal number is not.
INSTANTIATE_TEST_SUITE_P(Numbers, LastDigitUnits,
                         ::testing::Values(UnitCase{" 0.779422863405", 1e-12}, UnitCase{"0.707107", 1e-6},
                                           UnitCase{"-0.7071", 1e-4}, UnitCase{"1.5e-7", 1e-8},
                                           UnitCase{"1.5E-07", 1e-8}, UnitCase{"6.123234e-17", 1e-23},
                                           UnitCase{"0.500000", 1e-6}, UnitCase{"12", 1}, UnitCase{"12.", 1},
                                           UnitCase{"-0.", 1}, UnitCase{".5", 0.1}, UnitCase{"+2e3", 1000},
                                           UnitCase{"1e+20", 1e20}, UnitCase{" 1.7976931348623157e+308", 1e292},
                                           // no number's shape
                                           UnitCase{"", 0}, UnitCase{"-", 0}, UnitCase{".", 0}, UnitCase{"1e", 0},
                                           UnitCase{"1/3", 0}, UnitCase{"pi", 0}, UnitCase{"1.2.3", 0},
                                           UnitCase{"0x1p3", 0}));

// A precision of 0 covers both a matrix printed too coarsely and a text that is not one plain
// matrix; the caller cannot tell the two apart.
struct TextCase {
    const char* text;
    double precision;
};

class MatrixTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(MatrixTexts, CarryTheirFinestDigit) { EXPECT_EQ(MatrixTextPrecision(GetParam().text), GetParam().precision); }

INSTANTIATE_TEST_SUITE_P(
    Texts, MatrixTexts,
    ::testing::Values(
        // Copy's own text: its finest digit stands for all twelve
        TextCase{"matrix < 0.779422863405, 0.45, 0,-0.5, 0.866025403784, 0, 0, 0, 1, 1, 2, 3>", 1e-12},
        TextCase{"matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>", 1e-6},
        TextCase{"\xEF\xBB\xBF  matrix\n<0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0>\n", 1e-4},
        TextCase{"matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 1.5e-7, 0, 0>", 1e-8},
        // all whole, or all coarser than the fourth decimal: none
        TextCase{"matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>", 0},
        TextCase{"matrix < 0.8, 0.6, 0, 0.6,-0.8, 0, 0, 0, 2.5, 4.5,-5, 6.25>", 0},
        TextCase{"matrix < 0.8, 0.6, 0, 0.6,-0.8, 0, 0, 0, 2.5, 4.5,-5, 6.255>", 0},
        TextCase{"matrix < 0.8000, 0.6, 0, 0.6,-0.8, 0, 0, 0, 2.5, 4.5,-5, 6.25>", 1e-4},
        TextCase{"matrix <1., 0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0.>", 0},
        // statements, or a matrix among them or with an expression: none
        TextCase{"rotate <0, 0, 45.5>", 0}, TextCase{"matrix <0.5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0> translate x", 0},
        TextCase{"scale 2 matrix <0.5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>", 0},
        TextCase{"matrix <1/3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.5>", 0},
        TextCase{"matrix <0.5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0>", 0},
        TextCase{"matrix <0.5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0>", 0}));

TEST(PastedPrecision, ReadsThePiecesPasteCuts) {
    EXPECT_EQ(PastedPrecision("matrix < 0.779422863405, 0.45, 0,-0.5, 0.866025403784, 0, 0, 0, 1, 1, 2, 3>"), 1e-12);
    // Words after the closing bracket do not spoil the result here, whereas a further statement
    // after the matrix is among the cases MatrixTexts expects to give 0.
    EXPECT_EQ(PastedPrecision("matrix <0.7071,0.7071,0,-0.7071,0.7071,0,0,0,1,0,0,0> and more"), 1e-4);
    EXPECT_EQ(PastedPrecision("matrix <1,2,3,4,5,6,7,8,9,10,11,12>"), 0);
    EXPECT_EQ(PastedPrecision("matrix < 0.8, 0.6, 0, 0.6,-0.8, 0, 0, 0, 2.5, 4.5,-5, 6.25>"), 0);
    // a piece that is no plain number (StoD reads it anyway): none
    EXPECT_EQ(PastedPrecision("matrix <0.12345x,0,0,0,1,0,0,0,1,0,0,0>"), 0);
    EXPECT_EQ(PastedPrecision("matrix <0.5,0,0>"), 0);
}

// Each form carries the precision of the twelve numbers of its affine part.
TEST(FormPrecision, EachFormTheFinestDigitOfItsMatrix) {
    // The text follows each form's own layout, so the position of the affine twelve differs from
    // form to form. A new row needs a form name that FindExportForm knows, because its result is
    // dereferenced at once.
    const struct {
        const char* form;
        const char* text;
        double precision;
    } cases[] = {
        {"numpy",
         "array([[ 0.866025, -0.5     ,  0.      ,  1.      ],\n"
         "       [ 0.5     ,  0.866025,  0.      ,  2.      ],\n"
         "       [ 0.      ,  0.      ,  1.      ,  3.      ],\n"
         "       [ 0.      ,  0.      ,  0.      ,  1.      ]])",
         1e-6},
        {"numpy", "[[1. 0. 0. 0.]\n [0. 1. 0. 0.]\n [0. 0. 1. 0.]\n [0. 0. 0. 1.]]", 0},
        {"blender",
         "<Matrix 4x4 (0.8660, -0.5000, 0.0000, 1.0000)\n (0.5000, 0.8660, 0.0000, 2.0000)\n"
         " (0.0000, 0.0000, 1.0000, 3.0000)\n (0.0000, 0.0000, 0.0000, 1.0000)>",
         1e-4},
        // the fourth column's 0 0 0 1 counts for nothing, however it is printed
        {"openscad", "[[0.5, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0.000000000, 0, 0, 1.000000000]]", 0},
        {"openscad", "[[0.12345, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0.000000000, 0, 0, 1.000000000]]", 1e-5},
        {"threejs", "new THREE.Matrix4().set(1, 0, 0, 0.2500, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)", 1e-4},
        // digits coarser than the fourth decimal: taken as written
        {"threejs", "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.125, 2, 3, 1]", 0},
        {"css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.5, 0, 0, 1)", 0},
        {"css", "matrix(0.707107, 0.707107, -0.707107, 0.707107, 10, 20)", 1e-6},
        {"rows", "1 0 0 0  0 1 0 0  0 0 1 0  1.5e-7 0 0 1", 1e-8},
        {"gltf", "{\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.51234, 0, 0, 1]}", 1e-5},
        // a node's parts: what a quaternion's digits leave open in the matrix, times the scale
        {"gltf", "{\"translation\": [1, 2, 3], \"rotation\": [0, 0, 0.258819, 0.965926], \"scale\": [2, 2, 2]}",
         4e-6 * 2},
        {"gltf", "{\"translation\": [1, 2, 3.2500]}", 1e-4},
        {"gltf", "{\"translation\": [1, 2, 3.25]}", 0},
        {"statements", "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0>", 1e-4},
        {"statements", "rotate <0, 0, 45.5>", 0},
    };
    for (const auto& c : cases) {
        const FormReading reading = FindExportForm(c.form)->read(c.text);
        // The streamed message is evaluated only on failure, so the error is dereferenced only for
        // a reading that is not ok. A failure here also ends the loop, and the later rows are not
        // tried.
        ASSERT_TRUE(reading.ok()) << c.text << ": " << ErrorText(*reading.error);
        // Compared to within a few last places, since one expectation is a product: quaternion
        // digits of 1e-6 count fourfold, 4e-6, and the scale of 2 makes that 8e-6.
        EXPECT_DOUBLE_EQ(reading.precision, c.precision) << c.form << ": " << c.text;
    }
}

}  // namespace
}  // namespace kestrane
