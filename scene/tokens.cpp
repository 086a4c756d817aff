#include "scene/tokens.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace kestrane::scene {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool Fail(std::optional<StatementError>& error, Position at, std::string message) {
    error = StatementError{at.line, at.column, std::move(message)};
    return false;
}

int Clamped(std::size_t n) { return n < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(n) : INT_MAX; }

// For a number out of the double range: whether it is too large (rather than too small),
// from the decimal place of its first nonzero digit.
bool Overflows(std::string_view mantissa, std::string_view rest) {
    long long place = 0;  // 10^place is the first nonzero digit's place value
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        place = static_cast<long long>(whole.size() - firstWhole) - 1;
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(point + 1);
        place = -static_cast<long long>(fraction.find_first_not_of('0')) - 1;
    }
    long long exponent = 0;
    if (!rest.empty() && (rest[0] == 'e' || rest[0] == 'E')) {
        std::size_t k = 1;
        const bool negative = rest[k] == '-';
        if (rest[k] == '+' || rest[k] == '-') ++k;
        for (; k < rest.size() && IsDigit(rest[k]); ++k)
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (rest[k] - '0');
        if (negative) exponent = -exponent;
    }
    return place + exponent >= 0;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr Kind PunctuationKind(char c) {
    switch (c) {
        case '<':
            return Kind::Less;
        case '>':
            return Kind::Greater;
        case ',':
            return Kind::Comma;
        case '{':
            return Kind::LeftBrace;
        case '}':
            return Kind::RightBrace;
        case '(':
            return Kind::LeftParen;
        case ')':
            return Kind::RightParen;
        case '+':
            return Kind::Plus;
        case '-':
            return Kind::Minus;
        case '*':
            return Kind::Star;
        case '=':
            return Kind::Equals;
        case ';':
            return Kind::Semicolon;
        default:
            return Kind::End;  // '/' too: it may start a comment, which is no token
    }
}

// Each byte's part in a token, looked up once: the lexer's inner loops are on these.
struct ByteClasses {
    Kind punctuation[256] = {};
    bool word[256] = {};

    constexpr ByteClasses() {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            punctuation[b] = PunctuationKind(c);
            word[b] = IsWordByte(c);
        }
    }
};
constexpr ByteClasses kBytes;

bool WordByte(char c) { return kBytes.word[static_cast<unsigned char>(c)]; }

}  // namespace

std::string Describe(const Token& t) { return t.kind == Kind::End ? "the end of the text" : Quoted(t.text); }

Lexer::Lexer(std::string_view text, int firstLine, int firstColumn)
    : text_(text), line_(firstLine), firstLine_(firstLine), columnOffset_(static_cast<std::size_t>(firstColumn - 1)) {
    // A byte-order mark (a Windows editor's) at the start of a file is no character of it.
    if (firstLine == 1 && firstColumn == 1 && text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = lineStart_ = 3;
}

// Columns on the first line continue from where the text starts in its file.
Position Lexer::Here() const {
    return {line_, Clamped(i_ - lineStart_ + 1 + (line_ == firstLine_ ? columnOffset_ : 0))};
}

// One byte on; a LF, a CR not followed by LF, ends the line.
void Lexer::Step() {
    const char c = text_[i_];
    ++i_;
    if (c == '\n' || (c == '\r' && (i_ == text_.size() || text_[i_] != '\n'))) {
        line_ = line_ < INT_MAX ? line_ + 1 : INT_MAX;
        lineStart_ = i_;
    }
}

bool Lexer::SkipBlanksAndComments(std::optional<StatementError>& error) {
    while (i_ < text_.size()) {
        if (static_cast<unsigned char>(text_[i_]) > ' ' && text_[i_] != '/') break;
        const char c = text_[i_];
        if (c == ' ' || c == '\t') {
            ++i_;
        } else if (IsBlank(c)) {
            Step();
        } else if (c == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
            while (i_ < text_.size() && !IsLineEnd(text_[i_])) ++i_;
        } else if (c == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '*') {
            // Comments nest: each "/*" inside needs its own "*/".
            const Position open = Here();
            std::size_t depth = 1;
            i_ += 2;
            while (i_ < text_.size()) {
                if (text_[i_] == '*' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
                    i_ += 2;
                    if (--depth == 0) break;
                } else if (text_[i_] == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '*') {
                    i_ += 2;
                    ++depth;
                } else {
                    Step();
                }
            }
            if (depth != 0) return Fail(error, open, "a comment '/*' without its closing '*/'");
        } else {
            break;
        }
    }
    return true;
}

bool Lexer::Next(Token& token, std::optional<StatementError>& error) {
    if (!SkipBlanksAndComments(error)) return false;
    token = Token{};
    token.at = Here();
    if (i_ == text_.size()) return true;
    const std::size_t start = i_;
    const char c = text_[i_];
    const Kind punctuation = kBytes.punctuation[static_cast<unsigned char>(c)];
    if (punctuation != Kind::End) {
        token.kind = punctuation;
        token.text = text_.substr(start, 1);
        ++i_;
        return true;
    }
    if (IsDigit(c) || (c == '.' && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1]))) return ReadNumber(token, error);
    if (IsWordStart(c)) {
        while (i_ < text_.size() && WordByte(text_[i_])) ++i_;
        token.kind = Kind::Word;
        token.text = text_.substr(start, i_ - start);
        return true;
    }
    if (c == '#' && i_ + 1 < text_.size() && IsWordStart(text_[i_ + 1])) {
        ++i_;
        while (i_ < text_.size() && IsWordByte(text_[i_])) ++i_;
        token.kind = Kind::Directive;
        token.text = text_.substr(start, i_ - start);
        return true;
    }
    if (c == '.') {
        if (i_ + 1 < text_.size() && IsWordStart(text_[i_ + 1])) {
            token.kind = Kind::Dot;
            token.text = text_.substr(start, 1);
            ++i_;
            return true;
        }
        return Fail(error, token.at, "a '.' without digits");
    }
    if (c == '"') return ReadString(token, error);
    if (c == '/') {  // not a comment's start, which was skipped
        token.kind = Kind::Slash;
        token.text = text_.substr(start, 1);
        ++i_;
        return true;
    }
    return Fail(error, token.at, UnknownCharacter(text_.substr(i_)));
}

