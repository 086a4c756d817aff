#pragma once

// The tool's commands, one row each: how the command line names and shows it, which
// operands and options it takes, and what it runs.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/outcome.h"

namespace kestrane::cli {

using Point = std::array<double, 3>;

struct CommandSpec;

// One command line, read: the command, its operands in order, its points and flags.
struct Invocation {
    const CommandSpec* command = nullptr;
    std::vector<std::string_view> operands;
    std::vector<Point> points;
    bool list = false;
    std::string_view format = "text";  // scan's output: "text" or "tsv"
};

// Standard input whole into `text`; false, with the reason in `error`, when it cannot be read.
using ReadInput = std::function<bool(std::string& text, std::string& error)>;

struct CommandSpec {
    const char* name;
    const char* operands;     // as the usage line shows them, after the name
    const char* alternative;  // a second usage line's operands, or nullptr
    const char* summary;      // one line for --help
    int minOperands, maxOperands;
    int textOperand;  // the operand that holds TEXT
    bool takesPoints;
    bool takesList;
    void (*run)(const Invocation& invocation, const ReadInput& read, Outcome& outcome);
    bool takesFormat = false;  // --format text|tsv
};

// Every command, in the order --help lists them.
std::span<const CommandSpec> CommandSpecs();

// The command of that name, or nullptr.
const CommandSpec* FindCommand(std::string_view name);

}  // namespace kestrane::cli
