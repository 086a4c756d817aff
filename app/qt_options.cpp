/*
 * Takes Qt's own options out of a command line before another parser sees it, and supplies the
 * help text about them. One table drives the filtering: an argument is looked up in it, and the
 * entry found decides whether one argument or two are dropped. The help text is written by hand,
 * so a change to the table does not reach it.
 */
#include "app/qt_options.h"

#include <QStringView>

namespace kestrane {

namespace {

struct QtOption {
    const char* name;
    // True when the option needs a value, attached with "=" or given as the next argument;
    // WithoutQtOptions drops that value too.
    bool takesValue;
};

// What QGuiApplication, QApplication and the xcb platform take from the command line.
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
};

// The option an argument names, with one dash or two, and whether it carries its value
// after "=" (-style=Fusion).
const QtOption* QtOptionOf(QStringView argument, bool& valueAttached) {
    if (!argument.startsWith(u'-')) return nullptr;
    QStringView name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    valueAttached = equals >= 0;
    if (valueAttached) name = name.left(equals);
    // A switch with a value attached, such as -reverse=1, counts as no Qt option, so it stays in
    // the list for the caller's parser.
    for (const QtOption& option : kQtOptions)
        if (name == QLatin1StringView(option.name)) return valueAttached && !option.takesValue ? nullptr : &option;
    return nullptr;
}

}  // namespace

// For {kestrane, -style, -h, -v} the result is {kestrane, -v}: -h is taken as the style's value.
// An option at the end that lacks its value is dropped alone.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        bool valueAttached = false;
        // The program's name at index 0 is kept even if it looks like an option.
        const QtOption* option = k > 0 ? QtOptionOf(arguments[k], valueAttached) : nullptr;
        if (!option) {
            kept.push_back(arguments[k]);
            continue;
        }
        // The value is the next argument, whatever it is, as Qt reads it.
        if (option->takesValue && !valueAttached) ++k;
    }
    return kept;
}

QString QtOptionsHelp() {
    return QStringLiteral(
        "Qt options:\n"
        "  -style STYLE               Draw the window in this widget style (Fusion, Windows).\n"
        "  -stylesheet FILE           Apply this Qt style sheet.\n"
        "  -platform NAME             Use this window system (xcb, wayland, offscreen).\n"
        "  -geometry WxH+X+Y          Give the window this size and place (also -qwindowgeometry).\n"
        "  -reverse                   Lay the window out right to left.\n"
        "The other options every Qt program takes work as in any of them: -display,\n"
        "-platformtheme, -platformpluginpath, -plugin, -qwindowtitle, -qwindowicon, -title, -icon,\n"
        "-name, -visual, -session, -nograb, -dograb, -widgetcount, -testability and -qmljsdebugger.\n"
        "Qt's documentation describes them all:\n"
        "https://doc.qt.io/qt-6/qguiapplication.html#supported-command-line-options\n");
}

}  // namespace kestrane
