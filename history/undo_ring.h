#pragma once

#include "engine/state.h"

namespace kestrane {

// Saves CurrentMatrix as a new undo level and drops the redo levels; the 51st level
// pushes out the oldest.
void UndoAdd(State& s);

// The slot the next UndoAdd writes: position UndoOff of the ring.
int NextUndoSlot(const State& s);

// The restoring halves of Undo and Redo. Each returns false, changing nothing, when
// there is no level to restore.
bool UndoRestore(State& s);
bool RedoRestore(State& s);

}  // namespace kestrane
