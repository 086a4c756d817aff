#pragma once

// The scene language's tokens, one at a time, with blanks and comments skipped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_ends.h"
#include "base/text_error.h"

namespace kestrane::scene {

enum class Kind {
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
};

struct Token {
    Kind kind = Kind::End;
    std::string_view text;
    Position at;
    double number = 0;
};

// "the end of the text" or the token's text in quotes.
std::string Describe(const Token& t);

// Splits the text into tokens. A UTF-8 byte-order mark at the start of a file (a text that
// starts at 1:1) is skipped and takes no column; LF, CR and CRLF each end a line; /* */
// comments nest.
class Lexer {
  public:
    Lexer(std::string_view text, int firstLine, int firstColumn);

    // The next token, or false with `error` set.
    bool Next(Token& token, std::optional<TextError>& error);

  private:
    Position Here() const;
    void Step();
    bool SkipBlanksAndComments(std::optional<TextError>& error);
    bool ReadNumber(Token& token, std::optional<TextError>& error);
    bool ReadString(Token& token, std::optional<TextError>& error);

    std::string_view text_;
    std::size_t i_ = 0;
    LineCounter lines_;
    int firstLine_ = 1;
    std::size_t columnOffset_ = 0;
};

}  // namespace kestrane::scene
