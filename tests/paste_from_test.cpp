// The context menu's Paste from: each form another tool prints, read from the clipboard
// as one undo level; and the hint Paste gives for a text another command reads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "commands/paste_hint.h"
#include "form1_fixture.h"
#include "matrix_helpers.h"
#include "skip_reason.h"
#include "text/form_table.h"
#include "text/stod.h"
#include "ui/application.h"
#include "ui/history_window.h"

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
    want << "PasteFrom_auto"
         << "ConvertFromToolAxesAction";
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
    // A matrix text of eleven elements: silent, unchanged, and the hint says what is wrong.
    QToolTip::hideText();
    Paste("matrix <1,0,0, 0,1,0, 0,0,1, 0,0>");
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(Unchanged());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "a matrix text has twelve elements; this one has 11");
    // The next action takes the hint away.
    Paste("translate x");
    ASSERT_TRUE(QToolTip::isVisible());
    Click("Reset");
    EXPECT_FALSE(QToolTip::isVisible());
}

// Thirteen elements: Paste composes what it reads, the twelfth from the last two ("12,13"
// has the digits of 1213), exactly as before; the hint beside it says so.
TEST_F(PasteFromTest, PasteOfThirteenElementsComposesAsBeforeAndTheHintNamesTheNearMiss) {
    QToolTip::hideText();
    Paste("matrix <1,0,0, 0,1,0, 0,0,1, 0,0,12,13>");
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(form->state().UndoOff, before.UndoOff + 1);
    EXPECT_EQ(Current()[3][2], 1213);
    EXPECT_EQ(Grid(12), " 1213");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "a matrix text has twelve elements; this one has 13, so Paste ran the last 2 into one");
    // Twelve elements, no hint.
    QToolTip::hideText();
    Paste("matrix <1,0,0, 0,1,0, 0,0,1, 0,0,12>");
    EXPECT_FALSE(QToolTip::isVisible());
}

// Any form says which form it read, where Paste's hint shows; a form named in the menu
// needs no such note.
TEST_F(PasteFromTest, AnyFormSaysWhichFormItRead) {
    struct Case {
        const char* entry;
        const char* text;
        const char* note;  // nullptr: none
    };
    const Case cases[] = {
        {"PasteFrom_auto", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])", "Read as NumPy"},
        {"PasteFrom_auto", "<Matrix 4x4 (1, 0, 0, 0)\n (0, 1, 0, 0)\n (0, 0, 1, 0)\n (0, 0, 0, 1)>", "Read as Blender"},
        {"PasteFrom_auto", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)", "Read as CSS"},
        {"PasteFrom_numpy", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])", nullptr},
    };
    for (const Case& c : cases) {
        // A press anywhere takes a tooltip away at once, as for a user.
        QTest::mouseClick(form.get(), Qt::LeftButton, {}, QPoint(125, 112));
        ASSERT_FALSE(QToolTip::isVisible());
        PasteFrom(c.entry, c.text);
        EXPECT_EQ(QToolTip::isVisible(), c.note != nullptr) << c.text;
        if (c.note) {
            EXPECT_EQ(QToolTip::text(), c.note);
        }
    }
    EXPECT_EQ(beeps, 0);
}

// Past the most the window reads, nothing is read: Paste stays silent and changes nothing,
// with the hint saying why; Paste from refuses with the reason. At the most, it is read.
TEST_F(PasteFromTest, TextsPastTheMostTheWindowReadsAreNotRead) {
    const std::string matrix = "matrix <1,0,0,0,1,0,0,0,1,7,8,9>";
    const auto padded = [](std::string text, std::size_t size) { return text.append(size - text.size(), ' '); };
    QToolTip::hideText();
    Paste(padded(matrix, kLargestClipboardText + 1).c_str());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(Unchanged());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(kTooLargeHint));

    const std::string json = "{\"elements\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1]}";
    for (const char* entry : {"PasteFrom_threejs", "PasteFrom_auto"}) {
        PasteFrom(entry, padded(json, kLargestClipboardText + 1));
        EXPECT_TRUE(Unchanged()) << entry;
        QMessageBox* message = Refusal();
        ASSERT_NE(message, nullptr) << entry;
        EXPECT_EQ(message->text(), "The clipboard's text is too large to read.");
        EXPECT_EQ(message->informativeText(), "Paste from reads at most 1 MiB of text.");
        message->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(beeps, 2);

    Paste(padded(matrix, kLargestClipboardText).c_str());
    EXPECT_EQ(Grid(10), " 7");
    PasteFrom("PasteFrom_auto",
              padded("{\"elements\": [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1]}", kLargestClipboardText));
    EXPECT_EQ(Grid(1), " 2");
}

