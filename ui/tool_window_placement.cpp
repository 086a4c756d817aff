#include "ui/tool_window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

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

QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available,
                       std::span<const QRect> occupied) {
    const QPoint first = ToolWindowPlace(mainFrame, toolFrame, available);
    const auto clear = [&](const QRect& place) {
        if (!available.contains(place)) return false;
        return std::none_of(occupied.begin(), occupied.end(), [&](const QRect& r) { return r.intersects(place); });
    };
    std::vector<int> tops = {first.y()};
    for (const QRect& r : occupied) tops.push_back(r.bottom() + 1 + kToolWindowGap);
    std::sort(tops.begin() + 1, tops.end());
    const int sides[] = {mainFrame.right() + 1 + kToolWindowGap, mainFrame.left() - kToolWindowGap - toolFrame.width()};
    for (const int x : sides)
        for (const int y : tops)
            if (clear(QRect(QPoint(x, y), toolFrame))) return {x, y};
    return first;
}

void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow) {
    const QScreen* screen = mainWindow->screen();
    if (!screen) return;
    // Before its first showing a window has no frame yet: it will get the main window's.
    const QRect mainFrame = mainWindow->frameGeometry();
    const QSize margins = mainFrame.size() - mainWindow->geometry().size();
    const QSize toolFrame = tool->isVisible() ? tool->frameGeometry().size() : tool->size() + margins;
    std::vector<QRect> occupied;
    for (const QWidget* other : mainWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != tool && other->isWindow() && other->isVisible() && other->windowType() != Qt::Dialog)
            occupied.push_back(other->frameGeometry());
    tool->move(ToolWindowPlace(mainFrame, toolFrame, screen->availableGeometry(), occupied));
}

}  // namespace kestrane
