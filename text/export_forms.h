#pragma once

// The current matrix written the way other tools read a 4×4 matrix. Most of them use
// column vectors (p' = M · p), so they want the transpose of the row-vector matrix
// (p' = (x, y, z, 1) · M), each in its own element order.

#include <span>
#include <string>
#include <string_view>

#include "engine/state.h"

namespace kestrane {

struct ExportForm {
    const char* name;        // as the command line names it: "numpy"
    const char* label;       // as the menu shows it: "NumPy"
    const char* convention;  // one line on how the tool applies it, for the tooltip and --list
    std::string (*write)(const Matrix& m);
};

// Every form, in menu order; the first is the statement text.
std::span<const ExportForm> ExportForms();

// The form of that name, or nullptr.
const ExportForm* FindExportForm(std::string_view name);

}  // namespace kestrane
