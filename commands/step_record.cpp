#include "commands/step_record.h"

#include <cstring>

namespace kestrane {

bool ReplacesMatrix(StepKind kind) {
    return kind == StepKind::Paste || kind == StepKind::PasteFrom || kind == StepKind::Fix || kind == StepKind::Clear;
}

std::string_view StepRecord::formName() const { return {form.data(), strnlen(form.data(), form.size())}; }

int LevelCount(const State& s) { return s.UndoOff + s.RedoMax; }

int SlotOfLevel(const State& s, int level) { return (s.UndoPtr + level) % kRingSlots; }

const StepRecord& RecordOfLevel(const StepHistory& h, const State& s, int level) {
    return h.records[SlotOfLevel(s, level)];
}

const Matrix& MatrixAtLevel(const State& s, int level) {
    // The current matrix is written to its slot only when it is undone.
    return level == s.UndoOff ? s.CurrentMatrix : s.UndoBuffer[SlotOfLevel(s, level)];
}

}  // namespace kestrane
