/*
 * Turns undo levels into scene statement text, one level at a time or as a whole recipe. A level's
 * own text comes from its record alone, while the state supplies the current level number and the
 * matrices. The recipe walks back to the last level that replaced the matrix, then forward again,
 * reusing the per-level text. State and history are only read.
 */
#include "commands/step_statements.h"

#include <vector>

#include "scene/statement_writer.h"
#include "text/display_text.h"

namespace kestrane {

namespace {

std::string Vector(double x, double y, double z) {
    // Appended piece by piece: GCC 12 at -O3 warns -Wrestrict on '"<" + std::string'.
    std::string text = "<";
    text += ShortestText(x);
    text += ", ";
    text += ShortestText(y);
    text += ", ";
    text += ShortestText(z);
    text += ">";
    return text;
}

}  // namespace

std::string LevelComment(const StepRecord& record) {
    std::string comment(CommandName(record.kind));
    if (record.kind == StepKind::PasteFrom && !record.formName().empty()) {
        comment += ' ';
        comment += record.formName();
    }
    return comment;
}

std::string_view CommandName(StepKind kind) {
    // Indexed by the kind's numeric value, so the names must stay in the order of StepKind.
    static constexpr std::string_view kNames[] = {
        "Translate", "Scale", "Rotate",           "Shear XY",   "Shear YZ", "Shear XZ", "AScale", "ARotate",
        "Matrix",    "Paste", "Paste statements", "Paste from", "Fix",      "Clear",    "Invert",
    };
    return kNames[static_cast<int>(kind)];
}

std::string MatrixStatement(const Matrix& m) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // i + j is 0 only for the first element, the one without a comma before it.
            if (i + j > 0) text += ", ";
            text += ShortestText(m[i][j]);
        }
    return text + ">";
}

std::string LevelStatements(const StepRecord& r) {
    const auto& v = r.values;
    switch (r.kind) {
        case StepKind::Translate:
            return "translate " + Vector(v[0], v[1], v[2]);
        case StepKind::Scale:
            return "scale " + Vector(v[0], v[1], v[2]);
        case StepKind::Rotate:
            return "rotate " + Vector(v[0], v[1], v[2]);
        case StepKind::AScale:
            return "Axial_Scale_Trans(" + Vector(v[0], v[1], v[2]) + ", " + ShortestText(v[3]) + ")";
        case StepKind::ARotate:
            return "Axis_Rotate_Trans(" + Vector(v[0], v[1], v[2]) + ", " + ShortestText(v[3]) + ")";
        case StepKind::PasteStatements:
            return StatementText(r.matrix);
        case StepKind::Invert:
            return "inverse";
        case StepKind::ShearXY:
        case StepKind::ShearYZ:
        case StepKind::ShearXZ:
        case StepKind::Matrix:
        case StepKind::Paste:
        case StepKind::PasteFrom:
        case StepKind::Fix:
        case StepKind::Clear:
            break;
    }
    return MatrixStatement(r.matrix);
}

ElementTolerance LevelTolerance(const StepRecord& record, const Matrix& m) {
    const bool pasted = record.kind == StepKind::Paste || record.kind == StepKind::PasteFrom;
    // A pasted level with precision 0 falls back to RowTolerance.
    return pasted && record.precision > 0 ? PrintedTolerance(m, record.precision) : RowTolerance(m);
}

std::string LevelRowStatements(const StepRecord& record) {
    if (record.kind == StepKind::Paste || record.kind == StepKind::PasteFrom)
        return StatementText(record.matrix, LevelTolerance(record, record.matrix));
    return LevelStatements(record);
}

std::string CurrentStatements(const State& s, const StepHistory& h) {
    // Below level 1 no step made the matrix, so no record is consulted.
    if (s.UndoOff < 1) return StatementText(s.CurrentMatrix);
    return StatementText(s.CurrentMatrix, LevelTolerance(RecordOfLevel(h, s, s.UndoOff), s.CurrentMatrix));
}

std::string Recipe(const State& s, const StepHistory& h) {
    // Ends at 0 when no level up to the current one replaces the matrix.
    int first = s.UndoOff;
    while (first >= 1 && !ReplacesMatrix(RecordOfLevel(h, s, first).kind)) --first;
    std::vector<std::string> lines;
    if (first < 1) {
        // No level set the matrix: the recipe starts from the start, the identity unless
        // levels were dropped.
        first = 1;
        if (h.dropped > 0)
            lines.push_back(MatrixStatement(MatrixAtLevel(s, 0)) + " // the start, after " + std::to_string(h.dropped) +
                            " older levels dropped");
    }
    // Paste, Translate, Invert, Scale: the first two give two lines, Invert turns them into five
    // (opening, two indented, inverse, closing), and Scale adds a sixth after the block.
    for (int level = first; level <= s.UndoOff; ++level) {
        const StepRecord& r = RecordOfLevel(h, s, level);
        if (r.kind != StepKind::Invert) {
            lines.push_back(LevelStatements(r) + " // " + LevelComment(r));
            continue;
        }
        // The inverse applies to everything composed so far, so all earlier lines move inside the
        // block; a second Invert nests the first one deeper.
        std::vector<std::string> wrapped{"transform {"};
        for (std::string& line : lines) wrapped.push_back("    " + line);
        wrapped.push_back("    inverse");
        wrapped.push_back("} // Invert");
        lines = std::move(wrapped);
    }
    // Reached only at the start with nothing dropped, since each level adds at least one line,
    // even an Invert with nothing before it.
    if (lines.empty()) return "// the identity: no steps\n";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace kestrane
