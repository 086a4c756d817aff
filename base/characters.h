#pragma once

// The character classes every reader of a text uses: ASCII bytes only, never the locale's.

#include <cstddef>
#include <string_view>

namespace kestrane {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A word's first byte: a letter or '_'.
constexpr bool IsWordStart(char c) { return IsLetter(c) || c == '_'; }
// A word's other bytes: letters, digits and '_'.
constexpr bool IsWordByte(char c) { return IsWordStart(c) || IsDigit(c); }

// The blanks within a line.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
// The bytes of a line end, a LF, a CR or the two as CRLF (base/line_ends.h counts them).
constexpr bool IsLineEndByte(char c) { return c == '\n' || c == '\r'; }
// What may stand between tokens: blanks, line ends, vertical tabs and form feeds.
constexpr bool IsBlank(char c) { return IsSpaceOrTab(c) || IsLineEndByte(c) || c == '\v' || c == '\f'; }

// The UTF-8 byte-order mark a Windows editor may write at the start of a file. It is no
// character of the text there, and takes no column.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How many bytes of byte-order mark `text` starts with: 3 or 0.
constexpr std::size_t ByteOrderMarkLength(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

}  // namespace kestrane
