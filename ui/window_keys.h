#pragma once

// The main window's keys: its own shortcuts and those of its menu's entries, which a
// focused grid field leaves to the window.

#include <QKeySequence>

namespace kestrane {

enum class WindowKey {
    Undo,
    Redo,      // Ctrl+Shift+Z
    RedoAlso,  // Ctrl+Y
    Copy,
    Paste,
    PasteStatements,
    PasteAnyForm,
    CopyStatements,
    CopySteps,
    Invert,
    Preview,
    History,
    Quit,
};

// Made when asked for: a key sequence held from before main() would be built, and its
// pages touched, before the window has anything to show.
QKeySequence KeyOf(WindowKey key);

// The keys a focused grid field leaves to the window, Ctrl+C aside.
bool IsWindowKeyInAnyField(const QKeySequence& pressed);

}  // namespace kestrane
