#pragma once

// What a command reads, taken the one way every command takes it: TEXT, --file FILE or
// standard input, with the input limit and its errors (cli/input.h), and statements read
// with the command line's --clock.

#include <optional>
#include <string>
#include <string_view>

#include "cli/subcommands.h"
#include "engine/state.h"

namespace kestrane::cli {

// A failure: "kestrane-cli: message" on standard error, no output, status 1.
void Fail(std::string_view message, Outcome& outcome);

// The command's text: its TEXT operand, or the whole of the input it names (`storage`
// then holds it). Nothing, with the failure written, when the input cannot be read.
std::optional<std::string_view> CommandText(const Invocation& invocation, std::string& storage, Outcome& outcome);

// The matrix the command's statements compose, as the window composes a step onto the
// identity (M := I · step); nothing, with the reading error written, when they do not read.
std::optional<Matrix> ComposedMatrix(const Invocation& invocation, Outcome& outcome);
// The same for a text already taken.
std::optional<Matrix> ComposedMatrixOf(std::string_view text, const Invocation& invocation, Outcome& outcome);

}  // namespace kestrane::cli
