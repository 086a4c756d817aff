#pragma once

// What a command reads, taken the one way every command takes it: TEXT, --file FILE or
// standard input, with the input limit and its errors (cli/input.h), and statements read
// with the command line's --clock.

#include <optional>
#include <string>
#include <string_view>

#include "cli/subcommands.h"
#include "cli/texts.h"
#include "engine/state.h"

namespace kestrane::cli {

// A failure: "kestrane-cli: message" on standard error, no output, status 1.
void Fail(std::string_view message, Outcome& outcome);

// The command's text: its TEXT operand, or the whole of the input it names (`storage`
// then holds it). Nothing, with the failure written, when the input cannot be read.
std::optional<std::string_view> CommandText(const Invocation& invocation, std::string& storage, Outcome& outcome);

// The matrix that statements compose, as the window composes a step onto the identity
// (M := I · step); nothing, with the reading error in `result`, when they do not read.
std::optional<Matrix> ComposedMatrix(const Invocation& invocation, std::string_view text, TextOutcome& result);

// The same for the command's own text; nothing, with the failure written, when it does not read.
std::optional<Matrix> ComposedMatrix(const Invocation& invocation, Outcome& outcome);

}  // namespace kestrane::cli
