// The anchor for start-up: a bare window with the same twelve fields, four labels and
// fifteen buttons as the main window, with the same texts and in the same fonts, with
// none of the program behind them. With --default-fonts the controls keep Qt's default
// font instead, to show what the two fonts of the layout cost. It runs until closed;
// the first-frame shim ends it when its first frame has been flushed.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstring>

#include "ui/widget_style.h"

int main(int argc, char** argv) {
    const bool defaultFonts = argc > 1 && std::strcmp(argv[1], "--default-fonts") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kestrane"));
    if (!defaultFonts) window.setFont(kestrane::CaptionFont());
    window.resize(250, 249);
    for (int k = 0; k < 12; ++k) {
        const bool one = k == 0 || k == 4 || k == 8;
        auto* field = new QLineEdit(one ? QStringLiteral(" 1") : QStringLiteral(" 0"), &window);
        field->setGeometry(8 + 80 * (k % 3), 8 + 24 * (k / 3), 73, 19);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!defaultFonts) field->setFont(kestrane::NumberFieldFont());
    }
    const char* labels[] = {"Undo Levels:", "0", "Redo Levels:", "0"};
    const int labelX[] = {8, 80, 136, 208}, labelWidth[] = {73, 33, 73, 33};
    for (int k = 0; k < 4; ++k)
        (new QLabel(QString::fromLatin1(labels[k]), &window))->setGeometry(labelX[k], 104, labelWidth[k], 17);
    const char* buttons[] = {"Translate", "Scale", "Rotate", "Shear XY", "Shear YZ", "Shear XZ", "AScale", "ARotate",
                             "Matrix",    "Copy",  "Redo",   "Fix",      "Paste",    "Undo",     "Clear"};
    for (int k = 0; k < 15; ++k)
        (new QPushButton(QString::fromLatin1(buttons[k]), &window))
            ->setGeometry(8 + 80 * (k % 3), 128 + 24 * (k / 3), 73, 17);
    window.show();
    return app.exec();
}
