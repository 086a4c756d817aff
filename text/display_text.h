#pragma once

#include <cstdint>
#include <string>

namespace kestrane {

// The one form in which numbers are shown: a blank or "-" in the sign position, then
// integers below 10^15 as their digits, other values with up to 15 significant digits
// (exponent form below 1e-5 and from 1e15 on). Never depends on the locale.
std::string DisplayText(double value);

// Every digit a double holds: 17 significant digits, for a tooltip beside the shown text.
std::string FullPrecisionText(double value);

// The shortest decimal that reads back as the same double (std::from_chars, correctly
// rounded), "." always, exponent form where it is shorter ("1e+20"); -0 is written "0".
std::string ShortestText(double value);

// The digits of a counter: DisplayText(n) without its sign position, at most two characters.
std::string CounterText(std::int16_t n);

}  // namespace kestrane
