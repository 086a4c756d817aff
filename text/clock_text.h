#pragma once

// The Paste statements dialog's Clock field: the value of `clock` in the statements.

#include <optional>
#include <string_view>

namespace kestrane {

// The field's text as a number: a decimal or exponent number between optional blanks
// (spaces and tabs), with an optional '+', finite and within the double range; nothing
// for any other text.
std::optional<double> ReadClock(std::string_view text);

}  // namespace kestrane
