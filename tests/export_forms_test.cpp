/*
 * Writes known matrices through the table of export forms and checks the text against pinned
 * strings, then against the numbers themselves. The parameterised tests take one FormCase at a
 * time: Write finds the form by name and prints a matrix, NumbersIn pulls the doubles back out,
 * and the case's transposed flag says which element each number should be. The plain tests walk
 * the whole table for its names, order, conventions and axes, and send matrices through a form's
 * own axes, writer and reader and back. Comparisons are on bits where the value is not zero,
 * because a tool must receive the same doubles that the program holds.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <numbers>
#include <string>
#include <vector>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "matrix_helpers.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

using testing::Bits;

using testing::QuarterTurnAboutZ;

// Its translation is 5.5, -6.25, 7.125 in the last row, so a writer that mixes up rows and columns
// moves these numbers to the wrong places in the text.
Matrix GeneralWithTranslation() { return testing::General(); }

// An unknown name gives a readable text instead of a null dereference, so a failed comparison
// shows which form is missing.
std::string Write(const char* name, const Matrix& m) {
    const ExportForm* form = FindExportForm(name);
    return form ? form->write(m) : "(no form " + std::string(name) + ")";
}

// One form with the two texts it must produce, character for character, for the quarter turn and
// for the general matrix.
struct FormCase {
    const char* name;
    bool transposed;  // the tool's column-vector matrix, Mᵀ, rather than M itself
    const char* quarterTurn;
    const char* general;
};

// The flag follows from where the translation lands. In the general matrix 5.5 ends the first row
// of the numpy text, so that text is transposed; in css and gltf it is the thirteenth number,
// which is M read row by row. The quarter turn keeps cosine's 6.123233995736766e-17, since a
// writer that tidied it to 0 would lose the double. The forms statements and gltf-trs have no case
// here, because they do not write sixteen plain elements.
const FormCase kCases[] = {
    {"rows", false, "6.123233995736766e-17 1 0 0\n-1 6.123233995736766e-17 0 0\n0 0 1 0\n0 0 0 1",
     "0.31 -1.7 2.05 0\n4.4 0.123 -0.9 0\n-2.6 3.3 0.77 0\n5.5 -6.25 7.125 1"},
    {"numpy", true,
     "numpy.array([[6.123233995736766e-17, -1, 0, 0], [1, 6.123233995736766e-17, 0, 0], [0, 0, 1, 0], [0, 0, 0, "
     "1]], dtype=float)",
     "numpy.array([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]], "
     "dtype=float)"},
    {"openscad", true,
     "multmatrix([[6.123233995736766e-17, -1, 0, 0], [1, 6.123233995736766e-17, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])",
     "multmatrix([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]])"},
    {"blender", true,
     "mathutils.Matrix(((6.123233995736766e-17, -1, 0, 0), (1, 6.123233995736766e-17, 0, 0), (0, 0, 1, 0), (0, 0, "
     "0, 1)))",
     "mathutils.Matrix(((0.31, 4.4, -2.6, 5.5), (-1.7, 0.123, 3.3, -6.25), (2.05, -0.9, 0.77, 7.125), (0, 0, 0, "
     "1)))"},
    {"threejs", true,
     "new THREE.Matrix4().set(6.123233995736766e-17, -1, 0, 0, 1, 6.123233995736766e-17, 0, 0, 0, 0, 1, 0, 0, 0, 0, "
     "1)",
     "new THREE.Matrix4().set(0.31, 4.4, -2.6, 5.5, -1.7, 0.123, 3.3, -6.25, 2.05, -0.9, 0.77, 7.125, 0, 0, 0, 1)"},
    {"css", false, "matrix3d(6.123233995736766e-17, 1, 0, 0, -1, 6.123233995736766e-17, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)",
     "matrix3d(0.31, -1.7, 2.05, 0, 4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, 7.125, 1)"},
    {"gltf", false,
     "\"matrix\": [6.123233995736766e-17, 1, 0, 0, -1, 6.123233995736766e-17, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]",
     "\"matrix\": [0.31, -1.7, 2.05, 0, 4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, 7.125, 1]"},
};

class ExportFormTable : public ::testing::TestWithParam<FormCase> {};

TEST_P(ExportFormTable, WritesTheToolsText) {
    EXPECT_EQ(Write(GetParam().name, QuarterTurnAboutZ()), GetParam().quarterTurn);
    EXPECT_EQ(Write(GetParam().name, GeneralWithTranslation()), GetParam().general);
}

// The numbers of a text in order, each read with from_chars; names such as "matrix3d" or
// "Matrix4" are passed over whole.
std::vector<double> NumbersIn(const std::string& text) {
    // Numbers are found by their first character, a digit or a minus. A name has to be consumed
    // whole, or the 4 of "Matrix4" would count as a seventeenth number. An exponent's e is no
    // danger, as from_chars takes it along with its number.
    std::vector<double> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // The cast is needed because std::isalpha and std::isdigit are undefined for a negative
        // char.
        const auto c = static_cast<unsigned char>(*p);
        if (std::isalpha(c) || c == '_') {
            while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
        } else if (std::isdigit(c) || c == '-') {
            double x = 0;
            const auto read = std::from_chars(p, end, x);
            // A number that cannot be read empties the result, so the caller's check for sixteen
            // numbers fails rather than comparing shifted elements.
            if (read.ec != std::errc()) return {};
            numbers.push_back(x);
            p = read.ptr;
        } else {
            ++p;
        }
    }
    return numbers;
}

// A matrix whose numbers need every digit, exponent forms both ways and a negative zero.
Matrix Awkward() {
    // 0.1 + 0.2 takes seventeen digits, 5e-324 is the smallest subnormal and
    // -1.7976931348623157e308 the lowest finite double. The last column stays 0, 0, 0, 1, as in an
    // affine matrix of row vectors.
    return {{{0.1 + 0.2, -1.0 / 3, 2.5e-7, 0},
             {1e21, -0.0, 5e-324, 0},
             {-1.7976931348623157e308, 123456789.125, 1, 0},
             {-2.220446049250313e-16, 6e23, -0.0, 1}}};
}

TEST_P(ExportFormTable, NumbersReadBackAsTheSameDoubles) {
    for (const Matrix& m : {QuarterTurnAboutZ(), GeneralWithTranslation(), Awkward()}) {
        // The count is asserted before indexing, since numbers[4 * i + j] below runs up to 15.
        const std::vector<double> numbers = NumbersIn(Write(GetParam().name, m));
        ASSERT_EQ(numbers.size(), 16u) << Write(GetParam().name, m);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // In a transposed text, row i and column j hold m[j][i]: for numpy, i = 0 and j =
                // 3 is the fourth number, 5.5, which is m[3][0].
                const double want = GetParam().transposed ? m[j][i] : m[i][j];
                // -0 is written 0: compare values, and bits wherever the value is not zero.
                const double got = numbers[4 * i + j];
                EXPECT_EQ(got, want) << GetParam().name << " (" << i << ", " << j << ")";
                // EXPECT_EQ takes -0 and 0 as equal, so the sign of a zero shows only in its bits;
                // here it must be the positive one.
                if (want != 0)
                    EXPECT_EQ(Bits(got), Bits(want)) << GetParam().name;
                else
                    EXPECT_EQ(Bits(got), Bits(0.0)) << GetParam().name << ": -0 is written 0";
            }
    }
}

// The form's name becomes the test's suffix, which GoogleTest limits to letters, digits and
// underscores; a form with a hyphen in its name would need another suffix.
INSTANTIATE_TEST_SUITE_P(Forms, ExportFormTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportForms, EveryFormHasANameALabelAndAOneLineConvention) {
    std::vector<std::string> names;
    for (const ExportForm& form : ExportForms()) {
        names.push_back(form.name);
        EXPECT_NE(std::string(form.label), "");
        EXPECT_NE(std::string(form.convention), "");
        EXPECT_EQ(std::string(form.convention).find('\n'), std::string::npos) << form.name;
        // The addresses are compared, so the lookup must return the table's own entry and not a
        // copy.
        EXPECT_EQ(FindExportForm(form.name), &form);
        EXPECT_NE(form.read, nullptr) << form.name;
        EXPECT_EQ(std::string(form.recognised).find('\n'), std::string::npos) << form.name;
    }
    // The order is pinned along with the names, so a form added, removed or moved has to be
    // changed here too.
    EXPECT_EQ(names, (std::vector<std::string>{"statements", "rows", "numpy", "openscad", "blender", "threejs", "css",
                                               "gltf", "gltf-trs"}));
    // The lookup is exact: case matters, and an empty name finds nothing.
    EXPECT_EQ(FindExportForm("Numpy"), nullptr);
    EXPECT_EQ(FindExportForm(""), nullptr);
}

// Name and axes are joined in one string, so a mismatch shows which form has the wrong axes.
TEST(ExportForms, EachFormSeesTheWorldInItsToolsAxes) {
    std::vector<std::string> axes;
    for (const ExportForm& form : ExportForms()) axes.push_back(std::string(form.name) + " " + form.axes->name);
    EXPECT_EQ(axes, (std::vector<std::string>{"statements scene", "rows scene", "numpy scene", "openscad zup",
                                              "blender zup", "threejs yup", "css css", "gltf yup", "gltf-trs yup"}));
}

// Written in the tool's axes and read back from them, a matrix keeps every bit (a -0 reads
// back as 0, since the writers write it so).
TEST(ExportForms, ATextInTheToolsAxesReadsBackToTheSameDoubles) {
    for (const Matrix& m : {QuarterTurnAboutZ(), GeneralWithTranslation(), Awkward()}) {
        for (const ExportForm& form : ExportForms()) {
            const std::string name = form.name;
            if (name == "statements" || name == "gltf-trs") continue;  // within 1e-10, and no shear
            // The matrix goes from the scene's axes to the tool's, into text, and out again
            // through the form's own reader. A reader that disagreed with its writer about
            // transposition would fail on the general matrix.
            const FormReading reading = form.read(form.write(FromScene(m, *form.axes)));
            ASSERT_TRUE(reading.ok()) << name;
            const Matrix back = IntoScene(reading.matrix, *form.axes);
            // Adding 0.0 turns -0 into 0 and leaves other values as they are, so both sides are
            // compared by bits without the sign of a zero counting.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) EXPECT_EQ(Bits(back[i][j] + 0.0), Bits(m[i][j] + 0.0)) << name;
        }
    }
}

}  // namespace
}  // namespace kestrane
