// Sequences of the program's operations on the core's state, as a user could make
// them: the nine commands with typed field texts, accepted or cancelled, Fix, Clear,
// Undo, Redo, Paste, Invert and Copy as statements, each level recorded as the window
// records it. After every step the state must stay sound and the record must follow the
// ring: a level that set the matrix holds the very matrix the ring holds there, and its
// recipe reads back to it exactly.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/dialog_table.h"
#include "commands/protocol.h"
#include "commands/step_statements.h"
#include "engine/composition.h"
#include "history/undo_ring.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"

namespace {

using namespace kestrane;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckSound(const State& s) {
    Check(IsFinite(s.CurrentMatrix));
    Check(s.CurrentMatrix[0][3] == 0 && s.CurrentMatrix[1][3] == 0 && s.CurrentMatrix[2][3] == 0 &&
          s.CurrentMatrix[3][3] == 1);
    Check(s.UndoOff >= 0 && s.UndoOff <= 50 && s.RedoMax >= 0 && s.RedoMax <= 50 && s.UndoOff + s.RedoMax <= 50);
    Check(s.UndoPtr >= 0 && s.UndoPtr <= 52);
}

// An accepted change: one Undo right after it restores the matrix bit for bit.
void CheckUndoRestores(const State& after, const Matrix& before) {
    static State probe;
    probe = after;
    Check(UndoRestore(probe));
    Check(std::memcmp(&probe.CurrentMatrix, &before, sizeof before) == 0);
}

// Copy as statements reads back within 1e-10 per element of its row's size (the largest
// magnitude among the row's three elements), and at a level a paste made, within the
// precision of the text pasted besides.
void CheckStatementsReadBack(const State& s, const StepHistory& h) {
    const Matrix& m = s.CurrentMatrix;
    const StatementReading reading = ReadStatements(CurrentStatements(s, h));
    Check(reading.ok());
    const double precision = s.UndoOff > 0 ? RecordOfLevel(h, s, s.UndoOff).precision : 0;
    Check(precision >= 0 && precision < 1);
    for (int i = 0; i < 4; ++i) {
        const double size = std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
        for (int j = 0; j < 4; ++j)
            Check(std::fabs(reading.step[i][j] - m[i][j]) <= 1e-10 * size + (j < 3 ? precision : 0));
    }
}

void CheckRecordFollowsTheRing(const State& s, const StepHistory& h) {
    for (int level = 1; level <= LevelCount(s); ++level) {
        const StepRecord& record = RecordOfLevel(h, s, level);
        Check(static_cast<int>(record.kind) <= static_cast<int>(StepKind::Invert));
        if (ReplacesMatrix(record.kind))
            Check(std::memcmp(&record.matrix, &MatrixAtLevel(s, level), sizeof record.matrix) == 0);
    }
}

// At a level that set the matrix the recipe is that matrix in round-trip digits.
void CheckRecipe(const State& s, const StepHistory& h) {
    const std::string recipe = Recipe(s, h);
    if (s.UndoOff == 0 || !ReplacesMatrix(RecordOfLevel(h, s, s.UndoOff).kind)) return;
    const StatementReading reading = ReadStatements(recipe);
    Check(reading.ok());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) Check(reading.step[i][j] == s.CurrentMatrix[i][j]);
}

// Field texts: mostly numbers a user types, sometimes anything.
std::string FieldText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return std::to_string(in.ConsumeIntegralInRange(-400, 400));
        case 1:
            return std::to_string(in.ConsumeFloatingPointInRange(-1e3, 1e3));
        default:
            return in.ConsumeRandomLengthString(24);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static State s;
    static StepHistory h;
    s = State{};
    h = StepHistory{};
    SetIdentity(s);
    const auto commands = Commands();
    while (in.remaining_bytes() > 0) {
        const Matrix before = s.CurrentMatrix;
        bool changed = false;
        switch (const int op = in.ConsumeIntegralInRange(0, 15); op) {
            case 9:
                FixMatrix(s, h);
                changed = true;
                break;
            case 10:
                ClearMatrix(s, h);
                changed = true;
                break;
            case 11: {
                const auto off = s.UndoOff;
                Check(UndoRestore(s) == (off > 0));
                break;
            }
            case 12: {
                const auto redo = s.RedoMax;
                Check(RedoRestore(s) == (redo > 0));
                break;
            }
            case 13:
                changed = PasteMatrixText(s, h, in.ConsumeRandomLengthString(200));
                break;
            case 14: {
                const auto undoOff = s.UndoOff, redoMax = s.RedoMax;
                changed = InvertMatrix(s, h);
                if (!changed) {
                    Check(std::memcmp(&s.CurrentMatrix, &before, sizeof before) == 0);
                    Check(s.UndoOff == undoOff && s.RedoMax == redoMax);
                }
                break;
            }
            case 15:
                CheckStatementsReadBack(s, h);
                CheckRecipe(s, h);
                break;
            default: {
                const CommandSpec& command = commands[op];
                BeginCommand(s, command);
                for (const FieldSpec& field : command.fields) FieldChanged(s, field, PresetText(field));
                const int typed = in.ConsumeIntegralInRange(0, 4);
                for (int k = 0; k < typed; ++k)
                    FieldChanged(s,
                                 command.fields[in.ConsumeIntegralInRange<std::size_t>(0, command.fields.size() - 1)],
                                 FieldText(in));
                const bool ok = in.ConsumeBool();
                if (ok)
                    AcceptCommand(s, h, command);
                else
                    CancelCommand(s);
                const auto undoOff = s.UndoOff, redoMax = s.RedoMax;
                const CommandResult result = FinishCommand(s, h, command);
                Check((result == CommandResult::Cancelled) == !ok);
                if (result != CommandResult::Composed) {
                    Check(std::memcmp(&s.CurrentMatrix, &before, sizeof before) == 0);
                    Check(s.UndoOff == undoOff && s.RedoMax == redoMax);
                }
                changed = result == CommandResult::Composed;
            }
        }
        CheckSound(s);
        CheckRecordFollowsTheRing(s, h);
        if (changed) CheckUndoRestores(s, before);
    }
    return 0;
}
