/*
 * Builds the strings shown for help, version and wrong command lines, out of fixed text and two
 * tables, Subcommands() and AxesConventions(). UsageText is the shared core: HelpText opens with
 * its lines for the whole table, while CommandHelpText and FailUsage can narrow it to one command.
 * HelpText then joins the description, the command list, the options and the longer sections in a
 * fixed order, with AxesText producing the one section in the middle that is computed from a
 * table. Nothing is printed here and no state is kept between calls: the functions return strings,
 * except FailUsage, which fills in the caller's Outcome.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <cstring>

#include "text/axes_text.h"

namespace kestrane::cli {

namespace {

// Adjacent literals join into one string, so each line has to carry its own \n; a line without one
// would run straight into the next. HelpText appends this directly below the usage lines, with no
// blank line between.
constexpr const char* kDescription =
    "Compose, explain, invert and apply 3D affine transformation matrices written as a\n"
    "ray tracer's scene statements, scan whole scene files for them, without a window,\n"
    "move matrices to and from the forms other tools print and read, and write the\n"
    "statements in clock that animate from one matrix to another.\n";

// The descriptions start at column 23, the same column HelpText pads the command summaries to, so
// moving one means moving the other. The layout is by hand: "  --file FILE" is 13 characters and
// is followed by 10 spaces. The option names and defaults are plain text that nothing here ties to
// the code reading the command line, so a change there has to be repeated here. "See Axes" and
// "see Explain" refer to section headings further down the help.
constexpr const char* kOptions =
    "Options:\n"
    "  --file FILE          read the statements (for import, the form) from FILE instead of\n"
    "                       TEXT (- for standard input)\n"
    "  --clock T            the value of clock in the statements (0 when not given)\n"
    "  --exact              with compose, invert, import and scan: write each element with\n"
    "                       the shortest digits that read back as the same double\n"
    "  --point X Y Z        a point for apply; give it once for each point\n"
    "  --points FILE        for apply: read points from FILE (- for standard input), one\n"
    "                       \"x y z\" line each, as they arrive, however many; blank lines\n"
    "                       and lines starting with # are skipped, and # after the three\n"
    "                       numbers starts a comment\n"
    "  --list               with export: name each form and how its tool applies it;\n"
    "                       with import: name each form read and how it is recognised\n"
    "  --format text|tsv    with scan: three lines a run or more (text, the default), or one\n"
    "                       tab-separated line a run (tsv)\n"
    "  --axes [NAME]        with export and import: convert between the scene's axes and\n"
    "                       the form's tool's, or NAME's (also --axes=NAME); see Axes\n"
    "  --tolerance T        with explain: statements whose matrix is within T of each of\n"
    "                       the twelve elements (without it, within the text's precision\n"
    "                       and 1e-11 of the largest element of each element's row; see\n"
    "                       Explain)\n"
    "  --form FORMAT|auto   with explain: read TEXT (with --each, each text) in another\n"
    "                       tool's form, as import reads it (import --list names the\n"
    "                       forms), with that text's precision\n"
    "  --each               with compose, explain, invert, import and export: each line\n"
    "                       of the input is one text, and the output is one line a text,\n"
    "                       in order; a text that fails gives an empty line, and its\n"
    "                       error on standard error after FILE:LINE: (status 1)\n"
    "  --each=block         the same for texts over several lines (NumPy's repr, Blender's\n"
    "                       print): each block of lines between blank lines is one text\n"
    "  --from-file FILE     with tween: read FROM from FILE (- for standard input)\n"
    "  --to-file FILE       with tween: read TO from FILE (- for standard input)\n"
    "  --screw              with tween: move along a screw, turning about a fixed line\n"
    "                       while sliding along it (FROM and TO of the same stretch)\n"
    "  --clock-range A B    with tween: FROM at clock A and TO at clock B (0 and 1 when\n"
    "                       not given)\n"
    "  --                   every argument after it is an operand, even one starting with -\n"
    "  -h, --help           display this help and exit (after a command: its usage)\n"
    "      --version        output version information and exit\n";

constexpr const char* kDetails =
    "TEXT:\n"
    "  The statements, as one argument (quote it), or from --file FILE. Without either, or\n"
    "  when TEXT is -, they are read from standard input, all of it; on a terminal, end it\n"
    "  with Ctrl-D at the start of a line. An input read whole, standard input or a\n"
    "  file (the statements, import's form, each FILE of scan), may hold at most 256\n"
    "  MiB, and takes about its size in memory; --points is read a line at a time, so\n"
    "  a list of any length takes the memory of one line (at most 256 MiB), and so is\n"
    "  the input of --each, a text at a time (each at most 256 MiB). export rows --each\n"
    "  writes each matrix's four lines and a blank line. Numbers on the command line\n"
    "  and in the output always use \".\", whatever the locale, and a number that is\n"
    "  too small for a double reads as 0. A message that quotes an argument shows\n"
    "  control, format and direction characters as U+XXXX.\n"
    "\n"
    "Matrix text:\n"
    "  The twelve elements row by row, as the window's Copy writes them, each cut after\n"
    "  twelve decimals. Points are row vectors, (x, y, z, 1) * M: rows 1 to 3 are the\n"
    "  linear part, row 4 the translation; the fourth column is always (0, 0, 0, 1).\n"
    "  The identity:\n"
    "\n"
    "  matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
    "\n"
    "  When the cut moves an element by more than 1e-9 of its row's largest element, a\n"
    "  note on standard error names it (row,column, from 1) and says whether it became\n"
    "  0; a smaller loss has none, so -1e-13 beside a 1 is written -0 without a note.\n"
    "  With --exact each element has the shortest digits that read back as the same\n"
    "  double, in exponent form where that is shorter; the text is still a statement that\n"
    "  reads to exactly that matrix:\n"
    "\n"
    "  matrix < 1e-13, 0, 0, 0, 1e-13, 0, 0, 0, 1e-13, 0, 0, 0>\n"
    "\n"
    "Explain:\n"
    "  explain writes the shortest statements whose matrix lies, element by element,\n"
    "  within a tolerance of the matrix read: scale then rotate, rotate then scale,\n"
    "  rotate, scale and rotate again, or one matrix statement, the translation last. A\n"
    "  matrix text (the whole text one matrix < ... > of twelve plain numbers) and a\n"
    "  form's text carry a precision: one unit of the finest last digit among their\n"
    "  numbers, so 0.779422863405 gives 1e-12, 0.707107 gives 1e-6, 0.7071 gives 1e-4 and\n"
    "  1.5e-7 gives 1e-8 (for a glTF node's translation, rotation and scale, what their\n"
    "  last digits leave open in the matrix). The tolerance is that precision plus 1e-11\n"
    "  of the largest element of the element's row. Other statements, and a text whose\n"
    "  finest digit is coarser than the fourth decimal (whole numbers, 0.8, 6.25), carry\n"
    "  none: 1e-11 of the row alone, the numbers taken as written. --tolerance T takes T\n"
    "  for every element instead. What explain writes reads back within the tolerance;\n"
    "  export statements writes the same. With --each, each text carries its own\n"
    "  precision.\n"
    "\n"
    "Statements:\n"
    "  The scene language as the ray tracer reads it. Each statement is composed after the\n"
    "  ones before it: M becomes M * T. V is a vector <a, b, c> (commas may be left out:\n"
    "  <1 2 3>), a vector <a, b> with z = 0, or a number n that stands for <n, n, n>.\n"
    "  Expressions take numbers (1, -2.5, .5, 1e-3), pi, clock, x, y, z, u and v, true,\n"
    "  yes, on (1) and false, no, off (0), declared names, macros called for a value, + - *\n"
    "  / with parentheses (a float with a vector is promoted; vector * and / vector work\n"
    "  component by component), the comparisons < <= = != >= > and & | ! (1 or 0), C ? A :\n"
    "  B, .x .y .z .u .v, and the functions abs acos acosh asin asinh atan atan2 atanh ceil\n"
    "  cos cosh degrees exp floor int ln log max min mod pow radians sin sinh sqrt tan tanh\n"
    "  vlength vnormalize vdot vcross vrotate vaxis_rotate vtransform vinv_transform\n"
    "  (angles in radians). In a vector's < > a comparison stands in parentheses. // and\n"
    "  /* */ are comments (/* */ nest); LF, CR and CRLF end a line; a byte-order mark is\n"
    "  skipped. A matrix text is a statement, so explain and invert take what Copy writes.\n"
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
    "                       after it, wherever it stands; #local does so in the macro call\n"
    "                       it stands in; #undef NAME removes it; composes nothing\n"
    "  #if (C) ... #elseif (C) ... #else ... #end   #ifdef (NAME)   #ifndef (NAME)\n"
    "  #switch (V) #case (A) ... #break #range (LO, HI) ... #else ... #end\n"
    "                       the branch whose condition is not 0; a #case without #break\n"
    "                       goes on into the next; a branch not taken is not evaluated\n"
    "  #while (C) ... #end   #for (I, START, END [, STEP]) ... #end\n"
    "                       repeat the statements: at most 1000000 passes in all\n"
    "  #macro NAME(P, ...) ... #end   NAME(A, ...)\n"
    "                       a call reads the body in place of it, as statements or as its\n"
    "                       value, P bound to A's value or, for a plain name, to the name\n"
    "                       (at most 1000 calls within calls, 1000000 in all)\n"
    "  #include \"transforms.inc\"\n"
    "                       does nothing (nor math.inc, functions.inc); other files are\n"
    "                       not read\n"
    "  Strings, objects, files and the ray tracer's own rand, trace... are errors that name\n"
    "  them. A component at the start of a vector (translate V.x) and a 2-component vector\n"
    "  with a 3-component one, which the ray tracer reads otherwise, are refused with the\n"
    "  spelling both read alike; a matrix of determinant 0, which it renders with its\n"
    "  translation alone, gets a note on standard error.\n"
    "\n"
    "Forms:\n"
    "  export writes the matrix in a form another tool reads (export --list); import reads\n"
    "  what the tool prints, NumPy's repr, str and tolist(), Blender's repr and print(),\n"
    "  OpenSCAD's echo, three.js's set(), elements and JSON, CSS's computed matrix3d() and\n"
    "  matrix(), a glTF node (import --list). Under auto the wrapper (numpy.array(, <Matrix,\n"
    "  multmatrix(, matrix3d(, a JSON object...) names the form, and the form picked is noted\n"
    "  on standard error; a bare list of numbers with commas is refused, for it may hold row\n"
    "  or column vectors. A projection (a last row other than 0 0 0 1) is refused.\n";

