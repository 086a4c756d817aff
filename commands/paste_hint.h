#pragma once

// What Paste says when the clipboard holds no matrix text but a text that another command
// reads: which command, and its keys. The window shows it; the choice of words is here.

#include <optional>
#include <string>
#include <string_view>

namespace kestrane {

// The keys of the commands a hint names, as the window binds them.
inline constexpr const char* kPasteStatementsKeys = "Ctrl+Shift+V";
inline constexpr const char* kPasteAnyFormKeys = "Ctrl+Alt+Shift+V";  // as the menu shows Ctrl+Shift+Alt+V

// The hint for a clipboard text Paste did not take: a near miss (NearMissHint), else the
// command that reads it, or nothing when no command reads it either (or when it holds
// nothing but blanks).
std::optional<std::string> PasteHint(std::string_view text);

// For a text shaped as a matrix text ("matrix", then a "<" at position 7 or later) whose
// elements up to its first ">" are not twelve, what Paste made of it: refused for fewer,
// or, once Paste has `taken` the text, the last ones run into the twelfth for more.
// Nothing for any other text.
std::optional<std::string> NearMissHint(std::string_view text, bool taken = false);

}  // namespace kestrane
