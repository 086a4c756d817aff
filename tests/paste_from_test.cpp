// The context menu's Paste from: each form another tool prints, read from the clipboard
// as one undo level; and the hint Paste gives for a text another command reads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>
#include <QtTest/QTest>
#include <string>

#include "commands/paste_hint.h"
#include "form1_fixture.h"
#include "matrix_helpers.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A turn, a mirror and a move, which every form holds (gltf-trs takes no shear).
const Matrix kMirroredTurn = {{{0, -2, 0, 0}, {1, 0, 0, 0}, {0, 0, 3, 0}, {4.5, -5, 6.25, 1}}};

class PasteFromTest : public Form1Fixture {
  protected:
    void SetUp() override {
        Form1Fixture::SetUp();
        Paste("matrix <0.5,1,2,3,4,5,6,7,8.5,9,10,11>");
        before = form->state();
    }

    QAction* Entry(const QString& name) { return form->findChild<QAction*>(name); }
    void PasteFrom(const QString& entry, const std::string& text) {
        QApplication::clipboard()->setText(Q(text));
        QAction* action = Entry(entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        action->trigger();
    }
    bool Unchanged() {
        const State& s = form->state();
        return s.CurrentMatrix == before.CurrentMatrix && s.UndoOff == before.UndoOff && s.RedoMax == before.RedoMax &&
               s.UndoBuffer == before.UndoBuffer;
    }
    QMessageBox* Refusal() { return form->findChild<QMessageBox*>("RefusalMessage"); }

    State before;
};

TEST_F(PasteFromTest, TheSubmenuStandsBesideCopyAsWithEveryFormAndAnyForm) {
    const QList<QAction*> actions = form->actions();
    const qsizetype copyAs = actions.indexOf(Child<QAction>("CopyAsAction"));
    ASSERT_GE(copyAs, 0);
    ASSERT_LT(copyAs + 1, actions.size());
    EXPECT_EQ(actions[copyAs + 1], Child<QAction>("PasteFromAction"));
    form->contextMenu();  // the menus are made when first opened
    auto* menu = Child<QMenu>("PasteFromMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Child<QAction>("PasteFromAction")->menu(), menu);
    EXPECT_EQ(Child<QAction>("PasteFromAction")->text(), "Paste from");
    QStringList names;
    for (QAction* entry : menu->actions())
        if (!entry->isSeparator()) names << entry->objectName();
    QStringList want;
    for (const ExportForm& f : ExportForms()) want << "PasteFrom_" + QString::fromUtf8(f.name);
    want << "PasteFrom_auto";
    EXPECT_EQ(names, want);
    EXPECT_EQ(Entry("PasteFrom_auto")->text(), "Any form");
    EXPECT_EQ(Entry("PasteFrom_auto")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_V));
    EXPECT_EQ(Entry("PasteFrom_auto")->shortcut().toString(), QString::fromUtf8(kPasteAnyFormKeys));
    EXPECT_EQ(Entry("PasteFrom_numpy")->toolTip(), QString::fromUtf8(FindExportForm("numpy")->recognised));
}

TEST_F(PasteFromTest, EachFormAndAnyFormReplaceTheMatrixAsOneLevel) {
    for (const ExportForm& f : ExportForms()) {
        for (const QString& entry : {"PasteFrom_" + QString::fromUtf8(f.name), QStringLiteral("PasteFrom_auto")}) {
            Click("Reset");
            const std::int16_t undos = form->state().UndoOff;
            PasteFrom(entry, f.write(kMirroredTurn));
            const FormReading reading = f.read(f.write(kMirroredTurn));
            ASSERT_TRUE(reading.ok());
            EXPECT_EQ(Current(), reading.matrix) << entry.toStdString();
            EXPECT_EQ(form->state().UndoOff, undos + 1) << entry.toStdString();
            EXPECT_EQ(Undos(), QString::number(undos + 1));
        }
    }
    EXPECT_EQ(beeps, 0);
    Click("Undo");
    EXPECT_EQ(Current(), kIdentity);
}

TEST_F(PasteFromTest, AnyFormHasItsKeysInTheWindowAndInAGridField) {
    QApplication::clipboard()->setText("ECHO: [[1, 0, 0, 7], [0, 1, 0, 8], [0, 0, 1, 9], [0, 0, 0, 1]]");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(Child("Matrix"), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(Grid(10), " 7");
    Click("Reset");
    auto* field = Child<QLineEdit>("Text1");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(Grid(12), " 9");
}

TEST_F(PasteFromTest, ATextThatDoesNotReadBeepsChangesNothingAndSaysWhy) {
    struct Case {
        const char* entry;
        const char* text;
        const char* message;
        const char* reason;
    };
    const Case cases[] = {
        {"PasteFrom_numpy", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, nan]])",
         "The clipboard's text does not read as NumPy.", "1:63: expected a finite number, found NaN"},
        {"PasteFrom_css", "matrix3d(1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)",
         "The clipboard's text does not read as CSS.",
         "1:19: a projection, not an affine matrix: number 4 of 16 is 0.5 where an affine matrix has 0"},
        {"PasteFrom_auto", "[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]",
         "The clipboard's text is in no form Kestrane reads.",
         "1:1: a bare list of numbers may hold row or column vectors: name its form (numpy, openscad, threejs, ...)"},
    };
    int expectedBeeps = 0;
    for (const Case& c : cases) {
        PasteFrom(c.entry, c.text);
        EXPECT_EQ(beeps, ++expectedBeeps) << c.entry;
        EXPECT_TRUE(Unchanged()) << c.entry;
        QMessageBox* message = Refusal();
        ASSERT_NE(message, nullptr) << c.entry;
        EXPECT_EQ(message->text(), c.message);
        EXPECT_EQ(message->informativeText(), c.reason);
        EXPECT_FALSE(message->windowTitle().isEmpty());
        message->close();
        QApplication::processEvents();
    }
}

TEST_F(PasteFromTest, PasteOfAnotherCommandsTextHintsAtThatCommandAndChangesNothing) {
    struct Case {
        const char* text;
        bool hinted;
    };
    const Case cases[] = {
        {"rotate <0, 0, 90> translate x", true},
        {"multmatrix([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);", true},
        {"hello", false},
        {"   \n", false},
    };
    for (const Case& c : cases) {
        QToolTip::hideText();
        Paste(c.text);
        EXPECT_EQ(beeps, 0) << c.text;
        EXPECT_TRUE(Unchanged()) << c.text;
        const auto hint = PasteHint(c.text);
        EXPECT_EQ(hint.has_value(), c.hinted) << c.text;
        EXPECT_EQ(QToolTip::isVisible(), c.hinted) << c.text;
        if (c.hinted) {
            EXPECT_EQ(QToolTip::text(), Q(*hint));
        }
    }
    // The next action takes the hint away.
    Paste("translate x");
    ASSERT_TRUE(QToolTip::isVisible());
    Click("Reset");
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
}  // namespace kestrane
