/*
 * Checks the main window and its nine command dialogs from the outside, through the moves of
 * Form1Fixture. One group pins the look: places, captions, fonts, tooltips, tab order and what a
 * screen reader is told. EveryCommandTest runs the same checks on each dialog in kDialogs,
 * starting from a history with a level on both sides so that a lost or added level shows. The rest
 * follow single commands into the matrix, the undo and redo counters and the beep count. Steps
 * within a test build on each other, so the expected counts depend on their order.
 */
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "form1_fixture.h"
#include "text/display_text.h"
#include "text/matrix_text.h"

namespace kestrane {
namespace {

// A number that is not negative has a space where its sign would stand, which is why the separator
// looks like a comma and a space. The fourth column is left out, so there are twelve numbers and
// not sixteen.
const char* const kIdentityText = "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>";

using Form1Test = Form1Fixture;

TEST_F(Form1Test, StartsWithTheIdentity) {
    // The cells run row by row, three to a row, so the diagonal is at 1, 5 and 9 and the
    // translation at 10 to 12. The leading space holds the place of a sign.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(Grid(k), k == 1 || k == 5 || k == 9 ? " 1" : " 0") << k;
    EXPECT_EQ(Undos(), "0");
    EXPECT_EQ(Redos(), "0");
    EXPECT_EQ(form->windowTitle(), "Kestrane");
    EXPECT_EQ(form->size(), QSize(250, 249));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
}

// What one control of the main window must look like. A tooltip of nullptr is not checked at all,
// while "" demands that there is none.
struct ControlCase {
    const char* name;
    QRect place;
    const char* caption;  // nullptr for the grid
    const char* tooltip;  // "" for none
};

TEST_F(Form1Test, ControlsStandWhereTheyBelongWithTheirTexts) {
    // Columns start at 8, 88 and 168, and the rows of buttons are 24 apart. Four grid fields stand
    // for the twelve, with the count at the end of the test covering their number. The button
    // named Reset carries the caption "Clear".
    const ControlCase cases[] = {
        {"Text1", {8, 8, 73, 19}, nullptr, nullptr},
        {"Text6", {168, 32, 73, 19}, nullptr, nullptr},
        {"Text10", {8, 80, 73, 19}, nullptr, nullptr},
        {"Text12", {168, 80, 73, 19}, nullptr, nullptr},
        {"Label1", {8, 104, 73, 17}, "Undo Levels:", "Number of operations in the undo buffer"},
        {"Label3", {80, 104, 33, 17}, "0", "Number of operations in the undo buffer"},
        {"Label2", {136, 104, 73, 17}, "Redo Levels:", "Number of operations in the redo buffer"},
        {"Label4", {208, 104, 33, 17}, "0", "Number of operations in the redo buffer"},
        {"Translate", {8, 128, 73, 17}, "Translate", "Apply a translation"},
        {"Scale", {88, 128, 73, 17}, "Scale", "Apply a scale"},
        {"Rotate", {168, 128, 73, 17}, "Rotate", "Apply consecutive rotations about X, Y and Z"},
        {"ShearXY", {8, 152, 73, 17}, "Shear XY", "Shear X and Y along Z"},
        {"ShearYZ", {88, 152, 73, 17}, "Shear YZ", "Shear Y and Z along X"},
        {"ShearXZ", {168, 152, 73, 17}, "Shear XZ", "Shear X and Z along Y"},
        {"aScale", {8, 176, 73, 17}, "AScale", "Apply a scale along an arbitrary axis"},
        {"aRotate", {88, 176, 73, 17}, "ARotate", "Apply a rotation about an arbitrary axis"},
        {"Matrix", {168, 176, 73, 17}, "Matrix", "Apply a linear matrix"},
        {"Copy", {8, 200, 73, 17}, "Copy", ""},
        {"Redo", {88, 200, 73, 17}, "Redo", "Redoes the last undone operation"},
        {"Fix", {168, 200, 73, 17}, "Fix", "Snaps to integer any matrix value within one billionth of an integer"},
        {"Paste", {8, 224, 73, 17}, "Paste", ""},
        {"Undo", {88, 224, 73, 17}, "Undo", "Undoes the last operation"},
        {"Reset", {168, 224, 73, 17}, "Clear", "Reset matrix to identity"},
    };
    for (const ControlCase& c : cases) {
        QWidget* w = Child(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        // The widget's type decides which checks apply, so one table can hold fields, labels and
        // buttons.
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), c.caption) << c.name;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(l->text(), c.caption) << c.name;
        }
        if (c.tooltip) {
            EXPECT_EQ(w->toolTip(), c.tooltip) << c.name;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_TRUE(e->alignment() & Qt::AlignRight);
            // "Courier New", or where it is not installed its metric twin.
            EXPECT_TRUE(e->font().family() == "Courier New" || e->font().family() == "Liberation Mono")
                << e->font().family().toStdString();
            // font() gives the font that was asked for and QFontInfo the one really used, so this
            // fails if the system put in a proportional font.
            EXPECT_TRUE(QFontInfo(e->font()).fixedPitch());
            EXPECT_DOUBLE_EQ(e->font().pointSizeF(), 8.25);
        }
    }
    // The search goes through all descendants, so these counts also show that no dialog with its
    // own buttons and fields has been made under the window yet.
    EXPECT_EQ(form->findChildren<QPushButton*>().size(), 15);
    EXPECT_EQ(form->findChildren<QLineEdit*>().size(), 12);
}

