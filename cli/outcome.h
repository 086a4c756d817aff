#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kestrane::cli {

// What a run of the tool writes and the status it exits with.
struct Outcome {
    std::string out;
    std::string err;
    int status = 0;

    // Where standard output goes while a command still runs (for output too long to hold);
    // without it `out` keeps all of it until the end.
    std::function<bool(std::string_view)> stream;
    bool streamFailed = false;
    // The same for standard error, for commands that report as they go (--each).
    std::function<bool(std::string_view)> errorStream;

    // Hands `out` to the stream once it holds at least `least` bytes; false once the
    // stream has refused a write.
    bool Flush(std::size_t least = 0) {
        if (streamFailed) return false;
        if (!stream || out.size() < least || out.empty()) return true;
        streamFailed = !stream(out);
        out.clear();
        return !streamFailed;
    }

    // Hands `err` to its stream once it holds at least `least` bytes; a standard error that
    // cannot be written loses its messages, not the run.
    void FlushErrors(std::size_t least = 0) {
        if (!errorStream || err.size() < least || err.empty()) return;
        errorStream(err);
        err.clear();
    }
};

inline constexpr int kFailure = 1;  // an input that does not read, or a result that does not exist
inline constexpr int kUsage = 2;    // a wrong command line

}  // namespace kestrane::cli
