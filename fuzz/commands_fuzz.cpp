// Sequences of the program's operations on the core's state, as a user could make
// them: the nine commands with typed field texts, accepted or cancelled, Fix, Clear,
// Undo, Redo, Paste, Invert and Copy as statements. After every step the state must stay sound.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/command_table.h"
#include "commands/protocol.h"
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

// The matrix written as statements reads back within 1e-10 per element of its row's size
// (the largest magnitude among the row's three elements).
void CheckStatementsReadBack(const Matrix& m) {
    const StatementReading reading = ReadStatements(StatementText(m));
    Check(reading.ok());
    for (int i = 0; i < 4; ++i) {
        const double size = std::fmax(std::fabs(m[i][0]), std::fmax(std::fabs(m[i][1]), std::fabs(m[i][2])));
        for (int j = 0; j < 4; ++j) Check(std::fabs(reading.step[i][j] - m[i][j]) <= 1e-10 * size);
    }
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
    s = State{};
    SetIdentity(s);
    const auto commands = Commands();
    while (in.remaining_bytes() > 0) {
        const Matrix before = s.CurrentMatrix;
        bool changed = false;
        switch (const int op = in.ConsumeIntegralInRange(0, 15); op) {
            case 9:
                FixMatrix(s);
                changed = true;
                break;
            case 10:
                ClearMatrix(s);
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
                changed = PasteMatrixText(s, in.ConsumeRandomLengthString(200));
                break;
            case 14: {
                const auto undoOff = s.UndoOff, redoMax = s.RedoMax;
                changed = InvertMatrix(s);
                if (!changed) {
                    Check(std::memcmp(&s.CurrentMatrix, &before, sizeof before) == 0);
                    Check(s.UndoOff == undoOff && s.RedoMax == redoMax);
                }
                break;
            }
            case 15:
                CheckStatementsReadBack(s.CurrentMatrix);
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
                    AcceptCommand(s, command);
                else
                    CancelCommand(s);
                const auto undoOff = s.UndoOff, redoMax = s.RedoMax;
                const CommandResult result = FinishCommand(s, command);
                Check((result == CommandResult::Cancelled) == !ok);
                if (result != CommandResult::Composed) {
                    Check(std::memcmp(&s.CurrentMatrix, &before, sizeof before) == 0);
                    Check(s.UndoOff == undoOff && s.RedoMax == redoMax);
                }
                changed = result == CommandResult::Composed;
            }
        }
        CheckSound(s);
        if (changed) CheckUndoRestores(s, before);
    }
    return 0;
}