// After the list of conventions.
constexpr const char* kAxesDetails =
    "\n"
    "  Without --axes every form keeps the coordinates as they are. With --axes, import\n"
    "  reads the tool's matrix M and prints C^-1 * M * C, the same map in the scene's\n"
    "  axes, and export writes C * M * C^-1; --axes NAME takes NAME's axes instead of the\n"
    "  form's (the argument after --axes is NAME only when it is one of the names above),\n"
    "  and --axes scene changes nothing. convert FROM TO [TEXT] converts a matrix text\n"
    "  from FROM's axes into TO's. Each element only moves or changes its sign, so a\n"
    "  conversion rounds nothing and converting back gives the same doubles; a zero\n"
    "  keeps its sign.\n";

// Starts with its own blank line, because HelpText adds no separator before it. Backslashes are
// doubled for the compiler: the four in the tsv paragraph print as two, and \\t prints as a
// backslash and a t. The examples spell the program name out, so they do not follow kProgram.
// Their numbers are meant to hold: the explain matrix is scale 2, a quarter turn about Z and a
// move by <1, 2, 3>; the wheel of radius 1 moves by pi/2, the arc a quarter turn unrolls; the
// door's statements leave the point x = 1 where it is.
constexpr const char* kLastDetails =
    "\n"
    "Scan:\n"
    "  scan steps through whole scene files (FILE, or standard input for none or -)\n"
    "  by their tokens and braces, and lists each run of consecutive transformation\n"
    "  statements that applies to one object, texture, pigment, camera, light or\n"
    "  declared transform, in three lines: FILE:LINE:COLUMN of its first statement\n"
    "  (FILE is - for standard input, with control, format and direction characters as\n"
    "  U+XXXX), its matrix text, its shortest statements; then how it was reached through\n"
    "  loops and calls, and a note where the ray tracer renders it otherwise, a line each\n"
    "  when there are; a blank line stands between runs. The file's code runs: its\n"
    "  declarations, conditionals, loops and macro calls, so that a run is listed for each\n"
    "  pass or call that reaches it (at most 1000000 records a file); objects, strings and\n"
    "  comments are stepped over. A run that does not read is listed with \"does not\n"
    "  read\" and the reason, as is once each a run in a macro that is never called. With\n"
    "  --format tsv each run is one line of seven tab-separated fields: FILE, LINE,\n"
    "  COLUMN, the matrix text (or -), the shortest statements (or the reason), how it was\n"
    "  reached (or -), the note (or -); a backslash, tab, LF and CR inside a field are\n"
    "  written \\\\, \\t, \\n and \\r.\n"
    "\n"
    "Tween:\n"
    "  tween FROM TO writes one line of statements in clock that composes to FROM's\n"
    "  matrix at clock 0 and TO's at clock 1, each element within 1e-10 of its row's\n"
    "  largest. Each end's linear part is split into a stretch S, applied first, and a\n"
    "  rotation R (S * R, the polar decomposition); S and the translation go linearly,\n"
    "  and R turns from FROM's about one fixed axis by the shorter way round (slerp):\n"
    "  scale V (or matrix < ... > where S is not diagonal), rotate <...> of FROM's\n"
    "  rotation, Axis_Rotate_Trans(<axis>, angle*clock) (rotate angle*clock*y about a\n"
    "  coordinate axis), translate <a + b*clock, ...>; terms that vanish are left out,\n"
    "  each number has the fewest digits that keep the ends. A turn of exactly 180\n"
    "  degrees goes about the axis whose largest component is positive (the first of\n"
    "  x, y, z on a tie). Two mirrored ends are taken as -1 times two that are not, so\n"
    "  that the stretch stays negative throughout. --screw writes transform { FROM }\n"
    "  translate -P, the turn, translate P + <slide>*clock, P the point of the screw's\n"
    "  axis nearest the origin. A mirrored end with one that is not, a singular end\n"
    "  (one invert refuses) and, with --screw, two ends of different stretch are\n"
    "  refused with the reason.\n"
    "\n"
    "Exit status:\n"
    "  0                    the command did what it was asked\n"
    "  1                    the text does not read (kestrane-cli: LINE:COLUMN: message on\n"
    "                       standard error), the matrix has no inverse, a point's image\n"
    "                       is beyond the range of doubles, a line of a points file is not\n"
    "                       a point (kestrane-cli: FILE:LINE: message; the images before\n"
    "                       it are written), the form named cannot hold the matrix\n"
    "                       (gltf-trs and a shear), an input cannot be read (kestrane-cli:\n"
    "                       FILE: reason) or holds more than 256 MiB (a line of points,\n"
    "                       more than 256 MiB), or memory runs out; for scan, a FILE\n"
    "                       cannot be read (the others are still scanned); a run that\n"
    "                       does not read is no failure; for tween, the ends cannot be\n"
    "                       joined (see Tween); with --each, any text that fails (the\n"
    "                       others are still written)\n"
    "  2                    a wrong command line\n"
    "\n"
    "Examples:\n"
    "  kestrane-cli compose 'rotate <0, 0, 90> translate <1, 2, 3>'\n"
    "                       the matrix text of a quarter turn about Z, then a move\n"
    "  kestrane-cli explain 'matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>'\n"
    "                       the same matrix as scale, rotate and translate statements\n"
    "  kestrane-cli explain --form numpy 'array([[0.866025, -0.5, 0, 1], ...])'\n"
    "                       the statements of a matrix another tool printed with 6 decimals\n"
    "  echo 'scale 2 translate x' | kestrane-cli invert\n"
    "                       the inverse of statements read from standard input\n"
    "  kestrane-cli apply 'rotate <0, 0, 90>' --point 1 0 0 --point 0.5 -2 3\n"
    "                       where two points go\n"
    "  kestrane-cli apply --file scene.inc --points points.txt\n"
    "                       where each point of a file goes, for statements in a file\n"
    "  kestrane-cli compose --clock 0.25 'rotate 360*clock*z'\n"
    "                       the matrix at a quarter of an animation\n"
    "  kestrane-cli invert --exact 'scale 1e13'\n"
    "                       the inverse with every digit it needs\n"
    "  kestrane-cli export numpy 'rotate <0, 0, 90>'\n"
    "                       the matrix as NumPy code for column vectors\n"
    "  kestrane-cli import auto '<Matrix 4x4 (0.0000, -1.0000, 0.0000, 1.0000) ...>'\n"
    "                       the matrix text of a matrix Blender printed\n"
    "  kestrane-cli import blender --axes --file matrix_world.txt\n"
    "                       the same for a Blender object, z up turned into the scene's y up\n"
    "  kestrane-cli convert zup yup 'translate <1, 2, 3>'\n"
    "                       a move in Blender's axes, in glTF's\n"
    "  kestrane-cli import auto --each --file matrices.txt\n"
    "                       the matrix text of each line's matrix, in one run\n"
    "  kestrane-cli tween --screw '' 'translate -x rotate -90*y translate x'\n"
    "                       a door hinged at x = 1 swinging open as clock goes 0 to 1\n"
    "  kestrane-cli tween '' 'rotate -90*z translate <pi/2, 0, 0>'\n"
    "                       a wheel of radius 1 rolling a quarter turn along x\n"
    "  kestrane-cli tween '' 'scale 2 rotate 90*y'\n"
    "                       a box growing to twice its size while it turns\n"
    "  kestrane-cli scan --format tsv scene.pov\n"
    "                       every run of statements in scene.pov, one line each\n";

