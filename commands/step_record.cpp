/*
 * Answers questions about a level's record, which sits in the same slot number as that level's
 * matrix in the ring.
 */
#include "commands/step_record.h"

#include <cstring>

namespace kestrane {

bool ReplacesMatrix(StepKind kind) {
    return kind == StepKind::Paste || kind == StepKind::PasteFrom || kind == StepKind::Fix || kind == StepKind::Clear;
}

// strnlen stops at the array's end, so no NUL is needed there.
std::string_view StepRecord::formName() const { return {form.data(), strnlen(form.data(), form.size())}; }

const StepRecord& RecordOfLevel(const StepHistory& h, const State& s, int level) {
    return h.records[SlotOfLevel(s, level)];
}

}  // namespace kestrane