TEST_F(Form1Test, NothingMovesOnResize) {
    // Twice the usual size would move the controls if a layout managed them. The events are
    // processed first, so that a pending relayout would have happened before the places are read.
    form->resize(400, 400);
    QApplication::processEvents();
    EXPECT_EQ(Child("Reset")->geometry(), QRect(168, 224, 73, 17));
    EXPECT_EQ(Child("Text12")->geometry(), QRect(168, 80, 73, 19));
}

// How each command's dialog looks: its caption, heading, size, fields and buttons.
// Every field measures 73 × 19.
struct FieldLook {
    const char* name;
    QPoint place;
    // The text the field holds whenever the dialog opens, also after another value was typed and
    // cancelled.
    const char* preset;
    const char* label;  // the one-letter label on the field's line, or nullptr
};

// What one command's dialog must look like. It is also the parameter of EveryCommandTest, so a
// dialog added to kDialogs gets the behaviour tests as well.
struct DialogLook {
    const char* button;  // the main window's button that opens it
    const char* name;
    const char* caption;
    const char* heading;     // at (8, 8)
    const char* subheading;  // at (8, 32), or nullptr
    QSize size;
    std::vector<FieldLook> fields;
    QRect ok, cancel;
    bool fieldsFirst;  // tab order: the fields, OK, Cancel rather than OK, Cancel, the fields
};

// GoogleTest finds this function by the argument's type and prints the dialog's name in its
// messages, in place of the struct's raw bytes.
void PrintTo(const DialogLook& look, std::ostream* os) { *os << look.name; }

