#pragma once

#include <span>
#include <string_view>

#include "cli/command_table.h"
#include "cli/outcome.h"

namespace kestrane::cli {

// One run of the tool over the arguments after the program name; standard input is read
// only when a command needs it.
// `write`, when given, takes output as it grows (see Outcome::write).
Outcome Run(std::span<const std::string_view> args, const ReadInput& read,
            std::function<bool(std::string_view)> write = nullptr);

}  // namespace kestrane::cli
