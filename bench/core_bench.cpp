// The core's speed next to anchors measured in the same run, in interleaved rounds:
// Eigen's 4×4 product, std::from_chars, and the same code on a smaller input; given
// --cli EXE, the statement reader through kestrane-cli compose --file on 8 MiB files next
// to the reader in this process, and compose --each on 10^5 lines next to the same work in
// this process; import auto of a 30 MB three.js file next to nlohmann's syntax check of it,
// and through kestrane-cli, its peak memory next to the file's size. Prints each ratio with
// its spread and goal; with --check, exits non-zero on a miss.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "bench/interleave.h"
#include "bench/processes.h"
#include "command_runner.h"
#include "engine/axis.h"
#include "engine/composition.h"
#include "engine/elementary.h"
#include "history/undo_ring.h"
#include "scene/statement_reader.h"
#include "text/form_table.h"
#include "text/matrix_text.h"
#include "text/stod.h"

namespace kestrane {
namespace {

using bench::Goals;
using bench::Interleave;
using bench::Keep;

int rounds = 101;

State Fresh() {
    State s{};
    SetIdentity(s);
    return s;
}

// A step close to the identity, so that repeated products stay finite.
void SetGentleStep(State& s) {
    s.StepMatrix = {{{0.999, 0.01, -0.02, 0}, {-0.01, 1.001, 0.003, 0}, {0.02, -0.003, 0.998, 0}, {0.1, 0.2, 0.3, 1}}};
}

// Eigen's product in the program's call shape: MatrixMultiply is one call into the engine
// library with its whole product inside it, so the anchor is one call that is not inlined
// into the loop, with every function of Eigen's product inlined into it (at -O2 GCC would
// otherwise leave Eigen's assignment and product kernels as calls of their own).
[[gnu::noinline, gnu::flatten]] void EigenProduct(Eigen::Matrix4d& current, const Eigen::Matrix4d& step) {
    current = current * step;
}

// No ordering of the product's operations that gives the program's bits reaches Eigen with
// SSE2: each sum starts from 0 and adds its terms in order, and the leading zero can be
// dropped exactly, but keeping the sign of a zero sum exact costs an operation per packet.
constexpr const char* kProductFloor = "the bit-identical operation order";
constexpr double kProductFloorLimit = 1.35;

// Each product starts from the one before, as Eigen's does: the time of one product
// while the next waits for it.
void MatrixFigures(Goals& goals) {
    State s = Fresh();
    SetGentleStep(s);
    Eigen::Matrix4d current = Eigen::Matrix4d::Identity();
    Eigen::Matrix4d step;
    step << 0.999, 0.01, -0.02, 0, -0.01, 1.001, 0.003, 0, 0.02, -0.003, 0.998, 0, 0.1, 0.2, 0.3, 1;
    const auto r = Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) {
                MatrixMultiply(s);
                Keep(s.CurrentMatrix);
                if (s.CurrentMatrix[3][0] > 1e6) SetIdentity(s);
            }
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) {
                EigenProduct(current, step);
                Keep(current);
                if (current(3, 0) > 1e6) current.setIdentity();
            }
        },
        rounds);
    goals.Floor("MatrixMultiply / Eigen product, each after the last", r.ratio, 1.0, kProductFloorLimit, kProductFloor);
    Goals::Value("  MatrixMultiply", r.a, 1e9, "ns");
    Goals::Value("  Eigen Matrix4d product", r.b, 1e9, "ns");

    // Eight matrices in turn, so that a product need not wait for the one before: the
    // time of one product when the processor may overlap them.
    constexpr int kApart = 8;
    static State states[kApart];
    Eigen::Matrix4d currents[kApart];
    for (int k = 0; k < kApart; ++k) {
        states[k] = Fresh();
        SetGentleStep(states[k]);
        currents[k].setIdentity();
    }
    const auto apart = Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) {
                State& t = states[k % kApart];
                MatrixMultiply(t);
                Keep(t.CurrentMatrix);
                if (t.CurrentMatrix[3][0] > 1e6) SetIdentity(t);
            }
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) {
                Eigen::Matrix4d& c = currents[k % kApart];
                EigenProduct(c, step);
                Keep(c);
                if (c(3, 0) > 1e6) c.setIdentity();
            }
        },
        rounds);
    goals.Floor("MatrixMultiply / Eigen product, eight side by side", apart.ratio, 1.0, kProductFloorLimit,
                kProductFloor);
    Goals::Value("  MatrixMultiply", apart.a, 1e9, "ns");
    Goals::Value("  Eigen Matrix4d product", apart.b, 1e9, "ns");
}

