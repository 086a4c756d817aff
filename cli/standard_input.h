#pragma once

#include <cstdio>
#include <string>

namespace kestrane::cli {

// Everything left in `file`, whatever its size or bytes; false, with the reason in
// `error`, when reading fails.
bool ReadWhole(std::FILE* file, std::string& text, std::string& error);

}  // namespace kestrane::cli
