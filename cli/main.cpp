// kestrane-cli: the calculator's statements in and out on the command line. It never
// calls setlocale, so the C locale's "." holds whatever LC_ALL says; every number goes
// through std::to_chars and std::from_chars anyway.
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "cli/standard_input.h"

namespace {

// Writes all of `text`; false when the stream refuses (a closed pipe, a full disk).
bool Write(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const kestrane::cli::Outcome outcome = kestrane::cli::Run(
        args, [](std::string& text, std::string& error) { return kestrane::cli::ReadWhole(stdin, text, error); },
        [](std::string_view text) { return Write(stdout, std::string(text)); });
    const bool written = Write(stdout, outcome.out);
    Write(stderr, outcome.err);
    if (!written && outcome.status == 0) {
        std::fputs("kestrane-cli: cannot write standard output\n", stderr);
        return kestrane::cli::kFailure;
    }
    return outcome.status;
}
