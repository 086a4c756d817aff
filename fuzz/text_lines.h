#pragma once

// Lines of a text as the readers count them: LF, CR and CRLF each end a line.

#include <cstddef>
#include <string_view>

namespace kestrane::fuzz {

// Where the line that starts at `start` ends: at its LF, CR or CRLF, or the text's end.
inline std::size_t LineEnd(std::string_view text, std::size_t start) {
    const std::size_t end = text.find_first_of("\r\n", start);
    return end == std::string_view::npos ? text.size() : end;
}

// Whether line:column stands in the text: on one of its lines, at most one past that
// line's last byte (where a missing terminator is reported).
inline bool WithinText(std::string_view text, int line, int column) {
    if (line < 1 || column < 1) return false;
    std::size_t start = 0;
    for (int l = 1; l < line; ++l) {
        const std::size_t end = LineEnd(text, start);
        if (end == text.size()) return false;
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return static_cast<std::size_t>(column) <= LineEnd(text, start) - start + 1;
}

}  // namespace kestrane::fuzz
