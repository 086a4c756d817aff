// The window's context menu and its keys: Paste statements, Copy as statements and as
// the other tools' forms, Invert, About, and Ctrl+C / Ctrl+V beside the buttons.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "engine/composition.h"
#include "engine/invert.h"
#include "form1_fixture.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"
#include "text/display_text.h"
#include "text/form_table.h"
#include "text/matrix_text.h"
#include "ui/form1.h"
#include "ui/statements_dialog.h"

namespace kestrane {
namespace {

// Tests the window's menu entries and shortcuts by sending real key events to the form, then
// comparing the clipboard, grid, beep count and matrix history. Expected matrices and texts mostly
// come from calling the engine and text functions directly, so these tests check the wiring rather
// than the arithmetic. WithHistory builds a known undo and redo state and stores a snapshot in
// `before`, which Untouched compares later. Dialog tests pass a callback that runs while the modal
// dialog is open, and what they check after it depends on that callback having closed the dialog.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Clipboard() { return QApplication::clipboard()->text(); }
void SetClipboard(const QString& text) { QApplication::clipboard()->setText(text); }

// Asks Qt's accessibility interface, as a screen reader would, so the result includes Qt's own
// fallbacks and not just the text set on the widget.
QString AccessibleText(QObject* o, QAccessible::Text which) {
    return QAccessible::queryAccessibleInterface(o)->text(which);
}

// Everything a refused or cancelled step must leave as it was.
struct History {
    Matrix current;
    int undos, redos, oldest;
    std::array<Matrix, kUndoBufferSlots> levels;
    // Compares the counters and the whole ring with exact floating-point equality, so a step that
    // rewrites an undo slot is noticed even when the counts stay the same. A NaN in a matrix would
    // make a snapshot unequal to itself.
    bool operator==(const History&) const = default;
};
// Copies the values out of the state, so the snapshot stays fixed while the form goes on changing.
History HistoryOf(const State& s) { return {s.CurrentMatrix, s.UndoOff, s.RedoMax, s.UndoPtr, s.UndoBuffer}; }

class CommandsMenuTest : public Form1Fixture {
  protected:
    QAction* Action(const char* name) { return Child<QAction>(name); }

    // A matrix that is no special case, with an undo and a redo level behind it.
    void WithHistory() {
        // Two pastes make two undo levels and Undo turns the second into a redo level. On a fresh
        // form that leaves one undo, one redo and the first matrix current, which is why a new
        // step in the tests below ends with 2 undos and 0 redos.
        Paste("matrix <0.5,1,2,3,4,5,6,7,8.5,9,10,11>");
        Paste("matrix <2,0,0,0,4,0,0,0,8,1,2,3>");
        Click("Undo");
        before = HistoryOf(form->state());
    }
    // Holds against the last snapshot taken, so a test that builds its own history must assign
    // `before` again first.
    bool Untouched() { return HistoryOf(form->state()) == before; }

    // Presses keys on `target`, the window's keys reaching it while it is the active
    // window, which it may not be again by itself after a dialog. A modal dialog the keys
    // open gets `answer`.
    void Keys(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers,
              std::function<void(QDialog&)> answer = {}) {
        form->activateWindow();
        // A failed ASSERT leaves just this helper, not the calling test, and it needs a function
        // returning void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        target->setFocus();
        bool answered = false;
        // The timer has to be armed before the key is sent: a modal dialog runs its own event loop
        // and keyClick does not return until it closes. The zero timer fires inside that loop,
        // where the callback can reach the dialog and must close it.
        if (answer)
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                // Set before the callback runs, so a failure inside the callback is not also
                // reported as a dialog that never opened.
                answered = true;
                answer(*dialog);
            });
        QTest::keyClick(target, key, modifiers);
        if (answer) {
            // Without this check, a key that opens no dialog would skip the expectations in the
            // callback and the test could still pass.
            EXPECT_TRUE(answered);
        }
    }
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) { Keys(Child("Matrix"), key, modifiers); }

    // Opens Paste statements by its keys and answers the dialog with `answer`.
    void PasteStatements(std::function<void(QDialog&)> answer) {
        Keys(Child("Matrix"), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, std::move(answer));
    }
    static QPlainTextEdit* Field(QDialog& d) { return d.findChild<QPlainTextEdit*>("StatementsField"); }
    static QString ErrorShown(QDialog& d) { return d.findChild<QLabel*>("ErrorLabel")->text(); }
    static bool OkEnabled(QDialog& d) { return d.findChild<QPushButton*>("OKButton")->isEnabled(); }
    // Types over the whole field, a line break as the Return key.
    static void Retype(QDialog& d, const char* text) {
        // The first key typed replaces the selection, so the text must not be empty: with nothing
        // typed, the old content would stay. The field changes with each key, so the dialog passes
        // through the unfinished texts before reaching the full one.
        Field(d)->selectAll();
        const QStringList lines = QString::fromUtf8(text).split('\n');
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (k > 0) QTest::keyClick(Field(d), Qt::Key_Return);
            QTest::keyClicks(Field(d), lines[k]);
        }
    }

    History before{};
};

