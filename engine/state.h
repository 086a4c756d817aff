#pragma once

#include <array>
#include <cstdint>

namespace kestrane {

// Element (i, j) is row i, column j. Points are row vectors, (x, y, z, 1) · M:
// rows 0 to 2 hold the linear part, row 3 the translation, column 3 is (0, 0, 0, 1).
using Matrix = std::array<std::array<double, 4>, 4>;

// Slots of the undo ring; one more slot is declared than the ring uses.
inline constexpr int kRingSlots = 53;
inline constexpr int kUndoBufferSlots = 54;
inline constexpr std::int16_t kMaxLevels = 50;

inline constexpr Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The matrices, the parameter matrix and the undo ring, owned by the main window for the
// whole run; beside it the window keeps the record of what made each undo level
// (StepHistory, commands/step_record.h).
struct State {
    Matrix CurrentMatrix{};
    Matrix StepMatrix{};
    Matrix ProductMatrix{};
    std::array<Matrix, kUndoBufferSlots> UndoBuffer{};

    // The parameter matrix: passij is element (i, j) of the step ApplyMatrix composes.
    // pass33 doubles as the dialogs' acceptance flag.
    double pass00 = 0, pass01 = 0, pass02 = 0, pass03 = 0;
    double pass10 = 0, pass11 = 0, pass12 = 0, pass13 = 0;
    double pass20 = 0, pass21 = 0, pass22 = 0, pass23 = 0;
    double pass30 = 0, pass31 = 0, pass32 = 0, pass33 = 0;

    double tvar = 0;  // SnapToInteger's distance to the nearest integer

    std::int16_t UndoOff = 0;  // undo levels held
    std::int16_t UndoPtr = 0;  // slot of the oldest undo level
    std::int16_t RedoMax = 0;  // redo levels held
};

// The parameter element (i, j) of the state, by index.
double& pass(State& s, int i, int j);
double pass(const State& s, int i, int j);

}  // namespace kestrane
