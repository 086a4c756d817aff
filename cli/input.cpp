#include "cli/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/hidden_characters.h"

namespace kestrane::cli {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 16;

// The system's reason, as the C locale words it: the tool never sets another.
std::string Reason(int error) { return std::strerror(error); }

std::string LabelledError(const std::string& label, std::string_view reason) {
    std::string text = label;
    text += ": ";
    text += reason;
    return text;
}

}  // namespace

std::string InputLabel(std::string_view name) {
    return name == kStandardInputName ? std::string("standard input") : VisibleText(name);
}

InputFile::~InputFile() {
    if (owned_) close(fd_);
}

bool InputFile::Open(std::string_view name, std::string& error) {
    label_ = InputLabel(name);
    if (name == kStandardInputName) {
        fd_ = STDIN_FILENO;
        return true;
    }
    const std::string path(name);
    do {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error = LabelledError(label_, Reason(errno));
        return false;
    }
    owned_ = true;
    return true;
}

bool InputFile::ReadMore(std::string& text, std::string& error) {
    const std::size_t allowed = kInputLimit - total_;
    const std::size_t start = text.size();
    // Spare room in `text` is filled in place (a regular file's whole size is reserved
    // ahead). Otherwise the bytes land here first, so that `text` grows only for bytes that
    // came, and at the limit one more byte is looked for without growing it at all.
    char piece[kPiece];
    const bool inPlace = allowed > 0 && text.capacity() > start;
    const std::size_t ask = allowed == 0 ? 1 : std::min({kPiece, allowed, inPlace ? text.capacity() - start : kPiece});
    if (inPlace) text.resize(start + ask);
    ssize_t n = 0;
    do {
        n = read(fd_, inPlace ? text.data() + start : piece, ask);
    } while (n < 0 && errno == EINTR);
    const int readError = errno;
    const std::size_t got = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    if (inPlace) text.resize(start + got);
    if (n < 0) {
        error = LabelledError(label_, Reason(readError));
        return false;
    }
    if (got > 0 && allowed == 0) {
        error = LabelledError(label_, std::string("larger than ") + kInputLimitText + ", the most an input may hold");
        return false;
    }
    if (got > 0 && !inPlace) {
        // By doubling, but never beyond what the limit lets the input add.
        text.reserve(start + std::min(std::max(text.capacity(), kPiece), allowed));
        text.append(piece, got);
    }
    total_ += got;
    return true;
}

std::size_t InputFile::SizeHint() const {
    struct stat status {};
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return 0;
    return static_cast<std::size_t>(status.st_size);
}

bool ReadWholeInput(std::string_view name, std::string& text, std::string& error) {
    InputFile file;
    if (!file.Open(name, error)) return false;
    text.reserve(std::min(file.SizeHint(), kInputLimit));
    for (;;) {
        const std::size_t before = text.size();
        if (!file.ReadMore(text, error)) return false;
        if (text.size() == before) return true;
    }
}

}  // namespace kestrane::cli
