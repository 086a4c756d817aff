#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPushButton>
#include <QtTest/QTest>

#include "form1_fixture.h"
#include "ui/form1.h"
#include "ui/preview_window.h"
#include "view/projection.h"

namespace kestrane {
namespace {

class PreviewTest : public Form1Fixture {
  protected:
    PreviewWindow& OpenPreview() {
        form->setPreviewShown(true);
        EXPECT_NE(form->preview(), nullptr);
        EXPECT_TRUE(form->preview()->isVisible());
        return *form->preview();
    }
};

int ColorDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct TipCase {
    const char* name;
    const char* text;
};

class PreviewTips : public PreviewTest, public ::testing::WithParamInterface<TipCase> {};

// The transformed axis tips land on the pixels the projection predicts, in their colours.
TEST_P(PreviewTips, LandWhereTheProjectionSays) {
    Paste(GetParam().text);
    PreviewWindow& preview = OpenPreview();
    const Matrix& m = form->state().CurrentMatrix;
    const QImage image = preview.render(preview.size());
    const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        const Vec2 p = Project(preview.camera(), MapPoint(m, tips[a]));
        ASSERT_TRUE(image.rect().contains(int(p.x), int(p.y))) << a;
        EXPECT_LT(ColorDistance(image.pixelColor(int(std::lround(p.x)), int(std::lround(p.y))),
                                PreviewWindow::kAxisColors[a]),
                  30)
            << GetParam().name << " axis " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, PreviewTips,
                         ::testing::Values(TipCase{"Identity", "matrix <1,0,0,0,1,0,0,0,1,0,0,0>"},
                                           TipCase{"Translation", "matrix <1,0,0,0,1,0,0,0,1,3,-2,5>"},
                                           TipCase{"QuarterTurnAboutZ", "matrix <0,1,0,-1,0,0,0,0,1,0,0,0>"},
                                           TipCase{"Mirror", "matrix <-1,0,0,0,1,0,0,0,1,0,0,0>"},
                                           TipCase{"Sheared", "matrix <1,0,0,0.5,1,0,0,0,2,1,1,1>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, CaptionNamesMirrorsAndSingularMatrices) {
    PreviewWindow& preview = OpenPreview();
    EXPECT_EQ(preview.caption(), "Determinant 1");
    Paste("matrix <-1,0,0,0,2,0,0,0,1,0,0,0>");
    EXPECT_EQ(preview.caption(), "Mirror image: Determinant -2");
    Paste("matrix <1,0,0,0,0,0,0,0,1,0,0,0>");
    EXPECT_EQ(preview.caption(), "Singular: Determinant 0");
}

TEST_F(PreviewTest, FollowsUndoAndDoesNoWorkWhenClosed) {
    PreviewWindow& preview = OpenPreview();
    Paste("matrix <-1,0,0,0,1,0,0,0,1,0,0,0>");
    const QImage mirrored = preview.render(preview.size());
    Click("Undo");
    EXPECT_EQ(preview.caption(), "Determinant 1");
    EXPECT_NE(preview.render(preview.size()), mirrored);
    Click("Redo");
    EXPECT_EQ(preview.caption(), "Mirror image: Determinant -1");

    preview.close();
    EXPECT_FALSE(form->findChild<QAction*>("PreviewAction")->isChecked());
    Click("Undo");
    EXPECT_EQ(preview.caption(), "Mirror image: Determinant -1");  // not followed while closed
    OpenPreview();
    EXPECT_EQ(preview.caption(), "Determinant 1");
}

TEST_F(PreviewTest, ClosingLeavesMatrixAndHistory) {
    Paste("matrix <2,0,0,0,2,0,0,0,2,0,0,0>");
    const State before = form->state();
    OpenPreview().close();
    EXPECT_EQ(form->state().CurrentMatrix, before.CurrentMatrix);
    EXPECT_EQ(form->state().UndoOff, before.UndoOff);
    EXPECT_EQ(form->state().RedoMax, before.RedoMax);
}

TEST_F(PreviewTest, OpensFromTheContextMenuAndTheShortcut) {
    QAction* action = form->findChild<QAction*>("PreviewAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(form->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(form->actions().contains(action));
    action->trigger();
    ASSERT_NE(form->preview(), nullptr);
    EXPECT_TRUE(form->preview()->isVisible());
    action->trigger();
    EXPECT_FALSE(form->preview()->isVisible());

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(form->preview()->isVisible());
    EXPECT_GE(form->preview()->x(), form->frameGeometry().right());  // beside the main window
}

TEST_F(PreviewTest, DragTurnsWheelZoomsClearRefits) {
    PreviewWindow& preview = OpenPreview();
    const Camera fitted = preview.camera();
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 120), preview.mapToGlobal(QPointF(140, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(140, 120));
    EXPECT_NE(preview.camera().yaw, fitted.yaw);
    EXPECT_NE(preview.camera().pitch, fitted.pitch);

    QWheelEvent wheel(QPointF(50, 50), preview.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&preview, &wheel);
    EXPECT_GT(preview.camera().scale, fitted.scale);

    Paste("matrix <1,0,0,0,1,0,0,0,1,50,0,0>");
    Click("Reset");
    const Camera refit = preview.camera();
    EXPECT_NEAR(refit.scale,
                FitCamera(form->state().CurrentMatrix, preview.width(), preview.height(), refit.yaw, refit.pitch).camera.scale,
                1e-9);
}

}  // namespace
}  // namespace kestrane
