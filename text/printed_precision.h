#pragma once

// The precision a printed matrix carries: one unit of the finest last digit among its
// numbers. Copy cuts every element after twelve decimals and drops trailing zeros, so its
// finest digit stands for all twelve ("0.779422863405" gives 1e-12); an exporter's "%.6f"
// gives 1e-6, a console's four decimals 1e-4, and a number in exponent form counts by its
// last digit ("1.5e-7" gives 1e-8). A matrix whose numbers are all whole ("1", "0.", "2e3")
// carries none: it is taken as exact.

#include <optional>
#include <string_view>

namespace kestrane {

// One unit of the last digit of a number as a tool prints it: blanks, an optional sign,
// digits with or without a point, an optional exponent (e or E, a sign, digits), blanks.
// "0.707107" gives 1e-6, "12" and "12." give 1, "1.5e-7" 1e-8, "2e3" 1000. Nothing for a
// text of any other shape.
std::optional<double> LastDigitUnit(std::string_view number);

// The finest unit among the numbers noted; none once one of them has no plain number's
// shape, or while every one is whole.
class PrintedPrecision {
  public:
    void Note(std::string_view number);
    // One unit of the finest last digit below 1, or 0 for none.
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
// pieces): 0 when one of them is not a plain number, or all are whole.
double PastedPrecision(std::string_view text);

}  // namespace kestrane
