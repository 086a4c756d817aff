// Starts the real main window, shows it and quits from the event loop.
#include <QApplication>
#include <QTimer>

#include "ui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kestrane::Form1 window;
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
