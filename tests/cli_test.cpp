// The built kestrane-cli as a script runs it: arguments, standard input through a pipe,
// standard output, standard error and the exit status compared with what the core
// libraries give for the same text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/axes_convention.h"
#include "engine/composition.h"
#include "engine/invert.h"
#include "matrix_helpers.h"
#include "scene/statement_reader.h"
#include "skip_reason.h"
#include "text/display_text.h"
#include "text/form_table.h"
#include "text/matrix_text.h"

// Runs the command-line program as a separate process and compares its two outputs and exit status
// with fixed texts, or with what the reader, the composer and the form writers give in this
// process. RunProgram does the spawning and the pipe work and returns a Result; RunCli puts the
// tool's path in front of the arguments, and one test spawns the tool by itself because it needs a
// terminal. Parameterised suites such as Prints, UsageErrors and Each hold tables of cases, so a
// new expectation is often one more row. Exit statuses follow one rule across the tables: 0 for
// success, also with a note, 1 for input or streams that fail, 2 for a wrong command line.
// TempFiles gives a test its own directory and removes it afterwards.
extern char** environ;

namespace kestrane {
namespace {

struct Result {
    std::string out;
    std::string err;
    // Stays -1 when a pipe could not be made or the program could not be started. A finished run
    // gives 0 to 255, so an expected status of 0, 1 or 2 cannot be met by a run that did not
    // happen.
    int status = -1;
    // It is sampled from outside when output arrives, so it stays 0 for a program that writes
    // nothing to standard output. Tests that set an upper bound on it therefore check first that
    // it is above 0.
    long peakResidentKiB = 0;  // the program's resident high-water mark, as last seen while it wrote
};

// The resident high-water mark of a running process, or 0.
long ResidentPeakKiB(pid_t pid) {
    // The kernel writes this file as text, one field a line. A process that has been reaped has no
    // such file, and the caller then gets 0.
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return 0;
    long kib = 0;
    // Stops at the first line that gives a number. From "VmHWM:     5120 kB" the six characters of
    // the label are skipped, strtol passes over the blanks and stops at the unit, which gives
    // 5120. A process that has exited but is not yet reaped has no such field, so the loop runs to
    // the end of the file and leaves 0.
    for (char line[256]; kib == 0 && std::fgets(line, sizeof line, status) != nullptr;)
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kib;
}

// Runs the program `argv`, writes `input` to its standard input and closes it, and
// collects both outputs side by side, so that no pipe fills up whatever the sizes.
// `env` entries ("NAME=value") replace the inherited ones of the same name; `inputPath`
// and `outputPath`, where given, are opened as the program's standard input and output instead.
Result RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                  const std::vector<std::string>& env = {}, const char* inputPath = nullptr,
                  const char* outputPath = nullptr) {
    // The pointers borrow the buffers of the strings in argv, which must stay unchanged until the
    // spawn call below has returned. The cast is there because posix_spawn takes pointers to
    // non-const characters.
    std::vector<char*> argp;
    for (const std::string& a : argv) argp.push_back(const_cast<char*>(a.c_str()));
    // The list ends at a null pointer; without it the spawn would read past the vector's last
    // element.
    argp.push_back(nullptr);

    // The caller's entries come first, then the inherited ones whose names they do not use. With
    // env {"LC_ALL=C"} an inherited LC_ALL is dropped, while PATH and the rest are passed on, so a
    // name given by the caller does not appear a second time with its inherited value.
    std::vector<std::string> environment = env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Where an entry holds no '=', find gives npos and the whole entry counts as its name.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Whole names are compared, up to the '=', so an entry for LANG does not displace an
        // inherited LANGUAGE.
        for (const std::string& own : env) replaced = replaced || own.substr(0, own.find('=')) == name;
        if (!replaced) environment.push_back(entry);
    }
    // The pointers are taken after the list is complete. A push_back may move the strings, and a
    // short string keeps its characters inside the object, so pointers taken earlier could dangle.
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // Index 0 of a pipe is its read end and index 1 its write end, so the program gets in[0],
    // out[1] and err[1] and this process keeps the other three.
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the six descriptors from living on in the program under their own numbers.
    // If it inherited in[1], it would hold the write end of its own standard input and would not
    // see the end of the input. The copies that dup2 makes on 0, 1 and 2 do not carry the flag, so
    // those stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    // A tool that exits before reading all its input closes the pipe: the test gets EPIPE,
    // not SIGPIPE, while the tool keeps the default action.
    signal(SIGPIPE, SIG_IGN);
    // A signal that is ignored stays ignored in a program that is executed, so the setting just
    // made would reach the tool as well. The attribute puts SIGPIPE back to its default action in
    // the spawned process alone; this process goes on ignoring it after the function returns.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The signal set has no effect without this flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the spawned process in the order in which they are added here,
    // before the program starts.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Added after the dup2 calls so that the opened file takes the place of the pipe on descriptor
    // 0; in the other order the pipe would win. With inputPath given, no reader of the input pipe
    // is left, so `input` is meant to stay empty, as it does in the calls below.
    if (inputPath != nullptr) posix_spawn_file_actions_addopen(&actions, 0, inputPath, O_RDONLY, 0);
    // There is no O_CREAT, so the path must exist already; the tests use it for a device.
    // Result::out stays empty in such a run, because nothing is written to the pipe, and so does
    // the memory mark.
    if (outputPath != nullptr) posix_spawn_file_actions_addopen(&actions, 1, outputPath, O_WRONLY, 0);
    pid_t pid = 0;
    // The first argument is used as a path, with no search through PATH. posix_spawn returns its
    // error number instead of setting errno, hence the comparison with 0 further down.
    const int spawned = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The program has its own copies now. While this process held out[1] or err[1], the reads
    // below would not see an end of file, and while it held in[0], writing to a tool that has
    // already exited would fill the pipe instead of failing.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Result result;
    // No process exists here, so there is nothing to wait for; the three ends still held are
    // closed and the status stays -1.
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }

    // A writable pipe may have room for just a part of the input. A blocking write of the rest
    // would wait for the tool to read, while the tool may be waiting for its own full output pipe
    // to be emptied here, and both would stand still. Without blocking, write takes what fits and
    // the loop returns to reading.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    int to = in[1];
    // Closing at once gives the tool an end of file straight away. From here on -1 in `to` means
    // that the input side is done.
    if (input.empty()) {
        close(to);
        to = -1;
    }
    bool outOpen = true, errOpen = true;
    // Ends when both outputs have reached their end and the input is either written or given up. A
    // tool that closes its outputs early does not stop the input from being delivered.
    while (outOpen || errOpen || to >= 0) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {to, POLLOUT, 0}};
        // poll skips an entry with a negative descriptor and sets its revents to 0, so a closed
        // stream can keep its place in the array and the index k below keeps its meaning. The
        // third entry relies on the same rule when `to` is -1.
        fds[0].fd = outOpen ? out[0] : -1;
        fds[1].fd = errOpen ? err[0] : -1;
        if (poll(fds, 3, -1) < 0) break;
        // Once it writes it runs the program itself (before, the spawned process still
        // shares this one's memory). A mark seen late in the run stands for the whole run.
        if (!result.out.empty()) result.peakResidentKiB = std::max(result.peakResidentKiB, ResidentPeakKiB(pid));
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            // The test is for any event and not for POLLIN alone: when the writer has gone, poll
            // may report just a hang-up, and the read must still run to get the 0 that marks the
            // end. Bytes still in the pipe at a hang-up are returned before that 0.
            if (fds[k].revents == 0) continue;
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                (k == 0 ? outOpen : errOpen) = false;
            }
        }
        if (to >= 0 && fds[2].revents != 0) {
            // With an error event and no POLLOUT the reader has gone, and -1 takes the same way
            // out as a failed write. Otherwise as much as fits is written from where the last
            // write stopped, so an input of 2.4 MB goes through in many rounds of the loop.
            const ssize_t n =
                (fds[2].revents & POLLOUT) ? write(to, input.data() + written, input.size() - written) : -1;
            if (n > 0) written += static_cast<std::size_t>(n);
            // A tool that stops reading early closes the pipe; the rest of the input is dropped.
            if (n <= 0 || written == input.size()) {
                close(to);
                to = -1;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    // Waiting comes after both outputs have been drained. In the other order a tool with more
    // output than a pipe holds would block on its write and not exit.
    waitpid(pid, &status, 0);
    // A normal exit gives its own code, so exit(2) is 2. A death by signal gives 128 plus the
    // signal's number, as shells report it: an abort, signal 6, is 134. The crash of a tool
    // therefore cannot pass for an expected 0, 1 or 2.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The tool run with `args`, as RunProgram runs a program.
Result RunCli(const std::vector<std::string>& args, const std::string& input = "",
              const std::vector<std::string>& env = {}, const char* inputPath = nullptr,
              const char* outputPath = nullptr) {
    // KESTRANE_CLI is a macro that the build must define. It becomes argv[0] and with it the path
    // that posix_spawn runs.
    std::vector<std::string> argv{KESTRANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input, env, inputPath, outputPath);
}

// The matrix the window composes from the statements onto the identity.
Matrix Composed(std::string_view text) { return ComposeOntoIdentity(ReadStatements(text).step); }

// Gives the text as the tool prints it, closed by one line break. A writer's text that already
// ends in one is left alone, and an empty text becomes a single line break.
std::string Line(std::string text) {
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

// Without a line break find gives npos, and the whole text is returned.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The command line as a shell would show it, for the names of failing cases.
std::string Shown(const std::vector<std::string>& args) {
    std::string shown = "kestrane-cli";
    for (const std::string& a : args) shown += " '" + a + "'";
    return shown;
}

// ---- compose, explain, invert -------------------------------------------------------

struct TextCase {
    // The arguments after the program's name, each passed on as it stands. No shell takes part, so
    // quotes, blanks and '<' need no escaping.
    std::vector<std::string> args;
    // Goes to standard input. If it is empty, standard input is closed at once, and a command that
    // reads its statements from there gets an empty text.
    std::string input;
    // The whole of standard output with its closing line break. The test also wants an empty
    // standard error, so a case that draws a note belongs in a table whose rows carry the expected
    // error text.
    std::string out;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to show a
// failing case. It must stand in the same namespace as the struct; otherwise the raw bytes of the
// object would be printed.
void PrintTo(const TextCase& c, std::ostream* os) { *os << Shown(c.args) << " <<< '" << c.input << "'"; }

// One body for many tables. Each instantiation below adds a prefix such as Compose or Tween, which
// becomes part of the test's name and shows which table a failing row stands in.
class Prints : public ::testing::TestWithParam<TextCase> {};

// Where the status is wrong, the tool's error text is put into the failure message, since that
// usually tells the reason.
TEST_P(Prints, ExactlyThisOnStandardOutput) {
    const TextCase& c = GetParam();
    const Result r = RunCli(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
}

// The twelve numbers are the rows of a 4x3 matrix: three rows of the linear part, then the
// translation. A minus sign takes the place of the blank after the comma, hence "0,-1". Points are
// rows multiplied from the left, so the quarter turn about z sends x to y and its first row is 0,
// 1, 0. The loop adds 1 + 2 + 3 = 6 along x; the macro runs with K at 0 and 1 and lifts by 1 + 2 =
// 3 along y.
INSTANTIATE_TEST_SUITE_P(
    Compose, Prints,
    ::testing::Values(
        TextCase{{"compose", "translate <1, 2, 3>"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3>\n"},
        // the cosine residue of 90° (6e-17) is below the twelfth decimal
        TextCase{{"compose", "rotate <0, 90, 0>"}, "", "matrix < 0, 0,-1, 0, 1, 0, 1, 0, 0, 0, 0, 0>\n"},
        TextCase{
            {"compose", "rotate <0, 0, 90> translate <1, 2, 3>"}, "", "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 1, 2, 3>\n"},
        // M · T: the later step acts on the translation of the earlier one
        TextCase{{"compose", "scale 2 translate x"}, "", "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 0>\n"},
        TextCase{{"compose", "translate x scale 2"}, "", "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 2, 0, 0>\n"},
        TextCase{
            {"compose", "transform { translate x inverse }"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1,-1, 0, 0>\n"},
        TextCase{{"compose", "scale 1/3"},
                 "",
                 "matrix < 0.333333333333, 0, 0, 0, 0.333333333333, 0, 0, 0, 0.333333333333, 0, 0, 0>\n"},
        TextCase{{"compose", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5,-0.5, 1000>"},
                 "",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5,-0.5, 1000>\n"},
        TextCase{{"compose", ""}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"},
        TextCase{{"compose"}, "translate <1, 2, 3>\n", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3>\n"},
        TextCase{{"compose", "-"}, "// a scene\nscale <1, 2, 3>\n", "matrix < 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0>\n"},
        // after "--" an operand may start with "-", and a lone "-" still means standard input
        TextCase{{"compose", "--", "-"}, "translate z", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1>\n"},
        TextCase{{"compose", "--", "translate x"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0>\n"},
        // loops and macros are read as they run
        TextCase{
            {"compose", "#for (I, 1, 3) translate I*x #end"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 6, 0, 0>\n"},
        TextCase{
            {"compose"},
            "#macro Lift(H) translate H*y #end\n#declare K = 0;\n#while (K < 2) Lift(K + 1) #declare K = K + 1; #end\n",
            "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0>\n"}));

// The README's example among them: a change in the writer shows here first.
INSTANTIATE_TEST_SUITE_P(
    Explain, Prints,
    ::testing::Values(
        TextCase{{"explain", "matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>"},
                 "",
                 "scale 2 rotate <0, 0, 90> translate <1, 2, 3>\n"},
        TextCase{{"explain"}, "scale <1, -1, 1>", "scale <1, -1, 1>\n"},
        TextCase{{"explain", "translate x transform { translate x inverse }"}, "", "// identity: no transformation\n"},
        TextCase{{"explain", "rotate <0, 0, 90> translate <1, 2, 3>"}, "", "rotate <0, 0, 90> translate <1, 2, 3>\n"},
        TextCase{{"explain", "scale <2, -1, 3> rotate <10, 20, 30>"}, "", "scale <2, -1, 3> rotate <10, 20, 30>\n"},
        // a shear has no shorter statements than its matrix
        TextCase{{"explain", "matrix < 1, 0, 0, 0.123456, 1, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "matrix <1, 0, 0, 0.123456, 1, 0, 0, 0, 1, 0, 0, 0>\n"},
        // digits coarser than the fourth decimal are taken as written, not as a print's cut
        TextCase{{"explain", "matrix < 1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "matrix <1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0>\n"},
        // ... and given room, a scale between two rotations is rounder than the shear
        TextCase{{"explain", "--tolerance", "0.1", "matrix < 1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "rotate <0, 0, -50> scale <1.3, 0.8, 1> rotate <0, 0, 40>\n"},
        TextCase{{"explain", ""}, "", "// identity: no transformation\n"},
        TextCase{{"explain", "#macro Twice(X) X*2 #end rotate Twice(45)*z #if (Twice(1) > 1) scale 2 #end"},
                 "",
                 "scale 2 rotate <0, 0, 90>\n"}));

// The README's Blender example, as Blender 3.4 prints the matrix of a cube moved, turned and scaled.
INSTANTIATE_TEST_SUITE_P(Import, Prints,
                         ::testing::Values(TextCase{{"import", "blender", "-"},
                                                    "<Matrix 4x4 (-0.0000, -2.0000, 0.0000, 1.0000)\n"
                                                    "            ( 2.0000, -0.0000, 0.0000, 2.0000)\n"
                                                    "            ( 0.0000,  0.0000, 2.0000, 3.0000)\n"
                                                    "            ( 0.0000,  0.0000, 0.0000, 1.0000)>\n",
                                                    "matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>\n"}));

// The inverse of a linear part L with translation t has the linear part L⁻¹ and the translation -t
// · L⁻¹. For scale 2 and <1, 2, 3> that is 0.5 on the diagonal and <-0.5, -1, -1.5>. For the
// quarter turn, <1, 2, 3> goes back to <2, -1, 3>, which negated is <-2, 1, -3>.
INSTANTIATE_TEST_SUITE_P(Invert, Prints,
                         ::testing::Values(TextCase{{"invert", "scale 2 translate <1, 2, 3>"},
                                                    "",
                                                    "matrix < 0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5,-0.5,-1,-1.5>\n"},
                                           // -t · L⁻¹ gives 1 - 1.2e-16, which the twelve-decimal cut shows
                                           TextCase{{"invert", "rotate <0, 0, 90> translate <1, 2, 3>"},
                                                    "",
                                                    "matrix < 0,-1, 0, 1, 0, 0, 0, 0, 1,-2, 0.999999999999,-3>\n"},
                                           TextCase{{"invert"},
                                                    "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 4>",
                                                    "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,-4>\n"}));

// The three examples of the README, the manual page and --help: a door, a wheel rolling,
// a box growing while it turns.
INSTANTIATE_TEST_SUITE_P(
    Tween, Prints,
    ::testing::Values(TextCase{{"tween", "", "translate -x rotate -90*y translate x"},
                               "",
                               "rotate -90*clock*y translate <clock, 0, -clock>\n"},
                      TextCase{{"tween", "--screw", "", "translate -x rotate -90*y translate x"},
                               "",
                               "translate <-1, 0, 0> rotate -90*clock*y translate <1, 0, 0>\n"},
                      TextCase{{"tween", "", "rotate -90*z translate <pi/2, 0, 0>"},
                               "",
                               "rotate -90*clock*z translate <1.5707963268*clock, 0, 0>\n"},
                      TextCase{{"tween", "", "scale 2 rotate 90*y translate y"},
                               "",
                               "scale 1 + clock rotate 90*clock*y translate <0, clock, 0>\n"},
                      TextCase{
                          {"tween", "--clock-range", "1", "3", "--to-file", "-", ""},
                          "scale 2 rotate 90*y translate y",
                          "scale 1 + 0.5*(clock - 1) rotate 45*(clock - 1)*y translate <0, 0.5*(clock - 1), 0>\n"}));

// One line of output a point, in the order of the options. For the last point of the first case
// the quarter turn takes (0.5, -2) to (2, 0.5), and the translation makes it 3 2.5 6. In the
// second case 0.1 times 3 is the double 0.30000000000000004, and -0 comes out as 0 once the other
// products are added. The last case has no TEXT operand, so its statements come from standard
// input.
INSTANTIATE_TEST_SUITE_P(
    Apply, Prints,
    ::testing::Values(TextCase{{"apply", "rotate <0, 0, 90> translate <1, 2, 3>", "--point", "0", "0", "0", "--point",
                                "1", "0", "0", "--point", "0.5", "-2", "3"},
                               "",
                               "1 2 3\n1 3 3\n3 2.5 6\n"},
                      // the shortest digits that read back as the same double, not the matrix text's cut
                      TextCase{
                          {"apply", "scale 3", "--point", "0.1", "-0", "1e-300"}, "", "0.30000000000000004 0 3e-300\n"},
                      TextCase{{"apply", "--point", "1", "2", "3"}, "translate <1, 1, 1>", "2 3 4\n"}));

// What explain prints, composed again, is the same matrix.
TEST(Explain, RoundTripsThroughCompose) {
    // The texts cover a plain turn, a mirror, a turn of 90° about y between two others, a shear
    // and a matrix that is a quarter turn in disguise, which between them ask for different kinds
    // of statements.
    for (const char* text :
         {"rotate <0, 0, 90> translate <1, 2, 3>", "scale <2, -1, 3> rotate <10, 20, 30>",
          "rotate <30, 90, 10> translate <-4, 0.25, 1e3>", "matrix < 1, 0, 0, 0.5, 1, 0, 0, 0, 1, 7, 8, 9>",
          "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 1, 2, 3>"}) {
        const Result explained = RunCli({"explain", text});
        ASSERT_EQ(explained.status, 0) << text << ": " << explained.err;
        // What explain printed goes in on standard input, line break and all, as a pipe between
        // the two commands would carry it.
        const Result composed = RunCli({"compose"}, explained.out);
        ASSERT_EQ(composed.status, 0) << explained.out << ": " << composed.err;
        const auto back = ReadMatrixText(composed.out);
        ASSERT_TRUE(back.has_value()) << composed.out;
        const Matrix m = Composed(text);
        // Index i runs over the twelve numbers of the text, three a row: i = 10 is row 3, column
        // 1, the y of the translation.
        for (int i = 0; i < 12; ++i) {
            const double x = m[i / 3][i % 3];
            // The texts on both ways round or cut digits, so equality is not asked for. The bound
            // is 1e-10 for elements up to 1 in size and grows with larger ones: for the
            // translation of 1e3 it is 1e-7.
            EXPECT_NEAR((*back)[i], x, 1e-10 * std::max(1.0, std::fabs(x))) << text << " → " << explained.out;
        }
    }
}

// Both matrices have a linear part of determinant 0: the first has a third row of zeros, and in
// the second, row 2 is twice row 1. The input itself reads well, so the error carries no line and
// column, and the status is 1 and not the 2 of a wrong command line.
TEST(Invert, RefusesAMatrixWithoutInverse) {
    for (const char* text :
         {"matrix < 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3>", "matrix < 1, 2, 3, 2, 4, 6, 0, 0, 1, 0, 0, 0>"}) {
        const Result r = RunCli({"invert", text});
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrane-cli: the matrix has no finite inverse\n");
    }
}

// An image beyond the double range is refused, and no other image is printed either.
TEST(Apply, RefusesAnImageThatIsNotFinite) {
    // The largest double is about 1.8e308, so doubling 1e308 overflows. The first point has the
    // good image 2 4 6, and standard output must still be empty. Points from a file behave
    // differently: there the images before the failing line are printed.
    const Result r = RunCli({"apply", "scale 2", "--point", "1", "2", "3", "--point", "1e308", "0", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrane-cli: the image of the point 1e+308 0 0 is not finite\n");
}

// Each printed number reads back as exactly the image (x, y, z, 1) · M.
TEST(Apply, ImagesReadBackAsTheSameDoubles) {
    const char* text = "rotate <10, 20, 30> scale <1.5, -2, 0.3> translate <0.1, 0.2, 0.3>";
    // The origin shows the translation alone, the three unit points show one row of the linear
    // part each, and the last point mixes sizes from 1e-7 to 1e4, so that rounding in the sums
    // matters.
    const std::vector<testing::Point> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3.25, 1e-7, 12345.678}};
    std::vector<std::string> args = {"apply", text};
    for (const auto& p : points) {
        args.push_back("--point");
        // The shortest digits that read back as the same double make sure that the tool starts
        // from the same coordinates as the comparison below.
        for (double c : p) args.push_back(ShortestText(c));
    }
    const Result r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Matrix m = Composed(text);
    // The start of the line not yet looked at. It moves past each line break and must stand at the
    // end of the output after the last point.
    std::size_t at = 0;
    for (const auto& p : points) {
        const std::size_t end = r.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, end - at);
        at = end + 1;
        const testing::Point image = testing::Transform(m, p);
        const char* c = line.data();
        const char* stop = line.data() + line.size();
        for (int j = 0; j < 3; ++j) {
            double read = 0;
            // from_chars does not look at the locale and takes no leading blank, so the separator
            // has to be stepped over by hand further down.
            const auto parsed = std::from_chars(c, stop, read);
            ASSERT_EQ(parsed.ec, std::errc()) << line;
            // Equality without a tolerance. Shortest digits lose nothing on the way through text,
            // so a difference here comes from the arithmetic, also when it is just a sum taken in
            // another order.
            EXPECT_EQ(read, image[j]) << line;
            c = parsed.ptr + (parsed.ptr < stop && *parsed.ptr == ' ' ? 1 : 0);
        }
        // Nothing may follow the third number, not even a blank.
        EXPECT_EQ(c, stop) << line;
    }
    // More lines than points would leave a rest here.
    EXPECT_EQ(at, r.out.size());
}

// ---- export -------------------------------------------------------------------------

TEST(Export, EachFormIsItsWritersText) {
    // The scale stands before the rotation, so the rows of the matrix stay perpendicular and a
    // form that keeps translation, rotation and scale apart can hold it too. Turned round, an
    // uneven scale after a rotation that is no quarter turn would shear, and such a form would
    // refuse it.
    const char* text = "scale <1, -2, 3> rotate <0, 0, 90> translate <0.1, 2, -3>";
    const Matrix m = Composed(text);
    // With an empty table the loop would check nothing and the test would pass.
    ASSERT_FALSE(ExportForms().empty());
    for (const ExportForm& form : ExportForms()) {
        const Result r = RunCli({"export", form.name, text});
        EXPECT_EQ(r.status, 0) << form.name << ": " << r.err;
        // The writer is called in this process on the matrix composed in this process, so a new
        // form in the table is covered without a new case here.
        EXPECT_EQ(r.out, Line(form.write(m))) << form.name;
        const Result piped = RunCli({"export", form.name}, text);
        EXPECT_EQ(piped.out, r.out) << form.name;
    }
}

// `export --list` and `import --list`: a line a form, its name first, then the axes its
// tool sees the world in, and the given column of its row last; what follows the forms' lines.
void ExpectALineAForm(const char* command, const char* ExportForm::*column, const std::string& after) {
    // `column` is a pointer to a member of ExportForm: the caller picks the field that must close
    // each line, the convention for export and the way of recognising for import. One check thus
    // serves both lists.
    const Result r = RunCli({command, "--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::size_t at = 0;
    for (const ExportForm& form : ExportForms()) {
        const std::size_t end = r.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << command;
        const std::string line = r.out.substr(at, end - at);
        at = end + 1;
        EXPECT_TRUE(line.starts_with(std::string(form.name) + "  ")) << line;
        // The search starts after the name, so it finds the first letter of the second column
        // however many blanks pad the first.
        const std::size_t axes = line.find_first_not_of(' ', std::strlen(form.name));
        // The second column is a single word, from `axes` up to the next blank.
        EXPECT_EQ(line.substr(axes, line.find(' ', axes) - axes), form.axes->name) << line;
        EXPECT_TRUE(line.ends_with(std::string("  ") + form.*column)) << line;
    }
    // What is left after one line for each form of the table. For export that is nothing; for
    // import it is the line about auto, which is no form of the table.
    EXPECT_EQ(r.out.substr(at), after) << command;
}

TEST(Export, ListNamesEachFormWithItsConvention) { ExpectALineAForm("export", &ExportForm::convention, ""); }

// Row 1 is (1, 0.5, 0) and row 2 is (0, 1, 0); their product is 0.5 and not 0, so the matrix
// shears. The command line is in order and the matrix is what does not fit, hence status 1.
TEST(Export, AFormThatCannotHoldTheMatrixIsRefused) {
    const Result r = RunCli({"export", "gltf-trs", "matrix < 1, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "kestrane-cli: the matrix shears (rows 1 and 2 are not perpendicular), and glTF's translation, "
              "rotation and scale cannot hold a shear\n");
}

// ---- import -------------------------------------------------------------------------

TEST(Import, PrintsTheMatrixTextOfEachFormAsComposeDoes) {
    const char* text = "scale <1, -2, 3> rotate <0, 0, 90> translate <0.1, 2, -3>";
    const Matrix m = Composed(text);
    for (const ExportForm& form : ExportForms()) {
        const std::string written = form.write(m);
        // A written text is read twice, once under its own name and once under auto, which
        // therefore has to tell the output of each writer from that of the others.
        for (const char* name : {form.name, "auto"}) {
            const Result r = RunCli({"import", name, written});
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            // Compared with what compose prints, so both go through the same twelve-decimal text
            // and small differences from writing and reading the form must not show there.
            // Standard error is not compared, since auto puts its note there.
            EXPECT_EQ(r.out, RunCli({"compose", text}).out) << form.name << " as " << name;
            const Result piped = RunCli({"import", name, "-"}, written);
            EXPECT_EQ(piped.out, r.out) << name;
        }
    }
}

// The note goes to standard error so that standard output holds the matrix and nothing else, and a
// script can pass it on. The array keeps the translation 4, 5, 6 in its last column; the matrix
// text has it in the last row.
TEST(Import, AutoNotesTheFormItPickedOnStandardError) {
    const Result r = RunCli({"import", "auto", "np.array([[1, 0, 0, 4], [0, 1, 0, 5], [0, 0, 1, 6], [0, 0, 0, 1]])"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6>\n");
    EXPECT_EQ(r.err, "kestrane-cli: note: read as numpy\n");
    const Result named =
        RunCli({"import", "numpy", "np.array([[1, 0, 0, 4], [0, 1, 0, 5], [0, 0, 1, 6], [0, 0, 0, 1]])"});
    // With the form named there was no choice to report.
    EXPECT_EQ(named.err, "");
}

TEST(Import, ATextThatDoesNotReadIsItsPositionAndStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* err;
    };
    // The positions count from 1. In the first case nine characters come before the numbers and
    // fourteen entries of three characters before nan: 9 + 42 = 51, so it stands at column 52. The
    // second input begins with a line break and two blanks, which puts the bracket at 2:3. In the
    // third, 12 characters and three rows of 14 end at 54, and the 0.5 of the last row is at 62.
    // There auto has already chosen a form, so its note comes before the error.
    const Case cases[] = {
        {{"import", "css", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, nan, 1)"},
         "",
         "kestrane-cli: 1:52: expected a finite number, found NaN\n"},
        {{"import", "auto"},
         "\n  [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]",
         "kestrane-cli: 2:3: a bare list of numbers may hold row or column vectors: name its form (numpy, openscad, "
         "threejs, ...)\n"},
        {{"import", "auto", "multmatrix([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0.5, 1]])"},
         "",
         "kestrane-cli: note: read as openscad\nkestrane-cli: 1:62: a projection, not an affine matrix: row 4, column "
         "3 is 0.5 where an affine matrix has 0\n"},
    };
    for (const Case& c : cases) {
        const Result r = RunCli(c.args, c.input);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// The last line stands for auto and is handed over as the rest after the forms' lines. Its text
// takes kAnyFormRecognised from the library, so a change of that wording needs no change here.
TEST(Import, ListNamesEachFormReadAndHowItIsRecognised) {
    ExpectALineAForm("import", &ExportForm::recognised,
                     std::string("auto        form's  ") + kAnyFormRecognised + "\n");
}

// ---- --axes and convert --------------------------------------------------------------

// The README's Blender example: Blender's print() of the default cube moved to (1, 2, 3),
// turned 90° about its z (up) and scaled by 2.
const std::string kBlenderCube =
    "<Matrix 4x4 (-0.0000, -2.0000, 0.0000, 1.0000)\n"
    "            ( 2.0000, -0.0000, 0.0000, 2.0000)\n"
    "            ( 0.0000,  0.0000, 2.0000, 3.0000)\n"
    "            ( 0.0000,  0.0000, 0.0000, 1.0000)>\n";

// zup swaps y and z, yup negates z, and css negates y and z. So the cube's move (1, 2, 3) becomes
// (1, 3, 2) from zup and (1, 2, -3) from yup. Exporting scale <1, 2, 3> translate <4, 5, 6> to zup
// gives the diagonal 1, 3, 2 and the move 4, 6, 5. convert goes through the scene's axes: (1, 2,
// 3) in zup is (1, 3, 2) there and (1, 3, -2) in yup. The argument after a bare --axes is its
// value if it names axes, otherwise it is the operand.
INSTANTIATE_TEST_SUITE_P(
    Axes, Prints,
    ::testing::Values(
        // in the scene's axes: a turn about y, the up axis, and the move 3 up and 2 into the screen
        TextCase{{"import", "blender", "--axes", "-"}, kBlenderCube, "matrix < 0, 0, 2, 0, 2, 0,-2, 0, 0, 1, 3, 2>\n"},
        TextCase{
            {"import", "blender", "--axes", "zup"}, kBlenderCube, "matrix < 0, 0, 2, 0, 2, 0,-2, 0, 0, 1, 3, 2>\n"},
        TextCase{
            {"import", "blender", "-", "--axes=zup"}, kBlenderCube, "matrix < 0, 0, 2, 0, 2, 0,-2, 0, 0, 1, 3, 2>\n"},
        // --axes scene is no --axes at all
        TextCase{
            {"import", "blender", "--axes", "scene"}, kBlenderCube, "matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>\n"},
        // read as if it came from glTF: z turns round
        TextCase{
            {"import", "blender", "--axes", "yup"}, kBlenderCube, "matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2,-3>\n"},
        TextCase{
            {"import", "threejs", "--axes", "new THREE.Matrix4().set(1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1)"},
            "",
            "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2,-3>\n"},
        TextCase{{"import", "css", "--axes", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)"},
                 "",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1,-2,-3>\n"},
        TextCase{{"export", "blender", "--axes", "scale <1, 2, 3> translate <4, 5, 6>"},
                 "",
                 "mathutils.Matrix(((1, 0, 0, 4), (0, 3, 0, 6), (0, 0, 2, 5), (0, 0, 0, 1)))\n"},
        TextCase{{"export", "gltf", "--axes", "translate <1, 2, 3>"},
                 "",
                 "\"matrix\": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -3, 1]\n"},
        TextCase{{"export", "css", "--axes", "translate <1, 2, 3>"},
                 "",
                 "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, -3, 1)\n"},
        // NumPy has no world of its own, unless one is named
        TextCase{{"export", "numpy", "--axes", "translate <1, 2, 3>"},
                 "",
                 "numpy.array([[1, 0, 0, 1], [0, 1, 0, 2], [0, 0, 1, 3], [0, 0, 0, 1]], dtype=float)\n"},
        TextCase{{"export", "numpy", "--axes", "zup", "translate <1, 2, 3>"},
                 "",
                 "numpy.array([[1, 0, 0, 1], [0, 1, 0, 3], [0, 0, 1, 2], [0, 0, 0, 1]], dtype=float)\n"},
        // a text that is no axes' name is the statements
        TextCase{{"export", "rows", "--axes", "zup"}, "translate z", "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 1 0 1\n"},
        TextCase{
            {"convert", "zup", "yup", "translate <1, 2, 3>"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 3,-2>\n"},
        // three.js's quarter turn about its z (toward the viewer) is one about Blender's -y
        TextCase{{"convert", "yup", "zup"},
                 "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 0, 0, 0>",
                 "matrix < 0, 0, 1, 0, 1, 0,-1, 0, 0, 0, 0, 0>\n"},
        TextCase{{"convert", "css", "scene", "--clock", "2", "--exact", "translate <clock, 1/3, 1e-300>"},
                 "",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 2,-0.3333333333333333,-1e-300>\n"},
        TextCase{{"convert", "--list"},
                 "",
                 "scene  left-handed, y up, z into the screen; the scene's own axes\n"
                 "zup    right-handed, z up (Blender, OpenSCAD); its (x, y, z) is the scene's (x, z, y)\n"
                 "yup    right-handed, y up, z toward the viewer (glTF, three.js); its (x, y, z) is the scene's (x, "
                 "y, -z)\n"
                 "css    left-handed, y down, z toward the viewer (CSS); its (x, y, z) is the scene's (x, -y, -z)\n"}));

// Without a name the axes are those of the form that was found; with one, the given axes win, and
// the note tells which were used. Under css the move (1, 2, 3) turns into (1, -2, -3).
TEST(Axes, AutoNotesTheAxesItReadFrom) {
    const Result own = RunCli({"import", "auto", "--axes"}, kBlenderCube);
    EXPECT_EQ(own.out, "matrix < 0, 0, 2, 0, 2, 0,-2, 0, 0, 1, 3, 2>\n");
    EXPECT_EQ(own.err, "kestrane-cli: note: read as blender, from zup axes\n");
    const Result named = RunCli({"import", "auto", "--axes", "css"}, kBlenderCube);
    EXPECT_EQ(named.out, "matrix < 0,-2, 0, 2, 0, 0, 0, 0, 2, 1,-2,-3>\n");
    EXPECT_EQ(named.err, "kestrane-cli: note: read as blender, from css axes\n");
}

// Exported into a tool's axes and imported from them, by name and under auto, each form
// gives what compose gives; convert there and back gives every digit back.
TEST(Axes, ThereAndBackGivesTheMatrixBack) {
    // Free of shear, so that each form of the table can hold it, and with three different angles
    // and scales, so that a swapped or negated axis shows in the numbers.
    const char* text = "scale <1, -2, 3> rotate <10, 20, 30> translate <0.1, 2, -3>";
    const std::string composed = RunCli({"compose", text}).out;
    for (const ExportForm& form : ExportForms()) {
        const Result exported = RunCli({"export", form.name, "--axes", text});
        ASSERT_EQ(exported.status, 0) << form.name << ": " << exported.err;
        for (const char* name : {form.name, "auto"}) {
            // The import takes its axes from the form itself, with no name given, so both
            // directions must agree on which axes belong to that form.
            const Result r = RunCli({"import", name, "--axes", exported.out});
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            EXPECT_EQ(r.out, composed) << form.name << " as " << name;
        }
    }
    // The pairs below are compared through --exact. The default text is cut after twelve decimals
    // and could hide a lost digit.
    const std::string exact = RunCli({"compose", "--exact", text}).out;
    for (const AxesConvention* from : AxesConventions())
        for (const AxesConvention* to : AxesConventions()) {
            // Both loops run over the whole table, so a convention is also converted to itself.
            // Changing axes swaps and negates components, which does not round a double; this is
            // why the way back can be held to the same text.
            const Result there = RunCli({"convert", "--exact", from->name, to->name, text});
            ASSERT_EQ(there.status, 0) << there.err;
            const Result back = RunCli({"convert", "--exact", to->name, from->name, there.out});
            EXPECT_EQ(back.out, exact) << from->name << " to " << to->name << " and back";
        }
}

// ---- --help and --version -----------------------------------------------------------

TEST(Help, NamesEveryCommandAndTheLanguage) {
    for (const char* option : {"--help", "-h"}) {
        const Result r = RunCli({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Usage: kestrane-cli compose [TEXT]\n")) << r.out;
        // Parts of the help are looked for, not the whole text, so its wording can change as long
        // as these headings and usage lines stay. Those that begin with a line break must stand at
        // the start of a line.
        for (const char* part :
             {"kestrane-cli explain [TEXT]", "kestrane-cli invert [TEXT]", "kestrane-cli apply [TEXT] --point X Y Z",
              "kestrane-cli export FORMAT [TEXT]", "kestrane-cli export --list", "kestrane-cli convert FROM TO [TEXT]",
              "kestrane-cli tween FROM TO", "\nTween:\n", "\n  --clock-range A B ", "\nOptions:\n",
              "\n  --axes [NAME] ", "\nMatrix text:\n", "\nStatements:\n", "\nAxes:\n",
              "\n  zup    (x, z, y)    right-handed, z up (Blender, OpenSCAD)\n", "\nExit status:\n", "\nExamples:\n"})
            EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
}

// Here the option stands after a command. The output begins with that command's own usage, and
// export has two lines of it because --list is a second way to call it.
TEST(Help, OfOneCommandIsItsUsage) {
    const Result r = RunCli({"apply", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: kestrane-cli apply [TEXT] --point X Y Z...\n")) << r.out;
    const Result e = RunCli({"export", "-h"});
    EXPECT_TRUE(e.out.starts_with("Usage: kestrane-cli export FORMAT [TEXT]\n  or:  kestrane-cli export --list\n"))
        << e.out;
}

// The GNU shape, which help2man turns into the manual page's header and copyright.
TEST(Version, NamesTheProgramAndItsVersion) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"compose", "--version"}}) {
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 0);
        // Compared whole. A change to the notice in the tool has to be made here too, while the
        // version number comes from KESTRANE_VERSION and follows the build. The second round shows
        // that a command in front of --version changes nothing.
        EXPECT_EQ(r.out, std::string("kestrane-cli ") + KESTRANE_VERSION +
                             "\n"
                             "Copyright (C) 2026 The Kestrane developers\n"
                             "License MIT: <https://opensource.org/license/mit>.\n"
                             "This is free software: you are free to change and redistribute it.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n");
        EXPECT_EQ(r.err, "");
    }
}

// ---- a wrong command line -----------------------------------------------------------

struct UsageCase {
    std::vector<std::string> args;
    // It ends before the line break, since FirstLine drops it. The usage text and the closing hint
    // are the same for the whole table and are checked in the test itself.
    const char* message;  // the first line on standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << Shown(c.args); }

// For mistakes in the arguments themselves. A text that is passed properly but does not read ends
// with status 1 and belongs to the reading tests.
class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, GiveUsageAndStatus2) {
    const UsageCase& c = GetParam();
    // Standard input holds a good statement. A command that falls back on it would succeed, so
    // status 2 must come from the arguments and cannot be the trace of an empty input.
    const Result r = RunCli(c.args, "translate x");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(FirstLine(r.err), c.message);
    // The search begins with a line break, so the usage must start a line of its own after the
    // message.
    EXPECT_NE(r.err.find("\nUsage: kestrane-cli "), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("Try 'kestrane-cli --help' for more information.\n")) << r.err;
}

// A string literal is split where a letter after a \x escape would count as a further hex digit:
// \xae directly followed by "dlrow" would swallow the d. The three bytes e2 80 ae are the
// character U+202E, and the message must show that name and not the character. A number too large
// for a double is refused whatever its mantissa, as 0.001e99999999999999999999 shows, whereas one
// too small reads as 0 and is tested further down.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{{}, "kestrane-cli: no command given"},
        UsageCase{{"frobnicate"}, "kestrane-cli: unknown command 'frobnicate'"},
        UsageCase{{"--frob"}, "kestrane-cli: unknown option '--frob'"},
        UsageCase{{"compose", "translate x", "scale 2"},
                  "kestrane-cli: extra operand 'scale 2' (quote the statements as one TEXT)"},
        UsageCase{{"invert", "-x"}, "kestrane-cli: unknown option '-x' for invert"},
        UsageCase{{"compose", "--point", "1", "2", "3"}, "kestrane-cli: unknown option '--point' for compose"},
        UsageCase{{"explain", "--list"}, "kestrane-cli: unknown option '--list' for explain"},
        UsageCase{{"apply", "x"}, "kestrane-cli: apply needs at least one --point X Y Z"},
        UsageCase{{"apply", "x", "--point", "1", "2"}, "kestrane-cli: --point needs three numbers: X Y Z"},
        UsageCase{{"apply", "x", "--point", "1", "2", "z"}, "kestrane-cli: 'z' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "1", "2", "1,5"}, "kestrane-cli: '1,5' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "1", "2", "3 "}, "kestrane-cli: '3 ' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "1", "2", ""}, "kestrane-cli: '' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "1", "2", "inf"}, "kestrane-cli: 'inf' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "nan", "2", "3"}, "kestrane-cli: 'nan' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "1", "1e999", "3"}, "kestrane-cli: '1e999' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "0x10", "2", "3"}, "kestrane-cli: '0x10' is not a finite number"},
        UsageCase{{"export"}, "kestrane-cli: missing operand: FORMAT [TEXT]"},
        UsageCase{{"export", "nosuch", "translate x"},
                  "kestrane-cli: unknown form 'nosuch' (export --list names them)"},
        UsageCase{{"export", "--list", "numpy"}, "kestrane-cli: --list takes no operand, but got 'numpy'"},
        // too large for a double stays an error (too small reads as 0)
        UsageCase{{"apply", "x", "--point", "1", "-1e309", "3"}, "kestrane-cli: '-1e309' is not a finite number"},
        UsageCase{{"apply", "x", "--point", "1", "2", "0.001e99999999999999999999"},
                  "kestrane-cli: '0.001e99999999999999999999' is not a finite number"},
        // the statements' inputs
        UsageCase{{"compose", "--file"}, "kestrane-cli: --file needs a FILE (- for standard input)"},
        UsageCase{{"compose", "--file", "a", "--file", "b"}, "kestrane-cli: --file is given twice"},
        UsageCase{{"compose", "--file", "a", "translate x"},
                  "kestrane-cli: the statements come from TEXT or from --file, not both; got TEXT 'translate x'"},
        UsageCase{{"export", "numpy", "x", "--file", "a"},
                  "kestrane-cli: the statements come from TEXT or from --file, not both; got TEXT 'x'"},
        UsageCase{{"export", "--list", "--file", "a"},
                  "kestrane-cli: --list reads no statements, so it takes no --file"},
        UsageCase{{"compose", "--clock"}, "kestrane-cli: --clock needs a number T"},
        UsageCase{{"compose", "--clock", "1,5"}, "kestrane-cli: '1,5' is not a finite number"},
        UsageCase{{"compose", "--clock", "inf"}, "kestrane-cli: 'inf' is not a finite number"},
        UsageCase{{"compose", "--clock", "1", "--clock", "2"}, "kestrane-cli: --clock is given twice"},
        UsageCase{{"explain", "--exact"}, "kestrane-cli: unknown option '--exact' for explain"},
        UsageCase{{"apply", "x", "--points"}, "kestrane-cli: --points needs a FILE (- for standard input)"},
        UsageCase{{"compose", "--points", "-"}, "kestrane-cli: unknown option '--points' for compose"},
        // standard input cannot hold both the statements and the points
        UsageCase{{"apply", "--points", "-"},
                  "kestrane-cli: --points - reads standard input, which the statements already read: give them as "
                  "TEXT or --file FILE"},
        UsageCase{{"apply", "-", "--points", "-"},
                  "kestrane-cli: --points - reads standard input, which the statements already read: give them as "
                  "TEXT or --file FILE"},
        UsageCase{{"apply", "--file", "-", "--points", "-"},
                  "kestrane-cli: --points - reads standard input, which the statements already read: give them as "
                  "TEXT or --file FILE"},
        // a quoted argument shows what a terminal would hide or act on as code points
        UsageCase{{"a\x1b[2Jb"}, "kestrane-cli: unknown command 'aU+001B[2Jb'"},
        UsageCase{{"compose",
                   "--\xe2\x80\xae"
                   "dlrow"},
                  "kestrane-cli: unknown option '--U+202Edlrow' for compose"},
        UsageCase{{"export", "\xef\xbb\xbfnumpy\r", "x"},
                  "kestrane-cli: unknown form 'U+FEFFnumpyU+000D' (export --list names them)"},
        UsageCase{{"apply", "x", "--point", "1", "2", "3\xe2\x81\xa6\n"},
                  "kestrane-cli: '3U+2066U+000A' is not a finite number"},
        // bytes that are not UTF-8 as bytes, visible characters as they are
        UsageCase{{"d\xc3\xa9j\xc3\xa0\xff\xc3"}, "kestrane-cli: unknown command 'd\xc3\xa9j\xc3\xa0\\xFF\\xC3'"},
        UsageCase{{"import"}, "kestrane-cli: missing operand: FORMAT|auto [TEXT]"},
        UsageCase{{"import", "Numpy", "[[1]]"}, "kestrane-cli: unknown form 'Numpy' (import --list names them)"},
        // --axes and convert
        UsageCase{{"export", "gltf", "--axes=up", "x"}, "kestrane-cli: unknown axes 'up' (convert --list names them)"},
        UsageCase{{"export", "gltf", "--axes=", "x"}, "kestrane-cli: unknown axes '' (convert --list names them)"},
        UsageCase{{"import", "gltf", "--axes", "yup", "--axes"}, "kestrane-cli: --axes is given twice"},
        UsageCase{{"import", "--list", "--axes"},
                  "kestrane-cli: --list names every form's axes, so it takes no --axes"},
        UsageCase{{"compose", "--axes", "x"}, "kestrane-cli: unknown option '--axes' for compose"},
        UsageCase{{"convert", "--axes=zup", "zup", "yup"}, "kestrane-cli: unknown option '--axes=zup' for convert"},
        UsageCase{{"convert", "zup"}, "kestrane-cli: missing operand: FROM TO [TEXT]"},
        UsageCase{{"convert", "zup", "up", "x"}, "kestrane-cli: unknown axes 'up' (convert --list names them)"},
        UsageCase{{"convert", "Zup", "yup"}, "kestrane-cli: unknown axes 'Zup' (convert --list names them)"},
        UsageCase{{"convert", "zup", "yup", "x", "y"},
                  "kestrane-cli: extra operand 'y' (quote the statements as one TEXT)"},
        UsageCase{{"import", "auto", "x", "y"}, "kestrane-cli: extra operand 'y' (quote the statements as one TEXT)"},
        // --each
        UsageCase{{"compose", "--each", "--each=block"}, "kestrane-cli: --each is given twice"},
        UsageCase{{"compose", "--each=blocks"}, "kestrane-cli: unknown option '--each=blocks' for compose"},
        UsageCase{{"apply", "--each", "--point", "1", "2", "3"}, "kestrane-cli: unknown option '--each' for apply"},
        UsageCase{{"scan", "--each"}, "kestrane-cli: unknown option '--each' for scan"},
        UsageCase{{"import", "--list", "--each"}, "kestrane-cli: --list reads no texts, so it takes no --each"}));

// "kestrane-cli: LINE:COLUMN: message" and one line break, nothing else.
bool HasErrorShape(std::string_view err) {
    // Checked in steps on a view that shrinks from the front. For "kestrane-cli: 12:3: message"
    // the prefix goes first, then "12:", then "3:", and " message" is left.
    constexpr std::string_view kPrefix = "kestrane-cli: ";
    if (!err.starts_with(kPrefix) || !err.ends_with('\n')) return false;
    err.remove_prefix(kPrefix.size());
    err.remove_suffix(1);
    // Two rounds with the same separator, one for the line and one for the column.
    for (const char separator : {':', ':'}) {
        const std::size_t digits = err.find_first_not_of("0123456789");
        // A count of 0 means that no digit stands here. npos means that nothing but digits is
        // left, or nothing at all, and has to be ruled out before it is used as an index.
        if (digits == 0 || digits == std::string_view::npos || err[digits] != separator) return false;
        err.remove_prefix(digits + 1);
    }
    // One blank and at least one more character must remain. Since the closing line break has been
    // taken off, another one inside would mean a second message, so a note beside the error also
    // fails this check.
    return err.size() > 1 && err[0] == ' ' && err.find('\n') == std::string_view::npos;
}

// ---- a text that does not read ------------------------------------------------------

// Whatever the command, the reader's first error with its line and column, nothing else.
TEST(ReadingErrors, GoToStandardErrorWithTheirPosition) {
    const std::vector<std::string> texts = {"frobnicate",      "translate <1, 2, 3, 4>", "translate x\n  bogus 3",
                                            "scale <1, 0, 1>", "rotate <1, 2, 3",        "transform { translate x",
                                            "translate 1/0",   "matrix < 1, 2, 3>",      "translate x scale"};
    for (const std::string& text : texts) {
        const StatementReading reading = ReadStatements(text);
        // Makes sure that the text really is an error for the reader, which is also what allows
        // reading the error on the next line.
        ASSERT_FALSE(reading.ok()) << text;
        const std::string expected = "kestrane-cli: " + ErrorText(*reading.error) + "\n";
        // The commands take the text by different ways: as an operand, from standard input with no
        // operand, and from standard input through "-". The same text is on standard input
        // throughout, and the position in the message must not depend on the way.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"compose", text},
                                                   {"explain"},
                                                   {"invert", "-"},
                                                   {"apply", text, "--point", "1", "2", "3"},
                                                   {"export", ExportForms()[0].name, text},
                                                   {"convert", "zup", "yup", text}}) {
            const Result r = RunCli(args, text);
            EXPECT_EQ(r.status, 1) << args[0] << " " << text;
            EXPECT_EQ(r.out, "") << args[0] << " " << text;
            EXPECT_EQ(r.err, expected) << args[0] << " " << text;
            EXPECT_TRUE(HasErrorShape(r.err)) << r.err;
        }
    }
}

// The message quotes the text it stopped at; a control, format or direction character in
// it is written as its code point, whatever the reader put in the message.
TEST(ReadingErrors, ShowNoRawControlCharacters) {
    // The texts carry a direction character, an escape sequence, a bell after a line break, and a
    // byte order mark followed by a byte that is not UTF-8. The escapes are followed by characters
    // that are no hex digits, so they end where they should.
    for (const std::string text :
         {"translate x \xe2\x80\xae", "frob\x1b[31mnicate", "scale 2\n\x07", "\xef\xbb\xbf\xff"}) {
        const Result r = RunCli({"compose", text});
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_TRUE(HasErrorShape(r.err)) << r.err;
        // The last character is the closing line break, which would not pass the check for
        // printable bytes.
        for (const char c : r.err.substr(0, r.err.size() - 1)) {
            // char may be signed, and a byte such as 0xe2 would then be negative; as unsigned char
            // it compares as 226 and fails the upper bound.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "byte " << int(byte) << " in " << r.err;
        }
    }
}

TEST(ReadingErrors, CountLinesAndColumnsFromOne) {
    // The first text fails at its first character, 1:1. In the second, the word after two blanks
    // on the second line is at 2:3.
    EXPECT_TRUE(RunCli({"compose", "frobnicate"}).err.starts_with("kestrane-cli: 1:1: "));
    EXPECT_TRUE(RunCli({"compose"}, "translate x\n  bogus").err.starts_with("kestrane-cli: 2:3: "));
}

// ---- standard input of any size and bytes -------------------------------------------

TEST(StandardInput, IsReadWholeWhateverItsSize) {
    std::string text;
    constexpr int kStatements = 200000;  // 2.4 MB
    // Twelve bytes a statement, and many times what a pipe holds, so the text reaches the tool in
    // pieces and must be put together again. Each statement moves by 1 along x, and the sums stay
    // whole numbers, which makes 200000 exact.
    for (int i = 0; i < kStatements; ++i) text += "translate x\n";
    const Result r = RunCli({"compose"}, text);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
    EXPECT_EQ(r.out, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 200000, 0, 0>\n");
}

TEST(StandardInput, BinaryBytesAreAnErrorNotACrash) {
    std::string bytes;
    // 37 is odd, so b * 37 takes each of the 256 byte values once as b runs from 0 to 255, and
    // adding `round` shifts the order. The 64 rounds give 16384 bytes in which each value follows
    // changing neighbours.
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b * 37 + round) & 0xff);
    // The length 13 is given because the constructor would otherwise stop at the zero byte: eleven
    // characters, the zero and the y. The row of opening brackets asks for 100000 levels of
    // nesting, which must end as a reading error and not as an overflow of the stack, whose signal
    // would give a status above 128.
    for (const std::string& input : {bytes, std::string("translate x\0y", 13), std::string(100000, '(')}) {
        const Result r = RunCli({"compose"}, input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(HasErrorShape(r.err)) << r.err.substr(0, 200);
    }
    const Result nested = RunCli({"compose"}, std::string(100000, '{'));
    EXPECT_EQ(nested.status, 1);
}

// A standard input that cannot be read, or an output that cannot be written, is a
// failure with its reason, never a success with nothing printed.
TEST(StandardStreams, FailuresAreReported) {
    // A directory can be opened for reading, so the spawn succeeds and the failure comes with the
    // tool's first read. The message names standard input, since the tool knows no path for it.
    const Result directory = RunCli({"compose"}, "", {}, "/");
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "kestrane-cli: standard input: Is a directory\n");
    if (!std::filesystem::exists("/dev/full")) KESTRANE_SKIP("no /dev/full");
    // Writing to /dev/full fails as on a full disk. Output that a program keeps in a buffer may
    // meet that failure as late as the final flush, so the tool has to check its output before it
    // reports success.
    const Result full = RunCli({"compose", "translate x"}, "", {}, nullptr, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kestrane-cli: cannot write standard output\n");
}

// ---- where the statements come from ------------------------------------------------

// A file made for one test and removed after it.
class TempFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the names of suite and test keep tests that run at the same time out
        // of each other's files. The names of a parameterised test contain slashes, as in
        // Cases/PointsFiles and MapEachLine/0, so this can be a path several levels deep.
        directory_ = std::filesystem::temp_directory_path() /
                     ("kestrane-cli-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // The plural form is needed for such names, since it also makes the parents that do not
        // exist yet.
        std::filesystem::create_directories(directory_);
    }
    // Takes the directory with whatever is in it, so tests need not delete their files.
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Writes the content byte for byte, zero bytes and CR included, and returns the full path, so
    // that a call can stand directly in a list of arguments.
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = (directory_ / name).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            std::fwrite(content.data(), 1, content.size(), file);
            std::fclose(file);
        }
        return path;
    }
    // A file of `size` zero bytes that takes no disk space.
    std::string Sparse(const std::string& name, off_t size) {
        const std::string path = Write(name, "");
        // truncate lengthens the empty file, and the new part reads as zeros without being stored.
        // An empty path reports a failure, for the caller to check before it uses the file.
        if (truncate(path.c_str(), size) != 0) return "";
        return path;
    }
    // Creates nothing, so it also serves to name a file that is meant to be missing.
    std::string Path(const std::string& name) const { return (directory_ / name).string(); }

    std::filesystem::path directory_;
};

using InputFiles = TempFiles;

// --file FILE gives every command the same statements as TEXT does, and "--file -" is
// standard input.
TEST_F(InputFiles, FileIsTheSameAsText) {
    // A comment, a line that ends in CR LF and one that ends in LF, so the ways of giving the text
    // would differ if one of them changed line ends.
    const std::string text = "// a scene\nrotate <0, 0, 90>\r\ntranslate <1, 2, 3>\n";
    const std::string path = Write("scene.inc", text);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"compose"}, {"explain"}, {"invert"}, {"apply", "--point", "1", "0", "0"}, {"export", "numpy"}}) {
        std::vector<std::string> withText = args, withFile = args, withStandardInput = args;
        // TEXT is an operand and its place counts: it follows the command, and for export it
        // follows the form's name, hence position 2. The options can go at the end.
        withText.insert(withText.begin() + (args[0] == "export" ? 2 : 1), text);
        withFile.insert(withFile.end(), {"--file", path});
        withStandardInput.insert(withStandardInput.end(), {"--file", "-"});
        const Result expected = RunCli(withText);
        ASSERT_EQ(expected.status, 0) << args[0] << ": " << expected.err;
        // The run with the file has an empty standard input and the other has the text there, so
        // neither can get its statements from the wrong place.
        for (const Result& r : {RunCli(withFile), RunCli(withStandardInput, text)}) {
            EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
            EXPECT_EQ(r.out, expected.out) << args[0];
            EXPECT_EQ(r.err, "") << args[0];
        }
    }
}

TEST_F(InputFiles, AFileThatCannotBeReadIsNamedWithItsReason) {
    const std::string missing = Path("missing.inc");
    // A name with an escape sequence as a terminal would obey it. The file does not exist; the
    // point is how the message writes its name.
    const std::string hidden = Path("a\x1b]0;title\x07.inc");
    const std::string unreadable = Write("unreadable.inc", "translate x");
    // The mode hinders reading alone. Deleting the file afterwards depends on the directory, so
    // the clean-up still works.
    chmod(unreadable.c_str(), 0);
    const bool asRoot = geteuid() == 0;  // root reads a file whatever its mode
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"compose", "--file", missing}, "kestrane-cli: " + missing + ": No such file or directory\n"},
        {{"apply", "--file", missing, "--point", "1", "2", "3"},
         "kestrane-cli: " + missing + ": No such file or directory\n"},
        {{"explain", "--file", directory_.string()}, "kestrane-cli: " + directory_.string() + ": Is a directory\n"},
        {{"invert", "--file", missing + "/x"}, "kestrane-cli: " + missing + "/x: No such file or directory\n"},
        {{"compose", "--file", hidden},
         "kestrane-cli: " + Path("aU+001B]0;titleU+0007.inc") + ": No such file or directory\n"},
        {{"compose", "--file", unreadable},
         asRoot ? std::string() : "kestrane-cli: " + unreadable + ": Permission denied\n"},
    };
    for (const auto& c : cases) {
        // An empty expectation marks the case that cannot be tried as root.
        if (c.err.empty()) continue;
        // The reasons come from the system and may be translated; the C locale keeps them in
        // English for the comparison.
        const Result r = RunCli(c.args, "", {"LC_ALL=C"});
        EXPECT_EQ(r.status, 1) << Shown(c.args);
        EXPECT_EQ(r.out, "") << Shown(c.args);
        EXPECT_EQ(r.err, c.err) << Shown(c.args);
    }
}

// No input may hold more than 256 MiB: one of exactly that size is read (here, to a
// reading error at its first byte), one byte more is refused before it is read whole.
TEST_F(InputFiles, HoldAtMost256MiB) {
    // 256 shifted left by 20 bits is 268435456 bytes. The shift is done in off_t, the type that
    // truncate takes.
    constexpr off_t kLimit = off_t{256} << 20;
    const std::string atLimit = Sparse("limit.inc", kLimit);
    const std::string over = Sparse("over.inc", kLimit + 1);
    ASSERT_FALSE(atLimit.empty());
    ASSERT_FALSE(over.empty());
    const Result read = RunCli({"compose", "--file", atLimit});
    EXPECT_EQ(read.status, 1);
    // An error with a line and a column comes from the reader, which shows that the file of
    // exactly the limit got past the size check. The message for a file that is too large has no
    // position.
    EXPECT_TRUE(HasErrorShape(read.err)) << read.err;

    const std::string tooLarge = ": larger than 256 MiB, the most an input may hold\n";
    const Result file = RunCli({"compose", "--file", over});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "kestrane-cli: " + over + tooLarge);
    // /dev/zero never ends: the limit is what stops it.
    const Result endless = RunCli({"explain"}, "", {}, "/dev/zero");
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.out, "");
    EXPECT_EQ(endless.err, "kestrane-cli: standard input" + tooLarge);
    // A points file is read a line at a time: the limit is on a line.
    const Result points = RunCli({"apply", "translate x", "--points", "-"}, "", {}, "/dev/zero");
    EXPECT_EQ(points.status, 1);
    EXPECT_EQ(points.err,
              "kestrane-cli: standard input:1: a line longer than 256 MiB, the most a line of points may hold\n");
}

// A points file longer than an input read whole may hold streams through all the same
// (10^7 points stopped at the limit after 9.5 million images).
TEST_F(InputFiles, APointsFilePast256MiBStreamsThrough) {
    const std::string path = Path("points.txt");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The '#', 2^20 - 2 letters and the line break are 1048576 bytes together. 257 such lines pass
    // the limit for an input read whole, while a single line stays far below the limit for a line.
    const std::string comment = "#" + std::string((1 << 20) - 2, 'x') + "\n";  // 1 MiB a line
    // Written line by line, so that this process does not hold 257 MiB itself.
    for (int k = 0; k < 257; ++k) std::fwrite(comment.data(), 1, comment.size(), file);
    std::fputs("1 2 3\n", file);
    std::fclose(file);
    const Result r = RunCli({"apply", "scale 2", "--points", path});
    EXPECT_EQ(r.status, 0) << r.err;
    // The single point after the comments is doubled, which shows that reading went on past the
    // limit.
    EXPECT_EQ(r.out, "2 4 6\n");
    EXPECT_EQ(r.err, "");
}

// Under a memory limit smaller than what the input needs, the tool says so and fails; it
// does not abort on an uncaught allocation failure (status 134).
TEST(Memory, RunningOutIsAFailureNotAnAbort) {
    if (testing::kAddressSanitizer)
        KESTRANE_SKIP("AddressSanitizer reserves more address space than a memory limit allows");
    // The shell's unit is 1 KiB, so 98304 is 96 MiB of address space, less than the 256 MiB an
    // input may hold: memory runs out before the size limit is reached. "$0" is the argument after
    // the script, here the tool's path. exec puts the tool in the shell's place, so the status is
    // the tool's own.
    const Result r =
        RunProgram({"/bin/sh", "-c", "ulimit -v 98304 && exec \"$0\" compose", KESTRANE_CLI}, "", {}, "/dev/zero");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrane-cli: out of memory: the input needs more than this system gives\n");
}

// Standard input on a terminal ends at the first Ctrl-D on an empty line, as with cat.
TEST(Terminal, OneCtrlDOnAnEmptyLineEndsTheInput) {
    // The master side plays the person at the keyboard. O_NOCTTY keeps the pair from becoming the
    // controlling terminal of this process, and O_CLOEXEC keeps the master out of the tool.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // The other side can be opened after both grantpt and unlockpt have succeeded.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // The name is in storage that belongs to the library and may be overwritten by a later call;
    // it is used at once.
    const char* name = ptsname(master);
    ASSERT_NE(name, nullptr);
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal, 0);
    // Both outputs go into one pipe, so an error message would show up in the compared text. What
    // the terminal echoes of the typed line goes back to the master and does not mix with it.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> argv = {KESTRANE_CLI, "compose"};
    char* argp[] = {argv[0].data(), argv[1].data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp, environ);
    posix_spawn_file_actions_destroy(&actions);
    // From here the tool alone holds the terminal side and the write end of the pipe, so the pipe
    // ends when the tool does.
    close(terminal);
    close(out[1]);
    ASSERT_EQ(spawned, 0);

    // Typed as a person types it: one line, then Ctrl-D (the terminal's end-of-file) on
    // the next, empty line.
    const std::string typed = "translate x\n\x04";
    // The line break hands the first line to the reader. The byte 4 on the empty line makes the
    // next read return 0, which is the end of file; the tool must take that one as final.
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string output;
    int status = 0;
    bool exited = false;
    // Up to five seconds for it to end; the old reading waited for a second Ctrl-D.
    bool outputOpen = true;
    for (int waited = 0; waited < 100 && !exited; ++waited) {
        // Once the output has ended, the descriptor is -1 and the call is just a pause of 50 ms
        // before the next look at the process.
        pollfd fd{outputOpen ? out[0] : -1, POLLIN, 0};
        poll(&fd, 1, 50);
        if (outputOpen && fd.revents != 0) {
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
            outputOpen = n > 0;
        }
        // With WNOHANG the call returns 0 while the tool runs and its pid once it has ended. That
        // also reaps it, so the call is not repeated after it has succeeded, and `status` keeps
        // its value.
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    // A tool that still waits for input is ended here, so that neither the test nor the process
    // stays behind.
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The tool may exit between the last read and the wait with bytes still in the pipe; they are
    // fetched now. The process is gone, so the reads come to an end.
    for (char buffer[256]; outputOpen;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
        outputOpen = n > 0;
    }
    close(out[0]);
    // Closed after the tool has ended. Closing it earlier would hang up the terminal, and the tool
    // could then stop for that reason and not because of the typed end.
    close(master);
    // Checked after everything has been closed and reaped, since a failing ASSERT leaves the
    // function at once.
    ASSERT_TRUE(exited) << "still reading after one Ctrl-D; printed: " << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(output, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0>\n");
}

// ---- --clock ------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Clock, Prints,
    ::testing::Values(
        TextCase{
            {"compose", "--clock", "0.25", "rotate 360*clock*z"}, "", "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 0, 0, 0>\n"},
        TextCase{{"compose", "translate clock*x"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"},
        TextCase{{"explain", "translate clock*x", "--clock", "-2.5"}, "", "translate <-2.5, 0, 0>\n"},
        TextCase{{"invert", "--clock", "2"}, "scale clock", "matrix < 0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5, 0, 0, 0>\n"},
        TextCase{{"apply", "--clock", "3", "translate clock*y", "--point", "1", "2", "3"}, "", "1 5 3\n"},
        TextCase{{"export", "rows", "--clock", "1e-400", "translate <1, clock, 2>"},
                 "",
                 "1 0 0 0\n0 1 0 0\n0 0 1 0\n1 0 2 1\n"}));

// ---- numbers too small for a double -------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Underflow, Prints,
    ::testing::Values(TextCase{{"apply", "scale 2", "--point", "1e-400", "-1e-999", "5e-324"}, "", "0 0 1e-323\n"},
                      TextCase{
                          {"apply", "translate x", "--point", "0.000001e-320", "-1000e-330", "1e-99999999999999999999"},
                          "",
                          "1 0 0\n"}));

// ---- --exact and the note on Copy's text ---------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Exact, Prints,
    ::testing::Values(
        TextCase{{"invert", "--exact", "scale 1e13"}, "", "matrix < 1e-13, 0, 0, 0, 1e-13, 0, 0, 0, 1e-13, 0, 0, 0>\n"},
        TextCase{{"compose", "scale 1/3", "--exact"},
                 "",
                 "matrix < 0.3333333333333333, 0, 0, 0, 0.3333333333333333, 0, 0, 0, 0.3333333333333333, 0, 0, 0>\n"},
        // the cosine residue of 90° in full
        TextCase{{"compose", "--exact", "rotate <0, 0, 90>"},
                 "",
                 "matrix < 6.123233995736766e-17, 1, 0,-1, 6.123233995736766e-17, 0, 0, 0, 1, 0, 0, 0>\n"},
        TextCase{{"invert", "--exact", "rotate <0, 0, 90> translate <1, 2, 3>"},
                 "",
                 "matrix < 6.123233995736766e-17,-1, 0, 1, 6.123233995736766e-17, 0, 0, 0, 1,-2, 0.9999999999999999,"
                 "-3>\n"},
        TextCase{{"compose", "--exact"},
                 "translate <1e20, -2.5, 5e-324>",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1e+20,-2.5, 5e-324>\n"},
        TextCase{{"compose", "--exact", "--", "-"}, "scale 2", "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0>\n"}));

// A run that succeeds and may still have something to say. Unlike a row of Prints it states the
// expected standard error, which is empty where no note is due.
struct NoteCase {
    std::vector<std::string> args;
    std::string out;
    std::string err;  // the note
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << Shown(c.args); }

class CopyTextNotes : public ::testing::TestWithParam<NoteCase> {};

// The default stays Copy's text; what it loses is said on standard error, status still 0.
TEST_P(CopyTextNotes, NameEachElementLost) {
    const NoteCase& c = GetParam();
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// The start shared by the notes about lost digits. The elements after it are named as row,column
// from 1, so 4,1 is the x of the translation.
const std::string kNote = "kestrane-cli: note: the twelve-decimal text ";

// There are two notes: an element that is not 0 but is written as 0, and one that the cut changes
// by more than 1e-9 of its row's largest element. 1.23456789e-5 is written 0.000012345678 and
// loses 9e-13, about 7e-8 of itself, so it is named. In translate <1e-13, 5, 0> the lost 1e-13
// lies far below 5e-9 and passes silently, whereas alone in its row it is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTextNotes,
    ::testing::Values(
        NoteCase{{"invert", "scale 1e13"},
                 "matrix < 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0>\n",
                 kNote + "rounds elements 1,1 2,2 and 3,3 to 0; use --exact\n"},
        NoteCase{{"compose", "translate <1e-13, 0, 0>"},
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n",
                 kNote + "rounds element 4,1 to 0; use --exact\n"},
        NoteCase{{"compose", "scale <1, 1e-13, 1>"},
                 "matrix < 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>\n",
                 kNote + "rounds element 2,2 to 0; use --exact\n"},
        // 1/7e4 cut after twelve decimals loses 6e-8 of itself: the step that made
        // invert of invert move by 1000000020000
        NoteCase{{"invert", "scale 7e4 translate <1e12, 0, 0>"},
                 "matrix < 0.000014285714, 0, 0, 0, 0.000014285714, 0, 0, 0, 0.000014285714,-14285714.285714285, 0, "
                 "0>\n",
                 kNote + "cuts elements 1,1 2,2 and 3,3 by more than 1e-9 of the row's largest element; use --exact\n"},
        NoteCase{{"compose", "scale <1e-13, 1.23456789e-5, 1> translate <0, 1e-300, 0>"},
                 "matrix < 0, 0, 0, 0, 0.000012345678, 0, 0, 0, 1, 0, 0, 0>\n",
                 kNote + "rounds elements 1,1 and 4,2 to 0; use --exact\n" + kNote +
                     "cuts element 2,2 by more than 1e-9 of the row's largest element; use --exact\n"},
        // within 1e-9 of the row: residues beside 1, a translation's small part, a third
        NoteCase{{"compose", "rotate <0, 90, 0>"}, "matrix < 0, 0,-1, 0, 1, 0, 1, 0, 0, 0, 0, 0>\n", ""},
        NoteCase{{"compose", "translate <1e-13, 5, 0>"}, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0>\n", ""},
        // written -0, within 1e-9 of its row's 1: no note, as the help says
        NoteCase{
            {"compose", "matrix <1,0,0,-1e-13,1,0,0,0,1,0,0,0>"}, "matrix < 1, 0, 0,-0, 1, 0, 0, 0, 1, 0, 0, 0>\n", ""},
        NoteCase{{"compose", "scale 1e-3"}, "matrix < 0.001, 0, 0, 0, 0.001, 0, 0, 0, 0.001, 0, 0, 0>\n", ""},
        NoteCase{{"compose", "scale 1e20"}, "matrix < 1e+20, 0, 0, 0, 1e+20, 0, 0, 0, 1e+20, 0, 0, 0>\n", ""},
        NoteCase{
            {"invert", "--exact", "scale 1e13"}, "matrix < 1e-13, 0, 0, 0, 1e-13, 0, 0, 0, 1e-13, 0, 0, 0>\n", ""}));

// A matrix of determinant 0 keeps its product, as the window's Matrix step does, but the
// ray tracer renders it with its translation alone: said on standard error, status 0.
const std::string kSingular =
    "has a linear part of determinant 0: the ray tracer renders it with its translation alone\n";

// The position is that of the statement at fault, not of the whole text, and 'Shear_Trans' stands
// at 2:3 after two blanks. In the third case both matrices are singular and one note is given. In
// the last the determinant is 1e-300, which is small but not 0, so the note about rounding is what
// appears.
INSTANTIATE_TEST_SUITE_P(
    RayTracer, CopyTextNotes,
    ::testing::Values(NoteCase{{"compose", "matrix <1,0,0, 0,1,0, 0,0,0, 5,6,7>"},
                               "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 0, 5, 6, 7>\n",
                               "kestrane-cli: note: 1:1: 'matrix' " + kSingular},
                      NoteCase{{"explain", "scale 2\n  Shear_Trans(x, y, <0, 0, 0>)"},
                               "matrix <2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0>\n",
                               "kestrane-cli: note: 2:3: 'Shear_Trans' " + kSingular},
                      // the first one is named; row 2 of the product is row 2 of the second's
                      NoteCase{{"compose", "matrix <0,0,0, 0,1,0, 0,0,1, 0,0,0> matrix <1,1,0, 1,1,0, 0,0,1, 0,0,0>"},
                               "matrix < 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0>\n",
                               "kestrane-cli: note: 1:1: 'matrix' " + kSingular},
                      NoteCase{{"compose", "matrix <1,0,0, 0,1,0, 0,0,1e-300, 0,0,0>"},
                               "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0>\n",
                               kNote + "rounds element 3,3 to 0; use --exact\n"}));

// The exact text is a statement: read back, it is the same doubles bit for bit.
TEST(Exact, ReadsBackAsTheSameDoubles) {
    for (const char* text : {"rotate <10, 20, 30> scale <1.5, -2, 0.3> translate <0.1, 0.2, 0.3>",
                             "scale 1/3 rotate 45*y translate <1e-300, 5e-324, -1.5e300>",
                             "scale 7e4 translate <1e12, 0, 0>", "matrix < 1, 0, 0, 0.5, 1, 0, 0, 0, 1, 7, 8, 9>"}) {
        for (const char* command : {"compose", "invert"}) {
            const Result r = RunCli({command, "--exact", text});
            ASSERT_EQ(r.status, 0) << command << " " << text << ": " << r.err;
            const StatementReading back = ReadStatements(r.out);
            ASSERT_TRUE(back.ok()) << r.out << ": " << ErrorText(*back.error);
            Matrix expected = Composed(text);
            // command is a plain pointer, and == on it would compare addresses; the string_view
            // compares the letters.
            if (std::string_view(command) == "invert") {
                // InverseOf writes into its second argument and returns whether there is an
                // inverse, so `expected` is replaced here by the inverse of the composed matrix.
                ASSERT_TRUE(InverseOf(Composed(text), expected));
            }
            // The bytes are compared because == takes -0 and 0 as equal, and a sign lost in the
            // text would go unnoticed.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(std::memcmp(&back.step[i][j], &expected[i][j], sizeof(double)), 0)
                        << command << " " << text << ": element " << i + 1 << "," << j + 1 << " of " << r.out;
        }
    }
}

// invert of invert gives the matrix back with --exact; through Copy's text it moved by
// 1000000020000, and the first step's note said so.
TEST(Exact, InvertOfInvertGivesTheMatrixBack) {
    const char* text = "scale 7e4 translate <1e12, 0, 0>";
    // The inner run's output is the outer run's standard input, as in a pipe.
    const Result exact = RunCli({"invert", "--exact"}, RunCli({"invert", "--exact", text}).out);
    EXPECT_EQ(exact.out, "matrix < 70000, 0, 0, 0, 70000, 0, 0, 0, 70000, 1e+12, 0, 0>\n");
    EXPECT_EQ(exact.err, "");
    // The first inversion writes 1/7e4 as 0.000014285714, about 2e-8 too small in proportion. The
    // second divides 14285714.285714285 by it and gets roughly 1000000020000 where 1e12 went in.
    // The second run uses --exact so that the loss can be seen to come from the first.
    const Result cut = RunCli({"invert", "--exact"}, RunCli({"invert", text}).out);
    EXPECT_NE(cut.out.find("1000000020000"), std::string::npos) << cut.out;
}

// ---- apply --points -----------------------------------------------------------------

struct PointsCase {
    std::string file;  // the points file's content
    std::string out;
    std::string err;  // after "kestrane-cli: FILE"
    // Stated for each case, because a file that fails part of the way has both output and a status
    // of 1.
    int status;
};

void PrintTo(const PointsCase& c, std::ostream* os) { *os << "points file '" << c.file << "'"; }

// TempFiles already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in that base a second time.
class PointsFiles : public TempFiles, public ::testing::WithParamInterface<PointsCase> {};

// The same lines from a file and from standard input; an error names the line, and the
// images of the lines before it have been written.
TEST_P(PointsFiles, MapEachLine) {
    const PointsCase& c = GetParam();
    const std::string path = Write("points.txt", c.file);
    const Result file = RunCli({"apply", "scale 2", "--points", path});
    // The option stands before the statements here and after them in the run above, so the table
    // covers both orders.
    const Result standardInput = RunCli({"apply", "--points", "-", "scale 2"}, c.file);
    for (const auto& [r, label] : {std::pair{file, path}, std::pair{standardInput, std::string("standard input")}}) {
        EXPECT_EQ(r.status, c.status) << label;
        EXPECT_EQ(r.out, c.out) << label;
        // The label is the path or the words "standard input"; the rest of the message must be the
        // same for both. An empty expectation means that nothing at all is written to standard
        // error.
        EXPECT_EQ(r.err, c.err.empty() ? "" : "kestrane-cli: " + label + c.err) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointsFiles,
    ::testing::Values(
        PointsCase{"1 2 3\n0.5 -1 1e-3\n", "2 4 6\n1 -2 0.002\n", "", 0}, PointsCase{"", "", "", 0},
        // blanks, comments, CR LF and a last line without its line end
        PointsCase{"# x y z\n\n  \t\n\t1\t2  3  \r\n  # indented\n4 5 6 # the last one\n7 8 9",
                   "2 4 6\n8 10 12\n14 16 18\n", "", 0},
        PointsCase{"1e-400 0 0\n", "0 0 0\n", "", 0},
        PointsCase{"1 2 3\n\n1 2\n4 5 6\n", "2 4 6\n", ":3: a point is three numbers, x y z; this line has 2\n", 1},
        PointsCase{"1 2 3 4\n", "", ":1: a point is three numbers, x y z; this line has 4\n", 1},
        PointsCase{"1,5 2 3\n", "", ":1: '1,5' is not a finite number\n", 1},
        PointsCase{"1 2 nan\n", "", ":1: 'nan' is not a finite number\n", 1},
        PointsCase{"1 2 3\x1b[A\n", "", ":1: '3U+001B[A' is not a finite number\n", 1},
        PointsCase{"1 2 3\n1e308 0 0\n", "2 4 6\n", ":2: the image of the point 1e+308 0 0 is not finite\n", 1}));

TEST_F(TempFiles, PointsBesideCommandLinePointsComeAfterThem) {
    const std::string path = Write("points.txt", "1 1 1\n");
    // --points comes first on the command line and its image still comes second: 0 0 0 moves to 1
    // 0 0, then 1 1 1 from the file moves to 2 1 1.
    const Result r = RunCli({"apply", "translate x", "--points", path, "--point", "0", "0", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 0 0\n2 1 1\n");
}

TEST_F(TempFiles, PointsFileThatCannotBeRead) {
    const Result r = RunCli({"apply", "translate x", "--points", Path("none.txt")}, "", {"LC_ALL=C"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrane-cli: " + Path("none.txt") + ": No such file or directory\n");
}

// 10^6 points stream through: each image is right, and the tool holds far less than
// the input or the output at any time.
TEST_F(TempFiles, AMillionPointsStreamThrough) {
    constexpr int kPoints = 1000000;
    std::string points;
    // The longest line, such as "999999 0.1 -976" with its line break, has 16 bytes, so the string
    // does not have to grow.
    points.reserve(kPoints * 16);
    for (int i = 0; i < kPoints; ++i) points += std::to_string(i) + " 0.1 -" + std::to_string(i % 977) + "\n";
    const std::string path = Write("points.txt", points);
    const Result r = RunCli({"apply", "scale 3 translate <0.5, 0, 0>", "--points", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kPoints);
    EXPECT_TRUE(r.out.starts_with("0.5 0.30000000000000004 0\n3.5 0.30000000000000004 -3\n")) << r.out.substr(0, 80);
    // The last point is 999999 0.1 -528, since 999999 leaves 528 when divided by 977. Scaled by 3
    // and moved by 0.5 it becomes 2999997.5 and -1584.
    EXPECT_TRUE(r.out.ends_with("\n2999997.5 0.30000000000000004 -1584\n"));
    const long heldKiB = static_cast<long>((points.size() + r.out.size()) / 1024);
    // 0 would mean that the mark was not seen and would meet the bound below without proving
    // anything.
    EXPECT_GT(r.peakResidentKiB, 0);
    // Holding the input or the output whole would take a large share of this sum. The bound is set
    // against the sizes themselves, so it moves with kPoints.
    EXPECT_LT(r.peakResidentKiB, heldKiB / 2) << "input and output: " << heldKiB << " KiB";
    // And through a pipe from standard input.
    const Result piped = RunCli({"apply", "--points", "-", "scale 3 translate <0.5, 0, 0>"}, points);
    EXPECT_EQ(piped.status, 0);
    // The length stands in for the whole text here, so that a difference does not print megabytes.
    EXPECT_EQ(piped.out.size(), r.out.size());
}

// Streamed output that cannot be written fails as other output does.
TEST_F(TempFiles, StreamedOutputThatCannotBeWrittenFails) {
    if (!std::filesystem::exists("/dev/full")) KESTRANE_SKIP("no /dev/full");
    std::string points;
    for (int i = 0; i < 100000; ++i) points += "1 2 3\n";
    const Result r =
        RunCli({"apply", "translate x", "--points", Write("points.txt", points)}, "", {}, nullptr, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrane-cli: cannot write standard output\n");
}

// ---- many texts in one run: --each ---------------------------------------------------

struct EachCase {
    // It labels the case in a failure message; these inputs are too long to show there.
    const char* name;
    std::vector<std::string> args;
    std::string input;
    // It has one record for each text. A text that fails has an empty one, which keeps the records
    // in step with the texts.
    std::string out;
    std::string err;
    // 1 as soon as one text has failed, even if others succeeded. Notes alone leave it at 0.
    int status;
};

void PrintTo(const EachCase& c, std::ostream* os) { *os << c.name; }

class Each : public ::testing::TestWithParam<EachCase> {};

// One output record a text, in order; a text that fails leaves an empty record and its
// error with the line it stands on, and the status says that one did.
TEST_P(Each, WritesOneRecordATextAndNamesTheLinesThatFail) {
    const EachCase& c = GetParam();
    const Result r = RunCli(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// It ends with its line break, so a further message can follow directly. It is a plain pointer, so
// a sum of two literals with it needs a std::string on one side.
constexpr const char* kUnknownFrob =
    "unknown statement 'frob'; a statement is translate, scale, rotate, matrix, transform or a declared transform\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Each,
    ::testing::Values(
        EachCase{"ComposeEveryLine",
                 {"compose", "--each"},
                 "scale 2\ntranslate <1, 2, 3>\nrotate <0, 0, 90>\n",
                 "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0>\n"
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3>\n"
                 "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 0, 0, 0>\n",
                 "",
                 0},
        // a blank line is a text too (the identity), so output line N is input line N
        EachCase{"ABadLineInTheMiddle",
                 {"compose", "--each"},
                 "scale 2\n  frob\n\ntranslate z",
                 "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0>\n"
                 "\n"
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1>\n",
                 std::string("kestrane-cli: standard input:2:3: ") + kUnknownFrob,
                 1},
        EachCase{"EveryLineFails",
                 {"explain", "--each", "-"},
                 "frob\nscale <1, 0, 1>\n",
                 "\n\n",
                 std::string("kestrane-cli: standard input:1:1: ") + kUnknownFrob +
                     "kestrane-cli: standard input:2:7: scale by 0 (component 2); a scene may not scale by zero\n",
                 1},
        EachCase{"CrLfAndALoneCrEndLines",
                 {"explain", "--each"},
                 "scale 2\r\nrotate <0, 0, 90>\rtranslate x\r\n",
                 "scale 2\nrotate <0, 0, 90>\ntranslate <1, 0, 0>\n",
                 "",
                 0},
        // the bound holds for every text, not only the first
        EachCase{"ExplainWithATolerance",
                 {"explain", "--each", "--tolerance", "1e-3"},
                 "rotate <0, 0, 30.0004>\ntranslate <1.00001, 0, 0>\n",
                 "rotate <0, 0, 30>\ntranslate <1, 0, 0>\n",
                 "",
                 0},
        EachCase{"TheLinesOfText",
                 {"compose", "--each", "translate x\nfrob"},
                 "",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0>\n\n",
                 std::string("kestrane-cli: 2:1: ") + kUnknownFrob,
                 1},
        EachCase{"InvertWithoutInverseHasNoColumn",
                 {"invert", "--each", "--exact"},
                 "scale 1e13\nmatrix <1,0,0, 0,1,0, 1,1,0, 0,0,0>\n",
                 "matrix < 1e-13, 0, 0, 0, 1e-13, 0, 0, 0, 1e-13, 0, 0, 0>\n\n",
                 "kestrane-cli: standard input:2: the matrix has no finite inverse\n",
                 1},
        EachCase{"NotesNameTheirLine",
                 {"compose", "--each"},
                 "scale 1\nscale 1e-13\n",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix < 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0>\n",
                 "kestrane-cli: standard input:2: note: the twelve-decimal text rounds elements 1,1 2,2 and 3,3 to 0; "
                 "use --exact\n",
                 0},
        // the ray tracer's note stands at its statement, in its block; a text that fails has
        // its error alone
        EachCase{"TheRayTracersNoteStandsAtItsStatement",
                 {"explain", "--each=block"},
                 "scale 2\n\nscale 2\n  matrix <1,0,0, 0,1,0, 0,0,0, 5,6,7>\n\nShear_Trans(x, y, <0, 0, 0>) frob\n",
                 "scale 2\nmatrix <2, 0, 0, 0, 2, 0, 0, 0, 0, 5, 6, 7>\n\n",
                 "kestrane-cli: standard input:4:3: note: 'matrix' " + kSingular +
                     "kestrane-cli: standard input:6:30: " + kUnknownFrob,
                 1},
        // auto notes the form where it changes, not once a line
        EachCase{"ImportAutoNotesEachChangeOfForm",
                 {"import", "auto", "--each"},
                 "numpy.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])\n"
                 "numpy.array([[2, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])\n"
                 "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1)\n"
                 "1, 2, 3\n",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix < 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7>\n"
                 "\n",
                 "kestrane-cli: standard input:1: note: read as numpy\n"
                 "kestrane-cli: standard input:3: note: read as css\n"
                 "kestrane-cli: standard input:4: note: read as rows\n"
                 "kestrane-cli: standard input:4:2: expected a number, found ','\n",
                 1},
        // blocks between blank lines, a block's error placed on the input's line
        EachCase{"ImportBlocks",
                 {"import", "blender", "--each=block"},
                 "\n<Matrix 4x4 (1.0000, 0.0000, 0.0000, 1.0000)\n"
                 "            (0.0000, 1.0000, 0.0000, 2.0000)\n"
                 "            (0.0000, 0.0000, 1.0000, 3.0000)\n"
                 "            (0.0000, 0.0000, 0.0000, 1.0000)>\n"
                 "\n  \n"
                 "<Matrix 4x4 (1.0000, 0.0000, 0.0000, 1.0000)\n"
                 "            (0.0000, 1.0000, 0.0000, 2.0000)\n"
                 "            (0.0000, 0.0000, 1.0000, 3.0000)\n"
                 "            (0.0000, 0.0000, 0.0000)>\n"
                 "\n"
                 "<Matrix 4x4 (2.0000, 0.0000, 0.0000, 0.0000)\r\n"
                 "            (0.0000, 2.0000, 0.0000, 0.0000)\r\n"
                 "            (0.0000, 0.0000, 2.0000, 0.0000)\r\n"
                 "            (0.0000, 0.0000, 0.0000, 1.0000)>",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3>\n"
                 "\n"
                 "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0>\n",
                 "kestrane-cli: standard input:11:36: expected 4 numbers, found 3\n",
                 1},
        // a form written over several lines: one block a text, each followed by a blank line
        EachCase{"ExportRowsAsBlocks",
                 {"export", "rows", "--each"},
                 "scale 2\nfrob\ntranslate <1, 2, 3>\n",
                 "2 0 0 0\n0 2 0 0\n0 0 2 0\n0 0 0 1\n\n"
                 "\n\n"
                 "1 0 0 0\n0 1 0 0\n0 0 1 0\n1 2 3 1\n\n",
                 std::string("kestrane-cli: standard input:2:1: ") + kUnknownFrob,
                 1},
        EachCase{"ExportRefusalHasNoColumn",
                 {"export", "gltf-trs", "--each", "--clock", "2"},
                 "scale clock\nmatrix <1,0,0, 1,1,0, 0,0,1, 0,0,0>\n",
                 "\"translation\": [0, 0, 0], \"rotation\": [0, 0, 0, 1], \"scale\": [2, 2, 2]\n\n",
                 "kestrane-cli: standard input:2: the matrix shears (rows 1 and 2 are not perpendicular), and glTF's "
                 "translation, rotation and scale cannot hold a shear\n",
                 1},
        // the round trip: export's blocks are import's
        EachCase{"ImportRowsBlocks",
                 {"import", "rows", "--each=block"},
                 "2 0 0 0\n0 2 0 0\n0 0 2 0\n0 0 0 1\n\n\n\n1 0 0 0\n0 1 0 0\n0 0 1 0\n1 2 3 1\n\n",
                 "matrix < 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0>\nmatrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3>\n",
                 "",
                 0},
        // each line is explained within its own precision: %.6f, the same numbers at %.12f,
        // %.4f, and seven decimals; none takes another's
        EachCase{"ExplainEachLineWithinItsPrecision",
                 {"explain", "--each"},
                 "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix <0.707107000000, 0.707107000000, 0, -0.707107000000, 0.707107000000, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0.5, 0, 0>\n"
                 "matrix <0.5000001, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n",
                 "rotate <0, 0, 45>\n"
                 "scale <1.00000030945, 1.00000030945, 1> rotate <0, 0, 45>\n"
                 "rotate <0, 0, 45> translate <0.5, 0, 0>\n"
                 "scale <0.5000001, 1, 1>\n",
                 "",
                 0},
        // --tolerance takes the place of every line's precision
        EachCase{"ExplainEachLineWithinTheToleranceGiven",
                 {"explain", "--each", "--tolerance", "1e-13"},
                 "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0>\n",
                 "scale <1.000000309449, 1.000000309449, 1> rotate <0, 0, 45>\n"
                 "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0>\n",
                 "",
                 0},
        // each line read in the form auto finds for it, noted where it changes, with that
        // line's precision: one element at twelve decimals makes its whole text carry 1e-12
        EachCase{"ExplainEachLineInItsForm",
                 {"explain", "--each", "--form", "auto"},
                 "numpy.array([[0.866025, -0.5, 0, 1], [0.5, 0.866025, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])\n"
                 "numpy.array([[0.866025403784, -0.5, 0, 1], [0.5, 0.866025, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])\n"
                 "frob\n"
                 "matrix3d(0.707107, 0.707107, 0, 0, -0.707107, 0.707107, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1)\n",
                 "rotate <0, 0, 30> translate <1, 0, 0>\n"
                 "matrix <0.86602540378, 0.5, 0, -0.5, 0.866025, 0, 0, 0, 1, 1, 0, 0>\n"
                 "\n"
                 "rotate <0, 0, 45> translate <5, 6, 7>\n",
                 "kestrane-cli: standard input:1: note: read as numpy\n"
                 "kestrane-cli: standard input:3: note: read as statements\n"
                 "kestrane-cli: standard input:3:1: " +
                     std::string(kUnknownFrob) + "kestrane-cli: standard input:4: note: read as css\n",
                 1},
        EachCase{"ExplainEachBlockInAForm",
                 {"explain", "--each=block", "--form", "blender"},
                 "<Matrix 4x4 (0.8660, -0.5000, 0.0000, 1.0000)\n"
                 "            (0.5000,  0.8660, 0.0000, 0.0000)\n"
                 "            (0.0000,  0.0000, 1.0000, 0.0000)\n"
                 "            (0.0000,  0.0000, 0.0000, 1.0000)>\n"
                 "\n"
                 "<Matrix 4x4 (0.8660, -0.5000, 0.0000, 1.0000)\n"
                 "            (0.5000,  0.8660, 0.0000)\n"
                 "            (0.0000,  0.0000, 1.0000, 0.0000)\n"
                 "            (0.0000,  0.0000, 0.0000, 1.0000)>\n"
                 "\n"
                 "<Matrix 4x4 (0.866025403784, -0.5, 0.0, 0.0)\n"
                 "            (0.5, 0.866025403784, 0.0, 0.0)\n"
                 "            (0.0, 0.0, 1.0, 0.0)\n"
                 "            (0.0, 0.0, 0.0, 1.0)>\n",
                 "rotate <0, 0, 30> translate <1, 0, 0>\n\nrotate <0, 0, 30>\n",
                 "kestrane-cli: standard input:7:37: expected 4 numbers, found 3\n",
                 1},
        // export statements writes each line as explain does, within its precision
        EachCase{"ExportStatementsOfEachLine",
                 {"export", "statements", "--each"},
                 "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>\n"
                 "matrix <0.707107000000, 0.707107000000, 0, -0.707107000000, 0.707107000000, 0, 0, 0, 1, 0, 0, 0>\n",
                 "rotate <0, 0, 45>\n"
                 "scale <1.00000030945, 1.00000030945, 1> rotate <0, 0, 45>\n",
                 "",
                 0},
        EachCase{"NoTextsNoOutput", {"compose", "--each=block"}, "\n \n\t\n", "", "", 0},
        EachCase{"EachLineSaidOutright",
                 {"compose", "--each=line"},
                 "translate y",
                 "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0>\n",
                 "",
                 0}));

// The texts come from a file as from standard input, and one that cannot be opened is
// named as without --each.
TEST_F(TempFiles, EachReadsAFile) {
    const Result r = RunCli({"explain", "--each", "--file", Write("texts.txt", "scale 2\nfrob\n")});
    EXPECT_EQ(r.out, "scale 2\n\n");
    // Here the file's path stands where "standard input" stands in the table, followed by the line
    // and column in the file.
    EXPECT_EQ(r.err, "kestrane-cli: " + Path("texts.txt") + ":2:1: " + kUnknownFrob);
    EXPECT_EQ(r.status, 1);
    const Result none = RunCli({"compose", "--each", "--file", Path("none.txt")});
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "kestrane-cli: " + Path("none.txt") + ": No such file or directory\n");
    EXPECT_EQ(none.status, 1);
}

// Texts stream through: the tool holds far less than the input or the output, and an
// input past the limit of a whole input is no error, since only one line is held at a time.
TEST_F(TempFiles, EachStreamsItsTexts) {
    constexpr int kTexts = 200000;
    std::string texts;
    const std::string comment(1400, 'c');
    // A text is 1416 to 1421 bytes long, nearly all of it comment, so the input is large while the
    // output stays small. A single number after translate counts for all three components, hence
    // 199999 three times in the last matrix.
    for (int i = 0; i < kTexts; ++i) texts += "translate " + std::to_string(i) + " // " + comment + "\n";
    const std::string path = Write("texts.txt", texts);
    // Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB: none here,
    // so that the peak is the tool's own (the option means nothing to a build without it).
    const Result r = RunCli({"compose", "--each", "--file", path}, "",
                            {"ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"});
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 200);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kTexts);
    EXPECT_TRUE(r.out.ends_with("matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 199999, 199999, 199999>\n"));
    // Makes sure the input really is beyond the limit for a whole input: 200000 texts of at least
    // 1416 bytes are more than 283 million bytes, against 268435456. Shortening the comment or
    // lowering kTexts could take the test below it.
    EXPECT_GT(texts.size(), std::size_t{256} << 20);
    const long inputKiB = static_cast<long>(texts.size() / 1024);
    EXPECT_GT(r.peakResidentKiB, 0);
    // A quarter of the input leaves room for the program itself and still fails if the input were
    // gathered in memory.
    EXPECT_LT(r.peakResidentKiB, inputKiB / 4) << "input: " << inputKiB << " KiB";
}

// ---- --help -------------------------------------------------------------------------

TEST(Help, NamesTheInputsTheirLimitAndExact) {
    const Result r = RunCli({"--help"});
    // These are promises that tests in this suite hold the tool to, such as the size limit, the
    // single Ctrl-D and the small numbers read as 0. A change in the behaviour has to change the
    // help as well.
    for (const char* part :
         {"  --file FILE ", "  --clock T ", "  --exact ", "  --points FILE ",
          "kestrane-cli apply [TEXT] --points FILE\n", "256 MiB", "Ctrl-D", "too small for a double reads as 0",
          // the rounding note as it behaves (CopyTextNotes)
          "When the cut moves an element by more than 1e-9 of its row's largest element, a\n",
          "so -1e-13 beside a 1 is written -0 without a note."})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

// ---- the locale ---------------------------------------------------------------------

// A German locale (decimal comma) made for the test with localedef, so that it exists
// whatever the machine has installed.
class GermanLocale : public ::testing::Test {
  protected:
    // Runs once for the whole suite, since building a locale takes time. What it finds out is kept
    // in static members, because GoogleTest makes a new fixture object for each test.
    static void SetUpTestSuite() {
        // Owned by the suite: made here, used through Environment and deleted in
        // TearDownTestSuite, so no test may use it after that.
        directory_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("kestrane-cli-locale-" + std::to_string(getpid())));
        std::filesystem::create_directories(*directory_);
        // The name contains a slash, so localedef writes the locale to that path and not into the
        // system's archive, which would need other rights.
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (*directory_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // The locale is real when a tool that asks for it writes a decimal comma.
        const std::string probe = "LOCPATH='" + directory_->string() +
                                  "' LC_ALL=de_DE.UTF-8 /usr/bin/printf '%.1f' 2,5 2>/dev/null | grep -qx '2,5'";
        // The probe runs if localedef reported success. Both must hold, because a locale that
        // cannot be loaded would leave the tool in the C locale and the comparison would show
        // nothing.
        made_ = std::system(command.c_str()) == 0 && std::system(probe.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*directory_);
        delete directory_;
    }
    // LC_ALL outranks LANG and the other LC_ variables, so the German rules hold whatever the
    // environment of the test run says. RunProgram drops the inherited entries of these names.
    static std::vector<std::string> Environment() {
        return {"LOCPATH=" + directory_->string(), "LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
    }
    static inline std::filesystem::path* directory_ = nullptr;
    static inline bool made_ = false;
};

TEST_F(GermanLocale, ChangesNoOutput) {
    if (!made_) KESTRANE_SKIP("localedef could not make a working de_DE.UTF-8");
    // The runs have fractions going in and coming out, so a decimal comma in either direction
    // would change the output or be refused.
    const std::vector<std::vector<std::string>> runs = {
        {"compose", "scale 2.5 translate <0.5, -1.25, 1e-3>"},
        {"explain", "scale 2.5 rotate <12.5, 0, 0>"},
        {"invert", "scale 4"},
        {"apply", "scale 2.5", "--point", "0.1", "-1.5", "3e-7"},
        {"export", "statements", "scale 0.5"},
    };
    for (const auto& args : runs) {
        // The same command in the C locale is the measure, so the expected texts need not be
        // written down again here.
        const Result plain = RunCli(args, "", {"LC_ALL=C"});
        const Result german = RunCli(args, "", Environment());
        EXPECT_EQ(german.status, plain.status) << args[0];
        EXPECT_EQ(german.out, plain.out) << args[0];
        EXPECT_EQ(german.err, plain.err) << args[0];
    }
    // A comma is no decimal point on the command line either.
    EXPECT_EQ(RunCli({"apply", "x", "--point", "1,5", "0", "0"}, "", Environment()).status, 2);
}

// explain --tolerance T: statements whose matrix is within T of each element.
INSTANTIATE_TEST_SUITE_P(
    ExplainWithin, Prints,
    ::testing::Values(
        TextCase{{"explain", "--tolerance", "1e-3", "rotate <0, 0, 30.0004>"}, "", "rotate <0, 0, 30>\n"},
        TextCase{{"explain", "--tolerance", "1e-6", "rotate <0, 0, 30.0004>"}, "", "rotate <0, 0, 30.0004>\n"},
        TextCase{{"explain", "--tolerance", "0.000001",
                  "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "rotate <0, 0, 45>\n"},
        TextCase{{"explain", "translate <1.2345, 0, 0>", "--tolerance", "0.01"}, "", "translate <1.23, 0, 0>\n"},
        // 0: only statements with the reader's own bits
        TextCase{{"explain", "--tolerance", "0", "scale <1, 2, 3> rotate <30, 40, 50>"},
                 "",
                 "scale <1, 2, 3> rotate <30, 40, 50>\n"},
        TextCase{{"explain", "--tolerance", "1", "scale 1.5"}, "", "// identity: no transformation\n"}));

// Without --tolerance a matrix text, or a form's text, is explained within its printed
// precision; statements and whole numbers within 1e-11 of the row.
INSTANTIATE_TEST_SUITE_P(
    ExplainPrinted, Prints,
    ::testing::Values(
        // Copy's text of scale <0.9, 1.2, 1> rotate <0, 0, -30> translate <1, 2, 3>: twelve decimals
        TextCase{{"explain", "matrix < 0.779422863405,-0.45, 0, 0.6, 1.039230484541, 0, 0, 0, 1, 1, 2, 3>"},
                 "",
                 "scale <0.9, 1.2, 1> rotate <0, 0, -30> translate <1, 2, 3>\n"},
        TextCase{{"explain", "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "rotate <0, 0, 45>\n"},
        TextCase{
            {"explain", "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0>"}, "", "rotate <0, 0, 45>\n"},
        // the same numbers among statements carry no precision
        TextCase{{"explain", "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0> translate 0"},
                 "",
                 "matrix <0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1, 0, 0, 0>\n"},
        // --tolerance overrides the text's precision
        TextCase{{"explain", "--tolerance", "0", "matrix <0.5000001, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "scale <0.5000001, 1, 1>\n"},
        TextCase{{"explain", "matrix <0.5000001, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"}, "", "scale <0.5000001, 1, 1>\n"},
        TextCase{{"explain", "--form", "numpy"},
                 "array([[ 0.866025, -0.5     ,  0.      ,  1.      ],\n"
                 "       [ 0.5     ,  0.866025,  0.      ,  2.      ],\n"
                 "       [ 0.      ,  0.      ,  1.      ,  3.      ],\n"
                 "       [ 0.      ,  0.      ,  0.      ,  1.      ]])\n",
                 "rotate <0, 0, 30> translate <1, 2, 3>\n"},
        TextCase{{"explain", "--form", "css", "matrix(0.707107, 0.707107, -0.707107, 0.707107, 10, 20)"},
                 "",
                 "rotate <0, 0, 45> translate <10, 20, 0>\n"},
        TextCase{{"explain", "--form", "gltf",
                  "{\"translation\": [1, 2, 3], \"rotation\": [0, 0, 0.258819, 0.965926], \"scale\": [2, 2, 2]}"},
                 "",
                 "scale 2 rotate <0, 0, 30> translate <1, 2, 3>\n"},
        TextCase{{"explain", "--form", "statements", "rotate 45*z"}, "", "rotate <0, 0, 45>\n"},
        // export statements writes as explain does
        TextCase{{"export", "statements", "matrix <0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 0, 0, 1, 0, 0, 0>"},
                 "",
                 "rotate <0, 0, 45>\n"}));

// auto names the form it picked on standard error, as import does.
TEST(Explain, AnyFormNotesTheFormPicked) {
    // The array has its translation in the last column, and 0.8660 with four decimals is close
    // enough to the cosine of 30° for a plain turn. The form was found by auto, so the note
    // belongs to the expected output.
    const Result r = RunCli({"explain", "--form", "auto",
                             "<Matrix 4x4 (0.8660, -0.5000, 0.0000, 1.0000)\n (0.5000, 0.8660, 0.0000, 2.0000)\n"
                             " (0.0000, 0.0000, 1.0000, 3.0000)\n (0.0000, 0.0000, 0.0000, 1.0000)>"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "rotate <0, 0, 30> translate <1, 2, 3>\n");
    EXPECT_EQ(r.err, "kestrane-cli: note: read as blender\n");
    // A list with no sign of its form is refused and not guessed, as it may mean rows or columns.
    const Result refused = RunCli({"explain", "--form", "auto", "[1, 2, 3]"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("a bare list of numbers may hold row or column vectors"), std::string::npos);
    // matrix3d lists its numbers column by column, so the fourth one stands in the bottom row. An
    // affine matrix has 0 there, and the 1 makes this a projection.
    const Result projection = RunCli({"explain", "--form", "css", "matrix3d(1,0,0,1, 0,1,0,0, 0,0,1,0, 0,0,0,1)"});
    EXPECT_EQ(projection.status, 1);
    EXPECT_NE(projection.err.find("a projection"), std::string::npos) << projection.err;
}

// --clock sets a value that statements may use, and a text read as another form has no use for it;
// the two options together are therefore refused, also under --each. The hint for an unknown form
// mentions auto, which is accepted here beside the names that import --list prints.
INSTANTIATE_TEST_SUITE_P(
    ExplainForms, UsageErrors,
    ::testing::Values(
        UsageCase{{"explain", "--form"}, "kestrane-cli: --form needs a FORMAT (or auto)"},
        UsageCase{{"explain", "--form", "nump", "x"},
                  "kestrane-cli: unknown form 'nump' (import --list names them, and auto)"},
        UsageCase{{"explain", "--form", "css", "--form", "auto", "x"}, "kestrane-cli: --form is given twice"},
        UsageCase{{"explain", "--form", "css", "--clock", "1", "x"},
                  "kestrane-cli: --clock is for statements; with --form the text is read as that form"},
        UsageCase{{"explain", "--each", "--form", "css", "--clock", "1"},
                  "kestrane-cli: --clock is for statements; with --form the text is read as that form"},
        UsageCase{{"compose", "--form", "css", "x"}, "kestrane-cli: unknown option '--form' for compose"}));

// The prefix ExplainWithin is also used for a table of Prints. That is allowed because a prefix
// has to be unique within its own suite. The case of -1e-6 shows that the option takes the next
// argument as its value even if it begins with a minus sign, and then refuses the value for its
// sign.
INSTANTIATE_TEST_SUITE_P(
    ExplainWithin, UsageErrors,
    ::testing::Values(
        UsageCase{{"explain", "--tolerance"}, "kestrane-cli: --tolerance needs a number T"},
        UsageCase{{"explain", "--tolerance", "-1e-6", "x"},
                  "kestrane-cli: --tolerance takes no negative bound, but got '-1e-6'"},
        UsageCase{{"explain", "--tolerance", "nan", "x"}, "kestrane-cli: 'nan' is not a finite number"},
        UsageCase{{"explain", "--tolerance", "1e999", "x"}, "kestrane-cli: '1e999' is not a finite number"},
        UsageCase{{"explain", "--tolerance", "1", "--tolerance", "2", "x"}, "kestrane-cli: --tolerance is given twice"},
        UsageCase{{"compose", "--tolerance", "1", "x"}, "kestrane-cli: unknown option '--tolerance' for compose"}));

}  // namespace
}  // namespace kestrane