struct EntryCase {
    const char* name;
    const char* text;
    // Empty for an entry that has no shortcut; the comparison then checks that it really has none.
    QKeySequence keys;
};

TEST_F(CommandsMenuTest, ContextMenuShowsEachEntryWithItsKeysAndTip) {
    // With this policy Qt builds the context menu from the widget's own action list, so an action
    // missing from form->actions() would not appear in it.
    EXPECT_EQ(form->contextMenuPolicy(), Qt::ActionsContextMenu);
    const EntryCase cases[] = {
        {"PreviewAction", "Preview", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"HistoryAction", "History", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"PasteStatementsAction", "Paste statements…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
        {"CopyStatementsAction", "Copy as statements", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"CopyStepsAction", "Copy steps as statements", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {"CopyAsAction", "Copy as", {}},
        {"InvertAction", "Invert", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"AboutAction", "About Kestrane", {}},
        {"AboutQtAction", "About Qt", {}},
    };
    for (const EntryCase& c : cases) {
        QAction* action = Action(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(form->actions().contains(action)) << c.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(action->shortcut(), c.keys) << c.name;
        if (action != Action("PreviewAction")) {
            EXPECT_FALSE(action->toolTip().isEmpty()) << c.name;
            EXPECT_EQ(action->statusTip(), action->toolTip()) << c.name;
        }
    }
    // No two entries share a key, and none takes the keys of Copy and Paste.
    QList<QKeySequence> keys;
    // Entries without keys are left out, because several of them share the empty sequence and
    // would count as duplicates.
    for (QAction* action : form->actions())
        if (!action->shortcut().isEmpty()) keys.push_back(action->shortcut());
    // Qt treats a key sequence shared by two enabled shortcuts in the same window as ambiguous and
    // triggers neither action in the normal way.
    for (qsizetype k = 0; k < keys.size(); ++k) EXPECT_EQ(keys.count(keys[k]), 1) << keys[k].toString().toStdString();
    EXPECT_FALSE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_C)));
    EXPECT_FALSE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_V)));
}

