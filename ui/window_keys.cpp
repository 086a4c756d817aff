#include "ui/window_keys.h"

#include <QString>

#include "commands/paste_hint.h"

namespace kestrane {

const QKeySequence kUndoKey(Qt::CTRL | Qt::Key_Z);
const QKeySequence kRedoKeys[2] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
const QKeySequence kCopyKey(Qt::CTRL | Qt::Key_C);
const QKeySequence kPasteKey(Qt::CTRL | Qt::Key_V);
// The two that Paste's hint names, as it names them.
const QKeySequence kPasteStatementsKey(QString::fromUtf8(kPasteStatementsKeys));
const QKeySequence kPasteAnyFormKey(QString::fromUtf8(kPasteAnyFormKeys));
const QKeySequence kCopyStatementsKey(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence kCopyStepsKey(Qt::CTRL | Qt::ALT | Qt::Key_C);
const QKeySequence kInvertKey(Qt::CTRL | Qt::Key_I);
const QKeySequence kPreviewKey(Qt::CTRL | Qt::Key_P);
const QKeySequence kHistoryKey(Qt::CTRL | Qt::Key_H);
const QKeySequence kQuitKey(Qt::CTRL | Qt::Key_Q);

bool IsWindowKeyInAnyField(const QKeySequence& pressed) {
    for (const QKeySequence& keys : {kUndoKey, kRedoKeys[0], kRedoKeys[1], kPasteKey, kPasteStatementsKey,
                                     kCopyStatementsKey, kInvertKey, kPasteAnyFormKey})
        if (pressed == keys) return true;
    return false;
}

}  // namespace kestrane