template <void (*Apply)(State&)>
void ApplyFigure(const char* name) {
    State s = Fresh();
    auto apply = [&](long n) {
        for (long k = 0; k < n; ++k) {
            s.pass00 = 1.0001, s.pass01 = 0.9999, s.pass02 = 1.00005, s.pass03 = 0.001;
            Apply(s);
            Keep(s.CurrentMatrix);
            if (!IsFinite(s.CurrentMatrix) || s.CurrentMatrix[0][0] > 1e6) SetIdentity(s);
        }
    };
    State p = Fresh();
    SetGentleStep(p);
    auto product = [&](long n) {
        for (long k = 0; k < n; ++k) {
            MatrixMultiply(p);
            Keep(p.CurrentMatrix);
            if (p.CurrentMatrix[3][0] > 1e6) SetIdentity(p);
        }
    };
    const auto r = Interleave(apply, product, 31, 1e-3);
    Goals::Value(std::string(name) + " (products' worth)", r.ratio, 1, "x");
}
template <bool (*Apply)(State&)>
void Discard(State& s) {
    Apply(s);
}

// Element texts as the program meets them: Copy writes twelve decimals at most, the
// grid shows exponents below 1e-5 and from 1e15 on.
const std::vector<std::string> kExponentTexts = {" 1.5e-07",
                                                 "-2.5e-12",
                                                 " 6.02e+23",
                                                 " 1e+20",
                                                 "-7.5e+15",
                                                 " 1.23456789012345e-06",
                                                 " 9.99999999999999e-06",
                                                 "-1.11022302462516e-16",
                                                 " 3.5E+17",
                                                 " 2e-300",
                                                 "-4.94065645841247e-308",
                                                 " 1.7e+308"};
const std::vector<std::string> kMixedTexts = {" 0.866025403784",
                                              " 0",
                                              "-0.5",
                                              " 0.171010071663",
                                              " 0.939692620786",
                                              "-0.342020143326",
                                              " 12.5",
                                              " -3.25",
                                              " 1000",
                                              " 1.5e-07",
                                              "-2.5e-12",
                                              " 0.000000000002",
                                              " 1",
                                              "-1",
                                              " 0.707106781187",
                                              " 6.02e+23"};

// The element texts Copy writes for matrices the program makes: products of four to nine of
// the nine commands with the values a user types (most elements then have all twelve
// decimals, some are short: 0, 1, a typed value), twelve elements each, shuffled, so that
// neither reader sees the texts in an order it could learn. The blank Copy puts before a
// positive element is left out: std::from_chars takes none, and both readers read the same
// views.
std::vector<std::string> CopyShapedTexts() {
    std::mt19937_64 random(14);
    std::vector<std::string> texts;
    for (int n = 0; n < 25; ++n) {
        State s = Fresh();
        for (int k = 0; k < 4 + n % 6; ++k) testing::RunRandomCommand(s, random);
        for (int k = 0; k < 12; ++k) {
            std::string text = ElementText(s.CurrentMatrix[k / 3][k % 3]);
            if (!text.empty() && text.front() == ' ') text.erase(0, 1);
            texts.push_back(text);
        }
    }
    std::shuffle(texts.begin(), texts.end(), random);
    return texts;
}

// StoD reads every digit with one multiply-add after the one before, in the order that gives
// its place values; std::from_chars may take the digits several at a time.
constexpr const char* kStoDFloor = "one multiply-add per digit, each after the last";
constexpr double kStoDFloorLimit = 1.10;

// std::from_chars takes no leading blank: it starts where the caller has skipped them.
std::vector<std::string_view> WithoutBlanks(const std::vector<std::string>& texts) {
    std::vector<std::string_view> v;
    for (const std::string& t : texts) {
        std::string_view s = t;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        v.push_back(s);
    }
    return v;
}

