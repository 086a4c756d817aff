#include "scene/decimals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "base/decimal.h"

namespace kestrane::scene {

namespace {

constexpr int kLowest = -345, kHighest = 308;

// 10^k for every k a double's digits can reach. Exact up to 10^22, which is all that
// ValueOf relies on; beyond, within a unit in the last place or so, which only guides the
// search for digits (every value kept is read from its digits).
// Worked out in long double, whose longer digits keep the products' rounding far below a
// double's.
constexpr std::array<double, kHighest - kLowest + 1> kPowers = [] {
    std::array<double, kHighest - kLowest + 1> p{};
    long double up = 1, down = 1;
    p[-kLowest] = 1;
    for (int k = 1; k <= kHighest; ++k) p[k - kLowest] = static_cast<double>(up *= 10);
    for (int k = -1; k >= kLowest; --k) p[k - kLowest] = static_cast<double>(down /= 10);
    return p;
}();

inline double Power(int k) { return kPowers[static_cast<std::size_t>(std::clamp(k, kLowest, kHighest) - kLowest)]; }

using detail::DigitCount;
using detail::kRoomOver;
using detail::kWholePowers;
using detail::Magnitude;

// ⌊log10 x⌋ of a positive finite x, from its binary exponent (⌊b · log10 2⌋ ≈ b · 1233 /
// 4096) and the table.
inline int FloorLog10(double x) {
    const int biased = static_cast<int>(std::bit_cast<std::uint64_t>(x) >> 52 & 0x7ff);
    const int binary = biased > 0 ? biased - 1023 : std::ilogb(x);  // a subnormal's from the library
    int k = std::clamp((binary * 1233) >> 12, kLowest, kHighest);
    // k stays within the table, so its powers are taken without Power's clamp.
    while (k < kHighest && kPowers[static_cast<std::size_t>(k + 1 - kLowest)] <= x) ++k;
    while (k > kLowest && kPowers[static_cast<std::size_t>(k - kLowest)] > x) --k;
    return k;
}

// x · 10^k for the quotients of the search, where x is small enough that the product is
// not: a power beyond the double range is taken in two steps.
inline double Scaled(double x, int k) { return k > 300 ? x * Power(k - 300) * Power(300) : x * Power(k); }

// ⌊q⌋, ⌈q⌉ and q rounded, for |q| < 2^62: cheaper than the library's, which the search
// calls often, and only a guide there (every value kept is read from its digits).
std::int64_t Floor(double q) {
    const auto t = static_cast<std::int64_t>(q);
    return t - (static_cast<double>(t) > q);
}
std::int64_t Ceil(double q) {
    const auto t = static_cast<std::int64_t>(q);
    return t + (static_cast<double>(t) < q);
}
std::int64_t Nearest(double q) { return static_cast<std::int64_t>(q < 0 ? q - 0.5 : q + 0.5); }

// Whether no whole multiple of 10^k, nor of any coarser power, can lie within [low, high]:
// the bounds' quotients at 10^k leave no whole number between them even widened by far
// more than their rounding. A multiple of a coarser power is a multiple of 10^k, and each
// quotient the searches below take is within a few units in the last place of the true one,
// so none of them can find one either. One look in place of a look at each power, for the
// common number that is not round; false (look at each) where the quotients are too large
// or too small for the room to be sure, or the power lies beyond 10^±290 (where Scaled
// takes two steps).
inline bool NoMultipleFrom(double low, double high, int k) {
    if (k < -290 || k > 290) return false;
    const double lowest = low * kPowers[static_cast<std::size_t>(-k - kLowest)];
    const double highest = high * kPowers[static_cast<std::size_t>(-k - kLowest)];
    const double size = std::fabs(lowest) > std::fabs(highest) ? std::fabs(lowest) : std::fabs(highest);
    if (!(size >= 1e-100 && size < 1e15)) return false;
    const double room = 1e-12 * size;
    return Floor(highest + room) < Ceil(lowest - room);
}

// A quotient held within ±10^18, beyond any digits a Decimal holds, for the whole parts above.
double Held(double q) {
    constexpr double kFar = 1e18;
    return q < -kFar ? -kFar : q > kFar ? kFar : q;
}

// The text of digits · 10^exponent in exponent form, which any number has, written at
// `out`; its end.
char* WriteScientific(char* out, std::int64_t digits, int exponent) {
    char text[24] = {};
    char* end = std::to_chars(text, text + sizeof text, Magnitude(digits)).ptr;
    const int count = static_cast<int>(end - text);
    if (digits < 0) *out++ = '-';
    *out++ = text[0];
    if (count > 1) {
        *out++ = '.';
        out = std::copy(text + 1, end, out);
    }
    *out++ = 'e';
    return std::to_chars(out, out + 8, exponent + count - 1).ptr;
}

// The rare long or far number read from its text, out of line so that ValueOf's common
// case is worked out inline where it is called.
[[gnu::noinline]] double ValueOfText(std::int64_t digits, int exponent) {
    char text[kLongestText];
    const char* end = WriteScientific(text, digits, exponent);
    const DecimalReading read =
        ReadDecimal(std::string_view(text, static_cast<std::size_t>(end - text)), {.tinyIsZero = true});
    return read.ok() ? read.value : 0;
}

// The double nearest digits · 10^exponent, as the statement reader reads its text (a
// magnitude too small for a double reading as 0). A whole number of up to 2^53 and a
// power of ten up to 10^22 are exact, so one multiplication or division rounds correctly.
inline double ValueOf(std::int64_t digits, int exponent) {
    if (digits == 0) return 0;
    if (Magnitude(digits) <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22)
        return exponent >= 0 ? static_cast<double>(digits) * kPowers[exponent - kLowest]
                             : static_cast<double>(digits) / kPowers[-exponent - kLowest];
    return ValueOfText(digits, exponent);
}

}  // namespace

double detail::ValueOfDigits(std::int64_t digits, int exponent) { return ValueOf(digits, exponent); }

namespace {

using detail::Normalized;
using detail::PlainLength;
using detail::Shape;
using detail::ShapeOf;

// std::to_chars's exponent form has a sign and at least two digits: "1e+05".
bool WritesPlain(const Decimal& d, const Shape& s) {
    if (PlainLength(d, s) <= s.count + (s.count > 1) + 4) return true;
    const int scientific = s.count + (s.count > 1) + 2 + std::max(2, DigitCount(std::abs(s.exponent)));
    return PlainLength(d, s) <= scientific;
}

}  // namespace

bool DecimalOf(std::int64_t digits, int exponent, Decimal& d) { return Normalized(digits, exponent, d); }

int TextLength(const Decimal& d) {
    int digits, length;
    Measure(d, digits, length);
    return length;
}

char* WriteText(char* out, const Decimal& d) {
    if (d.digits == 0) {
        *out++ = '0';
        return out;
    }
    const Shape s = ShapeOf(d);
    if (!WritesPlain(d, s)) return WriteScientific(out, d.digits, d.exponent);
    // The digits are written in place, at most 17 of them, the point moved in after.
    const std::uint64_t magnitude = Magnitude(d.digits);
    *out = '-';
    out += d.digits < 0;  // the sign, written where it is wanted, without a branch
    if (d.exponent >= 0) {
        out = std::to_chars(out, out + 17, magnitude).ptr;
        return std::fill_n(out, d.exponent, '0');
    }
    if (s.exponent >= 0) {
        char* end = std::to_chars(out, out + 17, magnitude).ptr;
        char* point = out + s.exponent + 1;
        for (char* p = end; p > point; --p) *p = p[-1];
        *point = '.';
        return end + 1;
    }
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -s.exponent - 1, '0');
    return std::to_chars(out, out + 17, magnitude).ptr;
}

