#pragma once

// What made each level of the undo ring, kept beside the ring slot for slot so that
// Undo, Redo, the wrap past 50 levels and the dropping of redo levels carry it along
// without any bookkeeping of its own. Plain fixed-size data: recording a step never
// allocates.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/state.h"
#include "history/undo_ring.h"

namespace kestrane {

// The first nine in the order of Command, so that a command's kind is its index.
enum class StepKind : std::uint8_t {
    Translate,
    Scale,
    Rotate,
    ShearXY,
    ShearYZ,
    ShearXZ,
    AScale,
    ARotate,
    Matrix,
    Paste,            // a matrix text
    PasteStatements,  // statements composed as one step
    PasteFrom,        // another tool's form
    Fix,
    Clear,
    Invert,
};

// A level that sets the matrix outright rather than composing a step after it.
bool ReplacesMatrix(StepKind kind);

// Room for the longest form name, cut to fit beyond it.
inline constexpr std::size_t kFormNameSize = 24;

struct StepRecord {
    StepKind kind = StepKind::Clear;
    // The dialog's values as typed: x, y, z (Rotate's in degrees), or the axis and the
    // amount or degrees of AScale and ARotate.
    std::array<double, 4> values{};
    // The step composed (Translate, Scale, the shears, Matrix, Paste statements) or the
    // matrix set (Paste, Paste from, Fix, Clear); the identity where neither applies.
    Matrix matrix = kIdentity;
    std::array<char, kFormNameSize> form{};  // Paste from: the form's name, NUL-terminated
    // Paste and Paste from: one unit of the finest last digit of the text pasted
    // (text/printed_precision.h), 0 for none; the level's statements are written within it.
    double precision = 0;

    std::string_view formName() const;
};

// The record of a whole run, owned beside the calculator's State. records[slot] says what
// made the matrix the ring holds, or will hold, in that slot; the ring's own counters
// (UndoOff, UndoPtr, RedoMax) say which slots are levels.
struct StepHistory {
    std::array<StepRecord, kRingSlots> records{};
    // Levels pushed out of the ring by the wrap since the start.
    std::uint64_t dropped = 0;
    // The values of the open dialog's fields at OK, before OK converts degrees.
    std::array<double, 4> typed{};
};

// The record of a level (history/undo_ring.h): the one in the level's slot.
const StepRecord& RecordOfLevel(const StepHistory& h, const State& s, int level);

}  // namespace kestrane
