#include "cli/help_text.h"

#include <algorithm>
#include <cstring>

namespace kestrane::cli {

namespace {

constexpr const char* kDescription =
    "Compose, explain, invert and apply 3D affine transformation matrices written as a\n"
    "ray tracer's scene statements, and scan whole scene files for them, without a window.\n";

constexpr const char* kOptions =
    "Options:\n"
    "  --point X Y Z        a point for apply; give it once for each point\n"
    "  --list               with export: name each form and how its tool applies it\n"
    "  --format text|tsv    with scan: three lines a run (text, the default), or one\n"
    "                       tab-separated line a run (tsv)\n"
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
    "  Each statement is composed after the ones before it: M becomes M * T. V is a vector\n"
    "  <a, b, c> or a number n that stands for <n, n, n>. Expressions take numbers (1,\n"
    "  -2.5, .5, 1e-3), pi, the unit vectors x, y and z, + - * / with parentheses, and\n"
    "  sqrt, sin, cos, tan, abs, radians and degrees. // and /* */ are comments. A matrix\n"
    "  text is a statement, so explain and invert take what Copy writes.\n"
    "\n"
    "  translate V          move by V\n"
    "  scale V              scale by V (no component 0)\n"
    "  rotate V             turn by V's degrees about X, then Y, then Z\n"
    "  matrix < e00, e01, e02, e10, ..., e32 >\n"
    "                       twelve elements, in the matrix text's order\n"
    "  transform { ... }    a block of statements; inverse anywhere in it inverts the block\n"
    "\n"
    "Scan:\n"
    "  scan steps through whole scene files (FILE, or standard input for none or -)\n"
    "  by their tokens and braces, and lists each run of consecutive transformation\n"
    "  statements that applies to one object, texture, pigment, camera, light or\n"
    "  declared transform, in three lines: FILE:LINE:COLUMN of its first statement\n"
    "  (FILE is - for standard input), its matrix text, its shortest statements; a\n"
    "  blank line stands between runs. Objects, strings, comments and directives are\n"
    "  stepped over; the file's top-level #declare of floats, vectors and transforms\n"
    "  before a run are used in it. A run that does not read is listed with \"does not\n"
    "  read\" and the reason. With --format tsv each run is one line of five\n"
    "  tab-separated fields: FILE, LINE, COLUMN, the matrix text (or -), the shortest\n"
    "  statements (or the reason); a backslash, tab, LF and CR inside a field are\n"
    "  written \\\\, \\t, \\n and \\r.\n"
    "\n"
    "Exit status:\n"
    "  0                    the command did what it was asked\n"
    "  1                    the text does not read (kestrane-cli: LINE:COLUMN: message on\n"
    "                       standard error), the matrix has no inverse, or a point's\n"
    "                       image is beyond the range of doubles; for scan, a FILE\n"
    "                       cannot be read (the others are still scanned); a run\n"
    "                       that does not read is no failure\n"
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
    "                       the matrix as NumPy code for column vectors\n"
    "  kestrane-cli scan --format tsv scene.pov\n"
    "                       every run of statements in scene.pov, one line each\n";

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
