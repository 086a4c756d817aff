#include <QApplication>

#include "ui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // No application display name: X11 would append it to every window title.
    kestrane::Form1 window;
    window.show();
    return app.exec();
}
