#pragma once

// Every input the tool reads, standard input or a named file, goes through here: one size
// limit, one form of error, and standard input on a terminal ending at the first Ctrl-D
// on an empty line.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrane::cli {

// The most any one input read whole may hold, and the most an input used as it arrives
// may hold unused (a line of points). Past it reading stops with an error, so that no
// input can fill the memory.
inline constexpr std::size_t kInputLimit = std::size_t{256} << 20;
inline constexpr const char* kInputLimitText = "256 MiB";

// The name standing for standard input wherever a file name may.
inline constexpr std::string_view kStandardInputName = "-";

// How messages name an input: "standard input", or the file's name made visible.
std::string InputLabel(std::string_view name);

// One input read in pieces as they arrive. Each read asks the system once, so that a
// terminal's Ctrl-D on an empty line (a read of nothing) ends the input at once.
class InputFile {
  public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens the file of that name, or takes standard input for "-"; false, with "LABEL:
    // reason" in `error`, when it cannot be opened.
    bool Open(std::string_view name, std::string& error);

    // Appends the next bytes to `text`: true with nothing appended at the end of the input;
    // false, with "LABEL: reason" in `error`, when reading fails or the input has grown past
    // kInputLimit.
    bool ReadMore(std::string& text, std::string& error);

    // For an input used as it arrives (apply's points): from now on only the `held` bytes
    // not yet used count toward kInputLimit, so that an input of any length can be read.
    void Holding(std::size_t held) { total_ = held; }

    // The size of a regular file, or 0 when it is not one or its size is unknown.
    std::size_t SizeHint() const;

    const std::string& Label() const { return label_; }

  private:
    int fd_ = -1;
    bool owned_ = false;
    std::size_t total_ = 0;
    std::string label_;
};

// The whole of one input into `text`; false, with "LABEL: reason" in `error`, otherwise.
bool ReadWholeInput(std::string_view name, std::string& text, std::string& error);

}  // namespace kestrane::cli
