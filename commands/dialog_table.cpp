/*
 * Describes the transformation dialogs as constant data and hands out the rows. Small constexpr
 * helpers build the field lists, the rows point at those lists, and a row's okAction and compose
 * tell the protocol what to do once the dialog closes. The table is indexed by Command, so row
 * order is part of its meaning, and static assertions hold the two together at compile time.
 */
#include "commands/dialog_table.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "engine/axis.h"
#include "engine/composition.h"
#include "engine/elementary.h"

namespace kestrane {

namespace {

// Indexed from 0, so field n has the name at n - 1; twelve names suffice for the largest dialog,
// the matrix.
constexpr const char* kFieldNames[] = {"Text1", "Text2", "Text3", "Text4",  "Text5",  "Text6",
                                       "Text7", "Text8", "Text9", "Text10", "Text11", "Text12"};
constexpr int kFieldWidth = 73;
constexpr int kFieldHeight = 19;

// Field n (from 1) of a coordinate column writes pass0(n-1).
constexpr FieldSpec Coordinate(int n, const char* label, int top, bool presetOne = false) {
    // Coordinate(2, "Y:", 56) is Text2, writes row 0, column 1, and stands at (24, 56).
    return {kFieldNames[n - 1], 0, n - 1, presetOne, {24, top, kFieldWidth, kFieldHeight}, label};
}

// The magnitude or angle beside the heading of the arbitrary-axis dialogs.
constexpr FieldSpec AxisValue(bool presetOne) {
    // Takes Text4 and row 0, column 3, the place just after the three axis coordinates, so the two
    // never share an element.
    return {kFieldNames[3], 0, 3, presetOne, {120, 8, kFieldWidth, kFieldHeight}, nullptr};
}

// Lays out four rows of three, leaving out the fourth column, which CloseColumn3 fills in. For i =
// 3, j = 1 the index is 10: Text11, at (88, 104). The diagonal presets of 1 fall on rows 0 to 2,
// so the last row starts as zeros.
constexpr auto MatrixFields() {
    std::array<FieldSpec, 12> fields{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            fields[3 * i + j] = {
                kFieldNames[3 * i + j], i, j, i == j, {8 + 80 * j, 32 + 24 * i, kFieldWidth, kFieldHeight}, nullptr};
    return fields;
}

// The rows below hold spans over these arrays, not copies, so the arrays must keep static storage.
constexpr FieldSpec kXyzZeroFields[] = {Coordinate(1, "X:", 32), Coordinate(2, "Y:", 56), Coordinate(3, "Z:", 80)};
constexpr FieldSpec kXyzOneFields[] = {Coordinate(1, "X:", 32, true), Coordinate(2, "Y:", 56, true),
                                       Coordinate(3, "Z:", 80, true)};
constexpr FieldSpec kShearXYFields[] = {Coordinate(1, "X:", 32), Coordinate(2, "Y:", 56)};
// The label does not give the column: here "Z:" is the second field and writes column 1, and in
// the next list "Y:" writes column 0. The compose function has to read the elements in that order.
constexpr FieldSpec kShearXZFields[] = {Coordinate(1, "X:", 32), Coordinate(2, "Z:", 56)};
constexpr FieldSpec kShearYZFields[] = {Coordinate(1, "Y:", 32), Coordinate(2, "Z:", 56)};
// The axis starts as (1, 0, 0), so it is not the zero vector before anything is typed; the
// magnitude starts at 1, the angle below at 0.
constexpr FieldSpec kAScaleFields[] = {Coordinate(1, "X:", 56, true), Coordinate(2, "Y:", 80), Coordinate(3, "Z:", 104),
                                       AxisValue(true)};
constexpr FieldSpec kARotateFields[] = {Coordinate(1, "X:", 56, true), Coordinate(2, "Y:", 80),
                                        Coordinate(3, "Z:", 104), AxisValue(false)};
constexpr auto kMatrixFields = MatrixFields();

// The size shared by OK and Cancel in every dialog but the matrix one, whose row spells out its
// wider buttons.
constexpr Rect Button(int x, int y) { return {x, y, 81, 25}; }

// The elementary transforms always compose; only the axes can be refused.
template <void (*Apply)(State&)>
bool Always(State& s) {
    Apply(s);
    return true;
}

constexpr const char* kAxisHeading = "Enter axial vector:";

// Rows follow Command, in which ShearYZ comes before ShearXZ. A new command needs its row, its
// enumerator and its StepKind at the same position. Rotate converts three angles on OK, while
// aRotate converts just the fourth element, since its first three are an axis and not angles.
constexpr CommandSpec kCommands[] = {
    {"Translate", "TranslateDialog", "Translate", "Enter distances:", nullptr, 203, 106, kXyzZeroFields,
     Button(112, 40), Button(112, 72), false, OkAction::Hide, Always<ApplyTranslate>},
    {"Scale", "ScaleDialog", "Scale", "Enter magnitudes:", nullptr, 203, 106, kXyzOneFields, Button(112, 40),
     Button(112, 72), false, OkAction::Hide, Always<ApplyScale>},
    {"Rotate", "RotateDialog", "Rotate about origin", "Enter axial degree measures:", nullptr, 201, 105, kXyzZeroFields,
     Button(112, 40), Button(112, 72), false, OkAction::AnglesToRadians, Always<ApplyRotate>},
    {"ShearXY", "ShearXYDialog", "Shear X and Y by Z", "Enter magnitudes:", nullptr, 201, 82, kShearXYFields,
     Button(112, 16), Button(112, 48), false, OkAction::Hide, Always<ApplyShearXY>},
    {"ShearYZ", "ShearYZDialog", "Shear Y and Z by X", "Enter magnitudes:", nullptr, 203, 82, kShearYZFields,
     Button(112, 16), Button(112, 48), false, OkAction::Hide, Always<ApplyShearYZ>},
    {"ShearXZ", "ShearXZDialog", "Shear X and Z by Y", "Enter magnitudes:", nullptr, 201, 81, kShearXZFields,
     Button(112, 16), Button(112, 48), false, OkAction::Hide, Always<ApplyShearXZ>},
    {"aScale", "aScaleDialog", "Arbitrary axis scale", "Enter magnitude:", kAxisHeading, 202, 129, kAScaleFields,
     Button(112, 64), Button(112, 96), false, OkAction::Hide, ApplyAxisScale},
    {"aRotate", "aRotateDialog", "Arbitrary axis rotation", "Enter rotational value:", kAxisHeading, 201, 129,
     kARotateFields, Button(112, 64), Button(112, 96), true, OkAction::AngleToRadians, ApplyAxisRotate},
    {"Matrix",
     "MatrixDialog",
     "Linear Matrix Transformation",
     "Enter the matrix values:",
     nullptr,
     249,
     170,
     kMatrixFields,
     {8, 136, 113, 25},
     {128, 136, 113, 25},
     false,
     OkAction::CloseColumn3,
     Always<ApplyMatrix>},
};

// Row k is the command Command(k): CommandOf indexes the table by it, and the protocol
// takes a command's record kind from its row.
constexpr bool RowIs(Command command, std::string_view button) {
    // Taking a string_view makes == compare the characters; two const char* would compare
    // addresses.
    return kCommands[static_cast<int>(command)].button == button;
}
// Matrix is the last enumerator, so its value plus one is the number of rows; a command added
// after it must take its place here.
static_assert(std::size(kCommands) == static_cast<std::size_t>(Command::Matrix) + 1);
// Without this check, two swapped rows would still compile, and a command would open and compose
// the other's transform.
static_assert(RowIs(Command::Translate, "Translate") && RowIs(Command::Scale, "Scale") &&
              RowIs(Command::Rotate, "Rotate") && RowIs(Command::ShearXY, "ShearXY") &&
              RowIs(Command::ShearYZ, "ShearYZ") && RowIs(Command::ShearXZ, "ShearXZ") &&
              RowIs(Command::AScale, "aScale") && RowIs(Command::ARotate, "aRotate") &&
              RowIs(Command::Matrix, "Matrix"));

}  // namespace

// FinishCommand finds a row's number by its distance from the start of this span, so pass on
// references into it, not copies of a row.
std::span<const CommandSpec> Commands() { return kCommands; }

const CommandSpec& CommandOf(Command c) { return kCommands[static_cast<int>(c)]; }

}  // namespace kestrane
