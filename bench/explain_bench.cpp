// explain's speed on generated corpora of the matrices scene writers bring: scale, rotate
// and translate in each of the three orders the writer knows, with whole-degree angles
// and round factors, with general ones as another tool prints them, and as Copy, %.6f and
// %.4f print them. Each explanation is timed on its own, in interleaved rounds, next to the
// statement reader on the statements that made its matrix. The figure is the median time of
// one explanation, each the least of three passes apart; its spread is that median's over
// the rounds. With --check, exits non-zero when a goal is missed.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"
#include "text/matrix_text.h"

namespace kestrane {
namespace {

using bench::Goals;
using bench::Keep;
using bench::Now;
using bench::Spread;

struct Case {
    std::string statements;  // what made the matrix
    Matrix m;
    ElementTolerance tolerance;
};

enum class Numbers { Round, General };

std::string Text(double x) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
}

std::string Vector(const std::string& a, const std::string& b, const std::string& c) {
    return "<" + a + ", " + b + ", " + c + ">";
}

// order 0: scale rotate, 1: rotate scale, 2: rotate scale rotate; each with a translation.
std::string Statements(std::mt19937_64& random, int order, Numbers numbers) {
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // A number of 1 to 3 significant digits from 0.01 to 99, or one of six.
    const auto round = [&] {
        const int digits = 1 + pick(3);
        double x = 1 + pick(9);
        for (int d = 1; d < digits; ++d) x = x * 10 + pick(10);
        return Text(x * std::pow(10.0, pick(3) - digits));
    };
    const auto general = [&](double a, double b) {
        char digits[32];
        return std::string(
            digits, std::to_chars(digits, digits + sizeof digits, uniform(a, b), std::chars_format::fixed, 6).ptr);
    };
    const auto angles = [&] {
        if (numbers == Numbers::Round)
            return Vector(std::to_string(pick(360) - 179), std::to_string(pick(180) - 89),
                          std::to_string(pick(360) - 179));
        return Vector(general(-180, 180), general(-90, 90), general(-180, 180));
    };
    std::string factors[3];
    do {
        for (std::string& f : factors) f = numbers == Numbers::Round ? round() : general(0.2, 5);
    } while (factors[0] == factors[1] || factors[1] == factors[2] || factors[0] == factors[2]);
    if (pick(4) == 0) factors[pick(3)].insert(0, "-");
    const std::string scale = "scale " + Vector(factors[0], factors[1], factors[2]);
    const std::string shift = numbers == Numbers::Round ? Vector(round(), "-" + round(), round())
                                                        : Vector(general(-50, 50), general(-50, 50), general(-50, 50));
    const std::string translate = " translate " + shift;
    if (order == 0) return scale + " rotate " + angles() + translate;
    if (order == 1) return "rotate " + angles() + " " + scale + translate;
    return "rotate " + angles() + " " + scale + " rotate " + angles() + translate;
}

// The matrix text with each element to `decimals` places.
std::string Printed(const Matrix& m, int decimals) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            char digits[64];
            if (i + j > 0) text += ", ";
            text.append(digits,
                        std::to_chars(digits, digits + sizeof digits, m[i][j], std::chars_format::fixed, decimals).ptr);
        }
    return text + ">";
}

