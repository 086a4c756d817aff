#pragma once

// A whole scene file stepped through by its tokens, to find every run of transformation
// statements in it: consecutive translate, rotate, scale, matrix, transform and
// named-transformation statements (Axis_Rotate_Trans(…) and the like, or the name of a
// transform the file declares) that apply to one object, texture, pigment, normal,
// finish, camera, light or declared transform, wherever they stand. The file's top-level
// code runs as the reader runs it: declarations wherever they stand, conditionals, loops
// and macro calls, so that a run in a loop's body is listed once for each pass that
// reaches it and a run in a macro's body once for each call. Nothing else is evaluated:
// objects, strings, comments (nested /* */ too) and the directives the reader does not
// read are stepped over. A name declared by something that is not read (an object, a
// string, rand) makes a run that uses it fail with that reason; so do a loop or a
// conditional whose condition does not read, and a macro never called, whose runs are
// listed once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state.h"
#include "scene/statement_reader.h"

namespace kestrane {

// The most records one file gives; past them, one record says how many more there were.
inline constexpr long kMaxScanRecords = 1'000'000;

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
    // How the run was reached, outermost first ("in #for I = 3, in Leg(2.5) called at
    // 41:5"); empty for a run at the top level.
    std::string reached;
    // What the ray tracer makes of the run otherwise: a matrix it renders without its
    // linear part.
    std::optional<TextError> note;

    bool ok() const { return matrix.has_value(); }
};

// Called for each run, in the order the file's code reaches it; the record's text points
// into the file.
using ScanSink = std::function<void(const ScanRecord& record)>;

// Steps through any bytes of any length in time and memory linear in their length and the
// work their code does, which its bounds keep finite (records are handed over as they
// are found, never gathered). A UTF-8 byte-order mark at the start is skipped and counts
// no column; LF, CRLF and a lone CR each end a line.
void ScanScene(std::string_view file, const ReadOptions& options, const ScanSink& sink);

// The file's tokens as ScanScene steps through them, counted: the pass every scan makes,
// reading no run, which the scan's own cost is measured against.
std::size_t ScanTokens(std::string_view file);

}  // namespace kestrane
