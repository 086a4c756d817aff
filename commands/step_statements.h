#pragma once

// The undo levels said as scene statements: each level on its own, and the recipe, the
// statements that compose the current matrix from the last level that set it outright.

#include <string>
#include <string_view>

#include "commands/step_record.h"
#include "engine/state.h"
#include "scene/statement_writer.h"

namespace kestrane {

// The command that made a level, as the window names it: "Translate", "Paste from" …
std::string_view CommandName(StepKind kind);

// What a level's comment says: its command, and for Paste from the form's name too
// ("Paste from numpy").
std::string LevelComment(const StepRecord& record);

// A level as statements, every number in the shortest digits that read back as the same
// double. A composing level gives its step (Translate, Scale and Rotate from the typed
// values, AScale and ARotate by the named transformations Axial_Scale_Trans and
// Axis_Rotate_Trans, the shears and Matrix as the step's matrix statement, Paste
// statements as StatementText of its step); a level that sets the matrix gives that
// matrix; Invert gives "inverse" of what came before it.
std::string LevelStatements(const StepRecord& record);

// A level as its History row says it: as LevelStatements, but a pasted matrix (Paste,
// Paste from) as its shortest statements within the precision of the text pasted.
std::string LevelRowStatements(const StepRecord& record);

// The tolerance m is written within at a level: the pasted text's precision (PrintedTolerance)
// at a level that Paste or Paste from made, else RowTolerance.
ElementTolerance LevelTolerance(const StepRecord& record, const Matrix& m);

// The current matrix as its shortest statements, as Copy as statements writes them: within
// the current level's tolerance (the default at the start).
std::string CurrentStatements(const State& s, const StepHistory& h);

// The matrix statement of m: twelve numbers in the shortest round-trip digits.
std::string MatrixStatement(const Matrix& m);

// The recipe for the current level: one statement a line, each with a `//` comment naming
// its command, from the last level up to the current one that sets the matrix (or from
// the start, itself a matrix statement once levels were dropped). Invert wraps every line
// before it in `transform { … inverse }`. Read back, it gives the current matrix.
std::string Recipe(const State& s, const StepHistory& h);

}  // namespace kestrane
