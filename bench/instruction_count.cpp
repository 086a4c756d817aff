/*
 * Picks once, at construction, how instructions can be counted, then runs programs under that
 * method and returns each one's exit status with its count. The constructor tries the kernel's
 * counter first and valgrind second, and keeps the reason for any fallback in the note. Run either
 * wraps the command in callgrind and parses its output file, or forks a child that is held back
 * until a counter is attached to it. A count of 0 means no figure was obtained, whatever the
 * status says.
 */
#include "bench/instruction_count.h"

#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench/processes.h"

namespace kestrane::bench {

namespace {

// User-space instructions of `pid` and of the threads it starts, counted from its exec on.
perf_event_attr InstructionsAttr(bool fromExec) {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    // With fromExec the counter starts off and the kernel turns it on at exec, so the forked
    // child's wait and setup are left out.
    attr.disabled = fromExec ? 1 : 0;
    attr.enable_on_exec = fromExec ? 1 : 0;
    attr.inherit = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    return attr;
}

int OpenCounter(perf_event_attr& attr, pid_t pid) {
    // The -1, -1 mean any processor and no counter group; the result is a descriptor, or -1 with
    // errno set.
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

// The "summary:" (or "totals:") line of a callgrind output file: the instructions counted.
double CallgrindTotal(const std::string& path) {
    std::ifstream in(path);
    double total = 0;
    for (std::string line; std::getline(in, line);) {
        // A summary line wins at once, while a totals line is only kept in case none follows. The
        // offset 8 skips the word and its colon: "summary: 1200" gives 1200.
        if (line.rfind("summary:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr);
        if (line.rfind("totals:", 0) == 0) total = std::strtod(line.c_str() + 7, nullptr);
    }
    return total;
}

}  // namespace

InstructionCounter::InstructionCounter() {
    perf_event_attr attr = InstructionsAttr(false);
    // Only a probe: pid 0 is this process, and the descriptor is closed unread.
    if (const int fd = OpenCounter(attr, 0); fd >= 0) {
        close(fd);
        method_ = Method::Perf;
        return;
    }
    note_ = std::string("no processor counter: perf_event_open says ") + std::strerror(errno);
    // Through the shell: Spawn ends the bench when a program cannot start.
    if (std::system("valgrind --version >/dev/null 2>&1") == 0)
        method_ = Method::Callgrind;
    else
        note_ += "; no valgrind either";
}

std::string InstructionCounter::method() const {
    switch (method_) {
        case Method::Perf:
            return "the processor's counter (perf_event_open), user space, every thread";
        case Method::Callgrind:
            return "valgrind's callgrind, every thread";
        case Method::None:
            break;
    }
    return "none";
}

InstructionCounter::Count InstructionCounter::Run(const std::vector<std::string>& args,
                                                  const std::vector<std::string>& changes) const {
    Count count;
    if (method_ == Method::Callgrind) {
        char path[] = "/tmp/kestrane-callgrind-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return count;
        // Only the unique name is needed, since callgrind writes the file by its path.
        close(fd);
        std::vector<std::string> under = {"valgrind", "-q", "--tool=callgrind",
                                          std::string("--callgrind-out-file=") + path};
        under.insert(under.end(), args.begin(), args.end());
        count.status = RunToExit(under, changes).status;
        count.instructions = CallgrindTotal(path);
        unlink(path);
        return count;
    }
    if (method_ != Method::Perf) return count;
    // The child waits on a pipe until its counter is open, so that it counts from its exec.
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0) return count;
    const std::vector<std::string> env = Environment(changes);
    std::vector<char*> argv, envp;
    // These pointers lead into args and env, so both must outlive the exec.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        char byte;
        close(go[1]);
        // Blocks until the parent writes its byte; end of file instead means no release, and the
        // program is never run.
        if (read(go[0], &byte, 1) != 1) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(go[0]);
    if (pid < 0) {
        close(go[1]);
        return count;
    }
    perf_event_attr attr = InstructionsAttr(true);
    const int counter = OpenCounter(attr, pid);
    const char byte = 1;
    const bool released = write(go[1], &byte, 1) == 1;
    close(go[1]);
    int status = 0;
    // The wait comes before the read, so the count covers the whole run.
    waitpid(pid, &status, 0);
    count.status = released && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::uint64_t value = 0;
    if (counter >= 0 && read(counter, &value, sizeof value) == sizeof value) count.instructions = double(value);
    if (counter >= 0) close(counter);
    return count;
}

}  // namespace kestrane::bench
