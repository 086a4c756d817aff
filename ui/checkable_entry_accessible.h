#pragma once

namespace kestrane {

// Screen readers meet a checkable menu entry (Preview) as a check box with its state:
// Qt's own menu entries tell AT-SPI only "menu item", checked or not, so nobody hears
// that the entry toggles. Installs the factory once; later calls do nothing.
void InstallCheckableEntryAccessibility();

}  // namespace kestrane
