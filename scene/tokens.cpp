#include "scene/tokens.h"

#include <cstdint>
#include <string>
#include <utility>

#include "base/characters.h"
#include "base/decimal.h"
#include "scene/messages.h"

namespace kestrane::scene {

namespace {

bool Fail(std::optional<TextError>& error, Position at, std::string message) {
    error = TextError{at, std::move(message)};
    return false;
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
// `first` is the kind of token a byte starts: a punctuation mark's, Number for a digit,
// Word for a word's first byte, End for any other.
struct ByteClasses {
    Kind first[256] = {};
    bool word[256] = {};

    constexpr ByteClasses() {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            first[b] = IsDigit(c) ? Kind::Number : IsWordStart(c) ? Kind::Word : PunctuationKind(c);
            word[b] = IsWordByte(c);
        }
    }
};
constexpr ByteClasses kBytes;

bool WordByte(char c) { return kBytes.word[static_cast<unsigned char>(c)]; }

}  // namespace

std::string Describe(const Token& t) { return t.kind == Kind::End ? "the end of the text" : QuotedPiece(t.text); }

Lexer::Lexer(std::string_view text, int firstLine, int firstColumn)
    : text_(text),
      lines_{firstLine, 0},
      firstLine_(firstLine),
      columnOffset_(static_cast<std::size_t>(firstColumn - 1)) {
    // Only a file's own start, 1:1, may hold a byte-order mark.
    if (firstLine == 1 && firstColumn == 1) i_ = lines_.start = ByteOrderMarkLength(text_);
}

// Columns on the first line continue from where the text starts in its file.
Position Lexer::Here() const {
    return {lines_.line, lines_.ColumnOf(i_ + (lines_.line == firstLine_ ? columnOffset_ : 0))};
}

void Lexer::Step() { lines_.Pass(text_, i_++); }

bool Lexer::SkipBlanksAndComments(std::optional<TextError>& error) {
    while (i_ < text_.size()) {
        if (static_cast<unsigned char>(text_[i_]) > ' ' && text_[i_] != '/') break;
        const char c = text_[i_];
        if (c == ' ' || c == '\t') {
            ++i_;
        } else if (IsBlank(c)) {
            Step();
        } else if (c == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
            while (i_ < text_.size() && !IsLineEndByte(text_[i_])) ++i_;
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

bool Lexer::Next(Token& token, std::optional<TextError>& error) {
    if (!SkipBlanksAndComments(error)) return false;
    token = Token{};
    token.at = Here();
    if (i_ == text_.size()) return true;
    const std::size_t start = i_;
    const char c = text_[i_];
    const Kind first = kBytes.first[static_cast<unsigned char>(c)];
    if (first == Kind::Number) return ReadNumber(token, error);
    if (first == Kind::Word) {
        while (i_ < text_.size() && WordByte(text_[i_])) ++i_;
        token.kind = Kind::Word;
        token.text = text_.substr(start, i_ - start);
        return true;
    }
    if (first != Kind::End) {
        token.kind = first;
        token.text = text_.substr(start, 1);
        ++i_;
        return true;
    }
    if (c == '.' && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1])) return ReadNumber(token, error);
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
bool Lexer::ReadNumber(Token& token, std::optional<TextError>& error) {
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
            return Fail(
                error, token.at,
                "the number " + QuotedPiece(text_.substr(start, k - start)) + " has an exponent without digits");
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
    const DecimalReading read = ReadDecimal(token.text, {.tinyIsZero = true});
    if (read.status == DecimalStatus::TooLarge)
        return Fail(error, token.at, "the number " + QuotedPiece(token.text) + " is too large for a double");
    if (!read.ok()) return Fail(error, token.at, "the number " + QuotedPiece(token.text) + " cannot be read");
    token.number = read.value;
    return true;
}

// A string ends at its closing quote on the same line; a backslash keeps the next byte.
bool Lexer::ReadString(Token& token, std::optional<TextError>& error) {
    const std::size_t start = i_++;
    while (i_ < text_.size() && text_[i_] != '"' && !IsLineEndByte(text_[i_])) {
        if (text_[i_] == '\\' && i_ + 1 < text_.size() && !IsLineEndByte(text_[i_ + 1])) ++i_;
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
