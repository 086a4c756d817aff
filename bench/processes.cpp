/*
 * Runs child programs for the benchmarks and either measures them or collects what they print.
 * RunToExit prepares the environment, reads the clock, then passes the pid from Spawn straight to
 * Wait, which blocks until the child ends and turns its resource usage into a Finished. Output
 * goes through Spawn too, but reads a pipe to its end before reaping the child, and takes no
 * measurements.
 */
#include "bench/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

extern char** environ;

namespace kestrane::bench {

double Monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        const auto eq = s.find('=');
        // Splitting at the first '=' keeps later ones in the value: "A=b=c" gives name A and value
        // "b=c".
        if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
    // Applied after the inherited variables, so a change wins over them, and the later of two
    // changes to one name wins.
    for (const std::string& c : changes) {
        const auto eq = c.find('=');
        vars[c.substr(0, eq)] = c.substr(eq + 1);
    }
    std::vector<std::string> env;
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdoutFd) {
    std::vector<char*> argv, envp;
    // These pointers borrow the strings' own storage, so args and env must stay unchanged until
    // posix_spawnp returns.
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
    // posix_spawnp returns the error number itself, which is why strerror gets that result and not
    // errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "bench: cannot start %s: %s\n", argv[0], std::strerror(error));
        std::exit(1);
    }
    return pid;
}

Finished Wait(pid_t pid, double start) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Finished f;
    f.seconds = Monotonic() - start;
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    f.peakKiB = double(usage.ru_maxrss);
    f.faults = usage.ru_minflt + usage.ru_majflt;
    return f;
}

Finished RunToExit(const std::vector<std::string>& args, const std::vector<std::string>& changes, Shown shown) {
    // Built before the clock is read, so copying the environment is not counted in the child's
    // time.
    const std::vector<std::string> env = Environment(changes);
    // Spawn sends standard error to /dev/null whenever standard output goes to a descriptor.
    const int null = shown == Shown::Nothing ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    const double start = Monotonic();
    const Finished f = Wait(Spawn(args, env, shown == Shown::Everything ? 1 : null), start);
    if (null >= 0) close(null);
    return f;
}

std::string Output(const std::vector<std::string>& args, const std::vector<std::string>& changes) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = Spawn(args, Environment(changes), fds[1]);
    // While this process holds the write end open, the read loop below would never see end of
    // file.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    close(fds[0]);
    // Reaping comes after draining, because a child that fills the pipe blocks until someone reads
    // and would never exit.
    waitpid(pid, nullptr, 0);
    return out;
}

}  // namespace kestrane::bench
