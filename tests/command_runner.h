#pragma once

// Drives the nine commands the way a user at their dialogs does, for tests that need
// matrices the program really makes.

#include <charconv>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "commands/dialog_table.h"
#include "commands/protocol.h"
#include "commands/step_record.h"
#include "engine/composition.h"
#include "history/undo_ring.h"
#include "matrix_helpers.h"
#include "scene/statement_reader.h"

namespace kestrane::testing {

struct Typed {
    int field;  // index into the command's fields
    std::string text;
};

// The command presets, the fields show their preset texts, the user types some of them
// and presses OK (or Cancel); the protocol records the level in h.
inline CommandResult RunTyped(State& s, StepHistory& h, Command c, const std::vector<Typed>& typed, bool ok = true) {
    const CommandSpec& command = CommandOf(c);
    BeginCommand(s, command);
    for (const FieldSpec& field : command.fields) FieldChanged(s, field, PresetText(field));
    for (const Typed& t : typed) FieldChanged(s, command.fields[t.field], t.text);
    if (ok)
        AcceptCommand(s, h, command);
    else
        CancelCommand(s);
    return FinishCommand(s, h, command);
}

// The same where only the matrix and the ring matter: the record goes into a scratch history.
inline CommandResult RunTyped(State& s, Command c, const std::vector<Typed>& typed, bool ok = true) {
    StepHistory scratch;
    return RunTyped(s, scratch, c, typed, ok);
}

// A state with a general matrix, two undo levels and one redo level.
inline State WithHistory() {
    State s;
    StepHistory scratch;
    s.CurrentMatrix = kIdentity;
    ClearMatrix(s, scratch);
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

// A command and what the user types into its fields.
struct Typing {
    Command command;
    std::vector<Typed> typed;
};

// One of the nine commands with random typed values: scales and shears kept moderate so
// that products stay well-conditioned, negative scale factors for mirrors, and Rotate
// sometimes exactly ±90 about Y (the gimbal lock of the X→Y→Z order).
inline Typing RandomTyping(std::mt19937_64& random) {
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
            return {Command::Translate, {{0, number(-50, 50)}, {1, number(-50, 50)}, {2, number(-50, 50)}}};
        case 1:
            return {Command::Scale, {{0, factor()}, {1, factor()}, {2, factor()}}};
        case 2:
            return {Command::Rotate,
                    {{0, number(-180, 180)},
                     {1, pick(4) == 0 ? (pick(2) ? "90" : "-90") : number(-180, 180)},
                     {2, number(-180, 180)}}};
        case 3:
            return {Command::ShearXY, {{0, number(-1, 1)}, {1, number(-1, 1)}}};
        case 4:
            return {Command::ShearYZ, {{0, number(-1, 1)}, {1, number(-1, 1)}}};
        case 5:
            return {Command::ShearXZ, {{0, number(-1, 1)}, {1, number(-1, 1)}}};
        case 6:
            return {Command::AScale, {{0, number(-3, 3)}, {1, number(-3, 3)}, {2, number(-3, 3)}, {3, factor()}}};
        case 7:
            return {Command::ARotate,
                    {{0, number(-3, 3)}, {1, number(-3, 3)}, {2, number(-3, 3)}, {3, number(-360, 360)}}};
        default:
            // A general affine step: the identity with every element moved a little.
            return {Command::Matrix,
                    {{0, diagonal()},
                     {1, number(-0.5, 0.5)},
                     {4, diagonal()},
                     {5, number(-0.5, 0.5)},
                     {6, number(-0.5, 0.5)},
                     {8, diagonal()},
                     {10, number(-9, 9)}}};
    }
}

inline void RunRandomCommand(State& s, std::mt19937_64& random) {
    const Typing t = RandomTyping(random);
    RunTyped(s, t.command, t.typed);
}

// One operation of a random script over a state and its history, as the window offers
// them: a command typed and accepted (sometimes cancelled, sometimes refused), Fix,
// Clear, Invert, Paste, Paste statements, Paste from, Undo and Redo.
struct ScriptStep {
    enum Kind { Typed, Cancelled, Refused, Fix, Clear, Invert, Paste, PasteStatements, PasteFrom, Undo, Redo } kind;
    Typing typing{Command::Translate, {}};
    std::string text{};         // Paste's matrix text, Paste statements' statements
    Matrix matrix = kIdentity;  // Paste from's matrix
};

// A well-conditioned matrix, as a few decimals: diagonal in [1, 2], the rest small.
inline Matrix RandomPlainMatrix(std::mt19937_64& random) {
    std::uniform_real_distribution<double> near(-0.3, 0.3), diagonal(1, 2), shift(-10, 10);
    Matrix m = kIdentity;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = i == 3 ? shift(random) : i == j ? diagonal(random) : near(random);
    return m;
}

inline std::string PlainMatrixText(const Matrix& m) {
    std::string text = "matrix <";
    for (int k = 0; k < 12; ++k) {
        char digits[32];
        text += std::string(
            digits, std::to_chars(digits, digits + sizeof digits, m[k / 3][k % 3], std::chars_format::fixed, 3).ptr);
        text += k < 11 ? "," : ">";
    }
    return text;
}

// Without axes, no AScale or ARotate is typed.
inline ScriptStep RandomScriptStep(std::mt19937_64& random, bool axes = true) {
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto typing = [&] {
        Typing t = RandomTyping(random);
        while (!axes && (t.command == Command::AScale || t.command == Command::ARotate)) t = RandomTyping(random);
        return t;
    };
    switch (pick(16)) {
        case 0:
            return {ScriptStep::Cancelled, typing()};
        case 1:
            return {ScriptStep::Refused, {Command::Rotate, {{1, "1e308"}}}};
        case 2:
            return {ScriptStep::Fix};
        case 3:
            return {ScriptStep::Clear};
        case 4:
            return {ScriptStep::Invert};
        case 5:
            return {ScriptStep::Paste, {Command::Translate, {}}, PlainMatrixText(RandomPlainMatrix(random))};
        case 6: {
            const bool rotate = pick(2) == 0;
            std::string text = (rotate ? "rotate <" : "translate <") + TypedNumber(random, -90, 90) + ", " +
                               TypedNumber(random, -90, 90) + ", " + TypedNumber(random, -90, 90) + "> scale -1.5";
            return {ScriptStep::PasteStatements, {Command::Translate, {}}, text};
        }
        case 7:
            return {ScriptStep::PasteFrom, {Command::Translate, {}}, "numpy", RandomPlainMatrix(random)};
        case 8:
        case 9:
        case 10:
            return {ScriptStep::Undo};
        case 11:
        case 12:
            return {ScriptStep::Redo};
        default:
            return {ScriptStep::Typed, typing()};
    }
}

// Runs a step through the recording protocol and the ring; true when it made a new level.
inline bool RunScriptStep(State& s, StepHistory& h, const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Typed:
        case ScriptStep::Cancelled:
        case ScriptStep::Refused:
            return RunTyped(s, h, step.typing.command, step.typing.typed, step.kind != ScriptStep::Cancelled) ==
                   CommandResult::Composed;
        case ScriptStep::Fix:
            FixMatrix(s, h);
            return true;
        case ScriptStep::Clear:
            ClearMatrix(s, h);
            return true;
        case ScriptStep::Invert:
            return InvertMatrix(s, h);
        case ScriptStep::Paste:
            return PasteMatrixText(s, h, step.text);
        case ScriptStep::PasteStatements:
            return ComposeStatementStep(s, h, ReadStatements(step.text).step);
        case ScriptStep::PasteFrom:
            return PasteFromForm(s, h, step.text, step.matrix);
        case ScriptStep::Undo:
            UndoRestore(s);
            return false;
        case ScriptStep::Redo:
            RedoRestore(s);
            return false;
    }
    return false;
}

}  // namespace kestrane::testing
