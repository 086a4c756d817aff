#pragma once

// Decimal numbers as the statement writer chooses them: the fewest significant digits
// within given bounds, and their text, worked out on the digits themselves so that the
// writer can weigh many texts without writing them.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrane::scene {

// digits · 10^exponent, |digits| < 10^17 with no trailing zero (0 is 0 · 10^0), and the
// double that reading its text gives (correctly rounded, as the statement reader reads it).
struct Decimal {
    std::int64_t digits = 0;
    int exponent = 0;
    double value = 0;
};

inline bool operator==(const Decimal& a, const Decimal& b) { return a.digits == b.digits && a.exponent == b.exponent; }

// The text as std::to_chars writes the shortest text of its value: plain or exponent form,
// whichever is shorter, plain on a tie; the exponent then without '+' or leading zeros
// ("1e20", "1e-7"). Length without writing, the text appended, and the text written at
// `out` (room for kLongestText characters), returning its end.
int TextLength(const Decimal& d);
void AppendText(std::string& out, const Decimal& d);
constexpr int kLongestText = 32;
char* WriteText(char* out, const Decimal& d);

// The digit counts and sums behind SignificantDigits, Measure and PlusWhole, inline: the
// writer weighs many numbers, each with a few of them.
namespace detail {

// 10^0 … 10^19, and 10^0 … 10^17 as signed whole numbers for the sums of digits.
inline constexpr std::array<std::uint64_t, 20> kDigitPowers = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
    return p;
}();
inline constexpr std::array<std::int64_t, 18> kWholePowers = [] {
    std::array<std::int64_t, 18> p{};
    for (std::size_t k = 0; k < p.size(); ++k) p[k] = static_cast<std::int64_t>(kDigitPowers[k]);
    return p;
}();

// Decimal digits of n (0 has one) from the bit length, ⌊log10 2^b⌋ ≈ b · 1233 / 4096, and
// one comparison: no branch on the number itself, whose digits vary from one call to the
// next. (n | 1 has n's digits: an even n is not one short of a power of ten.)
inline int DigitCount(std::uint64_t n) {
    n |= 1;
    const int guess = static_cast<int>((std::bit_width(n) * 1233) >> 12);  // at most 19
    return guess + (n >= kDigitPowers[static_cast<std::size_t>(guess)]);
}

inline std::uint64_t Magnitude(std::int64_t n) {
    return n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

struct Shape {
    int count;     // significant digits
    int exponent;  // of the first digit: the exponent of the exponent form
};

inline Shape ShapeOf(const Decimal& d) {
    const int count = DigitCount(Magnitude(d.digits));
    return {count, d.exponent + count - 1};
}

// The digits, the zeros after them (exponent ≥ 0), or a point among them, or "0." and the
// zeros after the point (first digit below 10^0): in sums, without a branch on the shape,
// which varies from one number to the next.
inline int PlainLength(const Decimal& d, const Shape& s) {
    return s.count + std::max(d.exponent, 0) + (d.exponent < 0) + std::max(-s.exponent, 0);
}

// The room for sums of digits: the largest magnitude that, times 10^k, stays below a
// quarter of the int64 range (kRoomOver[k]), so that a sum of two such never overflows.
inline constexpr std::int64_t kRoom = std::numeric_limits<std::int64_t>::max() / 4;
inline constexpr std::array<std::uint64_t, 18> kRoomOver = [] {
    std::array<std::uint64_t, 18> r{};
    for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<std::uint64_t>(kRoom / kWholePowers[k]);
    return r;
}();

inline constexpr std::int64_t kDigitsLimit = 100000000000000000;  // 10^17

// The double that reading digits · 10^exponent gives.
double ValueOfDigits(std::int64_t digits, int exponent);

// digits · 10^exponent without trailing zeros, with its value or NaN; false when too many
// digits remain.
inline bool Normalized(std::int64_t digits, int exponent, Decimal& d, bool value = true) {
    if (digits == 0) {
        d = {};
        return true;
    }
    while (digits % 10 == 0) digits /= 10, ++exponent;
    if (Magnitude(digits) >= static_cast<std::uint64_t>(kDigitsLimit)) return false;
    d = {digits, exponent, value ? ValueOfDigits(digits, exponent) : std::numeric_limits<double>::quiet_NaN()};
    return true;
}

}  // namespace detail

// The number of significant digits; 0 counts as one.
inline int SignificantDigits(const Decimal& d) {
    return d.digits == 0 ? 1 : detail::DigitCount(detail::Magnitude(d.digits));
}

// SignificantDigits and TextLength at once.
inline void Measure(const Decimal& d, int& digits, int& length) {
    if (d.digits == 0) {
        digits = length = 1;
        return;
    }
    const detail::Shape s = detail::ShapeOf(d);
    const int plain = detail::PlainLength(d, s);
    // The exponent form has at least four characters besides its digits: the exponent's
    // digits are counted only where the plain form is longer than that.
    const int mantissa = s.count + (s.count > 1);
    int body = plain;
    if (plain > mantissa + 4) {
        const int exponentDigits = detail::DigitCount(static_cast<std::uint64_t>(std::abs(s.exponent)));
        if (plain > mantissa + 2 + std::max(2, exponentDigits)) body = mantissa + 1 + (s.exponent < 0) + exponentDigits;
    }
    digits = s.count;
    length = (d.digits < 0) + body;
}

// digits · 10^exponent with its value; false when it has more digits than a Decimal holds.
bool DecimalOf(std::int64_t digits, int exponent, Decimal& d);

// The decimal with x's own shortest digits, which reads back as x exactly.
Decimal ExactDecimal(double x);

// The decimal of fewest significant digits in [low, high], the nearest to x among those
// (x must lie in the bounds); 0 only where `zero` allows it. The value read back is in
// the bounds; where rounding at a bound leaves none of the shorter ones in, x's own digits.
Decimal FewestDigitsWithin(double x, double low, double high, bool zero);

// The significant digits FewestDigitsWithin would give where they are at most `most`,
// else most + 1: a cheaper look at whether x is round within the bounds.
int DigitsWithin(double x, double low, double high, int most);

// x to `count` significant digits, rounded to nearest (x's own digits from 17 on).
Decimal Rounded(double x, int count);

// d + whole, for the angle arithmetic of equivalent rotations (a + 180, 180 − b): false
// when the sum has more digits than a Decimal holds. Without `value`, the sum's value is
// left NaN, for a sum weighed and perhaps never read (WithValue gives it).
// (Inline: the equivalent writings weigh many such sums.)
inline bool PlusWhole(const Decimal& d, std::int64_t whole, Decimal& sum, bool value = true) {
    if (d.exponent >= 0) {
        if (d.exponent > 16 || detail::Magnitude(d.digits) > detail::kRoomOver[d.exponent]) return false;
        return detail::Normalized(d.digits * detail::kWholePowers[d.exponent] + whole, 0, sum, value);
    }
    if (-d.exponent > 16 || detail::Magnitude(whole) > detail::kRoomOver[-d.exponent]) return false;
    return detail::Normalized(d.digits + whole * detail::kWholePowers[-d.exponent], d.exponent, sum, value);
}

Decimal WithValue(const Decimal& d);
// −d, inline: the equivalent writings are weighed with many numbers negated.
inline Decimal Negated(const Decimal& d) { return {-d.digits, d.exponent, -d.value}; }
// a + b, false when the sum has more digits than a Decimal holds.
bool Sum(const Decimal& a, const Decimal& b, Decimal& sum);

}  // namespace kestrane::scene
