#pragma once

// Whole processes for the benchmarks: started with posix_spawn, with standard input from
// /dev/null and their output thrown away (or kept), timed from just before the start to
// the end that wait4 reports, with the kernel's accounting of the finished process.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestrane::bench {

double Monotonic();

// The environment of this process with `changes` (NAME=value) in place of what it had.
std::vector<std::string> Environment(const std::vector<std::string>& changes);

// Starts args[0] (looked up on PATH) with `env`: standard output to `stdoutFd` and standard
// error thrown away, or for -1 standard output thrown away and standard error kept, so that
// a failure shows. Exits this program when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdoutFd = -1);

struct Finished {
    double seconds = 0;  // from just before the start to the end
    double peakKiB = 0;  // ru_maxrss
    long faults = 0;     // page faults, minor and major
    int status = -1;     // exit status, or -1 when a signal ended it
};

// Waits for `pid`, started at `start`, and reads what the kernel says of it.
Finished Wait(pid_t pid, double start);

// What of a program's output reaches this one's.
enum class Shown { Errors, Everything, Nothing };

// Runs a program to its exit.
Finished RunToExit(const std::vector<std::string>& args, const std::vector<std::string>& changes,
                   Shown shown = Shown::Errors);

// What a command prints on standard output.
std::string Output(const std::vector<std::string>& args, const std::vector<std::string>& changes);

}  // namespace kestrane::bench
