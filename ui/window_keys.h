#pragma once

// The main window's keys: its own shortcuts and those of its menu's entries, which a
// focused grid field leaves to the window.

#include <QKeySequence>

namespace kestrane {

extern const QKeySequence kUndoKey;
extern const QKeySequence kRedoKeys[2];
extern const QKeySequence kCopyKey;
extern const QKeySequence kPasteKey;
extern const QKeySequence kPasteStatementsKey;
extern const QKeySequence kCopyStatementsKey;
extern const QKeySequence kCopyStepsKey;
extern const QKeySequence kPasteAnyFormKey;
extern const QKeySequence kInvertKey;
extern const QKeySequence kPreviewKey;
extern const QKeySequence kHistoryKey;
extern const QKeySequence kQuitKey;

// The keys a focused grid field leaves to the window, Ctrl+C aside.
bool IsWindowKeyInAnyField(const QKeySequence& pressed);

}  // namespace kestrane
