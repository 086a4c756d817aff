#include "ui/lazy_icon.h"

#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QTimer>
#include <QWidget>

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

// Watches the window for its first paint. The frame is flushed as soon as the paint
// returns, before the event loop runs the zero timer posted here.
class IconAfterFirstFrame : public QObject {
  public:
    IconAfterFirstFrame(QWidget* window, QIcon icon) : QObject(window), icon_(std::move(icon)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            QTimer::singleShot(0, this, [this] {
                static_cast<QWidget*>(parent())->setWindowIcon(icon_);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QIcon icon_;
    bool posted_ = false;
};

}  // namespace

void SetIconAfterFirstFrame(QWidget* window) {
    new IconAfterFirstFrame(window, window->windowIcon());
    window->setWindowIcon(QIcon());
}

QIcon LazyIcon(const QString& path) { return QIcon(new LazyIconEngine(path)); }

}  // namespace kestrane
