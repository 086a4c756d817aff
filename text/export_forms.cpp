/*
 * Writes the matrix in the syntax of each supported tool, driven by one table. A row of kForms
 * pairs names with a writer function; apart from the statement text, the writers differ just in
 * their surrounding words and in what they hand to Rows: an accessor that reads the matrix as held
 * or transposed, and the brackets and separators of the syntax. A new tool therefore needs a small
 * writer and a row in the table.
 */
#include "text/export_forms.h"

#include "text/display_text.h"
#include "scene/statement_writer.h"

namespace kestrane {

namespace {

// Element (i, j) of the column-vector matrix the other tools hold: the transpose.
double Transposed(const Matrix& m, int i, int j) { return m[j][i]; }

// The sixteen numbers at(m, i, j), row i by row i, each row between `open` and `close`.
std::string Rows(const Matrix& m, double (*at)(const Matrix&, int, int), const char* open, const char* close,
                 const char* numberSeparator, const char* rowSeparator) {
    // Separators go in front of every element but the first, so none trails. With empty brackets
    // and the same separator for numbers and rows, the four rows run together into one flat list
    // of sixteen.
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) text += rowSeparator;
        text += open;
        for (int j = 0; j < 4; ++j) {
            if (j > 0) text += numberSeparator;
            text += ShortestText(at(m, i, j));
        }
        text += close;
    }
    return text;
}

double AsHeld(const Matrix& m, int i, int j) { return m[i][j]; }

std::string RowsText(const Matrix& m) { return Rows(m, AsHeld, "", "", " ", "\n"); }

// A translation of (5, 6, 7) sits in m[3][0] to m[3][2] and comes out at the row ends: [1, 0, 0,
// 5], [0, 1, 0, 6] and so on.
std::string NumPyText(const Matrix& m) { return "numpy.array([" + Rows(m, Transposed, "[", "]", ", ", ", ") + "])"; }

std::string OpenScadText(const Matrix& m) { return "multmatrix([" + Rows(m, Transposed, "[", "]", ", ", ", ") + "])"; }

std::string BlenderText(const Matrix& m) {
    return "mathutils.Matrix((" + Rows(m, Transposed, "(", ")", ", ", ", ") + "))";
}

// Matrix4.set takes the column-vector matrix row by row.
std::string ThreeJsText(const Matrix& m) {
    return "new THREE.Matrix4().set(" + Rows(m, Transposed, "", "", ", ", ", ") + ")";
}

// Column-major order of the transpose is the row-vector matrix row by row.
std::string CssText(const Matrix& m) { return "matrix3d(" + Rows(m, AsHeld, "", "", ", ", ", ") + ")"; }

std::string GltfText(const Matrix& m) { return "\"matrix\": [" + Rows(m, AsHeld, "", "", ", ", ", ") + "]"; }

const ExportForm kForms[] = {
    {"statements", "Statements", "scene statements: scale, rotate, translate or one matrix", StatementText},
    {"rows", "Rows", "row vectors, as Kestrane holds it: p' = (x, y, z, 1) · M, translation in the last row", RowsText},
    {"numpy", "NumPy", "column vectors: M @ [x, y, z, 1]; the transpose, translation in the last column", NumPyText},
    {"openscad", "OpenSCAD", "column vectors: multmatrix(M) maps [x, y, z, 1] to M · p; the transpose, row by row",
     OpenScadText},
    {"blender", "Blender", "column vectors: M @ Vector((x, y, z)); the transpose, row by row", BlenderText},
    {"threejs", "three.js", "column vectors: v.applyMatrix4(M); set() takes the transpose row by row", ThreeJsText},
    {"css", "CSS", "column vectors, column-major: sixteen numbers, Kestrane's matrix row by row", CssText},
    {"gltf", "glTF",
     "a node's matrix: column vectors, column-major, Kestrane's matrix row by row; glTF allows no shear", GltfText},
};

}  // namespace

std::span<const ExportForm> ExportForms() { return kForms; }

const ExportForm* FindExportForm(std::string_view name) {
    // Compares characters, case included: "numpy" is found, "NumPy" is not. The pointer refers
    // into kForms, which lives as long as the program.
    for (const ExportForm& form : kForms)
        if (name == form.name) return &form;
    return nullptr;
}

}  // namespace kestrane
