/*
 * Carries a dialog command from opening to composed step, and runs the operations that need no
 * dialog. A dialog goes through BeginCommand, FieldChanged for edits, then AcceptCommand or
 * CancelCommand, and at last FinishCommand; the pass elements of State hold its parameters
 * throughout, with pass33 doubling as the mark of acceptance. FinishCommand and the direct
 * operations meet in RecordedStep, which keeps the undo levels and the step records in line.
 */
#include "commands/protocol.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/composition.h"
#include "engine/invert.h"
#include "history/step.h"
#include "text/matrix_text.h"
#include "text/printed_precision.h"
#include "text/stod.h"

namespace kestrane {

namespace {

// FinishCommand takes a command's record kind from its row in the table: the rows (see
// dialog_table.cpp), Command and the first nine kinds stand in one order.
constexpr bool SameOrder(Command command, StepKind kind) { return static_cast<int>(command) == static_cast<int>(kind); }
static_assert(SameOrder(Command::Translate, StepKind::Translate) && SameOrder(Command::Scale, StepKind::Scale) &&
              SameOrder(Command::Rotate, StepKind::Rotate) && SameOrder(Command::ShearXY, StepKind::ShearXY) &&
              SameOrder(Command::ShearYZ, StepKind::ShearYZ) && SameOrder(Command::ShearXZ, StepKind::ShearXZ) &&
              SameOrder(Command::AScale, StepKind::AScale) && SameOrder(Command::ARotate, StepKind::ARotate) &&
              SameOrder(Command::Matrix, StepKind::Matrix));

// Slightly below pi, as the dialogs have always converted: bits 0x400921FB54442D11.
constexpr double kDialogPi = 3.14159265358979;

// The step's own matrix, where the command has one, once it is composed.
void CompleteRecord(StepRecord& record, const State& after) {
    // Must run after composing, since it copies matrices the step has just left in the state.
    switch (record.kind) {
        case StepKind::Translate:
        case StepKind::Scale:
        case StepKind::ShearXY:
        case StepKind::ShearYZ:
        case StepKind::ShearXZ:
        case StepKind::Matrix:
        case StepKind::PasteStatements:
            // Each composes one factor, and StepMatrix is that factor.
            record.matrix = after.StepMatrix;
            break;
        case StepKind::Paste:
        case StepKind::PasteFrom:
        case StepKind::Fix:
        case StepKind::Clear:
            // These set or adjust the current matrix itself, so the record keeps the result.
            record.matrix = after.CurrentMatrix;
            break;
        case StepKind::Rotate:
        case StepKind::AScale:
        case StepKind::ARotate:
        case StepKind::Invert:
            // The identity here does not mean that the step changed nothing: a reader of the
            // record has to go by its kind.
            record.matrix = kIdentity;
            break;
    }
}

// Every recording operation goes through here: the step is composed as one undo level,
// and only when it is kept does its record go into the slot of the level it made.
template <class Compose>
bool RecordedStep(State& s, StepHistory& h, StepRecord record, Compose&& compose) {
    // Read before ComposeStep, which moves UndoOff. At kMaxLevels a new level costs the oldest
    // one, and `dropped` counts that, though not when the step is refused.
    const bool wraps = s.UndoOff == kMaxLevels;
    if (!ComposeStep(s, compose)) return false;
    if (wraps) ++h.dropped;
    CompleteRecord(record, s);
    // UndoOff now names the new level, so its slot can be worked out only here; earlier, the
    // record would overwrite that of the level before.
    h.records[SlotOfLevel(s, s.UndoOff)] = record;
    return true;
}

StepRecord RecordOf(StepKind kind) {
    StepRecord record;
    record.kind = kind;
    return record;
}

// Ignores the fourth column of `m` and writes 0, 0, 0, 1 there, so the current matrix stays affine
// whatever was pasted.
void SetMatrixClosed(State& s, const Matrix& m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) s.CurrentMatrix[i][j] = m[i][j];
        s.CurrentMatrix[i][3] = i == 3 ? 1.0 : 0.0;
    }
}

// OK's own work before the dialog hides.
void RunOkAction(State& s, OkAction action) {
    switch (action) {
        case OkAction::Hide:
            break;
        case OkAction::AnglesToRadians:
            s.pass00 = DegreesToRadians(s.pass00);
            s.pass01 = DegreesToRadians(s.pass01);
            s.pass02 = DegreesToRadians(s.pass02);
            break;
        case OkAction::AngleToRadians:
            s.pass03 = DegreesToRadians(s.pass03);
            break;
        case OkAction::CloseColumn3:
            // The dialog has no fields for this column. Setting pass33 to 1 also agrees with the
            // mark that Accepted looks for.
            s.pass03 = 0;
            s.pass13 = 0;
            s.pass23 = 0;
            s.pass33 = 1;
            break;
    }
}

}  // namespace

