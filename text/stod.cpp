#include "text/stod.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kestrane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

// Place values as repeated multiplication builds them: kTens[n] is 1.0 multiplied n
// times by 10.0, kTenths[n] is 0.1 multiplied n times by 0.1. Looking them up gives
// the very doubles the multiplications would, without their chain of dependent steps.
constexpr std::size_t kTensCount = 309;    // 10^309 and beyond are infinite
constexpr std::size_t kTenthsCount = 330;  // 0.1^330 and beyond are zero

constexpr std::array<double, kTensCount> MakeTens() {
    std::array<double, kTensCount> t{};
    t[0] = 1.0;
    for (std::size_t n = 1; n < kTensCount; ++n) t[n] = t[n - 1] * 10.0;
    return t;
}

constexpr std::array<double, kTenthsCount> MakeTenths() {
    std::array<double, kTenthsCount> t{};
    t[0] = 0.1;
    for (std::size_t n = 1; n < kTenthsCount; ++n) t[n] = t[n - 1] * 0.1;
    return t;
}

constexpr auto kTens = MakeTens();
constexpr auto kTenths = MakeTenths();

// 1.0 / kTens[n], the very doubles the division gives (it rounds the same at compile time),
// so that a negative exponent's F = 1 / F costs a look-up, not a division at the end of
// the reading.
constexpr std::array<double, kTensCount> MakeInverseTens() {
    std::array<double, kTensCount> t{};
    for (std::size_t n = 0; n < kTensCount; ++n) t[n] = 1.0 / kTens[n];
    return t;
}

constexpr auto kInverseTens = MakeInverseTens();

double Tens(std::size_t n) { return n < kTensCount ? kTens[n] : INFINITY; }
// 1 / Tens(n); 1 / ∞ is 0.
double InverseTens(std::size_t n) { return n < kTensCount ? kInverseTens[n] : 0.0; }

// R := d × 10^n + R. Adding a zero digit leaves R as it is, even beyond 10^308, where
// 0 × ∞ would be NaN.
double AddIntegerDigit(double R, int d, std::size_t n) {
    if (d == 0) return R;
    return n < kTensCount ? d * kTens[n] + R : INFINITY;
}

// R := d × 0.1^(n+1) + R; a zero digit changes nothing, so it costs no addition.
double AddFractionDigit(double R, int d, std::size_t n) {
    if (d == 0 || n >= kTenthsCount) return R;
    return d * kTenths[n] + R;
}

// Integers below 2^53: every partial sum of their digits' place values is exact.
constexpr std::uint64_t kExactIntegerLimit = std::uint64_t{1} << 53;

// Exponents beyond any double stop growing here; 10^9999 is infinite all the same.
constexpr double kExponentCap = 9999;
constexpr std::uint32_t kExponentDigitsCap = 9999;

// The common shapes of a number, [blanks][-]digits[.digits][(e|E)[-|+]digits][blanks],
// read in one pass with the same operations as the general reading: the integer part's
// digits sum exactly in any order below 2^53, so it is taken as a whole number; the
// fraction's terms are then added left to right from 0.1 on as always; the exponent,
// capped where the general reading caps it, picks the same place value F, and the
// result is the same R × F or R × (1 / F). Returns false, having read nothing, for any
// other text.
bool ReadCommonNumber(std::string_view text, double& result) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t whole = 0;
    for (; p != end && IsDigit(*p); ++p) {
        whole = whole * 10 + static_cast<std::uint64_t>(DigitValue(*p));
        if (whole >= kExactIntegerLimit) return false;
    }
    double R = static_cast<double>(whole);
    if (p != end && *p == '.') {
        ++p;
        // Digits beyond the last place value add nothing; they are only passed over.
        const char* const last = p + std::min<std::size_t>(static_cast<std::size_t>(end - p), kTenthsCount);
        for (const double* place = kTenths.data(); p != last && IsDigit(*p); ++p, ++place)
            if (const int d = DigitValue(*p)) R = d * *place + R;
        while (p != end && IsDigit(*p)) ++p;
    }
    bool scaled = false, divided = false;
    std::uint32_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        divided = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        if (p == end || !IsDigit(*p)) return false;
        for (; p != end && IsDigit(*p); ++p) {
            exponent = exponent * 10 + static_cast<std::uint32_t>(DigitValue(*p));
            if (exponent > kExponentDigitsCap) exponent = kExponentDigitsCap;
        }
        scaled = true;
    }
    while (p != end && *p == ' ') ++p;
    if (p != end) return false;
    if (negative) R = R * (-1.0);
    // As in the general reading, a zero mantissa stays zero whatever the exponent.
    if (scaled && R != 0) R = R * (divided ? InverseTens(exponent) : Tens(exponent));
    result = R;
    return true;
}

}  // namespace

