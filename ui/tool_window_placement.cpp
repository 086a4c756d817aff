#include "ui/tool_window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kestrane {

namespace {

// The start of a span of `length` within [first, last], as near `wanted` as it can be;
// the first place when the span is longer than the room.
int Within(int wanted, int length, int first, int last) { return std::max(first, std::min(wanted, last - length + 1)); }

}  // namespace

QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available) {
    const int y = Within(mainFrame.top(), toolFrame.height(), available.top(), available.bottom());
    const int right = mainFrame.right() + 1 + kToolWindowGap;
    if (right + toolFrame.width() - 1 <= available.right()) return {right, y};
    const int left = mainFrame.left() - kToolWindowGap - toolFrame.width();
    if (left >= available.left()) return {left, y};
    return {Within(right, toolFrame.width(), available.left(), available.right()), y};
}

void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow) {
    const QScreen* screen = mainWindow->screen();
    if (!screen) return;
    // Before its first showing a window has no frame yet: it will get the main window's.
    const QRect mainFrame = mainWindow->frameGeometry();
    const QSize margins = mainFrame.size() - mainWindow->geometry().size();
    const QSize toolFrame = tool->isVisible() ? tool->frameGeometry().size() : tool->size() + margins;
    tool->move(ToolWindowPlace(mainFrame, toolFrame, screen->availableGeometry()));
}

}  // namespace kestrane
