#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace kestrane {

// An icon whose image is decoded only when a platform first asks to draw it: an
// offscreen or minimal platform never does, and start-up skips the image reader.
QIcon LazyIcon(const QString& path);

// Takes the window's icon off until its first frame has been painted and flushed, then
// gives it back from the event loop: an X server asks for the icon's pixels when the
// window is created, and decoding them then would delay the first frame.
void SetIconAfterFirstFrame(QWidget* window);

}  // namespace kestrane
