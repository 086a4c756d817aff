#pragma once

// Where reading a text stopped and why, as every reader of the program reports it.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrane {

// A place in a text: lines and columns count from 1, and a column counts bytes.
struct Position {
    int line = 1;
    int column = 1;
};

// "LINE:COLUMN".
std::string PositionText(Position p);

// The position of the byte at `offset` of `text`, or of its end for an offset past it.
Position PositionAt(std::string_view text, std::size_t offset);

// The first error in a text: where it stands and what is wrong there.
struct TextError : Position {
    std::string message;
};

// "LINE:COLUMN: message".
std::string ErrorText(const TextError& error);

}  // namespace kestrane
