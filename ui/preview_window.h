#pragma once

#include <QWidget>

#include "engine/state.h"
#include "view/projection.h"

namespace kestrane {

// A picture of what the current matrix does: the unit cube and the axes before it
// (faint) and after it (solid), in a three-quarter view that the mouse turns and zooms.
// It takes the main window's font and palette, light or dark.
class PreviewWindow : public QWidget {
    Q_OBJECT

  public:
    explicit PreviewWindow(QWidget* parent);

    // Draws this matrix from now on; `fit` also frames both cubes anew.
    void setMatrix(const Matrix& m, bool fit = false);

    const Camera& camera() const { return camera_; }
    // The scale the last framing chose; the wheel zooms within kZoomRange of it.
    double fittedScale() const { return fittedScale_; }
    QString caption() const;

    // The picture as it would be painted into a view of this size.
    QImage render(QSize size) const;

    // The axis colours for light backgrounds, and the colour of an axis on a background.
    static const QColor kAxisColors[3];
    static QColor AxisColor(int axis, const QColor& background);

  signals:
    void closed();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void paint(QPainter& painter, QSize size) const;
    void fit();

    Matrix matrix_ = kIdentity;
    Camera camera_;
    double fittedScale_ = Camera{}.scale;
    QPointF dragFrom_;
};

}  // namespace kestrane
