// kestrane-cli scan's speed on a generated scene, in MB/s, next to two anchors measured in
// the same run, in interleaved rounds: scan's own pass over the same bytes by their tokens,
// reading no run (what the scan costs beyond stepping through the file), and the
// statement reader on the runs' text alone, writing nothing (what finding the runs, their
// shortest statements and the records cost beyond reading them). With --check, exits
// non-zero when a goal is missed.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/interleave.h"
#include "scene/scan.h"
#include "scene/statement_reader.h"

namespace kestrane {
namespace {

using bench::Goals;
using bench::Interleave;
using bench::Keep;

// A scene of `size` bytes or a little more, as large scenes are: mostly mesh data, objects
// with textures, declarations, comments and strings, and a run of statements here and there.
std::string Scene(std::size_t size) {
    std::string block =
        "#declare Height = 2.5;\n"
        "#declare Turn = transform { rotate <0, 30, 0> translate <1, 0, 0> }\n"
        "// a lamp on a table\n"
        "union {\n"
        "  cylinder { <0, 0, 0>, <0, Height, 0>, 0.05 texture { pigment { rgb <0.8, 0.7, 0.2> } } }\n"
        "  sphere { <0, Height, 0>, 0.3 /* the shade */ pigment { checker scale 0.1 } rotate 45*x }\n"
        "  object { Base scale <1, 0.5, 1> transform Turn }\n"
        "  text { ttf \"timesrom.ttf\" \"a { label\" 0.1, 0 scale 0.2 translate <0, 3, 0> }\n"
        "}\n"
        "mesh2 {\n  vertex_vectors { 200";
    for (int k = 0; k < 200; ++k) block += ",\n    <" + std::to_string(k) + ".25, -0.5, 3.75>";
    block += "\n  }\n  face_indices { 60";
    for (int k = 0; k < 60; ++k) block += ", <0, 1, 2>";
    block += " }\n  scale 0.01 rotate <0, 0, 90>\n}\n";
    std::string scene;
    scene.reserve(size + block.size());
    while (scene.size() < size) scene += block;
    return scene;
}

void ScanFigures(Goals& goals, int rounds) {
    const std::string scene = Scene(4 << 20);
    std::vector<std::string_view> runs;
    std::vector<std::pair<int, int>> places;
    long failed = 0;
    ScanScene(scene, {}, [&](const ScanRecord& record) {
        runs.push_back(record.text);
        places.emplace_back(record.line, record.column);
        failed += !record.ok();
    });
    std::printf("  scan of a %.1f MB generated scene: %zu runs, %ld of them need its declarations\n",
                double(scene.size()) / 1e6, runs.size(), failed);

    const auto scan = [&](long n) {
        for (long k = 0; k < n; ++k) {
            long count = 0;
            ScanScene(scene, {}, [&](const ScanRecord& record) { count += record.ok(); });
            Keep(count);
        }
    };
    const auto tokens = [&](long n) {
        for (long k = 0; k < n; ++k) Keep(ScanTokens(scene));
    };
    const auto read = [&](long n) {
        for (long k = 0; k < n; ++k)
            for (std::size_t r = 0; r < runs.size(); ++r) {
                ReadOptions at;
                at.firstLine = places[r].first, at.firstColumn = places[r].second;
                Keep(ReadStatements(runs[r], at));
            }
    };
    const bench::Paired overTokens = Interleave(scan, tokens, rounds, 50e-3);
    const bench::Paired overRuns = Interleave(scan, read, rounds, 50e-3);
    bench::Spread mbs = overTokens.a;
    for (double* x : {&mbs.median, &mbs.q1, &mbs.q3, &mbs.min, &mbs.max}) *x = double(scene.size()) / *x / 1e6;
    std::swap(mbs.q1, mbs.q3), std::swap(mbs.min, mbs.max);
    // The goal of 100 MB/s against each anchor: this machine's cursor steps through these
    // bytes at about 500 MB/s, and reads the runs in about 1.7 ms.
    goals.AtLeast("scan, generated scene", mbs, "MB/s", 100);
    goals.Ratio("scan / its own token pass over the same bytes", overTokens.ratio, 5);
    goals.Ratio("scan / reading the runs without writing them", overRuns.ratio, 24);
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
    const int rounds = kestrane::bench::RoundsRequested(argc, argv, 31);
    kestrane::bench::Goals goals;
    std::printf("scan, median of %d interleaved rounds [quartiles] extremes\n", rounds);
    kestrane::ScanFigures(goals, rounds);
    return kestrane::bench::Finish(goals, kestrane::bench::CheckRequested(argc, argv));
}