// The Axes section: each convention on a line of its own, from the table.
std::string AxesText() {
    // The fixed lead-in explains what the coordinates in the second column mean, so it has to come
    // before the rows. It ends with an empty line, which sets the table apart.
    std::string text =
        "Axes:\n"
        "  Each form's tool sees the world in axes of its own (export --list names them); the\n"
        "  scene's are left-handed: x to the right, y up, z into the screen. A convention C is\n"
        "  where the tool's point (x, y, z) lies in the scene's world:\n"
        "\n";
    // Rows come out in the order of the table, so a convention added there appears in the help
    // without a change here, as long as its name and coordinates fit the column widths below.
    for (const AxesConvention* axes : AxesConventions()) {
        std::string line = std::string("  ") + axes->name;
        // Pads the indented name to column 9: "  zup" is 5 characters and gets 4 spaces. The
        // subtraction is unsigned, so the name may have at most 7 characters; with a longer one
        // the count would wrap round to a huge value and append would throw instead of padding by
        // nothing. A name of exactly 7 would touch the coordinates.
        line.append(9 - line.size(), ' ');
        line += CoordinatesText(axes->toScene);
        // The width counts from the start of the line, not from the coordinates, so the 9 columns
        // already used leave 13 for them. A ten-character text ends at 19 and gets 3 spaces. The
        // same unsigned limit applies: more than 13 characters would wrap the count.
        line.append(22 - line.size(), ' ');
        text += line + axes->world + "\n";
    }
    // The closing text has to follow the rows, since it says that the argument after --axes is a
    // NAME only when it is "one of the names above". It brings its own leading blank line.
    return text + kAxesDetails;
}

