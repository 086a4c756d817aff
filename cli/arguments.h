#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/subcommands.h"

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

// A number as std::from_chars reads it, the whole text, finite; nothing otherwise. A
// magnitude too small for a double reads as 0 of its sign, as in statements; one too
// large is no number.
std::optional<double> ReadCoordinate(std::string_view text);

// The message for axes of no convention's name.
std::string UnknownAxes(std::string_view name);

// Where a command's statements come from: its TEXT operand, or the input of that name
// ("-" for standard input) when `fromInput`.
struct StatementsSource {
    bool fromInput = false;
    std::string_view text;  // the statements, or the input's name
};
StatementsSource SourceOfStatements(const Invocation& invocation);

}  // namespace kestrane::cli
