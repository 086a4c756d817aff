#pragma once

// The matrix text a command prints: Copy's twelve-decimal text, or with --exact every
// element in the shortest digits that read back as the same double (ExactMatrixText).

#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "cli/texts.h"
#include "engine/state.h"

namespace kestrane::cli {

// What Copy's text loses of `m`, as notes for standard error ("note: ..."), or none when it
// keeps every element to 1e-9 of its row's largest magnitude: an element written as 0 that
// is not, or one cut by more than that.
std::vector<std::string> CopyTextNotes(const Matrix& m);

// Writes `m` in the form the command line asks for, with CopyTextNotes for Copy's text.
void WriteMatrixText(const Matrix& m, const Invocation& invocation, TextOutcome& result);

}  // namespace kestrane::cli
