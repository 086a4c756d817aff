#pragma once

namespace kestrane {

// What screen readers are told of the program's own widgets where Qt's words are wrong:
// the main window, History and Preview are frames (Qt tells AT-SPI "filler" for a window
// that is a plain widget), and a grid field, display-only, is read-only text (Qt tells
// "editable" for any line edit that is not read-only, and the grid's are not, so that
// whatever is typed is written back); and the menu entries of menu_entry_accessible.h.
// Installs the factory once; later calls do nothing.
void InstallWindowAccessibility();

}  // namespace kestrane
