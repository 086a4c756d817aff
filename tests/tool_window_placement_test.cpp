// A tool window opens beside the main window where it fits, else on its other side, else
// within the main window's screen.
#include "ui/tool_window_placement.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QScreen>
#include <QtTest/QTest>
#include <vector>

#include "form1_fixture.h"
#include "ui/history_window.h"
#include "ui/preview_window.h"

namespace kestrane {
namespace {

struct PlaceCase {
    const char* name;
    QRect mainFrame;
    QSize tool;
    QRect available;
    QPoint expected;
};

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
        if (c.tool.width() <= c.available.width() && c.tool.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(tool)) << c.name;
        }
    }
}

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

using PreviewPlacement = Form1Fixture;

TEST_F(PreviewPlacement, PreviewOpensOnTheScreenBesideTheWindow) {
    const QRect available = form->screen()->availableGeometry();
    form->move(available.right() - form->frameGeometry().width() - 20, available.top() + 10);
    form->setPreviewShown(true);
    PreviewWindow* preview = form->preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_TRUE(available.contains(preview->frameGeometry()));
    EXPECT_LT(preview->frameGeometry().right(), form->frameGeometry().left());  // on the left
    EXPECT_EQ(preview->frameGeometry().top(), form->frameGeometry().top());
}

TEST_F(PreviewPlacement, HistoryOpensClearOfAnOpenPreview) {
    const QRect available = form->screen()->availableGeometry();
    form->move(available.left() + 10, available.top() + 10);
    form->setPreviewShown(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->preview()));
    form->setHistoryShown(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->historyWindow()));
    EXPECT_FALSE(form->historyWindow()->frameGeometry().intersects(form->preview()->frameGeometry()));
    EXPECT_FALSE(form->historyWindow()->frameGeometry().intersects(form->frameGeometry()));
}

}  // namespace
}  // namespace kestrane