std::vector<Case> Corpus(std::uint64_t seed, const std::vector<int>& orders, Numbers numbers, int printed) {
    std::mt19937_64 random(seed);
    std::vector<Case> corpus;
    for (int k = 0; k < 1500; ++k) {
        Case c;
        c.statements = Statements(random, orders[static_cast<std::size_t>(k) % orders.size()], numbers);
        c.m = ReadStatements(c.statements).step;
        c.tolerance = RowTolerance(c.m);
        if (printed > 0) {
            const std::string text = printed == 12 ? MatrixText(c.m) : Printed(c.m, printed);
            c.m = ReadStatements(text).step;
            c.tolerance = PrintedTolerance(c.m, std::pow(10.0, -printed));
        }
        corpus.push_back(std::move(c));
    }
    return corpus;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Figure {
    Spread explain, read, ratio;  // seconds per explanation and per reading; their ratio
};

// Each round times every explanation and every reading of the corpus one by one, in three
// passes over the corpus, the two in turn (which first alternates from round to round). An
// explanation's time in a round is its least over the passes: the passes are apart, so that
// no explanation follows itself and finds the caches and branches it left, and the least of
// three leaves out a pass the machine was busy elsewhere, as the batches of the other figures
// do. A round's figure is the median over the corpus.
constexpr int kPasses = 3;

Figure Time(const std::vector<Case>& corpus, int rounds) {
    std::vector<double> explain(corpus.size()), read(corpus.size());
    std::vector<double> explains, reads, ratios;
    const auto explainAll = [&](bool first) {
        for (std::size_t k = 0; k < corpus.size(); ++k) {
            const double start = Now();
            Keep(StatementText(corpus[k].m, corpus[k].tolerance));
            const double time = Now() - start;
            explain[k] = first ? time : std::min(explain[k], time);
        }
    };
    const auto readAll = [&](bool first) {
        for (std::size_t k = 0; k < corpus.size(); ++k) {
            const double start = Now();
            Keep(ReadStatements(corpus[k].statements));
            const double time = Now() - start;
            read[k] = first ? time : std::min(read[k], time);
        }
    };
    explainAll(true), readAll(true);  // first touches out of the way
    for (int r = 0; r < rounds; ++r) {
        for (int pass = 0; pass < kPasses; ++pass) {
            if (r % 2) {
                explainAll(pass == 0), readAll(pass == 0);
            } else {
                readAll(pass == 0), explainAll(pass == 0);
            }
        }
        explains.push_back(Median(explain));
        reads.push_back(Median(read));
        ratios.push_back(explains.back() / reads.back());
    }
    return {bench::SpreadOf(explains), bench::SpreadOf(reads), bench::SpreadOf(ratios)};
}

void ExplainFigures(Goals& goals, int rounds) {
    struct Row {
        const char* what;
        std::vector<int> orders;
        Numbers numbers;
        int printed;
        double goal;  // µs, or 0 for a figure without one
    };
    const Row rows[] = {
        {"whole-degree rotation, the three orders", {0, 1, 2}, Numbers::Round, 0, 2},
        {"  scale S rotate R", {0}, Numbers::Round, 0, 0},
        {"  rotate R scale S", {1}, Numbers::Round, 0, 0},
        {"  rotate R1 scale S rotate R2", {2}, Numbers::Round, 0, 0},
        {"general rotation, non-uniform scale, three orders", {0, 1, 2}, Numbers::General, 0, 5},
        {"  scale S rotate R", {0}, Numbers::General, 0, 0},
        {"  rotate R scale S", {1}, Numbers::General, 0, 0},
        {"  rotate R1 scale S rotate R2", {2}, Numbers::General, 0, 0},
        {"whole-degree, as Copy prints it", {0, 1, 2}, Numbers::Round, 12, 0},
        {"whole-degree, printed with 6 decimals", {0, 1, 2}, Numbers::Round, 6, 0},
        {"whole-degree, printed with 4 decimals", {0, 1, 2}, Numbers::Round, 4, 0},
    };
    std::uint64_t seed = 22;
    for (const Row& row : rows) {
        const Figure f = Time(Corpus(seed++, row.orders, row.numbers, row.printed), rounds);
        const std::string what = std::string("explain, ") + row.what;
        if (row.goal > 0) {
            goals.AtMost(what, f.explain, 1e6, "us", row.goal * 1e-6);
        } else {
            Goals::Value(what, f.explain, 1e6, "us");
        }
        Goals::Value("    / reading its statements", f.ratio, 1, "x");
    }
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
    const int rounds = kestrane::bench::RoundsRequested(argc, argv, 15);
    kestrane::bench::Goals goals;
    std::printf("explain, median of one explanation over %d interleaved rounds [quartiles] extremes\n", rounds);
    kestrane::ExplainFigures(goals, rounds);
    return kestrane::bench::Finish(goals, kestrane::bench::CheckRequested(argc, argv));
}
