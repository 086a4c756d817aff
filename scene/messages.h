#pragma once

// How pieces of the text appear in the reader's messages: never a raw control, format or
// direction character, so that an error line cannot hide or reorder what a terminal shows.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrane::scene {

// Lines and columns from 1; a column counts bytes.
struct Position {
    int line = 1;
    int column = 1;
};

// "LINE:COLUMN".
std::string PositionText(Position p);

// A piece of the text in quotes, cut short when long, with bytes outside printable ASCII
// written as \xNN so that a message never carries a broken character or a NUL.
std::string Quoted(std::string_view text);

// How a character the language does not use is named: printable ASCII as itself, a
// visible character by its code point and itself, an invisible one (a control, format or
// direction character) by its code point alone, and any byte outside UTF-8 by its value.
std::string UnknownCharacter(std::string_view rest);

// Whether a code point is drawn as a mark of its own, so that a message may show it.
bool IsVisible(std::uint32_t code);

// A caller's text (a reason) with every invisible character written as U+XXXX.
std::string Shown(std::string_view text);

}  // namespace kestrane::scene
