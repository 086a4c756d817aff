/*
 * Pins the exact characters that DisplayText, FullPrecisionText and CounterText give for chosen
 * numbers, comparing whole strings so that a changed space, digit or exponent fails. DisplayCase
 * pairs a value with its expected text and feeds both the parameterised table and the
 * full-precision loop. The last test alone touches process-wide state, the C locale.
 */
#include "text/display_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace kestrane {
namespace {

struct DisplayCase {
    double value;
    // For DisplayText this includes the sign position: 1 gives " 1" where -1 gives "-1".
    const char* text;
};

class DisplayTable : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTable, WritesTheShownText) { EXPECT_EQ(DisplayText(GetParam().value), GetParam().text); }

// The rows sit on both sides of each change of form: 999999999999999 keeps its digits but 1e15
// takes an exponent, and 0.00001 stays plain but 0.000001 becomes 1e-06. Rounding to 15
// significant digits comes first, so 999999999999999.9 shows as 1e+15.
INSTANTIATE_TEST_SUITE_P(
    Values, DisplayTable,
    ::testing::Values(DisplayCase{0, " 0"}, DisplayCase{-0.0, " 0"}, DisplayCase{1, " 1"}, DisplayCase{-1, "-1"},
                      DisplayCase{3, " 3"}, DisplayCase{-12, "-12"}, DisplayCase{999999999999999, " 999999999999999"},
                      DisplayCase{-999999999999999, "-999999999999999"}, DisplayCase{1e15, " 1e+15"},
                      DisplayCase{-2.5e20, "-2.5e+20"}, DisplayCase{2.5, " 2.5"}, DisplayCase{-0.5, "-0.5"},
                      DisplayCase{1.0 / 3, " 0.333333333333333"}, DisplayCase{0.30000000000000004, " 0.3"},
                      DisplayCase{0.4999999999999999, " 0.5"}, DisplayCase{12345.678, " 12345.678"},
                      DisplayCase{1.61554457443259e-15, " 1.61554457443259e-15"},
                      DisplayCase{-1.61554457443259e-15, "-1.61554457443259e-15"}, DisplayCase{0.0001, " 0.0001"},
                      DisplayCase{0.00001, " 0.00001"}, DisplayCase{0.000012345, " 0.000012345"},
                      DisplayCase{0.000001, " 1e-06"}, DisplayCase{123456789012.5, " 123456789012.5"},
                      DisplayCase{999999999999999.9, " 1e+15"}, DisplayCase{4.9e-324, " 4.94065645841247e-324"}));

// The tooltip's text: 17 significant digits in the general form, whole numbers included.
TEST(FullPrecisionText, WritesSeventeenSignificantDigits) {
    // Unlike in DisplayText, negative zero keeps its sign and 1e15 is written out; the exponent
    // appears by 1e17.
    const DisplayCase cases[] = {{0, "0"},
                                 {-0.0, "-0"},
                                 {1, "1"},
                                 {-7, "-7"},
                                 {999999999999999, "999999999999999"},
                                 {-999999999999999, "-999999999999999"},
                                 {1e15, "1000000000000000"},
                                 {1e17, "1e+17"},
                                 {0.1, "0.10000000000000001"},
                                 {-2.5, "-2.5"},
                                 {1.6155445744325867e-15, "1.6155445744325867e-15"}};
    // The streamed value tells which row failed.
    for (const DisplayCase& c : cases) EXPECT_EQ(FullPrecisionText(c.value), c.text) << c.value;
}

TEST(CounterText, IsTheDigitsWithoutTheSignPosition) {
    EXPECT_EQ(CounterText(0), "0");
    EXPECT_EQ(CounterText(7), "7");
    EXPECT_EQ(CounterText(50), "50");
    EXPECT_EQ(CounterText(99), "99");
}

TEST(DisplayText, IgnoresTheLocale) {
    // setlocale returns null and changes nothing if the locale is not installed. German writes a
    // decimal comma, which the expected texts rule out.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german) german = std::setlocale(LC_NUMERIC, "C.UTF-8");
    EXPECT_EQ(DisplayText(2.5), " 2.5");
    EXPECT_EQ(DisplayText(1234567.25), " 1234567.25");
    // EXPECT_EQ does not return on failure, so this reset is still reached.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace kestrane
