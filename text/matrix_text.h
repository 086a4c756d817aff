#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state.h"

namespace kestrane {

// The twelve shown elements in row-major order: rows 0 to 3, columns 0 to 2.
using MatrixElements = std::array<double, 12>;

// One element as the matrix text writes it: the sign position, then the magnitude cut
// off (not rounded) after twelve decimals with trailing zeros and a bare point left out.
// Magnitudes of 10^15 and more are written in the shortest exponent form from which a
// correctly rounded reader (std::from_chars) gets the same double back. ReadMatrixText
// reads with StoD, whose place values come from repeated multiplications; it may land
// some units in the last place away (1.5e+300 reads back one unit above; up to 14 seen over
// random magnitudes), so a Paste of a copied large element is close, not exact. Below
// 10^15 StoD may likewise fall just below the decimal written, and the cut then writes
// the twelfth decimal one lower: -256.233 pasted copies as -256.232999999999.
std::string ElementText(double x);

// "matrix <" the twelve element texts joined by "," and ">".
std::string MatrixText(const Matrix& m);

// Copy's shape, "matrix <" twelve elements joined by "," and ">", each element a sign
// position ("-" or a blank) and the shortest digits of its magnitude, in exponent form
// where that is shorter ("1e+20"). A statement reader reads it to the same doubles bit
// for bit, -0 included.
std::string ExactMatrixText(const Matrix& m);

// Reads a matrix text: "matrix" at the very start, then the first "<", eleven elements
// each ended by ",", a twelfth ended by ">", anything after it. Each element is read
// with StoD. Nothing is returned for a text of another shape or with an element that
// is not finite.
std::optional<MatrixElements> ReadMatrixText(std::string_view text);

}  // namespace kestrane
