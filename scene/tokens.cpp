#include "scene/tokens.h"

#include <cstdint>
#include <string>

#include "base/characters.h"
#include "base/decimal.h"
#include "base/utf8.h"
#include "scene/messages.h"

namespace kestrane::scene {

namespace {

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
        case '!':
            return Kind::Not;
        case '&':
            return Kind::And;
        case '|':
            return Kind::Or;
        case '?':
            return Kind::Question;
        case ':':
            return Kind::Colon;
        case '[':
            return Kind::LeftBracket;
        case ']':
            return Kind::RightBracket;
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

// '<', '>' and '!' with a '=' after them are one token.
constexpr Kind WithEquals(Kind k) {
    return k == Kind::Less      ? Kind::LessEqual
           : k == Kind::Greater ? Kind::GreaterEqual
           : k == Kind::Not     ? Kind::NotEqual
                                : Kind::End;
}

}  // namespace

std::string Describe(const Token& t) {
    if (t.kind == Kind::End) return t.text.empty() ? "the end of the text" : QuotedPiece(t.text);
    return QuotedPiece(t.text);
}

std::string ProblemText(const Token& t) {
    switch (t.problem) {
        case Problem::None:
            break;
        case Problem::UnknownCharacter:
            return UnknownCharacter(t.text);
        case Problem::DotWithoutDigits:
            return "a '.' without digits";
        case Problem::ExponentWithoutDigits:
            return "the number " + QuotedPiece(t.text) + " has an exponent without digits";
        case Problem::NumberTooLarge:
            return "the number " + QuotedPiece(t.text) + " is too large for a double";
        case Problem::NumberUnreadable:
            return "the number " + QuotedPiece(t.text) + " cannot be read";
        case Problem::OpenString:
            return "a string without its closing '\"' on its line";
        case Problem::OpenComment:
            return "a comment '/*' without its closing '*/'";
    }
    return {};
}

std::string_view DirectiveName(const Token& directive) {
    std::string_view name = directive.text.substr(1);
    while (!name.empty() && IsSpaceOrTab(name.front())) name.remove_prefix(1);
    return name;
}

Lexer::Lexer(std::string_view text, int firstLine, int firstColumn)
    : text_(text),
      lines_{firstLine, 0},
      firstLine_(firstLine),
      columnOffset_(static_cast<std::size_t>(firstColumn - 1)) {
    // Only a file's own start, 1:1, may hold a byte-order mark.
    if (firstLine == 1 && firstColumn == 1) i_ = lines_.start = ByteOrderMarkLength(text_);
}

Lexer Lexer::Until(const char* end) const {
    Lexer until = *this;
    until.text_ = text_.substr(0, static_cast<std::size_t>(end - text_.data()));
    until.values_ = true;
    return until;
}

// Columns on the first line continue from where the text starts in its file.
Position Lexer::Here() const {
    return {lines_.line, lines_.ColumnOf(i_ + (lines_.line == firstLine_ ? columnOffset_ : 0))};
}

void Lexer::Step() { lines_.Pass(text_, i_++); }

// A comment left open runs to the end of the text; the End token carries its problem.
void Lexer::SkipBlanksAndComments(Token& token) {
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
            if (depth != 0) {
                token.problem = Problem::OpenComment;
                token.at = open;
            }
        } else {
            break;
        }
    }
}

