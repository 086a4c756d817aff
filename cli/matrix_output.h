#pragma once

// The matrix text a command prints: Copy's twelve-decimal text, or with --exact every
// element in the shortest digits that read back as the same double (ExactMatrixText).

#include <string>

#include "cli/subcommands.h"
#include "engine/state.h"

namespace kestrane::cli {

// What Copy's text loses of `m`, as the lines of a note for standard error, or nothing
// when it keeps every element to 1e-9 of its row's largest magnitude: an element written
// as 0 that is not, or one cut by more than that.
std::string CopyTextNote(const Matrix& m);

// Prints `m` in the form the command line asks for, with CopyTextNote for Copy's text.
void PrintMatrixText(const Matrix& m, const Invocation& invocation, Outcome& outcome);

}  // namespace kestrane::cli
