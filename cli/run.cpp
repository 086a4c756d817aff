#include "cli/run.h"

#include "cli/arguments.h"
#include "cli/help_text.h"

namespace kestrane::cli {

Outcome Run(std::span<const std::string_view> args, const ReadInput& read,
            std::function<bool(std::string_view)> write) {
    Outcome outcome;
    outcome.write = std::move(write);
    const Request request = ReadArguments(args);
    const CommandSpec* command = request.invocation.command;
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
            command->run(request.invocation, read, outcome);
            break;
    }
    return outcome;
}

}  // namespace kestrane::cli
