// Reading statements on arbitrary bytes, directives too: a text that reads gives a finite
// affine step, and any note stands within it; one that does not gives the identity and an
// error placed within the text, with a message. The same text inside a transform block,
// or read as a scene file's piece, reads to the same step.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/composition.h"
#include "fuzz/text_lines.h"
#include "scene/statement_reader.h"

namespace {

using namespace kestrane;
using fuzz::WithinText;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameValues(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a[i][j] != b[i][j]) return false;
    return true;
}

}  // namespace

// The bounds on loops and calls lowered, so that an input reaching them costs a few
// thousand steps, not millions: the same checks stop it.
ReadOptions Bounded() {
    ReadOptions options;
    options.maxLoopIterations = 1000;
    options.maxMacroCalls = 1000;
    return options;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const StatementReading reading = ReadStatements(text, Bounded());
    if (!reading.ok()) {
        Check(WithinText(text, reading.error->line, reading.error->column));
        Check(!reading.error->message.empty());
        Check(reading.step == kIdentity);
        return 0;
    }
    if (reading.note) Check(WithinText(text, reading.note->line, reading.note->column));
    const Matrix& m = reading.step;
    Check(IsFinite(m));
    Check(m[0][3] == 0 && m[1][3] == 0 && m[2][3] == 0 && m[3][3] == 1);

    // A block composed onto the identity is the block's own step (up to the sign of zeros);
    // a byte-order mark stands only at the start of a text.
    const std::string_view inner = text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
    const StatementReading block = ReadStatements("transform {" + std::string(inner) + "\n}", Bounded());
    if (block.ok()) {
        Check(SameValues(block.step, m));
    } else {
        Check(block.error->message.find("nested deeper") != std::string::npos);
    }

    // Read as a scene file's piece, after a piece that declares nothing, the text gives the
    // same step at the same place.
    SceneSession session(Bounded());
    Check(session.Read("// a file's first line\n", 1, 1).ok());
    const StatementReading piece = session.Read(text, 1, 1);
    Check(piece.ok() && SameValues(piece.step, m));
    return 0;
}
