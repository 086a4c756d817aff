#pragma once

// The scene language's tokens, one at a time, with blanks and comments skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/line_ends.h"
#include "base/text_error.h"

namespace kestrane::scene {

enum class Kind : std::uint8_t {
    End,
    Number,
    Word,       // a letter or '_', then letters, digits and '_'
    Directive,  // '#' and a word, as "#declare"
    String,     // "…", the quotes included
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
    Dot,  // a '.' before a word: a vector's component
    Equals,
    Semicolon,
    LessEqual,
    GreaterEqual,
    NotEqual,
    Not,  // '!'
    And,  // '&'
    Or,   // '|'
    Question,
    Colon,
    LeftBracket,
    RightBracket,
    Other,  // a character the language has no token for
};

// Why a token cannot be read. The lexer never stops: a scan steps over such a token as the
// ray tracer's file would be stepped over, and a reading stops at it with its message.
enum class Problem : std::uint8_t {
    None,
    UnknownCharacter,       // the token's first character; '#' without a word after it too
    DotWithoutDigits,       // a '.' before neither a digit nor a word
    ExponentWithoutDigits,  // "1e", "2E+": the token runs to the exponent's sign
    NumberTooLarge,
    NumberUnreadable,
    OpenString,   // no closing '"' on its line: the token runs to the next '"' or the end
    OpenComment,  // on the End token: a "/*" never closed, the token standing at the "/*"
};

struct Token {
    Kind kind = Kind::End;
    Problem problem = Problem::None;
    std::string_view text;  // an End token's is empty, or "#end" at a macro body's end
    Position at;
    double number = 0;

    // The offset just past the token's last byte, as a pointer into the text.
    const char* end() const { return text.data() + text.size(); }
};

// "the end of the text", or the token's text in quotes.
std::string Describe(const Token& t);

// What is wrong with a token whose problem is not None, to be reported at its position.
std::string ProblemText(const Token& t);

// A directive's name without the '#' and the blanks a scan allows after it: "declare".
std::string_view DirectiveName(const Token& directive);

// Splits the text into tokens. A UTF-8 byte-order mark at the start of a file (a text that
// starts at 1:1) is skipped and takes no column; LF, CR and CRLF each end a line; /* */
// comments nest. Copying a lexer is cheap: a copy reads on from the same place.
class Lexer {
  public:
    Lexer() = default;
    Lexer(std::string_view text, int firstLine, int firstColumn);

    // The next token; at the end of the text an End token, again and again.
    void Next(Token& token);

    // Where the lexer stands, to come back to.
    struct State {
        std::size_t i = 0;
        LineCounter lines;
    };
    State Save() const { return {i_, lines_}; }
    void Restore(const State& s) { i_ = s.i, lines_ = s.lines; }

    // A copy that reads on from here and ends at `end`, a pointer into the text at or after
    // this place: its End token stands where the text would end there.
    Lexer Until(const char* end) const;

    // Whether numbers get their values, with the problems of a number too large; the scan
    // steps over most of a file's numbers without them.
    void SetNumberValues(bool values) { values_ = values; }
    bool NumberValues() const { return values_; }

  private:
    Position Here() const;
    void Step();
    void SkipBlanksAndComments(Token& token);
    void ReadNumber(Token& token);
    void ReadString(Token& token);

    std::string_view text_;
    std::size_t i_ = 0;
    LineCounter lines_;
    int firstLine_ = 1;
    std::size_t columnOffset_ = 0;
    bool values_ = true;
};

}  // namespace kestrane::scene