void StoDFigure(Goals& goals, const char* what, const std::vector<std::string>& texts, double goal,
                const char* floorReason = nullptr, double floor = 0) {
    const std::vector<std::string_view> bare = WithoutBlanks(texts);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        double v = 0;
        std::from_chars(bare[k].data(), bare[k].data() + bare[k].size(), v);
        if (v != StoD(texts[k]) && std::abs(v / StoD(texts[k]) - 1) > 1e-15) {
            std::fprintf(stderr, "core_bench: \"%s\" reads %.17g, from_chars %.17g\n", texts[k].c_str(), StoD(texts[k]),
                         v);
        }
    }
    // Both sides walk a vector of views, so that the loops around the two readers match.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const auto r = Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k)
                for (std::string_view t : views) Keep(StoD(t));
        },
        [&](long n) {
            for (long k = 0; k < n; ++k)
                for (std::string_view t : bare) {
                    double v = 0;
                    std::from_chars(t.data(), t.data() + t.size(), v);
                    Keep(v);
                }
        },
        rounds);
    if (floorReason)
        goals.Floor(what, r.ratio, goal, floor, floorReason);
    else
        goals.Ratio(what, r.ratio, goal);
    Goals::Value("  StoD, per text", r.a, 1e9 / double(texts.size()), "ns");
    Goals::Value("  from_chars, per text", r.b, 1e9 / double(texts.size()), "ns");
}

Matrix SampleMatrix() {
    Matrix m{};
    for (int k = 0; k < 12; ++k) m[k / 3][k % 3] = StoD(kMixedTexts[k]);
    m[3][3] = 1;
    return m;
}

// Texts of the given size: twelve long element texts, or a short matrix with junk after it.
std::string LongElements(std::size_t size) {
    std::string text = "matrix <";
    const std::size_t each = size / 12;
    for (int k = 0; k < 12; ++k) {
        text += '1';
        text.append(each - 3, ' ');
        text += '5';
        text += k < 11 ? ',' : '>';
    }
    return text;
}
std::string LongJunk(std::size_t size) {
    std::string text = MatrixText(SampleMatrix());
    text.append(size - text.size(), ',');
    return text;
}

template <class Read>
bench::Paired Growth(const std::string& large, const std::string& small, Read read) {
    return Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) read(large);
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) read(small);
        },
        31, 20e-3);
}

void TextFigures(Goals& goals) {
    const Matrix m = SampleMatrix();
    const std::string text = MatrixText(m);
    const auto rw = Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(MatrixText(m));
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(ReadMatrixText(text));
        },
        31, 1e-3);
    Goals::Value("writing the matrix text", rw.a, 1e9, "ns");
    Goals::Value("reading the matrix text", rw.b, 1e9, "ns");
    auto read = [](const std::string& t) { Keep(ReadMatrixText(t)); };
    goals.Ratio("read long elements: 1 MiB / 64 KiB", Growth(LongElements(1 << 20), LongElements(64 << 10), read).ratio,
                20);
    goals.Ratio("read long junk: 1 MiB / 64 KiB", Growth(LongJunk(1 << 20), LongJunk(64 << 10), read).ratio, 20);
}

// Bytes a second, from seconds per pass over `bytes`: the quickest pass is the highest rate.
bench::Spread Throughput(bench::Spread seconds, std::size_t bytes) {
    for (double* x : {&seconds.median, &seconds.q1, &seconds.q3, &seconds.min, &seconds.max})
        *x = double(bytes) / *x / 1e6;
    std::swap(seconds.q1, seconds.q3), std::swap(seconds.min, seconds.max);
    return seconds;
}

// A text of statements, `size` bytes or a little more, of every kind the reader knows.
std::string StatementText(std::size_t size) {
    const std::string block =
        "translate <1.5, -2, 0.25>\n"
        "rotate <0, 90, 0>\n"
        "scale 2 /* then back */ scale 0.5\n"
        "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0, -0.5>\n"
        "transform { rotate <10, 20, 30> translate <1, 2, 3> inverse }\n"
        "rotate x * degrees(pi / 6) translate -y * sqrt(2) // a comment\n"
        "scale <1, 0.5, 2> scale <1, 2, 0.5>\n";
    std::string text;
    while (text.size() < size) text += block;
    return text;
}

