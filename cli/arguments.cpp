#include "cli/arguments.h"

#include <charconv>
#include <cmath>

namespace kestrane::cli {

namespace {

Request UsageError(const CommandSpec* command, std::string message) {
    Request request;
    request.kind = Request::Kind::Usage;
    request.invocation.command = command;
    request.message = std::move(message);
    return request;
}

Request Asking(Request::Kind kind, const CommandSpec* command) {
    Request request;
    request.kind = kind;
    request.invocation.command = command;
    return request;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

std::optional<double> ReadCoordinate(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

Request ReadArguments(std::span<const std::string_view> args) {
    if (args.empty()) return UsageError(nullptr, "no command given");
    const std::string_view first = args[0];
    if (first == "--help" || first == "-h") return Asking(Request::Kind::Help, nullptr);
    if (first == "--version") return Asking(Request::Kind::Version, nullptr);
    if (IsOption(first)) return UsageError(nullptr, "unknown option " + Quoted(first));
    const CommandSpec* command = FindCommand(first);
    if (command == nullptr) return UsageError(nullptr, "unknown command " + Quoted(first));

    Request request;
    request.kind = Request::Kind::Run;
    Invocation& invocation = request.invocation;
    invocation.command = command;
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!options || !IsOption(arg)) {
            invocation.operands.push_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help" || arg == "-h") {
            return Asking(Request::Kind::Help, command);
        } else if (arg == "--version") {
            return Asking(Request::Kind::Version, nullptr);
        } else if (arg == "--point" && command->takesPoints) {
            if (args.size() - i - 1 < 3) return UsageError(command, "--point needs three numbers: X Y Z");
            Point p{};
            for (int k = 0; k < 3; ++k) {
                const std::string_view number = args[++i];
                const std::optional<double> value = ReadCoordinate(number);
                if (!value) return UsageError(command, Quoted(number) + " is not a finite number");
                p[k] = *value;
            }
            invocation.points.push_back(p);
        } else if (arg == "--format" && command->takesFormat) {
            if (i + 1 == args.size()) return UsageError(command, "--format needs a format: text or tsv");
            invocation.format = args[++i];
            if (invocation.format != "text" && invocation.format != "tsv")
                return UsageError(command, "unknown format " + Quoted(invocation.format) + " (text or tsv)");
        } else if (arg == "--list" && command->takesList) {
            invocation.list = true;
        } else {
            return UsageError(command, "unknown option " + Quoted(arg) + " for " + command->name);
        }
    }

    const int count = static_cast<int>(invocation.operands.size());
    if (invocation.list) {
        if (count > 0) return UsageError(command, "--list takes no operand, but got " + Quoted(invocation.operands[0]));
    } else if (count < command->minOperands) {
        return UsageError(command, std::string("missing operand: ") + command->operands);
    } else if (count > command->maxOperands) {
        return UsageError(command, "one operand too many: " + Quoted(invocation.operands[command->maxOperands]) +
                                       " (quote the statements as one TEXT)");
    }
    if (command->takesPoints && invocation.points.empty())
        return UsageError(command, std::string(command->name) + " needs at least one --point X Y Z");
    return request;
}

}  // namespace kestrane::cli
