// Whole processes next to their anchors, in interleaved rounds:
//   - start-up of the real kestrane executable, from process start to the end of the work
//     queued before its first idle (its first painted, flushed frame, and what was queued to
//     run after it: the window icon), against a bare window with the same controls in the
//     same fonts (and, for reference, one in Qt's default font); peak memory of each;
//     offscreen and on an X server (an Xvfb started here on a free display and stopped at
//     the end); the time to the first frame beside it;
//   - kestrane-cli from start to exit against a C++ program that prints one line.
// The first frame and the first idle are seen by first_frame_shim, preloaded into all
// three windows alike.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/interleave.h"

extern char** environ;

namespace {

using kestrane::bench::Goals;
using kestrane::bench::SpreadOf;

double Monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Sample {
    double seconds = 0;       // to the first idle after the first frame, or to the exit
    double frameSeconds = 0;  // to the first frame
    double peakKiB = 0;
    int status = -1;  // exit status, or -1 when killed
};

// The environment with `changes` (NAME=value) in place of what it had.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        const auto eq = s.find('=');
        if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
    for (const std::string& c : changes) {
        const auto eq = c.find('=');
        vars[c.substr(0, eq)] = c.substr(eq + 1);
    }
    std::vector<std::string> env;
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdoutFd = -1) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (stdoutFd >= 0) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "process_bench: cannot start %s: %s\n", argv[0], std::strerror(error));
        std::exit(1);
    }
    return pid;
}

// Runs a window program under the shim until the first idle after its first frame.
Sample FirstFrame(const std::vector<std::string>& args, std::vector<std::string> env) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    env.push_back("KESTRANE_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    const std::vector<std::string> full = Environment(env);
    Sample s;
    const double start = Monotonic();
    const pid_t pid = Spawn(args, full);
    close(fds[1]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    char line[128] = {};
    const ssize_t n = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (n > 0) {
        char* idle = nullptr;
        s.frameSeconds = std::strtod(line, &idle) - start;
        s.seconds = std::strtod(idle, nullptr) - start;
    }
    s.peakKiB = double(usage.ru_maxrss);
    return s;
}

// Runs a program to its exit.
Sample ToExit(const std::vector<std::string>& args, const std::vector<std::string>& env, bool showOutput = false) {
    const std::vector<std::string> full = Environment(env);
    Sample s;
    const double start = Monotonic();
    const pid_t pid = Spawn(args, full, showOutput ? 1 : -1);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.seconds = Monotonic() - start;
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    s.peakKiB = double(usage.ru_maxrss);
    return s;
}

// What a command prints, for the checks beside the figures.
std::string Output(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = Spawn(args, Environment(env), fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

struct Xvfb {
    pid_t pid = 0;
    std::string display;
};

// An X server on a display no one uses: Xvfb picks it and tells it through -displayfd.
Xvfb StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    Xvfb x;
    x.pid = Spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
        Environment({}));
    close(fds[1]);
    char line[32] = {};
    const ssize_t n = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    if (n <= 0) {
        std::fprintf(stderr, "process_bench: Xvfb did not start\n");
        kill(x.pid, SIGTERM);
        waitpid(x.pid, nullptr, 0);
        return {};
    }
    x.display = ":" + std::to_string(std::atoi(line));
    return x;
}

void StopXvfb(const Xvfb& x) {
    if (x.pid <= 0) return;
    kill(x.pid, SIGTERM);
    waitpid(x.pid, nullptr, 0);
}

struct Windows {
    std::string shim, kestrane, bare;
};

// The program and both bare windows in turn, each round in another order.
void StartUp(Goals& goals, const Windows& w, const char* platform, const std::vector<std::string>& env, int rounds) {
    std::vector<std::string> base = env;
    base.push_back("LD_PRELOAD=" + w.shim);
    const std::vector<std::vector<std::string>> programs = {{w.kestrane}, {w.bare}, {w.bare, "--default-fonts"}};
    for (int warm = 0; warm < 2; ++warm)
        for (const auto& p : programs) FirstFrame(p, base);
    std::vector<double> time[3], frame[3], memory[3], timeRatio, frameRatio, memoryRatio, plainRatio;
    int seen = 0, runs = 0;
    for (int r = 0; r < rounds; ++r) {
        Sample s[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3;
            s[which] = FirstFrame(programs[which], base);
            ++runs, seen += s[which].status == 42;
        }
        for (int k = 0; k < 3; ++k)
            time[k].push_back(s[k].seconds), frame[k].push_back(s[k].frameSeconds), memory[k].push_back(s[k].peakKiB);
        timeRatio.push_back(s[0].seconds / s[1].seconds);
        frameRatio.push_back(s[0].frameSeconds / s[1].frameSeconds);
        memoryRatio.push_back(s[0].peakKiB / s[1].peakKiB);
        plainRatio.push_back(s[2].seconds / s[1].seconds);
    }
    std::printf("start-up to the end of the work queued before the first idle, %s, %d rounds\n", platform, rounds);
    std::printf("  first frame and first idle seen through the shim in %d of %d runs\n", seen, runs);
    if (seen != runs) goals.Miss();
    const char* names[3] = {"kestrane", "bare window, same controls and fonts", "bare window, Qt's default font"};
    for (int k = 0; k < 3; ++k) {
        Goals::Value(std::string("  ") + names[k] + ", time", SpreadOf(time[k]), 1e3, "ms");
        Goals::Value(std::string("  ") + names[k] + ", to the first frame", SpreadOf(frame[k]), 1e3, "ms");
        Goals::Value(std::string("  ") + names[k] + ", peak memory", SpreadOf(memory[k]), 1, "KiB");
    }
    goals.Ratio("time: kestrane / same-controls window", SpreadOf(timeRatio), 1.00);
    goals.Ratio("peak memory: kestrane / same-controls window", SpreadOf(memoryRatio), 1.02);
    Goals::Value("to the first frame: kestrane / same-controls window", SpreadOf(frameRatio), 1, "x");
    Goals::Value("time: default-font window / same-controls (reference)", SpreadOf(plainRatio), 1, "x");
}

// Whether the window has its icon soon after start, as the window manager reads it.
void IconCheck(Goals& goals, const Windows& w, const std::string& display) {
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display};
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
    std::printf("kestrane-cli compose 'rotate <0,90,0>', %d rounds\n", rounds);
    const std::string libraries = Output(compose, {"LD_TRACE_LOADED_OBJECTS=1"});
    const bool qt = libraries.find("libQt") != std::string::npos;
    std::printf("  %-52s %s\n", "Qt libraries loaded", qt ? "yes  MISSED" : "none  met");
    if (qt) goals.Miss();
    std::printf("  %-52s %s", "prints", Output(compose, {}).c_str());
    for (int warm = 0; warm < 3; ++warm) ToExit(compose, {}), ToExit({printLine}, {});
    std::vector<double> a, b, ratio;
    bool failed = false;
    for (int r = 0; r < rounds; ++r) {
        Sample x, y;
        if (r % 2)
            x = ToExit(compose, {}), y = ToExit({printLine}, {});
        else
            y = ToExit({printLine}, {}), x = ToExit(compose, {});
        failed |= x.status != 0;
        a.push_back(x.seconds), b.push_back(y.seconds), ratio.push_back(x.seconds / y.seconds);
    }
    if (failed) {
        std::printf("  kestrane-cli exited with an error  MISSED\n");
        goals.Miss();
    }
    Goals::Value("  kestrane-cli, start to exit", SpreadOf(a), 1e3, "ms");
    Goals::Value("  one-line C++ program, start to exit", SpreadOf(b), 1e3, "ms");
    goals.Ratio("time: kestrane-cli / one-line program", SpreadOf(ratio), 1.5);
}

