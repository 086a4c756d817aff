#include "scene/statement_reader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "engine/invert.h"

namespace kestrane {

namespace {

// The double nearest π: `rotate <0, 0, 90>` then leaves a cosine residue of 6.1e-17.
constexpr double kPi = 3.141592653589793;

// Longest piece of the text quoted in a message.
constexpr std::size_t kQuotedBytes = 32;

enum class Kind {
    End,
    Number,
    Word,
    Less,
    Greater,
    Comma,
    LeftBrace,
    RightBrace,
    LeftParen,
    RightParen,
    Plus,
    Minus,
    Star,
    Slash,
};

struct Position {
    int line = 1;
    int column = 1;
};

struct Token {
    Kind kind = Kind::End;
    std::string_view text;
    Position at;
    double number = 0;
};

std::string PositionText(Position p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordByte(char c) { return IsWordStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A piece of the text in quotes, cut short when long, with bytes outside printable ASCII
// written as \xNN so that a message never carries a broken character or a NUL.
std::string Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "'";
    for (std::size_t k = 0; k < text.size() && k < kQuotedBytes; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte >= 0x20 && byte < 0x7F) {
            quoted += static_cast<char>(byte);
        } else {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        }
    }
    if (text.size() > kQuotedBytes) quoted += "...";
    return quoted + "'";
}

std::string Describe(const Token& t) { return t.kind == Kind::End ? "the end of the text" : Quoted(t.text); }

// How a character the language does not use is named: printable ASCII as itself, a
// well-formed UTF-8 sequence by its code point, any other byte by its value.
std::string UnknownCharacter(std::string_view rest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead >= 0x20 && lead < 0x7F) return "unknown character " + Quoted(rest.substr(0, 1));
    int length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
    }
    bool wellFormed = length > 0 && rest.size() >= static_cast<std::size_t>(length);
    for (int k = 1; wellFormed && k < length; ++k) {
        const auto byte = static_cast<unsigned char>(rest[k]);
        wellFormed = (byte & 0xC0) == 0x80;
        code = (code << 6) | (byte & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (wellFormed && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        std::string name = "unknown character U+";
        for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) name += kHex[(code >> shift) & 0xF];
        return name + " " + std::string(rest.substr(0, length));
    }
    return std::string("unknown byte 0x") + kHex[lead >> 4] + kHex[lead & 0xF];
}

// Splits the text into tokens, skipping blanks and comments, one token at a time.
class Lexer {
  public:
    Lexer(std::string_view text, int firstLine, int firstColumn)
        : text_(text),
          line_(firstLine),
          firstLine_(firstLine),
          columnOffset_(static_cast<std::size_t>(firstColumn - 1)) {}