// Multiplies before dividing; the other order can round differently in the last bits. 90 gives
// about 1.570796326794895.
double DegreesToRadians(double degrees) { return (degrees * kDialogPi) / 180; }

// Has to come before any FieldChanged: it clears what the last command left, then sets the
// presets. pass33 starts at 1, so a dialog counts as accepted unless CancelCommand zeroes it.
void BeginCommand(State& s, const CommandSpec& command) {
    clearpass(s);
    for (const FieldSpec& field : command.fields)
        if (field.presetOne) pass(s, field.row, field.column) = 1;
    s.pass33 = 1;
}

// Has to agree with the elements BeginCommand sets, because a field the user never edits is
// composed from its element, not from its text.
const char* PresetText(const FieldSpec& field) { return field.presetOne ? "1" : "0"; }

void FieldChanged(State& s, const FieldSpec& field, std::string_view text) {
    pass(s, field.row, field.column) = StoD(text);
}

void CancelCommand(State& s) { s.pass33 = 0; }

// Compares bits, so nothing but the exact pattern of 1.0 counts as accepted.
bool Accepted(const State& s) { return std::bit_cast<std::uint64_t>(s.pass33) == std::bit_cast<std::uint64_t>(1.0); }

// The values are saved before RunOkAction converts them, so a rotation's record shows the 90 that
// was typed and not its radians. Resetting `typed` first keeps the matrix dialog's twelve values
// from trailing behind a shear's two.
void AcceptCommand(State& s, StepHistory& h, const CommandSpec& command) {
    h.typed = {};
    const std::size_t n = std::min(command.fields.size(), h.typed.size());
    for (std::size_t k = 0; k < n; ++k) h.typed[k] = pass(s, command.fields[k].row, command.fields[k].column);
    RunOkAction(s, command.okAction);
}

// Call it after AcceptCommand, which fills h.typed. A cancelled command returns before any undo
// level or record is made.
CommandResult FinishCommand(State& s, StepHistory& h, const CommandSpec& command) {
    if (!Accepted(s)) return CommandResult::Cancelled;
    StepRecord record = RecordOf(static_cast<StepKind>(&command - Commands().data()));
    // The distance from the table's start is the row number, and that is the kind: Rotate is row 2
    // and StepKind::Rotate. `command` must therefore be a row of Commands() itself.
    record.values = h.typed;
    return RecordedStep(s, h, record, command.compose) ? CommandResult::Composed : CommandResult::Refused;
}

void FixMatrix(State& s, StepHistory& h) { RecordedStep(s, h, RecordOf(StepKind::Fix), SnapToInteger); }

void ClearMatrix(State& s, StepHistory& h) { RecordedStep(s, h, RecordOf(StepKind::Clear), SetIdentity); }

bool InvertMatrix(State& s, StepHistory& h) { return RecordedStep(s, h, RecordOf(StepKind::Invert), Invert); }

// The factor goes into StepMatrix before the multiplication, and CompleteRecord later copies it
// from there into the record.
bool ComposeStatementStep(State& s, StepHistory& h, const Matrix& step) {
    return RecordedStep(s, h, RecordOf(StepKind::PasteStatements), [&](State& st) {
        st.StepMatrix = step;
        MatrixMultiply(st);
    });
}

// The text is read before the step begins, so one that cannot be read makes no undo level.
// Elements run row by row, three to a row: the one at index 10 lands in m[3][1].
bool PasteMatrixText(State& s, StepHistory& h, std::string_view text) {
    const auto elements = ReadMatrixText(text);
    if (!elements) return false;
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (*elements)[3 * i + j];
    StepRecord record = RecordOf(StepKind::Paste);
    record.precision = PastedPrecision(text);
    return RecordedStep(s, h, record, [&](State& st) { SetMatrixClosed(st, m); });
}

bool PasteFromForm(State& s, StepHistory& h, std::string_view formName, const Matrix& m, double precision) {
    StepRecord record = RecordOf(StepKind::PasteFrom);
    record.precision = precision;
    // A longer form name is cut so that the last place of record.form is never written.
    const std::size_t n = std::min(formName.size(), record.form.size() - 1);
    std::copy_n(formName.data(), n, record.form.data());
    return RecordedStep(s, h, record, [&](State& st) { SetMatrixClosed(st, m); });
}

}  // namespace kestrane
