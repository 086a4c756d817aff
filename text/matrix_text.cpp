#include "text/matrix_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/stod.h"

namespace kestrane {

namespace {

constexpr double kFractionScale = 1e12;  // twelve decimals; exact as a double
constexpr std::size_t kDecimals = 12;
constexpr double kLargestTruncated = 1e15;

constexpr double kExactIntegers = 9007199254740992.0;  // 2^53

// The decimal digits of a whole double. Below 2^53 they are exact; above, the shortest
// digits that read back as the same double, padded with zeros, so that the rounding
// noise of the product does not show as invented decimals (999999999999999 would
// otherwise be written 999999999999999.051214880768).
std::string WholeDigits(double whole) {
    char buffer[32];
    if (whole < kExactIntegers)
        return {buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(whole)).ptr};
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::scientific).ptr;
    const char* e = buffer;
    while (*e != 'e') ++e;
    int exponent = 0;
    std::from_chars(e + 2, end, exponent);  // "e+NN": whole numbers this large have a positive exponent
    std::string digits(1, buffer[0]);
    if (e > buffer + 1) digits.append(static_cast<const char*>(buffer + 2), e);
    digits.append(exponent + 1 - digits.size(), '0');
    return digits;
}

}  // namespace

std::string ElementText(double x) {
    std::string text(1, x < 0 ? '-' : ' ');
    const double magnitude = std::fabs(x);
    if (!(magnitude < kLargestTruncated)) {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
        return text.append(buffer, written.ptr);
    }
    const std::string p = WholeDigits(std::floor(magnitude * kFractionScale));
    if (p.size() > kDecimals) {
        text.append(p.substr(0, p.size() - kDecimals));
        text += '.';
        text.append(p.substr(p.size() - kDecimals));
    } else {
        text += "0.";
        text.append(kDecimals - p.size(), '0');
        text.append(p);
    }
    // Drop the trailing zeros of the twelve decimals, and the point when nothing is left.
    for (int n = 0; n < 13; ++n) {
        const char last = text.back();
        if (last >= '1' && last <= '9') break;
        text.pop_back();
    }
    return text;
}

std::string MatrixText(const Matrix& m) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            text += ElementText(m[i][j]);
            text += ',';
        }
    }
    text.back() = '>';
    return text;
}

std::string ExactMatrixText(const Matrix& m) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double x = m[i][j];
            text += std::signbit(x) ? '-' : ' ';
            char digits[32];
            text.append(digits, std::to_chars(digits, digits + sizeof digits, std::fabs(x)).ptr);
            text += ',';
        }
    }
    text.back() = '>';
    return text;
}

std::optional<MatrixElements> ReadMatrixText(std::string_view text) {
    constexpr std::string_view kWord = "matrix";
    if (text.substr(0, kWord.size()) != kWord) return std::nullopt;
    const std::size_t open = text.find('<', kWord.size());
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(open + 1);

    MatrixElements elements{};
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const char terminator = k + 1 < elements.size() ? ',' : '>';
        const std::size_t end = rest.find(terminator);
        if (end == std::string_view::npos) return std::nullopt;
        elements[k] = StoD(rest.substr(0, end));
        if (!std::isfinite(elements[k])) return std::nullopt;
        rest = rest.substr(end + 1);
    }
    return elements;
}

}  // namespace kestrane
