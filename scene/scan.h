#pragma once

// A whole scene file stepped through by its tokens and braces, to find every run of
// transformation statements in it: consecutive translate, rotate, scale, matrix,
// transform and named-transformation statements (Axis_Rotate_Trans(…) and the like, or
// the name of a transform the file declares) that apply to one object, texture, pigment,
// normal, finish, camera, light or declared transform, wherever they stand. Nothing but
// the runs is evaluated: objects, strings, comments (nested /* */ too) and directives
// are stepped over. The file's top-level #declare and #local of floats, vectors and
// transforms are read, in order, so that a run may use the names declared before it; a
// name declared by something that is not read (an object, a string, a loop's value, a
// macro's parameter) makes a run that uses it fail with that reason.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state.h"
#include "scene/statement_reader.h"

namespace kestrane {

// One run of transformation statements.
struct ScanRecord {
    int line = 1;  // of the run's first token; a column counts bytes, from 1
    int column = 1;
    std::string_view text;  // the run, from its first token to the end of its last
    // What the run composes onto the identity, as `compose` of its text gives it, and the
    // shortest statements for it; or, when the run does not read, why.
    std::optional<Matrix> matrix;
    std::string statements;
    std::optional<TextError> error;

    bool ok() const { return matrix.has_value(); }
};

// Called for each run, in the file's order; the record's text points into the file.
using ScanSink = std::function<void(const ScanRecord& record)>;

// Steps through any bytes of any length in time and memory linear in their length
// (records are handed over as they are found, never gathered). A UTF-8 byte-order mark
// at the start is skipped and counts no column; LF, CRLF and a lone CR each end a line.
void ScanScene(std::string_view file, const ReadOptions& options, const ScanSink& sink);

// The file's tokens as ScanScene steps through them, counted: the pass every scan makes,
// reading no run, which the scan's own cost is measured against.
std::size_t ScanTokens(std::string_view file);

}  // namespace kestrane
