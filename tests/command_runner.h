#pragma once

// Drives the nine commands the way a user at their dialogs does, for tests that need
// matrices the program really makes.

#include <charconv>
#include <initializer_list>
#include <random>
#include <string>

#include "engine/composition.h"
#include "history/undo_ring.h"
#include "matrix_helpers.h"
#include "commands/command_table.h"
#include "commands/protocol.h"

namespace kestrane::testing {

struct Typed {
    int field;  // index into the command's fields
    std::string text;
};

// The command presets, the fields show their preset texts, the user types some of them
// and presses OK (or Cancel).
inline CommandResult RunTyped(State& s, Command c, std::initializer_list<Typed> typed, bool ok = true) {
    const CommandSpec& command = CommandOf(c);
    BeginCommand(s, command);
    for (const FieldSpec& field : command.fields) FieldChanged(s, field, PresetText(field));
    for (const Typed& t : typed) FieldChanged(s, command.fields[t.field], t.text);
    if (ok)
        AcceptCommand(s, command);
    else
        CancelCommand(s);
    return FinishCommand(s, command);
}

// A state with a general matrix, two undo levels and one redo level.
inline State WithHistory() {
    State s;
    s.CurrentMatrix = kIdentity;
    ClearMatrix(s);
    s.CurrentMatrix = General();
    UndoAdd(s);
    s.CurrentMatrix[3][0] = 9;
    UndoRestore(s);
    return s;
}

// A field text a user might type: an integer or a number with two decimals.
inline std::string TypedNumber(std::mt19937_64& random, double low, double high) {
    const double x = std::uniform_real_distribution<double>(low, high)(random);
    char digits[32];
    const bool whole = std::uniform_int_distribution<int>(0, 1)(random) == 0;
    const auto end = whole ? std::to_chars(digits, digits + sizeof digits, static_cast<long long>(x)).ptr
                           : std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, 2).ptr;
    return {digits, end};
}

// One of the nine commands with random typed values: scales and shears kept moderate so
// that products stay well-conditioned, negative scale factors for mirrors, and Rotate
// sometimes exactly ±90 about Y (the gimbal lock of the X→Y→Z order).
inline void RunRandomCommand(State& s, std::mt19937_64& random) {
    const auto number = [&](double low, double high) { return TypedNumber(random, low, high); };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto factor = [&] {
        std::string f = number(0.5, 3);
        if (f == "0") f = "1";
        return pick(4) == 0 ? "-" + f : f;
    };
    const auto diagonal = [&] { return "1." + std::to_string(pick(90) + 10); };
    switch (pick(9)) {
        case 0:
            RunTyped(s, Command::Translate, {{0, number(-50, 50)}, {1, number(-50, 50)}, {2, number(-50, 50)}});
            break;
        case 1:
            RunTyped(s, Command::Scale, {{0, factor()}, {1, factor()}, {2, factor()}});
            break;
        case 2:
            RunTyped(s, Command::Rotate,
                     {{0, number(-180, 180)},
                      {1, pick(4) == 0 ? (pick(2) ? "90" : "-90") : number(-180, 180)},
                      {2, number(-180, 180)}});
            break;
        case 3:
            RunTyped(s, Command::ShearXY, {{0, number(-1, 1)}, {1, number(-1, 1)}});
            break;
        case 4:
            RunTyped(s, Command::ShearYZ, {{0, number(-1, 1)}, {1, number(-1, 1)}});
            break;
        case 5:
            RunTyped(s, Command::ShearXZ, {{0, number(-1, 1)}, {1, number(-1, 1)}});
            break;
        case 6:
            RunTyped(s, Command::AScale, {{0, number(-3, 3)}, {1, number(-3, 3)}, {2, number(-3, 3)}, {3, factor()}});
            break;
        case 7:
            RunTyped(s, Command::ARotate,
                     {{0, number(-3, 3)}, {1, number(-3, 3)}, {2, number(-3, 3)}, {3, number(-360, 360)}});
            break;
        default:
            // A general affine step: the identity with every element moved a little.
            RunTyped(s, Command::Matrix,
                     {{0, diagonal()},
                      {1, number(-0.5, 0.5)},
                      {4, diagonal()},
                      {5, number(-0.5, 0.5)},
                      {6, number(-0.5, 0.5)},
                      {8, diagonal()},
                      {10, number(-9, 9)}});
            break;
    }
}

}  // namespace kestrane::testing
