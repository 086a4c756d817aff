#pragma once

namespace kestrane {

// Screen readers meet a checkable menu entry (Preview) as a check box with its state, and
// an entry that opens a submenu (Copy as, Paste from) as a menu holding it: Qt's own menu
// entries tell AT-SPI only "menu item", checked or not, with or without a submenu, so
// nobody hears that the entry toggles or leads on. Installs the factory once; later calls
// do nothing.
void InstallMenuEntryAccessibility();

}  // namespace kestrane