TEST_F(CommandsMenuTest, CopyAsOffersEveryFormWithItsConventionAndWritesIt) {
    WithHistory();
    form->contextMenu();  // the menus are made when first opened
    auto* menu = Child<QMenu>("CopyAsMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Action("CopyAsAction")->menu(), menu);
    EXPECT_TRUE(menu->toolTipsVisible());
    // The forms, then after a separator the entry that converts their axes.
    const auto forms = static_cast<qsizetype>(ExportForms().size());
    // The two extra actions are the separator, at index `forms`, and the axes entry right after
    // it. Menu order must follow ExportForms, since the loop below pairs them by index.
    ASSERT_EQ(menu->actions().size(), forms + 2);
    EXPECT_TRUE(menu->actions()[forms]->isSeparator());
    EXPECT_EQ(menu->actions()[forms + 1], Action("ConvertToToolAxesAction"));
    for (std::size_t k = 0; k < ExportForms().size(); ++k) {
        const ExportForm& exportForm = ExportForms()[k];
        QAction* entry = menu->actions()[static_cast<qsizetype>(k)];
        EXPECT_EQ(entry->objectName(), "CopyAs_" + QString::fromUtf8(exportForm.name));
        EXPECT_EQ(entry->text(), QString::fromUtf8(exportForm.label));
        EXPECT_EQ(entry->toolTip(), QString::fromUtf8(exportForm.convention));
        // Reset for each form, so an entry that writes nothing is caught instead of being compared
        // with the text the previous form left.
        SetClipboard("before");
        std::string reason;
        // A null `refuses` means the form has no refusal check. Otherwise the call also fills
        // `reason`, which the message box must repeat word for word.
        if (exportForm.refuses != nullptr && exportForm.refuses(Current(), reason)) {
            // A form that cannot hold the matrix (gltf-trs and this shear): a beep, the reason
            // shown, the clipboard kept.
            const int beepsBefore = beeps;
            entry->trigger();
            EXPECT_EQ(Clipboard(), "before") << exportForm.name;
            EXPECT_EQ(beeps, beepsBefore + 1) << exportForm.name;
            auto* message = form->findChild<QMessageBox*>("RefusalMessage");
            ASSERT_NE(message, nullptr) << exportForm.name;
            EXPECT_EQ(message->informativeText(), Q(reason));
            // The box is looked up by name under the form, so it is closed and pending events are
            // run before the next form; a box left behind could be found in place of a new one.
            message->close();
            QApplication::processEvents();
            continue;
        }
        entry->trigger();
        EXPECT_EQ(Clipboard(), Q(exportForm.write(Current()))) << exportForm.name;
    }
    EXPECT_TRUE(Untouched());
}

TEST_F(CommandsMenuTest, CopyAsStatementsPutsTheStatementText) {
    WithHistory();
    SetClipboard("before");
    Keys(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), Q(StatementText(Current())));
    EXPECT_NE(Clipboard(), "before");
    EXPECT_TRUE(Untouched());
}

TEST_F(CommandsMenuTest, InvertIsOneLevel) {
    WithHistory();
    Keys(Qt::Key_I, Qt::ControlModifier);
    Matrix inverse;
    // The form's result is compared exactly with InverseOf, with no tolerance, so both must go
    // through the same arithmetic.
    ASSERT_TRUE(InverseOf(before.current, inverse));
    EXPECT_EQ(Current(), inverse);
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(Redos(), "0");
    // Grid fields count from 1 along rows of three: field 1 shows [0][0], field 5 shows [1][1] and
    // field 10 shows [3][0], the first translation number.
    EXPECT_EQ(Grid(1), Q(DisplayText(inverse[0][0])));
    Click("Undo");
    EXPECT_EQ(Current(), before.current);
    EXPECT_EQ(beeps, 0);
}

TEST_F(CommandsMenuTest, InvertOfASingularMatrixBeepsAndChangesNothing) {
    // The second row (2, 4, 6) is twice the first (1, 2, 3), so the determinant is 0 and no
    // inverse exists.
    Paste("matrix <1,2,3,2,4,6,0,0,1,5,5,5>");
    // Reset followed by Undo leaves a redo level, so the test can see that a refused Invert keeps
    // it; a step that succeeds would drop it.
    Click("Reset");
    Click("Undo");
    before = HistoryOf(form->state());
    Keys(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Redos(), "1");
}

TEST_F(CommandsMenuTest, CtrlCAndCtrlVRunCopyAndPasteFromAButton) {
    WithHistory();
    SetClipboard("before");
    Keys(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), Q(MatrixText(Current())));
    EXPECT_TRUE(Untouched());

    SetClipboard("matrix <1,0,0,0,1,0,0,0,1,7,8,9>");
    Keys(Qt::Key_V, Qt::ControlModifier);
    // 7 is the tenth of the twelve numbers, hence field 10. The leading space is part of the
    // display text of a number without a minus sign.
    EXPECT_EQ(Grid(10), " 7");
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(Redos(), "0");
}

TEST_F(CommandsMenuTest, CtrlCInAGridFieldCopiesItsSelectionOrElseTheMatrix) {
    WithHistory();
    auto* field = Child<QLineEdit>("Text10");
    SetClipboard("before");
    Keys(field, Qt::Key_C, Qt::ControlModifier);  // nothing selected
    EXPECT_EQ(Clipboard(), Q(MatrixText(Current())));

    // Selects one character from index 1, which in " 9" is the digit without its leading space.
    // The result therefore differs from both the whole field and the matrix text.
    field->setSelection(1, 1);
    Keys(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), field->text().mid(1, 1));
    Keys(field, Qt::Key_A, Qt::ControlModifier);
    Keys(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), field->text());
    EXPECT_EQ(Clipboard(), " 9");
    EXPECT_TRUE(Untouched());
}

