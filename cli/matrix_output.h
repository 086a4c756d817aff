#pragma once

// The matrix text a command prints: Copy's twelve-decimal text, or with --exact every
// element in the shortest digits that read back as the same double.

#include <string>

#include "cli/subcommands.h"
#include "engine/state.h"

namespace kestrane::cli {

// Copy's shape, "matrix <" twelve elements joined by "," and ">", each element a sign
// position ("-" or a blank) and the shortest digits of its magnitude, in exponent form
// where that is shorter ("1e+20"). A statement reader reads it to the same doubles bit
// for bit, -0 included.
std::string ExactMatrixText(const Matrix& m);

// What Copy's text loses of `m`, as the lines of a note for standard error, or nothing
// when it keeps every element to 1e-9 of its row's largest magnitude: an element written
// as 0 that is not, or one cut by more than that.
std::string CopyTextNote(const Matrix& m);

// Prints `m` in the form the command line asks for, with CopyTextNote for Copy's text.
void PrintMatrixText(const Matrix& m, const Invocation& invocation, Outcome& outcome);

}  // namespace kestrane::cli
