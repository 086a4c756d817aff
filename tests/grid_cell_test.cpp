// The grid's fields: a number too wide for its field is painted in a form that fits and
// keeps its order of magnitude; right-clicking a field opens the window's menu with
// "Copy number".
#include "ui/grid_cell.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QtTest/QTest>

#include "form1_fixture.h"
#include "grid_cell_checks.h"
#include "text/display_text.h"
#include "ui/widget_style.h"

namespace kestrane {
namespace {

struct FittingCase {
    double value;
    int characters;  // the room, in characters of one pixel each
    const char* expected;
};

TEST(FittingNumberText, KeepsAsManyDigitsAsFitWithTheMagnitude) {
    const FittingCase cases[] = {
        {1.6155445744325867e-15, 10, "1.6155e-15"},
        {-1.2246467991473532e-16, 11, "-1.2246e-16"},
        {1.2345678901234567e20, 10, "1.2346e+20"},
        {-1.2345678901234567e20, 6, "-1e+20"},
        {6.123233995736766e-17, 9, "6.123e-17"},
        {1.6155445744325867e-15, 5, "2e-15"},    // one digit, rounded
        {9.9999999e-16, 8, "1e-15"},             // rounding carries into the exponent
        {1234567890123.0, 10, "1.2346e+12"},     // an integer too long
        {0.7071067811865476, 10, "0.70710678"},  // fixed keeps more digits
        {-256.232999999999, 10, "-256.233"},     // trailing zeros dropped
        {2.5000000000000004, 10, "2.5"},
        {1e300, 3, "1e+300"},  // nothing fits: the shortest
        {-0.0, 5, "-0"},
    };
    for (const FittingCase& c : cases) {
        const QString text =
            FittingNumberText(c.value, c.characters, [](const QString& s) { return static_cast<int>(s.size()); });
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.value << " in " << c.characters;
    }
}

using GridCellTest = GridCellFixture;

TEST_F(GridCellTest, ResiduesArePaintedWithTheirExponentAtEveryFontSize) {

    for (double points : {8.25, 6.0, 11.0, 16.0}) {
        QFont font = NumberFieldFont();
        font.setPointSizeF(points);
        ExpectResiduesPaintedWithExponents(font);
        Click("Reset");
    }
}

TEST(GridCellPainting, FittingTextsArePaintedAsByAnyLineEditAndTheShortFormInTheirPlace) {
    ExpectPaintedWhereALineEditPaints();
}

TEST_F(GridCellTest, RightClickOpensTheWindowsMenuWithCopyNumberFirst) {
    Command("Translate", TypeThenOk({{"Text1", "1"}}));
    Command("Rotate", TypeThenOk({{"Text3", "90"}}));
    QMenu* menu = form->contextMenu();
    ASSERT_NE(menu, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        for (int k : {1, 2, 11}) {
            auto* cell = Child<GridCell>(("Text" + std::to_string(k)).c_str());
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 5), cell->mapToGlobal(QPoint(10, 5)));
            QApplication::sendEvent(cell, &click);
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << k;
            EXPECT_EQ(QApplication::activePopupWidget(), menu);
            QAction* first = menu->actions().front();
            EXPECT_EQ(first->text(), "Copy number");
            EXPECT_TRUE(first->isVisible());
            // Then every entry of the window's menu, in its order.
            QList<QAction*> rest = menu->actions().mid(2);
            EXPECT_EQ(rest, form->actions());
            first->trigger();
            menu->hide();
            const double element = Current()[(k - 1) / 3][(k - 1) % 3];
            EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(ShortestText(element))) << k;
        }
        EXPECT_EQ(QApplication::clipboard()->text(), "1");  // Text11: the translation's Y after the turn

        // Elsewhere on the window, the same menu without Copy number.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), form->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Child("Matrix"), &click);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        EXPECT_FALSE(menu->actions().front()->isVisible());
        EXPECT_EQ(menu->actions().mid(2), form->actions());
        menu->hide();
    }
    // This one and its submenus (Copy as, Paste from), never more.
    qsizetype submenus = 0;
    for (const QAction* action : form->actions()) submenus += action->menu() != nullptr;
    EXPECT_EQ(form->findChildren<QMenu*>().size(), 1 + submenus);
}

TEST_F(GridCellTest, CopyNumberGivesTheShortestRoundTripDigits) {
    Command("Translate", TypeThenOk({{"Text1", "1"}}));
    Command("Rotate", TypeThenOk({{"Text3", "90"}}));
    for (int k = 0; k < 12; ++k) {
        form->CopyNumber_Click(k);
        const double element = Current()[k / 3][k % 3];
        const QString copied = QApplication::clipboard()->text();
        EXPECT_EQ(copied.toDouble(), element) << k;
        EXPECT_EQ(copied, QString::fromStdString(ShortestText(element))) << k;
    }
}

}  // namespace
}  // namespace kestrane