void AppendText(std::string& out, const Decimal& d) {
    char text[kLongestText];
    out.append(text, WriteText(text, d));
}

Decimal ExactDecimal(double x) {
    if (x == 0 || !std::isfinite(x)) return {0, 0, x == 0 ? 0.0 : x};
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
    std::int64_t digits = 0;
    int count = 0;
    const char* p = text + (x < 0);
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits = digits * 10 + (*p - '0'), ++count;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    Decimal d;
    Normalized(x < 0 ? -digits : digits, exponent - (count - 1), d);
    d.value = x;
    return d;
}

namespace {

// The multiple of 10^e within [low, high] nearest x, on x's side of zero, with quotients
// of any size held to ±10^18; false when there is none.
bool NearestMultiple(double x, double low, double high, int e, Decimal& d) {
    std::int64_t lowest = Ceil(Held(Scaled(low, -e))), highest = Floor(Held(Scaled(high, -e)));
    if (x > 0) lowest = std::max<std::int64_t>(lowest, 1);
    if (x < 0) highest = std::min<std::int64_t>(highest, -1);
    if (lowest > highest) return false;
    const std::int64_t n = std::min(std::max(Nearest(Held(Scaled(x, -e))), lowest), highest);
    for (const std::int64_t choice : {n, n - 1, n + 1})
        if (choice >= lowest && choice <= highest && choice != 0 && Normalized(choice, e, d) && low <= d.value &&
            d.value <= high)
            return true;
    return false;
}

// Bounds that reach past x's own decade hold numbers of as few digits as d at each finer
// power down to that of x's own digits: 0.5 is nearer 0.5 than 10 is, in [0.1, 10.5].
Decimal NearestOfAsFewDigits(double x, double low, double high, const Decimal& d) {
    const int count = SignificantDigits(d);
    Decimal best = d;
    for (int e = d.exponent - 1; e >= FloorLog10(std::fabs(x)) - count + 1; --e) {
        Decimal c;
        if (!NearestMultiple(x, low, high, e, c)) continue;
        const int digits = SignificantDigits(c);
        if (digits < SignificantDigits(best) ||
            (digits == SignificantDigits(best) && std::fabs(c.value - x) < std::fabs(best.value - x)))
            best = c;
    }
    return best;
}

// The common number, one within its bounds of a decimal of at most three significant digits
// and three places: where that decimal is the only multiple of 10^-3 well within them and no
// other lies near (the room far beyond the rounding of any quotient the search takes), it
// is what the search finds, looking at each power from the bounds' own down to the
// decimal's; false where the search may find another. x and the bounds as the search
// takes them, `width` their distance.
bool FewDigitsNear(double x, double low, double high, double width, Decimal& d) {
    const double size = std::fabs(x);
    // The width below 10^-3, so that the search's first look reaches the decimal's own
    // power; above 10^-15 of x, so that the search does not give x's own digits at once.
    if (!(size >= 1e-3 && size < 1e12 && width < 0.9e-3 && width >= size * 1e-15)) return false;
    const double lowest = low * 1000, highest = high * 1000, room = 1e-12 * (size * 1000 + 1);
    const std::int64_t n = Ceil(lowest + room);
    if (n == 0 || n != Floor(highest - room) || n != Ceil(lowest - room) || n != Floor(highest + room)) return false;
    std::int64_t digits = n;
    int exponent = -3;
    if (digits % 1000 == 0) digits /= 1000, exponent = 0;  // most often a whole number
    while (digits % 10 == 0) digits /= 10, ++exponent;
    const int count = DigitCount(Magnitude(digits));
    // Where x lies below the decimal's first digit's power (0.0999… by 0.1), the search looks
    // for a nearer one of as few digits below it.
    if (count > 3 || size < Power(exponent + count - 1)) return false;
    d = {digits, exponent, ValueOf(digits, exponent)};
    return true;
}

// The search of FewestDigitsWithin past its look at the common number, out of line so that
// the look is not slowed by the registers the search saves.
[[gnu::noinline]] Decimal SearchedFewestDigits(double x, double low, double high, bool zero) {
    if (zero && low <= 0 && high >= 0) return {};
    if (x == 0) return {};
    // Bounds beyond the doubles as far as the largest, on x's side of zero.
    constexpr double kMost = std::numeric_limits<double>::max();
    if (low < -kMost) low = -kMost;
    if (high > kMost) high = kMost;
    constexpr double kLeast = std::numeric_limits<double>::denorm_min();
    if (x > 0 && low < kLeast) low = kLeast;
    if (x < 0 && high > -kLeast) high = -kLeast;
    double width = high - low;
    if (!(width > 0)) return ExactDecimal(x);
    if (width > kMost) width = kMost;
    Decimal d;

    // The coarsest power 10^e with a whole multiple within the bounds: at 10^e ≤ width
    // there always is one, and one at 10^e is one at every finer power. A round number's
    // is among the first few below the bounds' own size, another's just above the width.
    const int finest = FloorLog10(width);
    const int coarsest = FloorLog10(std::fabs(low) > std::fabs(high) ? std::fabs(low) : std::fabs(high)) + 1;
    if (Scaled(std::fabs(x), -finest) >= 1e17) return ExactDecimal(x);  // nothing shorter lies within
    // The whole multiples of 10^e within the bounds, on x's side of zero: from the width's
    // own power up, their quotients stay below 10^18.
    const auto multiples = [&](int e, std::int64_t& lowest, std::int64_t& highest) {
        lowest = Ceil(Scaled(low, -e)), highest = Floor(Scaled(high, -e));
        if (x > 0) lowest = std::max<std::int64_t>(lowest, 1);
        if (x < 0) highest = std::min<std::int64_t>(highest, -1);
        return lowest <= highest;
    };
    std::int64_t lowest = 0, highest = 0;
    const auto holds = [&](int e) { return multiples(e, lowest, highest); };
    constexpr int kRoundLevels = 4;
    int e = finest - 1;
    // The few coarsest powers, down to `roundest`: none where the finest of them has none.
    const int roundest = std::max(finest + 1, coarsest - kRoundLevels + 1);
    if (!NoMultipleFrom(low, high, roundest))
        for (int k = coarsest; k >= roundest; --k)
            if (holds(k)) {
                e = k;
                break;
            }
    if (e < finest) {
        // Each look at a coarser power that holds a multiple keeps its quotients, which the
        // one that holds none overwrites.
        e = finest;
        bool held = false;
        std::int64_t heldLowest = 0, heldHighest = 0;
        while (e + 1 <= coarsest - kRoundLevels && holds(e + 1)) {
            ++e;
            held = true;
            heldLowest = lowest, heldHighest = highest;
        }
        if (held) lowest = heldLowest, highest = heldHighest;
        // Rounding in the quotients may leave no multiple at the width's own power.
        if (!held && !holds(e)) {
            for (int finer = 1; finer <= 2; ++finer)
                if (NearestMultiple(x, low, high, e - finer, d)) return d;
            return ExactDecimal(x);
        }
    }
    const std::int64_t n = std::min(std::max(Nearest(Scaled(x, -e)), lowest), highest);
    for (const std::int64_t choice : {n, n - 1, n + 1}) {
        if (choice < lowest || choice > highest || choice == 0 || !Normalized(choice, e, d)) continue;
        if (!(low <= d.value && d.value <= high)) continue;
        if (std::fabs(x) < Power(d.exponent + SignificantDigits(d) - 1)) return NearestOfAsFewDigits(x, low, high, d);
        return d;
    }
    return ExactDecimal(x);
}

}  // namespace

