#pragma once

#include <QLineEdit>
#include <functional>

namespace kestrane {

// The text that stands for `value` in `width` pixels when its display text does not fit:
// the value rounded to as many significant digits as fit, in fixed form where that keeps
// at least as many digits as the exponent form, else with the exponent ("1.6155e-15"),
// trailing zeros dropped. `advance` measures a text; below one digit, the shortest form.
QString FittingNumberText(double value, int width, const std::function<int(const QString&)>& advance);

// A grid field: a display-only line edit whose number, when its text is wider than the
// field, is painted in a form that fits instead of being cut off. Its text, tooltip and
// accessible value stay the full display text.
class GridCell : public QLineEdit {
    Q_OBJECT

  public:
    explicit GridCell(QWidget* parent) : QLineEdit(parent) {}

    // The element the text shows, for the shorter form.
    void setValue(double value);
    double value() const { return value_; }

    // What the field paints: its text where it fits, else the fitting form.
    QString paintedText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Where the line edit lays out its one line of text.
    QRect lineRect(const QString& text) const;
    // The width a text takes, with the cursor's room after it, as the line edit counts it.
    int widthUsed(const QString& text) const;

    double value_ = 0;
};

}  // namespace kestrane
