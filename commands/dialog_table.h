#pragma once

// The nine transformation commands, one row each: what the dialog looks like, which
// parameter element each field writes and its preset, what OK does and what is composed.
// Plain data, no window toolkit, so that the protocol can run without a window.

#include <span>

#include "engine/state.h"

namespace kestrane {

struct Rect {
    int x, y, width, height;
};

struct FieldSpec {
    const char* name;  // objectName, "Text1" …
    int row, column;   // the parameter element the field writes
    bool presetOne;    // preset text "1" (and element 1) rather than "0"
    Rect place;
    const char* label;  // the one-letter label on the field's line, or nullptr
};

enum class OkAction {
    Hide,             // nothing but hide
    AnglesToRadians,  // pass00, pass01, pass02 from degrees
    AngleToRadians,   // pass03 from degrees
    CloseColumn3,     // pass03, pass13, pass23 := 0 and pass33 := 1
};

struct CommandSpec {
    const char* button;      // the main window's button, "Translate" …
    const char* dialogName;  // "TranslateDialog" …
    const char* caption;
    const char* heading;
    const char* subheading;  // "Enter axial vector:" at (8, 32), or nullptr
    int width, height;       // client area
    std::span<const FieldSpec> fields;
    Rect ok, cancel;
    bool fieldsFirst;  // tab order: fields, OK, Cancel instead of OK, Cancel, fields
    OkAction okAction;
    bool (*compose)(State&);  // false when the step cannot be composed
};

enum class Command { Translate, Scale, Rotate, ShearXY, ShearYZ, ShearXZ, AScale, ARotate, Matrix };

std::span<const CommandSpec> Commands();
const CommandSpec& CommandOf(Command c);

}  // namespace kestrane
