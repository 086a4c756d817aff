#include "text/display_text.h"

#include <charconv>
#include <cmath>

namespace kestrane {

namespace {

constexpr double kLargestPlainInteger = 1e15;
constexpr int kSignificantDigits = 15;

// The decimal exponent of the magnitude once rounded to 15 significant digits.
int DecimalExponent(double magnitude) {
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kSignificantDigits - 1);
    int exponent = 0;
    const char* e = buffer;
    while (*e != 'e') ++e;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    return exponent;
}

// General notation with 15 significant digits, plain down to exponent -5 and in
// exponent form below that and from 15 on.
char* WriteGeneral(char* first, char* last, double magnitude) {
    if (magnitude == 0 || !std::isfinite(magnitude) || DecimalExponent(magnitude) != -5)
        return std::to_chars(first, last, magnitude, std::chars_format::general, kSignificantDigits).ptr;
    // %g would switch to exponent form one decade earlier.
    char* end = std::to_chars(first, last, magnitude, std::chars_format::fixed, kSignificantDigits - 1 + 5).ptr;
    while (end[-1] == '0') --end;
    return end;
}

}  // namespace

std::string DisplayText(double value) {
    std::string text(1, std::signbit(value) && value != 0 ? '-' : ' ');
    const double magnitude = std::fabs(value);
    char digits[64];
    char* end;
    if (magnitude < kLargestPlainInteger && magnitude == std::trunc(magnitude))
        end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(magnitude)).ptr;
    else
        end = WriteGeneral(digits, digits + sizeof digits, magnitude);
    text.append(digits, end);
    return text;
}

std::string FullPrecisionText(double value) {
    char digits[64];
    const double magnitude = std::fabs(value);
    // Whole numbers below 10^15 are their integer digits in the general form too; writing them
    // as integers keeps the general form's tables (about 200 KiB of the C++ library) unread
    // at start-up, where the identity's tooltips are all 0 and 1.
    if (magnitude < kLargestPlainInteger && magnitude == std::trunc(magnitude)) {
        char* first = digits;
        if (std::signbit(value)) *first++ = '-';
        return {digits, std::to_chars(first, digits + sizeof digits, static_cast<std::int64_t>(magnitude)).ptr};
    }
    return {digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17).ptr};
}

std::string ShortestText(double value) {
    if (value == 0) return "0";
    char digits[64];
    return {digits, std::to_chars(digits, digits + sizeof digits, value).ptr};
}

std::string CounterText(std::int16_t n) { return DisplayText(n).substr(1, 2); }

}  // namespace kestrane