// One usage line. The operands are a parameter rather than read from the command, so that the same
// layout serves both the main operand form and the alternative one. They must not be null, because
// they are appended as a C string. The lead brings its own spacing, and nothing is inserted
// between it and the program name.
std::string UsageLine(const char* lead, const SubcommandSpec& command, const char* operands) {
    // Wrapping the lead in std::string first makes each + after it a string concatenation; two
    // plain C strings cannot be added.
    return std::string(lead) + kProgram + " " + command.name + " " + operands + "\n";
}

}  // namespace

// Usage lines for one command, or for the whole table when command is null. A command is
// recognised by its address, not its name, so the pointer must be to the element inside
// Subcommands(). A pointer to a copy would match nothing and give an empty string, as the closing
// --help line is added only for null.
std::string UsageText(const SubcommandSpec* command) {
    std::string text;
    // Both leads are 7 characters wide, so the program name lines up in the first line and in
    // those below it.
    const char* lead = "Usage: ";
    for (const SubcommandSpec& c : Subcommands()) {
        // Skipping comes before the lead changes, so a command late in the table still gets
        // "Usage: " on its first line.
        if (command != nullptr && command != &c) continue;
        text += UsageLine(lead, c, c.operands);
        // Changed as soon as a line is written, so the alternative of the very first command
        // already reads "or".
        lead = "  or:  ";
        // A null alternative means the command has a single form; UsageLine could not take the
        // null.
        if (c.alternative != nullptr) text += UsageLine(lead, c, c.alternative);
    }
    // --help and --version on their own belong to no command, so they are listed only with the
    // full set. Using lead here rather than a fixed "or" keeps the line right even if the table
    // were empty.
    if (command == nullptr) text += std::string(lead) + kProgram + " --help | --version\n";
    return text;
}