// The presets together make each command an identity step: distances and angles of 0, magnitudes
// of 1, an axis of 1, 0, 0 where one is needed, and the identity in the Matrix dialog.
// AcceptedUnchangedIsOneLevelAndDropsRedo rests on this. Of the nine, aRotate is the one whose
// fields come first in the tab order.
const DialogLook kDialogs[] = {
    {"Translate",
     "TranslateDialog",
     "Translate",
     "Enter distances:",
     nullptr,
     {203, 106},
     {{"Text1", {24, 32}, "0", "X:"}, {"Text2", {24, 56}, "0", "Y:"}, {"Text3", {24, 80}, "0", "Z:"}},
     {112, 40, 81, 25},
     {112, 72, 81, 25},
     false},
    {"Scale",
     "ScaleDialog",
     "Scale",
     "Enter magnitudes:",
     nullptr,
     {203, 106},
     {{"Text1", {24, 32}, "1", "X:"}, {"Text2", {24, 56}, "1", "Y:"}, {"Text3", {24, 80}, "1", "Z:"}},
     {112, 40, 81, 25},
     {112, 72, 81, 25},
     false},
    {"Rotate",
     "RotateDialog",
     "Rotate about origin",
     "Enter axial degree measures:",
     nullptr,
     {201, 105},
     {{"Text1", {24, 32}, "0", "X:"}, {"Text2", {24, 56}, "0", "Y:"}, {"Text3", {24, 80}, "0", "Z:"}},
     {112, 40, 81, 25},
     {112, 72, 81, 25},
     false},
    {"ShearXY",
     "ShearXYDialog",
     "Shear X and Y by Z",
     "Enter magnitudes:",
     nullptr,
     {201, 82},
     {{"Text1", {24, 32}, "0", "X:"}, {"Text2", {24, 56}, "0", "Y:"}},
     {112, 16, 81, 25},
     {112, 48, 81, 25},
     false},
    {"ShearYZ",
     "ShearYZDialog",
     "Shear Y and Z by X",
     "Enter magnitudes:",
     nullptr,
     {203, 82},
     {{"Text1", {24, 32}, "0", "Y:"}, {"Text2", {24, 56}, "0", "Z:"}},
     {112, 16, 81, 25},
     {112, 48, 81, 25},
     false},
    {"ShearXZ",
     "ShearXZDialog",
     "Shear X and Z by Y",
     "Enter magnitudes:",
     nullptr,
     {201, 81},
     {{"Text1", {24, 32}, "0", "X:"}, {"Text2", {24, 56}, "0", "Z:"}},
     {112, 16, 81, 25},
     {112, 48, 81, 25},
     false},
    {"aScale",
     "aScaleDialog",
     "Arbitrary axis scale",
     "Enter magnitude:",
     "Enter axial vector:",
     {202, 129},
     {{"Text1", {24, 56}, "1", "X:"},
      {"Text2", {24, 80}, "0", "Y:"},
      {"Text3", {24, 104}, "0", "Z:"},
      {"Text4", {120, 8}, "1", nullptr}},
     {112, 64, 81, 25},
     {112, 96, 81, 25},
     false},
    {"aRotate",
     "aRotateDialog",
     "Arbitrary axis rotation",
     "Enter rotational value:",
     "Enter axial vector:",
     {201, 129},
     {{"Text1", {24, 56}, "1", "X:"},
      {"Text2", {24, 80}, "0", "Y:"},
      {"Text3", {24, 104}, "0", "Z:"},
      {"Text4", {120, 8}, "0", nullptr}},
     {112, 64, 81, 25},
     {112, 96, 81, 25},
     true},
    {"Matrix",
     "MatrixDialog",
     "Linear Matrix Transformation",
     "Enter the matrix values:",
     nullptr,
     {249, 170},
     {{"Text1", {8, 32}, "1", nullptr},
      {"Text2", {88, 32}, "0", nullptr},
      {"Text3", {168, 32}, "0", nullptr},
      {"Text4", {8, 56}, "0", nullptr},
      {"Text5", {88, 56}, "1", nullptr},
      {"Text6", {168, 56}, "0", nullptr},
      {"Text7", {8, 80}, "0", nullptr},
      {"Text8", {88, 80}, "0", nullptr},
      {"Text9", {168, 80}, "1", nullptr},
      {"Text10", {8, 104}, "0", nullptr},
      {"Text11", {88, 104}, "0", nullptr},
      {"Text12", {168, 104}, "0", nullptr}},
     {8, 136, 113, 25},
     {128, 136, 113, 25},
     false},
};

// The label of that text at that place, or nullptr.
QLabel* LabelAt(QDialog& d, const char* text, QPoint place) {
    // Labels are matched by text and place, so a right caption in the wrong spot counts as
    // missing.
    for (auto* label : d.findChildren<QLabel*>())
        if (label->text() == text && label->pos() == place) return label;
    return nullptr;
}

