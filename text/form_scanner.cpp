/*
 * Steps through a matrix text and checks the numbers found in it. The scanner's methods skip
 * blanks first; Take and Sees merely try for something, while Expect, ReadNumber and ReadName also
 * record an error when it is absent. They return false on failure, so callers can chain them with
 * && and ||. Each number comes with its byte offset, which AffineMatrix later uses to place an
 * error and AffinePrecision to look at the printed digits again, so both need the text that was
 * scanned.
 */
#include "text/form_scanner.h"

#include <algorithm>
#include <utility>

#include "base/characters.h"
#include "base/decimal.h"
#include "base/hidden_characters.h"
#include "base/utf8.h"
#include "text/display_text.h"
#include "text/printed_precision.h"

namespace kestrane {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != word[i]) return false;
    return true;
}

}  // namespace

TextError ErrorAt(std::string_view text, std::size_t offset, std::string message) {
    return TextError{PositionAt(text, offset), std::move(message)};
}

std::string Found(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return "the end of the text";
    const auto c = static_cast<unsigned char>(text[offset]);
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    // A character that shows no mark of its own is named by its code, so that it shows in a
    // message; a blank too, which quotes would not show.
    if (c < 0x80) return CodePointText(c);
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(text.substr(offset), code);
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (length == 0) return std::string("the byte 0x") + kHex[c >> 4] + kHex[c & 0xf];
    if (IsHidden(code)) return CodePointText(code);
    std::string quoted(1, '\'');
    quoted += text.substr(offset, length);
    quoted += '\'';
    return quoted;
}

std::optional<double> ReadNumberText(std::string_view token, std::string& error) {
    std::string_view body = token;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    // A prefix is enough, so "NaN" and "-Infinity" get their own messages before ReadDecimal sees
    // them. The sign is dropped just for this test.
    if (StartsWithWord(body, "nan")) {
        error = "expected a finite number, found NaN";
        return std::nullopt;
    }
    if (StartsWithWord(body, "inf")) {
        error = "expected a finite number, found an infinity";
        return std::nullopt;
    }
    const DecimalReading number = ReadDecimal(token, {.plus = true, .tinyIsZero = true});
    if (number.ok()) return number.value;
    if (number.status == DecimalStatus::TooLarge)
        error = "the number " + std::string(token.substr(0, 24)) + " is too large for a double";
    else
        error = "expected a number, found '" + std::string(token.substr(0, 24)) + "'";
    return std::nullopt;
}

void FormScanner::SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
}

bool FormScanner::Take(std::string_view word) {
    SkipBlanks();
    // No word boundary is checked: the match is by characters, case included. Blanks stay skipped
    // even without a match.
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
    // Names the character at the current position, so blanks must have been skipped already, as
    // Take, ReadNumber and ReadName do.
    return Fail(at_, "expected " + std::string(expected) + ", found " + Found(text_, at_));
}

bool FormScanner::ReadNumber(double& x, std::size_t& offset) {
    SkipBlanks();
    offset = at_;
    std::size_t end = at_;
    if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
    while (end < text_.size()) {
        const char c = text_[end];
        // A sign belongs to the token after an e: "1e-5" is one token, while "1-5" ends before the
        // "-". A leading sign was passed above, so end - 1 stays inside the token.
        const bool sign = (c == '-' || c == '+') && (text_[end - 1] == 'e' || text_[end - 1] == 'E');
        // Letters are taken in as well, so "12abc" is refused whole instead of being read as 12.
        if (!(IsWordByte(c) || c == '.' || sign)) break;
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
    while (at_ < text_.size() && (IsWordByte(text_[at_]) || text_[at_] == '.')) ++at_;
    if (at_ > start) return true;
    return FailHere(what);
}

bool FormScanner::Fail(std::size_t offset, std::string message) {
    // Later failures on the way out do not replace the first, which lies nearest the cause.
    if (!error_) error_ = ErrorAt(text_, offset, std::move(message));
    return false;
}

std::string_view NumberTextAt(std::string_view text, std::size_t offset) {
    std::size_t end = std::min(offset, text.size());
    while (end < text.size() && (IsDigit(text[end]) || text[end] == '.' || text[end] == 'e' || text[end] == 'E' ||
                                 text[end] == '-' || text[end] == '+'))
        ++end;
    return text.substr(std::min(offset, text.size()), end - std::min(offset, text.size()));
}

double AffinePrecision(const SixteenNumbers& numbers, NumberOrder order, std::string_view text) {
    PrintedPrecision precision;
    for (int k = 0; k < 16; ++k) {
        // j is the column in the matrix as held: k = 7 lies in column 3 when read row by row, but
        // in column 1 when read as a transpose. Column 3 is skipped because an affine matrix fixes
        // it.
        const int j = order == NumberOrder::RowByRow ? k % 4 : k / 4;
        if (j != 3) precision.Note(NumberTextAt(text, numbers.offsets[k]));
    }
    return precision.value();
}

std::optional<Matrix> AffineMatrix(const SixteenNumbers& numbers, NumberOrder order, bool listedAsRows,
                                   std::string_view text, std::optional<TextError>& error) {
    Matrix m{};
    for (int k = 0; k < 16; ++k) {
        // As a transpose, k = 3, the end of the first written row, lands in m[3][0], the x
        // translation.
        if (order == NumberOrder::RowByRow)
            m[k / 4][k % 4] = numbers.values[k];
        else
            m[k % 4][k / 4] = numbers.values[k];
    }
    // Runs in reading order, so the first wrong number in the text is the one reported.
    for (int k = 0; k < 16; ++k) {
        const int i = order == NumberOrder::RowByRow ? k / 4 : k % 4;
        const int j = order == NumberOrder::RowByRow ? k % 4 : k / 4;
        if (j != 3) continue;
        const double affine = i == 3 ? 1 : 0;
        if (m[i][3] == affine) continue;
        // Named by its place in the text, not in the matrix held: k = 14 is "row 4, column 3" or
        // "number 15 of 16".
        const std::string element = listedAsRows
                                        ? "row " + std::to_string(k / 4 + 1) + ", column " + std::to_string(k % 4 + 1)
                                        : "number " + std::to_string(k + 1) + " of 16";
        error = ErrorAt(text, numbers.offsets[k],
                        "a projection, not an affine matrix: " + element + " is " + ShortestText(m[i][3]) +
                            " where an affine matrix has " + (i == 3 ? "1" : "0"));
        return std::nullopt;
    }
    // -0 equals 0 and passed the test above; this makes such an element a plain 0.
    for (int i = 0; i < 4; ++i) m[i][3] = i == 3 ? 1 : 0;
    return m;
}

}  // namespace kestrane
