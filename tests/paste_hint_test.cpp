#include "commands/paste_hint.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "commands/protocol.h"
#include "matrix_helpers.h"

namespace kestrane {
namespace {

TEST(PasteHint, NamesTheCommandThatReadsTheText) {
    struct Case {
        const char* text;
        const char* hint;  // nullptr: none
    };
    const Case cases[] = {
        {"scale 2 rotate <0, 0, 90>", "These are scene statements: Paste statements… (Ctrl+Shift+V)"},
        {"// a comment, then\ntransform { translate x inverse }",
         "These are scene statements: Paste statements… (Ctrl+Shift+V)"},
        {"array([[1., 0., 0., 0.], [0., 1., 0., 0.], [0., 0., 1., 0.], [0., 0., 0., 1.]])",
         "This is a matrix in the NumPy form: Paste from ▸ NumPy, or Any form (Ctrl+Alt+Shift+V)"},
        {"{\"translation\": [1, 2, 3]}",
         "This is a matrix in the glTF form: Paste from ▸ glTF, or Any form (Ctrl+Alt+Shift+V)"},
        {"[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]", nullptr},  // ambiguous: no single command
        {"np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 2]])", nullptr},  // a projection
        // a near miss: a matrix text of more or fewer than twelve elements
        {"matrix <1,0,0, 0,1,0, 0,0,1, 0,0>", "a matrix text has twelve elements; this one has 11"},
        {"matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0", "a matrix text has twelve elements; this one has 11"},
        {"matrix <>", "a matrix text has twelve elements; this one has 1"},
        {"matrix<1,0,0>", "a matrix text has twelve elements; this one has 3"},
        {"matrix <1,0,0, 0,1,0, 0,0,1, 0,0,0, 5>",
         "a matrix text has twelve elements; this one has 13, so Paste ran the last 2 into one"},
        {"matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0", nullptr},  // twelve, without ">": no near miss
        {"Matrix <1,0,0, 0,1,0, 0,0,1, 0,0>", nullptr},            // not Paste's "matrix"
        {"matrix 1,0,0, 0,1,0, 0,0,1, 0,0", nullptr},              // no "<"
        {"hello world", nullptr},
        {"", nullptr},
        {" \n\t", nullptr},
    };
    for (const Case& c : cases) {
        const auto hint = PasteHint(c.text);
        EXPECT_EQ(hint.value_or("(none)"), c.hint ? c.hint : "(none)") << c.text;
    }
}

// Once Paste has taken a text, only more than twelve elements are a near miss: the last
// ones ran into the twelfth.
TEST(NearMissHint, AfterPasteTookTheTextNamesOnlyElementsRunTogether) {
    EXPECT_EQ(NearMissHint("matrix <1,0,0, 0,1,0, 0,0,1, 0,0,0, 5>", true).value_or("(none)"),
              "a matrix text has twelve elements; this one has 13, so Paste ran the last 2 into one");
    EXPECT_EQ(NearMissHint("matrix <1,2,3,4,5,6,7,8,9,10,11,12,13,14>", true).value_or("(none)"),
              "a matrix text has twelve elements; this one has 14, so Paste ran the last 3 into one");
    // a ">" inside the first eleven is skipped by Paste: no count to trust
    EXPECT_FALSE(NearMissHint("matrix <1>,0,0, 0,1,0, 0,0,1, 0,0,0>", true));
    EXPECT_FALSE(NearMissHint("matrix <1,0,0, 0,1,0, 0,0,1, 0,0,0>", true));
}

// Past the most the window reads, the hint says so and reads nothing: the readers once held
// 74 times such a text.
TEST(PasteHint, SaysATextPastTheMostTheWindowReadsIsTooLarge) {
    std::string text = "scale 2";
    text.resize(kLargestClipboardText, ' ');
    EXPECT_EQ(PasteHint(text).value_or("(none)"), "These are scene statements: Paste statements… (Ctrl+Shift+V)");
    text += ' ';
    EXPECT_EQ(PasteHint(text).value_or("(none)"),
              "The clipboard holds more than 1 MiB of text: too large for Paste, Paste from and Paste statements");
}

TEST(PasteFromForm, ReplacesTheMatrixAsOneLevelOrRefusesANonFiniteOne) {
    State s = testing::WithCurrent(kIdentity);
    StepHistory h;
    const Matrix m = testing::General();
    ASSERT_TRUE(PasteFromForm(s, h, "numpy", m));
    EXPECT_EQ(s.CurrentMatrix, m);
    EXPECT_EQ(s.UndoOff, 1);
    Matrix huge = m;
    huge[3][0] = std::numeric_limits<double>::infinity();
    const State kept = s;
    EXPECT_FALSE(PasteFromForm(s, h, "numpy", huge));
    EXPECT_EQ(s.CurrentMatrix, kept.CurrentMatrix);
    EXPECT_EQ(s.UndoOff, kept.UndoOff);
    EXPECT_EQ(s.UndoBuffer, kept.UndoBuffer);
}

}  // namespace
}  // namespace kestrane
