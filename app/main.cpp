#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/qt_options.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/lazy_icon.h"
#include "ui/window_memory.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoWindowSystem = 1;

// What --version prints after the version line.
constexpr const char* kVersionNotice =
    "Copyright (C) 2026 The Kestrane developers\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Answers --help and --version, or a usage error for anything else, and returns the
// status to end with; nothing when the window is to open. It runs under a
// QCoreApplication, which needs no display, so that the manual page can be made from
// --help on a machine without one.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kestrane composes 3D affine transformation matrices for ray tracer scene files.\n"
                       "It opens its window and takes no arguments besides these options and Qt's."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption: its --help-all would list Qt's options as QCommandLineParser
    // knows them, which is not all of them; --help lists them below.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOptions({help, version});
    // Qt's own options are QApplication's to read, later.
    const bool parsed = parser.parse(kestrane::WithoutQtOptions(QCoreApplication::arguments()));
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        const QString error =
            parsed ? QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst())
                   : parser.errorText();
        std::fprintf(stderr, "kestrane: %s\nTry 'kestrane --help' for more information.\n", qPrintable(error));
        return kUsageError;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText() + QLatin1Char('\n') + kestrane::QtOptionsHelp()), stdout);
        return EXIT_SUCCESS;
    }
    if (parser.isSet(version)) {
        std::printf("kestrane %s\n%s", KESTRANE_VERSION, kVersionNotice);
        return EXIT_SUCCESS;
    }
    return std::nullopt;
}

QtMessageHandler qtMessageHandler = nullptr;

// Qt ends a program it cannot connect to a window system (no X display, no Wayland
// compositor) with a fatal message and an abort. While the application starts, that is
// the user's environment, not a fault: it ends with the message and a status instead.
void StartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kestrane: cannot open a window: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(kNoWindowSystem);
    }
    if (qtMessageHandler) {
        qtMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments there is nothing to answer: the window opens without a first,
    // short-lived application object.
    if (argc > 1)
        if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
    qtMessageHandler = qInstallMessageHandler(StartUpMessage);
    kestrane::Application app(argc, argv);
    qInstallMessageHandler(qtMessageHandler);
    // X11's WM_CLASS class, which the launcher's StartupWMClass names, whatever the
    // program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("kestrane"));
    // The launcher's name: Wayland's app id and what docks match the window to.
    // No application display name: X11 would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrane.Kestrane"));
    // The settings' folder and file in the user's configuration, as the launcher's names
    // say: ~/.config/Kestrane/kestrane.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrane.org"));
    kestrane::Form1 window;
    if (QSettings* settings = kestrane::WindowSettings()) kestrane::RememberBetweenRuns(window, settings);
    kestrane::SetIconAfterFirstFrame(&window);
    window.show();
    return app.exec();
}
