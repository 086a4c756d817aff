// The History window: its rows and marks, moving by click and keyboard, the recipe on
// the clipboard, the palette.
#include "ui/history_window.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QWindow>
#include <random>

#include "commands/protocol.h"
#include "form1_fixture.h"
#include "history/undo_ring.h"
#include "scene/statement_reader.h"

namespace kestrane {
namespace {

// Drives the History window through the main window: commands and clicks on the form make the
// levels, Open shows them, and List, Texts and Names read the rows back. Those three need Open
// first, as they go through the form's history window without checking it for null.
class HistoryWindowTest : public Form1Fixture {
  protected:
    // The window's keys reach `target` while the main window is the active one.
    void Keys(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Activation is waited for before the focus is set, because a key's shortcut is matched
        // against the active window. A failed assertion leaves this helper, not the calling test.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
    }
    // By the menu's entry: after a dialog the offscreen platform need not give the main
    // window back its keys.
    void Open() {
        // The entry is a toggle, so this opens the window only when it is hidden; a second trigger
        // would hide it.
        Child<QAction>("HistoryAction")->trigger();
        ASSERT_NE(form->historyWindow(), nullptr);
        ASSERT_TRUE(form->historyWindow()->isVisible());
    }
    QListWidget* List() { return form->historyWindow()->list(); }
    QStringList Texts() {
        QStringList texts;
        for (int row = 0; row < List()->count(); ++row) texts << List()->item(row)->text();
        return texts;
    }
    QStringList Names() {
        QStringList names;
        // The accessible text carries what the visible text leaves to the font: the level's place
        // in the count and whether it is current or a redo level.
        for (int row = 0; row < List()->count(); ++row)
            names << List()->item(row)->data(Qt::AccessibleTextRole).toString();
        return names;
    }
    void ClickRow(int row) {
        QListWidget* list = List();
        // An item view takes its mouse events on the viewport, and visualItemRect gives
        // coordinates in that viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Translate X 1, Rotate Z 90, Scale X 2, then Undo: three levels, the second current.
    void ThreeStepsOneUndone() {
        Command("Translate", TypeThenOk({{"Text1", "1"}}));
        Command("Rotate", TypeThenOk({{"Text3", "90"}}));
        Command("Scale", TypeThenOk({{"Text1", "2"}}));
        Click("Undo");
    }
};

TEST_F(HistoryWindowTest, ShowsTheStartAndEveryLevelWithItsMark) {
    ThreeStepsOneUndone();
    Open();
    EXPECT_EQ(form->historyWindow()->windowTitle(), "History");
    EXPECT_TRUE(Child<QAction>("HistoryAction")->isChecked());
    EXPECT_EQ(Texts(), QStringList({"start: the identity", "translate <1, 0, 0> // Translate",
                                    "rotate <0, 0, 90> // Rotate", "scale <2, 1, 1> // Scale"}));
    // Row 0 is the start and has no number, so the row index equals the level number and the count
    // of 3 leaves the start out.
    EXPECT_EQ(Names(),
              QStringList({"start: the identity", "1 of 3: translate <1, 0, 0> // Translate",
                           "2 of 3: rotate <0, 0, 90> // Rotate, current", "3 of 3: scale <2, 1, 1> // Scale, redo"}));
    // What a screen reader is told.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(list, nullptr);
    QStringList told;
    // The list's children need not all be rows, and one may come back null, so the names are
    // gathered and searched instead of being read by index.
    for (int k = 0; k < list->childCount(); ++k)
        if (QAccessibleInterface* row = list->child(k)) told << row->text(QAccessible::Name);
    EXPECT_TRUE(told.contains("2 of 3: rotate <0, 0, 90> // Rotate, current")) << told.join(" | ").toStdString();
    EXPECT_FALSE(List()->item(1)->font().bold());
    EXPECT_TRUE(List()->item(2)->font().bold());
    EXPECT_TRUE(List()->item(3)->font().italic());
    // After one undo of three levels, two remain applied, and that number is also the index of the
    // current row.
    EXPECT_EQ(List()->currentRow(), 2);
    EXPECT_EQ(List()->item(3)->foreground().color(), List()->palette().color(QPalette::PlaceholderText));
}

TEST_F(HistoryWindowTest, FollowsEveryChangeReusingItsRows) {
    Open();
    EXPECT_EQ(Texts(), QStringList({"start: the identity"}));
    EXPECT_EQ(Names(), QStringList({"start: the identity, current"}));
    // Kept so that the comparison below can tell a row that was updated from one that was deleted
    // and made anew.
    QListWidgetItem* start = List()->item(0);
    // Fix on the identity changes no element, yet it still makes a level with a row of its own.
    Click("Fix");
    Paste("matrix <1,2,3,4,5,6,7,8,9,10,11,12>");
    EXPECT_EQ(Texts(), QStringList({"start: the identity", "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0> // Fix",
                                    "matrix <1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12> // Paste"}));
    Click("Undo");
    Click("Reset");  // a new level drops the redo level
    EXPECT_EQ(Names().last(), "2 of 2: matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0> // Clear, current");
    EXPECT_EQ(List()->item(0), start);
    // Past 50 levels the start says how many were dropped.
    for (int k = 0; k < 50; ++k) Click("Fix");
    EXPECT_EQ(List()->count(), 51);
    EXPECT_EQ(Texts().first(), "start: 2 older levels dropped");
    EXPECT_EQ(Names().last(), "50 of 50: matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0> // Fix, current");
    EXPECT_EQ(beeps, 0);
}

TEST_F(HistoryWindowTest, AClickMovesThereByUndoAndRedo) {
    ThreeStepsOneUndone();
    Open();
    // Two undos lead from level 2 to the start, and all three levels become redo levels.
    ClickRow(0);
    EXPECT_EQ(Undos(), "0");
    EXPECT_EQ(Redos(), "3");
    EXPECT_EQ(Current(), kIdentity);
    EXPECT_EQ(Names()[0], "start: the identity, current");
    ClickRow(3);
    EXPECT_EQ(Undos(), "3");
    EXPECT_EQ(Redos(), "0");
    EXPECT_EQ(Grid(4), "-2");  // Y turned onto -X, then scaled by 2
    // X was turned onto Y, and the scale of 2 acts on X alone, so this element stays 1; the blank
    // takes the place of a minus sign.
    EXPECT_EQ(Grid(2), " 1");
    ClickRow(3);  // already there: nothing happens, nothing beeps
    EXPECT_EQ(Undos(), "3");
    EXPECT_EQ(beeps, 0);
}

TEST_F(HistoryWindowTest, ArrowKeysChooseARowAndEnterMovesThere) {
    ThreeStepsOneUndone();
    Open();
    // Here the History window itself has to be active, or the arrow keys would not reach its list.
    form->historyWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->historyWindow()));
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Up);
    QTest::keyClick(List(), Qt::Key_Up);
    EXPECT_EQ(Undos(), "2");  // arrows alone move nothing
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(Undos(), "0");
    // The selection is on row 0 after the move, so one Down chooses level 1. Return and the
    // keypad's Enter are different key codes in Qt, and both have to work.
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Enter);
    EXPECT_EQ(Undos(), "1");
    EXPECT_EQ(Redos(), "2");
    // Level 1 is the translation alone, whose X is the first element of the matrix's last row.
    EXPECT_EQ(Current()[3][0], 1);
    // Undo and Redo keep their keys in the History window.
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Undos(), "0");
    // Ctrl+Y and Ctrl+Shift+Z are both redo, so together they lead from level 0 to level 2.
    QTest::keyClick(List(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Undos(), "2");
    EXPECT_EQ(Names()[2], "2 of 3: rotate <0, 0, 90> // Rotate, current");
}

