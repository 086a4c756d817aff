// A tool window opens beside the main window where it fits, else on its other side, else
// within the main window's screen.
#include "ui/tool_window_placement.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QScreen>
#include <QtTest/QTest>
#include <sstream>
#include <vector>

#include "form1_fixture.h"
#include "ui/history_window.h"
#include "ui/preview_window.h"

namespace kestrane {
namespace {

// Checks where tool windows open, first as plain geometry and then with real windows. The
// ToolWindowPlace tests hand one function a main frame, a tool size, the usable part of a screen
// and sometimes the rectangles already taken, and compare the top-left corner it returns, so they
// need no window on screen. The PreviewPlacement tests take the form from the fixture, show tool
// windows through it and compare frame geometries or icons, waiting for the window system wherever
// they measure a position.
struct PlaceCase {
    const char* name;
    QRect mainFrame;
    QSize tool;
    QRect available;
    QPoint expected;
};

// The expected corners keep 7 pixels between the frames: 100 + 250 + 7 = 357 on the right, 1300 -
// 7 - 360 = 933 on the left. A fit that uses the last pixel still counts, as 1490 + 360 = 1850
// fills that screen exactly. With neither side free the tool is pushed back inside, 800 - 360 =
// 440, and a top of 700 rises to 900 - 390 = 510.
TEST(ToolWindowPlace, BesideThenOnTheOtherSideThenWithinTheScreen) {
    const QRect screen(0, 0, 1600, 900);
    const PlaceCase cases[] = {
        {"room on the right", {100, 100, 250, 275}, {360, 390}, screen, {357, 100}},
        {"exactly fits on the right", {1233, 100, 250, 275}, {360, 390}, QRect(0, 0, 1850, 900), {1490, 100}},
        {"near the right edge: the left", {1300, 100, 250, 275}, {360, 390}, screen, {933, 100}},
        {"exactly fits on the left", {367, 0, 1000, 275}, {360, 390}, QRect(0, 0, 1400, 900), {0, 0}},
        {"no room either side: within", {200, 50, 400, 300}, {360, 360}, QRect(0, 0, 800, 600), {440, 50}},
        {"larger than the screen: its corner", {200, 50, 400, 300}, {1000, 700}, QRect(0, 0, 800, 600), {0, 0}},
        {"low on the screen: raised", {100, 700, 250, 275}, {360, 390}, screen, {357, 510}},
        {"above the screen's top: lowered", {-100, -50, 250, 275}, {360, 390}, screen, {157, 0}},
        {"second screen, right side full", {2100, 0, 250, 275}, {360, 360}, QRect(1600, 0, 800, 600), {1733, 0}},
        {"second screen, both sides full", {1610, 0, 650, 275}, {360, 360}, QRect(1600, 0, 800, 600), {2040, 0}},
        {"screen left of the primary", {-300, 20, 250, 275}, {360, 360}, QRect(-1280, 0, 1280, 1024), {-667, 20}},
        {"a panel at the top", {100, 10, 250, 275}, {360, 390}, QRect(0, 32, 1600, 868), {357, 32}},
    };
    for (const PlaceCase& c : cases) {
        const QPoint place = ToolWindowPlace(c.mainFrame, c.tool, c.available);
        EXPECT_EQ(place, c.expected) << c.name;
        const QRect tool(place, c.tool);
        // A tool wider or taller than the screen can't be contained, so for the 1000 by 700 case
        // only the corner is compared.
        if (c.tool.width() <= c.available.width() && c.tool.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(tool)) << c.name;
        }
    }
}

// The preview ends at 100 + 390 = 490, so the next window starts 7 lower, at 497. A height of 320
// ends at 817 and fits in 900; 420 would end at 917, so that window goes left instead, to 500 - 7
// - 340 = 153. When the taken area covers the whole screen, the answer is the one given for an
// empty list.
TEST(ToolWindowPlace, BelowTheToolWindowsAlreadyBesideTheWindow) {
    const QRect screen(0, 0, 1600, 900);
    const QRect mainFrame(500, 100, 250, 275);
    const QRect preview(757, 100, 360, 390);
    struct OccupiedCase {
        const char* name;
        std::vector<QRect> occupied;
        QSize tool;
        QPoint expected;
    };
    const OccupiedCase cases[] = {
        {"nothing open: as before", {}, {340, 320}, {757, 100}},
        {"the preview beside: below it", {preview}, {340, 320}, {757, 497}},
        {"no room below: the other side", {preview}, {340, 420}, {153, 100}},
        {"a window elsewhere does not count", {QRect(1200, 600, 100, 100)}, {340, 320}, {757, 100}},
        {"nothing clear: as without the others", {QRect(0, 0, 1600, 900)}, {340, 320}, {757, 100}},
    };
    for (const OccupiedCase& c : cases) {
        EXPECT_EQ(ToolWindowPlace(mainFrame, c.tool, screen, c.occupied), c.expected) << c.name;
    }
}

// Both tool windows, in either order, for screens of several sizes with the main window in
// each corner: each on the screen with its frame, and where the screen has room for both
// beside the main window, both beside it and neither over the other.
TEST(ToolWindowPlace, BothToolWindowsOnScreensOfSeveralSizesWithTheWindowInEachCorner) {
    const QSize mainSize(250, 275), previewSize(360, 386), historySize(340, 346);
    const QRect screens[] = {{0, 0, 800, 600},   {0, 0, 1024, 768}, {0, 0, 1366, 768},    {0, 0, 1920, 1080},
                             {0, 32, 1280, 992}, {0, 0, 600, 900},  {1920, 0, 1280, 1024}};
    for (const QRect& available : screens) {
        // QRect::right() and bottom() are the last pixel inside, one less than left plus width, so
        // the 9 here leaves the same 10 pixel margin as the 10 on the other edges. On the 800 wide
        // screen, 799 - 9 - 250 = 540, and the main window ends at 790.
        const QPoint corners[] = {available.topLeft() + QPoint(10, 10),
                                  {available.right() - 9 - mainSize.width(), available.top() + 10},
                                  {available.left() + 10, available.bottom() - 9 - mainSize.height()},
                                  available.bottomRight() - QPoint(9 + mainSize.width(), 9 + mainSize.height())};
        // One side of the main window is free: room when both fit there, one above the other.
        const bool room = available.width() - 10 - mainSize.width() - kToolWindowGap >= previewSize.width() &&
                          previewSize.height() + kToolWindowGap + historySize.height() <= available.height();
        for (const QPoint& corner : corners) {
            const QRect mainFrame(corner, mainSize);
            for (const bool previewFirst : {true, false}) {
                const QSize first = previewFirst ? previewSize : historySize;
                const QSize second = previewFirst ? historySize : previewSize;
                // The first window is placed with nothing taken; its rectangle is then the only
                // entry in the list given for the second, as when the user opens them one after
                // the other.
                const QRect a(ToolWindowPlace(mainFrame, first, available, {}), first);
                const std::vector<QRect> open = {a};
                const QRect b(ToolWindowPlace(mainFrame, second, available, open), second);
                // The loops run through seven screens, four corners and two orders, so a failure
                // has to name its combination to be traceable.
                std::ostringstream where;
                where << available.width() << "x" << available.height() << "+" << available.x() << "+" << available.y()
                      << ", main at " << corner.x() << "," << corner.y()
                      << (previewFirst ? ", Preview first" : ", History first");
                EXPECT_TRUE(available.contains(a)) << where.str();
                EXPECT_TRUE(available.contains(b)) << where.str();
                // With the 7 pixel gap, room takes 10 + 250 + 7 + 360 = 627 in width and 386 + 7 +
                // 346 = 739 in height. The 800x600 screen is too low and the 600x900 one too
                // narrow; there only containment is required, and overlap is allowed.
                if (room) {
                    const auto beside = [&](const QRect& r) {
                        return r.right() < mainFrame.left() || r.left() > mainFrame.right();
                    };
                    EXPECT_TRUE(beside(a)) << where.str();
                    EXPECT_TRUE(beside(b)) << where.str();
                    EXPECT_FALSE(a.intersects(b)) << where.str();
                }
            }
        }
    }
}

using PreviewPlacement = Form1Fixture;

TEST_F(PreviewPlacement, PreviewOpensOnTheScreenBesideTheWindow) {
    const QRect available = form->screen()->availableGeometry();
    // Leaves about 20 pixels right of the form, too few for the preview, so the left side is the
    // one it has to choose.
    form->move(available.right() - form->frameGeometry().width() - 20, available.top() + 10);
    form->setPreviewShown(true);
    PreviewWindow* preview = form->preview();
    ASSERT_NE(preview, nullptr);
    // The frame that the window system adds is known only once the window is on screen, so the
    // geometry is read after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_TRUE(available.contains(preview->frameGeometry()));
    EXPECT_LT(preview->frameGeometry().right(), form->frameGeometry().left());  // on the left
    EXPECT_EQ(preview->frameGeometry().top(), form->frameGeometry().top());
}

TEST_F(PreviewPlacement, HistoryOpensClearOfAnOpenPreview) {
    const QRect available = form->screen()->availableGeometry();
    // In the top left corner the free space lies to the right, so both tool windows compete for
    // the same side.
    form->move(available.left() + 10, available.top() + 10);
    form->setPreviewShown(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->preview()));
    form->setHistoryShown(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->historyWindow()));
    EXPECT_FALSE(form->historyWindow()->frameGeometry().intersects(form->preview()->frameGeometry()));
    EXPECT_FALSE(form->historyWindow()->frameGeometry().intersects(form->frameGeometry()));
}

