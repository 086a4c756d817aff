#pragma once

// Where a text's lines end: LF, a lone CR and CRLF each end one line.

#include <climits>
#include <cstddef>
#include <string_view>

namespace kestrane {

// Whether the byte at `at` ends its line: a LF, or a CR that no LF follows (a CRLF ends at
// its LF).
constexpr bool EndsLineAt(std::string_view text, std::size_t at) {
    return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

// The line a reader stands on, kept as it passes a text's bytes in order.
struct LineCounter {
    int line = 1;           // counts up to INT_MAX, then stays there
    std::size_t start = 0;  // the offset of the line's first byte

    // Passes the byte at `at`: after a line end the next line starts at `at + 1`.
    constexpr void Pass(std::string_view text, std::size_t at) {
        if (!EndsLineAt(text, at)) return;
        if (line < INT_MAX) ++line;
        start = at + 1;
    }

    // The column of the byte at `at` on this line, in bytes from 1, at most INT_MAX.
    constexpr int ColumnOf(std::size_t at) const {
        const std::size_t column = at - start + 1;
        return column < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(column) : INT_MAX;
    }
};

}  // namespace kestrane
