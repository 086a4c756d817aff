#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <span>

class QWidget;

namespace kestrane {

// The free pixels between the main window's frame and a tool window's beside it.
inline constexpr int kToolWindowGap = 7;

// Where a tool window's frame of `toolFrame` size goes: beside the main window's frame
// on its right where it fits in `available`, else on its left, else inside `available`
// as close to the main window's right side as it can; level with the main window's top
// where that fits. A tool larger than `available` keeps its top left corner in it.
QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available);

// The same with other tool windows already open at `occupied`: beside the main window,
// below the ones there, where it fits without covering any; else as above.
QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available,
                       std::span<const QRect> occupied);

// Moves `tool` beside `mainWindow`, within the available geometry of the main window's
// screen, clear of the main window's other tool windows that are open.
void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow);

}  // namespace kestrane
