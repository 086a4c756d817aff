#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/qt_options.h"
#include "base/hidden_characters.h"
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

std::string Quoted(const QString& argument) {
    const QByteArray bytes = argument.toUtf8();
    return kestrane::QuotedVisible(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The first argument that starts with "-" and is none of the options, as it was typed;
// after "--" every argument is an operand.
QString FirstUnknownOption(const QStringList& arguments) {
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (argument == QLatin1String("--")) break;
        if (argument.size() < 2 || !argument.startsWith(u'-')) continue;
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (name != QLatin1String("h") && name != QLatin1String("help") && name != QLatin1String("v") &&
            name != QLatin1String("version"))
            return argument;
    }
    return arguments.size() > 1 ? arguments.last() : QString();
}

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
    const QStringList arguments = kestrane::WithoutQtOptions(QCoreApplication::arguments());
    const bool parsed = parser.parse(arguments);
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        // In kestrane-cli's words, not QCommandLineParser's ("Unknown option 'x'.").
        const std::string error = parsed ? "extra operand " + Quoted(parser.positionalArguments().constFirst())
                                         : "unknown option " + Quoted(FirstUnknownOption(arguments));
        std::fprintf(stderr, "kestrane: %s\nTry 'kestrane --help' for more information.\n", error.c_str());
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