Decimal FewestDigitsWithin(double x, double low, double high, bool zero) {
    if (!(low <= x && x <= high) || !std::isfinite(x)) return ExactDecimal(x);
    // The common number first: bounds that FewDigitsNear takes are narrow, on x's side of
    // zero and far inside the doubles, which the search leaves as they are.
    Decimal d;
    if (FewDigitsNear(x, low, high, high - low, d)) return d;
    return SearchedFewestDigits(x, low, high, zero);
}

int DigitsWithin(double x, double low, double high, int most) {
    if (!(low <= x && x <= high) || !std::isfinite(x)) return most + 1;
    if (low <= 0 && high >= 0) return 1;  // 0
    constexpr double kMost = std::numeric_limits<double>::max();
    if (low < -kMost) low = -kMost;
    if (high > kMost) high = kMost;
    const int coarsest = FloorLog10(std::fabs(low) > std::fabs(high) ? std::fabs(low) : std::fabs(high)) + 1;
    if (NoMultipleFrom(low, high, coarsest - most)) return most + 1;
    for (int k = coarsest; k >= coarsest - most; --k) {
        const std::int64_t lowest = Ceil(Scaled(low, -k)), highest = Floor(Scaled(high, -k));
        if (lowest > highest) continue;
        const int digits = DigitCount(Magnitude(lowest != 0 ? lowest : highest));
        return std::min(digits, most + 1);
    }
    return most + 1;
}

Decimal Rounded(double x, int count) {
    if (x == 0 || !std::isfinite(x)) return ExactDecimal(x);
    if (count >= 17) return ExactDecimal(x);
    const int e = FloorLog10(std::fabs(x)) - count + 1;
    Decimal d;
    if (!Normalized(Nearest(Scaled(x, -e)), e, d)) return ExactDecimal(x);
    return d;
}

Decimal WithValue(const Decimal& d) {
    return {d.digits, d.exponent, d.digits == 0 ? 0 : ValueOf(d.digits, d.exponent)};
}

bool Sum(const Decimal& a, const Decimal& b, Decimal& sum) {
    if (a.digits == 0) return sum = b, true;
    if (b.digits == 0) return sum = a, true;
    const Decimal& fine = a.exponent <= b.exponent ? a : b;
    const Decimal& coarse = a.exponent <= b.exponent ? b : a;
    const int shift = coarse.exponent - fine.exponent;
    if (shift > 17 || Magnitude(coarse.digits) > kRoomOver[shift]) return false;
    return Normalized(coarse.digits * kWholePowers[shift] + fine.digits, fine.exponent, sum);
}

}  // namespace kestrane::scene
