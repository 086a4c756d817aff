#pragma once

#include <span>
#include <string_view>

#include "cli/outcome.h"

namespace kestrane::cli {

// One run of the tool over the arguments after the program name, into `outcome` (whose
// stream, when set, takes standard output as it is made). Inputs are read only when a
// command needs them.
void Run(std::span<const std::string_view> args, Outcome& outcome);

}  // namespace kestrane::cli