std::string Option(int argc, char** argv, const char* name, const char* fallback = "") {
    for (int k = 1; k + 1 < argc; ++k)
        if (std::strcmp(argv[k], name) == 0) return argv[k + 1];
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const Windows w{Option(argc, argv, "--shim"), Option(argc, argv, "--kestrane"), Option(argc, argv, "--bare")};
    if (w.shim.empty() || w.kestrane.empty() || w.bare.empty()) {
        std::fprintf(stderr,
                     "usage: process_bench --shim SO --kestrane EXE --bare EXE --print-line EXE [--cli EXE] "
                     "[--ui EXE] [--rounds N] [--check]\n");
        return 2;
    }
    const int rounds = std::atoi(Option(argc, argv, "--rounds", "101").c_str());
    Goals goals;
    StartUp(goals, w, "offscreen", {"QT_QPA_PLATFORM=offscreen"}, rounds);
    const Xvfb x = StartXvfb();
    if (x.pid > 0) {
        StartUp(goals, w, ("Xvfb " + x.display).c_str(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display}, rounds);
        IconCheck(goals, w, x.display);
        // The dialogs and the preview on the same X server, in their own process.
        if (const std::string ui = Option(argc, argv, "--ui"); !ui.empty()) {
            std::fflush(stdout);
            const Sample s = ToExit({ui, "--check"}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display}, true);
            if (s.status != 0) goals.Miss();
        }
    } else {
        goals.Miss();
    }
    StopXvfb(x);
    CommandLine(goals, Option(argc, argv, "--cli"), Option(argc, argv, "--print-line"), rounds * 2);
    return kestrane::bench::Finish(goals, kestrane::bench::CheckRequested(argc, argv));
}