void StatementFigures(Goals& goals) {
    const StatementReading probe = ReadStatements("translate <1, 2, 3>");
    if (!probe.ok()) {
        Goals::NotBuilt("statement reader", ErrorText(*probe.error));
        return;
    }
    const std::string large = StatementText(1 << 20), small = StatementText(64 << 10);
    if (!ReadStatements(large).ok()) {
        std::printf("  statement reader: the benchmark text does not read: %s\n",
                    ErrorText(*ReadStatements(large).error).c_str());
        goals.Miss();
        return;
    }
    const auto r = Growth(large, small, [](const std::string& t) { Keep(ReadStatements(t)); });
    Goals::Value("statement reader, 1 MiB of statements", Throughput(r.a, large.size()), 1, "MB/s");
    goals.Ratio("statement reader: 1 MiB / 64 KiB", r.ratio, 20);
}

// A loop of 10^6 passes with one statement each, the most passes a text may make, against
// the same 10^6 statements written out: what the directive interpreter costs a pass
// beyond the statement, and the loop's own time, which the reader promises under a second.
void LoopFigures(Goals& goals) {
    const std::string loop = "#for (I, 1, 1000000) translate <1, 0.5, 0.25> #end";
    std::string written;
    for (long k = 0; k < 1'000'000; ++k) written += "translate <1, 0.5, 0.25>\n";
    const StatementReading looped = ReadStatements(loop), plain = ReadStatements(written);
    if (!looped.ok() || !plain.ok() || looped.step != plain.step) {
        std::printf("  the loop of 10^6 passes does not read as its statements written out  MISSED\n");
        goals.Miss();
        return;
    }
    const auto r = Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(ReadStatements(loop));
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(ReadStatements(written));
        },
        11, 0.5);
    goals.AtMost("a loop of 10^6 passes, one statement each", r.a, 1, "s", 1);
    Goals::Value("  the same 10^6 statements written out", r.b, 1, "s");
    goals.Ratio("  the loop / the statements written out", r.ratio, 2);
}

// A text of declarations, `size` bytes or a little more: a float, a vector and a transform
// declared in each block, the transform used in every fourth.
std::string DeclarationText(std::size_t size) {
    std::string text;
    for (long k = 0; text.size() < size; ++k) {
        const std::string n = std::to_string(k);
        text += "#declare Angle" + n + " = 30 + " + std::to_string(k % 7) + ";\n#declare Shift" + n +
                " = <1.5, -2, 0.25> * 0.001;\n#declare Move" + n + " = transform { rotate Angle" + n +
                "*y translate Shift" + n + " }\n";
        if (k % 4 == 0) text += "transform { Move" + n + " inverse } transform Move" + n + "\n";
    }
    return text;
}

// `text` in a new file in /tmp, its name; nothing, with the miss counted, when it cannot be written.
std::optional<std::string> TemporaryFile(Goals& goals, const char* what, const std::string& text) {
    char path[] = "/tmp/kestrane-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::printf("  %s: cannot write a file in /tmp  MISSED\n", what);
        goals.Miss();
        if (fd >= 0) close(fd), unlink(path);
        return std::nullopt;
    }
    close(fd);
    return path;
}

// Runs the tool `n` times to its exit; `failed` once any run did not end with status 0.
auto ToolRuns(const std::vector<std::string>& args, bool& failed) {
    return [&args, &failed](long n) {
        for (long k = 0; k < n; ++k) failed |= bench::RunToExit(args, {}, bench::Shown::Nothing).status != 0;
    };
}