TEST_F(HistoryWindowTest, CopyStepsPutsTheRecipeThatReadsBackToTheMatrix) {
    ThreeStepsOneUndone();
    // The recipe ends at the current level: the undone scale has a row in the list but no line
    // here.
    const QString recipe = "translate <1, 0, 0> // Translate\nrotate <0, 0, 90> // Rotate\n";
    QApplication::clipboard()->clear();
    Child<QAction>("CopyStepsAction")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), recipe);
    Open();
    // Emptied again so that the text found below must come from the button and not from the menu
    // entry's copy.
    QApplication::clipboard()->clear();
    QTest::mouseClick(form->historyWindow()->findChild<QPushButton*>("CopyStepsButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), recipe);
    // The levels began at the identity, so the recipe read on its own must compose to the current
    // matrix. The tolerance allows for the digits a statement rounds away.
    const StatementReading reading = ReadStatements(recipe.toStdString());
    ASSERT_TRUE(reading.ok());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(reading.step[i][j], Current()[i][j], 1e-10);
}

// Levels: translate <1, 0, 0>, then rotate <0, 0, 90> (current), then the undone scale.
TEST_F(HistoryWindowTest, CopyTweenFromARowsMenuOrTheSelectedRowsKey) {
    ThreeStepsOneUndone();
    Open();
    HistoryWindow* window = form->historyWindow();
    QListWidget* list = List();
    // Ctrl+Alt+T from the selected row, the start. A tool window counts as active with
    // its parent, so the test waits until it holds the keys itself.
    window->windowHandle()->requestActivate();
    QTRY_VERIFY(QApplication::activeWindow() == window);
    list->setFocus();
    // The list opens with the current row, 2, selected, so two steps up select the start, and the
    // tween's level follows the selection.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(window->tweenLevel(), 0);
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    // At clock 0 this is the identity and at clock 1 the current matrix. The translation ends at
    // <0, 1, 0> because the later turn of 90 degrees carried the first step's <1, 0, 0> onto Y.
    const QString fromStart = "rotate 90*clock*z translate <0, clock, 0>";
    EXPECT_EQ(QApplication::clipboard()->text(), fromStart);
    // The current row to itself: a text with no clock in it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "rotate <0, 0, 90> translate <0, 1, 0>");
    // With no row selected, from the start.
    list->clearSelection();
    EXPECT_EQ(window->tweenLevel(), 0);
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), fromStart);
    // The menu of row 1 is about row 1.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    ASSERT_TRUE(window->rowMenu()->isVisible());
    QAction* tween = window->findChild<QAction*>("CopyTweenAction");
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(tween->text(), "Copy tween from this step to the current");
    EXPECT_TRUE(window->rowMenu()->actions().contains(tween));
    EXPECT_EQ(window->tweenLevel(), 1);
    QApplication::clipboard()->clear();
    tween->trigger();
    window->rowMenu()->close();
    // At clock 0 the turn is 0 and the place <1, 0, 0>, which is level 1; at clock 1 they are 90
    // and <0, 1, 0>, the current matrix. Halfway the place is <0.5, 0.5, 0>.
    EXPECT_EQ(QApplication::clipboard()->text(), "rotate 90*clock*z translate <1 - clock, clock, 0>");
    EXPECT_EQ(Undos(), "2");  // nothing moved

    EXPECT_EQ(beeps, 0);
}

