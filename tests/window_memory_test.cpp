// Between runs the window keeps its place, whether Preview was open and whether Copy as and
// Paste from convert the tools' axes, and nothing else; a setting that is missing,
// unreadable or off the screens is ignored.
#include "ui/window_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>

#include "ui/form1.h"
#include "ui/preview_window.h"

namespace kestrane {
namespace {

// One settings file and what must be read from it. The two conversions default to false, so a row
// that leaves them out still checks that neither was turned on.
struct SettingsCase {
    const char* name;
    const char* file;  // the settings file's text
    std::optional<QPoint> place;
    bool previewOpen;
    bool convertOnCopy = false;
    bool convertOnPaste = false;
};

// Each row's text goes through a real INI file, so QSettings' own parsing is part of what is
// tested. The window is 250 by 249: at (1500, 500) it spans x 1500 to 1749 and y 500 to 748,
// inside the second screen. At (700, 500) its columns 700 to 799 reach below the first screen's
// last row, 599, where the second screen does not lie, so the place is dropped.
TEST(ReadRememberedWindow, TakesOnlyWhatIsReadableAndOnAScreen) {
    // Side by side with different heights: the second covers x 800 to 1823 and y 0 to 767.
    const QList<QRect> screens = {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
    const SettingsCase cases[] = {
        {"nothing yet", "", std::nullopt, false},
        {"both", "[window]\nplace=@Point(100 80)\npreviewOpen=true\n", QPoint(100, 80), true},
        {"preview closed", "[window]\nplace=@Point(0 0)\npreviewOpen=false\n", QPoint(0, 0), false},
        {"on the second screen", "[window]\nplace=@Point(1500 500)\n", QPoint(1500, 500), false},
        {"off every screen", "[window]\nplace=@Point(5000 5000)\npreviewOpen=true\n", std::nullopt, true},
        {"partly off the screen", "[window]\nplace=@Point(700 500)\n", std::nullopt, false},
        {"above the screen", "[window]\nplace=@Point(100 -40)\n", std::nullopt, false},
        {"not a point", "[window]\nplace=garbage\npreviewOpen=maybe\n", std::nullopt, false},
        {"a size for a point", "[window]\nplace=@Size(10 10)\npreviewOpen=1\n", std::nullopt, false},
        {"other keys only", "[other]\nplace=@Point(100 80)\n", std::nullopt, false},
        {"converting on copy", "[forms]\nconvertAxesOnCopy=true\nconvertAxesOnPaste=false\n", std::nullopt, false, true,
         false},
        {"converting both ways", "[forms]\nconvertAxesOnCopy=true\nconvertAxesOnPaste=true\n", std::nullopt, false,
         true, true},
        {"conversions unreadable", "[forms]\nconvertAxesOnCopy=1\nconvertAxesOnPaste=yes\n", std::nullopt, false},
        {"conversions in another group", "[window]\nconvertAxesOnCopy=true\n", std::nullopt, false},
    };
    QTemporaryDir folder;
    for (const SettingsCase& c : cases) {
        // The case's name becomes the file name, so names must stay distinct and usable as file
        // names.
        const QString path = folder.filePath(QString::fromUtf8(c.name) + ".conf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        // Closing flushes the text; QSettings could otherwise read a file still empty or cut
        // short.
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        const RememberedWindow remembered = ReadRememberedWindow(settings, QSize(250, 249), screens);
        EXPECT_EQ(remembered.place, c.place) << c.name;
        EXPECT_EQ(remembered.previewOpen, c.previewOpen) << c.name;
        EXPECT_EQ(remembered.convertOnCopy, c.convertOnCopy) << c.name;
        EXPECT_EQ(remembered.convertOnPaste, c.convertOnPaste) << c.name;
    }
}

// The settings are QSettings' own file for the program, and only while that is a regular
// file or none: a FIFO there would keep the window from ever appearing.
TEST(WindowSettings, AreTheProgramsFileWhenItIsARegularFileOrNone) {
    // These names are process-wide; they are saved here and put back at the end so that other
    // tests in the binary see them unchanged.
    const QString organization = QCoreApplication::organizationName(),
                  application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrane"));
    QCoreApplication::setApplicationName(QStringLiteral("kestrane"));
    // QSettings is asked for the path, so the test follows whatever configuration folder the
    // environment sets.
    const QString path =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrane"), QStringLiteral("kestrane"))
            .fileName();
    QFile::remove(path);
    // mkfifo below does not create missing parent folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const std::unique_ptr<QSettings> none(WindowSettings());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->fileName(), path);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(WindowSettings(), nullptr);
    QFile::remove(path);
    // A folder is the second kind of entry that must be refused; the FIFO has to go first to free
    // the path.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(WindowSettings(), nullptr);
    QDir().rmdir(path);
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}

// Three windows stand for three runs in a row, linked by the settings file: the first changes the
// defaults, the second checks those changes and makes others, the third checks the second's.
TEST(RememberBetweenRuns, KeepsThePlacePreviewAndConversionsInTheUsersConfigurationAndNothingElse) {
    // The tests' own XDG_CONFIG_HOME, where a program named as the launcher is keeps them.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    const auto settings = [] {
        return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrane"),
                             QStringLiteral("kestrane"));
    };
    EXPECT_EQ(settings()->fileName(), QDir(config).filePath("Kestrane/kestrane.conf"));
    // A file left by an earlier test would make the first window start with remembered values.
    QFile::remove(settings()->fileName());

    QPoint place;
    {
        // The block destroys the first window before the file is looked for.
        Form1 first;
        RememberBetweenRuns(first, settings());
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        EXPECT_FALSE(first.previewShown());  // nothing remembered yet
        EXPECT_FALSE(first.convertsAxesOnCopy());
        EXPECT_FALSE(first.convertsAxesOnPaste());
        // Moved away from where it opened, so that the second window cannot match by opening at
        // the same default place.
        first.move(first.pos() + QPoint(30, 20));
        place = first.pos();
        first.findChild<QAction*>("PreviewAction")->trigger();
        first.findChild<QAction*>("ConvertFromToolAxesAction")->trigger();
        first.close();
    }
    ASSERT_TRUE(QFile::exists(settings()->fileName()));

    Form1 second;
    RememberBetweenRuns(second, settings());
    // Compared before show(): the place is already set when RememberBetweenRuns returns.
    EXPECT_EQ(second.pos(), place);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_TRUE(second.previewShown());
    EXPECT_FALSE(second.convertsAxesOnCopy());
    EXPECT_TRUE(second.convertsAxesOnPaste());
    EXPECT_TRUE(second.findChild<QAction*>("ConvertFromToolAxesAction")->isChecked());
    ASSERT_NE(second.preview(), nullptr);
    EXPECT_TRUE(second.preview()->isVisible());
    // A new start's matrix and history.
    EXPECT_EQ(second.state().CurrentMatrix, kIdentity);
    EXPECT_EQ(second.state().UndoOff, 0);
    EXPECT_EQ(second.state().RedoMax, 0);
    EXPECT_EQ(second.findChild<QLabel*>("Label3")->text(), "0");

    // Closed with Preview closed and the other conversion: the next start opens so.
    second.setPreviewShown(false);
    // Both values are the reverse of what the second window loaded, so a value left over from the
    // first run would fail below.
    second.setConvertsAxesOnCopy(true);
    second.setConvertsAxesOnPaste(false);
    second.close();
    Form1 third;
    RememberBetweenRuns(third, settings());
    third.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&third));
    EXPECT_FALSE(third.previewShown());
    EXPECT_TRUE(third.convertsAxesOnCopy());
    EXPECT_FALSE(third.convertsAxesOnPaste());
    QFile::remove(settings()->fileName());
}

}  // namespace
}  // namespace kestrane
