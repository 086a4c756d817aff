#include "text/form_table.h"

#include "base/characters.h"
#include "scene/statement_writer.h"
#include "text/display_text.h"
#include "text/form_readers.h"
#include "text/gltf_trs.h"

namespace kestrane {

namespace {

// Element (i, j) of the column-vector matrix the other tools hold: the transpose.
double Transposed(const Matrix& m, int i, int j) { return m[j][i]; }

// The sixteen numbers at(m, i, j), row i by row i, each row between `open` and `close`.
std::string Rows(const Matrix& m, double (*at)(const Matrix&, int, int), const char* open, const char* close,
                 const char* numberSeparator, const char* rowSeparator) {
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

// dtype=float: an array of integers would truncate any fraction later assigned into it.
std::string NumPyText(const Matrix& m) {
    return "numpy.array([" + Rows(m, Transposed, "[", "]", ", ", ", ") + "], dtype=float)";
}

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

// A byte-order mark, as a Windows editor writes one at the start of a file, is no part of a
// form's text and takes no column: each reader starts after it. (The statements skip it
// themselves, as scene files have one.)
template <FormReading (*Read)(std::string_view)>
FormReading AfterByteOrderMark(std::string_view text) {
    return Read(text.substr(ByteOrderMarkLength(text)));
}

bool RefusesGltfTrs(const Matrix& m, std::string& reason) {
    NodeTransform node;
    return !SplitNodeTransform(m, node, reason);
}

const ExportForm kForms[] = {
    {"statements", "Statements", &kSceneAxes, "scene statements: scale, rotate, translate or one matrix", StatementText,
     "scene statements: translate, scale, rotate, matrix < ... >, transform { ... }", ReadStatementsForm},
    {"rows", "Rows", &kSceneAxes,
     "row vectors, as Kestrane holds it: p' = (x, y, z, 1) · M, translation in the last row", RowsText,
     "sixteen numbers between blanks or line breaks, row by row, without brackets or commas",
     AfterByteOrderMark<ReadRowsForm>},
    {"numpy", "NumPy", &kSceneAxes, "column vectors: M @ [x, y, z, 1]; the transpose, translation in the last column",
     NumPyText,
     "numpy.array([[...], ...]), np.array(...) or repr's array([[...]]) with or without dtype=, str's [[1. 0. ...] "
     "...] without commas, tolist()'s [[1.0, ...], ...]",
     AfterByteOrderMark<ReadNumPyForm>},
    {"openscad", "OpenSCAD", &kZUpAxes,
     "column vectors: multmatrix(M) maps [x, y, z, 1] to M · p; the transpose, row by row", OpenScadText,
     "multmatrix([[...], ...]) with or without ; or a child, echo's ECHO: [[...], ...], a bare [[...], ...]",
     AfterByteOrderMark<ReadOpenScadForm>},
    {"blender", "Blender", &kZUpAxes, "column vectors: M @ Vector((x, y, z)); the transpose, row by row", BlenderText,
     "mathutils.Matrix(((...), ...)) or Matrix(...) as repr prints it, print()'s <Matrix 4x4 (...) ...>",
     AfterByteOrderMark<ReadBlenderForm>},
    {"threejs", "three.js", &kYUpAxes, "column vectors: v.applyMatrix4(M); set() takes the transpose row by row",
     ThreeJsText,
     "new THREE.Matrix4().set(...), .elements or .toArray() as a JSON array of 16, JSON.stringify of a Matrix4 or of "
     "an Object3D (its \"matrix\")",
     AfterByteOrderMark<ReadThreeJsForm>},
    {"css", "CSS", &kCssAxes, "column vectors, column-major: sixteen numbers, Kestrane's matrix row by row", CssText,
     "matrix3d(...) or the plane's matrix(a, b, c, d, e, f), also as transform: ...; and none",
     AfterByteOrderMark<ReadCssForm>},
    {"gltf", "glTF", &kYUpAxes,
     "a node's matrix: column vectors, column-major, Kestrane's matrix row by row; glTF allows no shear", GltfText,
     "a node's \"matrix\": [...] or its \"translation\", \"rotation\" and \"scale\", as members, a node object or a "
     "glTF document with one such node",
     AfterByteOrderMark<ReadGltfForm>},
    {"gltf-trs", "glTF TRS", &kYUpAxes,
     "a node's translation, rotation quaternion (x, y, z, w) and scale, T · R · S for column vectors; a mirror is a "
     "negative scale, a shear is refused",
     GltfTrsText, "as gltf: a node's \"matrix\" or its \"translation\", \"rotation\" and \"scale\"",
     AfterByteOrderMark<ReadGltfForm>, RefusesGltfTrs},
};

}  // namespace

std::span<const ExportForm> ExportForms() { return kForms; }

const ExportForm* FindExportForm(std::string_view name) {
    for (const ExportForm& form : kForms)
        if (name == form.name) return &form;
    return nullptr;
}

}  // namespace kestrane
