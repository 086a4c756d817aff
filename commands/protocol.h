#pragma once

// The half of every command that needs no window: presets, field reading, OK and
// Cancel, and the compose step. The dialogs call these; tests and the fuzzer call
// them directly.

#include <string_view>

#include "commands/dialog_table.h"
#include "commands/step_record.h"
#include "engine/state.h"

namespace kestrane {

// Degrees to radians as the dialogs convert them: (x · 3.14159265358979) / 180.
double DegreesToRadians(double degrees);

// Empties the parameter matrix, sets the elements whose fields preset "1" and raises
// the acceptance flag pass33.
void BeginCommand(State& s, const CommandSpec& command);

// The preset text of a field: "1" or "0".
const char* PresetText(const FieldSpec& field);

// A field's text changed: its element takes StoD of the whole text.
void FieldChanged(State& s, const FieldSpec& field, std::string_view text);

// Cancel, and closing the dialog: lowers the acceptance flag.
void CancelCommand(State& s);

// The acceptance flag: pass33 is exactly the double 1.
bool Accepted(const State& s);

enum class CommandResult { Cancelled, Composed, Refused };

// Each operation that changes the matrix is one undo level, and records in h, beside the
// ring, what made that level. A step that is cancelled or refused records nothing and
// leaves no trace.

// OK: notes the typed values in h, then does OK's own work before the dialog hides
// (degree conversion, column 3 of the matrix).
void AcceptCommand(State& s, StepHistory& h, const CommandSpec& command);

// After the dialog has gone: when accepted, records the undo level and composes as one
// step; a step that cannot be composed is reported as Refused.
CommandResult FinishCommand(State& s, StepHistory& h, const CommandSpec& command);

// The buttons that change the matrix as a whole.
void FixMatrix(State& s, StepHistory& h);    // Fix: snap to integer
void ClearMatrix(State& s, StepHistory& h);  // Clear: back to the identity

// Invert: the matrix becomes its inverse; false, changing nothing, when it has no finite
// inverse.
bool InvertMatrix(State& s, StepHistory& h);

// Composes a step read from statements (M := M · step); false, changing nothing, when the
// product is not finite.
bool ComposeStatementStep(State& s, StepHistory& h, const Matrix& step);

// Paste: a complete matrix text becomes the matrix; anything else is ignored and false is
// returned. The level's record keeps the precision of the text's numbers beside it.
bool PasteMatrixText(State& s, StepHistory& h, std::string_view text);

// Paste from another tool's form: m (read from the form named, its text printed to
// `precision`, 0 for none) replaces the matrix, column 3 closed to (0, 0, 0, 1); false,
// changing nothing, when m is not finite.
bool PasteFromForm(State& s, StepHistory& h, std::string_view formName, const Matrix& m, double precision = 0);

}  // namespace kestrane