// The full help. The sections do not separate themselves uniformly: some constants begin with a
// newline and others rely on one added here, so reordering them means checking the blank lines
// again.
std::string HelpText() {
    std::string text = UsageText(nullptr);
    text += kDescription;
    text += "\nCommands:\n";
    for (const SubcommandSpec& c : Subcommands()) {
        // Only the main operands are shown beside the name; a command's alternative form appears
        // in the usage lines at the top.
        std::string head = std::string("  ") + c.name + " " + c.operands;
        // The summary in a column of its own, or on the next line when the head is too wide.
        constexpr std::size_t kColumn = 23;
        // At least two spaces must separate the head from its summary. A head of 21 characters
        // just fits, with 2 spaces up to column 23; one of 22 sends the summary to the next line.
        // The test also guarantees that the subtraction in the other branch cannot go below zero.
        if (head.size() + 2 > kColumn) {
            head += "\n";
            // The full width is added, not a difference, because the new line starts at column 0.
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
    // AxesText begins with its heading, so the blank line before it comes from here. No such line
    // is needed before the last section.
    text += "\n";
    text += AxesText();
    text += kLastDetails;
    return text;
}

// The short help for one command: its usage lines and summary, then a pointer to the full help for
// the options. The argument must be the table's own element, since its address is handed on to
// UsageText; for a copy the usage lines would be missing and only the summary and the pointer
// would remain.
std::string CommandHelpText(const SubcommandSpec& command) {
    return UsageText(&command) + command.summary + "\n" + "Try '" + kProgram + " --help' for more information.\n";
}

std::string VersionText() {
    std::string text = kProgram;
    // KESTRANE_VERSION is joined to its neighbours as a literal, so the macro must expand to a
    // quoted string; a bare number would not compile.
    text += " " KESTRANE_VERSION
            "\n"
            "Copyright (C) 2026 The Kestrane developers\n"
            "License MIT: <https://opensource.org/license/mit>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

// Turns the outcome into a usage failure. With a command the usage shown is that command's; null,
// for when no command is known, shows them all. The message should have neither the program name
// nor a final newline, as both are added here, and it is copied unchanged: the U+XXXX spelling of
// control characters described in the help is not applied in this function.
void FailUsage(const SubcommandSpec* command, std::string_view message, Outcome& outcome) {
    // Drops output already gathered, so that a wrong command line leaves only the error. The
    // message must therefore not be a view into outcome.out, which is emptied before the message
    // is read.
    outcome.out.clear();
    // Replaces earlier error text rather than adding to it. The new string is complete before it
    // is assigned, so the message is still intact while it is being copied.
    outcome.err = std::string(kProgram) + ": " + std::string(message) + "\n" + UsageText(command) + "Try '" + kProgram +
                  " --help' for more information.\n";
    // Only the status is recorded; the function returns normally, so the caller has to stop
    // working on the command itself.
    outcome.status = kUsage;
}

}  // namespace kestrane::cli
