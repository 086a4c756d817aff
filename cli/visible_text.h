#pragma once

// A user's text as a message may show it: a terminal that prints the message cannot be made
// to hide, reorder or act on any part of it.

#include <string>
#include <string_view>

namespace kestrane::cli {

// `text` with every control, format, direction or line-separator character written as its
// code point, "U+202E", and every byte that is not part of well-formed UTF-8 as "\xFF".
// Other characters stay as they are.
std::string VisibleText(std::string_view text);

// VisibleText(text) between single quotes, as messages quote an argument.
std::string Quoted(std::string_view text);

}  // namespace kestrane::cli
