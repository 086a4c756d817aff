/*
 * Appends a stream to a string in 64 KiB pieces until fread returns 0, then asks ferror whether
 * that was the end or a failure.
 */
#include "cli/standard_input.h"

#include <cerrno>
#include <cstring>

namespace kestrane::cli {

bool ReadWhole(std::FILE* file, std::string& text, std::string& error) {
    char buffer[1 << 16];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    if (std::ferror(file)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kestrane::cli
