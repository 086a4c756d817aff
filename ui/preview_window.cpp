#include "ui/preview_window.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

namespace kestrane {

namespace {

constexpr QSize kFirstSize{360, 360};
constexpr double kTurnPerPixel = 0.01;  // radians
constexpr double kZoomPerNotch = 1.15;
// More notches than the whole zoom range takes; a larger delta in one event is a glitch.
constexpr double kMostNotchesPerEvent = 120;
constexpr double kTipRadius = 4.5;

// Lighter axis colours for dark backgrounds, each as far from the background as its twin
// in kAxisColors is from white.
const QColor kAxisColorsOnDark[3] = {QColor(255, 110, 100), QColor(100, 215, 100), QColor(100, 170, 245)};

QPointF ToPoint(const Vec2& v) { return {v.x, v.y}; }

QColor WithAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

}  // namespace

const QColor PreviewWindow::kAxisColors[3] = {QColor(214, 39, 40), QColor(44, 160, 44), QColor(31, 119, 180)};

QColor PreviewWindow::AxisColor(int axis, const QColor& background) {
    return background.lightness() < 128 ? kAxisColorsOnDark[axis] : kAxisColors[axis];
}

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(QStringLiteral("Preview"));
    setAccessibleName(QStringLiteral("Preview of the transformation"));
    // A window takes its parent's font and palette only when asked to.
    setAttribute(Qt::WA_WindowPropagation);
    resize(kFirstSize);
    setMinimumSize(160, 160);
    setMouseTracking(false);
    fit();
}

void PreviewWindow::setMatrix(const Matrix& m, bool refit) {
    matrix_ = m;
    // The view the user turned and zoomed stays while the cube after stays in sight in it;
    // a step that moves it out of the view, or shrinks it to a dot, frames the view anew.
    if (refit || !CubeInSight(matrix_, camera_, width(), height())) fit();
    setToolTip(caption());
    update();
}

void PreviewWindow::fit() {
    camera_ = FitCamera(matrix_, width(), height(), camera_.yaw, camera_.pitch).camera;
    fittedScale_ = camera_.scale;
}

QString PreviewWindow::caption() const {
    std::string text = DeterminantCaption(matrix_);
    // An element of the linear part that is not finite is named by the determinant's words.
    if (ScaledDeterminant(matrix_).finite)
        for (double element : matrix_[3])
            if (!std::isfinite(element))
                return QString::fromStdString(text + "; not drawn: the translation is not finite");
    switch (FitCamera(matrix_, width(), height(), camera_.yaw, camera_.pitch).shown) {
        case Fit::Shown::BothCubes:
            break;
        case Fit::Shown::CubeAfterAlone:
            text += " (" + WhereTheCubeBeforeIs(matrix_, camera_) + ")";
            break;
        case Fit::Shown::PartOfTheCubeAfter:
            text += " (too large to show whole)";
            break;
    }
    return QString::fromStdString(text);
}

QImage PreviewWindow::render(QSize size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(font());
    paint(painter, size);
    return image;
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, size());
}

void PreviewWindow::paint(QPainter& painter, QSize size) const {
    // Every coordinate handed to the painter lies within a few pixels of the view: the
    // picture is clipped in double precision first.
    const Picture picture = Draw(matrix_, camera_, size.width(), size.height());
    const QColor background = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    painter.setRenderHint(QPainter::Antialiasing);

    auto drawEdges = [&](const Picture::Solid& solid, const QPen& pen) {
        painter.setPen(pen);
        for (const auto& edge : solid.edges)
            if (edge) painter.drawLine(ToPoint(edge->a), ToPoint(edge->b));
    };
    auto drawAxes = [&](const Picture::Solid& solid, int alpha, double width, Qt::PenStyle style) {
        for (int a = 0; a < 3; ++a) {
            if (!solid.axes[a]) continue;
            painter.setPen(QPen(WithAlpha(AxisColor(a, background), alpha), width, style, Qt::RoundCap));
            painter.drawLine(ToPoint(solid.axes[a]->a), ToPoint(solid.axes[a]->b));
        }
    };
    auto drawDot = [&](const std::optional<Vec2>& at, const QColor& color, double radius) {
        if (!at) return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(ToPoint(*at), radius, radius);
    };

    // Before: faint and dashed.
    drawEdges(picture.before, QPen(WithAlpha(ink, 50), 1, Qt::DashLine));
    drawAxes(picture.before, 70, 1.5, Qt::DashLine);
    drawDot(picture.before.origin, WithAlpha(ink, 60), 3.0);

    // After: solid.
    drawEdges(picture.after, QPen(WithAlpha(ink, 200), 1.5));
    drawAxes(picture.after, 255, 2.5, Qt::SolidLine);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const char* names[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        if (!picture.after.tips[a]) continue;
        const QColor color = AxisColor(a, background);
        drawDot(picture.after.tips[a], color, kTipRadius);
        painter.setPen(color);
        painter.drawText(ToPoint(*picture.after.tips[a]) + QPointF(7, -7), QString::fromLatin1(names[a]));
    }
    // Where the origin moves to.
    drawDot(picture.after.origin, ink, 3.5);

    font.setBold(false);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(8, 0, size.width() - 16, size.height() - 6),
                     Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, caption());
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF delta = event->position() - dragFrom_;
    dragFrom_ = event->position();
    // The turn stays within one revolution, so its sine and cosine keep their precision.
    camera_.yaw = std::remainder(camera_.yaw - delta.x() * kTurnPerPixel, 2 * std::numbers::pi);
    camera_.pitch = std::clamp(camera_.pitch + delta.y() * kTurnPerPixel, -kPitchLimit, kPitchLimit);
    update();
}

void PreviewWindow::wheelEvent(QWheelEvent* event) {
    const double notches = std::clamp(event->angleDelta().y() / 120.0, -kMostNotchesPerEvent, kMostNotchesPerEvent);
    camera_.scale = ClampZoom(camera_.scale * std::pow(kZoomPerNotch, notches), fittedScale_);
    update();
}

void PreviewWindow::resizeEvent(QResizeEvent*) { camera_.center = {width() / 2.0, height() / 2.0}; }

void PreviewWindow::hideEvent(QHideEvent*) { emit closed(); }

void PreviewWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) update();
    QWidget::changeEvent(event);
}

}  // namespace kestrane
