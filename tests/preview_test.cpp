/*
 * Drives the preview window through the main form, or on its own for extreme matrices, and checks
 * its camera, its caption and its rendered pixels. The pixel tests repeat the projection with the
 * preview's own camera and look in the image where it says something should be drawn, so the image
 * must be rendered at the size the camera was set for. Other tests go the opposite way and demand
 * that every inked pixel above the caption be explained by the computed picture. The rest send
 * pastes, button clicks, wheel turns and drags, and compare the camera or the caption before and
 * after.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "form1_fixture.h"
#include "ui/form1.h"
#include "ui/preview_window.h"
#include "view/projection.h"

namespace kestrane {
namespace {

// Adds opening the preview to the form fixture. The form holds the window and hands out a pointer
// to it, so the tests work through a reference and never delete it.
class PreviewTest : public Form1Fixture {
  protected:
    // The checks are EXPECTs because gtest's ASSERT macros return without a value, which a
    // function returning a reference can't do.
    PreviewWindow& OpenPreview() {
        form->setPreviewShown(true);
        EXPECT_NE(form->preview(), nullptr);
        EXPECT_TRUE(form->preview()->isVisible());
        return *form->preview();
    }
};

// Sums the differences of the three channels, so the result runs from 0 to 765, and alpha is left
// out. Between the greys 25 and 230 it is 3 * 205 = 615.
int ColorDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The name becomes the suffix of the test's name, so it must be unique within the suite and hold
// only letters, digits and underscores.
struct TipCase {
    const char* name;
    const char* text;
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in Test a second time.
class PreviewTips : public PreviewTest, public ::testing::WithParamInterface<TipCase> {};

// The transformed axis tips land on the pixels the projection predicts, in their colours.
TEST_P(PreviewTips, LandWhereTheProjectionSays) {
    // The paste comes before the preview opens, because opening frames the cube after the
    // transformation too. That is what keeps the tips of the translated case, moved by (3, -2, 5),
    // inside the image.
    Paste(GetParam().text);
    PreviewWindow& preview = OpenPreview();
    const Matrix& m = form->state().CurrentMatrix;
    const QImage image = preview.render(preview.size());
    const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        const Vec2 p = Project(preview.camera(), MapPoint(m, tips[a]));
        // A tip outside the image would have no valid pixel colour to compare, so the test stops
        // here instead of reading one.
        ASSERT_TRUE(image.rect().contains(int(p.x), int(p.y))) << a;
        // The tip is rounded to the nearest pixel, and the allowance of 30 is shared by the three
        // channels together.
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

// The caption is compared whole, so a change of wording, number format or direction in the window
// must be made here as well.
struct CaptionCase {
    const char* name;
    const char* text;
    const char* caption;
};

class PreviewCaptions : public PreviewTest, public ::testing::WithParamInterface<CaptionCase> {};

// Pasted in as a user would, the matrix gets its words.
TEST_P(PreviewCaptions, NameWhatTheMatrixDoes) {
    // The window is already open when the text is pasted, so the caption comes from following a
    // change and not from opening.
    PreviewWindow& preview = OpenPreview();
    Paste(GetParam().text);
    EXPECT_EQ(preview.caption(), GetParam().caption);
}

// The extreme cases have determinants that a double can't hold: three scales of 1e200 give 1e600,
// past the largest double, and three of 1e-200 give 1e-600, which would underflow to 0 and look
// singular. The singular ones cancel exactly: for the rows 1 to 9 the sum is 1 * (45 - 48) - 2 *
// (36 - 42) + 3 * (32 - 35) = -3 + 12 - 9 = 0, and in RankOne the second and third rows are 2 and
// -1 times the first.
INSTANTIATE_TEST_SUITE_P(
    Matrices, PreviewCaptions,
    ::testing::Values(
        CaptionCase{"Identity", "matrix <1,0,0,0,1,0,0,0,1,0,0,0>", "Determinant 1"},
        CaptionCase{"Mirror", "matrix <-1,0,0,0,2,0,0,0,1,0,0,0>", "Mirror image: Determinant -2"},
        CaptionCase{"RankTwo", "matrix <1,0,0,0,0,0,0,0,1,0,0,0>", "Singular: Determinant 0"},
        CaptionCase{"RankTwoSlanted", "matrix <1,2,3,4,5,6,7,8,9,0,0,0>", "Singular: Determinant 0"},
        CaptionCase{"RankOne", "matrix <1,2,3,2,4,6,-1,-2,-3,5,5,5>", "Singular: Determinant 0"},
        CaptionCase{"Scales1e200", "matrix <1e200,0,0,0,1e200,0,0,0,1e200,0,0,0>", "Determinant 1e+600"},
        CaptionCase{"ScalesOf1eMinus200", "matrix <1e-200,0,0,0,1e-200,0,0,0,1e-200,0,0,0>", "Determinant 1e-600"},
        CaptionCase{"MirroredScales1e200", "matrix <1e200,0,0,0,-1e200,0,0,0,1e200,0,0,0>",
                    "Mirror image: Determinant -1e+600"},
        CaptionCase{"SingularOf1e308", "matrix <1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308,0,0,0>",
                    "Singular: Determinant 0 (too large to show whole)"},
        CaptionCase{"Largest", "matrix <1e308,0,0,0,1e308,0,0,0,1e308,0,0,0>",
                    "Determinant 1e+924 (too large to show whole)"},
        CaptionCase{"TooFarFromTheCubeBefore", "matrix <1e290,0,0,0,1e290,0,0,0,1e290,1e305,0,0>",
                    "Determinant 1e+870 (the cube before is 1e+305 away, to the left)"},
        // a translation that would leave the cube after a dot beside the cube before
        CaptionCase{"MovedBy1e6", "matrix <1,0,0,0,1,0,0,0,1,1000000,0,0>",
                    "Determinant 1 (the cube before is 1e+06 away, to the left)"},
        CaptionCase{"MovedBy1e6Up", "matrix <1,0,0,0,1,0,0,0,1,0,1e6,0>",
                    "Determinant 1 (the cube before is 1e+06 away, below)"},
        CaptionCase{"MovedBy1e8Back", "matrix <2,0,0,0,2,0,0,0,2,0,0,-1e8>",
                    "Determinant 8 (the cube before is 1e+08 away, to the lower left)"},
        CaptionCase{"ScaledBy1000", "matrix <1000,0,0,0,1000,0,0,0,1000,0,0,0>", "Determinant 1000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, FollowsUndoAndDoesNoWorkWhenClosed) {
    PreviewWindow& preview = OpenPreview();
    Paste("matrix <-1,0,0,0,1,0,0,0,1,0,0,0>");
    // The image is kept so that the undo can be shown to change the picture itself, not just the
    // caption.
    const QImage mirrored = preview.render(preview.size());
    Click("Undo");
    EXPECT_EQ(preview.caption(), "Determinant 1");
    EXPECT_NE(preview.render(preview.size()), mirrored);
    Click("Redo");
    EXPECT_EQ(preview.caption(), "Mirror image: Determinant -1");

    preview.close();
    // Closing the window directly must also clear the check mark of its menu action, or the next
    // trigger would hide a window that is already closed.
    EXPECT_FALSE(form->findChild<QAction*>("PreviewAction")->isChecked());
    Click("Undo");
    EXPECT_EQ(preview.caption(), "Mirror image: Determinant -1");  // not followed while closed
    // Opening again must read the form's current matrix, since the undo made in the meantime was
    // not followed.
    OpenPreview();
    EXPECT_EQ(preview.caption(), "Determinant 1");
}

TEST_F(PreviewTest, ClosingLeavesMatrixAndHistory) {
    Paste("matrix <2,0,0,0,2,0,0,0,2,0,0,0>");
    // This is a copy of the state, taken after the paste, so the comparison covers just what
    // opening and closing do.
    const State before = form->state();
    OpenPreview().close();
    EXPECT_EQ(form->state().CurrentMatrix, before.CurrentMatrix);
    EXPECT_EQ(form->state().UndoOff, before.UndoOff);
    EXPECT_EQ(form->state().RedoMax, before.RedoMax);
}

TEST_F(PreviewTest, OpensFromTheContextMenuAndTheShortcut) {
    QAction* action = form->findChild<QAction*>("PreviewAction");
    ASSERT_NE(action, nullptr);
    // Under this policy Qt builds the context menu from the widget's own action list, so the
    // action has to be in that list to show up.
    EXPECT_EQ(form->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(form->actions().contains(action));
    action->trigger();
    ASSERT_NE(form->preview(), nullptr);
    EXPECT_TRUE(form->preview()->isVisible());
    // The same action toggles: the second trigger hides the window, and the form still returns a
    // valid pointer to it.
    action->trigger();
    EXPECT_FALSE(form->preview()->isVisible());

    form->activateWindow();
    // A shortcut reaches its action only while the window is active, so the key press has to wait
    // for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(form->preview()->isVisible());
    EXPECT_GE(form->preview()->x(), form->frameGeometry().right());  // beside the main window
}

TEST_F(PreviewTest, DragTurnsWheelZoomsClearRefits) {
    PreviewWindow& preview = OpenPreview();
    const Camera fitted = preview.camera();
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(100, 100));
    // The move is built by hand so that it carries the held left button, which marks it as a drag.
    // Its own button is NoButton, as no button changes during a move. From (100, 100) to (140,
    // 120) both coordinates differ, so yaw and pitch must both change.
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 120), preview.mapToGlobal(QPointF(140, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(140, 120));
    EXPECT_NE(preview.camera().yaw, fitted.yaw);
    EXPECT_NE(preview.camera().pitch, fitted.pitch);

    // An angle delta of 120 is one notch of an ordinary wheel; the pixel delta stays empty, as
    // with a mouse that doesn't report one.
    QWheelEvent wheel(QPointF(50, 50), preview.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&preview, &wheel);
    EXPECT_GT(preview.camera().scale, fitted.scale);

    Paste("matrix <1,0,0,0,1,0,0,0,1,50,0,0>");
    Click("Reset");
    const Camera refit = preview.camera();
    // The expected scale is fitted with the camera's present yaw and pitch, so the check holds
    // whether or not clearing also resets the angles.
    EXPECT_NEAR(
        refit.scale,
        FitCamera(form->state().CurrentMatrix, preview.width(), preview.height(), refit.yaw, refit.pitch).camera.scale,
        1e-9);
}

// Builds a matrix with the same scale on all three axes and the translation in the fourth row.
// Uniform(2, {3, 0, 0}) takes the point (1, 0, 0) to (5, 0, 0).
Matrix Uniform(double s, std::array<double, 3> t = {0, 0, 0}) {
    return {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {t[0], t[1], t[2], 1}}};
}

// Projects the point onto the line through the segment and clamps the position t to the range 0 to
// 1, so that beyond an end the distance is to that end. For the point (5, 4) and the segment from
// (0, 0) to (3, 0), t = 15 / 9 is cut to 1 and the distance is hypot(2, 4), about 4.47. A segment
// of no length takes t = 0, which avoids dividing by zero.
double DistanceToSegment(QPointF p, const Segment& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x() - s.a.x) * dx + (p.y() - s.a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (s.a.x + t * dx), p.y() - (s.a.y + t * dy));
}

// Everything painted lies on what the projection draws: within a few pixels of a line or a
// point, in an axis label beside a tip, or in the caption's lines at the bottom. A filled
// triangle or block anywhere else fails, and so does a picture mostly covered in ink.
void ExpectOnlyTheDrawnLines(const PreviewWindow& preview, const Matrix& m, const QImage& image) {
    // The picture is computed again with the preview's present camera, so the image must have been
    // rendered from the same matrix and with the camera unchanged since.
    const Picture picture = Draw(m, preview.camera(), image.width(), image.height());
    const QColor background = preview.palette().color(QPalette::Base);
    // The caption's strip is left out of the scan: 6 pixels and three lines of text, which makes
    // 54 pixels for a line height of 16.
    const int captionTop = image.height() - 6 - 3 * QFontMetrics(preview.font()).height();
    int inked = 0, stray = 0;
    for (int y = 0; y < captionTop; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels within 40 of the background count as empty, so faint traces at the rim of a
            // line are not taken for ink.
            if (ColorDistance(image.pixelColor(x, y), background) < 40) continue;
            ++inked;
            // The distance is measured from the pixel's centre, half a pixel in from its corner.
            const QPointF p(x + 0.5, y + 0.5);
            bool explained = false;
            for (const Picture::Solid* solid : {&picture.before, &picture.after}) {
                // Edges and axes are optional, and the test for presence comes first so that an
                // absent one is never dereferenced. One match is enough to explain the pixel.
                for (const auto& edge : solid->edges) explained |= edge && DistanceToSegment(p, *edge) < 3;
                for (const auto& axis : solid->axes) explained |= axis && DistanceToSegment(p, *axis) < 3;
                for (const auto& dot : solid->tips) {
                    if (!dot) continue;
                    explained |= std::hypot(p.x() - dot->x, p.y() - dot->y) < 7;
                    // The label: its lower left corner at 7 pixels right of and above the tip.
                    explained |= p.x() > dot->x && p.x() < dot->x + 30 && p.y() > dot->y - 30 && p.y() < dot->y;
                }
                if (solid->origin) explained |= std::hypot(p.x() - solid->origin->x, p.y() - solid->origin->y) < 6;
            }
            stray += !explained;
        }
    }
    EXPECT_EQ(stray, 0);
    // Lines drawn everywhere could explain any pixel, so the amount of ink is bounded too: less
    // than a tenth of the scanned area, or 5000 pixels for 250 by 200.
    EXPECT_LT(inked, image.width() * captionTop / 10);
}

struct HostileCase {
    const char* name;
    Matrix m;
};

// These tests need no form, as the preview is built alone and given its matrix directly.
class HostileMatrices : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileMatrices, DrawOnlyLinesAndACaptionOfWords) {
    PreviewWindow preview(nullptr);
    // As a paste leaves it: the view still framed for the identity.
    preview.setMatrix(GetParam().m);
    ExpectOnlyTheDrawnLines(preview, GetParam().m, preview.render(preview.size()));
    // The same matrix is set again with the second argument true, so that both ways of setting it
    // have to keep the picture to lines.
    preview.setMatrix(GetParam().m, true);
    ExpectOnlyTheDrawnLines(preview, GetParam().m, preview.render(preview.size()));
    const QString caption = preview.caption();
    // "Determinant" holds "nan": whole words only.
    const QRegularExpression notANumber(QStringLiteral("\\b(nan|inf|infinity)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(caption.contains(notANumber)) << caption.toStdString();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Determinant")) || caption.startsWith(QStringLiteral("Singular")) ||
                caption.startsWith(QStringLiteral("Mirror")))
        << caption.toStdString();

    // Zoomed in and out as far as the wheel goes, still only lines.
    for (int notches : {100000, -100000}) {
        // One event carries all the notches, and the second starts from the view the first one
        // left, so it has to cross from one end of the zoom to the other in a single step.
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&preview, &wheel);
        ExpectOnlyTheDrawnLines(preview, GetParam().m, preview.render(preview.size()));
    }
}

// Finite by itself, but the sum of two is 2e308 and overflows, so adding coordinates is already
// enough to reach infinity.
constexpr double kBig = 1e308;

// The cases strain different parts of the arithmetic. Near 1e300 neighbouring doubles lie about
// 1e284 apart, so a cube of size 1 there collapses to a point, while one of size 1e290 keeps its
// extent. With DBL_MAX as scale and translation, adding the two overflows. In the slanted singular
// matrix the second row is the first one negated.
INSTANTIATE_TEST_SUITE_P(
    Matrices, HostileMatrices,
    ::testing::Values(
        HostileCase{"Elements1e16", Uniform(1e16)},
        HostileCase{"Slanted1e16",
                    {{{1e16, 3e15, -2e16, 0}, {-1e16, 1e16, 5e15, 0}, {2e15, -4e16, 1e16, 0}, {1e16, -1e16, 1, 1}}}},
        HostileCase{"Scales1e200", Uniform(1e200)},
        HostileCase{"SingularOf1e308",
                    {{{kBig, kBig, kBig, 0}, {kBig, kBig, kBig, 0}, {kBig, kBig, kBig, 0}, {0, 0, 0, 1}}}},
        HostileCase{"SingularOf1e308Slanted",
                    {{{kBig, -kBig, 0, 0}, {-kBig, kBig, 0, 0}, {0, kBig, -kBig, 0}, {kBig, kBig, -kBig, 1}}}},
        HostileCase{"PointAt1e300", Uniform(1, {1e300, 1e300, 1e300})},
        HostileCase{"CubeAt1e300", Uniform(1e290, {1e300, -1e300, 0})},
        HostileCase{"Mixed", {{{1e16, 2, 0, 0}, {0, 1e-16, 1e200, 0}, {-kBig, 0, 5, 0}, {-3e307, 1e-300, 4, 1}}}},
        HostileCase{"Largest", Uniform(DBL_MAX, {-DBL_MAX, DBL_MAX, DBL_MAX})},
        // Composing past the largest double leaves infinite elements: nothing drawn after.
        HostileCase{"Overflowed", Uniform(INFINITY, {NAN, 0, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

// The determinant depends on the upper three rows alone: with a scale of 2 it is still 2 * 2 * 2 =
// 8 when the translation is infinite. Once the scale itself is infinite, no determinant is given.
TEST(PreviewCaption, SaysWhyNothingIsDrawnAfterAnOverflow) {
    PreviewWindow preview(nullptr);
    preview.setMatrix(Uniform(2, {INFINITY, 0, 0}), true);
    EXPECT_EQ(preview.caption(), "Determinant 8; not drawn: the translation is not finite");
    preview.setMatrix(Uniform(INFINITY, {NAN, 0, 0}), true);
    EXPECT_EQ(preview.caption(), "Determinant not defined: an element is not a finite number");
}

// Under a dark palette the preview is dark too, with axis colours that stand out, and it
// writes in the window's font.
TEST_F(PreviewTest, TakesTheWindowsPaletteAndFont) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    // The palette is set before the preview is opened, so this part checks what the window takes
    // over when it opens; a change while it is open comes at the end.
    form->setPalette(dark);
    PreviewWindow& preview = OpenPreview();
    EXPECT_EQ(preview.font(), form->font());
    EXPECT_EQ(preview.palette().color(QPalette::Base), QColor(25, 25, 25));

    const QImage image = preview.render(preview.size());
    // A pixel close to the corner stands for the background, away from the cube and the axes.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(25, 25, 25));
    const Matrix& m = form->state().CurrentMatrix;
    const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        const Vec2 p = Project(preview.camera(), MapPoint(m, tips[a]));
        const QColor tip = image.pixelColor(int(std::lround(p.x)), int(std::lround(p.y)));
        EXPECT_LT(ColorDistance(tip, PreviewWindow::AxisColor(a, QColor(25, 25, 25))), 30) << a;
        // Matching the expected colour is not enough, since that colour could itself be close to
        // the background; the tip must also differ clearly from it.
        EXPECT_GT(ColorDistance(tip, QColor(25, 25, 25)), 250) << a;
        // With b below a, each pair of axes is compared once: y with x, then z with x and with y.
        for (int b = 0; b < a; ++b)
            EXPECT_GT(ColorDistance(PreviewWindow::AxisColor(a, QColor(25, 25, 25)),
                                    PreviewWindow::AxisColor(b, QColor(25, 25, 25))),
                      150);
    }
    ExpectOnlyTheDrawnLines(preview, m, image);

    // Back to light: the picture follows.
    form->setPalette(QPalette());
    EXPECT_EQ(preview.render(preview.size()).pixelColor(2, 2), preview.palette().color(QPalette::Base));
    // The line above would also hold if the image and the palette had both stayed dark, so the
    // lightness is checked by itself.
    EXPECT_GT(preview.palette().color(QPalette::Base).lightness(), 128);
}

TEST_F(PreviewTest, WheelAndDragNeverGetStuck) {
    PreviewWindow& preview = OpenPreview();
    const double fitted = preview.camera().scale;
    auto wheel = [&](int notches, int times) {
        for (int k = 0; k < times; ++k) {
            QWheelEvent event(QPointF(50, 50), preview.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&preview, &event);
        }
    };
    // At a factor of 1.15 a notch, 6000 notches would multiply the scale by about 1e364, more than
    // a double holds, so the limit must apply along the way and not at the end.
    wheel(1, 6000);
    EXPECT_DOUBLE_EQ(preview.camera().scale, fitted * kZoomRange);
    wheel(1000000, 3);
    EXPECT_DOUBLE_EQ(preview.camera().scale, fitted * kZoomRange);
    // This is enough to go from the upper limit past the lower one; without a limit the scale
    // would underflow to 0, and no later notch could bring it back.
    wheel(-1, 12000);
    EXPECT_DOUBLE_EQ(preview.camera().scale, fitted / kZoomRange);
    // As many notches back as the range is wide bring the cube back to about its fitted size.
    wheel(1, int(std::lround(std::log(kZoomRange) / std::log(1.15))));
    // The count of notches is rounded to a whole number, which is off by at most half a notch, a
    // factor of about 1.07, and the tolerance of 0.1 allows for that.
    EXPECT_NEAR(preview.camera().scale / fitted, 1, 0.1);

    auto drag = [&](QPointF from, QPointF to) {
        QTest::mousePress(&preview, Qt::LeftButton, {}, from.toPoint());
        QMouseEvent move(QEvent::MouseMove, to, preview.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&preview, &move);
        QTest::mouseRelease(&preview, Qt::LeftButton, {}, to.toPoint());
    };
    // Fifty drags of a million pixels each would pile up huge angles. Yaw has to be brought back
    // within half a turn either way, while pitch stops at its limit.
    for (int k = 0; k < 50; ++k) drag(QPointF(0, 0), QPointF(1e6, 1e6));
    EXPECT_LE(std::abs(preview.camera().yaw), std::numbers::pi);
    EXPECT_DOUBLE_EQ(preview.camera().pitch, kPitchLimit);
    const Camera turned = preview.camera();
    // A short drag up and to the left must still act at the limit: yaw changes, and pitch comes
    // down from where it was held.
    drag(QPointF(100, 100), QPointF(80, 60));
    EXPECT_NE(preview.camera().yaw, turned.yaw);
    EXPECT_LT(preview.camera().pitch, turned.pitch);

    // Clear frames anew: the tips land in the view where the projection says.
    Click("Reset");
    EXPECT_DOUBLE_EQ(preview.camera().scale, preview.fittedScale());
    const QImage image = preview.render(preview.size());
    const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        // After Reset the matrix is the identity, so the tips are projected as they are, without
        // being mapped first.
        const Vec2 p = Project(preview.camera(), tips[a]);
        ASSERT_TRUE(image.rect().contains(int(p.x), int(p.y))) << a;
        EXPECT_LT(ColorDistance(image.pixelColor(int(std::lround(p.x)), int(std::lround(p.y))),
                                PreviewWindow::kAxisColors[a]),
                  30);
    }
}

// Opening frames the cube before and the cube after together.
TEST_F(PreviewTest, OpeningFramesBothCubes) {
    Paste("matrix <2,0,0,0,2,0,0,0,2,-6,3,1>");
    PreviewWindow& preview = OpenPreview();
    const Picture picture = Draw(form->state().CurrentMatrix, preview.camera(), preview.width(), preview.height());
    for (const Picture::Solid* solid : {&picture.before, &picture.after}) {
        for (const auto& edge : solid->edges) {
            // An absent edge would mean that part of a cube isn't drawn, and it has no end points
            // to check, so the test stops there.
            ASSERT_TRUE(edge.has_value());
            for (const Vec2& p : {edge->a, edge->b}) {
                EXPECT_GE(p.x, 0);
                EXPECT_LE(p.x, preview.width());
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.y, preview.height());
            }
        }
    }
}

// A step that takes the cube after out of the view frames it anew, with its axes, and the
// caption says where the cube before went; a step that keeps it in sight keeps the view
// the user turned and zoomed.
TEST_F(PreviewTest, AStepThatTakesTheCubeOutOfTheViewFramesItAnew) {
    PreviewWindow& preview = OpenPreview();
    struct Step {
        const char* text;
        bool framedAnew;
    };
    // The order matters, as each step is judged in the view the one before left. The second moves
    // the cube by 0.05 and can keep the view, while the last shrinks it to a thousandth of its
    // size, too small to see without framing again.
    const Step steps[] = {
        {"matrix <1,0,0,0,1,0,0,0,1,1000000,0,0>", true},      // a translation by 10^6
        {"matrix <1,0,0,0,1,0,0,0,1,1000000.05,0,0>", false},  // a little further: still in sight
        {"matrix <1000,0,0,0,1000,0,0,0,1000,0,0,0>", true},   // a scale by 1000
        {"matrix <1,0,0,0,1,0,0,0,1,0,0,0>", true},            // back: a dot in that view
    };
    for (const Step& step : steps) {
        // The user's zoom, a little in from the framing.
        QWheelEvent wheel(QPointF(10, 10), preview.mapToGlobal(QPointF(10, 10)), {}, {0, 120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        // The zoom takes the scale away from the fitted one, so a new framing shows as a change of
        // scale even where the new fit would equal the old.
        QApplication::sendEvent(&preview, &wheel);
        const Camera before = preview.camera();
        Paste(step.text);
        const Matrix& m = form->state().CurrentMatrix;
        // The cube must be in sight after every step, whether the view was framed anew or kept.
        EXPECT_TRUE(CubeInSight(m, preview.camera(), preview.width(), preview.height())) << step.text;
        // The scale stands for the whole framing: it changes when the view is fitted again and
        // stays exactly equal when the user's view is kept.
        EXPECT_EQ(preview.camera().scale != before.scale, step.framedAnew) << step.text;
    }
}

}  // namespace
}  // namespace kestrane
