// tween between two arbitrary texts, each read as statements: the first byte picks a
// screw and a clock range, the two texts stand on either side of the first NUL. A text the
// writer gives must read at both clocks to within its share of each end's rows; a refusal
// must say why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/composition.h"
#include "scene/statement_reader.h"
#include "scene/tween_writer.h"

namespace {

using namespace kestrane;

constexpr TweenOptions kRanges[] = {{false, 0, 1}, {false, 0, 2}, {false, 0.5, 1.5}, {false, -3, 1e-3}};

bool Holds(const std::string& text, double clock, const Matrix& end) {
    ReadOptions options;
    options.clock = clock;
    const StatementReading reading = ReadStatements(text, options);
    if (!reading.ok()) return false;
    for (int i = 0; i < 4; ++i) {
        const double size = std::fmax(std::fabs(end[i][0]), std::fmax(std::fabs(end[i][1]), std::fabs(end[i][2])));
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(reading.step[i][j] - end[i][j]) <= kTweenRowShare * size)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = input.find('\0');
    if (split == std::string_view::npos) return 0;
    const StatementReading from = ReadStatements(input.substr(0, split));
    const StatementReading to = ReadStatements(input.substr(split + 1));
    if (!from.ok() || !to.ok()) return 0;
    TweenOptions options = kRanges[data[0] % 4];
    options.screw = (data[0] & 0x4) != 0;
    const TweenWriting w = TweenStatements(ComposeOntoIdentity(from.step), ComposeOntoIdentity(to.step), options);
    if (!w.ok()) {
        if (w.refusal.empty() || !w.text.empty()) std::abort();
        return 0;
    }
    if (!Holds(w.text, options.clockFrom, ComposeOntoIdentity(from.step)) ||
        !Holds(w.text, options.clockTo, ComposeOntoIdentity(to.step)))
        std::abort();
    return 0;
}
