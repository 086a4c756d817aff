#pragma once

// The clipboard's text as the window's readers take it: UTF-8, and nothing at all past
// kLargestClipboardText (commands/paste_hint.h), so that a huge clipboard is not converted.

#include <QByteArray>
#include <optional>

namespace kestrane {

// Paste's text: the clipboard's plain text as Qt gives it; nothing past the most.
std::optional<QByteArray> ClipboardText();

// The clipboard's bytes as given, for the readers of other tools' texts (Paste from, Paste
// statements and Paste's hint), which refuse a NUL as the command line does: on X11 as the
// owner sends them (ui/x11_clipboard.h), else as ClipboardText; nothing past the most.
std::optional<QByteArray> ClipboardBytes();

}  // namespace kestrane
