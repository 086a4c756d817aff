#pragma once

// scan: every run of transformation statements in scene files, one record each.

#include <string>

#include "cli/subcommands.h"
#include "scene/scan.h"

namespace kestrane::cli {

// A field of a tab-separated line: a backslash written as \\, a tab as \t, LF as \n and
// CR as \r, so that the field comes back whole when read.
std::string TsvField(std::string_view text);

// One record as scan prints it: "FILE:LINE:COLUMN" (the name as messages show it, a
// control or a hidden character as U+XXXX), the matrix text and the shortest statements
// on three lines (for a run that does not read: "does not read" and the reason), then how
// the run was reached and the note on what the ray tracer makes of it, a line each when
// there are; with `tsv`, one tab-separated line of seven fields, "-" for those two when
// there are none; with `exact`, the matrix text in the shortest digits that read back as
// the same doubles.
std::string ScanRecordText(std::string_view file, const ScanRecord& record, bool tsv, bool exact = false);

void RunScan(const Invocation& invocation, Outcome& outcome);

}  // namespace kestrane::cli
