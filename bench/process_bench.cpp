// Whole processes next to their anchors, in interleaved rounds:
//   - start-up of the real kestrane executable, from process start to the end of the work
//     queued before its first idle (its first painted, flushed frame, and what was queued to
//     run after it: the window icon), against a bare window with the same controls in the
//     same fonts (and, for reference, one in Qt's default font), offscreen and on an X server
//     (an Xvfb started here on a free display, with a D-Bus session bus of its own as a
//     desktop has, both stopped at the end). Judged are what does
//     not move with the machine's load: the instructions run to the first idle, the page
//     faults and the peak memory; the time is printed beside them;
//   - a cold start: each executable evicted from the page cache before each run, as built
//     and stripped as the package installs it;
//   - kestrane-cli from start to exit against a C++ program that prints one line, with
//     /bin/true beside them as the floor of any process.
// The first frame and the first idle are seen by first_frame_shim, preloaded into all
// three windows alike.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/instruction_count.h"
#include "bench/interleave.h"
#include "bench/page_cache.h"
#include "bench/processes.h"

namespace {

using kestrane::bench::Environment;
using kestrane::bench::Finished;
using kestrane::bench::Goals;
using kestrane::bench::InstructionCounter;
using kestrane::bench::Monotonic;
using kestrane::bench::Output;
using kestrane::bench::RunToExit;
using kestrane::bench::Spawn;
using kestrane::bench::SpreadOf;

struct Sample {
    double seconds = 0;       // to the first idle after the first frame
    double frameSeconds = 0;  // to the first frame
    double peakKiB = 0;
    double faults = 0;
    int status = -1;  // exit status, or -1 when killed
};

// Runs a window program under the shim until the first idle after its first frame.
Sample FirstFrame(const std::vector<std::string>& args, std::vector<std::string> env) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    env.push_back("KESTRANE_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    const std::vector<std::string> full = Environment(env);
    const double start = Monotonic();
    const pid_t pid = Spawn(args, full);
    close(fds[1]);
    const Finished f = kestrane::bench::Wait(pid, start);
    char line[128] = {};
    const ssize_t n = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    Sample s;
    s.status = f.status, s.peakKiB = f.peakKiB, s.faults = double(f.faults);
    if (n > 0) {
        char* idle = nullptr;
        s.frameSeconds = std::strtod(line, &idle) - start;
        s.seconds = std::strtod(idle, nullptr) - start;
    }
    return s;
}

// The first line a server writes on `fd` (its read end, closed here), without the line
// end; empty when it writes none.
std::string FirstLine(int fd) {
    std::string line;
    char buffer[256];
    for (ssize_t n; line.find('\n') == std::string::npos && (n = read(fd, buffer, sizeof buffer)) > 0;)
        line.append(buffer, std::size_t(n));
    close(fd);
    return line.substr(0, line.find('\n'));
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A server started with the write end of a pipe, `spawn(fd)`, and the first line it writes
// there; no process and no line when it writes none.
template <class Spawning>
std::pair<pid_t, std::string> StartServer(const char* name, Spawning spawn) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = spawn(fds[1]);
    close(fds[1]);
    const std::string line = FirstLine(fds[0]);
    if (!line.empty()) return {pid, line};
    std::fprintf(stderr, "process_bench: %s did not start\n", name);
    Stop(pid);
    return {0, {}};
}

struct Xvfb {
    pid_t pid = 0;
    std::string display;
};

// An X server on a display no one uses: Xvfb picks it and tells it through -displayfd.
Xvfb StartXvfb() {
    const auto [pid, line] = StartServer("Xvfb", [](int fd) {
        return Spawn(
            {"Xvfb", "-displayfd", std::to_string(fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
            Environment({}));
    });
    if (pid <= 0) return {};
    return {pid, ":" + std::to_string(std::atoi(line.c_str()))};
}

struct SessionBus {
    pid_t pid = 0;
    std::string address;
};

// A D-Bus session bus of this run's own, beside the X server, as a desktop session has one.
// Without a bus to find (XDG_RUNTIME_DIR is a fresh folder here), a Qt program on X11 asks
// libdbus for one, and libdbus forks the program to start dbus-launch: every page the
// program had written before the fork then faults once more at its next write, a cost
// that grows with the program's size at that moment and falls where the fork lands among
// the main thread's work. That is no part of a start-up on a desktop.
SessionBus StartSessionBus() {
    const auto [pid, address] = StartServer("dbus-daemon", [](int fd) {
        return Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, Environment({}), fd);
    });
    return {pid, address};
}

struct Windows {
    std::string shim, kestrane, bare;
    std::string kestraneStripped, bareStripped;  // as the package installs them
};

// Per round, the program's figure over the anchor's.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) r.push_back(a[k] / b[k]);
    return r;
}

// The program and both bare windows in turn, each round in another order.
void StartUp(Goals& goals, const Windows& w, const char* platform, const std::vector<std::string>& env, int rounds) {
    std::vector<std::string> base = env;
    base.push_back("LD_PRELOAD=" + w.shim);
    const std::vector<std::vector<std::string>> programs = {{w.kestrane}, {w.bare}, {w.bare, "--default-fonts"}};
    for (int warm = 0; warm < 2; ++warm)
        for (const auto& p : programs) FirstFrame(p, base);
    std::vector<double> time[3], frame[3], memory[3], faults[3];
    int seen = 0, runs = 0;
    for (int r = 0; r < rounds; ++r) {
        Sample s[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3;
            s[which] = FirstFrame(programs[which], base);
            ++runs, seen += s[which].status == 42;
        }
        for (int k = 0; k < 3; ++k) {
            time[k].push_back(s[k].seconds), frame[k].push_back(s[k].frameSeconds);
            memory[k].push_back(s[k].peakKiB), faults[k].push_back(s[k].faults);
        }
    }
    std::printf("start-up to the end of the work queued before the first idle, %s, %d rounds\n", platform, rounds);
    std::printf("  first frame and first idle seen through the shim in %d of %d runs\n", seen, runs);
    if (seen != runs) goals.Miss();
    const char* names[3] = {"kestrane", "bare window, same controls and fonts", "bare window, Qt's default font"};
    for (int k = 0; k < 3; ++k) {
        Goals::Value(std::string("  ") + names[k] + ", time", SpreadOf(time[k]), 1e3, "ms");
        Goals::Value(std::string("  ") + names[k] + ", to the first frame", SpreadOf(frame[k]), 1e3, "ms");
        Goals::Value(std::string("  ") + names[k] + ", peak memory", SpreadOf(memory[k]), 1, "KiB");
        Goals::Value(std::string("  ") + names[k] + ", page faults", SpreadOf(faults[k]), 1, "");
    }
    // A page fault maps a page (or, for a file, the pages around it) as peak memory counts
    // them: the program's own code is more than the bare window's, so the two share a goal.
    goals.Ratio("page faults: kestrane / same-controls window", SpreadOf(Ratios(faults[0], faults[1])), 1.02);
    goals.Ratio("peak memory: kestrane / same-controls window", SpreadOf(Ratios(memory[0], memory[1])), 1.02);
    // A few per cent from round to round on a shared machine, more than the margin of a
    // goal of 1.00: printed, and judged through the instructions instead.
    Goals::Value("time: kestrane / same-controls window (not judged)", SpreadOf(Ratios(time[0], time[1])), 1, "x");
    Goals::Value("to the first frame: kestrane / same-controls window", SpreadOf(Ratios(frame[0], frame[1])), 1, "x");
    Goals::Value("time: default-font window / same-controls (reference)", SpreadOf(Ratios(time[2], time[1])), 1, "x");
}

// The instructions run to the first idle, the program and the same-controls window in turn.
void Instructions(Goals& goals, const InstructionCounter& counter, const Windows& w, const char* platform,
                  const std::vector<std::string>& env, int rounds) {
    std::vector<std::string> base = env;
    base.push_back("LD_PRELOAD=" + w.shim);
    const std::vector<std::string> programs[2] = {{w.kestrane}, {w.bare}};
    std::vector<double> counts[2];
    bool failed = false;
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            const int which = (r + k) % 2;
            const InstructionCounter::Count c = counter.Run(programs[which], base);
            failed |= c.status != 42 || c.instructions <= 0;
            counts[which].push_back(c.instructions);
        }
    std::printf("instructions to the first idle, %s, %d rounds, counted by %s\n", platform, rounds,
                counter.method().c_str());
    if (failed) {
        std::printf("  a run did not reach its first idle, or was not counted  MISSED\n");
        goals.Miss();
        return;
    }
    Goals::Value("  kestrane", SpreadOf(counts[0]), 1e-6, "M");
    Goals::Value("  bare window, same controls and fonts", SpreadOf(counts[1]), 1e-6, "M");
    goals.Ratio("instructions: kestrane / same-controls window", SpreadOf(Ratios(counts[0], counts[1])), 1.00);
}

