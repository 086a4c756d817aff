/*
 * Turns a clock field's text into a double, or nothing when ReadDecimal refuses it.
 */
#include "text/clock_text.h"

#include "base/decimal.h"

namespace kestrane {

std::optional<double> ReadClock(std::string_view text) {
    const DecimalReading clock = ReadDecimal(text, {.plus = true, .blanks = true});
    if (!clock.ok()) return std::nullopt;
    return clock.value;
}

}  // namespace kestrane
