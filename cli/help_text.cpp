#include "cli/help_text.h"

#include <algorithm>
#include <cstring>

namespace kestrane::cli {

namespace {

constexpr const char* kDescription =
    "Compose, explain, invert and apply 3D affine transformation matrices written as a\n"
    "ray tracer's scene statements, without a window.\n";

constexpr const char* kOptions =
    "Options:\n"
    "  --point X Y Z        a point for apply; give it once for each point\n"
    "  --list               with export: name each form and how its tool applies it\n"
    "  --                   every argument after it is an operand, even one starting with -\n"
    "  -h, --help           display this help and exit (after a command: its usage)\n"
    "      --version        output version information and exit\n";

constexpr const char* kDetails =
    "TEXT:\n"
    "  The statements, as one argument (quote it). Without TEXT, or when TEXT is -, they\n"
    "  are read from standard input, all of it. Numbers on the command line and in the\n"
    "  output always use \".\", whatever the locale.\n"
    "\n"
    "Matrix text:\n"
    "  The twelve elements row by row, as the window's Copy writes them, each cut after\n"
    "  twelve decimals. Points are row vectors, (x, y, z, 1) * M: rows 1 to 3 are the\n"
    "  linear part, row 4 the translation; the fourth column is always (0, 0, 0, 1).\n"
    "  The identity:\n"
    "\n"
    "  matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
    "\n"
    "Statements:\n"
    "  The scene language as the ray tracer reads it. Each statement is composed after the\n"
    "  ones before it: M becomes M * T. V is a vector <a, b, c> (commas may be left out:\n"
    "  <1 2 3>), a vector <a, b> with z = 0, or a number n that stands for <n, n, n>.\n"
    "  Expressions take numbers (1, -2.5, .5, 1e-3), pi, clock, x, y and z, true, yes, on\n"
    "  (1) and false, no, off (0), declared names, + - * / with parentheses (a float with a\n"
    "  vector is promoted; vector * and / vector work component by component), .x .y .z\n"
    "  .u .v, and the functions abs acos acosh asin asinh atan atan2 atanh ceil cos cosh\n"
    "  degrees exp floor int ln log max min mod pow radians sin sinh sqrt tan tanh vlength\n"
    "  vnormalize vdot vcross vrotate vaxis_rotate (angles in radians). // and /* */ are\n"
    "  comments (/* */ nest); LF, CR and CRLF end a line; a byte-order mark is skipped. A\n"
    "  matrix text is a statement, so explain and invert take what Copy writes.\n"
    "\n"
    "  translate V          move by V\n"
    "  scale V              scale by V (no component 0)\n"
    "  rotate V             turn by V's degrees about X, then Y, then Z\n"
    "  matrix < e00, e01, e02, e10, ..., e32 >\n"
    "                       twelve elements, in the matrix text's order\n"
    "  transform { ... }    a block of statements; inverse anywhere in it inverts the block\n"
    "  transform NAME       a transform declared before (NAME alone does the same)\n"
    "  Shear_Trans(A, B, C)  Matrix_Trans(A, B, C, D)  Axis_Rotate_Trans(AXIS, DEGREES)\n"
    "  Rotate_Around_Trans(R, P)  Axial_Scale_Trans(AXIS, AMOUNT)  Point_At_Trans(YAXIS)\n"
    "  Reorient_Trans(AXIS1, AXIS2)\n"
    "                       the named transformations of transforms.inc\n"
    "  #declare NAME = VALUE [;]\n"
    "                       names a float, a vector or a transform for the statements\n"
    "                       after it (#local does the same); composes nothing\n"
    "  #include \"transforms.inc\"\n"
    "                       does nothing (nor math.inc, functions.inc); other files are\n"
    "                       not read\n"
    "  Loops, conditionals, macros, strings and objects are errors that name them.\n"
    "\n"
    "Exit status:\n"
    "  0                    the command did what it was asked\n"
    "  1                    the text does not read (kestrane-cli: LINE:COLUMN: message on\n"
    "                       standard error), the matrix has no inverse, or a point's\n"
    "                       image is beyond the range of doubles\n"
    "  2                    a wrong command line\n"
    "\n"
    "Examples:\n"
    "  kestrane-cli compose 'rotate <0, 0, 90> translate <1, 2, 3>'\n"
    "                       the matrix text of a quarter turn about Z, then a move\n"
    "  kestrane-cli explain 'matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>'\n"
    "                       the same matrix as scale, rotate and translate statements\n"
    "  echo 'scale 2 translate x' | kestrane-cli invert\n"
    "                       the inverse of statements read from standard input\n"
    "  kestrane-cli apply 'rotate <0, 0, 90>' --point 1 0 0 --point 0.5 -2 3\n"
    "                       where two points go\n"
    "  kestrane-cli export numpy 'rotate <0, 0, 90>'\n"
    "                       the matrix as NumPy code for column vectors\n";

std::string UsageLine(const char* lead, const CommandSpec& command, const char* operands) {
    return std::string(lead) + kProgram + " " + command.name + " " + operands + "\n";
}

}  // namespace

std::string UsageText(const CommandSpec* command) {
    std::string text;
    const char* lead = "Usage: ";
    for (const CommandSpec& c : CommandSpecs()) {
        if (command != nullptr && command != &c) continue;
        text += UsageLine(lead, c, c.operands);
        lead = "  or:  ";
        if (c.alternative != nullptr) text += UsageLine(lead, c, c.alternative);
    }
    if (command == nullptr) text += std::string(lead) + kProgram + " --help | --version\n";
    return text;
}

std::string HelpText() {
    std::string text = UsageText(nullptr);
    text += kDescription;
    text += "\nCommands:\n";
    for (const CommandSpec& c : CommandSpecs()) {
        std::string head = std::string("  ") + c.name + " " + c.operands;
        // The summary in a column of its own, or on the next line when the head is too wide.
        constexpr std::size_t kColumn = 23;
        if (head.size() + 2 > kColumn) {
            head += "\n";
            head.append(kColumn, ' ');
        } else {
            head.append(kColumn - head.size(), ' ');
        }
        text += head + c.summary + "\n";
    }
    text += "\n";
    text += kOptions;
    text += "\n";
    text += kDetails;
    return text;
}

std::string CommandHelpText(const CommandSpec& command) {
    return UsageText(&command) + command.summary + "\n" + "Try '" + kProgram + " --help' for more information.\n";
}

std::string VersionText() { return std::string(kProgram) + " (Kestrane) " + KESTRANE_VERSION + "\n"; }

void FailUsage(const CommandSpec* command, std::string_view message, Outcome& outcome) {
    outcome.out.clear();
    outcome.err = std::string(kProgram) + ": " + std::string(message) + "\n" + UsageText(command) + "Try '" + kProgram +
                  " --help' for more information.\n";
    outcome.status = kUsage;
}

}  // namespace kestrane::cli