    // The next token, or false with `error` set.
    bool Next(Token& token, std::optional<StatementError>& error) {
        if (!SkipBlanksAndComments(error)) return false;
        token = Token{};
        token.at = Here();
        if (i_ == text_.size()) {
            token.text = {};
            return true;
        }
        const std::size_t start = i_;
        const char c = text_[i_];
        if (IsDigit(c) || (c == '.' && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1]))) {
            return ReadNumber(token, error);
        }
        if (IsWordStart(c)) {
            while (i_ < text_.size() && IsWordByte(text_[i_])) ++i_;
            token.kind = Kind::Word;
            token.text = text_.substr(start, i_ - start);
            return true;
        }
        switch (c) {
            case '<':
                token.kind = Kind::Less;
                break;
            case '>':
                token.kind = Kind::Greater;
                break;
            case ',':
                token.kind = Kind::Comma;
                break;
            case '{':
                token.kind = Kind::LeftBrace;
                break;
            case '}':
                token.kind = Kind::RightBrace;
                break;
            case '(':
                token.kind = Kind::LeftParen;
                break;
            case ')':
                token.kind = Kind::RightParen;
                break;
            case '+':
                token.kind = Kind::Plus;
                break;
            case '-':
                token.kind = Kind::Minus;
                break;
            case '*':
                token.kind = Kind::Star;
                break;
            case '/':
                token.kind = Kind::Slash;
                break;
            case '.':
                return Fail(error, token.at, "a '.' without digits");
            default:
                return Fail(error, token.at, UnknownCharacter(text_.substr(i_)));
        }
        ++i_;
        token.text = text_.substr(start, 1);
        return true;
    }

  private:
    static bool Fail(std::optional<StatementError>& error, Position at, std::string message) {
        error = StatementError{at.line, at.column, std::move(message)};
        return false;
    }

    static int Clamped(std::size_t n) { return n < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(n) : INT_MAX; }

    // Columns on the first line continue from where the text starts in its file.
    Position Here() const { return {line_, Clamped(i_ - lineStart_ + 1 + (line_ == firstLine_ ? columnOffset_ : 0))}; }

    void Step() {
        if (text_[i_] == '\n') {
            line_ = line_ < INT_MAX ? line_ + 1 : INT_MAX;
            lineStart_ = i_ + 1;
        }
        ++i_;
    }

    bool SkipBlanksAndComments(std::optional<StatementError>& error) {
        while (i_ < text_.size()) {
            if (IsBlank(text_[i_])) {
                Step();
            } else if (text_.substr(i_, 2) == "//") {
                while (i_ < text_.size() && text_[i_] != '\n') ++i_;
            } else if (text_.substr(i_, 2) == "/*") {
                const Position open = Here();
                i_ += 2;
                while (i_ < text_.size() && text_.substr(i_, 2) != "*/") Step();
                if (i_ == text_.size()) return Fail(error, open, "a comment '/*' without its closing '*/'");
                i_ += 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Digits with at most one point, then an exponent: "e" or "E", a sign, digits. The
    // value is the double nearest the decimal number.
    bool ReadNumber(Token& token, std::optional<StatementError>& error) {
        const std::size_t start = i_;
        while (i_ < text_.size() && IsDigit(text_[i_])) ++i_;
        if (i_ < text_.size() && text_[i_] == '.') {
            ++i_;
            while (i_ < text_.size() && IsDigit(text_[i_])) ++i_;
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

    // For a number out of the double range: whether it is too large (rather than too
    // small), from the decimal place of its first nonzero digit.
    static bool Overflows(std::string_view mantissa, std::string_view rest) {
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

    std::string_view text_;
    std::size_t i_ = 0;
    int line_ = 1;
    int firstLine_ = 1;
    std::size_t columnOffset_ = 0;
    std::size_t lineStart_ = 0;
};

// A float, or a vector of three.
struct Value {
    bool vector = false;
    double v[3] = {0, 0, 0};
    Position at;  // the expression's first token
};

bool IsFiniteValue(const Value& value) {
    const int n = value.vector ? 3 : 1;
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(value.v[k])) return false;
    return true;
}

// One open `transform { }` block: what it has composed so far.
struct Block {
    Matrix step = kIdentity;
    Position open;
    bool inverse = false;
    Position firstInverse;
};

class Reader {
  public:
    Reader(std::string_view text, const ReadOptions& options)
        : lexer_(text, options.firstLine, options.firstColumn), clock_(options.clock) {}

    StatementReading Read() {
        StatementReading reading;
        Matrix step = kIdentity;
        if (Statements(step)) {
            reading.step = step;
        } else {
            reading.error = std::move(error_);
        }
        return reading;
    }

  private:
    bool Advance() { return lexer_.Next(token_, error_); }

    bool Fail(Position at, std::string message) {
        error_ = StatementError{at.line, at.column, std::move(message)};
        return false;
    }

    // The statements of the whole text; blocks are kept on an explicit stack, so that
    // their depth costs no stack.
    bool Statements(Matrix& result) {
        std::vector<Block> blocks;
        blocks.emplace_back();  // the text itself, an outermost block
        if (!Advance()) return false;
        for (;;) {
            Block& current = blocks.back();
            const Token t = token_;
            if (t.kind == Kind::End) {
                if (blocks.size() > 1) {
                    return Fail(t.at, "missing '}' to close the 'transform {' at " + PositionText(current.open));
                }
                result = current.step;
                return true;
            }
            if (t.kind == Kind::RightBrace) {
                if (blocks.size() == 1) return Fail(t.at, "a '}' without a 'transform {' to close");
                Matrix block = current.step;
                const bool inverse = current.inverse;
                const Position firstInverse = current.firstInverse;
                blocks.pop_back();
                if (inverse) {
                    Matrix inverted;
                    if (!InverseOf(block, inverted) || !IsFinite(inverted))
                        return Fail(firstInverse, "'inverse' of a block that cannot be inverted");
                    block = inverted;
                }
                if (!Compose(blocks.back().step, block, t.at)) return false;
                if (!Advance()) return false;
                continue;
            }
            if (t.kind != Kind::Word) {
                return Fail(
                    t.at, "expected a statement (translate, scale, rotate, matrix or transform), found " + Describe(t));
            }
            if (t.text == "transform") {
                if (!Advance()) return false;
                if (token_.kind != Kind::LeftBrace)
                    return Fail(token_.at, "expected '{' after 'transform', found " + Describe(token_));
                if (static_cast<int>(blocks.size()) > kMaxStatementNesting)
                    return Fail(t.at, "transform blocks nested deeper than " + std::to_string(kMaxStatementNesting) +
                                          " levels");
                blocks.emplace_back();
                blocks.back().open = t.at;
                if (!Advance()) return false;
                continue;
            }
            if (t.text == "inverse") {
                if (blocks.size() == 1) return Fail(t.at, "'inverse' stands only inside a 'transform { }' block");
                if (!current.inverse) current.firstInverse = t.at;
                current.inverse = true;
                if (!Advance()) return false;
                continue;
            }
            if (!Statement(current.step)) return false;
        }
    }

    // M := M · T, the product the engine takes; refused when it is not finite.
    bool Compose(Matrix& m, const Matrix& t, Position at) {
        scratch_.CurrentMatrix = m;
        scratch_.StepMatrix = t;
        MatrixMultiply(scratch_);
        return Composed(m, at);
    }

    bool Composed(Matrix& m, Position at) {
        if (!IsFinite(scratch_.CurrentMatrix)) return Fail(at, "the composed matrix is not finite");
        m = scratch_.CurrentMatrix;
        return true;
    }

    // One of translate, scale, rotate, matrix, composed into m.
    bool Statement(Matrix& m) {
        const Token word = token_;
        if (word.text == "translate" || word.text == "scale" || word.text == "rotate") {
            if (!Advance()) return false;
            Value v;
            if (!VectorExpression(v)) return false;
            scratch_.CurrentMatrix = m;
            if (word.text == "translate") {
                SetParameters(v.v[0], v.v[1], v.v[2]);
                ApplyTranslate(scratch_);
            } else if (word.text == "scale") {
                for (int k = 0; k < 3; ++k)
                    if (v.v[k] == 0)
                        return Fail(v.at, "scale by 0 (component " + std::to_string(k + 1) +
                                              "); a scene may not scale by zero");
                SetParameters(v.v[0], v.v[1], v.v[2]);
                ApplyScale(scratch_);
            } else {
                double radians[3];
                for (int k = 0; k < 3; ++k) {
                    radians[k] = (v.v[k] * kPi) / 180;
                    if (!std::isfinite(radians[k])) return Fail(v.at, "an angle too large to turn into radians");
                }
                SetParameters(radians[0], radians[1], radians[2]);
                ApplyRotate(scratch_);
            }
            return Composed(m, word.at);
        }
        if (word.text == "matrix") {
            Matrix t = kIdentity;
            if (!MatrixElements(t)) return false;
            return Compose(m, t, word.at);
        }
        return Fail(word.at, "unknown statement " + Quoted(word.text) +
                                 "; a statement is translate, scale, rotate, matrix or transform");
    }

    void SetParameters(double a, double b, double c) {
        scratch_.pass00 = a;
        scratch_.pass01 = b;
        scratch_.pass02 = c;
    }

    // "matrix" "<" twelve float expressions separated by "," ">".
    bool MatrixElements(Matrix& t) {
        if (!Advance()) return false;
        if (token_.kind != Kind::Less) return Fail(token_.at, "expected '<' after 'matrix', found " + Describe(token_));
        const Position open = token_.at;
        if (!Advance()) return false;
        for (int k = 0;; ++k) {
            double element;
            if (!FloatExpression(element)) return false;
            if (k < 12) t[k / 3][k % 3] = element;
            if (token_.kind == Kind::Comma) {
                if (k == 11) return Fail(token_.at, "a matrix has twelve elements; this one has more");
                if (!Advance()) return false;
                continue;
            }
            if (token_.kind == Kind::Greater) {
                if (k != 11)
                    return Fail(token_.at, "a matrix has twelve elements; this one has " + std::to_string(k + 1));
                return Advance();
            }
            return Fail(token_.at, "missing '>' to close the matrix's '<' at " + PositionText(open) + ", found " +
                                       Describe(token_));
        }
    }

    // An expression where a vector is wanted: a float stands for three equal components.
    bool VectorExpression(Value& v) {
        if (!Expression(v)) return false;
        if (!v.vector) {
            v.vector = true;
            v.v[1] = v.v[2] = v.v[0];
        }
        return true;
    }

    bool FloatExpression(double& x) {
        Value v;
        if (!Expression(v)) return false;
        if (v.vector) return Fail(v.at, "a vector where a float is needed");
        x = v.v[0];
        return true;
    }

    bool Deeper(Position at) {
        if (++depth_ > kMaxStatementNesting)
            return Fail(at, "an expression nested deeper than " + std::to_string(kMaxStatementNesting) + " levels");
        return true;
    }

    bool Finite(const Value& v, Position at, const char* what) {
        if (!IsFiniteValue(v)) return Fail(at, std::string(what) + " gives a number that is not finite");
        return true;
    }

    // Terms joined by + and -, from the left.
    bool Expression(Value& left) {
        if (!Term(left)) return false;
        while (token_.kind == Kind::Plus || token_.kind == Kind::Minus) {
            const Token op = token_;
            if (!Advance()) return false;
            Value right;
            if (!Term(right)) return false;
            if (right.vector != left.vector)
                return Fail(right.at,
                            left.vector ? "a float where a vector is needed" : "a vector where a float is needed");
            for (int k = 0; k < 3; ++k)
                left.v[k] = op.kind == Kind::Plus ? left.v[k] + right.v[k] : left.v[k] - right.v[k];
            if (!Finite(left, op.at, op.kind == Kind::Plus ? "'+'" : "'-'")) return false;
        }
        return true;
    }

    // Factors joined by * and /, from the left.
    bool Term(Value& left) {
        if (!Unary(left)) return false;
        while (token_.kind == Kind::Star || token_.kind == Kind::Slash) {
            const Token op = token_;
            if (!Advance()) return false;
            Value right;
            if (!Unary(right)) return false;
            if (op.kind == Kind::Star) {
                if (left.vector && right.vector) return Fail(right.at, "a vector where a float is needed");
                if (right.vector) {
                    const double f = left.v[0];
                    const Position at = left.at;
                    left = right;
                    left.at = at;
                    for (double& c : left.v) c = f * c;
                } else {
                    const int n = left.vector ? 3 : 1;
                    for (int k = 0; k < n; ++k) left.v[k] = left.v[k] * right.v[0];
                }
                if (!Finite(left, op.at, "'*'")) return false;
            } else {
                if (right.vector) return Fail(right.at, "a vector where a float is needed");
                if (right.v[0] == 0) return Fail(right.at, "division by zero");
                const int n = left.vector ? 3 : 1;
                for (int k = 0; k < n; ++k) left.v[k] = left.v[k] / right.v[0];
                if (!Finite(left, op.at, "'/'")) return false;
            }
        }
        return true;
    }

    // Unary + and -, then a primary.
    bool Unary(Value& v) {
        if (token_.kind != Kind::Plus && token_.kind != Kind::Minus) return Primary(v);
        const Token op = token_;
        if (!Deeper(op.at) || !Advance() || !Unary(v)) return false;
        --depth_;
        if (op.kind == Kind::Minus)
            for (double& c : v.v) c = -c;
        v.at = op.at;
        return true;
    }

    bool Primary(Value& v) {
        const Token t = token_;
        v = Value{};
        v.at = t.at;
        switch (t.kind) {
            case Kind::Number:
                v.v[0] = t.number;
                return Advance();
            case Kind::LeftParen: {
                if (!Deeper(t.at) || !Advance() || !Expression(v)) return false;
                if (token_.kind != Kind::RightParen) return MissingParen(t);
                --depth_;
                v.at = t.at;
                return Advance();
            }
            case Kind::Less:
                return VectorLiteral(v);
            case Kind::Word:
                return Word(v);
            default:
                return Fail(t.at, "expected an expression, found " + Describe(t));
        }
    }

    bool MissingParen(const Token& open) {
        return Fail(token_.at,
                    "missing ')' to close the '(' at " + PositionText(open.at) + ", found " + Describe(token_));
    }

    // "<" three float expressions separated by "," ">".
    bool VectorLiteral(Value& v) {
        const Token open = token_;
        if (!Deeper(open.at) || !Advance()) return false;
        for (int k = 0;; ++k) {
            double component;
            if (!FloatExpression(component)) return false;
            if (k < 3) v.v[k] = component;
            if (token_.kind == Kind::Comma) {
                if (k == 2) return Fail(token_.at, "a vector has three components; this one has more");
                if (!Advance()) return false;
                continue;
            }
            if (token_.kind == Kind::Greater) {
                if (k != 2)
                    return Fail(token_.at, "a vector has three components; this one has " + std::to_string(k + 1));
                break;
            }
            return Fail(token_.at, "missing '>' to close the vector's '<' at " + PositionText(open.at) + ", found " +
                                       Describe(token_));
        }
        --depth_;
        v.vector = true;
        v.at = open.at;
        return Advance();
    }

    // pi, x, y, z, or a function of one float.
    bool Word(Value& v) {
        const Token word = token_;
        const std::string_view w = word.text;
        if (w == "pi" || w == "clock" || w == "x" || w == "y" || w == "z") {
            if (w == "pi") {
                v.v[0] = kPi;
            } else if (w == "clock") {
                v.v[0] = clock_;
            } else {
                v.vector = true;
                v.v[w[0] - 'x'] = 1;
            }
            return Advance();
        }
        double (*function)(double) = nullptr;
        if (w == "sqrt") {
            function = [](double a) { return std::sqrt(a); };
        } else if (w == "sin") {
            function = [](double a) { return std::sin(a); };
        } else if (w == "cos") {
            function = [](double a) { return std::cos(a); };
        } else if (w == "tan") {
            function = [](double a) { return std::tan(a); };
        } else if (w == "abs") {
            function = [](double a) { return std::fabs(a); };
        } else if (w == "radians") {
            function = [](double a) { return (a * kPi) / 180; };
        } else if (w == "degrees") {
            function = [](double a) { return (a * 180) / kPi; };
        } else {
            return Fail(word.at, "unknown word " + Quoted(w));
        }
        if (!Advance()) return false;
        if (token_.kind != Kind::LeftParen)
            return Fail(token_.at, "expected '(' after " + Quoted(w) + ", found " + Describe(token_));
        const Token open = token_;
        if (!Deeper(open.at) || !Advance()) return false;
        double argument;
        if (!FloatExpression(argument)) return false;
        if (token_.kind != Kind::RightParen) return MissingParen(open);
        --depth_;
        v.v[0] = function(argument);
        if (!Finite(v, word.at, ("'" + std::string(w) + "'").c_str())) return false;
        return Advance();
    }

    Lexer lexer_;
    Token token_;
    std::optional<StatementError> error_;
    int depth_ = 0;
    double clock_ = 0;
    State scratch_;  // the engine's own products compose every statement
};

}  // namespace

StatementReading ReadStatements(std::string_view text) { return ReadStatements(text, ReadOptions{}); }

StatementReading ReadStatements(std::string_view text, const ReadOptions& options) {
    // The reader holds a State for the engine's products: on the heap, not the caller's stack.
    auto reader = std::make_unique<Reader>(text, options);
    return reader->Read();
}

StatementReading SceneSession::Read(std::string_view piece, int firstLine, int firstColumn) {
    ReadOptions options = options_;
    options.firstLine = firstLine;
    options.firstColumn = firstColumn;
    return ReadStatements(piece, options);
}

void SceneSession::Unreadable(std::string_view name, std::string reason) {
    unreadable_.emplace_back(std::string(name), std::move(reason));
}

std::string ErrorText(const StatementError& error) {
    return std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
}

}  // namespace kestrane
