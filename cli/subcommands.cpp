/*
 * Keeps the command table and looks its rows up by name. A row joins the usage text and operand
 * limits to the option flags and the function that runs the command, so whoever holds the row
 * needs no other switch on the command's name.
 */
#include "cli/subcommands.h"

#include <climits>

#include "cli/commands.h"
#include "cli/scan_command.h"

namespace kestrane::cli {

namespace {

// The three numbers after the summary are minOperands, maxOperands and textOperand, the last
// counted from 0: export's 1, 2, 1 requires FORMAT and finds the optional TEXT at operands[1].
// tween's minimum is 0 because --from-file and --to-file can stand in for both ends.
const SubcommandSpec kSubcommands[] = {
    {"compose", "[TEXT]", nullptr, "print the matrix the statements compose, as one matrix text", 0, 1, 0,
     kStatements | kClock | kMatrixText | kEach, RunCompose},
    {"explain", "[TEXT]", nullptr, "print the shortest statements that give the same matrix", 0, 1, 0,
     kStatements | kClock | kTolerance | kForm | kEach, RunExplain},
    {"invert", "[TEXT]", nullptr, "print the matrix text of the inverse", 0, 1, 0,
     kStatements | kClock | kMatrixText | kEach, RunInvert},
    {"apply", "[TEXT] --point X Y Z...", "[TEXT] --points FILE", "print where each point goes, one \"x y z\" line each",
     0, 1, 0, kStatements | kClock | kPoints, RunApply},
    {"export", "FORMAT [TEXT]", "--list", "print the matrix in another tool's form; --list names the forms", 1, 2, 1,
     kStatements | kClock | kList | kAxes | kEach, RunExport},
    {"import", "FORMAT|auto [TEXT]", "--list",
     "print the matrix text of a matrix in another tool's form; --list names the forms read", 1, 2, 1,
     kStatements | kMatrixText | kList | kAxes | kEach, RunImport},
    {"convert", "FROM TO [TEXT]", "--list",
     "print in TO's axes the matrix text of a matrix in FROM's; --list names the axes", 2, 3, 2,
     kStatements | kClock | kMatrixText | kList, RunConvert},
    {"tween", "FROM TO", nullptr, "print statements in clock that move from the matrix FROM to TO", 0, 2, 0, kTween,
     RunTween},
    {"scan", "[--format tsv] [FILE...]", nullptr, "list every run of transformation statements in scene files", 0,
     INT_MAX, 0, kClock | kMatrixText | kFormat, RunScan},
};

}  // namespace

std::span<const SubcommandSpec> Subcommands() { return kSubcommands; }

// The match is exact, case included. The pointer leads into the static table, so it stays valid
// and is not the caller's to free.
const SubcommandSpec* FindSubcommand(std::string_view name) {
    for (const SubcommandSpec& command : kSubcommands)
        if (name == command.name) return &command;
    return nullptr;
}

}  // namespace kestrane::cli
