#pragma once

#include <span>
#include <string_view>

#include "cli/command_table.h"
#include "cli/outcome.h"

namespace kestrane::cli {

// One run of the tool over the arguments after the program name; standard input is read
// only when a command needs it.
Outcome Run(std::span<const std::string_view> args, const ReadInput& read);

}  // namespace kestrane::cli
