#pragma once

// The pieces every form reader shares: a cursor over the text that passes blanks, reads
// words and numbers and records the first error with its line and column, and the check
// that sixteen numbers make an affine matrix.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_error.h"
#include "engine/state.h"

namespace kestrane {

// The error `message` at byte `offset` of `text`.
TextError ErrorAt(std::string_view text, std::size_t offset, std::string message);

// The character at byte `offset` as a message names what it found there: a printable one
// in quotes ("'x'", "'é'"), a blank, a control or a hidden character (base/hidden_characters.h)
// by its code point ("U+0009"), a byte outside UTF-8 by its value ("the byte 0xFF"), or
// "the end of the text" when there is none.
std::string Found(std::string_view text, std::size_t offset);

// Reads a number as a tool prints it: an optional sign, digits with or without a point
// ("1.", "-0.", ".5"), an optional exponent ("1.0e+00", "6.123234e-17"), correctly rounded
// (std::from_chars, never the locale). A magnitude below the smallest double reads as a zero
// of its sign, as the statements read it. nullopt with the reason in `error` for anything
// else: no digits, a word, NaN, an infinity or a number beyond the double range.
std::optional<double> ReadNumberText(std::string_view token, std::string& error);

class FormScanner {
  public:
    explicit FormScanner(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    std::size_t at() const { return at_; }
    const std::optional<TextError>& error() const { return error_; }

    // Passes blanks and line breaks.
    void SkipBlanks();
    // After blanks: whether the text goes on with `word` there; if so it is passed.
    bool Take(std::string_view word);
    // After blanks: whether the next character is `c`, without passing it.
    bool Sees(char c);
    // After blanks: whether nothing but blanks is left.
    bool AtEnd();

    // After blanks: passes `word`, or fails with "expected WHAT" at the current place.
    bool Expect(std::string_view word, std::string_view what);
    // After blanks: one number, or an error at its first character.
    bool ReadNumber(double& x, std::size_t& offset);
    // Passes a name such as "float64" or "np.float64" (letters, digits, "_" and ".").
    bool ReadName(std::string_view what);

    // Records the first error only; always false, so that a reader can return it.
    bool Fail(std::size_t offset, std::string message);
    bool FailHere(std::string_view expected);

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::optional<TextError> error_;
};

// Sixteen numbers in the order a form lists them and how they map onto the row-vector
// matrix: the tool's column-vector matrix row by row (the transpose), or Kestrane's matrix
// row by row (the column-major forms and `rows`).
enum class NumberOrder { TransposeRowByRow, RowByRow };

struct SixteenNumbers {
    std::array<double, 16> values{};
    std::array<std::size_t, 16> offsets{};
};

// The precision of the twelve numbers that make the affine matrix (the fourth column's
// 0 0 0 1 left out), each cut from `text` at its offset (text/printed_precision.h).
double AffinePrecision(const SixteenNumbers& numbers, NumberOrder order, std::string_view text);

// The number that starts at `offset` of `text`, to the first byte no number has.
std::string_view NumberTextAt(std::string_view text, std::size_t offset);

// The matrix the numbers give, or the projection refusal at the element that is not the
// affine matrix's 0 or 1, named as the form lists it (`listedAsRows`: "row 4, column 2",
// else "number 8 of 16").
std::optional<Matrix> AffineMatrix(const SixteenNumbers& numbers, NumberOrder order, bool listedAsRows,
                                   std::string_view text, std::optional<TextError>& error);

}  // namespace kestrane