double FileMiB(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) / (1 << 20) : 0;
}

// Each executable dropped from the page cache before each of its runs, so that the loader
// reads it from the disk again; the libraries it loads stay cached, as they are for a user
// whose desktop already runs Qt programs.
void ColdStart(Goals& goals, const Windows& w, int rounds) {
    if (w.kestraneStripped.empty() || w.bareStripped.empty()) {
        Goals::NotBuilt("cold start", "no stripped copies given");
        return;
    }
    const std::vector<std::string> base = {"QT_QPA_PLATFORM=offscreen", "LD_PRELOAD=" + w.shim};
    const std::string programs[4] = {w.kestrane, w.bare, w.kestraneStripped, w.bareStripped};
    std::vector<double> time[4];
    double left = 0;  // the largest share of a file still cached after its eviction
    int seen = 0;
    for (int warm = 0; warm < 2; ++warm)
        for (const std::string& p : programs) FirstFrame({p}, base);
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 4; ++k) {
            const int which = (r + k) % 4;
            kestrane::bench::Evict(programs[which]);
            left = std::max(left, kestrane::bench::Resident(programs[which]));
            const Sample s = FirstFrame({programs[which]}, base);
            seen += s.status == 42;
            time[which].push_back(s.seconds);
        }
    std::printf("cold start to the first idle, offscreen, %d rounds, each executable evicted before each run\n",
                rounds);
    std::printf(
        "  (posix_fadvise DONTNEED, no root needed; at most %.1f %% of a file's pages were still cached\n"
        "  after it; the figures are printed, not judged: they are the disk's as much as the program's)\n",
        left * 100);
    if (seen != 4 * rounds) {
        std::printf("  the first idle was seen in %d of %d runs  MISSED\n", seen, 4 * rounds);
        goals.Miss();
    }
    const char* names[4] = {"kestrane as built", "bare window as built", "kestrane stripped", "bare window stripped"};
    for (int k = 0; k < 4; ++k) {
        char what[96];
        std::snprintf(what, sizeof what, "  %s (%.1f MiB)", names[k], FileMiB(programs[k]));
        Goals::Value(what, SpreadOf(time[k]), 1e3, "ms");
    }
    Goals::Value("cold, as built: kestrane / same-controls window", SpreadOf(Ratios(time[0], time[1])), 1, "x");
    Goals::Value("cold, stripped: kestrane / same-controls window", SpreadOf(Ratios(time[2], time[3])), 1, "x");
}

