#include "ui/lazy_icon.h"

#include <QEvent>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QTimer>
#include <QWidget>

namespace kestrane {

namespace {

// The pixels of "NAME.png" as the build laid them out in "NAME.argb" (the width and the
// height, four bytes each, little-endian, then the rows as little-endian 0xAARRGGBB words),
// or a null pixmap. Taking them needs no image reader, so no image plugin is looked for or
// loaded. Where the words lie as this machine holds them, the pixmap keeps them where the
// resource has them, in the format X11 takes for a window icon: setting the icon then
// copies them once, into the request, instead of converting them twice on the heap.
QPixmap RawPixels(const QString& path) {
    if (!path.endsWith(QLatin1String(".png"))) return {};
    const QResource resource(path.chopped(4) + QLatin1String(".argb"));
    if (!resource.isValid()) return {};
    // Stored as they are, the bytes are the program's own, mapped for its whole life.
    const bool stored = resource.compressionAlgorithm() == QResource::NoCompression;
    const QByteArray unpacked = stored ? QByteArray() : resource.uncompressedData();
    const uchar* data = stored ? resource.data() : reinterpret_cast<const uchar*>(unpacked.constData());
    const qsizetype size = stored ? resource.size() : unpacked.size();
    if (!data || size < 8) return {};
    auto number = [&](qsizetype at) {
        quint32 n = 0;
        for (int k = 3; k >= 0; --k) n = (n << 8) | data[at + k];
        return n;
    };
    const quint32 width = number(0), height = number(4);
    if (width == 0 || height == 0 || width > 1024 || height > 1024 || qsizetype(8 + 4 * width * height) != size)
        return {};
    const uchar* pixels = data + 8;
    // Read-only to the image: painting on the pixmap would copy them first.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && stored && reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0)
        return QPixmap::fromImage(QImage(pixels, int(width), int(height), int(4 * width), QImage::Format_ARGB32),
                                  Qt::NoFormatConversion);
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = number(8 + 4 * (qsizetype(y) * width + x));
    }
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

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
        if (loaded_.isNull()) {
            const QPixmap pixels = RawPixels(path_);
            loaded_ = pixels.isNull() ? QIcon(path_) : QIcon(pixels);
        }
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
