// StoD on arbitrary bytes: never NaN, and finite for a text within the limits (no
// exponent marker and at most 308 digits).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/stod.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = kestrane::StoD(text);
    if (std::isnan(value)) std::abort();
    std::size_t digits = 0;
    bool marker = false;
    for (char c : text) {
        digits += c >= '0' && c <= '9';
        marker |= c == 'e' || c == 'E';
    }
    if (!marker && digits <= 308 && !std::isfinite(value)) std::abort();
    // A character that is neither digit, point, marker nor minus is skipped.
    if (size < 4096) {
        std::string padded(text);
        padded.insert(padded.size() / 2, "x");
        if (std::bit_cast<std::uint64_t>(kestrane::StoD(padded)) != std::bit_cast<std::uint64_t>(value)) std::abort();
    }
    return 0;
}