// Digits with at most one point, then an exponent: "e" or "E", a sign, digits. The value
// is the double nearest the decimal number.
bool Lexer::ReadNumber(Token& token, std::optional<StatementError>& error) {
    const std::size_t start = i_;
    // The digits as an integer while it stays exact, for the common short number.
    std::uint64_t integer = 0;
    int significant = 0, fraction = 0;
    const auto digits = [&](bool afterPoint) {
        for (; i_ < text_.size() && IsDigit(text_[i_]); ++i_) {
            significant += integer != 0 || text_[i_] != '0';
            fraction += afterPoint;
            integer = integer * 10 + static_cast<std::uint64_t>(text_[i_] - '0');
        }
    };
    digits(false);
    if (i_ < text_.size() && text_[i_] == '.') {
        ++i_;
        digits(true);
    }
    const std::size_t mantissaEnd = i_;
    if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
        std::size_t k = i_ + 1;
        if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
        if (k == text_.size() || !IsDigit(text_[k])) {
            return Fail(error, token.at,
                        "the number " + Quoted(text_.substr(start, k - start)) + " has an exponent without digits");
        }
        while (k < text_.size() && IsDigit(text_[k])) ++k;
        i_ = k;
    }
    token.kind = Kind::Number;
    token.text = text_.substr(start, i_ - start);
    // Below 2^53 the integer is an exact double, as is a power of ten up to 10^22: one
    // correctly rounded division then gives the double nearest the decimal, as from_chars.
    if (mantissaEnd == i_ && significant <= 15 && fraction <= 22) {
        token.number = static_cast<double>(integer) / kPowersOfTen[fraction];
        return true;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + i_;
    const auto [end, status] = std::from_chars(first, last, token.number, std::chars_format::general);
    if (status == std::errc::result_out_of_range) {
        if (Overflows(text_.substr(start, mantissaEnd - start), text_.substr(mantissaEnd)))
            return Fail(error, token.at, "the number " + Quoted(token.text) + " is too large for a double");
        token.number = 0;  // nearer zero than to the smallest double
    } else if (status != std::errc() || end != last) {
        return Fail(error, token.at, "the number " + Quoted(token.text) + " cannot be read");
    }
    return true;
}

// A string ends at its closing quote on the same line; a backslash keeps the next byte.
bool Lexer::ReadString(Token& token, std::optional<StatementError>& error) {
    const std::size_t start = i_++;
    while (i_ < text_.size() && text_[i_] != '"' && !IsLineEnd(text_[i_])) {
        if (text_[i_] == '\\' && i_ + 1 < text_.size() && !IsLineEnd(text_[i_ + 1])) ++i_;
        ++i_;
    }
    if (i_ == text_.size() || text_[i_] != '"')
        return Fail(error, token.at, "a string without its closing '\"' on its line");
    ++i_;
    token.kind = Kind::String;
    token.text = text_.substr(start, i_ - start);
    return true;
}

}  // namespace kestrane::scene