class EveryCommandTest : public Form1Test, public ::testing::WithParamInterface<DialogLook> {
  protected:
    // Two undo levels and a redo level, on a matrix that is not the identity.
    void SetUp() override {
        // The base SetUp must run first, as it creates the window the next lines click on. Undo
        // and redo levels then go from 1 and 0 after the paste to 2 and 0 after Reset, and to 1
        // and 1 after Undo, which brings the pasted matrix back.
        Form1Test::SetUp();
        Paste("matrix <0.5,1,2,3,4,5,6,7,8,9,10,11>");
        Click("Reset");
        Click("Undo");
        before = Current();
    }
    Matrix before;
};

TEST_P(EveryCommandTest, AcceptedUnchangedIsOneLevelAndDropsRedo) {
    // An identity step still counts: undo goes from 1 to 2 and the redo level is dropped. The
    // matrix is compared with no tolerance, so composing the presets must not disturb a value.
    Command(GetParam().button, [](QDialog& d) { Press(d, "OKButton"); });
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(Redos(), "0");
}

TEST_P(EveryCommandTest, CancelledChangesNothing) {
    Command(GetParam().button, [](QDialog& d) {
        // A value is typed before cancelling, since the untouched presets would leave the matrix
        // alone even if Cancel applied them.
        Type(d, "Text1", "42");
        Press(d, "CancelButton");
    });
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(Undos(), "1");
    EXPECT_EQ(Redos(), "1");
}

TEST_P(EveryCommandTest, ClosingCountsAsCancel) {
    Command(GetParam().button, [](QDialog& d) {
        Type(d, "Text1", "42");
        // close() goes the way of the title bar's close button, past both OK and Cancel.
        d.close();
    });
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(Redos(), "1");
    // The dialog is hidden and not destroyed: it can still be found under the window by its name.
    auto* dialog = form->findChild<QDialog*>(QString::fromUtf8(GetParam().name));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_P(EveryCommandTest, EnterAndEscapeInAFieldDoNothing) {
    bool stillOpen = false;
    Command(GetParam().button, [&](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>("Text1");
        // Return and the keypad's Enter are separate keys in Qt, and a QDialog normally closes on
        // Escape, so the keys are sent to the field and Escape to the dialog itself too.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(&d, Qt::Key_Escape);
        // Read before Cancel is pressed, because that closes the dialog in any case.
        stillOpen = d.isVisible();
        Press(d, "CancelButton");
    });
    EXPECT_TRUE(stillOpen);
}

TEST_P(EveryCommandTest, DialogHasItsCaptionFieldsAndButtons) {
    const DialogLook& look = GetParam();
    Command(look.button, [&](QDialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), look.name);
        EXPECT_EQ(d.windowTitle().toStdString(), look.caption);
        EXPECT_EQ(d.size(), look.size);
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // The place of a first showing; the second Command below checks that a later showing does
        // not go back to it.
        EXPECT_EQ(d.pos(), QPoint(184, 250));
        ASSERT_NE(d.focusWidget(), nullptr);
        EXPECT_EQ(d.focusWidget()->objectName(), look.fieldsFirst ? "Text1" : "OKButton");
        EXPECT_NE(LabelAt(d, look.heading, {8, 8}), nullptr) << look.heading;
        if (look.subheading) {
            EXPECT_NE(LabelAt(d, look.subheading, {8, 32}), nullptr) << look.subheading;
        }
        EXPECT_EQ(d.findChildren<QLineEdit*>().size(), static_cast<qsizetype>(look.fields.size()));
        for (const FieldLook& f : look.fields) {
            auto* field = d.findChild<QLineEdit*>(f.name);
            ASSERT_NE(field, nullptr) << f.name;
            EXPECT_EQ(field->geometry(), QRect(f.place, QSize(73, 19))) << f.name;
            EXPECT_EQ(field->text().toStdString(), f.preset) << f.name;
            EXPECT_TRUE(field->alignment() & Qt::AlignRight);
            if (f.label) {
                // The letter stands at x = 8 at the same height as its field, so the field's own y
                // is enough to find it.
                QLabel* label = LabelAt(d, f.label, {8, f.place.y()});
                ASSERT_NE(label, nullptr) << f.name << " " << f.label;
                // The buddy link ties the letter to its field for keyboard and screen reader;
                // without it the label would be mere text nearby.
                EXPECT_EQ(label->buddy(), field) << f.name;
            }
        }
        auto* ok = d.findChild<QPushButton*>("OKButton");
        auto* cancel = d.findChild<QPushButton*>("CancelButton");
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(cancel->text(), "Cancel");
        EXPECT_EQ(ok->geometry(), look.ok);
        EXPECT_EQ(cancel->geometry(), look.cancel);
        // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter in a field
        // would then press one of them.
        EXPECT_FALSE(ok->autoDefault() || ok->isDefault() || cancel->autoDefault() || cancel->isDefault());
        // Tab order: OK, Cancel, fields, or the fields first.
        QWidget* next = look.fieldsFirst ? static_cast<QWidget*>(d.findChild<QLineEdit*>("Text1")) : ok;
        std::vector<std::string> order, expected;
        // Fields plus two buttons, so five stops for Translate. The focus chain is a ring that
        // also holds widgets Tab passes over, such as labels, and the inner loop steps across
        // those.
        for (std::size_t k = 0; k < look.fields.size() + 2; ++k, next = next->nextInFocusChain()) {
            while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
            order.push_back(next->objectName().toStdString());
        }
        if (!look.fieldsFirst) expected = {"OKButton", "CancelButton"};
        for (const FieldLook& f : look.fields) expected.push_back(f.name);
        if (look.fieldsFirst) expected.insert(expected.end(), {"OKButton", "CancelButton"});
        EXPECT_EQ(order, expected);
        d.move(300, 320);  // the user moves it
        // The 7 is typed only to be thrown away, so that the next showing proves the preset was
        // put back.
        Type(d, "Text1", "7");
        Press(d, "CancelButton");
    });
    // Shown again where the user left it, with the presets again.
    Command(look.button, [&](QDialog& d) {
        EXPECT_EQ(d.pos(), QPoint(300, 320));
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1")->text(), look.fields[0].preset);
        Press(d, "CancelButton");
    });
}

