#pragma once

#include <QString>
#include <QStringList>

namespace kestrane {

// The arguments without the options that every Qt program takes (-style Fusion,
// -platform offscreen, -reverse, …) and their values, which QApplication reads itself.
// The first argument, the program's name, stays.
QStringList WithoutQtOptions(const QStringList& arguments);

// The "Qt options" section of --help.
QString QtOptionsHelp();

}  // namespace kestrane