// The address space this process has mapped now.
rlim_t MappedBytes() {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Under a memory limit 64 MiB above what the window has mapped, with a 40 MB JSON text on the
// clipboard (the readers once took 74 times that): Paste and Paste from ▸ Any form change
// nothing and end the program neither.
TEST_F(PasteFromTest, ALargeClipboardUnderAMemoryLimitChangesNothing) {
    if (testing::kAddressSanitizer)
        KESTRANE_SKIP("AddressSanitizer reserves more address space than a memory limit allows");
    std::string json = "{\"elements\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1], \"other\": [0";
    while (json.size() < 40000000) json += ",0";
    json += "]}";
    QApplication::clipboard()->setText(Q(json));
    json = std::string();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    const rlimit before = limit;
    limit.rlim_cur = std::min(limit.rlim_max, MappedBytes() + (rlim_t{64} << 20));
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    QTest::keyClick(Child("Matrix"), Qt::Key_V, Qt::ControlModifier);
    const bool hinted = QToolTip::isVisible() && QToolTip::text() == QString::fromUtf8(kTooLargeHint);
    QTest::keyClick(Child("Matrix"), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QMessageBox* message = Refusal();
    const bool refused = message != nullptr && message->text() == "The clipboard's text is too large to read.";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_TRUE(hinted);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(beeps, 1);
    QApplication::clipboard()->clear();
}

// An event whose handling runs out of memory ends with the beep, not with the program.
TEST(Application, AnEventThatRunsOutOfMemoryBeepsInsteadOfEnding) {
    auto* app = dynamic_cast<Application*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    int beeps = 0;
    app->setOutOfMemory([&] { ++beeps; });
    bool after = false;
    QTimer::singleShot(0, [] { throw std::bad_alloc(); });
    QTimer::singleShot(0, [] { std::string().reserve(std::string().max_size() + 1); });
    QTimer::singleShot(0, [&] { after = true; });
    QTest::qWait(50);
    app->setOutOfMemory([] { QApplication::beep(); });
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(after);
}

// The precision of a pasted text goes with the level the paste made: Copy as ▸ Statements,
// Copy as statements and the level's History row write within it; a later level does not.
TEST_F(PasteFromTest, APastedTextsPrecisionBelongsToItsLevel) {
    const auto copied = [&](const char* entry) {
        QApplication::clipboard()->clear();
        Entry(QString::fromUtf8(entry))->trigger();
        return QApplication::clipboard()->text();
    };
    const QString turn = QStringLiteral("rotate <0, 0, 45> translate <1, 2, 3>");
    Paste("matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 1, 2, 3>");
    EXPECT_EQ(form->state().CurrentMatrix[0][0], StoD("0.707107")) << "Paste reads as it always did";
    EXPECT_EQ(copied("CopyAs_statements"), turn);
    EXPECT_EQ(copied("CopyStatementsAction"), turn);
    EXPECT_EQ(HistoryRowOf(form->state(), form->history(), form->state().UndoOff).text, turn + " // Paste");

    Click("Fix");  // a level the paste did not make
    Click("Undo");
    EXPECT_EQ(copied("CopyAs_statements"), turn) << "Undo brings the level back, and its precision";
    Click("Redo");
    EXPECT_NE(copied("CopyAs_statements"), turn);

    PasteFrom("PasteFrom_blender",
              "<Matrix 4x4 (0.8660, -0.5000, 0.0000, 1.0000)\n (0.5000, 0.8660, 0.0000, 2.0000)\n"
              " (0.0000, 0.0000, 1.0000, 3.0000)\n (0.0000, 0.0000, 0.0000, 1.0000)>");
    const QString blender = QStringLiteral("rotate <0, 0, 30> translate <1, 2, 3>");
    EXPECT_EQ(copied("CopyAs_statements"), blender);
    EXPECT_EQ(HistoryRowOf(form->state(), form->history(), form->state().UndoOff).text,
              blender + " // Paste from blender");
}

}  // namespace
}  // namespace kestrane