// Whether the window has its icon soon after start, as the window manager reads it.
void IconCheck(Goals& goals, const Windows& w, const std::string& display, const std::vector<std::string>& env) {
    const pid_t pid = Spawn({w.kestrane}, Environment(env));
    bool found = false;
    const double start = Monotonic();
    while (!found && Monotonic() - start < 5) {
        usleep(20000);
        found = Output({"xprop", "-display", display, "-name", "Kestrane", "_NET_WM_ICON"}, {}).find("Icon") !=
                std::string::npos;
    }
    const double seconds = Monotonic() - start;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (found)
        std::printf("  %-52s yes, within %.0f ms of start (polled every 20 ms)\n",
                    "window icon set on X11 (_NET_WM_ICON)", seconds * 1e3);
    else
        std::printf("  %-52s NO  MISSED\n", "window icon set on X11 (_NET_WM_ICON)");
    if (!found) goals.Miss();
}

void CommandLine(Goals& goals, const std::string& cli, const std::string& printLine, int rounds) {
    const std::vector<std::string> compose = {cli, "compose", "rotate <0,90,0>"};
    if (cli.empty() || access(cli.c_str(), X_OK) != 0) {
        Goals::NotBuilt("kestrane-cli", "no kestrane-cli in the build");
        return;
    }
    std::printf("kestrane-cli compose 'rotate <0,90,0>', %d rounds, the least of three runs each\n", rounds);
    const std::string libraries = Output(compose, {"LD_TRACE_LOADED_OBJECTS=1"});
    const bool qt = libraries.find("libQt") != std::string::npos;
    std::printf("  %-52s %s\n", "Qt libraries loaded", qt ? "yes  MISSED" : "none  met");
    if (qt) goals.Miss();
    std::printf("  %-52s %s", "prints", Output(compose, {}).c_str());
    const std::vector<std::string> programs[3] = {compose, {printLine}, {"/bin/true"}};
    for (int warm = 0; warm < 3; ++warm)
        for (const auto& p : programs) RunToExit(p, {});
    // Each round runs the three in turn, three times, and keeps each one's least time, as
    // the in-process figures do: another process's burst slows a run or two, not all three.
    std::vector<double> time[3];
    bool failed = false;
    for (int r = 0; r < rounds; ++r) {
        double least[3] = {1e300, 1e300, 1e300};
        for (int repeat = 0; repeat < kestrane::bench::kBatchesPerRound; ++repeat)
            for (int k = 0; k < 3; ++k) {
                const int which = (r + k) % 3;
                const Finished f = RunToExit(programs[which], {});
                failed |= f.status != 0;
                least[which] = std::min(least[which], f.seconds);
            }
        for (int k = 0; k < 3; ++k) time[k].push_back(least[k]);
    }
    if (failed) {
        std::printf("  a program exited with an error  MISSED\n");
        goals.Miss();
    }
    Goals::Value("  kestrane-cli, start to exit", SpreadOf(time[0]), 1e3, "ms");
    Goals::Value("  one-line C++ program, start to exit", SpreadOf(time[1]), 1e3, "ms");
    Goals::Value("  /bin/true, start to exit", SpreadOf(time[2]), 1e3, "ms");
    goals.Ratio("time: kestrane-cli / one-line program", SpreadOf(Ratios(time[0], time[1])), 1.5);
    // Not an anchor: /bin/true loads the C library alone and does nothing. Any C++ program
    // also loads, relocates and starts the C++ runtime (libstdc++, libm, libgcc_s), which the
    // one-line program shows; what the tool adds is the ratio above.
    Goals::Value("time: kestrane-cli / /bin/true (the floor, not judged)", SpreadOf(Ratios(time[0], time[2])), 1, "x");
    Goals::Value("time: one-line program / /bin/true (the C++ runtime)", SpreadOf(Ratios(time[1], time[2])), 1, "x");
}

