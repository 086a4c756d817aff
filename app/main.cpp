#include <QApplication>

#include "ui/form1.h"
#include "ui/lazy_icon.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // No application display name: X11 would append it to every window title.
    kestrane::Form1 window;
    kestrane::SetIconAfterFirstFrame(&window);
    window.show();
    return app.exec();
}
