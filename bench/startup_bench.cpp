// Whole-process start-up of the real window next to the bare one: wall time and peak
// memory, medians over interleaved runs, offscreen.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Handed unchanged to every child, which is how the platform setting made in main reaches them.
extern char** environ;

namespace {

struct Sample {
    double seconds;
    long peakKiB;
};

// Runs one program to its end and measures it. Without an option, the null in the second slot ends
// argv early, so the child sees only its own name.
Sample RunOnce(const char* program, const char* option = nullptr) {
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(option), nullptr};
    // Read before posix_spawn, so the figure includes creating the process as well as its run and
    // exit.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::perror(program);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An end by signal or a non-zero exit stops the whole benchmark, so no failed run's time
    // enters a median.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

// Sorts its own copy, leaving the caller's order alone. With 41 values it picks index 20, the
// exact middle; with 4 it picks index 2, the upper of the middle two. The vector must not be
// empty.
template <class T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench FORM BARE [RUNS]\n");
        return 2;
    }
    // The final 0 keeps a platform already set in the environment, so the caller can choose
    // another one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 41;
    std::vector<double> formTime, bareTime, plainTime;
    std::vector<long> formMemory, bareMemory, plainMemory;
    RunOnce(argv[1]), RunOnce(argv[2]);  // warm the file cache
    // Each round runs all three variants in turn, so a slow drift of the machine falls on all of
    // them alike.
    for (int k = 0; k < runs; ++k) {
        const Sample f = RunOnce(argv[1]);
        const Sample b = RunOnce(argv[2]);
        const Sample p = RunOnce(argv[2], "--default-fonts");
        formTime.push_back(f.seconds), formMemory.push_back(f.peakKiB);
        bareTime.push_back(b.seconds), bareMemory.push_back(b.peakKiB);
        plainTime.push_back(p.seconds), plainMemory.push_back(p.peakKiB);
    }
    const double tf = Median(formTime), tb = Median(bareTime), tp = Median(plainTime);
    const long mf = Median(formMemory), mb = Median(bareMemory), mp = Median(plainMemory);
    std::printf("start-up over %d runs each (medians)\n", runs);
    std::printf("  Form1 window:               %7.1f ms  %7ld KiB peak\n", tf * 1e3, mf);
    std::printf("  bare window, same fonts:    %7.1f ms  %7ld KiB peak\n", tb * 1e3, mb);
    std::printf("  bare window, default fonts: %7.1f ms  %7ld KiB peak  (for reference)\n", tp * 1e3, mp);
    // Ratios of medians, not medians of per-round ratios: 210 ms against 200 ms gives 1.05, which
    // still meets the goal. A miss appears only in the printed text; the exit status stays 0.
    const double rt = tf / tb, rm = double(mf) / double(mb);
    std::printf("%-44s %8.3f  (goal <= 1.05)  %s\n", "start-up time: Form1 / bare window", rt,
                rt <= 1.05 ? "met" : "MISSED");
    std::printf("%-44s %8.3f  (goal <= 1.05)  %s\n", "peak memory: Form1 / bare window", rm,
                rm <= 1.05 ? "met" : "MISSED");
    return 0;
}
