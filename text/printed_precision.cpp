/*
 * Works out how fine a printed matrix's numbers are by reading the shape of their digits, not
 * their values. LastDigitUnit turns one number into the power of ten of its last digit, and
 * PrintedPrecision keeps the smallest of these and remembers any text that was no plain number.
 * The two functions at the end cut a text into twelve pieces and note each one.
 * MatrixTextPrecision demands that the whole text be one matrix, while PastedPrecision cuts as
 * loosely as Paste does.
 */
#include "text/printed_precision.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/characters.h"

namespace kestrane {

namespace {

// 10^exponent, correctly rounded; 0 below the doubles, infinite above them.
double PowerOfTen(long exponent) {
    // Doubles end near 1e-324 and 1.8e308, so limiting the exponent to 400 either way changes no
    // result and keeps the text short.
    exponent = std::clamp(exponent, -400L, 400L);
    char text[16] = "1e";
    const auto end = std::to_chars(text + 2, text + sizeof text, exponent).ptr;
    double value = 0;
    const auto read = std::from_chars(text, end, value);
    // from_chars leaves value untouched when out of range, so the exponent's sign decides between
    // zero and infinity.
    if (read.ec == std::errc::result_out_of_range) return exponent < 0 ? 0.0 : HUGE_VAL;
    return value;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Exponents past any double stop growing here.
constexpr long kExponentCap = 100000;

}  // namespace

// number := [sign] (digits ["." [digits]] | "." digits) [("e" | "E") [sign] digits]
std::optional<double> LastDigitUnit(std::string_view number) {
    const std::string_view t = Trimmed(number);
    std::size_t at = 0;
    if (at < t.size() && (t[at] == '-' || t[at] == '+')) ++at;
    std::size_t digits = 0, decimals = 0;
    for (; at < t.size() && IsDigit(t[at]); ++at) ++digits;
    if (at < t.size() && t[at] == '.') {
        for (++at; at < t.size() && IsDigit(t[at]); ++at) ++decimals;
    }
    // A lone sign or point has no digit and is no number.
    if (digits + decimals == 0) return std::nullopt;
    long exponent = 0;
    if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
        ++at;
        const bool negative = at < t.size() && t[at] == '-';
        if (at < t.size() && (t[at] == '-' || t[at] == '+')) ++at;
        const std::size_t first = at;
        // Capping after each digit keeps a long run of exponent digits from overflowing the long.
        for (; at < t.size() && IsDigit(t[at]); ++at) exponent = std::min(exponent * 10 + (t[at] - '0'), kExponentCap);
        if (at == first) return std::nullopt;
        if (negative) exponent = -exponent;
    }
    if (at != t.size()) return std::nullopt;
    // Each decimal lowers the unit by one power of ten: "0.25e3" has exponent 3 and two decimals,
    // so its unit is 10.
    return PowerOfTen(exponent - static_cast<long>(std::min<std::size_t>(decimals, kExponentCap)));
}

void PrintedPrecision::Note(std::string_view number) {
    const std::optional<double> unit = LastDigitUnit(number);
    if (!unit)
        shapeless_ = true;
    else
        finest_ = std::min(finest_, *unit);
}

// finest_ starts at 1, coarser than kCoarsestPrinted, so an object that has noted nothing gives 0.
double PrintedPrecision::value() const { return shapeless_ || !(finest_ <= kCoarsestPrinted) ? 0.0 : finest_; }

double MatrixTextPrecision(std::string_view text) {
    text.remove_prefix(ByteOrderMarkLength(text));
    text = Trimmed(text);
    constexpr std::string_view kWord = "matrix";
    if (!text.starts_with(kWord)) return 0;
    text.remove_prefix(kWord.size());
    text = Trimmed(text);
    // Both tests passing means at least two characters, so the size() - 2 below can't wrap round.
    if (!text.starts_with('<') || !text.ends_with('>')) return 0;
    text = text.substr(1, text.size() - 2);
    PrintedPrecision precision;
    for (int k = 0; k < 12; ++k) {
        const std::size_t comma = text.find(',');
        // The first eleven pieces need a comma after them and the twelfth must have none, so
        // eleven or thirteen elements give 0.
        if ((comma == std::string_view::npos) != (k == 11)) return 0;
        precision.Note(text.substr(0, comma));
        if (k < 11) text.remove_prefix(comma + 1);
    }
    return precision.value();
}

double PastedPrecision(std::string_view text) {
    // The pieces as ReadMatrixText cuts them: after the first "<", eleven ended by ",", the
    // twelfth by ">".
    const std::size_t open = text.find('<');
    if (open == std::string_view::npos) return 0;
    text.remove_prefix(open + 1);
    PrintedPrecision precision;
    for (int k = 0; k < 12; ++k) {
        // With thirteen elements the twelfth piece runs on to ">" with a comma inside it, which
        // Note takes as no plain number, so the result is 0.
        const std::size_t end = text.find(k < 11 ? ',' : '>');
        if (end == std::string_view::npos) return 0;
        precision.Note(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return precision.value();
}

}  // namespace kestrane