// While open, the tool windows move with the main window; one opened again after the
// main window moved opens beside it, not where it was.
TEST_F(PreviewPlacement, ToolWindowsFollowTheWindowAndOpenAgainBesideIt) {
    const QRect available = form->screen()->availableGeometry();
    form->move(available.topLeft() + QPoint(20, 20));
    // A move may take effect later than the call. Without this wait the tool windows could be
    // placed beside the old position, and the offsets below would start from the wrong place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->pos() == available.topLeft() + QPoint(20, 20); }));
    form->setPreviewShown(true);
    form->setHistoryShown(true);
    QWidget* preview = form->preview();
    QWidget* history = form->historyWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(history));
    const QPoint previewFrom = preview->pos(), historyFrom = history->pos();
    // The two components differ, so a follower that swapped x and y or moved along one axis alone
    // would fail.
    const QPoint by(15, 25);
    form->move(form->pos() + by);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->pos() == previewFrom + by; }))
        << preview->x() << "," << preview->y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->pos() == historyFrom + by; }))
        << history->x() << "," << history->y();

    // Closed, the main window moved into the other corner, opened again: beside it there.
    form->setPreviewShown(false);
    form->move(available.bottomRight() -
               QPoint(form->frameGeometry().width() + 20, form->frameGeometry().height() + 20));
    // Runs the event loop briefly so that the move is handled before the preview is shown again.
    // The pointer taken earlier is used afterwards too, so the test relies on closing to hide the
    // window, not destroy it.
    QTest::qWait(20);
    form->setPreviewShown(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ToolWindowFits(preview, form.get()); }))
        << preview->x() << "," << preview->y();
    // The form now stands about 20 pixels from the right edge, which leaves only its left side for
    // the preview.
    EXPECT_LT(preview->frameGeometry().right(), form->frameGeometry().left());
}

// Each tool window shows the program's icon, not the window system's generic one.
TEST_F(PreviewPlacement, ToolWindowsCarryTheProgramsIcon) {
    form->setPreviewShown(true);
    form->setHistoryShown(true);
    // Icons are compared as 32 pixel images because pixmaps have no comparison by content. The
    // null check matters: two null images compare equal, and the test would pass with no icon at
    // all.
    const QImage icon = form->windowIcon().pixmap(32).toImage();
    ASSERT_FALSE(icon.isNull());
    for (QWidget* tool : {static_cast<QWidget*>(form->preview()), static_cast<QWidget*>(form->historyWindow())}) {
        ASSERT_FALSE(tool->windowIcon().isNull()) << tool->objectName().toStdString();
        EXPECT_EQ(tool->windowIcon().pixmap(32).toImage(), icon) << tool->objectName().toStdString();
    }
}

}  // namespace
}  // namespace kestrane
