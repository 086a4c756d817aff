#pragma once

// The clipboard's text as the window's readers take it: UTF-8, and nothing at all past
// kLargestClipboardText (commands/paste_hint.h), so that a huge clipboard is not converted.

#include <QByteArray>
#include <optional>

namespace kestrane {

// The clipboard's plain text, or nothing when it holds more than kLargestClipboardText bytes.
std::optional<QByteArray> ClipboardText();

}  // namespace kestrane
