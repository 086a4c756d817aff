#include "ui/preview_window.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace kestrane {

namespace {

constexpr QSize kFirstSize{360, 360};
constexpr double kTurnPerPixel = 0.01;  // radians
constexpr double kZoomPerNotch = 1.15;
constexpr double kTipRadius = 4.5;

// The edges of the unit cube, as pairs of corner indices (bit 0 = x, 1 = y, 2 = z).
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

QPointF ToPoint(const Vec2& v) { return {v.x, v.y}; }

}  // namespace

const QColor PreviewWindow::kAxisColors[3] = {QColor(214, 39, 40), QColor(44, 160, 44), QColor(31, 119, 180)};

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(QStringLiteral("Preview"));
    setAccessibleName(QStringLiteral("Preview of the transformation"));
    resize(kFirstSize);
    setMinimumSize(160, 160);
    setMouseTracking(false);
}

void PreviewWindow::setMatrix(const Matrix& m, bool refit) {
    matrix_ = m;
    if (refit) fit();
    setToolTip(caption());
    update();
}

void PreviewWindow::fit() { camera_ = FitCamera(matrix_, width(), height(), camera_.yaw, camera_.pitch); }

QString PreviewWindow::caption() const { return QString::fromStdString(DeterminantCaption(Determinant(matrix_))); }

QImage PreviewWindow::render(QSize size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paint(painter, size);
    return image;
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, size());
}

void PreviewWindow::paint(QPainter& painter, QSize size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);

    const auto corners = UnitCubeCorners();
    auto drawCube = [&](const Matrix& m, const QPen& pen) {
        painter.setPen(pen);
        for (const auto& edge : kEdges)
            painter.drawLine(ToPoint(Project(camera_, MapPoint(m, corners[edge[0]]))),
                             ToPoint(Project(camera_, MapPoint(m, corners[edge[1]]))));
    };
    const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto drawAxes = [&](const Matrix& m, int alpha, double width, Qt::PenStyle style) {
        const QPointF origin = ToPoint(Project(camera_, MapPoint(m, {0, 0, 0})));
        for (int a = 0; a < 3; ++a) {
            QColor color = kAxisColors[a];
            color.setAlpha(alpha);
            painter.setPen(QPen(color, width, style, Qt::RoundCap));
            painter.drawLine(origin, ToPoint(Project(camera_, MapPoint(m, tips[a]))));
        }
    };

    // Before: faint and dashed.
    drawCube(kIdentity, QPen(QColor(0, 0, 0, 50), 1, Qt::DashLine));
    drawAxes(kIdentity, 70, 1.5, Qt::DashLine);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawEllipse(ToPoint(Project(camera_, {0, 0, 0})), 3.0, 3.0);

    // After: solid.
    drawCube(matrix_, QPen(QColor(60, 60, 60), 1.5));
    drawAxes(matrix_, 255, 2.5, Qt::SolidLine);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const char* names[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        const QPointF tip = ToPoint(Project(camera_, MapPoint(matrix_, tips[a])));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAxisColors[a]);
        painter.drawEllipse(tip, kTipRadius, kTipRadius);
        painter.setPen(kAxisColors[a]);
        painter.drawText(tip + QPointF(7, -7), QString::fromLatin1(names[a]));
    }
    // Where the origin moves to.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(ToPoint(Project(camera_, MapPoint(matrix_, {0, 0, 0}))), 3.5, 3.5);

    font.setBold(false);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRectF(8, 0, size.width() - 16, size.height() - 6), Qt::AlignBottom | Qt::AlignLeft, caption());
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF delta = event->position() - dragFrom_;
    dragFrom_ = event->position();
    camera_.yaw -= delta.x() * kTurnPerPixel;
    camera_.pitch = std::clamp(camera_.pitch + delta.y() * kTurnPerPixel, -1.5, 1.5);
    update();
}

void PreviewWindow::wheelEvent(QWheelEvent* event) {
    camera_.scale *= std::pow(kZoomPerNotch, event->angleDelta().y() / 120.0);
    update();
}

void PreviewWindow::resizeEvent(QResizeEvent*) { camera_.center = {width() / 2.0, height() / 2.0}; }

void PreviewWindow::hideEvent(QHideEvent*) { emit closed(); }

}  // namespace kestrane
