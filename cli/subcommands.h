#pragma once

// The tool's subcommands, one row each: how the command line names and shows it, which
// operands and options it takes, and what it runs.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/outcome.h"
#include "engine/axes_convention.h"

namespace kestrane::cli {

using Point = std::array<double, 3>;

struct SubcommandSpec;

// --each: one text a line, or (--each=block) one a block of lines between blank lines.
enum class EachText { Whole, Line, Block };

// One command line, read: the command, its operands in order, its points and options.
struct Invocation {
    const SubcommandSpec* command = nullptr;
    std::vector<std::string_view> operands;
    std::vector<Point> points;                   // --point, in order
    std::optional<std::string_view> pointsFile;  // --points
    std::optional<std::string_view> file;        // --file: the statements' file, "-" for standard input
    double clock = 0;                            // --clock
    bool clockGiven = false;
    bool list = false;                          // --list
    bool exact = false;                         // --exact
    std::optional<double> tolerance;            // --tolerance: explain's bound on each element
    std::optional<std::string_view> form;       // --form: explain's text in that form, or "auto"
    std::string_view format = "text";           // --format: scan's output, "text" or "tsv"
    bool axes = false;                          // --axes: convert between the tool's axes and the scene's
    const AxesConvention* axesNamed = nullptr;  // --axes NAME: those axes rather than the form's own
    EachText each = EachText::Whole;            // --each, --each=block
    std::optional<std::string_view> fromFile;   // --from-file: tween's FROM, "-" for standard input
    std::optional<std::string_view> toFile;     // --to-file: tween's TO
    bool screw = false;                         // --screw
    double clockFrom = 0, clockTo = 1;          // --clock-range A B
};

// What a command takes beyond its operands; each option is offered to the commands that
// have its flag.
enum Takes : unsigned {
    kStatements = 1u << 0,  // TEXT or --file: the text it reads (statements, or a form for import)
    kClock = 1u << 1,       // --clock: it reads statements, from TEXT or otherwise
    kMatrixText = 1u << 2,  // --exact: it prints a matrix text
    kPoints = 1u << 3,      // --point and --points
    kList = 1u << 4,        // --list
    kFormat = 1u << 5,      // --format text|tsv
    kAxes = 1u << 6,        // --axes [NAME]
    kTolerance = 1u << 7,   // --tolerance T: it writes statements within T of each element
    kTween = 1u << 8,       // --from-file, --to-file, --screw, --clock-range A B
    kForm = 1u << 9,        // --form FORMAT|auto: it reads TEXT in another tool's form
    kEach = 1u << 10,       // --each and --each=block: many texts, one output line each
};

struct SubcommandSpec {
    const char* name;
    const char* operands;     // as the usage line shows them, after the name
    const char* alternative;  // a second usage line's operands, or nullptr
    const char* summary;      // one line for --help
    int minOperands, maxOperands;
    int textOperand;  // the operand that holds TEXT
    unsigned takes;   // Takes flags
    void (*run)(const Invocation& invocation, Outcome& outcome);
};

// Every command, in the order --help lists them.
std::span<const SubcommandSpec> Subcommands();

// The command of that name, or nullptr.
const SubcommandSpec* FindSubcommand(std::string_view name);

}  // namespace kestrane::cli