// The button's name becomes the test's suffix, so a failure tells which command it came from.
INSTANTIATE_TEST_SUITE_P(Nine, EveryCommandTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(Form1Test, TypedValuesReachTheComposition) {
    // Onto the identity, a translation appears unchanged in the last row of the grid, cells 10 to
    // 12.
    Command("Translate", TypeThenOk({{"Text1", "1"}, {"Text2", "2"}, {"Text3", "3"}}));
    EXPECT_EQ(Grid(10), " 1");
    EXPECT_EQ(Grid(11), " 2");
    EXPECT_EQ(Grid(12), " 3");
    // The three distances were one step, so a single undo takes them back.
    Click("Undo");
    EXPECT_EQ(Grid(10), " 0");

    // Clearing puts the next command on the identity again, so its own numbers can be read
    // straight from the grid.
    Click("Reset");
    Command("Rotate", TypeThenOk({{"Text1", "90"}}));
    // Cell 5 is the cosine of the angle in radians, and the small remainder is part of the
    // expected result, not rounded away by the display. Cells 6 and 8 are the sine with opposite
    // signs, as row vectors need for a turn about X.
    EXPECT_EQ(Grid(5), " 1.61554457443259e-15");
    EXPECT_EQ(Grid(6), " 1");
    EXPECT_EQ(Grid(8), "-1");
    // The remainder is within one billionth of 0, so Fix snaps it to 0.
    Click("Fix");
    EXPECT_EQ(Grid(5), " 0");

    Click("Reset");
    Command("aRotate", TypeThenOk({{"Text4", "45"}}));
    // 45 degrees must reach the cosine as 0.7853981633974475, which is 45 × 3.14159265358979 /
    // 180. With a full double π the angle would end in 4483, and this exact comparison would fail.
    EXPECT_EQ(Current()[1][1], std::cos(0.7853981633974475));
    EXPECT_EQ(Current()[1][2], std::sin(0.7853981633974475));

    Click("Reset");
    // Just the X translation is changed, the other eleven fields keeping the identity. The dialog
    // has no fields for the fourth column, so the 1 in its corner has to be supplied by the
    // program.
    Command("Matrix", TypeThenOk({{"Text10", "5"}}));
    EXPECT_EQ(Grid(10), " 5");
    EXPECT_EQ(Current()[3][3], 1);
}

TEST_F(Form1Test, ShearXZFieldsTakeASignAndAPointWhileTyping) {
    Command("ShearXZ", [](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>("Text1");
        field->selectAll();
        // The keys go in one by one because "-" and "-0." are not finished numbers; a field that
        // tidied its text after each key would lose the sign or the point.
        for (const char* key : {"-", "0", ".", "5"}) QTest::keyClicks(field, key);
        EXPECT_EQ(field->text(), "-0.5");
        Press(d, "OKButton");
    });
    // Row 2, column 1 is how much of Y is added to X, so this also shows that Text1 is the X
    // field.
    EXPECT_EQ(Current()[1][0], -0.5);
}

TEST_F(Form1Test, RefusedStepBeepsAndChangesNothing) {
    // 1e999 is beyond the largest double, and setting Text1 to 0 in aScale leaves the axis at 0,
    // 0, 0, which has no direction. Both steps are refused with a beep each and no undo level.
    Command("Scale", TypeThenOk({{"Text1", "1e999"}}));
    Command("aScale", TypeThenOk({{"Text1", "0"}}));
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Grid(1), " 1");
    EXPECT_EQ(Undos(), "0");
}

