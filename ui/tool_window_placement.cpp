#include "ui/tool_window_placement.h"

#include <QPoint>
#include <QWidget>

namespace kestrane {

void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow) {
    tool->move(mainWindow->frameGeometry().topRight() + QPoint(8, 0));
}

}  // namespace kestrane
