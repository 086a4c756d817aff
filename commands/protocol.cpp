#include "commands/protocol.h"

#include <bit>
#include <cstdint>

#include "engine/composition.h"
#include "engine/invert.h"
#include "history/step.h"
#include "text/matrix_text.h"
#include "text/stod.h"

namespace kestrane {

namespace {

// Slightly below pi, as the dialogs have always converted: bits 0x400921FB54442D11.
constexpr double kDialogPi = 3.14159265358979;

}  // namespace

double DegreesToRadians(double degrees) { return (degrees * kDialogPi) / 180; }

void BeginCommand(State& s, const CommandSpec& command) {
    clearpass(s);
    for (const FieldSpec& field : command.fields)
        if (field.presetOne) pass(s, field.row, field.column) = 1;
    s.pass33 = 1;
}

const char* PresetText(const FieldSpec& field) { return field.presetOne ? "1" : "0"; }

void FieldChanged(State& s, const FieldSpec& field, std::string_view text) {
    pass(s, field.row, field.column) = StoD(text);
}

void AcceptCommand(State& s, const CommandSpec& command) {
    switch (command.okAction) {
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
            s.pass03 = 0;
            s.pass13 = 0;
            s.pass23 = 0;
            s.pass33 = 1;
            break;
    }
}

void CancelCommand(State& s) { s.pass33 = 0; }

bool Accepted(const State& s) { return std::bit_cast<std::uint64_t>(s.pass33) == std::bit_cast<std::uint64_t>(1.0); }

CommandResult FinishCommand(State& s, const CommandSpec& command) {
    if (!Accepted(s)) return CommandResult::Cancelled;
    return ComposeStep(s, command.compose) ? CommandResult::Composed : CommandResult::Refused;
}

void FixMatrix(State& s) { ComposeStep(s, SnapToInteger); }

void ClearMatrix(State& s) { ComposeStep(s, SetIdentity); }

bool InvertMatrix(State& s) { return ComposeStep(s, Invert); }

bool ComposeStatementStep(State& s, const Matrix& step) {
    return ComposeStep(s, [&](State& st) {
        st.StepMatrix = step;
        MatrixMultiply(st);
    });
}

bool PasteMatrixText(State& s, std::string_view text) {
    const auto elements = ReadMatrixText(text);
    if (!elements) return false;
    return ComposeStep(s, [&](State& st) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j) st.CurrentMatrix[i][j] = (*elements)[3 * i + j];
            st.CurrentMatrix[i][3] = i == 3 ? 1.0 : 0.0;
        }
    });
}

bool PasteFromForm(State& s, std::string_view /*formName*/, const Matrix& m) {
    return ComposeStep(s, [&](State& st) { st.CurrentMatrix = m; });
}

}  // namespace kestrane