TEST_F(Form1Test, GridIsDisplayOnly) {
    auto* field = Child<QLineEdit>("Text5");
    field->setFocus();
    // Typing, Backspace and Delete are tried separately, since a field might block characters and
    // still let text be deleted. Cell 5 is row 2, column 2, so the matrix is read there as well.
    QTest::keyClicks(field, "9x");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), " 1");
    EXPECT_EQ(Current()[1][1], 1);
    EXPECT_EQ(Undos(), "0");
}

TEST_F(Form1Test, LongNumbersShowTheirStartAndEveryDigitInTheTooltip) {
    Paste("matrix <0.123456789012,2,3,4,5,6,7,8,9,10,11,12>");
    auto* field = Child<QLineEdit>("Text1");
    // Setting a QLineEdit's text leaves the cursor at the end, which scrolls a long number to its
    // tail. With the cursor at 0 the leading digits are the ones in view.
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(field->text(), QString::fromStdString(DisplayText(Current()[0][0])));
    EXPECT_EQ(field->toolTip(), QString::fromStdString(FullPrecisionText(Current()[0][0])));
    // The leading 0 and seventeen significant digits make eighteen.
    EXPECT_EQ(field->toolTip().count(QRegularExpression("[0-9]")), 18);
}

TEST_F(Form1Test, UndoRedoFixClearAndTheBeeps) {
    // With an empty history neither button has anything to do: each beeps, and the counter stays
    // at 0.
    Click("Undo");
    Click("Redo");
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Undos(), "0");

    // 2.9999999995 is 5e-10 from 3, inside the billionth that Fix allows, and becomes 3.
    // 3.000000002 is 2e-9 away and must stay as it is.
    Paste("matrix <2.9999999995,0,0,0,1,0,0,0,3.000000002,0,0,0>");
    Click("Fix");
    EXPECT_EQ(Grid(1), " 3");
    EXPECT_EQ(Grid(9), " 3.000000002");
    // One level for the paste and one for Fix.
    EXPECT_EQ(Undos(), "2");
    // Clearing is a step like the others and can be undone: the levels go to 3 and 0, then 2 and 1
    // after Undo, and 3 and 0 again after Redo.
    Click("Reset");
    EXPECT_EQ(Grid(9), " 1");
    Click("Undo");
    EXPECT_EQ(Grid(9), " 3.000000002");
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(Redos(), "1");
    Click("Redo");
    EXPECT_EQ(Grid(9), " 1");
    // The redo side is empty by now, so this one beeps and the counts stay.
    Click("Redo");
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(Undos(), "3");
    EXPECT_EQ(Redos(), "0");
}

