// Scanning arbitrary bytes as a scene file: each run stands in the file, at the line and
// column of its first byte; the runs reached at the top level come in the file's order,
// each after the one before without overlapping it (a loop's passes and a macro's calls
// list theirs again, with how they were reached); a run that reads gives a finite affine
// matrix and its statements, one that does not gives a reason. A byte-order mark in front
// changes no record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/composition.h"
#include "scene/scan.h"

namespace {

using namespace kestrane;

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Seen {
    std::size_t offset;
    int line, column;
    std::size_t size;
    bool ok;
    std::string statements;
    std::string reached;
};

// Line and column of a byte, LF, CR and CRLF each ending a line, a leading byte-order
// mark counting no column.
void PositionOf(std::string_view text, std::size_t offset, int& line, int& column) {
    std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    line = 1;
    for (std::size_t k = start; k < offset; ++k) {
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))) {
            ++line;
            start = k + 1;
        }
    }
    column = static_cast<int>(offset - start + 1);
}

std::vector<Seen> Scan(std::string_view text) {
    std::vector<Seen> seen;
    std::size_t after = 0;  // the end of the run before at the top level
    // The bounds on loops and calls lowered, so that an input reaching them costs little:
    // each pass may list runs, each written as its shortest statements (at 100 passes the
    // target ran about 200 inputs a second a worker under the sanitizers).
    ReadOptions options;
    options.maxLoopIterations = 16;
    options.maxMacroCalls = 16;
    ScanScene(text, options, [&](const ScanRecord& record) {
        Check(record.text.data() >= text.data() &&
              record.text.data() + record.text.size() <= text.data() + text.size());
        const auto offset = static_cast<std::size_t>(record.text.data() - text.data());
        Check(!record.text.empty());
        if (record.reached.empty()) {
            Check(offset >= after);
            after = offset + record.text.size();
        }
        int line = 0, column = 0;
        PositionOf(text, offset, line, column);
        Check(record.line == line && record.column == column);
        if (record.ok()) {
            const Matrix& m = *record.matrix;
            Check(IsFinite(m));
            Check(m[0][3] == 0 && m[1][3] == 0 && m[2][3] == 0 && m[3][3] == 1);
            Check(!record.statements.empty() && !record.error);
        } else {
            Check(record.error && !record.error->message.empty() && record.error->line >= 1 &&
                  record.error->column >= 1);
        }
        Check(!record.note || record.ok());
        seen.push_back(
            {offset, record.line, record.column, record.text.size(), record.ok(), record.statements, record.reached});
    });
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Seen> plain = Scan(text);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return 0;
    const std::vector<Seen> marked = Scan("\xEF\xBB\xBF" + text);
    Check(marked.size() == plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
        Check(marked[k].offset == plain[k].offset + 3 && marked[k].size == plain[k].size);
        Check(marked[k].line == plain[k].line && marked[k].column == plain[k].column);
        Check(marked[k].ok == plain[k].ok && marked[k].statements == plain[k].statements);
        Check(marked[k].reached == plain[k].reached);
    }
    return 0;
}
