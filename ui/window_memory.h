#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QSettings;

namespace kestrane {

class Form1;

// What the main window takes from its last run: its place, whether Preview was open, and
// whether Copy as and Paste from converted the tools' axes.
struct RememberedWindow {
    std::optional<QPoint> place;  // of the frame's top left corner
    bool previewOpen = false;
    bool convertOnCopy = false;   // Copy as ▸ Convert to the tool's axes
    bool convertOnPaste = false;  // Paste from ▸ Convert from the tool's axes
};

// What `settings` remember, each setting ignored when it is missing or unreadable, and
// the place when a window of `size` there would not lie whole on one of `screens` (their
// available geometries).
RememberedWindow ReadRememberedWindow(const QSettings& settings, const QSize& size, const QList<QRect>& screens);
void WriteRememberedWindow(QSettings& settings, const QPoint& place, const RememberedWindow& choices);

// The settings kept between runs, in the user's configuration
// (~/.config/Kestrane/kestrane.conf, as QSettings names it for the program); nothing when
// that name is taken by something other than a regular file (a FIFO, a device, a folder),
// whose reading could keep the window from ever appearing.
QSettings* WindowSettings();

// Moves `window` to its remembered place, sets its conversions of axes as they were, opens
// Preview when the window is first shown if it was open at the end of the last run, and
// remembers all of them when the window closes. The window owns `settings` from now on.
void RememberBetweenRuns(Form1& window, QSettings* settings);

}  // namespace kestrane
