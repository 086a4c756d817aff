#pragma once

class QWidget;

namespace kestrane {

// Moves a tool window (the preview, the history) to its place beside the main window.
void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow);

}  // namespace kestrane
