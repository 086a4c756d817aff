/*
 * Maps each WindowKey to its key sequence and tests a pressed sequence against those a grid field
 * gives up. The test builds its sequences through KeyOf, so a combination changed there changes
 * for both.
 */
#include "ui/window_keys.h"

#include <QString>

#include "commands/paste_hint.h"

namespace kestrane {

QKeySequence KeyOf(WindowKey key) {
    switch (key) {
        case WindowKey::Undo:
            return QKeySequence(Qt::CTRL | Qt::Key_Z);
        case WindowKey::Redo:
            return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        case WindowKey::RedoAlso:
            return QKeySequence(Qt::CTRL | Qt::Key_Y);
        case WindowKey::Copy:
            return QKeySequence(Qt::CTRL | Qt::Key_C);
        case WindowKey::Paste:
            return QKeySequence(Qt::CTRL | Qt::Key_V);
        // The two that Paste's hint names, as it names them.
        case WindowKey::PasteStatements:
            // Parsed from the hint's own text, which must therefore stay in the form QKeySequence
            // reads, such as "Ctrl+V".
            return QKeySequence(QString::fromUtf8(kPasteStatementsKeys));
        case WindowKey::PasteAnyForm:
            return QKeySequence(QString::fromUtf8(kPasteAnyFormKeys));
        case WindowKey::CopyStatements:
            return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        case WindowKey::CopySteps:
            return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C);
        case WindowKey::Invert:
            return QKeySequence(Qt::CTRL | Qt::Key_I);
        case WindowKey::Preview:
            return QKeySequence(Qt::CTRL | Qt::Key_P);
        case WindowKey::History:
            return QKeySequence(Qt::CTRL | Qt::Key_H);
        case WindowKey::Quit:
            // Leaves for the return below the switch, which gives every path a value.
            break;
    }
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

bool IsWindowKeyInAnyField(const QKeySequence& pressed) {
    // Copy, CopySteps, Preview, History and Quit are not listed, so Ctrl+P answers false here.
    for (const WindowKey key :
         {WindowKey::Undo, WindowKey::Redo, WindowKey::RedoAlso, WindowKey::Paste, WindowKey::PasteStatements,
          WindowKey::CopyStatements, WindowKey::Invert, WindowKey::PasteAnyForm})
        if (pressed == KeyOf(key)) return true;
    return false;
}

}  // namespace kestrane
