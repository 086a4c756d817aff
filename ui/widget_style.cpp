#include "ui/widget_style.h"

#include <QFontDatabase>
#include <QStringList>

namespace kestrane {

namespace {

// The named family where it is installed, else its metric twin from Liberation, which
// is what fontconfig would substitute anyway; looking the twin up directly spares every
// start the cost of resolving the alias.
QString FamilyOrTwin(const QString& family, const QString& twin) {
    const QStringList installed = QFontDatabase::families();
    return installed.contains(family) || !installed.contains(twin) ? family : twin;
}

}  // namespace

QFont NumberFieldFont() {
    QFont font(FamilyOrTwin(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(8.25);
    return font;
}

QFont CaptionFont() {
    QFont font(FamilyOrTwin(QStringLiteral("Arial"), QStringLiteral("Liberation Sans")));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

}  // namespace kestrane
