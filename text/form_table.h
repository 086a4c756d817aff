#pragma once

// The table of forms, one row a form: the current matrix written the way another tool
// reads a 4×4 matrix, and read back from what that tool prints. Most of the tools use
// column vectors (p' = M · p), so they want the transpose of the row-vector matrix
// (p' = (x, y, z, 1) · M), each in its own element order. Each form also names the axes
// its tool sees the world in (engine/axes_convention.h), for a conversion asked for.

#include <span>
#include <string>
#include <string_view>

#include "engine/axes_convention.h"
#include "engine/state.h"
#include "text/form_scanner.h"

namespace kestrane {

// A form's text read: the row-vector matrix, or the first error with its position
// (ErrorText, base/text_error.h, writes it).
struct FormReading {
    Matrix matrix = kIdentity;
    std::optional<TextError> error;
    // One unit of the finest last digit among the numbers the matrix was printed with
    // (text/printed_precision.h), 0 for none: all whole, or a statements text.
    double precision = 0;

    bool ok() const { return !error.has_value(); }
};

struct ExportForm {
    const char* name;            // as the command line names it: "numpy"
    const char* label;           // as the menu shows it: "NumPy"
    const AxesConvention* axes;  // the tool's world: kZUpAxes for Blender
    const char* convention;      // one line on how the tool applies it, for the tooltip and --list
    std::string (*write)(const Matrix& m);
    const char* recognised;  // one line on the texts the reader takes, for import --list
    // The exact inverse of `write`, and also what the tool itself prints. Reads any text,
    // of any length or bytes, in time linear in its length.
    FormReading (*read)(std::string_view text);
    // nullptr, or whether `write` refuses m (it then writes nothing), with the reason.
    bool (*refuses)(const Matrix& m, std::string& reason) = nullptr;
};

// Every form, in menu order; the first is the statement text.
std::span<const ExportForm> ExportForms();

// The form of that name, or nullptr.
const ExportForm* FindExportForm(std::string_view name);

// Any form's text, the form picked from its wrapper ("numpy.array(", "<Matrix", "{" …).
// A bare list of numbers with commas is refused: it may hold row or column vectors.
struct AnyFormReading {
    FormReading reading;
    const ExportForm* form = nullptr;  // the form picked, when one was
};
AnyFormReading ReadAnyForm(std::string_view text);
// The text in `form`, or, for none, in the form ReadAnyForm picks.
AnyFormReading ReadInFormOrAny(const ExportForm* form, std::string_view text);

// What `import --list` and the window say of the automatic choice.
inline constexpr const char* kAnyFormRecognised =
    "the form from its wrapper (numpy.array(, <Matrix, multmatrix(, matrix3d(, a JSON object, ...); a bare "
    "list of numbers with commas is refused as ambiguous";

}  // namespace kestrane