void Lexer::Next(Token& token) {
    token = Token{};
    SkipBlanksAndComments(token);
    if (i_ == text_.size()) {
        if (token.problem == Problem::None) token.at = Here();
        token.text = text_.substr(i_, 0);
        return;
    }
    token.at = Here();
    const std::size_t start = i_;
    const char c = text_[i_];
    const Kind first = kBytes.first[static_cast<unsigned char>(c)];
    if (first == Kind::Number) return ReadNumber(token);
    if (first == Kind::Word) {
        while (i_ < text_.size() && WordByte(text_[i_])) ++i_;
        token.kind = Kind::Word;
        token.text = text_.substr(start, i_ - start);
        return;
    }
    if (first != Kind::End) {
        token.kind = first;
        ++i_;
        if (i_ < text_.size() && text_[i_] == '=' && WithEquals(first) != Kind::End) {
            token.kind = WithEquals(first);
            ++i_;
        }
        token.text = text_.substr(start, i_ - start);
        return;
    }
    if (c == '.' && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1])) return ReadNumber(token);
    if (c == '"') return ReadString(token);
    ++i_;
    token.kind = Kind::Other;
    if (c == '#') {
        // A scan reads "# declare" as the directive, which a reading refuses.
        std::size_t k = i_;
        while (k < text_.size() && IsSpaceOrTab(text_[k])) ++k;
        if (k < text_.size() && IsWordStart(text_[k])) {
            token.kind = Kind::Directive;
            for (i_ = k; i_ < text_.size() && IsWordByte(text_[i_]);) ++i_;
            if (k > start + 1) token.problem = Problem::UnknownCharacter;
        } else {
            token.problem = Problem::UnknownCharacter;
        }
    } else if (c == '.') {
        if (i_ < text_.size() && IsWordStart(text_[i_])) {
            token.kind = Kind::Dot;
        } else {
            token.problem = Problem::DotWithoutDigits;
        }
    } else if (c == '/') {  // not a comment's start, which was skipped
        token.kind = Kind::Slash;
    } else {
        // One character, or one byte where no well-formed UTF-8 character starts.
        char32_t code = 0;
        const std::size_t length = static_cast<unsigned char>(c) < 0x80 ? 1 : DecodeUtf8(text_.substr(start), code);
        i_ = start + (length == 0 ? 1 : length);
        token.problem = Problem::UnknownCharacter;
    }
    token.text = text_.substr(start, i_ - start);
}

// Digits with at most one point, then an exponent: "e" or "E", a sign, digits. The value
// is the double nearest the decimal number.
void Lexer::ReadNumber(Token& token) {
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
    token.kind = Kind::Number;
    const std::size_t mantissaEnd = i_;
    if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
        std::size_t k = i_ + 1;
        if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
        if (k == text_.size() || !IsDigit(text_[k])) {
            i_ = k;
            token.text = text_.substr(start, i_ - start);
            token.problem = Problem::ExponentWithoutDigits;
            return;
        }
        while (k < text_.size() && IsDigit(text_[k])) ++k;
        i_ = k;
    }
    token.text = text_.substr(start, i_ - start);
    if (!values_) return;
    // Below 2^53 the integer is an exact double, as is a power of ten up to 10^22: one
    // correctly rounded division then gives the double nearest the decimal, as from_chars.
    if (mantissaEnd == i_ && significant <= 15 && fraction <= 22) {
        token.number = static_cast<double>(integer) / kPowersOfTen[fraction];
        return;
    }
    const DecimalReading read = ReadDecimal(token.text, {.tinyIsZero = true});
    if (read.status == DecimalStatus::TooLarge) {
        token.problem = Problem::NumberTooLarge;
    } else if (!read.ok()) {
        token.problem = Problem::NumberUnreadable;
    }
    token.number = read.value;
}

// A string ends at its closing quote on the same line; a backslash keeps the next byte.
// One left open on its line runs, for the scan, to the next quote, a backslash keeping any
// byte, or to the end of the text.
void Lexer::ReadString(Token& token) {
    const std::size_t start = i_++;
    while (i_ < text_.size() && text_[i_] != '"' && !IsLineEndByte(text_[i_])) {
        if (text_[i_] == '\\' && i_ + 1 < text_.size() && !IsLineEndByte(text_[i_ + 1])) ++i_;
        ++i_;
    }
    token.kind = Kind::String;
    if (i_ == text_.size() || text_[i_] != '"') {
        token.problem = Problem::OpenString;
        for (i_ = start + 1; i_ < text_.size() && text_[i_] != '"';) {
            if (text_[i_] == '\\' && i_ + 1 < text_.size()) ++i_;
            Step();
        }
    }
    if (i_ < text_.size()) ++i_;
    token.text = text_.substr(start, i_ - start);
}

}  // namespace kestrane::scene
