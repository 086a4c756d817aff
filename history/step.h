#pragma once

#include <type_traits>

#include "engine/composition.h"
#include "engine/state.h"
#include "history/undo_ring.h"

namespace kestrane {

// What a step needs to be taken back without a trace: the matrix, the counters and
// the one slot UndoAdd writes.
struct StepSnapshot {
    Matrix current;
    Matrix slot;
    std::int16_t undoOff, undoPtr, redoMax;
};

StepSnapshot TakeSnapshot(const State& s);
void RestoreSnapshot(State& s, const StepSnapshot& snapshot);

// One change made on the user's behalf: records the undo level, then composes. When
// the composition declines (returns false) or leaves any element non-finite, the matrix
// and the whole history go back to what they were and false is returned.
// `compose` is any callable taking State& and returning bool or nothing.
template <class Compose>
bool ComposeStep(State& s, Compose&& compose) {
    const StepSnapshot before = TakeSnapshot(s);
    UndoAdd(s);
    bool composed = true;
    if constexpr (std::is_void_v<decltype(compose(s))>)
        compose(s);
    else
        composed = compose(s);
    if (composed && IsFinite(s.CurrentMatrix)) return true;
    RestoreSnapshot(s, before);
    return false;
}

}  // namespace kestrane
