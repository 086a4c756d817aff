#include "ui/lazy_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QtTest/QTest>
#include <cstring>

namespace kestrane {
namespace {

QImage Pixels(const QImage& image) { return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied); }

// The raw pixels the build lays out beside the PNG must be the PNG's own, pixel for pixel.
TEST(LazyIcon, RawPixelsAreThePngs) {
    const QString path = QStringLiteral(":/icons/kestrane-64.png");
    const QImage png = Pixels(QImage(path));
    const QImage raw = Pixels(LazyIcon(path).pixmap(png.size()).toImage());
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(raw.size(), png.size());
    for (int y = 0; y < png.height(); ++y)
        ASSERT_EQ(0, std::memcmp(raw.constScanLine(y), png.constScanLine(y), std::size_t(png.width()) * 4))
            << "row " << y;
}

// X11 takes a window icon as ARGB32 words: the pixmap holds them already, so that setting
// the icon converts nothing, and they are the words a pixmap read from the PNG gave X11.
TEST(LazyIcon, PixmapHoldsTheWordsX11Takes) {
    const QString path = QStringLiteral(":/icons/kestrane-64.png");
    const QImage png = Pixels(QImage(path)).convertToFormat(QImage::Format_ARGB32);
    const QImage held = LazyIcon(path).pixmap(png.size()).toImage();
    ASSERT_EQ(held.format(), QImage::Format_ARGB32);
    ASSERT_EQ(held.size(), png.size());
    for (int y = 0; y < png.height(); ++y)
        ASSERT_EQ(0, std::memcmp(held.constScanLine(y), png.constScanLine(y), std::size_t(png.width()) * 4))
            << "row " << y;
}

TEST(LazyIcon, WindowGetsItsIconBackAfterTheFirstFrame) {
    QWidget window;
    window.setWindowIcon(LazyIcon(QStringLiteral(":/icons/kestrane-64.png")));
    const qint64 key = window.windowIcon().cacheKey();
    SetIconAfterFirstFrame(&window);
    EXPECT_TRUE(window.windowIcon().isNull());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.windowIcon().cacheKey(), key);
    EXPECT_FALSE(window.windowIcon().pixmap(32).isNull());
}

}  // namespace
}  // namespace kestrane
