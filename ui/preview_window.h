#pragma once

#include <QWidget>

#include "engine/state.h"
#include "view/projection.h"

namespace kestrane {

// A picture of what the current matrix does: the unit cube and the axes before it
// (faint) and after it (solid), in a three-quarter view that the mouse turns and zooms.
class PreviewWindow : public QWidget {
    Q_OBJECT

  public:
    explicit PreviewWindow(QWidget* parent);

    // Draws this matrix from now on; `fit` also frames the transformed cube anew.
    void setMatrix(const Matrix& m, bool fit = false);

    const Camera& camera() const { return camera_; }
    QString caption() const;

    // The picture as it would be painted into a view of this size.
    QImage render(QSize size) const;

    static const QColor kAxisColors[3];

  signals:
    void closed();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void paint(QPainter& painter, QSize size) const;
    void fit();

    Matrix matrix_ = kIdentity;
    Camera camera_;
    QPointF dragFrom_;
};

}  // namespace kestrane
