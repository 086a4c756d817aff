// Paste statements: long lines broken where they read the same, so that typing stays
// quick in any text the dialog takes, and the Clock field.
#include "ui/statements_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest/QTest>
#include <cstring>
#include <string>

#include "scene/statement_line_breaks.h"
#include "scene/statement_reader.h"

namespace kestrane {
namespace {

// Expected matrices in these tests come from the reader itself, given the same statements and
// clock, so a test checks that two routes agree and not that a hand-worked matrix is right.
StatementReading Read(const std::string& text, double clock = 0) {
    ReadOptions options;
    options.clock = clock;
    return ReadStatements(text, options);
}

// Compares bytes with no tolerance: 0.0 and -0.0 count as different although == calls them equal.
// This needs a Matrix without padding bytes.
bool SameBits(const Matrix& a, const Matrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t k = 0; k < times; ++k) text += piece;
    return text;
}

// Lengths are in bytes, and either '\r' or '\n' ends a line, so CRLF only adds an empty line
// between the two. For "ab\r\ncde" the lengths are 2, 0 and 3, and the result is 3.
std::size_t LongestLine(const std::string& text) {
    std::size_t longest = 0, start = 0;
    // Runs one step past the last byte so that a final line without a line end is measured too.
    for (std::size_t k = 0; k <= text.size(); ++k)
        if (k == text.size() || text[k] == '\n' || text[k] == '\r') {
            longest = std::max(longest, k - start);
            start = k + 1;
        }
    return longest;
}

struct BreakCase {
    const char* name;
    std::string text;
    bool broken;  // whether lines are broken (not only trailing blanks dropped)
};

TEST(WithLineBreaks, BreaksLongLinesWhereTheyReadTheSame) {
    // Lines over 60 bytes broken into lines of about 12: small texts show every kind of place.
    const BreakCase cases[] = {
        {"blanks", Repeated("translate <1, 2, 3> rotate <0, 0, 90> scale 2 ", 4), true},
        {"no blanks", Repeated("translate<1,-2,3>rotate<0,0,90>", 4), true},
        {"exponents", Repeated("scale<1e-5,2.5E+3,-1e+2>scale 1.5e-1 ", 4), true},
        {"operators", Repeated("rotate 45*x+90*z-30*y ", 4), true},
        {"line comment", "translate x translate y translate z // words that stay on this line\nscale 2", true},
        {"block comment",
         "/* a b c d e f g h i j k l m n o p q r s t u v w x y z */ translate y " + Repeated("scale 2 ", 8), true},
        {"block comment across lines",
         "/* a b c d e f\n g h i j k l m n o p q r s t u v w x y z a b c d e f g h */"
         " translate y",
         true},
        {"blocks", Repeated("transform{scale 2 inverse}translate<1,1,1>", 3), true},
        {"crlf", Repeated("scale 2 translate x\r\n", 3) + Repeated("scale 2 ", 10) + "\r\nrotate 90", true},
        {"short lines untouched", Repeated("translate <1, 2, 3>\n", 20), false},
        {"trailing blanks", "scale 2" + std::string(100, ' ') + "\nrotate 45", false},
        {"an error stays an error", Repeated("scale 2 ", 10) + "frobnicate 3", true},
        {"an unclosed block", Repeated("transform { scale 2 ", 5), true},
    };
    // The limit of 60 applies to a line and not to the whole text: "short lines untouched" is 400
    // bytes in all, but its lines are 19 bytes each, so it must come back unchanged.
    for (const BreakCase& c : cases) {
        const LineBreaking breaking = WithLineBreaks(c.text, 60, 12);
        EXPECT_EQ(breaking.broken, c.broken) << c.name;
        // "trailing blanks" is left out because its text does change while broken stays false: its
        // first line is 107 bytes, and dropping the 100 blanks brings it under the limit.
        if (!c.broken && c.name != std::string("trailing blanks")) {
            EXPECT_EQ(breaking.text, c.text) << c.name;
        }
        // The bound is 60 and not the 12 aimed for, since some pieces cannot be split: the line
        // comment alone takes 31 bytes.
        EXPECT_LE(LongestLine(breaking.text), 60u) << c.name << "\n" << breaking.text;
        const StatementReading before = Read(c.text), after = Read(breaking.text);
        // Compared with the reading before, not with true, so that texts that fail to read can
        // share the table: breaking must neither mend an error nor cause one.
        EXPECT_EQ(after.ok(), before.ok()) << c.name << "\n" << breaking.text;
        EXPECT_TRUE(SameBits(after.step, before.step)) << c.name << "\n" << breaking.text;
    }
    // Comments keep their words on their lines; numbers stay whole.
    const std::string comment = "// words that stay on this line\n";
    // The indexes 4 here and 2 below pick "line comment" and "exponents" by position, so they must
    // follow any reordering of the table. A break inside the comment would turn the words after it
    // into statements.
    EXPECT_NE(WithLineBreaks(cases[4].text, 60, 12).text.find(comment), std::string::npos);
    const std::string numbers = WithLineBreaks(cases[2].text, 60, 12).text;
    for (const char* number : {"1e-5", "2.5E+3", "-1e+2", "1.5e-1"})
        EXPECT_NE(numbers.find(number), std::string::npos) << number << "\n" << numbers;
}

class StatementsDialogTest : public ::testing::Test {
  protected:
    // A failed ASSERT here returns from Open alone, and the calling test goes on. The wait matters
    // because visibility and geometry are checked only on a window that is on screen.
    void Open(const QString& clipboard) {
        dialog = std::make_unique<StatementsDialog>(clipboard, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // The lookups depend on object name and widget type together; findChild returns null when
    // either differs, and most callers use the result without a check.
    QPlainTextEdit* Field() { return dialog->findChild<QPlainTextEdit*>("StatementsField"); }
    QLineEdit* Clock() { return dialog->findChild<QLineEdit*>("ClockField"); }
    QLabel* Error() { return dialog->findChild<QLabel*>("ErrorLabel"); }
    QLabel* Note() { return dialog->findChild<QLabel*>("NoteLabel"); }
    bool OkEnabled() { return dialog->findChild<QPushButton*>("OKButton")->isEnabled(); }
    // Reads what assistive technology is given for the error label, to be compared with the text
    // shown on it.
    QString ErrorDescription() {
        return QAccessible::queryAccessibleInterface(Error())->text(QAccessible::Description);
    }

    std::unique_ptr<StatementsDialog> dialog;
};

TEST_F(StatementsDialogTest, TypingInAMebibyteOnOneLineStaysQuickAndReadsTheSame) {
    // Just under 1 MiB of statements on one line, with a comment among them.
    std::string text = "/* a turn and a move, many times over */ ";
    // A round adds 38 bytes and starts only with more than 40 left, so the text ends at least 3
    // bytes under the limit.
    while (text.size() + 40 < static_cast<std::size_t>(StatementsDialog::kLargestText))
        text += "translate <1, 2, 3> rotate <0, 0, 90> ";
    ASSERT_LE(static_cast<qsizetype>(text.size()), StatementsDialog::kLargestText);
    Open(QString::fromStdString(text));
    EXPECT_TRUE(Note()->isVisible());
    EXPECT_TRUE(Note()->text().contains("Long lines are broken")) << Note()->text().toStdString();
    qsizetype longestBlock = 0;
    // The editor lays out text block by block, so the longest block governs the cost of a
    // keystroke. length() counts the block separator too, so 200 allows 199 characters.
    for (QTextBlock block = Field()->document()->begin(); block.isValid(); block = block.next())
        longestBlock = std::max(longestBlock, static_cast<qsizetype>(block.length()));
    EXPECT_LE(longestBlock, 200);
    EXPECT_TRUE(OkEnabled());
    // The expected step is read from the unbroken text, which shows that the line breaks in the
    // field did not alter the meaning.
    EXPECT_TRUE(SameBits(dialog->step(), Read(text).step));

    // Typed at the end: each keystroke is laid out and answered; the text reads once
    // typing pauses, or when OK asks for it.
    Field()->moveCursor(QTextCursor::End);
    QElapsedTimer timer;
    qint64 slowest = 0;
    for (QChar typed : QStringLiteral(" scale 3")) {
        timer.start();
        QTest::keyClicks(Field(), QString(typed));
        // Runs the pending layout and paint work inside the timed span; without it the time would
        // cover little more than the key event.
        QApplication::processEvents();
        // Keeps the worst keystroke, not the average. The figure is recorded as a test property
        // and no limit is asserted on it.
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    ::testing::Test::RecordProperty("slowest_keystroke_us", static_cast<int>(slowest / 1000));
    EXPECT_FALSE(OkEnabled());  // the reading waits for a pause
    // qWaitFor keeps the event loop running and returns as soon as OK is enabled; 5000 ms is only
    // the upper bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return OkEnabled(); }, 5000));
    EXPECT_TRUE(SameBits(dialog->step(), Read(text + " scale 3").step));

    QTest::keyClicks(Field(), " frobnicate");
    // Forces the reading at once. OK is also disabled while a reading is pending, so the error
    // text is checked as well.
    dialog->ReadPendingText();
    EXPECT_FALSE(OkEnabled());
    EXPECT_FALSE(Error()->text().isEmpty());
}

struct ClockCase {
    const char* typed;
    bool reads;
    // Used only when reads is true; the zeros in the failing rows are fillers.
    double clock;
};

TEST_F(StatementsDialogTest, ClockStartsAtZeroAndFeedsTheStatements) {
    Open(QStringLiteral("rotate 360*clock*z translate clock*x"));
    ASSERT_NE(Clock(), nullptr);
    EXPECT_EQ(Clock()->text(), "0");
    // At clock 0 both the turn and the move come to nothing, and the match is bitwise, so even a
    // -0.0 entry would fail.
    EXPECT_TRUE(SameBits(dialog->step(), kIdentity));
    EXPECT_TRUE(ErrorDescription().isEmpty());
    // A row of its own above the statements, before them in the tab order: Tab from the
    // statements still goes to OK.
    EXPECT_LT(Clock()->geometry().bottom(), Field()->y());
    // Keyboard focus is reported only for the active window, so the tab order checks have to wait
    // for activation.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    Field()->setFocus();
    QTest::keyClick(Field(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton*>("OKButton"));
    // The first Backtab goes from OK back to the statements and the second from there to the
    // clock; the focus widget is fetched anew for each press.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Clock());

    const ClockCase cases[] = {
        {"0.25", true, 0.25}, {" 1.5 ", true, 1.5}, {"-2", true, -2},  {"+3", true, 3},
        {"1e-3", true, 1e-3}, {"7.", true, 7},      {"", false, 0},    {"abc", false, 0},
        {"1,5", false, 0},    {"inf", false, 0},    {"nan", false, 0}, {"1e999", false, 0},
        {"0x10", false, 0},   {"1 2", false, 0},    {"--1", false, 0}, {"1e", false, 0},
    };
    // The rows run in one dialog, so each must replace what the row before left in the field.
    for (const ClockCase& c : cases) {
        Clock()->selectAll();
        // Typing an empty string sends no key and would leave the selected "7." of the previous
        // row, which reads; Delete really empties the field.
        if (*c.typed)
            QTest::keyClicks(Clock(), QString::fromUtf8(c.typed));
        else
            QTest::keyClick(Clock(), Qt::Key_Delete);
        EXPECT_EQ(OkEnabled(), c.reads) << c.typed;
        if (c.reads) {
            EXPECT_TRUE(Error()->text().isEmpty()) << c.typed;
            // With 0.25, for example, the statements amount to a turn of 90 about z and then a
            // move of 0.25 along x.
            EXPECT_TRUE(SameBits(dialog->step(), Read("rotate 360*clock*z translate clock*x", c.clock).step))
                << c.typed;
        } else {
            EXPECT_TRUE(Error()->text().startsWith("Clock: ")) << c.typed << " " << Error()->text().toStdString();
            // After a clock that does not read, the step is the identity and not the one from the
            // last good value.
            EXPECT_TRUE(SameBits(dialog->step(), kIdentity)) << c.typed;
        }
        EXPECT_EQ(ErrorDescription(), Error()->text()) << c.typed;
    }
    // A statement error while the clock reads, shown and described alike.
    Clock()->setText("0.5");
    // The clock is set to 0.5 first because the table left "1e" in it. The text is 12 characters
    // long, so column 13 is the place just past its end.
    Field()->setPlainText("rotate <1, 2");
    EXPECT_TRUE(Error()->text().startsWith("1:13: ")) << Error()->text().toStdString();
    EXPECT_EQ(ErrorDescription(), Error()->text());
}

// A matrix of determinant 0 reads, OK composes it as it stands, and a line under the text
// says that the ray tracer renders it with its translation alone; the line goes with it.
TEST_F(StatementsDialogTest, SaysUnderTheTextWhatTheRayTracerRendersOtherwise) {
    // The third row of the linear part is all zero, which makes the determinant 0, and 5,6,7 is
    // the translation. The matrix opens the second line, hence the 2:1 in the note.
    Open(QStringLiteral("scale 2\nmatrix <1,0,0, 0,1,0, 0,0,0, 5,6,7>"));
    QLabel* note = dialog->findChild<QLabel*>("RenderNoteLabel");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(),
              "Note: 2:1: 'matrix' has a linear part of determinant 0: the ray tracer renders it with its "
              "translation alone");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note)->text(QAccessible::Description), note->text());
    EXPECT_GT(note->y(), Field()->geometry().bottom());
    EXPECT_TRUE(OkEnabled());
    EXPECT_TRUE(SameBits(dialog->step(), Read("scale 2 matrix <1,0,0, 0,1,0, 0,0,0, 5,6,7>").step));
    EXPECT_TRUE(Error()->text().isEmpty());

    Field()->setPlainText("matrix <1,0,0, 0,1,0, 0,0,2, 5,6,7>");
    // The last diagonal entry is now 2, so the determinant is 1*1*2 = 2 and the note has nothing
    // to report.
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(note->text().isEmpty());
    // A text that does not read has its error, and no note.
    Field()->setPlainText("matrix <1,0,0, 0,1,0, 0,0,0, 5,6,7> scale 0");
    // The determinant 0 matrix is back in the text, yet the failing "scale 0" after it is enough
    // to keep the note hidden.
    EXPECT_FALSE(note->isVisible());
    EXPECT_FALSE(Error()->text().isEmpty());
}

}  // namespace
}  // namespace kestrane
