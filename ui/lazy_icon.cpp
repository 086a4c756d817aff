#include "ui/lazy_icon.h"

#include <QIconEngine>
#include <QPainter>

namespace kestrane {

namespace {

class LazyIconEngine : public QIconEngine {
  public:
    explicit LazyIconEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Loaded().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new LazyIconEngine(path_); }
    bool isNull() override { return false; }

  private:
    const QIcon& Loaded() {
        if (loaded_.isNull()) loaded_ = QIcon(path_);
        return loaded_;
    }

    QString path_;
    QIcon loaded_;
};

}  // namespace

QIcon LazyIcon(const QString& path) { return QIcon(new LazyIconEngine(path)); }

}  // namespace kestrane
