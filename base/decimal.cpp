#include "base/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "base/characters.h"

namespace kestrane {

namespace {

// For a number beyond the double range: whether it is too large rather than too small,
// that is, whether its first nonzero digit, moved by the exponent, stands at 10^0 or above.
// `number` has the grammar's form without a '+', and a nonzero digit.
bool TooLarge(std::string_view number) {
    if (!number.empty() && number[0] == '-') number.remove_prefix(1);
    std::size_t mantissaEnd = 0;
    while (mantissaEnd < number.size() && number[mantissaEnd] != 'e' && number[mantissaEnd] != 'E') ++mantissaEnd;
    const std::string_view mantissa = number.substr(0, mantissaEnd);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t first = 0;
    while (first < mantissa.size() && (mantissa[first] == '0' || mantissa[first] == '.')) ++first;
    if (first == mantissa.size()) return false;
    // 10^place is the first nonzero digit's place value.
    const long long place =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    // The exponent stops growing far beyond the digits any text can hold, so that the sum
    // below still decides.
    constexpr long long kLargestExponent = 1'000'000'000'000'000;
    long long exponent = 0;
    std::size_t k = mantissaEnd + 1;
    bool negative = false;
    if (k < number.size() && (number[k] == '-' || number[k] == '+')) negative = number[k++] == '-';
    for (; k < number.size() && IsDigit(number[k]); ++k)
        if (exponent < kLargestExponent) exponent = exponent * 10 + (number[k] - '0');
    return place + (negative ? -exponent : exponent) >= 0;
}

}  // namespace

DecimalReading ReadDecimal(std::string_view text, DecimalOptions options) {
    if (options.blanks) {
        while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
        while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
    }
    // std::from_chars takes a '-' but no '+'.
    if (options.plus && !text.empty() && text.front() == '+') text.remove_prefix(1);
    DecimalReading reading;
    double value = 0;
    const char* last = text.data() + text.size();
    const auto [end, status] = std::from_chars(text.data(), last, value, std::chars_format::general);
    if (end != last) return reading;
    if (status == std::errc::result_out_of_range) {
        if (TooLarge(text)) {
            reading.status = DecimalStatus::TooLarge;
        } else if (!options.tinyIsZero) {
            reading.status = DecimalStatus::TooSmall;
        } else {
            reading.status = DecimalStatus::Read;
            reading.value = text.front() == '-' ? -0.0 : 0.0;
        }
        return reading;
    }
    // from_chars takes "inf" and "nan" too; a number here is finite.
    if (status != std::errc() || !std::isfinite(value)) return reading;
    reading.status = DecimalStatus::Read;
    reading.value = value;
    return reading;
}

}  // namespace kestrane
