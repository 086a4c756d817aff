// A submenu entry's tooltip (Copy as ▸ NumPy: a long line on the form) covers no part of
// the menu the submenu opened from, wherever the menu opened on the screen.
#include "ui/entry_tooltip.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QToolTip>
#include <QtTest/QTest>

#include "form1_fixture.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

// The tip's size, the three rectangles it is placed against, all in screen coordinates, and the
// top-left corner expected for it.
struct TipCase {
    const char* name;
    QSize tip;
    QRect entry, submenu, parent;
    QPoint expected;
};

TEST(EntryTipPlace, BesideTheSubmenuElseUnderTheEntryElseUnderOrOverBothMenus) {
    const QRect screen(0, 0, 800, 800);
    const QRect parentLeft(20, 100, 361, 248), subRight(380, 212, 121, 198);
    // The submenu ends at 380 + 121 = 501, and the short tip starts 2 pixels on, at 503. On the
    // left the submenu starts at 318, so a tip 200 wide goes to 318 - 2 - 200 = 116.
    const QRect parentRight(439, 100, 361, 248), subLeft(318, 212, 121, 198);
    const QRect entryRight(381, 280, 119, 22), entryLeft(319, 280, 119, 22);
    const QPoint fallback(2, 284);
    // The long tip goes 2 pixels under the lower menu, 212 + 198 + 2 = 412, and 327 = 800 - 473 is
    // the furthest right it fits. With the menus 380 lower that place would be 792 and the tip
    // would end at 812, so 780 is expected: still clear of the parent menu, which ends at 728.
    const TipCase cases[] = {
        {"short tip, room beyond the submenu", {200, 20}, entryRight, subRight, parentLeft, {503, 280}},
        {"short tip, submenu on the left", {200, 20}, entryLeft, subLeft, parentRight, {116, 280}},
        // 473 wide: no room beside; under the entry it would meet the parent menu
        {"long tip, under both menus", {473, 20}, entryRight, subRight, parentLeft, {327, 412}},
        {"long tip, submenu on the left", {473, 20}, entryLeft, subLeft, parentRight, {0, 412}},
        // menus low on the screen: over them
        {"long tip, low menus",
         {473, 20},
         entryRight.translated(0, 380),
         subRight.translated(0, 380),
         parentLeft.translated(0, 380),
         {327, 780}},
        {"a tip wider than the screen", {900, 20}, entryRight, subRight, parentLeft, fallback},
    };
    for (const TipCase& c : cases) {
        const QPoint place = EntryTipPlace(c.tip, c.entry, c.submenu, c.parent, screen, fallback);
        EXPECT_EQ(place, c.expected) << c.name;
        // The fallback comes back as given when no place fits, as for a tip 900 wide on a screen
        // of 800, so neither rule can be asked of it.
        if (place != fallback) {
            EXPECT_FALSE(QRect(place, c.tip).intersects(c.parent)) << c.name;
            EXPECT_TRUE(screen.contains(QRect(place, c.tip))) << c.name;
        }
    }
}

using EntryTips = Form1Fixture;

// The real menus at the left edge, the right edge and the middle of the screen.
TEST_F(EntryTips, TheNumPyTipLeavesTheParentMenuVisible) {
    const QRect available = form->screen()->availableGeometry();
    // 60 pixels from the right edge, a wider menu is pushed back onto the screen and its submenu
    // has no room on its right.
    for (const int x : {available.left() + 20, available.right() - 60, available.center().x()}) {
        QMenu* menu = form->contextMenu();
        form->OpenContextMenu(QPoint(x, available.top() + 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // The right arrow opens the submenu of the active entry, so the entry must be made active
        // first.
        menu->setActiveAction(form->findChild<QAction*>("CopyAsAction"));
        QTest::keyClick(menu, Qt::Key_Right);
        auto* submenu = form->findChild<QMenu*>("CopyAsMenu");
        ASSERT_TRUE(QTest::qWaitFor([&] { return submenu->isVisible(); })) << x;
        const QRect entry = submenu->actionGeometry(form->findChild<QAction*>("CopyAs_numpy"));
        // actionGeometry is in the submenu's own coordinates, and the event needs the point in
        // those and on the screen. Sending it directly spares the hover delay and leaves the real
        // pointer out of it.
        QHelpEvent help(QEvent::ToolTip, entry.center(), submenu->mapToGlobal(entry.center()));
        QApplication::sendEvent(submenu, &help);
        ASSERT_TRUE(QToolTip::isVisible()) << x;
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(FindExportForm("numpy")->convention));
        QWidget* tip = nullptr;
        // QToolTip gives no access to its window, so it is found by the object name Qt gives the
        // label. A hidden label may remain from an earlier round, hence the check for visibility.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "qtooltip_label" && widget->isVisible()) tip = widget;
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(tip->frameGeometry().intersects(menu->frameGeometry())) << "menu opened at " << x;
        EXPECT_TRUE(available.contains(tip->frameGeometry()))
            << "menu opened at " << x << ": the tip at " << tip->x() << "," << tip->y() << " " << tip->width() << "x"
            << tip->height() << ", the menu at " << menu->x() << "," << menu->y() << ", the submenu at " << submenu->x()
            << "," << submenu->y() << " " << submenu->width() << "x" << submenu->height();
        menu->hide();
        // A tip left showing would satisfy the visibility check of the next round before its own
        // event had done anything.
        QTest::mouseClick(form.get(), Qt::LeftButton, {}, QPoint(125, 112));  // the tip goes at once
    }
}

}  // namespace
}  // namespace kestrane
