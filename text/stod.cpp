#include "text/stod.h"

#include <cmath>
#include <cstddef>

namespace kestrane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

// Exponents beyond any double stop growing here; 10^9999 is infinite all the same.
constexpr double kExponentCap = 9999;

}  // namespace

// Positions below are 1-based as in the text: character at position p is text[p - 1].
double StoD(std::string_view text) {
    const std::size_t L = text.size();
    if (L == 0) return 0;
    auto at = [&](std::size_t p) { return text[p - 1]; };

    std::size_t P = L;
    std::size_t E = L + 1;
    for (std::size_t p = 1; p <= L; ++p) {
        if (at(p) == '.') P = p;
        if (at(p) == 'e' || at(p) == 'E') E = p;
    }
    const std::size_t M = L > E ? E : L;

    double R = 0;
    // Integer part, right to left. A zero digit adds nothing, also where V has overflowed.
    double V = 1.0;
    for (std::size_t p = P < M ? P : M; p >= 1; --p) {
        if (!IsDigit(at(p))) continue;
        const int d = DigitValue(at(p));
        if (d != 0) R = d * V + R;
        V = V * 10.0;
    }
    // Fraction part, left to right.
    V = 0.1;
    for (std::size_t p = P + 1; p <= M; ++p) {
        if (!IsDigit(at(p))) continue;
        const int d = DigitValue(at(p));
        if (d != 0) R = d * V + R;
        V = V * 0.1;
    }
    // Sign: every minus before the first mantissa digit.
    for (std::size_t p = 1; p <= M; ++p) {
        if (IsDigit(at(p))) break;
        if (at(p) == '-') R = R * (-1.0);
    }

    double F = 1.0;
    if (E < L) {
        double N = 0;
        V = 1.0;
        for (std::size_t p = L; p >= E; --p) {
            if (!IsDigit(at(p))) continue;
            const int d = DigitValue(at(p));
            if (d != 0) {
                N = d * V + N;
                if (N > kExponentCap) N = kExponentCap;
            }
            V = V * 10.0;
        }
        for (double n = 0; n < N && std::isfinite(F); ++n) F = F * 10.0;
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
