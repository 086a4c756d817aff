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

#include "engine/composition.h"
#include "engine/invert.h"
#include "matrix_helpers.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"
#include "text/display_text.h"
#include "text/export_forms.h"
#include "text/matrix_text.h"

extern char** environ;

namespace kestrane {
namespace {

struct Result {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs the tool with `args`, writes `input` to its standard input and closes it, and
// collects both outputs side by side, so that no pipe fills up whatever the sizes.
// `env` entries ("NAME=value") replace the inherited ones of the same name; `inputPath`
// and `outputPath`, where given, are opened as the tool's standard input and output instead.
Result RunCli(const std::vector<std::string>& args, const std::string& input = "",
              const std::vector<std::string>& env = {}, const char* inputPath = nullptr,
              const char* outputPath = nullptr) {
    std::vector<std::string> argv{KESTRANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (const std::string& a : argv) argp.push_back(const_cast<char*>(a.c_str()));
    argp.push_back(nullptr);

    std::vector<std::string> environment = env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& own : env) replaced = replaced || own.substr(0, own.find('=')) == name;
        if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    // A tool that exits before reading all its input closes the pipe: the test gets EPIPE,
    // not SIGPIPE, while the tool keeps the default action.
    signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (inputPath != nullptr) posix_spawn_file_actions_addopen(&actions, 0, inputPath, O_RDONLY, 0);
    if (outputPath != nullptr) posix_spawn_file_actions_addopen(&actions, 1, outputPath, O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Result result;
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }

    fcntl(in[1], F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    int to = in[1];
    if (input.empty()) {
        close(to);
        to = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen || to >= 0) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {to, POLLOUT, 0}};
        fds[0].fd = outOpen ? out[0] : -1;
        fds[1].fd = errOpen ? err[0] : -1;
        if (poll(fds, 3, -1) < 0) break;
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            if (fds[k].revents == 0) continue;
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                (k == 0 ? outOpen : errOpen) = false;
            }
        }
        if (to >= 0 && fds[2].revents != 0) {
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
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The matrix the window composes from the statements onto the identity.
Matrix Composed(std::string_view text) {
    const StatementReading reading = ReadStatements(text);
    State s;
    SetIdentity(s);
    s.StepMatrix = reading.step;
    MatrixMultiply(s);
    return s.CurrentMatrix;
}

std::string Line(std::string text) {
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The command line as a shell would show it, for the names of failing cases.
std::string Shown(const std::vector<std::string>& args) {
    std::string shown = "kestrane-cli";
    for (const std::string& a : args) shown += " '" + a + "'";
    return shown;
}

// ---- compose, explain, invert -------------------------------------------------------

struct TextCase {
    std::vector<std::string> args;
    std::string input;
    std::string out;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << Shown(c.args) << " <<< '" << c.input << "'"; }

class Prints : public ::testing::TestWithParam<TextCase> {};

TEST_P(Prints, ExactlyThisOnStandardOutput) {
    const TextCase& c = GetParam();
    const Result r = RunCli(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
}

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
        TextCase{{"compose", "--", "translate x"}, "", "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0>\n"}));

// The README's example among them: a change in the writer shows here first.
INSTANTIATE_TEST_SUITE_P(Explain, Prints,
                         ::testing::Values(TextCase{{"explain", "matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>"},
                                                    "",
                                                    "scale 2 rotate <0, 0, 90> translate <1, 2, 3>\n"},
                                           TextCase{{"explain"}, "scale <1, -1, 1>", "scale <1, -1, 1>\n"},
                                           TextCase{{"explain", "translate x transform { translate x inverse }"},
                                                    "",
                                                    "// identity: no transformation\n"}));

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

TEST(Explain, PrintsTheStatementWriterText) {
    for (const char* text : {"rotate <0, 0, 90> translate <1, 2, 3>", "scale <2, -1, 3> rotate <10, 20, 30>",
                             "matrix < 1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0>", ""}) {
        const Result r = RunCli({"explain", text});
        EXPECT_EQ(r.status, 0) << text << ": " << r.err;
        EXPECT_EQ(r.out, Line(StatementText(Composed(text)))) << text;
    }
}

// What explain prints, composed again, is the same matrix.
TEST(Explain, RoundTripsThroughCompose) {
    for (const char* text :
         {"rotate <0, 0, 90> translate <1, 2, 3>", "scale <2, -1, 3> rotate <10, 20, 30>",
          "rotate <30, 90, 10> translate <-4, 0.25, 1e3>", "matrix < 1, 0, 0, 0.5, 1, 0, 0, 0, 1, 7, 8, 9>",
          "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 1, 2, 3>"}) {
        const Result explained = RunCli({"explain", text});
        ASSERT_EQ(explained.status, 0) << text << ": " << explained.err;
        const Result composed = RunCli({"compose"}, explained.out);
        ASSERT_EQ(composed.status, 0) << explained.out << ": " << composed.err;
        const auto back = ReadMatrixText(composed.out);
        ASSERT_TRUE(back.has_value()) << composed.out;
        const Matrix m = Composed(text);
        for (int i = 0; i < 12; ++i) {
            const double x = m[i / 3][i % 3];
            EXPECT_NEAR((*back)[i], x, 1e-10 * std::max(1.0, std::fabs(x))) << text << " → " << explained.out;
        }
    }
}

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
    const Result r = RunCli({"apply", "scale 2", "--point", "1", "2", "3", "--point", "1e308", "0", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrane-cli: the image of the point 1e+308 0 0 is not finite\n");
}

// Each printed number reads back as exactly the image (x, y, z, 1) · M.
TEST(Apply, ImagesReadBackAsTheSameDoubles) {
    const char* text = "rotate <10, 20, 30> scale <1.5, -2, 0.3> translate <0.1, 0.2, 0.3>";
    const std::vector<testing::Point> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3.25, 1e-7, 12345.678}};
    std::vector<std::string> args = {"apply", text};
    for (const auto& p : points) {
        args.push_back("--point");
        for (double c : p) args.push_back(ShortestText(c));
    }
    const Result r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Matrix m = Composed(text);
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
            const auto parsed = std::from_chars(c, stop, read);
            ASSERT_EQ(parsed.ec, std::errc()) << line;
            EXPECT_EQ(read, image[j]) << line;
            c = parsed.ptr + (parsed.ptr < stop && *parsed.ptr == ' ' ? 1 : 0);
        }
        EXPECT_EQ(c, stop) << line;
    }
    EXPECT_EQ(at, r.out.size());
}

