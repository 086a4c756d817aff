#include "ui/clipboard_text.h"

#include <QApplication>
#include <QClipboard>
#include <QString>

#include "commands/paste_hint.h"
#include "ui/x11_clipboard.h"

namespace kestrane {

namespace {

// How long the clipboard's owner may take to answer: one answers in milliseconds, and one
// that takes longer is left to Qt's own wait.
constexpr std::chrono::milliseconds kOwnersAnswer{2000};

}  // namespace

std::optional<QByteArray> ClipboardText() {
    const QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
    // Each UTF-16 unit is at least one byte of UTF-8: more units than that are too many
    // before they are converted.
    constexpr auto kLargest = static_cast<qsizetype>(kLargestClipboardText);
    if (text.size() > kLargest) return std::nullopt;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > kLargest) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ClipboardBytes() {
    if (const std::optional<X11Text> x11 = X11ClipboardText(kLargestClipboardText, kOwnersAnswer))
        return x11->tooLarge ? std::nullopt : std::optional<QByteArray>(x11->bytes);
    return ClipboardText();
}

}  // namespace kestrane
