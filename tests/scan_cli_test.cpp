// kestrane-cli scan, run in process: its two layouts, TSV escaping, standard input, and a
// file that cannot be read among files that can.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "cli/scan_command.h"

namespace kestrane::cli {
namespace {

namespace fs = std::filesystem;

// While it lives, standard input is a file that holds `text`.
class StandardInputHolding {
  public:
    explicit StandardInputHolding(const std::string& text) {
        const fs::path path = fs::temp_directory_path() / ("kestrane-scan-input-" + std::to_string(getpid()));
        std::ofstream(path, std::ios::binary) << text;
        saved_ = dup(STDIN_FILENO);
        const int file = open(path.c_str(), O_RDONLY);
        dup2(file, STDIN_FILENO);
        close(file);
        fs::remove(path);
    }
    ~StandardInputHolding() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

  private:
    int saved_ = -1;
};

// scan with `args`, standard input holding `input`; output handed to `stream` when given.
Outcome Scan(std::vector<std::string> args, const std::string& input = "",
             std::function<bool(std::string_view)> stream = nullptr) {
    args.insert(args.begin(), "scan");
    const std::vector<std::string_view> views(args.begin(), args.end());
    const StandardInputHolding holding(input);
    Outcome outcome;
    outcome.stream = std::move(stream);
    Run(views, outcome);
    return outcome;
}

// A scratch folder with scene files, removed afterwards.
class ScanFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kestrane-scan-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir_;
};

constexpr const char* kScene =
    "sphere { 0, 1\n"
    "  scale 2 rotate <0, 0, 90> translate <1, 2, 3>\n"
    "  pigment { rgb 1 translate <1, 2 } }\n";

// Why the scene's second run does not read, placed in the scene's own lines and columns.
constexpr const char* kSecondRunReason =
    "3:34: missing '>' to close the vector's '<' at 3:29, found the end of the text";

// A field of scan's TSV read back: each backslash pair undone.
std::string ReadTsvField(std::string_view field) {
    std::string text;
    for (std::size_t k = 0; k < field.size(); ++k) {
        if (field[k] != '\\' || k + 1 == field.size()) {
            text += field[k];
            continue;
        }
        const char escaped = field[++k];
        text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    return text;
}

TEST(ScanCommand, PrintsThreeLinesARunApartByBlankLines) {
    const Outcome o = Scan({}, kScene);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out,
              "-:2:3\n"
              "matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>\n"
              "scale 2 rotate <0, 0, 90> translate <1, 2, 3>\n"
              "\n"
              "-:3:19\n"
              "does not read\n" +
                  std::string(kSecondRunReason) + "\n");
}

TEST(ScanCommand, TsvIsOneLineARun) {
    const Outcome o = Scan({"--format", "tsv", "-"}, kScene);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(
        o.out,
        "-\t2\t3\tmatrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>\tscale 2 rotate <0, 0, 90> translate <1, 2, 3>\t-\t-\n"
        "-\t3\t19\t-\t" +
            std::string(kSecondRunReason) + "\t-\t-\n");
}

TEST(ScanCommand, TsvFieldsAreEscapedReversibly) {
    for (const auto& [field, written] :
         std::vector<std::pair<std::string, std::string>>{{"plain.pov", "plain.pov"},
                                                          {"a\tb", "a\\tb"},
                                                          {"line\nbreak\r\n", "line\\nbreak\\r\\n"},
                                                          {"back\\slash\\t", "back\\\\slash\\\\t"},
                                                          {"not\\na break", "not\\\\na break"},
                                                          {"", ""}}) {
        const std::string escaped = TsvField(field);
        EXPECT_EQ(escaped, written);
        // Nothing is left that would end the field or the line, and the field reads back whole.
        EXPECT_EQ(escaped.find_first_of("\t\n\r"), std::string::npos) << escaped;
        EXPECT_EQ(ReadTsvField(escaped), field) << escaped;
    }
}

// A run reached through a loop or a macro says how, on one more line or in the sixth field;
// what the ray tracer renders otherwise is a note, a line or the seventh field.
TEST(ScanCommand, SaysHowARunWasReachedAndWhatTheRayTracerMakesOfIt) {
    const std::string scene =
        "#macro Flat(H) box { 0, 1 matrix <1, 0, 0, 0, H, 0, 0, 0, 1, 0, 0, 0> } #end\n"
        "#for (I, 0, 1)\n"
        "  Flat(I)\n"
        "#end\n";
    const Outcome text = Scan({}, scene);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "-:1:27\n"
              "matrix < 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>\n"
              "matrix <1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>\n"
              "in #for I = 0, in Flat(0) called at 3:3\n"
              "note: 1:27: 'matrix' has a linear part of determinant 0: the ray tracer renders it with its "
              "translation alone\n"
              "\n"
              "-:1:27\n"
              "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\n"
              "// identity: no transformation\n"
              "in #for I = 1, in Flat(1) called at 3:3\n");
    const Outcome tsv = Scan({"--format", "tsv"}, scene);
    EXPECT_EQ(tsv.out,
              "-\t1\t27\tmatrix < 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>\tmatrix <1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0>\t"
              "in #for I = 0, in Flat(0) called at 3:3\t1:27: 'matrix' has a linear part of determinant 0: the ray "
              "tracer renders it with its translation alone\n"
              "-\t1\t27\tmatrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>\t// identity: no transformation\t"
              "in #for I = 1, in Flat(1) called at 3:3\t-\n");
}