TEST_F(Form1Test, CopyWritesTheMatrixTextAndChangesNothing) {
    // The clipboard is shared and may still hold a text from an earlier test, so it is emptied to
    // make sure that Copy wrote what is read next.
    QApplication::clipboard()->clear();
    Click("Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), kIdentityText);
    EXPECT_EQ(Undos(), "0");

    Paste("matrix <1,0,0,0,1,0,0,0,1,2.5,-0.5,1000>");
    Click("Copy");
    // A minus takes the place of the leading space, so -0.5 follows its comma directly.
    EXPECT_EQ(QApplication::clipboard()->text(), "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5,-0.5, 1000>");
}

TEST_F(Form1Test, PasteAcceptedIsOneLevelAndIgnoredIsSilent) {
    // The twelfth number takes everything after the eleventh comma, and "12,13" is read as 1213.
    // The missing space before the bracket does no harm.
    Paste("matrix<1,2,3,4,5,6,7,8,9,10,11,12,13>");
    EXPECT_EQ(Grid(12), " 1213");
    EXPECT_EQ(Undos(), "1");
    // A capital M, a space in front, one number too few and an empty text are each ignored: the
    // grid and the history stay as they were.
    for (const char* text : {"Matrix <1,2,3,4,5,6,7,8,9,10,11,12>", " matrix <1,2,3,4,5,6,7,8,9,10,11,12>",
                             "matrix <1,2,3,4,5,6,7,8,9,10,11>", ""}) {
        Paste(text);
        EXPECT_EQ(Grid(12), " 1213") << text;
        EXPECT_EQ(Undos(), "1");
    }
    // An ignored paste makes no sound, unlike a refused step or an empty history.
    EXPECT_EQ(beeps, 0);
    // The text that Copy writes must also be accepted by Paste, and it adds a second level.
    QApplication::clipboard()->setText(kIdentityText);
    Click("Paste");
    EXPECT_EQ(Grid(12), " 0");
    EXPECT_EQ(Undos(), "2");
}

TEST_F(Form1Test, HistoryKeysWorkFromAnywhereInTheWindow) {
    form->activateWindow();
    // Shortcuts are delivered to the active window alone, so the test stops here if the window
    // cannot become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* field = Child<QLineEdit>("Text5");
    // A line edit has its own undo on Ctrl+Z, so a grid field is where the window's shortcut is
    // easiest to lose.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);  // nothing to undo
    EXPECT_EQ(beeps, 1);

    Paste("matrix <2,0,0,0,2,0,0,0,2,0,0,0>");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Grid(5), " 1");
    EXPECT_EQ(Redos(), "1");
    // Shift turns the undo key into redo; Ctrl+Y, tried below, does the same.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Grid(5), " 2");
    auto* button = Child<QPushButton>("Matrix");
    // The same keys are tried again with the focus on a button, to show that they do not depend on
    // a grid field.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Grid(5), " 1");
    QTest::keyClick(button, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Grid(5), " 2");
    QTest::keyClick(button, Qt::Key_Y, Qt::ControlModifier);  // nothing to redo
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Undos(), "1");
}

