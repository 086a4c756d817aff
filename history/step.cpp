/*
 * Copies out and puts back what one UndoAdd changes.
 */
#include "history/step.h"

namespace kestrane {

StepSnapshot TakeSnapshot(const State& s) {
    return {s.CurrentMatrix, s.UndoBuffer[NextUndoSlot(s)], s.UndoOff, s.UndoPtr, s.RedoMax};
}

void RestoreSnapshot(State& s, const StepSnapshot& snapshot) {
    s.CurrentMatrix = snapshot.current;
    s.UndoOff = snapshot.undoOff;
    s.UndoPtr = snapshot.undoPtr;
    s.RedoMax = snapshot.redoMax;
    // The counters go back first, since NextUndoSlot works out the slot from them.
    s.UndoBuffer[NextUndoSlot(s)] = snapshot.slot;
}

}  // namespace kestrane
