#pragma once

// The precision a printed matrix carries: one unit of the finest last digit among its
// numbers. Copy cuts every element after twelve decimals and drops trailing zeros, so its
// finest digit stands for all twelve ("0.779422863405" gives 1e-12); an exporter's "%.6f"
// gives 1e-6, a console's four decimals 1e-4, and a number in exponent form counts by its
// last digit ("1.5e-7" gives 1e-8). A matrix whose finest digit is coarser than the fourth
// decimal carries none: its numbers are taken as written, as they are where they are all
// whole ("1", "0.", "2e3"). Such digits are an exact matrix typed or copied ("0.8, 0.6,
// 6.25"), not a print's cut, and a precision of 0.01 would let a pasted turn and mirror be
// copied back as statements 0.002 away from it.

#include <optional>
#include <string_view>

namespace kestrane {

// One unit of the last digit of a number as a tool prints it: blanks, an optional sign,
// digits with or without a point, an optional exponent (e or E, a sign, digits), blanks.
// "0.707107" gives 1e-6, "12" and "12." give 1, "1.5e-7" 1e-8, "2e3" 1000. Nothing for a
// text of any other shape.
std::optional<double> LastDigitUnit(std::string_view number);

// The coarsest precision a print's digits are taken to carry.
inline constexpr double kCoarsestPrinted = 1e-4;

// The finest unit among the numbers noted; none once one of them has no plain number's
// shape, or while every one is coarser than kCoarsestPrinted.
class PrintedPrecision {
  public:
    void Note(std::string_view number);
    // One unit of the finest last digit, at most kCoarsestPrinted, or 0 for none.
    double value() const;

  private:
    double finest_ = 1;
    bool shapeless_ = false;
};

// The precision of a matrix text: the whole text, past a byte-order mark and blanks, is
// `matrix <` twelve plain numbers separated by commas `>`, as Copy and other tools print
// one. 0 for any other text (statements, expressions, a matrix among other statements).
// matrix_text_statement := "matrix" "<" number ("," number){11} ">"
double MatrixTextPrecision(std::string_view text);

// The precision of the twelve elements Paste cuts from a matrix text (ReadMatrixText's
// pieces): 0 when one of them is not a plain number, or none is as fine as kCoarsestPrinted.
double PastedPrecision(std::string_view text);

}  // namespace kestrane
