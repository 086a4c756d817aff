#include "scene/decimals.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace kestrane::scene {
namespace {

std::string Text(const Decimal& d) {
    std::string text;
    AppendText(text, d);
    return text;
}

double Read(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// std::to_chars's shortest text with the exponent compacted: "1e+20" as "1e20".
std::string Compact(double x) {
    char digits[64];
    std::string text(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    const bool negative = text[e + 1] == '-';
    const std::size_t first = text.find_first_not_of("+-0", e + 1);
    return text.substr(0, e) + (negative ? "e-" : "e") + text.substr(first);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Within {
    double x, low, high;
    bool zero;
    const char* text;
};

TEST(FewestDigitsWithin, TakesTheRoundestNumberInTheBounds) {
    const double third = 0.1 + 0.2;
    const Within cases[] = {
        {third, third - 1e-12, third + 1e-12, false, "0.3"},
        {29.999999999999996, 29.99, 30.01, false, "30"},
        {-2.5000000000001, -2.5000001, -2.4999999, false, "-2.5"},
        // The nearest of the fewest digits is not needed: 2 lies within, 1 does not.
        {1.4, 1.39, 2.0, false, "2"},
        {99.7, 99.5, 100.4, false, "100"},
        {0.04, -0.01, 0.05, true, "0"},
        {0.04, -0.01, 0.05, false, "0.04"},
        {-0.04, -0.05, 0.01, false, "-0.04"},
        {1.2345e-300, 1.2345e-300 - 1e-305, 1.2345e-300 + 1e-305, false, "1.2345e-300"},
        {1.5e300, 1.5e300 - 1e290, 1.5e300 + 1e290, false, "1.5e300"},
        {5e-320, 4.9e-320, 5.1e-320, false, "5e-320"},
        {1e20, 9e19, 1.1e20, false, "1e20"},
        {123456, 123455.5, 123456.5, false, "123456"},
        {0.000123, 0.0001229, 0.0001231, false, "0.000123"},
        {0.0000123, 0.00001229, 0.00001231, false, "1.23e-5"},
        // Bounds past x's own decade: the nearest of the fewest digits, not the largest.
        {0.5, 0.1, 10.5, false, "0.5"},
        {3.7, 1e-300, 1e300, false, "4"},
        {-0.0072, -5, -1e-9, false, "-0.007"},
        // Bounds beyond the doubles.
        {2.4, -kInfinity, kInfinity, false, "2"},
        {2.4, -kInfinity, kInfinity, true, "0"},
        {1.7e308, 1e308, kInfinity, false, "1e308"},
        {-1.7e308, -kInfinity, -1e308, false, "-1e308"},
        // Round numbers at the edges of the quick looks for few digits and places: a bound
        // at the number itself, x below the power of ten it rounds to, more places or digits
        // than they take, a width near 10^-3 with one or no multiple of it within.
        {0.37 + 1e-13, 0.37, 0.37 + 1e-12, false, "0.37"},
        {0.37 - 1e-13, 0.37 - 1e-12, 0.37, false, "0.37"},
        {0.0999999999999, 0.0999999999989, 0.1000000000009, false, "0.1"},
        {99.99999999999, 99.9999999, 100.0000001, false, "100"},
        {1.234500000001, 1.2345 - 1e-9, 1.2345 + 1e-9, false, "1.2345"},
        {7e-4, 7e-4 - 1e-19, 7e-4 + 1e-19, false, "7e-4"},
        {2.5, 2.4996, 2.5004, false, "2.5"},
        {0.3004, 0.3001, 0.3009, false, "0.3004"},
        {-90.00000000001, -90.0000001, -89.9999999, true, "-90"},
        {999999999999.9, 999999999999.9 - 1e-4, 999999999999.9 + 1e-4, false, "999999999999.9"},
        // Many places within a far narrower bound: the look climbs a power at a time from
        // the width's own to the number's last place, and takes the multiples found there.
        {0.123457 + 3e-10, 0.123457 - 1e-9, 0.123457 + 1e-9, false, "0.123457"},
        {-45.678912 + 1e-12, -45.678912 - 3e-8, -45.678912 + 3e-8, false, "-45.678912"},
        // No room: the number's own digits.
        {third, third, third, false, "0.30000000000000004"},
        {1.0 / 3, 1.0 / 3, 1.0 / 3, true, "0.3333333333333333"},
    };
    for (const Within& c : cases) {
        const Decimal d = FewestDigitsWithin(c.x, c.low, c.high, c.zero);
        EXPECT_EQ(Text(d), c.text) << c.x;
        EXPECT_EQ(d.value, Read(c.text)) << c.x;
    }
}

// Within the bounds, and no number of fewer digits lies within them.
TEST(FewestDigitsWithin, HasNoShorterNumberBesideIt) {
    std::mt19937_64 random(3);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    for (int k = 0; k < 200000; ++k) {
        const double x = (k % 2 ? -1 : 1) * std::pow(10.0, uniform(-300, 300)) * (k % 7 == 0 ? 1 : uniform(1, 10));
        // Bounds down to 1e-14 of the number; closer, the digits of the quotients may miss
        // a number of one digit fewer than x's own.
        const double below = std::fabs(x) * std::pow(10.0, uniform(-14, 0.5)),
                     above = std::fabs(x) * std::pow(10.0, uniform(-14, 0.5));
        const bool zero = k % 3 == 0;
        const Decimal d = FewestDigitsWithin(x, x - below, x + above, zero);
        ASSERT_GE(d.value, x - below) << k;
        ASSERT_LE(d.value, x + above) << k;
        ASSERT_EQ(d.value, Read(Text(d))) << k;
        if (!zero) {
            ASSERT_NE(d.digits, 0) << k;
        }
        // Every coarser power of ten: its multiples nearest the bounds lie outside them.
        const int digits = SignificantDigits(d);
        if (d.digits == 0 || digits < 2) continue;
        for (int e = d.exponent + 1; e <= d.exponent + 20; ++e) {
            const double step = std::pow(10.0, e);
            for (const double n : {std::ceil((x - below) / step), std::floor((x + above) / step)}) {
                if (n == 0 && !zero) continue;
                char text[64];
                std::string t(text, std::to_chars(text, text + sizeof text, static_cast<long long>(n)).ptr);
                const double value = Read(t + "e" + std::to_string(e));
                EXPECT_FALSE(value > x - below && value < x + above && std::fabs(n) < std::pow(10.0, digits - 1))
                    << k << ": " << Text(d) << " but " << t << "e" << e;
            }
        }
    }
}

// A number's own digits are written as std::to_chars writes its shortest text, with the
// exponent compacted, and the length is the text's. (Of a whole number beyond 10^16
// written plain, to_chars writes the double's exact digits, 2523350695623854080, where the
// shortest digits and zeros, 2523350695623854000, are as long and read back the same.)
TEST(DecimalText, IsTheShortestTextOfItsValue) {
    std::mt19937_64 random(5);
    for (int k = 0; k < 200000; ++k) {
        double x;
        if (k % 2) {
            x = std::bit_cast<double>(random());
            if (!std::isfinite(x)) continue;
        } else {
            // Short numbers of every size, where the choice of plain or exponent form turns.
            const int digits = static_cast<int>(random() % 6) + 1;
            const long long whole =
                static_cast<long long>(random() % 1000000) % static_cast<long long>(std::pow(10, digits));
            x = Read(std::to_string(whole) + "e" + std::to_string(static_cast<int>(random() % 60) - 30));
        }
        const Decimal d = ExactDecimal(x);
        if (std::fabs(x) < 1e16) {
            EXPECT_EQ(Text(d), x == 0 ? "0" : Compact(x)) << x;
        } else {
            EXPECT_EQ(Text(d).size(), Compact(x).size()) << x;
            EXPECT_EQ(Read(Text(d)), x) << x;
        }
        EXPECT_EQ(TextLength(d), static_cast<int>(Text(d).size())) << x;
        EXPECT_EQ(d.value, x) << x;
    }
    EXPECT_EQ(Text(ExactDecimal(-0.0)), "0");
    EXPECT_EQ(Text(ExactDecimal(1e-4)), "1e-4");
    EXPECT_EQ(Text(ExactDecimal(0.001)), "0.001");
    EXPECT_EQ(Text(ExactDecimal(10000)), "10000");
    EXPECT_EQ(Text(ExactDecimal(100000)), "1e5");
}

// The count of digits and the text's length on each side of each change in the count.
TEST(SignificantDigits, CountsAtEachEdge) {
    struct Case {
        std::int64_t digits;
        int count;
    };
    const Case cases[] = {
        {1, 1},   {9, 1},    {11, 2},   {-11, 2},   {99, 2},     {101, 3},      {-999, 3},
        {999, 3}, {1001, 4}, {9999, 4}, {10001, 5}, {123456, 6}, {-1234567, 7}, {99999999999999999, 17}};
    for (const Case& c : cases) {
        Decimal d;
        ASSERT_TRUE(DecimalOf(c.digits, -2, d)) << c.digits;
        EXPECT_EQ(SignificantDigits(d), c.count) << c.digits;
        int digits = 0, length = 0;
        Measure(d, digits, length);
        EXPECT_EQ(digits, c.count) << c.digits;
        EXPECT_EQ(length, static_cast<int>(Text(d).size())) << c.digits;
    }
}

// The angle sums of equivalent rotations are exact in the digits.
TEST(PlusWhole, AddsExactly) {
    std::mt19937_64 random(9);
    for (int k = 0; k < 100000; ++k) {
        const Decimal a = Rounded(std::uniform_real_distribution<double>(-180, 180)(random), 1 + k % 12);
        Decimal up, back;
        ASSERT_TRUE(PlusWhole(a, 180, up));
        ASSERT_TRUE(PlusWhole(up, -180, back));
        EXPECT_EQ(back, a) << Text(a);
        EXPECT_EQ(up.value, Read(Text(up))) << Text(up);
        EXPECT_EQ(Negated(a).value, -a.value);
    }
    // Beyond the digits a Decimal holds, no sum.
    Decimal sum;
    EXPECT_FALSE(PlusWhole(Rounded(1e-20, 3), 180, sum));
}

// The cheap look at roundness agrees with the full search up to its limit.
TEST(DigitsWithin, AgreesWithTheSearchUpToItsLimit) {
    std::mt19937_64 random(11);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    for (int k = 0; k < 100000; ++k) {
        const double x = (k % 4 == 0 ? std::round(uniform(-180, 180)) : uniform(-180, 180)) + uniform(-1e-9, 1e-9);
        const double reach = std::pow(10.0, uniform(-12, -1));
        const int full = SignificantDigits(FewestDigitsWithin(x, x - reach, x + reach, true));
        EXPECT_EQ(DigitsWithin(x, x - reach, x + reach, 4), std::min(full, 5)) << x << " ± " << reach;
    }
}

}  // namespace
}  // namespace kestrane::scene
