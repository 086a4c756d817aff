// Build tool: writes a PNG's pixels as they are held in memory, so that the program can
// make its window icon without an image reader: the width and the height as four-byte
// little-endian numbers, then the rows as premultiplied RGBA, one byte a channel.
#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels IN.png OUT.rgba\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (image.isNull() || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "icon_pixels: cannot read %s or write %s\n", argv[1], argv[2]);
        return 1;
    }
    QByteArray bytes;
    for (const quint32 n : {quint32(image.width()), quint32(image.height())})
        for (int k = 0; k < 4; ++k) bytes.append(char((n >> (8 * k)) & 0xff));
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return out.write(bytes) == bytes.size() ? 0 : 1;
}