TEST(ScanCommand, AWrongFormatIsAUsageError) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--format", "csv"}, std::vector<std::string>{"--format"}}) {
        const Outcome o = Scan(args);
        EXPECT_EQ(o.status, kUsage);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("tsv"), std::string::npos) << o.err;
    }
}

// A scan's output may be many times its input: it is handed over as it grows, the same
// bytes as when it is held whole, and a refusal to take it ends the scan with status 1.
TEST(ScanCommand, HandsItsOutputOverAsItGrows) {
    std::string scene;
    for (int k = 0; k < 8000; ++k) scene += "{scale 2}";
    const Outcome whole = Scan({}, scene);

    std::string handed;
    int pieces = 0;
    const Outcome streamed = Scan({}, scene, [&](std::string_view piece) {
        handed += piece, ++pieces;
        return true;
    });
    EXPECT_EQ(streamed.status, 0);
    EXPECT_GE(pieces, 5);
    EXPECT_LT(streamed.out.size(), whole.out.size() / 5);
    EXPECT_EQ(handed + streamed.out, whole.out);

    pieces = 0;
    const Outcome refused = Scan({}, scene, [&](std::string_view) { return ++pieces, false; });
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(refused.status, kFailure);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "kestrane-cli: cannot write standard output\n");
}

TEST_F(ScanFiles, AFileThatCannotBeReadIsNamedAndTheOthersAreScanned) {
    const std::string first = Write("first.pov", "box { 0, 1 translate x }");
    const std::string second = Write("second\tname.pov", "camera { location 0 rotate 90*y }");
    const std::string missing = (dir_ / "missing.pov").string();
    const Outcome o = Scan({"--format", "tsv", first, missing, dir_.string(), second});
    EXPECT_EQ(o.status, kFailure);
    EXPECT_EQ(o.out, first + "\t1\t12\tmatrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0>\ttranslate <1, 0, 0>\t-\t-\n" +
                         (dir_ / "secondU+0009name.pov").string() +
                         "\t1\t21\tmatrix < 0, 0,-1, 0, 1, 0, 1, 0, 0, 0, 0, 0>\trotate <0, 90, 0>\t-\t-\n");
    EXPECT_EQ(o.err, "kestrane-cli: " + missing + ": No such file or directory\n" + "kestrane-cli: " + dir_.string() +
                         ": Is a directory\n");
}

// A file's name reaches the terminal as the error messages show it, in both layouts: an
// escape sequence or a line break in it goes out as code points, never raw.
TEST_F(ScanFiles, NamesAreShownAsMessagesShowThem) {
    const std::string escape = Write("a\x1b]0;title\x07.pov", "box { 0, 1 translate x }");
    const std::string lines = Write("two\nlines.pov", "box { 0, 1 translate x }");
    const std::string shownEscape = (dir_ / "aU+001B]0;titleU+0007.pov").string();
    const std::string shownLines = (dir_ / "twoU+000Alines.pov").string();
    const std::string run = "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0>";
    EXPECT_EQ(Scan({escape, lines}).out, shownEscape + ":1:12\n" + run + "\ntranslate <1, 0, 0>\n\n" + shownLines +
                                             ":1:12\n" + run + "\ntranslate <1, 0, 0>\n");
    // The two fields after the statements (how it was reached, the note) are "-" here.
    EXPECT_EQ(Scan({"--format", "tsv", escape, lines}).out, shownEscape + "\t1\t12\t" + run +
                                                                "\ttranslate <1, 0, 0>\t-\t-\n" + shownLines +
                                                                "\t1\t12\t" + run + "\ttranslate <1, 0, 0>\t-\t-\n");
}

}  // namespace
}  // namespace kestrane::cli
