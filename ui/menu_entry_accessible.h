#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kestrane {

// Screen readers meet a checkable menu entry (Preview) as a check box with its state, and
// an entry that opens a submenu (Copy as, Paste from) as a menu holding it: Qt's own menu
// entries tell AT-SPI only "menu item", checked or not, with or without a submenu, so
// nobody hears that the entry toggles or leads on. The interface for such an entry, or
// nullptr for any other object: an accessibility factory (window_accessible.h installs it).
QAccessibleInterface* MenuEntryAccessible(const QString& className, QObject* object);

}  // namespace kestrane
