#include "ui/clipboard_text.h"

#include <QApplication>
#include <QClipboard>
#include <QString>

#include "commands/paste_hint.h"

namespace kestrane {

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

}  // namespace kestrane
