#pragma once

#include <QFont>
#include <QRect>

#include "commands/dialog_table.h"

namespace kestrane {

// The number fields of the grid and of the dialogs: "Courier New" 8.25 point.
QFont NumberFieldFont();

// Captions and labels: a small sans-serif face whose metrics fit the fixed layout.
QFont CaptionFont();

inline QRect ToQRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace kestrane
