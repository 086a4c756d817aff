#pragma once

// Decimal numbers as the statement writer chooses them: the fewest significant digits
// within given bounds, and their text, worked out on the digits themselves so that the
// writer can weigh many texts without writing them.

#include <cstdint>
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

// The number of significant digits; 0 counts as one.
int SignificantDigits(const Decimal& d);

// The text as std::to_chars writes the shortest text of its value: plain or exponent form,
// whichever is shorter, plain on a tie; the exponent then without '+' or leading zeros
// ("1e20", "1e-7"). Length without writing, the text appended, and the text written at
// `out` (room for kLongestText characters), returning its end.
int TextLength(const Decimal& d);
void AppendText(std::string& out, const Decimal& d);
constexpr int kLongestText = 32;
char* WriteText(char* out, const Decimal& d);
// SignificantDigits and TextLength at once.
void Measure(const Decimal& d, int& digits, int& length);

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
bool PlusWhole(const Decimal& d, std::int64_t whole, Decimal& sum, bool value = true);
Decimal WithValue(const Decimal& d);
// −d, inline: the equivalent writings are weighed with many numbers negated.
inline Decimal Negated(const Decimal& d) { return {-d.digits, d.exponent, -d.value}; }
// a + b, false when the sum has more digits than a Decimal holds.
bool Sum(const Decimal& a, const Decimal& b, Decimal& sum);

}  // namespace kestrane::scene
