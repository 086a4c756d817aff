/*
 * Sorts the arguments into help, version, wrong usage or a command to run, and leaves the
 * resulting texts and status in `outcome`.
 */
#include "cli/run.h"

#include "cli/arguments.h"
#include "cli/help_text.h"

namespace kestrane::cli {

void Run(std::span<const std::string_view> args, Outcome& outcome) {
    const Request request = ReadArguments(args);
    const SubcommandSpec* command = request.invocation.command;
    switch (request.kind) {
        case Request::Kind::Help:
            outcome.out = command != nullptr ? CommandHelpText(*command) : HelpText();
            break;
        case Request::Kind::Version:
            outcome.out = VersionText();
            break;
        case Request::Kind::Usage:
            FailUsage(command, request.message, outcome);
            break;
        case Request::Kind::Run:
            // A request of this kind must name a command; only the help and usage cases accept a
            // null one.
            command->run(request.invocation, outcome);
            break;
    }
}

}  // namespace kestrane::cli