// ---- export -------------------------------------------------------------------------

TEST(Export, EachFormIsItsWritersText) {
    const char* text = "scale <1, -2, 3> rotate <0, 0, 90> translate <0.1, 2, -3>";
    const Matrix m = Composed(text);
    ASSERT_FALSE(ExportForms().empty());
    for (const ExportForm& form : ExportForms()) {
        const Result r = RunCli({"export", form.name, text});
        EXPECT_EQ(r.status, 0) << form.name << ": " << r.err;
        EXPECT_EQ(r.out, Line(form.write(m))) << form.name;
        const Result piped = RunCli({"export", form.name}, text);
        EXPECT_EQ(piped.out, r.out) << form.name;
    }
}

TEST(Export, ListNamesEachFormWithItsConvention) {
    const Result r = RunCli({"export", "--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::size_t at = 0;
    for (const ExportForm& form : ExportForms()) {
        const std::size_t end = r.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = r.out.substr(at, end - at);
        at = end + 1;
        EXPECT_TRUE(line.starts_with(std::string(form.name) + "  ")) << line;
        EXPECT_TRUE(line.ends_with(std::string("  ") + form.convention)) << line;
    }
    EXPECT_EQ(at, r.out.size());
}

// ---- --help and --version -----------------------------------------------------------

TEST(Help, NamesEveryCommandAndTheLanguage) {
    for (const char* option : {"--help", "-h"}) {
        const Result r = RunCli({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Usage: kestrane-cli compose [TEXT]\n")) << r.out;
        for (const char* part :
             {"kestrane-cli explain [TEXT]", "kestrane-cli invert [TEXT]", "kestrane-cli apply [TEXT] --point X Y Z",
              "kestrane-cli export FORMAT [TEXT]", "kestrane-cli export --list", "\nOptions:\n", "\nMatrix text:\n",
              "\nStatements:\n", "\nExit status:\n", "\nExamples:\n"})
            EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
}

TEST(Help, OfOneCommandIsItsUsage) {
    const Result r = RunCli({"apply", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: kestrane-cli apply [TEXT] --point X Y Z...\n")) << r.out;
    const Result e = RunCli({"export", "-h"});
    EXPECT_TRUE(e.out.starts_with("Usage: kestrane-cli export FORMAT [TEXT]\n  or:  kestrane-cli export --list\n"))
        << e.out;
}

TEST(Version, NamesTheProgramAndItsVersion) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"compose", "--version"}}) {
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string("kestrane-cli (Kestrane) ") + KESTRANE_VERSION + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// ---- a wrong command line -----------------------------------------------------------

struct UsageCase {
    std::vector<std::string> args;
    const char* message;  // the first line on standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << Shown(c.args); }

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, GiveUsageAndStatus2) {
    const UsageCase& c = GetParam();
    const Result r = RunCli(c.args, "translate x");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(FirstLine(r.err), c.message);
    EXPECT_NE(r.err.find("\nUsage: kestrane-cli "), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("Try 'kestrane-cli --help' for more information.\n")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{{}, "kestrane-cli: no command given"},
        UsageCase{{"frobnicate"}, "kestrane-cli: unknown command 'frobnicate'"},
        UsageCase{{"--frob"}, "kestrane-cli: unknown option '--frob'"},
        UsageCase{{"compose", "translate x", "scale 2"},
                  "kestrane-cli: one operand too many: 'scale 2' (quote the statements as one TEXT)"},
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
        UsageCase{{"export", "--list", "numpy"}, "kestrane-cli: --list takes no operand, but got 'numpy'"}));

// "kestrane-cli: LINE:COLUMN: message" and one line break, nothing else.
bool HasErrorShape(std::string_view err) {
    constexpr std::string_view kPrefix = "kestrane-cli: ";
    if (!err.starts_with(kPrefix) || !err.ends_with('\n')) return false;
    err.remove_prefix(kPrefix.size());
    err.remove_suffix(1);
    for (const char separator : {':', ':'}) {
        const std::size_t digits = err.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string_view::npos || err[digits] != separator) return false;
        err.remove_prefix(digits + 1);
    }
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
        ASSERT_FALSE(reading.ok()) << text;
        const std::string expected = "kestrane-cli: " + ErrorText(*reading.error) + "\n";
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"compose", text},
                                                   {"explain"},
                                                   {"invert", "-"},
                                                   {"apply", text, "--point", "1", "2", "3"},
                                                   {"export", ExportForms()[0].name, text}}) {
            const Result r = RunCli(args, text);
            EXPECT_EQ(r.status, 1) << args[0] << " " << text;
            EXPECT_EQ(r.out, "") << args[0] << " " << text;
            EXPECT_EQ(r.err, expected) << args[0] << " " << text;
            EXPECT_TRUE(HasErrorShape(r.err)) << r.err;
        }
    }
}

