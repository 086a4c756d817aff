#pragma once

// The scene language's transformation statements, read into one step matrix:
//   translate V   scale V   rotate V   matrix < e00, e01, e02, e10, …, e32 >
//   transform { statements }   transform NAME   NAME   Shear_Trans(A, B, C) and the other
//   named transformations of the ray tracer's standard include file
// each composed after the ones before it (M · T). `inverse` anywhere inside a block makes
// the whole block its inverse. rotate turns by degrees about X, then Y, then Z, as the
// Rotate command does, with the double nearest π. `#declare NAME = VALUE` names a float,
// a vector or a transform for the statements after it, wherever it stands, `#local` for
// the macro call it stands in; `#include` of transforms.inc, math.inc or functions.inc
// does nothing. The directives run as the ray tracer runs them: #if, #ifdef, #ifndef,
// #elseif, #else, #switch with #case, #range and #break, #while, #for, #macro and its
// calls, #undef. Expressions: decimal numbers (read correctly rounded), floats and vectors
// of two or three components mixed as the ray tracer mixes them, comparisons, & | ! and
// ?:, .x .y .z .u .v, the ray tracer's functions, pi, clock, x, y, z, u, v, true/yes/on,
// false/no/off. Comments are // to the line's end and /* … */, nesting; LF, CR and CRLF
// end a line; a UTF-8 byte-order mark at the start is skipped. The pieces of the language
// live in scene/: vocabulary, tokens, values, functions, names, named_transforms,
// expressions, statements and directives; statement_reader.cpp holds the entry points.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_error.h"
#include "engine/state.h"

namespace kestrane {

// The deepest nesting read: of transform blocks, and, within one statement, of
// parentheses, vectors, function calls and unary operators together. Deeper text is an
// error of its own, so that no text can exhaust the stack (the deepest expression takes
// under 256 KiB of it, about 2 MiB under AddressSanitizer; with it inside a thousand
// macros called for their values, each within the last, under 2 MiB, 4 MiB).
inline constexpr int kMaxStatementNesting = 256;

// The step the statements compose (column 3 is (0, 0, 0, 1)), or the first error, in
// which case `step` is the identity. ErrorText (base/text_error.h) writes the error.
struct StatementReading {
    Matrix step = kIdentity;
    std::optional<TextError> error;
    // Where the ray tracer reads the text otherwise, for a text that reads: the first
    // matrix whose linear part has determinant 0, which it renders with its translation
    // alone. The step keeps that matrix.
    std::optional<TextError> note;

    bool ok() const { return !error.has_value(); }
};

// What one text's directives may do: the passes of all its loops together, and its macro
// calls in all (so that a macro calling itself twice cannot run for ever within the bound
// on calls within calls). Past either, the text is refused.
inline constexpr long kMaxLoopIterations = 1'000'000;
inline constexpr long kMaxMacroCalls = 1'000'000;

// What a reading depends on beyond the text.
struct ReadOptions {
    double clock = 0;  // the animation's time, the value of `clock`
    // The bounds: lowered only where a text that reaches one must cost little (the fuzz
    // targets).
    long maxLoopIterations = kMaxLoopIterations;
    long maxMacroCalls = kMaxMacroCalls;
    // Where the text starts in a larger file (a scene file's run of statements), so that
    // positions in errors are the file's.
    int firstLine = 1;
    int firstColumn = 1;
};

// Reads any text, of any length or bytes, in time linear in its length and the work its
// directives do, which their bounds keep finite.
StatementReading ReadStatements(std::string_view text);
StatementReading ReadStatements(std::string_view text, const ReadOptions& options);

namespace scene {
class Names;
}

// One scene file read piece by piece, in the file's order: each piece is read as
// statements that start at the given line and column of the file, and the names one
// piece declares stand in the pieces after it (a macro only in its own piece).
class SceneSession {
  public:
    explicit SceneSession(ReadOptions options = {});
    ~SceneSession();
    SceneSession(SceneSession&&) noexcept;
    SceneSession& operator=(SceneSession&&) noexcept;

    StatementReading Read(std::string_view piece, int firstLine, int firstColumn);

    // A name the file declares by something that is not read (an object, a loop's
    // value): a later piece that uses it fails at the use with this reason rather than as
    // unknown, until the name is declared again.
    void Unreadable(std::string_view name, std::string reason);

  private:
    ReadOptions options_;
    std::unique_ptr<scene::Names> names_;
};

}  // namespace kestrane
