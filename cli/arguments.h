#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_table.h"

namespace kestrane::cli {

// What the command line asks for.
struct Request {
    enum class Kind { Run, Help, Version, Usage };
    Kind kind = Kind::Usage;
    Invocation invocation;  // for Run; its command also for Help and Usage, when one was named
    std::string message;    // for Usage: what is wrong
};

// Reads the arguments after the program name. Options may stand anywhere after the
// command; "--" ends them, so that every argument after it is an operand.
Request ReadArguments(std::span<const std::string_view> args);

// A coordinate as std::from_chars reads it, the whole text, finite; nothing otherwise.
std::optional<double> ReadCoordinate(std::string_view text);

}  // namespace kestrane::cli
