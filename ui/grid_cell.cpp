#include "ui/grid_cell.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <charconv>
#include <cmath>
#include <string>

namespace kestrane {

namespace {

// As QLineEdit lays its text out: this far inside the contents rect.
constexpr int kHorizontalMargin = 2;

std::string Rounded(double value, std::chars_format format, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

// The significant digits a fixed or exponent text keeps.
int SignificantDigits(const std::string& text) {
    int digits = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// "2.50000" → "2.5", "1.000e-15" → "1e-15", "3.0" → "3".
std::string WithoutTrailingZeros(std::string text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    const std::size_t exponent = text.find('e');
    const std::size_t end = exponent == std::string::npos ? text.size() : exponent;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) --last;
    return text.erase(last, end - last);
}

}  // namespace

QString FittingNumberText(double value, int width, const std::function<int(const QString&)>& advance) {
    if (!std::isfinite(value)) return QString::fromStdString(Rounded(value, std::chars_format::general, 0));
    // The most digits either form can keep: 17 significant digits hold every double.
    std::string best = Rounded(value, std::chars_format::scientific, 0);
    int bestDigits = -1;
    const auto consider = [&](const std::string& candidate) {
        const int digits = SignificantDigits(candidate);
        const std::string shown = WithoutTrailingZeros(candidate);
        if (digits > bestDigits && advance(QString::fromStdString(shown)) <= width) {
            best = shown;
            bestDigits = digits;
        }
    };
    for (int precision = 0; precision <= 16; ++precision) consider(Rounded(value, std::chars_format::fixed, precision));
    for (int precision = 0; precision <= 16; ++precision)
        consider(Rounded(value, std::chars_format::scientific, precision));
    return QString::fromStdString(best);
}

void GridCell::setValue(double value) {
    value_ = value;
    update();
}

QRect GridCell::lineRect(const QString& text) const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.boundingRect(text).height(), metrics.height());
    // Centred as the line edit centres its line.
    return {r.x() + kHorizontalMargin, r.y() + (r.height() - height + 1) / 2, r.width() - 2 * kHorizontalMargin,
            height};
}

int GridCell::widthUsed(const QString& text) const {
    QTextLayout layout(text, font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    return qRound(line.naturalTextWidth()) + 1 + cursorWidth;
}

QString GridCell::paintedText() const {
    const QString shown = text();
    const int room = lineRect(shown).width();
    // While text is selected the field is in use: it paints what it holds.
    if (widthUsed(shown) <= room || hasSelectedText()) return shown;
    return FittingNumberText(value_, room, [this](const QString& candidate) { return widthUsed(candidate); });
}

void GridCell::paintEvent(QPaintEvent* event) {
    const QString painted = paintedText();
    if (painted == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The line edit's panel and frame, then the fitting text where the line edit would
    // put its own, at the same baseline, aligned as it aligns.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect line = lineRect(painted);
    QTextLayout layout(painted, font());
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    // The line edit scrolls a right-aligned text so that the cursor's room ends the line,
    // and puts the line's rounded ascent where the font's ascent is.
    const int x = horizontal & Qt::AlignRight     ? line.right() + 1 - widthUsed(painted)
                  : horizontal & Qt::AlignHCenter ? line.x() + (line.width() - widthUsed(painted)) / 2
                                                  : line.x();
    const int y = line.y() - (qRound(textLine.ascent()) - fontMetrics().ascent());
    painter.setPen(palette().color(QPalette::Text));
    layout.draw(&painter, QPointF(x, y));
}

}  // namespace kestrane