// The reader as a user meets it on a large file: kestrane-cli compose --file, from its start
// to its exit, against the reader in this process on the same text, warm, in turn.
void CommandLineReading(Goals& goals, const std::string& cli, const char* what, const std::string& text) {
    const std::optional<std::string> file = TemporaryFile(goals, what, text);
    if (!file) return;
    const char* path = file->c_str();
    const std::vector<std::string> compose = {cli, "compose", "--file", path};
    if (!ReadStatements(text).ok() || bench::RunToExit(compose, {}, bench::Shown::Nothing).status != 0) {
        std::printf("  %s: the text does not read  MISSED\n", what);
        goals.Miss();
        unlink(path);
        return;
    }
    bool failed = false;
    const auto r = Interleave(
        ToolRuns(compose, failed),
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(ReadStatements(text));
        },
        31, 20e-3);
    unlink(path);
    if (failed) {
        std::printf("  %s: kestrane-cli failed  MISSED\n", what);
        goals.Miss();
    }
    const std::string mib = std::to_string(text.size() >> 20) + " MiB of " + what;
    Goals::Value("kestrane-cli compose --file, " + mib, Throughput(r.a, text.size()), 1, "MB/s");
    Goals::Value("  statement reader in this process, the same text", Throughput(r.b, text.size()), 1, "MB/s");
    Goals::Value("  time: kestrane-cli / reader in this process", r.ratio, 1, "x");
}

// 10^5 texts, one a line: a step of each kind the window makes, each with its own numbers.
std::string EachTexts(long count) {
    std::string text;
    for (long k = 0; k < count; ++k) {
        const std::string n = std::to_string(k % 1000), m = std::to_string(k % 7 + 1);
        text += "rotate <0, " + n + ", 30> scale <1, " + m + ", 2> translate <" + n + ".25, -" + m + ", 0.5>\n";
    }
    return text;
}

// What compose --each does for each line, in this process: read the statements, compose
// them, write the matrix text and its line end into the output.
void ComposeEachInProcess(std::string_view texts, std::string& out) {
    out.clear();
    for (std::size_t at = 0; at < texts.size();) {
        const std::size_t end = texts.find('\n', at);
        const StatementReading reading = ReadStatements(texts.substr(at, end - at));
        out += MatrixText(ComposeOntoIdentity(reading.step));
        out += '\n';
        at = end + 1;
    }
}

// Many texts through one process: kestrane-cli compose --each --file on 10^5 lines, from its
// start to its exit, against the same work in this process, warm, in turn. Beside it, what
// one process a text costs: the tool's start on one line, times 10^5.
void ManyTexts(Goals& goals, const std::string& cli) {
    constexpr long kTexts = 100000;
    const std::string texts = EachTexts(kTexts);
    const std::optional<std::string> file = TemporaryFile(goals, "compose --each", texts);
    if (!file) return;
    const char* path = file->c_str();
    const std::vector<std::string> each = {cli, "compose", "--each", "--file", path};
    const std::vector<std::string> one = {cli, "compose", texts.substr(0, texts.find('\n'))};
    std::string out;
    ComposeEachInProcess(texts, out);
    if (bench::Output(each, {}) != out) {
        std::printf("  compose --each: the tool's output is not the texts' matrix texts  MISSED\n");
        goals.Miss();
        unlink(path);
        return;
    }
    bool failed = false;
    const auto r = Interleave(
        ToolRuns(each, failed),
        [&](long n) {
            for (long k = 0; k < n; ++k) {
                ComposeEachInProcess(texts, out);
                Keep(out.data());
            }
        },
        31, 50e-3);
    const auto started = Interleave(ToolRuns(one, failed), ToolRuns(each, failed), 31, 50e-3);
    unlink(path);
    if (failed) {
        std::printf("  compose --each: kestrane-cli failed  MISSED\n");
        goals.Miss();
    }
    Goals::Value("kestrane-cli compose --each --file, 10^5 texts", r.a, 1e3, "ms");
    Goals::Value("  the same texts read, composed and written in this process", r.b, 1e3, "ms");
    goals.Ratio("  time: compose --each / the same in this process", r.ratio, 1.5);
    bench::Spread perText = started.ratio;
    for (double* x : {&perText.median, &perText.q1, &perText.q3, &perText.min, &perText.max}) *x *= kTexts;
    Goals::Value("  one process a text instead, 10^5 starts / compose --each", perText, 1, "x");
}

