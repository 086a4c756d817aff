// Runs the widget tests headless. Test discovery starts this binary without the test
// environment, so the platform defaults to offscreen here and not only in CTest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "ui/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef KESTRANE_SCALE_FACTOR
    setenv("QT_SCALE_FACTOR", KESTRANE_SCALE_FACTOR, 1);
#endif
    const QString runtime = QDir::temp().filePath(QStringLiteral("kestrane-tests-%1").arg(getuid()));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 0);
    // Settings the tests write stay in a folder of their own, never the user's.
    const QString config = QDir(runtime).filePath(QStringLiteral("config-%1").arg(getpid()));
    setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application, so that its handling of events is the program's.
    kestrane::Application app(argc, argv);
    const int status = RUN_ALL_TESTS();
    QDir(config).removeRecursively();
    return status;
}
