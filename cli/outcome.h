#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestrane::cli {

// What a run of the tool writes and the status it exits with.
struct Outcome {
    std::string out;
    std::string err;
    int status = 0;
    // Where a command whose output grows with its input (scan) hands over what it has
    // written so far, so that the output need not be held whole; false when it cannot be
    // written. Unset, everything stays in `out`.
    std::function<bool(std::string_view)> write;
};

inline constexpr int kFailure = 1;  // the text does not read, or the matrix has no inverse
inline constexpr int kUsage = 2;    // a wrong command line

}  // namespace kestrane::cli
