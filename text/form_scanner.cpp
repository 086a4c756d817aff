#include "text/form_scanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/display_text.h"

namespace kestrane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != word[i]) return false;
    return true;
}

// Whether a number out of the double range is too large rather than too small: its first
// nonzero digit, moved by the exponent, stands at 10^0 or above.
bool TooLarge(std::string_view token) {
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    std::size_t mantissaEnd = 0;
    while (mantissaEnd < token.size() && token[mantissaEnd] != 'e' && token[mantissaEnd] != 'E') ++mantissaEnd;
    const std::string_view mantissa = token.substr(0, mantissaEnd);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t first = 0;
    while (first < mantissa.size() && (mantissa[first] == '0' || mantissa[first] == '.')) ++first;
    if (first == mantissa.size()) return false;
    const long long place =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    long long exponent = 0;
    std::size_t i = mantissaEnd + 1;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    for (; i < token.size() && IsDigit(token[i]); ++i)
        if (exponent < 100000000) exponent = exponent * 10 + (token[i] - '0');
    return place + (negative ? -exponent : exponent) >= 0;
}

}  // namespace

FormError ErrorAt(std::string_view text, std::size_t offset, std::string message) {
    FormError error;
    error.message = std::move(message);
    if (offset > text.size()) offset = text.size();
    // LF, a lone CR and CRLF each end a line, as in the statements.
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++error.line;
            lineStart = i + 1;
        }
    error.column = static_cast<int>(offset - lineStart) + 1;
    return error;
}

std::string Found(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return "the end of the text";
    const auto c = static_cast<unsigned char>(text[offset]);
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    // Anything not visible by itself is named by its code, so that it shows in a message.
    unsigned code = c;
    int length = 1;
    if (c >= 0xc2 && c < 0xe0)
        code = c & 0x1f, length = 2;
    else if (c >= 0xe0 && c < 0xf0)
        code = c & 0x0f, length = 3;
    else if (c >= 0xf0 && c < 0xf5)
        code = c & 0x07, length = 4;
    else if (c >= 0x80)
        length = 0;
    for (int k = 1; k < length; ++k) {
        const std::size_t at = offset + static_cast<std::size_t>(k);
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) {
            length = 0;
            break;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[at]) & 0x3f);
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (int shift = code > 0xffff ? 20 : 12; shift >= 0; shift -= 4) digits += kHex[(code >> shift) & 0xf];
    if (length == 0) return std::string("the byte 0x") + kHex[c >> 4] + kHex[c & 0xf];
    return "U+" + digits;
}

std::optional<double> ReadNumberText(std::string_view token, std::string& error) {
    std::string_view body = token;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    if (StartsWithWord(body, "nan")) {
        error = "expected a finite number, found NaN";
        return std::nullopt;
    }
    if (StartsWithWord(body, "inf")) {
        error = "expected a finite number, found an infinity";
        return std::nullopt;
    }
    // from_chars takes "-" but not "+".
    const std::string_view digits = !token.empty() && token[0] == '+' ? token.substr(1) : token;
    const std::size_t first = !digits.empty() && digits[0] == '-' ? 1 : 0;
    if (first >= digits.size() || !(IsDigit(digits[first]) || digits[first] == '.')) {
        error = "expected a number, found '" + std::string(token.substr(0, 24)) + "'";
        return std::nullopt;
    }
    double x = 0;
    const char* last = digits.data() + digits.size();
    const auto [end, status] = std::from_chars(digits.data(), last, x, std::chars_format::general);
    if (status == std::errc::result_out_of_range && end == last) {
        if (TooLarge(digits)) {
            error = "the number " + std::string(token.substr(0, 24)) + " is too large for a double";
            return std::nullopt;
        }
        return digits[0] == '-' ? -0.0 : 0.0;
    }
    if (status != std::errc() || end != last) {
        error = "expected a number, found '" + std::string(token.substr(0, 24)) + "'";
        return std::nullopt;
    }
    return x;
}

void FormScanner::SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
}

bool FormScanner::Take(std::string_view word) {
    SkipBlanks();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
}

bool FormScanner::Sees(char c) {
    SkipBlanks();
    return at_ < text_.size() && text_[at_] == c;
}

bool FormScanner::AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
}

bool FormScanner::Expect(std::string_view word, std::string_view what) {
    if (Take(word)) return true;
    return FailHere(what);
}

bool FormScanner::FailHere(std::string_view expected) {
    return Fail(at_, "expected " + std::string(expected) + ", found " + Found(text_, at_));
}

bool FormScanner::ReadNumber(double& x, std::size_t& offset) {
    SkipBlanks();
    offset = at_;
    std::size_t end = at_;
    if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
    while (end < text_.size()) {
        const char c = text_[end];
        const bool sign = (c == '-' || c == '+') && (text_[end - 1] == 'e' || text_[end - 1] == 'E');
        if (!(IsDigit(c) || IsLetter(c) || c == '.' || c == '_' || sign)) break;
        ++end;
    }
    if (end == at_) return FailHere("a number");
    std::string reason;
    const auto number = ReadNumberText(text_.substr(at_, end - at_), reason);
    if (!number) return Fail(at_, reason);
    x = *number;
    at_ = end;
    return true;
}

bool FormScanner::ReadName(std::string_view what) {
    SkipBlanks();
    const std::size_t start = at_;
    while (at_ < text_.size() &&
           (IsLetter(text_[at_]) || IsDigit(text_[at_]) || text_[at_] == '_' || text_[at_] == '.'))
        ++at_;
    if (at_ > start) return true;
    return FailHere(what);
}

bool FormScanner::Fail(std::size_t offset, std::string message) {
    if (!error_) error_ = ErrorAt(text_, offset, std::move(message));
    return false;
}

std::optional<Matrix> AffineMatrix(const SixteenNumbers& numbers, NumberOrder order, bool listedAsRows,
                                   std::string_view text, std::optional<FormError>& error) {
    Matrix m{};
    for (int k = 0; k < 16; ++k) {
        if (order == NumberOrder::RowByRow)
            m[k / 4][k % 4] = numbers.values[k];
        else
            m[k % 4][k / 4] = numbers.values[k];
    }
    for (int k = 0; k < 16; ++k) {
        const int i = order == NumberOrder::RowByRow ? k / 4 : k % 4;
        const int j = order == NumberOrder::RowByRow ? k % 4 : k / 4;
        if (j != 3) continue;
        const double affine = i == 3 ? 1 : 0;
        if (m[i][3] == affine) continue;
        const std::string element = listedAsRows
                                        ? "row " + std::to_string(k / 4 + 1) + ", column " + std::to_string(k % 4 + 1)
                                        : "number " + std::to_string(k + 1) + " of 16";
        error = ErrorAt(text, numbers.offsets[k],
                        "a projection, not an affine matrix: " + element + " is " + ShortestText(m[i][3]) +
                            " where an affine matrix has " + (i == 3 ? "1" : "0"));
        return std::nullopt;
    }
    for (int i = 0; i < 4; ++i) m[i][3] = i == 3 ? 1 : 0;
    return m;
}

}  // namespace kestrane
