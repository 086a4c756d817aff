// kestrane-cli: the calculator's statements in and out on the command line. It never
// calls setlocale, so the C locale's "." holds whatever LC_ALL says; every number goes
// through std::to_chars and std::from_chars anyway.
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "cli/run.h"

namespace {

// Writes all of `text`; false when the stream refuses (a closed pipe, a full disk).
bool Write(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    kestrane::cli::Outcome outcome;
    outcome.stream = [](std::string_view text) { return Write(stdout, text); };
    outcome.errorStream = [](std::string_view text) { return Write(stderr, text); };
    try {
        kestrane::cli::Run(args, outcome);
    } catch (const std::bad_alloc&) {
        // Whatever the input, running out of memory is a failure with its reason, never an
        // abort; what was allocated is freed by now.
        std::fputs("kestrane-cli: out of memory: the input needs more than this system gives\n", stderr);
        return kestrane::cli::kFailure;
    } catch (const std::length_error&) {
        std::fputs("kestrane-cli: out of memory: the input needs more than this system gives\n", stderr);
        return kestrane::cli::kFailure;
    }
    const bool written = outcome.Flush();
    Write(stderr, outcome.err);
    if (!written && outcome.status == 0) {
        std::fputs("kestrane-cli: cannot write standard output\n", stderr);
        return kestrane::cli::kFailure;
    }
    return outcome.status;
}
