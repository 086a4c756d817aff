// At a scale factor of 2 the window and the dialogs keep their layout at twice the size
// in device pixels, and no caption is clipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "commands/dialog_table.h"
#include "form1_fixture.h"
#include "grid_cell_checks.h"
#include "ui/form1.h"
#include "ui/history_window.h"

namespace kestrane {
namespace {

// Every button and label of a window shows its whole caption.
void ExpectNothingClipped(QWidget& window) {
    for (auto* button : window.findChildren<QPushButton*>()) {
        const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
        // A button must keep 4 logical pixels of its width free beside the caption, while a label
        // may fill its whole width: on a button 73 wide a caption of 69 just passes.
        EXPECT_LE(needed, button->width() - 4) << button->objectName().toStdString();
        EXPECT_GE(button->height(), QFontMetrics(button->font()).height()) << button->objectName().toStdString();
    }
    for (auto* label : window.findChildren<QLabel*>()) {
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(needed, label->width()) << label->text().toStdString();
    }
    // Height alone is checked for the fields, because a line edit scrolls a text wider than
    // itself.
    for (auto* field : window.findChildren<QLineEdit*>())
        EXPECT_GE(field->height(), QFontMetrics(field->font()).height()) << field->objectName().toStdString();
}

TEST(HighDpi, MainWindowDoublesInDevicePixels) {
    // Qt reads this variable when the application object is created, so it has to be in the
    // environment before the run; setting it here would come too late for the sizes below.
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2");
    Form1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.devicePixelRatio(), 2);
    EXPECT_EQ(form.size(), QSize(250, 249));
    const QPixmap picture = form.grab();
    // Widget sizes are in logical pixels and the grabbed pixmap's in device pixels, so 250 by 249
    // becomes 500 by 498, while the geometry below keeps its unscaled numbers.
    EXPECT_EQ(picture.size(), QSize(500, 498));
    EXPECT_EQ(form.findChild<QWidget*>("Reset")->geometry(), QRect(168, 224, 73, 17));
    ExpectNothingClipped(form);
}

using HighDpiGrid = GridCellFixture;

TEST_F(HighDpiGrid, ResiduesArePaintedWithTheirExponentInPlace) {
    for (double points : {8.25, 12.0}) {
        QFont font = NumberFieldFont();
        font.setPointSizeF(points);
        ExpectResiduesPaintedWithExponents(font);
        // Without Reset the second font's Translate and Rotate would build on the first font's
        // matrix instead of the identity.
        Click("Reset");
    }
    ExpectPaintedWhereALineEditPaints();
}

using HighDpiDialogs = Form1Fixture;

TEST_F(HighDpiDialogs, DoubleInDevicePixels) {
    for (const CommandSpec& command : Commands()) {
        Command(command.button, [&](QDialog& dialog) {
            EXPECT_EQ(dialog.grab().size(), QSize(2 * command.width, 2 * command.height)) << command.dialogName;
            ExpectNothingClipped(dialog);
            // Cancel closes the dialog, so the loop can go on to the next command's.
            Press(dialog, "CancelButton");
        });
    }
}

TEST_F(HighDpiDialogs, HistoryWindowDoublesAndShowsItsRowsWhole) {
    Paste("matrix <1,2,3,4,5,6,7,8,9,10,11,12>");
    Click("Fix");
    form->setHistoryShown(true);
    HistoryWindow* history = form->historyWindow();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(history));
    EXPECT_EQ(history->devicePixelRatio(), 2);
    EXPECT_EQ(history->grab().size(), 2 * history->size());
    ExpectNothingClipped(*history);
    QListWidget* list = history->list();
    // Paste and Fix make one level each, and the start has a row of its own, hence 3.
    ASSERT_EQ(list->count(), 3);
    for (int row = 0; row < list->count(); ++row)
        EXPECT_GE(list->visualItemRect(list->item(row)).height(), QFontMetrics(list->item(row)->font()).height());
}

}  // namespace
}  // namespace kestrane
