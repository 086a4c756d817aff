#pragma once

// What the tests under a real X server share: commands run and their output, programs
// started and stopped, waiting, and windows found by title with their places.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrane::e2e {

using namespace std::chrono_literals;

inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

inline bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The program started with its standard output on /dev/null and, where `fd3` is given, that
// descriptor as its descriptor 3; its pid, or 0.
inline pid_t Spawn(const std::vector<std::string>& argv, int fd3 = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

template <class Condition>
inline bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Geometry WindowGeometry(const std::string& id) {
    const std::string info = Output("xwininfo -id " + id);
    // "  Absolute upper-left X:  184": the number after the name and its colon, or -1.
    auto field = [&](const char* name) {
        const std::string key = std::string(name) + ":";
        std::size_t at = info.find(key);
        if (at == std::string::npos) return -1;
        at = info.find_first_not_of(" \t", at + key.size());
        if (at == std::string::npos) return -1;
        int value = -1;
        const auto [end, error] = std::from_chars(info.data() + at, info.data() + info.size(), value);
        return error == std::errc() ? value : -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

// A visible top-level window with exactly this title, or "".
inline std::string FindWindow(const std::string& title) {
    const std::string ids = Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
    return ids.substr(0, ids.find('\n'));
}

// Starts Xvfb with one screen ("1024x768x24") on a display it picks itself and says once it
// takes connections (-displayfd), so that servers started side by side, by tests in
// parallel or by other runs on the machine, never try one display: a name looked for free
// could be taken between the look and the start, and a test would then talk to another's
// server. Sets DISPLAY; the server's pid, or 0 when it did not start within `limit`.
inline pid_t StartXvfb(const std::string& screen, std::chrono::milliseconds limit = 60s) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return 0;
    pid_t pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, ready[1]);
    close(ready[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid > 0 && number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd wait{ready[0], POLLIN, 0};
        char piece[16];
        ssize_t n = 0;
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0 ||
            (n = read(ready[0], piece, sizeof piece)) <= 0)
            break;
        number.append(piece, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    if (pid > 0 && number.find('\n') == std::string::npos) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    if (pid > 0) setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
    return pid;
}

}  // namespace kestrane::e2e
