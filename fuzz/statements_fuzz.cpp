// Reading statements on arbitrary bytes: a text that reads gives a finite affine step;
// one that does not gives the identity and an error placed within the text, with a
// message. The same text inside a transform block reads to the same step.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/composition.h"
#include "scene/statement_reader.h"

namespace {

using namespace kestrane;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Whether line:column stands in the text: on one of its lines, at most one past that
// line's last byte (where a missing terminator is reported).
bool WithinText(std::string_view text, int line, int column) {
    if (line < 1 || column < 1) return false;
    std::size_t start = 0;
    for (int l = 1; l < line; ++l) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    return static_cast<std::size_t>(column) <= end - start + 1;
}

bool SameValues(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a[i][j] != b[i][j]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const StatementReading reading = ReadStatements(text);
    if (!reading.ok()) {
        Check(WithinText(text, reading.error->line, reading.error->column));
        Check(!reading.error->message.empty());
        Check(reading.step == kIdentity);
        return 0;
    }
    const Matrix& m = reading.step;
    Check(IsFinite(m));
    Check(m[0][3] == 0 && m[1][3] == 0 && m[2][3] == 0 && m[3][3] == 1);

    // A block composed onto the identity is the block's own step (up to the sign of zeros).
    const StatementReading block = ReadStatements("transform {" + std::string(text) + "\n}");
    if (block.ok()) {
        Check(SameValues(block.step, m));
    } else {
        Check(block.error->message.find("nested deeper") != std::string::npos);
    }
    return 0;
}