TEST_F(HistoryWindowTest, CopyTweenRefusesWithABeepAndTheReason) {
    // Negating X alone gives a determinant of -1, while the identity at the start has +1.
    Paste("matrix <-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>");
    Open();
    form->historyWindow()->list()->clearSelection();  // from the start
    // A known text, so that a refusal which emptied or replaced the clipboard would show.
    QApplication::clipboard()->setText("before");
    form->historyWindow()->findChild<QAction*>("CopyTweenAction")->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    // The trigger has already returned while the message is still there, so the box does not
    // block; the test has to close it itself.
    auto* message = form->findChild<QMessageBox*>("RefusalMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->windowTitle(), "Copy tween");
    EXPECT_EQ(message->text(), "No motion leads from this step's matrix to the current one.");
    EXPECT_EQ(message->informativeText(),
              "This step's matrix and the current matrix differ in handedness (one is mirrored, its determinant "
              "negative, and the other not): no motion passes between them without flattening");
    message->close();
}

TEST_F(HistoryWindowTest, KeysWorkFromAGridFieldAndClosingUnchecksTheEntry) {
    Paste("matrix <1,2,3,4,5,6,7,8,9,10,11,12>");
    QApplication::clipboard()->clear();
    // The focus is in a text field, so this shows that the shortcut gets past the field's own key
    // handling.
    Keys(Child<QLineEdit>("Text1"), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "matrix <1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12> // Paste\n");
    Keys(Child<QLineEdit>("Text1"), Qt::Key_H, Qt::ControlModifier);
    ASSERT_NE(form->historyWindow(), nullptr);
    EXPECT_TRUE(form->historyWindow()->isVisible());
    // Closed from its own side, not through the entry, so the entry's check mark has to be told.
    form->historyWindow()->close();
    EXPECT_FALSE(Child<QAction>("HistoryAction")->isChecked());
    form->setHistoryShown(true);
    EXPECT_TRUE(form->historyWindow()->isVisible());
    // The trigger hides the window only if setHistoryShown had checked the entry; with a stale
    // mark it would ask for the window to be shown.
    Child<QAction>("HistoryAction")->trigger();
    EXPECT_FALSE(form->historyWindow()->isVisible());
}

TEST_F(HistoryWindowTest, TakesTheWindowsPaletteDarkIncluded) {
    // Fix and Undo leave one redo level in row 1, the kind of row whose colour is taken from
    // PlaceholderText.
    Click("Fix");
    Click("Undo");
    Open();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    // The palette is set on the main window alone. The list's background can inherit it, but a
    // row's foreground is stored in its item and has to be set again when the palette changes.
    form->setPalette(dark);
    EXPECT_EQ(List()->palette().color(QPalette::Base), QColor(25, 25, 25));
    EXPECT_EQ(List()->item(1)->foreground().color(), QColor(150, 150, 150));  // the redo level
    const QImage picture = form->historyWindow()->grab().toImage();
    EXPECT_LT(picture.pixelColor(List()->geometry().center()).lightness(), 128);
    // Going back to the default palette checks the refresh in the other direction, so the dark
    // grey must not stay in the item.
    form->setPalette(QPalette());
    EXPECT_EQ(List()->item(1)->foreground().color(), List()->palette().color(QPalette::PlaceholderText));
}

// The window keeps each level's statements while later steps move the level up a row:
// after any run of changes every row must still be what its level makes of it.
class HistoryRows : public ::testing::Test {
  protected:
    void SetUp() override { s.CurrentMatrix = kIdentity; }

    // Runs one command without its dialog, in the order begin, fields, accept, finish. The presets
    // go in first, so the fields after the first hold valid text, and the first is then
    // overwritten with the given text.
    void Step(int command, const char* text) {
        const CommandSpec& c = Commands()[static_cast<std::size_t>(command)];
        BeginCommand(s, c);
        for (const FieldSpec& field : c.fields) FieldChanged(s, field, PresetText(field));
        FieldChanged(s, c.fields[0], text);
        AcceptCommand(s, h, c);
        FinishCommand(s, h, c);
    }
    // Shows the ring and compares every row with what its level says.
    void ExpectRowsOfLevels(const std::string& after) {
        // The same window is used for the whole test, so rows kept from earlier calls are still in
        // it. The expected values are made afresh from the state and the history, which exposes a
        // row that was kept too long.
        window.showLevels(s, h);
        QListWidget* list = window.list();
        // One row more than there are levels, for the start.
        ASSERT_EQ(list->count(), LevelCount(s) + 1) << after;
        for (int level = 0; level < list->count(); ++level) {
            const HistoryRow row = HistoryRowOf(s, h, level);
            const QListWidgetItem* item = list->item(level);
            EXPECT_EQ(item->text(), row.text) << after << ", level " << level;
            EXPECT_EQ(item->data(Qt::AccessibleTextRole).toString(), row.accessibleName)
                << after << ", level " << level;
            EXPECT_EQ(item->toolTip(), row.toolTip) << after << ", level " << level;
            EXPECT_EQ(item->font().bold(), row.mark == HistoryRow::Mark::Current) << after << ", level " << level;
            EXPECT_EQ(item->font().italic(), row.mark == HistoryRow::Mark::Redo) << after << ", level " << level;
        }
        EXPECT_EQ(list->currentRow(), s.UndoOff) << after;
    }

    // The state and history are plain members and the window has no parent, so the rows depend on
    // what showLevels is given and not on a main window.
    State s{};
    StepHistory h;
    HistoryWindow window{nullptr};
};

TEST_F(HistoryRows, ANewStepAfterAnUndoTakesTheUndoneLevelsRow) {
    Step(0, "1");
    Step(1, "2");
    ExpectRowsOfLevels("translate, scale");
    UndoRestore(s);
    ExpectRowsOfLevels("undo");
    // A row that was recognised by its slot or its kind of record alone would go on showing the
    // scale by 2; the values have to be compared too.
    Step(1, "3");  // the ring slot of the undone scale, a record of the same kind
    ExpectRowsOfLevels("another scale in its place");
    EXPECT_EQ(window.list()->item(2)->text(), "scale <3, 1, 1> // Scale");
}

TEST_F(HistoryRows, EveryRowFollowsItsLevelThroughARandomRunPastTheWrap) {
    // With a fixed seed, and remainders instead of a library distribution, the run is the same on
    // any standard library, so a failing change number can be found again.
    std::mt19937 random(27);
    const char* values[] = {"0", "-0", "1", "2.5", "-3", "90"};
    for (int k = 0; k < 400; ++k) {
        std::string what;
        // Kinds 0 to 4 are the moves, the fix and the paste; the remaining 11 of 16 run a command,
        // about 275 of the 400 changes, so the levels outgrow the undos and the ring fills.
        switch (const int kind = static_cast<int>(random() % 16); kind) {
            case 0:
                // The result is ignored: with nothing left to undo the state stays as it is, and
                // the rows must still match.
                what = "undo", UndoRestore(s);
                break;
            case 1:
                what = "redo", RedoRestore(s);
                break;
            case 2:
                what = "undo ×5";
                for (int n = 0; n < 5; ++n) UndoRestore(s);
                break;
            case 3:
                what = "fix", FixMatrix(s, h);  // the same record as the last fix
                break;
            case 4:
                what = "paste", PasteMatrixText(s, h, "matrix <1,2,3,4,5,6,7,8,9,10,11,12>");
                break;
            default: {
                // Picks one of the first nine entries of the command table, 0 to 8. Whether the
                // command takes the value does not matter, since the rows are compared with
                // whatever state results.
                const int command = static_cast<int>(random() % 9);
                const char* value = values[random() % std::size(values)];
                what = std::string(Commands()[static_cast<std::size_t>(command)].button) + " " + value;
                Step(command, value);
            }
        }
        ExpectRowsOfLevels("change " + std::to_string(k) + " (" + what + ")");
        // Stops at the first change that breaks a row, since the same stale row would be reported
        // again after the later ones.
        if (HasFailure()) return;
    }
    // Guards the test itself: if no level had been dropped, the rows would not have been tried
    // with the ring overwriting its old slots.
    EXPECT_GT(h.dropped, 0u);  // the run went past the wrap
}

}  // namespace
}  // namespace kestrane
