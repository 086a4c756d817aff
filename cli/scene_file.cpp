/*
 * Reads one named input whole, either by handing over to the caller's reader for "-" or by opening
 * the file in binary mode and appending it to the text in 64 KiB pieces.
 */
#include "cli/scene_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kestrane::cli {

bool ReadSceneFile(std::string_view name, const ReadInput& readStandardInput, std::string& text, std::string& error) {
    if (name == "-") return readStandardInput(text, error);
    // A string_view need not end in a zero byte, so the name is copied for fopen; the pointer
    // closes the file on every return.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(std::string(name).c_str(), "rb"),
                                                               std::fclose);
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) text.append(buffer, n);
    if (std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kestrane::cli
