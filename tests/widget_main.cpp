// Runs the widget tests headless. Test discovery starts this binary without the test
// environment, so the platform defaults to offscreen here and not only in CTest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef KESTRANE_SCALE_FACTOR
    setenv("QT_SCALE_FACTOR", KESTRANE_SCALE_FACTOR, 1);
#endif
    const QString runtime = QDir::temp().filePath(QStringLiteral("kestrane-tests-%1").arg(getuid()));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
