#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace kestrane {

// An icon whose image is made only when a platform first asks to draw it: an offscreen
// or minimal platform never does. For "NAME.png" it is made from the raw pixels the
// build put beside it, "NAME.argb", with no image reader; else from the file.
QIcon LazyIcon(const QString& path);

// Takes the window's icon off until its first frame has been painted and flushed, then
// gives it back from the event loop: an X server asks for the icon's pixels when the
// window is created, and decoding them then would delay the first frame.
void SetIconAfterFirstFrame(QWidget* window);

}  // namespace kestrane
