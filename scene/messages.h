#pragma once

// How pieces of the text appear in the reader's messages: never a raw control, format or
// direction character, so that an error line cannot hide or reorder what a terminal shows.

#include <string>
#include <string_view>

namespace kestrane::scene {

// A piece of the text in quotes, cut short when long, with bytes outside printable ASCII
// written as \xNN so that a message never carries a broken character or a NUL.
std::string QuotedPiece(std::string_view text);

// How a character the language does not use is named: printable ASCII as itself, a
// visible character by its code point and itself, a hidden one (base/hidden_characters.h)
// by its code point alone, and any byte outside UTF-8 by its value.
std::string UnknownCharacter(std::string_view rest);

}  // namespace kestrane::scene
