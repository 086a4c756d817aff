#include "history/undo_ring.h"

namespace kestrane {

namespace {

int Slot(int sum) { return sum % kRingSlots; }

}  // namespace

int NextUndoSlot(const State& s) { return Slot(s.UndoPtr + s.UndoOff); }

void UndoAdd(State& s) {
    const int slot = NextUndoSlot(s);
    s.RedoMax = 0;
    s.UndoBuffer[slot] = s.CurrentMatrix;
    if (s.UndoOff == kMaxLevels)
        s.UndoPtr = static_cast<std::int16_t>(Slot(s.UndoPtr + 1));
    else
        ++s.UndoOff;
}

bool UndoRestore(State& s) {
    if (s.UndoOff <= 0) return false;
    // Adding 52 instead of subtracting 1 keeps the sum non-negative.
    const int restored = Slot(s.UndoPtr + s.UndoOff + kRingSlots - 1);
    const int current = NextUndoSlot(s);
    s.UndoBuffer[current] = s.CurrentMatrix;
    s.CurrentMatrix = s.UndoBuffer[restored];
    ++s.RedoMax;
    --s.UndoOff;
    return true;
}

bool RedoRestore(State& s) {
    if (s.RedoMax <= 0) return false;
    // The current matrix already stands at position UndoOff; no need to save it.
    s.CurrentMatrix = s.UndoBuffer[Slot(s.UndoPtr + s.UndoOff + 1)];
    --s.RedoMax;
    ++s.UndoOff;
    return true;
}

int LevelCount(const State& s) { return s.UndoOff + s.RedoMax; }

int SlotOfLevel(const State& s, int level) { return Slot(s.UndoPtr + level); }

const Matrix& MatrixAtLevel(const State& s, int level) {
    // The current matrix is written to its slot only when it is undone.
    return level == s.UndoOff ? s.CurrentMatrix : s.UndoBuffer[SlotOfLevel(s, level)];
}

}  // namespace kestrane
