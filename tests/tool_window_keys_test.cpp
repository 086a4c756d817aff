// Every key of the main window works the same while Preview or History is the active
// window, Ctrl+Q among them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "commands/step_statements.h"
#include "engine/invert.h"
#include "form1_fixture.h"
#include "scene/statement_writer.h"
#include "text/matrix_text.h"
#include "ui/history_window.h"
#include "ui/preview_window.h"

namespace kestrane {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

const char* const kStartText = "matrix <2,0,0, 0,1,0, 0,0,1, 5,6,7>";
// The matrix kStartText gives, with the fourth column filled in as 0, 0, 0, 1. The two must change
// together, and the matrix must stay invertible for the Invert row.
const Matrix kStart = {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};

// Starts a test with one undo level and both tool windows shown, and sends keys to a chosen window
// as a user would.
class ToolWindowKeys : public Form1Fixture {
  protected:
    void SetUp() override {
        Form1Fixture::SetUp();
        Paste(kStartText);  // one undo level, the matrix kStart
        form->setPreviewShown(true);
        form->setHistoryShown(true);
    }
    // Any name but "Preview" gives the History window, so the main window has to be picked by the
    // caller.
    QWidget* Tool(const std::string& name) {
        return name == "Preview" ? static_cast<QWidget*>(form->preview()) : form->historyWindow();
    }
    // Presses the keys while `tool` is the active window, on its focused widget; a modal
    // dialog the keys open is rejected.
    void Press(QWidget* tool, Qt::Key key, Qt::KeyboardModifiers modifiers, bool opensDialog) {
        // An earlier key may have hidden the window, so it is shown again. Activation comes
        // through the window system, hence the wait before a key is sent.
        tool->show();
        tool->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tool));
        bool rejected = false;
        // Queued before the key is sent, because a modal dialog runs its own event loop and
        // keyClick does not return until it closes. The timer fires inside that loop.
        if (opensDialog)
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // A failure here leaves only the lambda; `rejected` then stays false and the check
                // at the end of Press fails as well.
                ASSERT_NE(dialog, nullptr);
                rejected = true;
                dialog->reject();
            });
        // The focus may be nowhere or in another window; the key then goes to the tool window
        // itself.
        QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == tool
                              ? QApplication::focusWidget()
                              : tool;
        QTest::keyClick(target, key, modifiers);
        EXPECT_EQ(rejected, opensDialog);
    }
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* clipboard = nullptr;  // set before the keys
    bool opensDialog = false;
};

TEST_F(ToolWindowKeys, EveryKeyOfTheWindowWorksFromEachToolWindow) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // The order matters: the start has one level to undo, so each Undo is followed by a Redo that
    // restores it, and the matrix is the start again when Copy and Invert run.
    const KeyCase cases[] = {
        {"Undo", Qt::Key_Z, ctrl},
        {"Redo", Qt::Key_Y, ctrl},
        {"Undo again", Qt::Key_Z, ctrl},
        {"Redo by Ctrl+Shift+Z", Qt::Key_Z, ctrl | shift},
        {"Copy", Qt::Key_C, ctrl},
        {"Copy as statements", Qt::Key_C, ctrl | shift},
        {"Copy steps as statements", Qt::Key_C, ctrl | alt},
        {"Invert", Qt::Key_I, ctrl},
        {"Paste", Qt::Key_V, ctrl, "matrix <1,0,0, 0,3,0, 0,0,1, 0,0,0>"},
        {"Paste from any form", Qt::Key_V, ctrl | shift | alt,
         "np.array([[1, 0, 0, 4], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])"},
        {"Paste statements", Qt::Key_V, ctrl | shift, "scale 2", true},
        {"Preview", Qt::Key_P, ctrl},
        {"History", Qt::Key_H, ctrl},
    };
    for (const std::string toolName : {"Preview", "History"}) {
        SCOPED_TRACE(toolName);
        // Clears away what the previous tool window's keys did, so both run from the same matrix.
        Click("Reset");
        Paste(kStartText);
        ASSERT_EQ(Current(), kStart);
        QWidget* tool = Tool(toolName);
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The Preview and History keys hide their windows, so both are shown again before the
            // next key.
            form->setPreviewShown(true);
            form->setHistoryShown(true);
            // The filler text keeps a Copy row from passing on what an earlier row left on the
            // clipboard.
            QApplication::clipboard()->setText(c.clipboard ? QString::fromUtf8(c.clipboard) : QStringLiteral("before"));
            // Kept by value, so it still holds the old matrix and level after the key has changed
            // the form.
            const State before = form->state();
            const std::string recipe = Recipe(form->state(), form->history());
            Press(tool, c.key, c.modifiers, c.opensDialog);
            const State& after = form->state();
            const QString clipboard = QApplication::clipboard()->text();
            const std::string name = c.name;
            if (name == "Undo" || name == "Undo again") {
                EXPECT_EQ(after.UndoOff, before.UndoOff - 1);
            } else if (name.starts_with("Redo")) {
                EXPECT_EQ(after.UndoOff, before.UndoOff + 1);
            } else if (name == "Copy") {
                EXPECT_EQ(clipboard, Q(MatrixText(before.CurrentMatrix)));
            } else if (name == "Copy as statements") {
                EXPECT_EQ(clipboard, Q(StatementText(before.CurrentMatrix)));
            } else if (name == "Copy steps as statements") {
                EXPECT_EQ(clipboard, Q(recipe));
            } else if (name == "Invert") {
                Matrix inverse;
                ASSERT_TRUE(InverseOf(before.CurrentMatrix, inverse));
                EXPECT_EQ(after.CurrentMatrix, inverse);
            } else if (name == "Paste") {
                EXPECT_EQ(after.CurrentMatrix[1][1], 3);
            } else if (name == "Paste from any form") {
                // The array has its translation in the last column, while the state keeps it in
                // row 3, so the 4 lands at [3][0].
                EXPECT_EQ(after.CurrentMatrix[3][0], 4);
            } else if (name == "Paste statements") {
                EXPECT_EQ(after.CurrentMatrix, before.CurrentMatrix);  // rejected
            } else if (name == "Preview") {
                EXPECT_FALSE(form->previewShown());
            } else if (name == "History") {
                EXPECT_FALSE(form->historyWindow()->isVisible());
            }
            // What remains are the three Copy keys, Preview and History, which must leave the
            // matrix and the undo level alone.
            if (name != "Undo" && name != "Undo again" && !name.starts_with("Redo") && !name.starts_with("Paste") &&
                name != "Invert") {
                EXPECT_EQ(after.UndoOff, before.UndoOff);
                EXPECT_EQ(after.CurrentMatrix, before.CurrentMatrix);
            }
        }
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(ToolWindowKeys, CtrlQEndsTheProgramFromTheWindowAndEachToolWindow) {
    for (const std::string place : {"Preview", "History", "Form1"}) {
        SCOPED_TRACE(place);
        // Ctrl+Q in the previous pass hid the form, and the check below means something only if it
        // was visible beforehand.
        form->show();
        form->setPreviewShown(true);
        form->setHistoryShown(true);
        QWidget* window = place == "Form1" ? form.get() : Tool(place);
        Press(window, Qt::Key_Q, Qt::ControlModifier, false);
        EXPECT_FALSE(form->isVisible());
    }
    auto* quit = Child<QAction>("QuitAction");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(form->actions().contains(quit));
}

}  // namespace
}  // namespace kestrane