std::string Option(int argc, char** argv, const char* name, const char* fallback = "") {
    for (int k = 1; k + 1 < argc; ++k)
        if (std::strcmp(argv[k], name) == 0) return argv[k + 1];
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const Windows w{Option(argc, argv, "--shim"), Option(argc, argv, "--kestrane"), Option(argc, argv, "--bare"),
                    Option(argc, argv, "--kestrane-stripped"), Option(argc, argv, "--bare-stripped")};
    if (w.shim.empty() || w.kestrane.empty() || w.bare.empty()) {
        std::fprintf(stderr,
                     "usage: process_bench --shim SO --kestrane EXE --bare EXE --print-line EXE [--cli EXE] "
                     "[--kestrane-stripped EXE --bare-stripped EXE] [--ui EXE [--dialogs-with FILE]] "
                     "[--rounds N] [--count-rounds N] [--check]\n");
        return 2;
    }
    const int rounds = std::atoi(Option(argc, argv, "--rounds", "101").c_str());
    const InstructionCounter counter;
    // Under callgrind a run takes seconds, and its count moves by about 0.1 % between runs:
    // three rounds unless asked for more.
    const std::string fallbackCountRounds = counter.cheap() ? std::to_string(rounds) : "3";
    const int countRounds = std::atoi(Option(argc, argv, "--count-rounds", fallbackCountRounds.c_str()).c_str());
    if (!counter.note().empty()) std::printf("instruction counts: %s\n", counter.note().c_str());
    Goals goals;
    StartUp(goals, w, "offscreen", {"QT_QPA_PLATFORM=offscreen"}, rounds);
    if (counter.works()) {
        Instructions(goals, counter, w, "offscreen", {"QT_QPA_PLATFORM=offscreen"}, countRounds);
    } else {
        std::printf("  %-52s not counted  MISSED\n", "instructions to the first idle");
        goals.Miss();
    }
    ColdStart(goals, w, rounds);
    const Xvfb x = StartXvfb();
    const SessionBus bus = x.pid > 0 ? StartSessionBus() : SessionBus{};
    if (x.pid > 0 && bus.pid > 0) {
        const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display,
                                              "DBUS_SESSION_BUS_ADDRESS=" + bus.address};
        const std::string platform = "Xvfb " + x.display + " with a session bus of its own";
        StartUp(goals, w, platform.c_str(), env, rounds);
        if (counter.works()) Instructions(goals, counter, w, platform.c_str(), env, countRounds);
        IconCheck(goals, w, x.display, env);
        // The dialogs and the preview on the same X server, in their own process.
        if (const std::string ui = Option(argc, argv, "--ui"); !ui.empty()) {
            std::fflush(stdout);
            std::vector<std::string> args = {ui, "--check"};
            if (const std::string with = Option(argc, argv, "--dialogs-with"); !with.empty())
                args.insert(args.end(), {"--dialogs-with", with});
            if (RunToExit(args, env, kestrane::bench::Shown::Everything).status != 0) goals.Miss();
        }
    } else {
        goals.Miss();
    }
    Stop(bus.pid);
    Stop(x.pid);
    CommandLine(goals, Option(argc, argv, "--cli"), Option(argc, argv, "--print-line"), rounds * 2);
    return kestrane::bench::Finish(goals, kestrane::bench::CheckRequested(argc, argv));
}
