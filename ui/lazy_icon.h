#pragma once

#include <QIcon>
#include <QString>

namespace kestrane {

// An icon whose image is decoded only when a platform first asks to draw it: an
// offscreen or minimal platform never does, and start-up skips the image reader.
QIcon LazyIcon(const QString& path);

}  // namespace kestrane
