#pragma once

#include <string>

namespace kestrane::cli {

// What a run of the tool writes and the status it exits with.
struct Outcome {
    std::string out;
    std::string err;
    int status = 0;
};

inline constexpr int kFailure = 1;  // the text does not read, or the matrix has no inverse
inline constexpr int kUsage = 2;    // a wrong command line

}  // namespace kestrane::cli
