#pragma once

// The characters a message never shows raw, so that an error line cannot hide, reorder or
// act on what a terminal or a window shows of the user's text.

#include <string>
#include <string_view>

namespace kestrane {

// Whether a code point draws no mark of its own or changes how its neighbours are drawn:
// C0 and C1 controls and DEL, format and direction characters (Unicode's category Cf),
// joiners, the line and paragraph separators, spaces other than U+0020, fillers, combining
// marks, variation selectors, tags, private use and the noncharacters.
bool IsHidden(char32_t code);

// "U+XXXX": at least four hexadecimal digits, no more than the code point needs.
std::string CodePointText(char32_t code);

// `text` with every hidden character written as its code point ("U+202E") and every byte
// that is not part of well-formed UTF-8 as "\xFF"; other characters stay as they are.
std::string VisibleText(std::string_view text);

// VisibleText(text) between single quotes, as a message quotes a word the user gave.
std::string QuotedVisible(std::string_view text);

}  // namespace kestrane
