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
// below or above the ones there, where it fits without covering any of them or the main window;
// where the screen has no such room, the place beside the main window that covers least,
// the main window counting twice.
QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available,
                       std::span<const QRect> occupied);

// Moves `tool` beside `mainWindow`, within the available geometry of the main window's
// screen, clear of the main window's other tool windows that are open.
void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow);

// Whether `tool`'s frame lies on the main window's screen (where its size lets it) and
// covers the main window and its other open tool windows no more than PlaceToolWindow's
// place would: clear of them where the screen has room.
bool ToolWindowFits(const QWidget* tool, const QWidget* mainWindow);

// Keeps `tool`, a tool window of `mainWindow`, beside it from now on: placed whenever it is
// shown, and moved along when the main window moves, placed again where it would then
// leave the screen or cover the main window. Until a moment after it is shown the window
// system may still be adding its frame (a title bar its size did not count): it is placed
// again where its frame then leaves the screen.
void KeepBeside(QWidget* tool, QWidget* mainWindow);

}  // namespace kestrane
