#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;

namespace kestrane {

// Where the tooltip of a submenu's entry goes so that it covers no part of the menu the
// submenu opened from: beside the submenu on its far side, level with the entry; else
// under the entry; else under or over both menus; each kept within the screen. Where none
// of these is clear of the parent menu, `fallback` (where the tooltip would go anyway).
// All in global coordinates.
QPoint EntryTipPlace(const QSize& tip, const QRect& entry, const QRect& submenu, const QRect& parent,
                     const QRect& screen, const QPoint& fallback);

// Shows the tooltips of `submenu`'s entries at EntryTipPlace, clear of `parent`.
void KeepEntryTipsOffParentMenu(QMenu* submenu, QMenu* parent);

}  // namespace kestrane
