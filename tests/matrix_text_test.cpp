/*
 * Checks the text form of a matrix in both directions: ElementText and MatrixText write it,
 * ReadMatrixText and StoD read it back. The text carries twelve elements, the first three columns
 * row by row, so elements 9 to 11 are the translation. Writing truncates decimals and switches to
 * exponent form for large values, so some elements return changed and the expectations spell out
 * which. Reading is lenient about what stands between the numbers but strict about the leading
 * word, the brackets and the number of commas.
 */
#include "text/matrix_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "matrix_helpers.h"
#include "text/stod.h"

namespace kestrane {
namespace {

struct ElementCase {
    double value;
    // The first character is part of the expectation: a blank for values that are not negative,
    // otherwise the minus sign.
    const char* text;
};

class ElementTexts : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ElementTexts, TruncatesAfterTwelveDecimals) { EXPECT_EQ(ElementText(GetParam().value), GetParam().text); }

// Decimals are cut, not rounded: 2/3 ends in 6, and -1e-13 keeps its sign as "-0" while -0.0 does
// not. The product with 10^12 decides the last digit. For 2.05 it rounds to just below
// 2050000000000 and is cut to 2049999999999, while for 2.3 it rounds to exactly 2300000000000.
// Exponent form starts at 1e15; 999999999999999 is still written out.
INSTANTIATE_TEST_SUITE_P(
    Values, ElementTexts,
    ::testing::Values(ElementCase{1, " 1"}, ElementCase{10, " 10"}, ElementCase{1000, " 1000"},
                      ElementCase{2.5, " 2.5"}, ElementCase{-0.5, "-0.5"}, ElementCase{0, " 0"},
                      ElementCase{-0.0, " 0"}, ElementCase{1.0 / 3, " 0.333333333333"},
                      ElementCase{2.0 / 3, " 0.666666666666"}, ElementCase{1e-13, " 0"}, ElementCase{-1e-13, "-0"},
                      ElementCase{2.3, " 2.3"}, ElementCase{-2.05, "-2.049999999999"}, ElementCase{0.3, " 0.3"},
                      ElementCase{1.61554457443259e-15, " 0"},
                      // past 2^53 the product's rounding noise shows no invented decimals
                      ElementCase{999999999999999, " 999999999999999"}, ElementCase{5e14, " 500000000000000"},
                      ElementCase{-123456789.125, "-123456789.125"}, ElementCase{12345.678, " 12345.678"},
                      ElementCase{1e15, " 1e+15"}, ElementCase{1.5e20, " 1.5e+20"}, ElementCase{-2.5e16, "-2.5e+16"},
                      ElementCase{std::numeric_limits<double>::max(), " 1.7976931348623157e+308"}));

// Scaled by 10^12 the magnitude passes 2^53: the text keeps the digits the product
// holds and reads back as the same element.
TEST(ElementText, BeyondExactProducts) {
    // 2^53 is about 9.007e15, so elements from about 9007.2 upwards are affected; the second value
    // sits right at that edge. The length limit allows a sign or blank, 17 digits and a decimal
    // point, which rules out a tail of meaningless decimals.
    for (double x : {123456789012345.6, 9007.199254740993, 98765.4321, -31415926535.897932, 999999999999999.9}) {
        const std::string text = ElementText(x);
        EXPECT_NEAR(StoD(text), x, 4e-16 * std::fabs(x)) << text;
        EXPECT_LE(text.size(), 1 + 17 + 1u) << text;
    }
}

TEST(MatrixText, Identity) {
    const std::string text = MatrixText(kIdentity);
    EXPECT_EQ(text, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>");
    // Eight characters up to the bracket, twelve elements of two characters, eleven commas and the
    // closing bracket: 8 + 24 + 11 + 1 = 44.
    EXPECT_EQ(text.size(), 44u);
}

TEST(MatrixText, NegativeElementTakesTheBlankAfterTheComma) {
    Matrix m = kIdentity;
    // The final 1 belongs to column 3 and does not appear in the text.
    m[3] = {2.5, -0.5, 1000, 1};
    EXPECT_EQ(MatrixText(m), "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5,-0.5, 1000>");
}

// Large elements are written in exponent form: a correctly rounded reader gets them back
// exactly, StoD within a few units in the last place.
TEST(MatrixText, LargeElementsRoundTrip) {
    for (double x : {1e15, -1e15, 1.5e20, 123456789012345678.0, -9.87654321e200, 5e307,
                     std::numeric_limits<double>::max(), 1.000000000000001e15}) {
        const std::string text = ElementText(x);
        double exact = 0;
        // from_chars accepts no leading blank, so reading starts after the first character for
        // both signs, and the next line puts the sign back.
        std::from_chars(text.data() + 1, text.data() + text.size(), exact);
        EXPECT_EQ(text[0] == '-' ? -exact : exact, x) << text;
        const double back = StoD(text);
        // The allowance is four times the gap to the next larger double. At 1e15 that gap is
        // 0.125, so StoD may be off by 0.5.
        EXPECT_LE(std::fabs(back - x), 4 * (std::nextafter(std::fabs(x), INFINITY) - std::fabs(x)))
            << ElementText(x) << " read as " << back;
    }
}

struct ReadCase {
    // Also used as the test's name by the generator at the end of the list, so it must be unique
    // and made of letters, digits or underscores.
    const char* name;
    std::string text;
    MatrixElements elements;
};

class AcceptedTexts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AcceptedTexts, GiveAllTwelveElements) {
    const auto got = ReadMatrixText(GetParam().text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, GetParam().elements);
}

// Eleven commas separate the elements, and only then does a closing bracket end the text, so the
// one in "1>" is passed over. Later commas are dropped from the twelfth element, which turns
// "12,13" into 1213. An empty element counts as 0. Elements are compared exactly, so 0.3 is
// expected as StoD delivers it, one double above the nearest.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AcceptedTexts,
    ::testing::Values(
        ReadCase{"Identity", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        ReadCase{"NoBlanks", "matrix<1,2,3,4,5,6,7,8,9,10,11,12>", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        ReadCase{"SeveralLines",
                 "matrix <\n 1,\n 2,\r\n 3,\n4,5,6,\n7,8,9,\n10,11,\n12\n>",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        ReadCase{"AnythingBetweenWordAndBracket",
                 "matrix { whatever } <1,2,3,4,5,6,7,8,9,10,11,12> trailing",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        ReadCase{"EmptyElementsReadZero", "matrix <,,,,,,,,,,,>", {}},
        ReadCase{"ThirteenthRunsIntoTwelfth",
                 "matrix <1,2,3,4,5,6,7,8,9,10,11,12,13>",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1213}},
        ReadCase{"GreaterThanInsideEarlyElement",
                 "matrix <1>,2,3,4,5,6,7,8,9,10,11,12>",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        ReadCase{"ExponentsAndPlus",
                 "matrix <+1e2, -2.5E-1,3,4,5,6,7,8,9,10,11, 0.3>",
                 {100, -0.25, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0.30000000000000004}},
        ReadCase{"BracketRightAfterWord", "matrix<,,,,,,,,,,,7>", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text breaks one of the conditions for reading: the lower-case word at the very start, an
// opening bracket after it, eleven commas, a closing bracket after the last of them, and elements
// within the double range. The 400 nines exceed that range without an exponent.
TEST(ReadMatrixText, IgnoresTextsOfAnotherShape) {
    const std::string twelve = "<1,2,3,4,5,6,7,8,9,10,11,12>";
    for (const std::string& text :
         {std::string(), std::string("matrix"), std::string("matri"), " matrix " + twelve, "\nmatrix " + twelve,
          "Matrix " + twelve, "MATRIX" + twelve, std::string("matrix 1,2,3,4,5,6,7,8,9,10,11,12>"),
          std::string("matrix <1,2,3,4,5,6,7,8,9,10,11>"), std::string("matrix <1,2,3,4,5,6,7,8,9,10,11,12"),
          std::string("matrix <1,2,3,4,5,6,7,8,9,10>11>12>"), std::string("<matrix") + twelve,
          // an element beyond the double range
          std::string("matrix <1e400,2,3,4,5,6,7,8,9,10,11,12>"),
          std::string("matrix <1,2,3,4,5,6,7,8,9,10,11,-") + std::string(400, '9') + ">"}) {
        EXPECT_FALSE(ReadMatrixText(text).has_value()) << text;
    }
}

TEST(ReadMatrixText, CopyThenReadGivesTheWrittenElements) {
    Matrix m = kIdentity;
    m[0] = {2.3, -2.05, 1.0 / 3, 0};
    m[3] = {1.5e20, -0.5, 1000, 1};
    const auto got = ReadMatrixText(MatrixText(m));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ((*got)[0], 2.3);
    // The expected value goes through StoD as well, so the comparison is exact and isolates the
    // loss from truncation: -2.05 does not survive the trip, while 2.3 does.
    EXPECT_EQ((*got)[1], StoD("-2.049999999999"));
    EXPECT_EQ((*got)[2], StoD("0.333333333333"));
    // Doubles near 1.5e20 are 32768 apart, so this tolerates about three steps of error from StoD.
    EXPECT_NEAR((*got)[9], 1.5e20, 1e5);
    EXPECT_EQ((*got)[10], -0.5);
}

// A clipboard text of any size is read, in time linear in its length.
TEST(ReadMatrixText, LongTextsAreReadInLinearTime) {
    // About a million characters each: twelve elements with 90000 trailing blanks, and a complete
    // matrix followed by 1048576 commas. Work growing with the square of the blanks would take
    // around 8.1e9 steps for a single element and overrun the second allowed below.
    std::string longElements = "matrix <";
    for (int k = 0; k < 12; ++k) longElements += "1" + std::string(90000, ' ') + (k < 11 ? "," : ">");
    std::string longJunk = "matrix <1,2,3,4,5,6,7,8,9,10,11,12>" + std::string(1 << 20, ',');

    const auto start = std::chrono::steady_clock::now();
    const auto a = ReadMatrixText(longElements);
    const auto b = ReadMatrixText(longJunk);
    // The time is taken before the checks, so it covers the two reads alone. A steady clock is not
    // affected when the system time is set.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*a)[11], 1);
    EXPECT_EQ((*b)[11], 12);
    EXPECT_LT(elapsed, std::chrono::seconds(1));
}

}  // namespace
}  // namespace kestrane
