#include "text/stod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "matrix_helpers.h"

namespace kestrane {
namespace {

using testing::Bits;

struct StoDCase {
    std::string text;
    double value;  // compared bit for bit, so -0 and 0 differ
};

void PrintTo(const StoDCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StoDTable : public ::testing::TestWithParam<StoDCase> {};

TEST_P(StoDTable, ReadsBitForBit) {
    const double got = StoD(GetParam().text);
    EXPECT_EQ(Bits(got), Bits(GetParam().value)) << "got " << got;
}

INSTANTIATE_TEST_SUITE_P(Rows, StoDTable,
                         ::testing::Values(StoDCase{"", 0}, StoDCase{"abc", 0}, StoDCase{"-", -0.0}, StoDCase{"--1", 1},
                                           StoDCase{"-x-3", 3}, StoDCase{"- 4", -4}, StoDCase{".5", 0.5},
                                           StoDCase{"-.5", -0.5}, StoDCase{"7.", 7}, StoDCase{"1.2.3", 12.3},
                                           StoDCase{" 12 ", 12}, StoDCase{"1,5", 15}, StoDCase{"1 000", 1000},
                                           StoDCase{"+7", 7}, StoDCase{"5-", 5}, StoDCase{"1-2", 12}, StoDCase{"1e", 1},
                                           StoDCase{"12e", 12}, StoDCase{"1.5e-", 1.5}, StoDCase{"2E3", 2000},
                                           StoDCase{"1e-3", 0.001}, StoDCase{"1e--3", 1000}, StoDCase{"-1.25E+2", -125},
                                           StoDCase{"1.5 e 3", 1500}, StoDCase{"e5", 0}, StoDCase{"1e5.", 100000},
                                           StoDCase{"0.3", 0.30000000000000004}, StoDCase{"0.7", 0.7000000000000001},
                                           StoDCase{"12345.678", 12345.678}, StoDCase{"1e25", 9.999999999999999e24},
                                           StoDCase{"1e308", 9.999999999999998e307},
                                           // 1 × 0.1 × 0.1 × 0.1, not the double nearest 0.001
                                           StoDCase{"0.001", 0.0010000000000000002}, StoDCase{"-0", -0.0},
                                           StoDCase{"0", 0}, StoDCase{"1e0", 1}, StoDCase{"3e-0", 3},
                                           // bytes outside ASCII are skipped like any other character
                                           StoDCase{"\xef\xbc\x91"
                                                    "2",
                                                    2},
                                           StoDCase{"\xd9\xa3", 0},
                                           StoDCase{"2\xc2\xb7"
                                                    "5",
                                                    25}));

// Beyond the limits of 308 digits and exponents: never NaN, never a crash, and the
// infinity or zero of the sign where the value leaves the double range.
TEST_P(StoDTable, LimitsAreNeverNaN) { EXPECT_FALSE(std::isnan(StoD(GetParam().text + "e400"))); }

TEST(StoDLimits, BeyondTheDoubleRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string ones(400, '1');
    const std::string zeros(100000, '0');
    const StoDCase cases[] = {
        {ones, inf},
        {"-" + ones, -inf},
        {"1e99999", inf},
        {"-1e400", -inf},
        {"1e-99999", 0},
        {"-1e-400", -0.0},
        {"0e400", 0},
        {"-0e400", -0.0},
        {ones + "e-400", inf},    // an overflowed mantissa stays infinite
        {zeros + "7", 7},         // leading zeros past the range of the place value add nothing
        {"7." + zeros + "1", 7},  // digits far to the right add nothing
        {"1e" + zeros + "5", 100000},
        {"1e" + std::string(400, '9'), inf},
        {"1e-" + std::string(400, '9'), 0},
        {zeros, 0},
        {std::string(40000, '-') + "5", 5},  // an even number of flips
    };
    for (const StoDCase& c : cases) {
        const double got = StoD(c.text);
        EXPECT_EQ(Bits(got), Bits(c.value)) << c.text.substr(0, 40) << "… got " << got;
    }
}

// Plain numbers, with or without an exponent, are read in one pass; any other character
// sends the text through the general reading, which must give the same bits. An "x" is
// skipped by both.
TEST(StoD, CommonNumbersReadAsTheGeneralReadingDoes) {
    std::mt19937_64 random(20261222);
    auto digits = [&](int count) {
        std::string d;
        for (int k = 0; k < count; ++k) d += char('0' + random() % 10);
        return d;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 3, ' ');
        if (random() % 2) text += '-';
        text += digits(random() % 18);
        if (random() % 4) text += "." + digits(random() % 25);
        if (random() % 2) {
            text += "eE"[random() % 2];
            if (const int sign = int(random() % 3)) text += "-+"[sign - 1];
            // Mostly within the double range, sometimes far beyond it.
            text += digits(1 + random() % (random() % 8 ? 3 : 6));
        }
        text += std::string(random() % 2, ' ');
        const double plain = StoD(text);
        const double general = StoD(text + "x");
        ASSERT_EQ(Bits(plain), Bits(general)) << '"' << text << '"';
    }
}

TEST(StoDLimits, LongestTextWithinTheLimitsStillReadsExactly) {
    std::string text(32766, ' ');
    text.replace(100, 7, "-2.5e+1");
    EXPECT_EQ(StoD(text), -25);
}

}  // namespace
}  // namespace kestrane
