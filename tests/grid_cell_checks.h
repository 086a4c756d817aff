#pragma once

// What every grid field must hold after Translate X 1, Rotate Z 90 without Fix, whatever
// its font and the screen's scale: each text too wide for its field is painted as a
// number that fits, with its exponent, while the field keeps its text, tooltip and
// accessible value.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QtTest/QTest>
#include <functional>

#include "form1_fixture.h"
#include "text/display_text.h"
#include "ui/grid_cell.h"
#include "ui/widget_style.h"

namespace kestrane {

// The width the field has for its text, as QLineEdit lays it out.
inline int TextRoom(const GridCell& cell) {
    QStyleOptionFrame panel;
    panel.initFrom(&cell);
    panel.lineWidth = cell.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &cell);
    return cell.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &cell).width() - 4;
}

// Two fields side by side, grabbed: the same pixels.
inline void ExpectSamePicture(QLineEdit& a, QLineEdit& b) {
    for (double points : {8.25, 6.0, 11.0, 14.5}) {
        QFont font = NumberFieldFont();
        font.setPointSizeF(points);
        for (QLineEdit* field : {&a, &b}) {
            field->setFont(font);
            field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            field->resize(points > 10 ? 120 : 73, points > 10 ? 28 : 19);
        }
        EXPECT_EQ(a.grab().toImage(), b.grab().toImage())
            << a.text().toStdString() << " | " << b.text().toStdString() << " at " << points;
    }
}

inline void ExpectPaintedWhereALineEditPaints() {
    // A text that fits: exactly as a line edit paints it.
    GridCell cell(nullptr);
    QLineEdit plain;
    cell.setValue(-256.233);
    cell.setText(" -256.233");
    plain.setText(" -256.233");
    ExpectSamePicture(cell, plain);

    // A text too wide whose fitting form is "-256.233": painted where a line edit paints
    // that text, at the same baseline and right edge.
    GridCell wide(nullptr);
    wide.setValue(-256.233);
    wide.setText(" -256.233000000000000001");
    QLineEdit shown;
    shown.setText("-256.233");
    ExpectSamePicture(wide, shown);
    EXPECT_EQ(wide.paintedText(), "-256.233");
    EXPECT_EQ(wide.text(), " -256.233000000000000001");

    // While part of it is selected, the field shows what it holds, selection and all.
    wide.setSelection(1, 4);
    EXPECT_EQ(wide.paintedText(), wide.text());
}

class GridCellFixture : public Form1Fixture {
  protected:
    void ExpectResiduesPaintedWithExponents(const QFont& font) {
        Command("Translate", TypeThenOk({{"Text1", "1"}}));
        Command("Rotate", TypeThenOk({{"Text3", "90"}}));
        int abbreviated = 0;
        for (int k = 1; k <= 12; ++k) {
            auto* cell = Child<GridCell>(("Text" + std::to_string(k)).c_str());
            cell->setFont(font);
            const double element = Current()[(k - 1) / 3][(k - 1) % 3];
            const QString text = QString::fromStdString(DisplayText(element));
            const QString painted = cell->paintedText();
            EXPECT_EQ(cell->text(), text) << k;
            EXPECT_EQ(cell->toolTip(), QString::fromStdString(FullPrecisionText(element))) << k;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Value), text) << k;
            const int room = TextRoom(*cell);
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(painted), room) << k << " " << painted.toStdString();
            if (painted == text) continue;
            ++abbreviated;
            // The order of magnitude survives: the exponent is painted, and the digits round
            // to the element.
            EXPECT_TRUE(text.contains('e')) << k << " " << text.toStdString();
            EXPECT_EQ(painted.mid(painted.indexOf('e')), text.mid(text.indexOf('e'))) << k;
            EXPECT_NEAR(painted.toDouble() / element, 1.0, 0.5) << k;
            EXPECT_FALSE(cell->grab().isNull());
        }
        // The three rotation residues (about 1.6e-15 and 6e-17 in Rotate's π) at least.
        EXPECT_GE(abbreviated, 3) << font.toString().toStdString();
    }
};

}  // namespace kestrane