TEST_F(Form1Test, TabRunsThroughTheGridThenTheButtonsRowByRow) {
    std::vector<std::string> order;
    QWidget* w = Child("Text1");
    // Twelve fields and fifteen buttons make 27 stops. Widgets that do not take Tab, such as the
    // labels, are stepped over by the inner loop.
    for (int k = 0; k < 27; ++k, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
        order.push_back(w->objectName().toStdString());
    }
    const std::vector<std::string> expected = {
        "Text1",  "Text2",   "Text3",  "Text4",     "Text5", "Text6",  "Text7",   "Text8",   "Text9",
        "Text10", "Text11",  "Text12", "Translate", "Scale", "Rotate", "ShearXY", "ShearYZ", "ShearXZ",
        "aScale", "aRotate", "Matrix", "Copy",      "Redo",  "Fix",    "Paste",   "Undo",    "Reset"};
    EXPECT_EQ(order, expected);
}

// Asks the accessibility interface and not the widget, so the result is the name a screen reader
// gets.
QString AccessibleName(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

// The window is a frame; a grid field read-only text that gives its number and its
// selection, and stays display-only for whoever types into it.
TEST_F(Form1Test, ScreenReadersHearTheWindowAsAFrameAndTheGridAsReadOnlyText) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
    Paste("matrix <2.5,0,0,0,1,0,0,0,1,0,0,0>");
    auto* field = Child<QLineEdit>("Text1");
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(cell, nullptr);
    // Read-only and editable are separate flags, so both are checked.
    EXPECT_TRUE(cell->state().readOnly);
    EXPECT_FALSE(cell->state().editable);
    EXPECT_EQ(cell->text(QAccessible::Value), " 2.5");
    QAccessibleTextInterface* text = cell->textInterface();
    ASSERT_NE(text, nullptr);
    // The space in the sign's place counts, so " 2.5" is four characters long.
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(0, 4), " 2.5");
    // setSelection takes a start and a length, while the accessible selection gives a start and
    // the offset just past the end: 1 and 3 become 1 and 4.
    field->setSelection(1, 3);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 4));
    // With "2.5" selected, a key typed into an editable field would replace the whole number.
    QTest::keyClicks(field, "7");
    EXPECT_EQ(field->text(), " 2.5");
}

TEST_F(Form1Test, ScreenReadersHearWhatEachControlIs) {
    EXPECT_EQ(AccessibleName(Child("Text1")), "Row 1, column 1");
    // Text6 is the sixth cell counted row by row, three to a row, which puts it in row 2, column
    // 3.
    EXPECT_EQ(AccessibleName(Child("Text6")), "Row 2, column 3");
    EXPECT_EQ(AccessibleName(Child("Text10")), "Translation row, column 1");
    // The label's own text is just a number, so it needs a name that tells what is counted.
    EXPECT_EQ(AccessibleName(Child("Label3")), "Undo levels");
    EXPECT_EQ(AccessibleName(Child("Label4")), "Redo levels");
    EXPECT_EQ(AccessibleName(Child("Reset")), "Clear");

    struct Case {
        const char* button;
        const char* field;
        const char* name;
    };
    // A field with a letter beside it is named by that letter. Text4 of the two axis dialogs has
    // none and takes the heading on its line, and the Matrix fields are named by position like the
    // grid. In ShearYZ the first field is Y, not X.
    for (const Case& c :
         {Case{"Translate", "Text2", "Y:"}, Case{"ShearYZ", "Text1", "Y:"}, Case{"aScale", "Text4", "Enter magnitude:"},
          Case{"aRotate", "Text4", "Enter rotational value:"}, Case{"aRotate", "Text3", "Z:"},
          Case{"Matrix", "Text11", "Translation row, column 2"}}) {
        Command(c.button, [&](QDialog& d) {
            EXPECT_EQ(AccessibleName(d.findChild<QLineEdit*>(c.field)), c.name) << c.button;
            Press(d, "CancelButton");
        });
    }
}

// A window without an icon still returns a QIcon, so it is the pixmap drawn from it that shows
// whether there is a picture.
TEST_F(Form1Test, WindowHasTheProgramsIcon) { EXPECT_FALSE(form->windowIcon().pixmap(32).isNull()); }

}  // namespace
}  // namespace kestrane
