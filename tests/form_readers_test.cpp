/*
 * Checks the text form readers and writers from both ends: fixed tables pair a form's name and a
 * text with the matrix or the exact error expected, and random matrices go through each form's
 * writer and back through its reader. Read looks a form up by name, while ReadAnyForm picks one
 * from the text itself, and several tests hold the two to the same result. Describe flattens a
 * reading into one string and ExpectSameMatrix compares doubles by their bits, so the tests share
 * one notion of equality. Matrices are stored for row vectors, with the translation in the last
 * row, so texts from column-vector tools must come out transposed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "matrix_helpers.h"
#include "scene/statement_reader.h"
#include "text/form_table.h"
#include "text/gltf_trs.h"

namespace kestrane {
namespace {

using testing::Bits;

// The general test matrix; the column-vector tools print its transpose:
//   [[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]]
const Matrix kGeneral = testing::General();

// Looks the form up in the export table and runs its reader. An unknown name comes back as a
// failed reading with an error at 0:0 instead of a null dereference, so a misspelt name in a table
// shows up as "no form ..." in the failure message.
FormReading Read(const char* name, std::string_view text) {
    const ExportForm* form = FindExportForm(name);
    if (form == nullptr) {
        FormReading none;
        none.error = TextError{{0, 0}, std::string("no form ") + name};
        return none;
    }
    return form->read(text);
}

// Gives "read" for a success and the whole "LINE:COLUMN: message" otherwise, so that one string
// comparison covers the outcome, the place and the wording. ok() is asked first because the error
// is dereferenced only when there is one.
std::string Describe(const FormReading& reading) { return reading.ok() ? "read" : ErrorText(*reading.error); }

// Bit for bit, but -0 and 0 alike: every writer writes -0 as 0.
void ExpectSameMatrix(const Matrix& got, const Matrix& want, const std::string& context) {
    // Adding 0.0 turns -0 into +0 and leaves the bits of other finite numbers alone, so what
    // follows is an exact comparison with no tolerance. EXPECT rather than ASSERT lets one failure
    // list all the elements that differ.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Bits(got[i][j] + 0.0), Bits(want[i][j] + 0.0)) << context << " (" << i << ", " << j << ")";
}

// One text and the name of the form whose reader must take it; the matrix wanted is always
// kGeneral, so the entry holds none.
struct Spelling {
    const char* form;
    const char* text;
};

// What each tool prints of the general matrix (NumPy, OpenSCAD and three.js output taken
// from the tools themselves), and what Kestrane writes.
const Spelling kGeneralSpellings[] = {
    {"rows", "0.31 -1.7 2.05 0\n4.4 0.123 -0.9 0\n-2.6 3.3 0.77 0\n5.5 -6.25 7.125 1"},
    {"rows", "  0.31 -1.7 2.05 0 4.4 0.123 -0.9 0 -2.6 3.3 0.77 0 5.5 -6.25 7.125 1\n"},
    {"numpy",
     "numpy.array([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]], "
     "dtype=float)"},
    {"numpy", "np.array([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]])"},
    {"numpy",
     "array([[ 0.31 ,  4.4  , -2.6  ,  5.5  ],\n       [-1.7  ,  0.123,  3.3  , -6.25 ],\n"
     "       [ 2.05 , -0.9  ,  0.77 ,  7.125],\n       [ 0.   ,  0.   ,  0.   ,  1.   ]])"},
    {"numpy",
     "array([[ 0.31 ,  4.4  , -2.6  ,  5.5  ],\n       [-1.7  ,  0.123,  3.3  , -6.25 ],\n"
     "       [ 2.05 , -0.9  ,  0.77 ,  7.125],\n       [ 0.   ,  0.   ,  0.   ,  1.   ]], dtype=float32)"},
    {"numpy",
     "[[ 0.31   4.4   -2.6    5.5  ]\n [-1.7    0.123  3.3   -6.25 ]\n [ 2.05  -0.9    0.77   7.125]\n"
     " [ 0.     0.     0.     1.   ]]"},
    {"numpy", "[[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0.0, 0.0, 0.0, 1.0]]"},
    {"numpy",
     "[[3.1e-01, 4.4e+00, -2.6e+00, 5.5e+00], [-1.7, 0.123, 3.3, -6.25], [2.05, -.9, .77, 7.125e0], "
     "[-0., 0., 0.0e+00, 1.]]"},
    {"openscad",
     "multmatrix([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]])"},
    {"openscad",
     "multmatrix([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]]) "
     "cube(1);"},
    {"openscad",
     "multmatrix([[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]]);"},
    {"openscad", "ECHO: [[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]]"},
    {"openscad",
     "ECHO: m = [[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]]"},
    {"openscad", "[[0.31, 4.4, -2.6, 5.5], [-1.7, 0.123, 3.3, -6.25], [2.05, -0.9, 0.77, 7.125], [0, 0, 0, 1]]"},
    {"blender",
     "mathutils.Matrix(((0.31, 4.4, -2.6, 5.5), (-1.7, 0.123, 3.3, -6.25), (2.05, -0.9, 0.77, 7.125), (0, 0, 0, 1)))"},
    {"blender",
     "Matrix(((0.31, 4.4, -2.6, 5.5),\n        (-1.7, 0.123, 3.3, -6.25),\n        (2.05, -0.9, 0.77, 7.125),\n"
     "        (0.0, 0.0, 0.0, 1.0)))"},
    {"threejs",
     "new THREE.Matrix4().set(0.31, 4.4, -2.6, 5.5, -1.7, 0.123, 3.3, -6.25, 2.05, -0.9, 0.77, 7.125, 0, 0, 0, 1)"},
    {"threejs", "[0.31,-1.7,2.05,0,4.4,0.123,-0.9,0,-2.6,3.3,0.77,0,5.5,-6.25,7.125,1]"},
    {"threejs", "{\"elements\":[0.31,-1.7,2.05,0,4.4,0.123,-0.9,0,-2.6,3.3,0.77,0,5.5,-6.25,7.125,1]}"},
    {"threejs",
     "{\"metadata\":{\"version\":4.7,\"type\":\"Object\",\"generator\":\"Object3D.toJSON\"},\"object\":{\"uuid\":"
     "\"a\",\"type\":\"Object3D\",\"layers\":1,\"matrix\":[0.31,-1.7,2.05,0,4.4,0.123,-0.9,0,-2.6,3.3,0.77,0,5.5,-6."
     "25,7.125,1],\"up\":[0,1,0]}}"},
    {"css", "matrix3d(0.31, -1.7, 2.05, 0, 4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, 7.125, 1)"},
    {"css", "transform: matrix3d(0.31, -1.7, 2.05, 0, 4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, 7.125, 1);"},
    {"gltf", "\"matrix\": [0.31, -1.7, 2.05, 0, 4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, 7.125, 1]"},
    {"gltf",
     "{\"mesh\": 0, \"matrix\": [0.31, -1.7, 2.05, 0, 4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, "
     "7.125, 1]}"},
    {"gltf",
     "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"name\": \"root\"}, {\"matrix\": [0.31, -1.7, 2.05, 0, "
     "4.4, 0.123, -0.9, 0, -2.6, 3.3, 0.77, 0, 5.5, -6.25, 7.125, 1]}]}"},
};

// One matrix has to come out of texts in different orders. The nested NumPy lists have 5.5 at row
// 1, column 4, and it must land in matrix[3][0]; three.js's "elements" array already runs in
// storage order (0.31, -1.7, 2.05, 0, ...), while the arguments of Matrix4().set run row by row of
// the transpose (0.31, 4.4, -2.6, 5.5, ...). A reader that mixed these up would still succeed, but
// with a transposed matrix, which the asymmetric kGeneral exposes.
TEST(FormReaders, ReadEveryPrintedSpelling) {
    for (const Spelling& spelling : kGeneralSpellings) {
        const FormReading reading = Read(spelling.form, spelling.text);
        // ASSERT, since the matrix of a failed reading says nothing; the first text that does not
        // read ends the test.
        ASSERT_TRUE(reading.ok()) << spelling.form << ": " << spelling.text << "\n" << Describe(reading);
        ExpectSameMatrix(reading.matrix, kGeneral, spelling.text);
    }
}

// Texts of matrices other than the general one: rounded prints, the plane's CSS matrix, the
// glTF node's translation, rotation and scale.
struct Reading {
    const char* form;
    const char* text;
    // In storage layout, not as the tool prints it: rows are the images of the axes and the fourth
    // row is the translation.
    Matrix want;
};

// A quarter turn about z followed by a move by (1, 2, 3): x goes to (0, 1, 0) and y to (-1, 0, 0).
// The Blender and NumPy texts below print the transpose, whose first row is 0 -1 0 1.
const Matrix kQuarterTurnRounded = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};

// Each entry pins a rule of its reader. CSS matrix(0, 1, -1, 0, 1, 2) fills the x and y parts of
// rows 1, 2 and 4, and z stays as it is. The quaternion [0, 0, 1, 0] is a half turn about z, hence
// the two -1 on the diagonal. The length 1.0000005 is off by 5e-7, so it is normalised instead of
// refused. 1e-400 is too small for a double and reads as 0, whereas a number too large is an
// error.
const Reading kOtherReadings[] = {
    {"blender",
     "<Matrix 4x4 (0.0000, -1.0000, 0.0000, 1.0000)\n            (1.0000,  0.0000, 0.0000, 2.0000)\n"
     "            (0.0000,  0.0000, 1.0000, 3.0000)\n            (0.0000,  0.0000, 0.0000, 1.0000)>",
     kQuarterTurnRounded},
    {"numpy", "[[0 -1 0 1]\n [1 0 0 2]\n [0 0 1 3]\n [0 0 0 1]]", kQuarterTurnRounded},
    {"css", "matrix(0, 1, -1, 0, 1, 2)", {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 0, 1}}}},
    {"css", "none", kIdentity},
    {"gltf",
     "\"translation\": [1, 2, 3], \"rotation\": [0, 0, 1, 0]",
     {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}}},
    {"gltf", "{\"scale\": [2, -1, 0.5]}", {{{2, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}}}},
    // Within 1e-6 of unit length: normalised.
    {"gltf", "{\"rotation\": [0, 0, 0, 1.0000005]}", kIdentity},
    {"gltf", "{\"nodes\": [{\"mesh\": 0}]}", kIdentity},
    // a member no form reads may be named twice
    {"threejs",
     "{\"elements\": [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1], \"uuid\": \"a\", \"uuid\": \"b\"}",
     {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}}},
    {"rows", "1e-400 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", {{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
};

// The same check as for the general matrix, but each entry brings its own expected matrix. The
// comparison is exact even for the rounded prints, because the expected values are what the
// printed digits say, not what the tool held before rounding.
TEST(FormReaders, ReadRoundedPrintsAndNodeTransforms) {
    for (const Reading& r : kOtherReadings) {
        const FormReading reading = Read(r.form, r.text);
        ASSERT_TRUE(reading.ok()) << r.text << "\n" << Describe(reading);
        ExpectSameMatrix(reading.matrix, r.want, r.text);
    }
}

// A text that must fail, with the form it is read as. The error is compared in full, so a change
// to a message or to how columns are counted has to be made here too.
struct Refusal {
    const char* form;
    const char* text;
    const char* error;  // the whole "LINE:COLUMN: message"
};

// Lines and columns count from 1. A missing item is mostly reported where the text stops: 15
// one-digit numbers and 14 blanks take 29 columns, so the place is 1:30. A bad value is reported
// where it starts: in the rows text with 0.5, eleven numbers of two columns each come first, so
// the twelfth is at column 23, and twelve is row 3, column 4. The forms with a flat list of 16
// name the number's position instead of a row and column.
const Refusal kRefusals[] = {
    {"rows", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0", "1:30: expected 16 numbers, found 15"},
    {"rows", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0", "1:33: expected the end of the text after 16 numbers"},
    {"rows", "1 0 0 0\n0 1 0 x\n0 0 1 0\n0 0 0 1", "2:7: expected a number, found 'x'"},
    {"rows", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 -", "1:31: expected a number, found '-'"},
    {"rows", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 -.", "1:31: expected a number, found '-.'"},
    {"rows", "1 0 0 0 0 1 0 0 0 0 1 0.5 0 0 0 1",
     "1:23: a projection, not an affine matrix: row 3, column 4 is 0.5 where an affine matrix has 0"},
    {"numpy",
     "array([[1., 0., 0., 0.],\n       [0., nan, 0., 0.],\n       [0., 0., 1., 0.],\n       [0., 0., 0., 1.]])",
     "2:13: expected a finite number, found NaN"},
    {"numpy", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, -inf, 1]])",
     "1:60: expected a finite number, found an infinity"},
    {"numpy", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 1e999, 1]])",
     "1:60: the number 1e999 is too large for a double"},
    {"numpy",
     "array([[-1., -0., -0., -0.],\n       [-0., -1., -0., -0.],\n       [-0., -0., -1., -0.],\n"
     "       [-0., -0., -0., -1.]])",
     "4:24: a projection, not an affine matrix: row 4, column 4 is -1 where an affine matrix has 1"},
    {"numpy", "np.array([[1, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])",
     "1:19: row 1 has 3 numbers; expected 4"},
    {"numpy", "np.array([[1, 0, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])",
     "1:22: row 1 has more than four numbers"},
    {"numpy", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]])", "1:51: expected 4 rows, found 3"},
    {"numpy", "[[1. 0. 0. 0.]\n [0. 1. 0. 0.]\n [0. 0. 1. 0.]\n [0. 0. 0. 1.]]]",
     "4:16: expected the end of the text, found ']'"},
    {"numpy", "np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], dtype=)",
     "1:74: expected a type after dtype=, found ')'"},
    {"openscad", "multmatrix([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0.5, 0, 0, 1]])",
     "1:56: a projection, not an affine matrix: row 4, column 1 is 0.5 where an affine matrix has 0"},
    {"openscad", "ECHO: [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1], [0, 0, 0, 1]]",
     "1:64: the matrix has more than four rows"},
    {"blender", "Matrix(((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))",
     "1:64: expected ')', found the end of the text"},
    {"blender", "<Matrix 3x3 (1.0000, 0.0000, 0.0000)>", "1:9: expected '4x4', found '3'"},
    {"threejs", "new THREE.Matrix4().set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0)",
     "1:68: expected 16 numbers, found 15"},
    {"threejs", "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, \"0\", 1]", "1:44: expected a number in \"elements\""},
    {"threejs", "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0]", "1:1: \"elements\" has 15 numbers; expected 16"},
    {"threejs", "[1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]",
     "1:11: a projection, not an affine matrix: number 4 of 16 is 0.5 where an affine matrix has 0"},
    {"threejs", "{\"elements\": [1, 0, 0, 0,\n 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,]}",
     "2:37: the JSON does not read: value - unexpected ']'; expected '[', '{', or a literal"},
    {"css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) x",
     "1:58: expected the end of the text, found 'x'"},
    {"css", "matrix(1, 0, 0, 1, 0)", "1:21: expected 6 numbers, found 5"},
    // what was found: a visible character as itself, a hidden one or a control by its code
    // point, a byte outside UTF-8 (here an overlong form) by its value
    {"css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) \xC3\xA9",
     "1:58: expected the end of the text, found '\xC3\xA9'"},
    {"css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) \xE2\x80\x8B",
     "1:58: expected the end of the text, found U+200B"},
    {"css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) \x01",
     "1:58: expected the end of the text, found U+0001"},
    {"css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) \xE0\x80\x80",
     "1:58: expected the end of the text, found the byte 0xE0"},
    // a lone CR and a CRLF each end a line, as in the statements
    {"css", "matrix3d(1,\r x)", "2:2: expected a number, found 'x'"},
    {"openscad", "[[1,\r\n x", "2:2: expected a number, found 'x'"},
    {"threejs", "{\"elements\": [1, 0, 0, 0,\r 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,]}",
     "2:37: the JSON does not read: value - unexpected ']'; expected '[', '{', or a literal"},
    {"gltf", "\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e400]",
     "1:57: the number 1e400 is too large for a double"},
    {"gltf", "{\"rotation\": [0, 0, 0, 2]}",
     "1:14: the rotation is a quaternion of length 2.000000; glTF's rotation is a unit quaternion"},
    {"gltf", "{\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], \"scale\": [1, 1, 1]}",
     "1:12: a node has either \"matrix\" or \"translation\", \"rotation\" and \"scale\", not both"},
    {"gltf", "{\"nodes\": [{\"scale\": [2, 2, 2]}, {\"translation\": [1, 0, 0]}, {}]}",
     "1:11: the document has 2 nodes with a transformation; expected exactly one"},
    {"gltf", "{\"mesh\": 0}",
     "1:1: expected a glTF node's \"matrix\", or its \"translation\", \"rotation\" and \"scale\""},
    // a member the form reads, named twice in one object, at its second name: JSON.parse
    // would take the second, other readers the first
    {"threejs", "{\"elements\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], \"elements\": [2]}",
     "1:64: a second \"elements\" in the same object; tools disagree on which one counts"},
    {"threejs", "{\"object\": {\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], \"matrix\": [2]}}",
     "1:73: a second \"matrix\" in the same object; tools disagree on which one counts"},
    {"gltf", "{\"nodes\": [{\"mesh\": 0}, {\"scale\": [1, 1, 1], \"scale\": [2, 2, 2]}]}",
     "1:46: a second \"scale\" in the same object; tools disagree on which one counts"},
    {"gltf", "\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],\n \"matrix\": [2]",
     "2:2: a second \"matrix\" in the same object; tools disagree on which one counts"},
    {"gltf", "{\"nodes\": [], \"nodes\": [{\"scale\": [2, 2, 2]}]}",
     "1:15: a second \"nodes\" in the same object; tools disagree on which one counts"},
    {"statements", "translate <1, 2, 3, 4>", "1:19: a vector has two or three components; this one has more"},
};

// A text that is wrongly accepted gives "read" here and fails the comparison like a wrong message
// does, so no separate check of ok() is needed.
TEST(FormReaders, RefuseWithThePlaceAndWhatWasExpected) {
    for (const Refusal& r : kRefusals) {
        const FormReading reading = Read(r.form, r.text);
        EXPECT_EQ(Describe(reading), r.error) << r.form << ": " << r.text;
    }
}

// A byte-order mark before a text changes nothing, in the form named or under auto: the same
// matrix, or the same error at the same place (the mark takes no column).
TEST(FormReaders, ReadTheSameAfterAByteOrderMark) {
    // Successes and refusals go into one list, as the mark must matter to neither. The texts are
    // copied into strings so that the mark can be put in front; the form names still point into
    // the tables.
    std::vector<std::pair<const char*, std::string>> texts;
    for (const Spelling& s : kGeneralSpellings) texts.emplace_back(s.form, s.text);
    for (const Refusal& r : kRefusals) texts.emplace_back(r.form, r.text);
    for (const auto& [form, text] : texts) {
        const std::string marked = "\xEF\xBB\xBF" + text;
        EXPECT_EQ(Describe(Read(form, marked)), Describe(Read(form, text))) << form << ": " << text;
        // Compared for refused texts as well: whatever matrix a failed reading carries must not
        // depend on the mark either.
        ExpectSameMatrix(Read(form, marked).matrix, Read(form, text).matrix, text);
        const AnyFormReading any = ReadAnyForm(marked), plain = ReadAnyForm(text);
        // Compares pointers to the picked form; both are null when the text names no form, as with
        // a bare list of numbers.
        EXPECT_EQ(any.form, plain.form) << text;
        EXPECT_EQ(Describe(any.reading), Describe(plain.reading)) << text;
        ExpectSameMatrix(any.reading.matrix, plain.reading.matrix, text);
    }
}

// A NUL is refused wherever it stands, as the command line reads the text: after a whole
// text (the JSON parser took it for the end of its input, and read no further), in the
// middle, or before a second text.
TEST(FormReaders, RefuseANul) {
    // Built by count, because a string made from the literal "\0" would stop at the NUL and be
    // empty.
    const std::string nul(1, '\0');
    // Only scales and a translation: no shear, no zero row and a last column of 0, 0, 0, 1, so
    // even the form that splits the matrix into translation, rotation and scale can hold it.
    const Matrix m = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}}};  // every form writes it
    for (const ExportForm& form : ExportForms()) {
        const std::string text = form.write(m);
        // The first case puts the NUL after twelve characters, inside the written text. It applies
        // to all forms, including the one exempted from the two cases below. substr throws if the
        // text is shorter than the position, so a writer's output for this matrix must have at
        // least 12 characters.
        std::vector<std::string> texts = {text.substr(0, 12) + nul + text.substr(12)};
        // What follows OpenSCAD's multmatrix(...) is the model's.
        if (std::string_view(form.name) != "openscad") texts.insert(texts.end(), {text + nul, text + nul + text});
        for (const std::string& bytes : texts) {
            // Both ways in are tried, since a NUL could get past the choice of the form even where
            // the form's own reader refuses it.
            EXPECT_FALSE(form.read(bytes).ok()) << form.name << ": " << bytes;
            EXPECT_FALSE(ReadAnyForm(bytes).reading.ok()) << form.name << ": " << bytes;
        }
    }
    // The first object takes 17 columns, so the NUL stands at 18. A reader that stopped there
    // would complain of one number where 16 are expected, so this message shows that the NUL
    // itself was seen.
    EXPECT_EQ(Describe(Read("threejs", "{\"elements\": [2]}" + nul + "{\"elements\": [2]}")),
              "1:18: the JSON does not read: unexpected U+0000");
}

// Guards the stack and the column count against size. A reader that called itself once per bracket
// could run out of stack on a million of them, which would end the whole test program instead of
// failing one check.
TEST(FormReaders, DeepOrLongTextsAreRefusedNotOverflowed) {
    const std::string deep(1 << 20, '[');
    for (const char* form : {"numpy", "openscad", "blender", "threejs", "css", "gltf", "rows"})
        EXPECT_FALSE(Read(form, deep).ok()) << form;
    EXPECT_FALSE(ReadAnyForm(deep).reading.ok());
    // The limit is 64 levels, so the 65th bracket, at column 65, is the first one refused and the
    // rest of the text does not matter.
    EXPECT_EQ(Describe(Read("threejs", deep)), "1:65: the JSON nests deeper than 64 arrays and objects");
    std::string blanks(1 << 20, ' ');
    // After 1048576 blanks, the value 1 is the 11th character of "matrix": 1, which gives column
    // 1048587. The column must therefore count the blanks skipped before the member, and stay
    // exact at that size.
    EXPECT_EQ(Describe(Read("gltf", blanks + "\"matrix\": 1")),
              "1:1048587: expected an array of 16 numbers as \"matrix\"");
}

// The form picked and the outcome are separate expectations: a text can be recognised by its
// wrapper and still be refused by that form's reader, as "matrix3d(1, 0)" is.
struct AnyCase {
    const char* text;
    const char* form;   // the form picked, or nullptr when nothing is
    const char* error;  // nullptr when it reads
};

// What decides is the text around the numbers, and small differences count. Rows in brackets
// without commas are NumPy's print, but the same rows with commas could be from several tools with
// opposite conventions, so no form is picked. "matrix <" is a statement, "matrix(" is CSS, and
// "matrix (" with a blank still goes to CSS, whose reader then refuses it. An error with no form
// picked points past leading blanks: 2:3 for the indented list, 1:4 for three blanks.
const AnyCase kAnyCases[] = {
    {"numpy.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], dtype=float)", "numpy", nullptr},
    {"  array([[1., 0., 0., 0.],\n [0., 1., 0., 0.],\n [0., 0., 1., 0.],\n [0., 0., 0., 1.]])", "numpy", nullptr},
    {"[[1. 0. 0. 0.]\n [0. 1. 0. 0.]\n [0. 0. 1. 0.]\n [0. 0. 0. 1.]]", "numpy", nullptr},
    {"<Matrix 4x4 (1.0000, 0.0000, 0.0000, 0.0000)\n (0.0000, 1.0000, 0.0000, 0.0000)\n (0.0000, 0.0000, 1.0000, "
     "0.0000)\n (0.0000, 0.0000, 0.0000, 1.0000)>",
     "blender", nullptr},
    {"Matrix(((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1)))", "blender", nullptr},
    {"ECHO: [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]", "openscad", nullptr},
    {"multmatrix([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) cube();", "openscad", nullptr},
    {"new THREE.Matrix4().set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)", "threejs", nullptr},
    {"{\"elements\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}", "threejs", nullptr},
    {"matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)", "css", nullptr},
    {"matrix(1, 0, 0, 1, 0, 0)", "css", nullptr},
    {"matrix (1, 0, 0, 1, 0, 0)", "css", "1:1: expected 'matrix3d(', 'matrix(' or 'none', found 'm'"},
    {"\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]", "gltf", nullptr},
    {"{\"nodes\": [{\"translation\": [1, 2, 3]}]}", "gltf", nullptr},
    {"1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1", "rows", nullptr},
    {"matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>", "statements", nullptr},
    {"rotate <0, 0, 90>", "statements", nullptr},
    {"[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]", nullptr,
     "1:1: a bare list of numbers may hold row or column vectors: name its form (numpy, openscad, threejs, ...)"},
    {"\n  [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]", nullptr,
     "2:3: a bare list of numbers may hold row or column vectors: name its form (numpy, openscad, threejs, ...)"},
    {"   ", nullptr, "1:4: expected a matrix in a tool's form, found the end of the text"},
    {"matrix3d(1, 0)", "css", "1:14: expected 16 numbers, found 2"},
};

TEST(FormReaders, AnyFormPicksTheFormFromItsWrapper) {
    for (const AnyCase& c : kAnyCases) {
        const AnyFormReading any = ReadAnyForm(c.text);
        // "(none)" stands for a null form on both sides, so the names are compared as text and a
        // null is not dereferenced.
        EXPECT_EQ(any.form ? std::string(any.form->name) : "(none)", c.form ? c.form : "(none)") << c.text;
        EXPECT_EQ(Describe(any.reading), c.error ? c.error : "read") << c.text;
    }
}

// Random products of the nine commands, as the dialogs make them.
Matrix RandomProduct(std::mt19937_64& random, bool withShears) {
    // Each product starts from a cleared matrix, so it depends only on the random numbers drawn
    // here and not on earlier calls.
    State s;
    StepHistory h;
    ClearMatrix(s, h);
    // Both ends are included: one to six commands.
    const int steps = std::uniform_int_distribution<int>(1, 6)(random);
    for (int k = 0; k < steps; ++k) {
        if (withShears) {
            // Any command may come up on this path, so a product may be sheared or otherwise unfit
            // for some forms; callers must ask a form's refuses before writing it.
            testing::RunRandomCommand(s, random);
            continue;
        }
        // Without shear: turns, moves and uniform scales (mirrored at times), and one
        // scale along the axes before anything turns.
        const int pick = std::uniform_int_distribution<int>(0, 3)(random);
        const std::string factor = testing::TypedNumber(random, 0.5, 3);
        // A factor of 0 would flatten the matrix and leave no rotation to recover, so it is
        // replaced by 1.
        const std::string f = factor == "0" ? "1" : factor;
        // Unequal factors are allowed only as the first step. There they just stretch the rows,
        // and later turns keep the rows at right angles; after a turn, unequal factors would tilt
        // the rows towards each other, which is a shear. The minus on the second factor makes this
        // first scale a mirror.
        if (k == 0)
            testing::RunTyped(s, Command::Scale, {{0, f}, {1, "-" + f}, {2, testing::TypedNumber(random, 1, 4)}});
        else if (pick == 0)
            testing::RunTyped(s, Command::Scale, {{0, f}, {1, f}, {2, f}});
        else if (pick == 1)
            testing::RunTyped(s, Command::ARotate,
                              {{0, "1"},
                               {1, testing::TypedNumber(random, -3, 3)},
                               {2, "2"},
                               {3, testing::TypedNumber(random, -360, 360)}});
        else
            testing::RunTyped(s, pick == 2 ? Command::Rotate : Command::Translate,
                              {{0, testing::TypedNumber(random, -90, 90)},
                               {1, testing::TypedNumber(random, -90, 90)},
                               {2, testing::TypedNumber(random, -90, 90)}});
    }
    return s.CurrentMatrix;
}

// The seed is fixed, so a failure comes back on the next run. Each product goes through each form
// that accepts it, and its text is read twice: by the form's own reader and by ReadAnyForm, which
// must recognise what the writers produce.
TEST(FormReaders, ReadBackWhatEachFormWritesBitForBit) {
    std::mt19937_64 random(17);
    for (int n = 0; n < 400; ++n) {
        const Matrix m = RandomProduct(random, true);
        for (const ExportForm& form : ExportForms()) {
            std::string reason;
            // A form with no refuses takes any matrix, so the member is tested before it is
            // called. A refused matrix is skipped for that form only.
            if (form.refuses && form.refuses(m, reason)) continue;
            const std::string text = form.write(m);
            const FormReading reading = form.read(text);
            ASSERT_TRUE(reading.ok()) << form.name << ": " << text << "\n" << Describe(reading);
            const AnyFormReading any = ReadAnyForm(text);
            ASSERT_TRUE(any.reading.ok()) << form.name << ": " << text << "\n" << Describe(any.reading);
            if (std::string_view(form.name) == "statements") {
                // The statement text keeps the writer's 1e-10: what it reads is what compose gives.
                State s;
                StepHistory h;
                ClearMatrix(s, h);
                // The expected matrix is built by composing the parsed step onto a cleared state.
                // Comparing with m would fail wherever the writer rounded, while this still
                // demands that the reader and compose agree to the bit.
                ASSERT_TRUE(ComposeStatementStep(s, h, ReadStatements(text).step));
                ExpectSameMatrix(reading.matrix, s.CurrentMatrix, text);
            } else if (std::string_view(form.name) != "gltf-trs") {
                // gltf-trs is left out because its matrix is rebuilt from a quaternion and scales,
                // which rounds; the next test bounds that error.
                ExpectSameMatrix(reading.matrix, m, text);
            }
            // Holds for all forms, the two exceptions included: picking the form automatically
            // must not change a single bit of the result.
            ExpectSameMatrix(any.reading.matrix, reading.matrix, text);
        }
    }
}

// Measures what is lost by going through translation, rotation and scale. Only products without
// shear are used, since this form refuses the others.
TEST(FormReaders, GltfTrsKeepsTheMatrixWithinItsQuaternionsPrecision) {
    std::mt19937_64 random(16);
    const ExportForm* form = FindExportForm("gltf-trs");
    ASSERT_NE(form, nullptr);
    double worst = 0;
    for (int n = 0; n < 2000; ++n) {
        const Matrix m = RandomProduct(random, false);
        std::string reason;
        // Rounding in a product of turns and scales leaves its rows not quite at right angles, so
        // this also checks that the shear test tolerates such noise.
        ASSERT_FALSE(form->refuses(m, reason)) << reason;
        const std::string text = form->write(m);
        const FormReading reading = form->read(text);
        ASSERT_TRUE(reading.ok()) << text << "\n" << Describe(reading);
        for (int i = 0; i < 4; ++i) {
            // Length of the row, which is the scale along that axis. Errors in the first three
            // rows are divided by it, as rounding grows with the scale: in a row of length 2, a
            // difference of 4e-16 counts as 2e-16. The translation row is not scaled by it and its
            // error is taken as it is.
            const double size = std::hypot(m[i][0], m[i][1], m[i][2]);
            for (int j = 0; j < 4; ++j) {
                const double error = std::abs(reading.matrix[i][j] - m[i][j]) / (i == 3 ? 1 : size);
                // The translation is written as plain numbers and takes no part in the quaternion,
                // so it must return exactly, not just within the bound.
                if (i == 3) {
                    EXPECT_EQ(Bits(reading.matrix[i][j] + 0.0), Bits(m[i][j] + 0.0)) << text;
                }
                worst = std::max(worst, error);
                // About four and a half times the spacing of doubles at 1, which leaves room for a
                // few roundings and no more.
                EXPECT_LE(error, 1e-15) << text << " (" << i << ", " << j << ")";
            }
        }
    }
    RecordProperty("worst", std::to_string(worst));
}

TEST(FormReaders, GltfTrsWritesAMirrorAsANegativeScaleAndRefusesAShear) {
    // The second row points along -y with length 2, so the determinant is -6. No rotation can
    // mirror, so the sign has to go into the scale, and the rotation stays the identity
    // quaternion.
    const Matrix mirror = {{{1, 0, 0, 0}, {0, -2, 0, 0}, {0, 0, 3, 0}, {4, 5, 6, 1}}};
    EXPECT_EQ(FindExportForm("gltf-trs")->write(mirror),
              "\"translation\": [4, 5, 6], \"rotation\": [0, 0, 0, 1], \"scale\": [1, -2, 3]");
    State s;
    StepHistory h;
    ClearMatrix(s, h);
    // A shear takes two axes out of their right angle, and a rotation with a scale per axis cannot
    // express that.
    testing::RunTyped(s, h, Command::ShearXY, {{0, "0.5"}, {1, "0"}});
    std::string reason;
    EXPECT_TRUE(FindExportForm("gltf-trs")->refuses(s.CurrentMatrix, reason));
    EXPECT_NE(reason.find("cannot hold a shear"), std::string::npos) << reason;
    // Writing a matrix the form refuses gives an empty text, not an approximation, so a caller
    // that wants the reason has to ask refuses.
    EXPECT_EQ(FindExportForm("gltf-trs")->write(s.CurrentMatrix), "");
    // The second row is all zeros: its scale is 0 and its direction is lost, so this is refused
    // with a message of its own, apart from the shear's.
    const Matrix flat = {{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    EXPECT_TRUE(FindExportForm("gltf-trs")->refuses(flat, reason));
    // The row is counted from 1, so index 1 is "row 2". The exact comparison also shows that
    // refuses replaces what the string held from the shear above instead of adding to it.
    EXPECT_EQ(reason, "row 2 of the matrix is zero: glTF's rotation and scale cannot hold a flattened matrix");
}

}  // namespace
}  // namespace kestrane