TEST(ReadingErrors, CountLinesAndColumnsFromOne) {
    EXPECT_TRUE(RunCli({"compose", "frobnicate"}).err.starts_with("kestrane-cli: 1:1: "));
    EXPECT_TRUE(RunCli({"compose"}, "translate x\n  bogus").err.starts_with("kestrane-cli: 2:3: "));
}

// ---- standard input of any size and bytes -------------------------------------------

TEST(StandardInput, IsReadWholeWhateverItsSize) {
    std::string text;
    constexpr int kStatements = 200000;  // 2.4 MB
    for (int i = 0; i < kStatements; ++i) text += "translate x\n";
    const Result r = RunCli({"compose"}, text);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
    EXPECT_EQ(r.out, "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 200000, 0, 0>\n");
}

TEST(StandardInput, BinaryBytesAreAnErrorNotACrash) {
    std::string bytes;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b * 37 + round) & 0xff);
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
    const Result directory = RunCli({"compose"}, "", {}, "/");
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "kestrane-cli: standard input: Is a directory\n");
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const Result full = RunCli({"compose", "translate x"}, "", {}, nullptr, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kestrane-cli: cannot write standard output\n");
}

// ---- the locale ---------------------------------------------------------------------

// A German locale (decimal comma) made for the test with localedef, so that it exists
// whatever the machine has installed.
class GermanLocale : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        directory_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("kestrane-cli-locale-" + std::to_string(getpid())));
        std::filesystem::create_directories(*directory_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (*directory_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // The locale is real when a tool that asks for it writes a decimal comma.
        const std::string probe = "LOCPATH='" + directory_->string() +
                                  "' LC_ALL=de_DE.UTF-8 /usr/bin/printf '%.1f' 2,5 2>/dev/null | grep -qx '2,5'";
        made_ = std::system(command.c_str()) == 0 && std::system(probe.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*directory_);
        delete directory_;
    }
    static std::vector<std::string> Environment() {
        return {"LOCPATH=" + directory_->string(), "LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
    }
    static inline std::filesystem::path* directory_ = nullptr;
    static inline bool made_ = false;
};

TEST_F(GermanLocale, ChangesNoOutput) {
    if (!made_) GTEST_SKIP() << "localedef could not make a working de_DE.UTF-8";
    const std::vector<std::vector<std::string>> runs = {
        {"compose", "scale 2.5 translate <0.5, -1.25, 1e-3>"},
        {"explain", "scale 2.5 rotate <12.5, 0, 0>"},
        {"invert", "scale 4"},
        {"apply", "scale 2.5", "--point", "0.1", "-1.5", "3e-7"},
        {"export", "statements", "scale 0.5"},
    };
    for (const auto& args : runs) {
        const Result plain = RunCli(args, "", {"LC_ALL=C"});
        const Result german = RunCli(args, "", Environment());
        EXPECT_EQ(german.status, plain.status) << args[0];
        EXPECT_EQ(german.out, plain.out) << args[0];
        EXPECT_EQ(german.err, plain.err) << args[0];
    }
    // A comma is no decimal point on the command line either.
    EXPECT_EQ(RunCli({"apply", "x", "--point", "1,5", "0", "0"}, "", Environment()).status, 2);
}

}  // namespace
}  // namespace kestrane
