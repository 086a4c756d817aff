// Build tool: writes a PNG's pixels as the window icon hands them to the window system, so
// that the program can make its icon without an image reader and give X11 its pixels without
// converting them: the width and the height as four-byte little-endian numbers, then the
// rows as 32-bit little-endian 0xAARRGGBB words (Qt's ARGB32, not premultiplied). The
// pixels go through premultiplied RGBA first, as a window icon made from the PNG at run
// time does, so that the words are the very ones X11 was given then.
#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels IN.png OUT.argb\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1]))
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                             .convertToFormat(QImage::Format_ARGB32);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (image.isNull() || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "icon_pixels: cannot read %s or write %s\n", argv[1], argv[2]);
        return 1;
    }
    QByteArray bytes;
    auto append = [&](quint32 n) {
        for (int k = 0; k < 4; ++k) bytes.append(char((n >> (8 * k)) & 0xff));
    };
    append(quint32(image.width())), append(quint32(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) append(row[x]);
    }
    return out.write(bytes) == bytes.size() ? 0 : 1;
}