// An Object3D.toJSON() of a mesh, `size` bytes or a little more, as three.js writes a large
// scene: mostly the geometry's vertex numbers, the object's matrix at the end.
std::string ThreeJsScene(std::size_t size) {
    std::string text =
        "{\"metadata\":{\"version\":4.6,\"type\":\"Object\",\"generator\":\"Object3D.toJSON\"},\"geometries\":"
        "[{\"uuid\":\"5b2c3f1e-0000-4000-8000-000000000001\",\"type\":\"BufferGeometry\",\"data\":{\"attributes\":"
        "{\"position\":{\"itemSize\":3,\"type\":\"Float32Array\",\"array\":[0.5";
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1, 1);
    char number[32];
    while (text.size() < size) {
        text += ',';
        // A float32 as JSON.stringify prints the double it widens to.
        text.append(number, std::to_chars(number, number + sizeof number, double(coordinate(random))).ptr);
    }
    return text +
           "],\"normalized\":false}}}}],\"materials\":[{\"uuid\":\"5b2c3f1e-0000-4000-8000-000000000002\",\"type\":"
           "\"MeshStandardMaterial\"}],\"object\":{\"uuid\":\"5b2c3f1e-0000-4000-8000-000000000003\",\"type\":\"Mesh\","
           "\"layers\":1,\"matrix\":[2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1],\"up\":[0,1,0],\"geometry\":"
           "\"5b2c3f1e-0000-4000-8000-000000000001\"}}";
}

// The resident high-water mark of a running process's own memory, in KiB, once it runs the
// program named `name` (before its exec it still shares this process's memory), else 0.
double ResidentPeakKiB(pid_t pid, const std::string& name) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string comm;
    if (std::FILE* file = std::fopen((proc + "/comm").c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, file) != nullptr) comm = line;
        std::fclose(file);
    }
    if (comm != name.substr(0, 15) + "\n") return 0;
    double kib = 0;
    if (std::FILE* file = std::fopen((proc + "/status").c_str(), "r")) {
        for (char line[256]; kib == 0 && std::fgets(line, sizeof line, file) != nullptr;)
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtod(line + 6, nullptr);
        std::fclose(file);
    }
    return kib;
}

struct Watched {
    double seconds = 0;
    double peakKiB = 0;
    int status = -1;
};

// Runs `args` to its exit, its output thrown away, watching its memory as it runs: the
// ru_maxrss of a child this process spawned also holds this process's own mark, which the
// kernel folds into it at exec.
Watched RunWatched(const std::vector<std::string>& args) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const double start = bench::Monotonic();
    const pid_t pid = bench::Spawn(args, bench::Environment({}), null);
    Watched w;
    const std::string name = args[0].substr(args[0].rfind('/') + 1);
    for (int status = 0;;) {
        w.peakKiB = std::max(w.peakKiB, ResidentPeakKiB(pid, name));
        if (waitpid(pid, &status, WNOHANG) == pid) {
            w.seconds = bench::Monotonic() - start;
            w.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        usleep(1000);
    }
    close(null);
    return w;
}

// import auto of a 30 MB three.js file: in this process against nlohmann's check of the
// same text's syntax alone (the floor of a reader that checks all of it), and through
// kestrane-cli import auto --file, whose memory at its peak is judged against the file's size
// (it holds the text whole, and the readers keep only the members a form names).
void JsonFigures(Goals& goals, const std::string& cli) {
    const std::string text = ThreeJsScene(30'000'000);
    const AnyFormReading probe = ReadAnyForm(text);
    if (!probe.reading.ok() || probe.form == nullptr || std::string_view(probe.form->name) != "threejs") {
        std::printf("  import of a three.js file: the benchmark text does not read  MISSED\n");
        goals.Miss();
        return;
    }
    const auto r = Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(ReadAnyForm(text));
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) Keep(nlohmann::json::accept(text));
        },
        rounds < 31 ? rounds : 31, 0.1);
    std::printf("  import auto of a %.0f MB three.js file:\n", double(text.size()) / 1e6);
    Goals::Value("  reading in this process", Throughput(r.a, text.size()), 1, "MB/s");
    Goals::Value("  nlohmann's syntax check alone", Throughput(r.b, text.size()), 1, "MB/s");
    // Two passes: one picks the form from the top-level keys, one reads it.
    goals.Ratio("  reading / the syntax check alone", r.ratio, 4);
    if (cli.empty()) return;
    const std::optional<std::string> file = TemporaryFile(goals, "import auto --file", text);
    if (!file) return;
    const char* path = file->c_str();
    std::vector<double> seconds, peaks;
    bool failed = false;
    for (int k = 0; k < 11; ++k) {
        const Watched w = RunWatched({cli, "import", "auto", "--file", path});
        failed |= w.status != 0 || w.peakKiB == 0;
        seconds.push_back(double(text.size()) / w.seconds / 1e6);
        peaks.push_back(w.peakKiB * 1024 / double(text.size()));
    }
    unlink(path);
    if (failed) {
        std::printf("  kestrane-cli import auto --file failed  MISSED\n");
        goals.Miss();
    }
    Goals::Value("  kestrane-cli import auto --file, whole process", bench::SpreadOf(seconds), 1, "MB/s");
    goals.Ratio("  its peak memory / the file's size", bench::SpreadOf(peaks), 1.25);
}

