// The core's speed next to anchors measured in the same run: Eigen's 4×4 product,
// std::from_chars, and the same code on a smaller input. Prints each ratio with its goal.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "engine/axis.h"
#include "engine/composition.h"
#include "engine/elementary.h"
#include "history/undo_ring.h"
#include "text/matrix_text.h"
#include "text/stod.h"

namespace kestrane {
namespace {

State& Fresh() {
    static State s;
    s = State{};
    SetIdentity(s);
    return s;
}

// A step close to the identity, so that repeated products stay finite.
void SetGentleStep(State& s) {
    s.StepMatrix = {{{0.999, 0.01, -0.02, 0}, {-0.01, 1.001, 0.003, 0}, {0.02, -0.003, 0.998, 0}, {0.1, 0.2, 0.3, 1}}};
}

void BM_MatrixMultiply(benchmark::State& st) {
    State& s = Fresh();
    SetGentleStep(s);
    for (auto _ : st) {
        MatrixMultiply(s);
        benchmark::DoNotOptimize(s.CurrentMatrix);
        if (s.CurrentMatrix[3][0] > 1e6) SetIdentity(s);
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_EigenMatrix4dProduct(benchmark::State& st) {
    Eigen::Matrix4d current = Eigen::Matrix4d::Identity();
    Eigen::Matrix4d step;
    step << 0.999, 0.01, -0.02, 0, -0.01, 1.001, 0.003, 0, 0.02, -0.003, 0.998, 0, 0.1, 0.2, 0.3, 1;
    for (auto _ : st) {
        current = current * step;
        benchmark::DoNotOptimize(current.data());
        if (current(3, 0) > 1e6) current.setIdentity();
    }
}
BENCHMARK(BM_EigenMatrix4dProduct);

template <void (*Apply)(State&)>
void BM_Compose(benchmark::State& st) {
    State& s = Fresh();
    for (auto _ : st) {
        s.pass00 = 1.0001, s.pass01 = 0.9999, s.pass02 = 1.00005, s.pass03 = 0.001;
        Apply(s);
        benchmark::DoNotOptimize(s.CurrentMatrix);
        if (!IsFinite(s.CurrentMatrix) || s.CurrentMatrix[0][0] > 1e6) SetIdentity(s);
    }
}
template <bool (*Apply)(State&)>
void Discard(State& s) {
    Apply(s);
}
BENCHMARK(BM_Compose<ApplyScale>)->Name("BM_ApplyScale");
BENCHMARK(BM_Compose<ApplyTranslate>)->Name("BM_ApplyTranslate");
BENCHMARK(BM_Compose<ApplyShearXY>)->Name("BM_ApplyShearXY");
BENCHMARK(BM_Compose<ApplyRotate>)->Name("BM_ApplyRotate");
BENCHMARK(BM_Compose<ApplyMatrix>)->Name("BM_ApplyMatrix");
BENCHMARK(BM_Compose<Discard<ApplyAxisScale>>)->Name("BM_ApplyAxisScale");
BENCHMARK(BM_Compose<Discard<ApplyAxisRotate>>)->Name("BM_ApplyAxisRotate");
BENCHMARK(BM_Compose<SnapToInteger>)->Name("BM_SnapToInteger");

// Twelve element texts as a copied matrix holds them.
const std::vector<std::string> kElementTexts = {" 0.866025403784",
                                                " 0",
                                                "-0.5",
                                                " 0.171010071663",
                                                " 0.939692620786",
                                                " 0.296198132726",
                                                " 0.469846310393",
                                                "-0.342020143326",
                                                " 0.813797681349",
                                                " 12.5",
                                                " -3.25",
                                                " 1000"};

void BM_StoD(benchmark::State& st) {
    for (auto _ : st)
        for (const std::string& t : kElementTexts) benchmark::DoNotOptimize(StoD(t));
}
BENCHMARK(BM_StoD);

void BM_FromChars(benchmark::State& st) {
    // from_chars takes no leading blank; start after it, as a caller would have to.
    for (auto _ : st)
        for (const std::string& t : kElementTexts) {
            double v = 0;
            std::from_chars(t.data() + 1, t.data() + t.size(), v);
            benchmark::DoNotOptimize(v);
        }
}
BENCHMARK(BM_FromChars);

Matrix SampleMatrix() {
    Matrix m{};
    for (int k = 0; k < 12; ++k) m[k / 3][k % 3] = StoD(kElementTexts[k]);
    m[3][3] = 1;
    return m;
}

void BM_WriteMatrixText(benchmark::State& st) {
    const Matrix m = SampleMatrix();
    for (auto _ : st) benchmark::DoNotOptimize(MatrixText(m));
}
BENCHMARK(BM_WriteMatrixText);

void BM_ReadMatrixText(benchmark::State& st) {
    const std::string text = MatrixText(SampleMatrix());
    for (auto _ : st) benchmark::DoNotOptimize(ReadMatrixText(text));
}
BENCHMARK(BM_ReadMatrixText);

// Texts of the given size: twelve long element texts, or a short matrix with junk after it.
std::string LongElements(std::size_t size) {
    std::string text = "matrix <";
    const std::size_t each = size / 12;
    for (int k = 0; k < 12; ++k) {
        std::string element = "1" + std::string(each - 3, ' ') + "5";
        text += element + (k < 11 ? "," : ">");
    }
    return text;
}
std::string LongJunk(std::size_t size) {
    std::string text = MatrixText(SampleMatrix());
    text.append(size - text.size(), ',');
    return text;
}

void BM_ReadLongElements(benchmark::State& st) {
    const std::string text = LongElements(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(ReadMatrixText(text));
    st.SetBytesProcessed(st.iterations() * text.size());
}
BENCHMARK(BM_ReadLongElements)->Arg(64 << 10)->Arg(1 << 20);

void BM_ReadLongJunk(benchmark::State& st) {
    const std::string text = LongJunk(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(ReadMatrixText(text));
}
BENCHMARK(BM_ReadLongJunk)->Arg(64 << 10)->Arg(1 << 20);

// The ring after 0 or 100,000 earlier changes: the cost must not grow.
void BM_UndoAddFullRing(benchmark::State& st) {
    State& s = Fresh();
    for (long k = 0; k < st.range(0); ++k) UndoAdd(s);
    for (int k = 0; k < 60; ++k) UndoAdd(s);
    const long before = testing::allocations;
    for (auto _ : st) {
        UndoAdd(s);
        benchmark::DoNotOptimize(s.UndoPtr);
    }
    st.counters["allocations"] = double(testing::allocations - before);
}
BENCHMARK(BM_UndoAddFullRing)->Arg(0)->Arg(100000);

void BM_UndoRedo(benchmark::State& st) {
    State& s = Fresh();
    for (long k = 0; k < st.range(0) + 60; ++k) UndoAdd(s);
    const long before = testing::allocations;
    for (auto _ : st) {
        benchmark::DoNotOptimize(UndoRestore(s));
        benchmark::DoNotOptimize(RedoRestore(s));
    }
    st.counters["allocations"] = double(testing::allocations - before);
}
BENCHMARK(BM_UndoRedo)->Arg(0)->Arg(100000);

// Collects every run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark; it is reported last.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            const std::string name = r.run_name.str();
            times[name] = r.GetAdjustedRealTime();
            for (const auto& [counter, value] : r.counters)
                if (counter == "allocations") allocationCount[name] = value.value;
        }
    }
    std::map<std::string, double> times, allocationCount;
};

int Report(const RatioReporter& r) {
    int missed = 0;
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, double goal) {
        const auto ia = r.times.find(a), ib = r.times.find(b);
        if (ia == r.times.end() || ib == r.times.end()) return;
        const double x = ia->second / ib->second;
        const bool met = x <= goal;
        missed += !met;
        std::printf("%-44s %8.3f  (goal <= %g)  %s\n", what, x, goal, met ? "met" : "MISSED");
    };
    std::printf("\nratios, each against its anchor in this run\n");
    ratio("MatrixMultiply / Eigen Matrix4d product", "BM_MatrixMultiply", "BM_EigenMatrix4dProduct", 1.0);
    ratio("StoD / from_chars (12 element texts)", "BM_StoD", "BM_FromChars", 1.0);
    ratio("read long elements: 1 MiB / 64 KiB", "BM_ReadLongElements/1048576", "BM_ReadLongElements/65536", 20);
    ratio("read long junk: 1 MiB / 64 KiB", "BM_ReadLongJunk/1048576", "BM_ReadLongJunk/65536", 20);
    ratio("UndoAdd full ring: after 100,000 / fresh", "BM_UndoAddFullRing/100000", "BM_UndoAddFullRing/0", 1.5);
    ratio("Undo+Redo: after 100,000 / fresh", "BM_UndoRedo/100000", "BM_UndoRedo/0", 1.5);
    for (const auto& [name, count] : r.allocationCount) {
        std::printf("%-44s %8.0f  (goal 0)  %s\n", ("allocations in " + name).c_str(), count,
                    count == 0 ? "met" : "MISSED");
        missed += count != 0;
    }
    return missed;
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kestrane::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int missed = kestrane::Report(reporter);
    benchmark::Shutdown();
    std::printf("%d goal(s) missed\n", missed);
    return 0;
}