TEST_F(CommandsMenuTest, CtrlVInAGridFieldRunsPasteAndNotTheFieldsOwn) {
    WithHistory();
    auto* field = Child<QLineEdit>("Text5");
    // With everything selected, the field's own paste would replace its content with the raw
    // matrix text, so a shortcut handled by the wrong side shows at once.
    field->selectAll();
    SetClipboard("matrix <1,0,0,0,3,0,0,0,1,0,0,0>");
    Keys(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), " 3");
    EXPECT_EQ(Current()[1][1], 3);
    EXPECT_EQ(Undos(), "2");

    // Not a matrix text: Paste ignores it, and the field does not take it either.
    SetClipboard("42");
    // 42 is a text a line edit would readily accept, so an unchanged " 3" shows that the key does
    // not fall back to the field when Paste ignores the clipboard.
    Keys(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), " 3");
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(beeps, 0);
}

TEST_F(CommandsMenuTest, TheOtherKeysWorkFromAGridFieldToo) {
    WithHistory();
    auto* field = Child<QLineEdit>("Text1");
    Keys(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), Q(StatementText(Current())));
    Keys(field, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Undos(), "2");
    bool opened = false;
    Keys(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, [&](QDialog& d) {
        opened = d.objectName() == "StatementsDialog";
        // The dialog must be closed here, or the key click that opened it would not return.
        d.reject();
    });
    EXPECT_TRUE(opened);
}

TEST_F(CommandsMenuTest, PasteStatementsShowsTheClipboardAndComposesOneLevelOnOk) {
    WithHistory();
    const char* text = "rotate <0, 0, 90>\ntranslate <1, 2, 3> // last";
    SetClipboard(QString::fromUtf8(text));
    const StatementReading reading = ReadStatements(text);
    ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
    PasteStatements([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Paste statements");
        EXPECT_EQ(Field(d)->toPlainText(), text);
        EXPECT_TRUE(ErrorShown(d).isEmpty());
        EXPECT_TRUE(OkEnabled(d));
        EXPECT_FALSE(d.findChild<QLabel*>("NoteLabel")->isVisible());
        Press(d, "OKButton");
    });
    State expected;
    expected.CurrentMatrix = before.current;
    expected.StepMatrix = reading.step;
    // Works in place: it combines CurrentMatrix with StepMatrix and leaves the product in
    // CurrentMatrix, so both must be set beforehand.
    MatrixMultiply(expected);
    EXPECT_EQ(Current(), expected.CurrentMatrix);
    // The two statements count as one step: the single undo level from WithHistory becomes 2, not
    // 3.
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(Redos(), "0");
    Click("Undo");
    EXPECT_EQ(Current(), before.current);
}

