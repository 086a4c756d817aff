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

// Levels 1 … UndoOff + RedoMax are the steps the ring holds, oldest first; level 0 is the
// start (the identity, or what the dropped levels left); UndoOff is the current level.
int LevelCount(const State& s);
// The ring's slot of a level.
int SlotOfLevel(const State& s, int level);
// The matrix the ring holds at a level, 0 … LevelCount.
const Matrix& MatrixAtLevel(const State& s, int level);

}  // namespace kestrane
