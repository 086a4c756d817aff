#pragma once

// The texts the tool shows about itself, in the form help2man turns into a manual page:
// "Usage:" lines, a description, then sections whose headings end in ":".

#include <string>
#include <string_view>

#include "cli/subcommands.h"

namespace kestrane::cli {

inline constexpr const char* kProgram = "kestrane-cli";

// --help: the usage lines, a description, then every command, the options, the matrix text,
// the statements, the forms, the axes, scan, the exit status and examples.
std::string HelpText();

// COMMAND --help: that command's usage lines and summary.
std::string CommandHelpText(const SubcommandSpec& command);

// --version: "kestrane-cli VERSION", then the copyright and licence, as GNU tools write them.
std::string VersionText();

// The usage lines of one command, or of every command when there is none.
std::string UsageText(const SubcommandSpec* command);

// A wrong command line: the message and the usage on standard error, status 2.
void FailUsage(const SubcommandSpec* command, std::string_view message, Outcome& outcome);

}  // namespace kestrane::cli