// The dialog and the command line read the same bytes to the same matrix: a byte-order
// mark, CRLF and lone CR line ends (a lone CR once let a // comment swallow the rest).
TEST_F(CommandsMenuTest, PasteStatementsReadsTheBytesTheCommandLineReads) {
    const std::string texts[] = {
        "\xEF\xBB\xBFscale 2 translate x",
        "// a note\rscale 2\rtranslate x",
        "// made on Windows\r\nscale 2\r\ntranslate x\r\n",
        "\xEF\xBB\xBF#declare S = 2;\r#include \"transforms.inc\"\r/* a /* nested */ note */ scale S translate x",
    };
    for (const std::string& text : texts) {
        // Runs again for each text, so `before` is fresh while the undo levels pile up from round
        // to round; for that reason the matrix is compared here and not the counts.
        WithHistory();
        const StatementReading reading = ReadStatements(text);
        ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
        SetClipboard(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        PasteStatements([&](QDialog& d) {
            EXPECT_TRUE(ErrorShown(d).isEmpty()) << ErrorShown(d).toStdString();
            Press(d, "OKButton");
        });
        State expected;
        expected.CurrentMatrix = before.current;
        expected.StepMatrix = reading.step;
        MatrixMultiply(expected);
        EXPECT_EQ(Current(), expected.CurrentMatrix) << text;
    }
}

// A NUL in the clipboard's text is refused, as the command line refuses it: by the dialog,
// and by Paste from.
TEST_F(CommandsMenuTest, PasteStatementsAndPasteFromRefuseANul) {
    WithHistory();
    // The NUL stands once at the end and once in the middle. Code that stopped at it would read
    // the first text as a valid "scale 2" and the second as a bare "scale".
    for (const QString& text : {QStringLiteral("scale 2") + QChar(0), QStringLiteral("scale") + QChar(0) + " 2"}) {
        SetClipboard(text);
        PasteStatements([&](QDialog& d) {
            EXPECT_FALSE(ErrorShown(d).isEmpty());
            EXPECT_FALSE(d.findChild<QPushButton*>("OKButton")->isEnabled());
            Press(d, "CancelButton");
        });
        form->findChild<QAction*>("PasteFrom_statements")->trigger();
        auto* refusal = form->findChild<QMessageBox*>("RefusalMessage");
        ASSERT_NE(refusal, nullptr);
        EXPECT_TRUE(refusal->informativeText().contains("0x00")) << refusal->informativeText().toStdString();
        refusal->close();
        QApplication::processEvents();
        EXPECT_EQ(Current(), before.current);
    }
}

struct ErrorCase {
    const char* typed;
    const char* position;  // the start of the message shown
};

TEST_F(CommandsMenuTest, PasteStatementsShowsTheErrorWithItsPositionWhileTyping) {
    SetClipboard("scale 2");
    // Positions are line:column, counted from 1. "rotate <1, 2" has 12 characters and the error
    // lies at its end, so column 13; "frobnicate" follows two spaces on the second line, so 2:3.
    // The cases with just "1:" fix the line and leave the column to the comparison with ErrorText.
    const ErrorCase cases[] = {
        {"rotate <1, 2", "1:13: "},
        {"translate x\n  frobnicate 3", "2:3: "},
        {"scale <1, 0, 1>", "1:"},
        {"transform { scale 2", "1:"},
    };
    PasteStatements([&](QDialog& d) {
        EXPECT_EQ(AccessibleText(Field(d), QAccessible::Name), "Statements");
        EXPECT_EQ(AccessibleText(d.findChild<QLabel*>("ErrorLabel"), QAccessible::Name), "Reading error");
        // Accepts either a font that asks for fixed pitch or one that resolves to a fixed-pitch
        // face, since the fonts installed differ between machines.
        EXPECT_TRUE(Field(d)->font().fixedPitch() || QFontInfo(Field(d)->font()).fixedPitch());
        EXPECT_TRUE(OkEnabled(d));
        for (const ErrorCase& c : cases) {
            Retype(d, c.typed);
            const StatementReading reading = ReadStatements(c.typed);
            ASSERT_FALSE(reading.ok()) << c.typed;
            EXPECT_EQ(ErrorShown(d), Q(ErrorText(*reading.error))) << c.typed;
            EXPECT_TRUE(ErrorShown(d).startsWith(c.position)) << ErrorShown(d).toStdString();
            EXPECT_FALSE(OkEnabled(d)) << c.typed;
        }
        // A valid text must clear the message and enable OK again, so an earlier error does not
        // stick.
        Retype(d, "scale 3");
        EXPECT_TRUE(ErrorShown(d).isEmpty());
        EXPECT_TRUE(OkEnabled(d));
        Press(d, "OKButton");
    });
    EXPECT_EQ(Current()[2][2], 3);
    // One level in total: the faulty texts typed before added none.
    EXPECT_EQ(Undos(), "1");
}

TEST_F(CommandsMenuTest, PasteStatementsCancelEscapeAndClosingChangeNothing) {
    WithHistory();
    SetClipboard("scale 2");
    // Escape is sent both to the field and to the dialog itself, because a focused child sees the
    // key first and could keep it from closing the dialog.
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Cancel", [](QDialog& d) { Press(d, "CancelButton"); }},
        {"Escape in the field", [](QDialog& d) { QTest::keyClick(Field(d), Qt::Key_Escape); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"closing", [](QDialog& d) { d.close(); }},
    };
    for (const auto& [way, answer] : ways) {
        bool wasOpen = false;
        PasteStatements([&](QDialog& d) {
            // Puts in a valid text that OK would compose, so an unchanged matrix shows that the
            // text was discarded and not merely unusable.
            Retype(d, "scale 5");
            wasOpen = d.isVisible();
            answer(d);
            EXPECT_FALSE(d.isVisible()) << way;
        });
        EXPECT_TRUE(wasOpen);
        EXPECT_TRUE(Untouched()) << way;
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(CommandsMenuTest, InTheDialogCtrlVAndCtrlZAreTheFieldsOwn) {
    WithHistory();
    SetClipboard("scale 2");
    PasteStatements([&](QDialog& d) {
        QPlainTextEdit* field = Field(d);
        // Moves the cursor to the end so that the paste appends, giving "scale 2scale 2" wherever
        // the dialog had placed the cursor.
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->toPlainText(), "scale 2scale 2");
        // Undo takes back the paste alone; the text the dialog was opened with stays.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->toPlainText(), "scale 2");
        EXPECT_TRUE(Untouched());
        Press(d, "CancelButton");
    });
    EXPECT_TRUE(Untouched());
}

TEST_F(CommandsMenuTest, PasteStatementsLeavesOutAClipboardOverOneMebibyte) {
    // The 8 characters of "scale 2 " plus kLargestText spaces exceed the limit by 8. Further down,
    // 7 characters plus kLargestText - 7 spaces meet it exactly, so the two texts test both sides
    // of the bound.
    const QString large = "scale 2 " + QString(StatementsDialog::kLargestText, ' ');
    SetClipboard(large);
    PasteStatements([&](QDialog& d) {
        // A text over the limit is left out entirely, not cut to fit, and the note tells the user
        // why the field is empty.
        EXPECT_TRUE(Field(d)->toPlainText().isEmpty());
        auto* note = d.findChild<QLabel*>("NoteLabel");
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains("1 MiB")) << note->text().toStdString();
        Press(d, "CancelButton");
    });
    // Exactly 1 MiB is still shown.
    SetClipboard("scale 2" + QString(StatementsDialog::kLargestText - 7, ' '));
    PasteStatements([&](QDialog& d) {
        EXPECT_TRUE(Field(d)->toPlainText().startsWith("scale 2"));
        EXPECT_FALSE(d.findChild<QLabel*>("NoteLabel")->isVisible());
        Press(d, "CancelButton");
    });
}

TEST_F(CommandsMenuTest, PasteStatementsWhoseProductIsNotFiniteBeepsAndChangesNothing) {
    // 1e300 times 1e300 would be 1e600, beyond the largest double of about 1.8e308, so the product
    // overflows to infinity.
    Paste("matrix <1e300,0,0,0,1,0,0,0,1,0,0,0>");
    before = HistoryOf(form->state());
    SetClipboard("scale 1e300");
    PasteStatements([&](QDialog& d) {
        // The statement itself reads without error, so OK is enabled; the refusal comes only when
        // the step is combined with the current matrix.
        EXPECT_TRUE(OkEnabled(d));
        Press(d, "OKButton");
    });
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(Untouched());
}

TEST_F(CommandsMenuTest, AboutNamesTheVersionAndTheLicence) {
    QString title, text;
    // About has no shortcut, so the test arms its own zero timer and triggers the action directly.
    // The title and text are copied out while the box is open and checked after it closes.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    Action("AboutAction")->trigger();
    EXPECT_EQ(title, "About Kestrane");
    EXPECT_TRUE(text.contains(KESTRANE_VERSION)) << text.toStdString();
    EXPECT_TRUE(text.contains("MIT")) << text.toStdString();
}

TEST_F(CommandsMenuTest, CopyAndPasteAreDescribedButShowNoTooltip) {
    for (const char* name : {"Copy", "Paste"}) {
        QWidget* button = Child(name);
        EXPECT_TRUE(button->toolTip().isEmpty()) << name;
        EXPECT_FALSE(AccessibleText(button, QAccessible::Description).isEmpty()) << name;
    }
    // As the other buttons, which their tooltip describes.
    EXPECT_EQ(AccessibleText(Child("Fix"), QAccessible::Description), Child("Fix")->toolTip());
}

}  // namespace
}  // namespace kestrane
