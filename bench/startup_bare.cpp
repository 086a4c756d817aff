// The anchor for start-up: a bare window with the same twelve fields, four labels and
// fifteen buttons as the main window, in the same fonts, shown and quit from the event
// loop, with none of the program behind them. With --default-fonts the controls keep
// Qt's default font instead, to show what the two fonts of the layout cost.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "ui/widget_style.h"

int main(int argc, char** argv) {
    const bool defaultFonts = argc > 1 && std::strcmp(argv[1], "--default-fonts") == 0;
    QApplication app(argc, argv);
    QWidget window;
    if (!defaultFonts) window.setFont(kestrane::CaptionFont());
    window.resize(250, 249);
    for (int k = 0; k < 12; ++k) {
        auto* field = new QLineEdit(QStringLiteral(" 0"), &window);
        field->setGeometry(8 + 80 * (k % 3), 8 + 24 * (k / 3), 73, 19);
        if (!defaultFonts) field->setFont(kestrane::NumberFieldFont());
    }
    for (int k = 0; k < 4; ++k)
        (new QLabel(QStringLiteral("Undo Levels:"), &window))->setGeometry(8 + 64 * k, 104, 60, 17);
    for (int k = 0; k < 15; ++k)
        (new QPushButton(QStringLiteral("Translate"), &window))
            ->setGeometry(8 + 80 * (k % 3), 128 + 24 * (k / 3), 73, 17);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
