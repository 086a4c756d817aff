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
        {"hello world", nullptr},
        {"", nullptr},
        {" \n\t", nullptr},
    };
    for (const Case& c : cases) {
        const auto hint = PasteHint(c.text);
        EXPECT_EQ(hint.value_or("(none)"), c.hint ? c.hint : "(none)") << c.text;
    }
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
