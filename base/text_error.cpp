/*
 * Turns byte offsets into line and column positions and formats those for error messages.
 */
#include "base/text_error.h"

#include "base/line_ends.h"

namespace kestrane {

std::string PositionText(Position p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

// In "a\r\nb", offset 2 is 1:3 and offset 3 is 2:1.
Position PositionAt(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    LineCounter lines;
    for (std::size_t at = 0; at < offset; ++at) lines.Pass(text, at);
    return {lines.line, lines.ColumnOf(offset)};
}

std::string ErrorText(const TextError& error) { return PositionText(error) + ": " + error.message; }

}  // namespace kestrane
