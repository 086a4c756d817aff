#pragma once

#include <string_view>

namespace kestrane {

// Reads any text as a number, byte by byte, never rejecting it: digits are gathered
// wherever they stand, the last "." is the decimal point, the last "e" or "E" the
// exponent marker, and every "-" before the first digit flips the sign. A text
// without digits reads as 0. Never NaN; beyond the double range the result is the
// infinity or the zero of its sign.
double StoD(std::string_view BString);

}  // namespace kestrane
