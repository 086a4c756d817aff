#pragma once

// What Paste says when the clipboard holds no matrix text but a text that another command
// reads: which command, and its keys. The window shows it; the choice of words is here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrane {

// The most bytes of clipboard text (UTF-8) that Paste, Paste from, Paste statements and this
// hint read; a longer text is not read at all. It is far past the longest matrix text Paste
// must take (32,766 characters), and keeps what a hint costs on every Paste small.
inline constexpr std::size_t kLargestClipboardText = std::size_t{1} << 20;
inline constexpr const char* kLargestClipboardTextName = "1 MiB";

// What the hint says of a clipboard text past that size.
inline constexpr const char* kTooLargeHint =
    "The clipboard holds more than 1 MiB of text: too large for Paste, Paste from and Paste statements";

// The keys of the commands a hint names, as the window binds them.
inline constexpr const char* kPasteStatementsKeys = "Ctrl+Shift+V";
inline constexpr const char* kPasteAnyFormKeys = "Ctrl+Alt+Shift+V";  // as the menu shows Ctrl+Shift+Alt+V

// The hint for a clipboard text Paste did not take: a near miss (NearMissHint), else the
// command that reads it, or nothing when no command reads it either (or when it holds
// nothing but blanks); kTooLargeHint past kLargestClipboardText.
std::optional<std::string> PasteHint(std::string_view text);

// For a text shaped as a matrix text ("matrix", then a "<" at position 7 or later) whose
// elements up to its first ">" are not twelve, what Paste made of it: refused for fewer,
// or, once Paste has `taken` the text, the last ones run into the twelfth for more.
// Nothing for any other text.
std::optional<std::string> NearMissHint(std::string_view text, bool taken = false);

}  // namespace kestrane