// Positions below are 1-based: the character at position p is text[p - 1].
double StoD(std::string_view text) {
    const std::size_t L = text.size();
    if (L == 0) return 0;
    if (double common; ReadCommonNumber(text, common)) return common;
    auto at = [&](std::size_t p) { return text[p - 1]; };

    // One scan for the last point, the last marker, and the minus signs before the
    // first digit; those standing after the last marker are not in the mantissa.
    std::size_t P = L;
    std::size_t E = L + 1;
    std::size_t minusesBeforeDigit = 0, minusesBeforeMarker = 0;
    bool digitSeen = false, digitBeforeMarker = false;
    for (std::size_t p = 1; p <= L; ++p) {
        const char c = at(p);
        if (IsDigit(c)) {
            digitSeen = true;
        } else if (c == '.') {
            P = p;
        } else if (c == 'e' || c == 'E') {
            E = p;
            digitBeforeMarker = digitSeen;
            minusesBeforeMarker = minusesBeforeDigit;
        } else if (c == '-' && !digitSeen) {
            ++minusesBeforeDigit;
        }
    }
    const std::size_t M = L > E ? E : L;
    // The sign flips once for every minus between the start and the first digit of
    // the mantissa (or its end, when it has no digit).
    const std::size_t flips = E <= L && !digitBeforeMarker ? minusesBeforeMarker : minusesBeforeDigit;

    double R = 0;
    // Integer part, right to left; the n-th digit's place value is 10^n. A zero digit
    // adds nothing, also where the place value has overflowed.
    std::size_t n = 0;
    for (std::size_t p = P < M ? P : M; p >= 1; --p) {
        if (IsDigit(at(p))) R = AddIntegerDigit(R, DigitValue(at(p)), n++);
    }
    // Fraction part, left to right, from 0.1 on.
    n = 0;
    for (std::size_t p = P + 1; p <= M; ++p) {
        if (IsDigit(at(p))) R = AddFractionDigit(R, DigitValue(at(p)), n++);
    }
    // Each flip is a multiplication by -1.0, exact, so only their parity matters.
    if (flips % 2) R = R * (-1.0);

    double F = 1.0;
    if (E < L) {
        double N = 0;
        n = 0;
        for (std::size_t p = L; p >= E; --p) {
            if (!IsDigit(at(p))) continue;
            if (const int d = DigitValue(at(p))) {
                const double next = d * Tens(n) + N;
                N = next > kExponentCap ? kExponentCap : next;
            }
            ++n;
        }
        F = Tens(static_cast<std::size_t>(N));
        for (std::size_t p = E; p <= L; ++p) {
            if (IsDigit(at(p))) break;
            if (at(p) == '-') F = 1.0 / F;
        }
    }
    // A zero mantissa stays zero and an overflowed one infinite, whatever the exponent,
    // so that 0 × ∞ and ∞ × 0 never arise.
    if (R == 0 || std::isinf(R)) return R;
    return R * F;
}

}  // namespace kestrane