// The ring after 0 and after 100,000 earlier changes, in turn: the cost must not grow.
void HistoryFigures(Goals& goals) {
    State fresh = Fresh(), worn = Fresh();
    for (long k = 0; k < 100000; ++k) UndoAdd(worn);
    for (int k = 0; k < 60; ++k) UndoAdd(fresh), UndoAdd(worn);
    auto add = [](State& s) {
        return [&s](long n) {
            for (long k = 0; k < n; ++k) {
                UndoAdd(s);
                Keep(s.UndoPtr);
            }
        };
    };
    goals.Ratio("UndoAdd, ring full: after 100,000 / fresh", Interleave(add(worn), add(fresh), 31, 1e-3).ratio, 1.5);
    auto undoRedo = [](State& s) {
        return [&s](long n) {
            for (long k = 0; k < n; ++k) {
                Keep(UndoRestore(s));
                Keep(RedoRestore(s));
            }
        };
    };
    goals.Ratio("Undo + Redo: after 100,000 / fresh", Interleave(undoRedo(worn), undoRedo(fresh), 31, 1e-3).ratio, 1.5);
    const long before = testing::allocations;
    for (int k = 0; k < 1000; ++k) {
        UndoAdd(worn), UndoAdd(fresh);
        Keep(UndoRestore(worn)), Keep(RedoRestore(worn));
    }
    goals.Count("heap allocations in 1000 × (UndoAdd, Undo, Redo)", double(testing::allocations - before), 0);
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
    using namespace kestrane;
    std::string cli;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::string(argv[k]) == "--rounds") rounds = std::atoi(argv[k + 1]);
        if (std::string(argv[k]) == "--cli") cli = argv[k + 1];
    }
    bench::Goals goals;
    std::printf("core, median of %d interleaved rounds [quartiles] extremes\n", rounds);
    MatrixFigures(goals);
    StoDFigure(goals, "StoD / from_chars, texts with an exponent", kExponentTexts, 1.0);
    const std::vector<std::string> copied = CopyShapedTexts();
    StoDFigure(goals, ("StoD / from_chars, " + std::to_string(copied.size()) + " texts as Copy writes them").c_str(),
               copied, 0.8, kStoDFloor, kStoDFloorLimit);
    std::printf("  one command's step and product, in products' time:\n");
    ApplyFigure<ApplyScale>("  ApplyScale");
    ApplyFigure<ApplyTranslate>("  ApplyTranslate");
    ApplyFigure<ApplyShearXY>("  ApplyShearXY");
    ApplyFigure<ApplyRotate>("  ApplyRotate");
    ApplyFigure<ApplyMatrix>("  ApplyMatrix");
    ApplyFigure<Discard<ApplyAxisScale>>("  ApplyAxisScale");
    ApplyFigure<Discard<ApplyAxisRotate>>("  ApplyAxisRotate");
    ApplyFigure<SnapToInteger>("  SnapToInteger");
    TextFigures(goals);
    StatementFigures(goals);
    LoopFigures(goals);
    if (!cli.empty()) {
        CommandLineReading(goals, cli, "statements", StatementText(8 << 20));
        CommandLineReading(goals, cli, "declarations", DeclarationText(8 << 20));
        ManyTexts(goals, cli);
    }
    JsonFigures(goals, cli);
    HistoryFigures(goals);
    return bench::Finish(goals, bench::CheckRequested(argc, argv));
}
