#include "cli/commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "cli/help_text.h"
#include "engine/composition.h"
#include "engine/invert.h"
#include "text/display_text.h"
#include "text/export_forms.h"
#include "text/matrix_text.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"
#include "view/projection.h"

namespace kestrane::cli {

namespace {

void Fail(std::string_view message, Outcome& outcome) {
    outcome.out.clear();
    outcome.err = std::string(kProgram) + ": " + std::string(message) + "\n";
    outcome.status = kFailure;
}

// Writes `text` as the command's output, ended by one line break.
void Print(std::string text, Outcome& outcome) {
    if (text.empty() || text.back() != '\n') text += '\n';
    outcome.out += text;
}

// The matrix the statements of TEXT compose, as the window composes a step onto the
// identity (M := I · step); nothing, with the reading error written, when they do not read.
std::optional<Matrix> ComposedMatrix(const Invocation& invocation, const ReadInput& read, Outcome& outcome) {
    const auto& operands = invocation.operands;
    const std::size_t at = static_cast<std::size_t>(invocation.command->textOperand);
    std::string input;
    std::string_view text;
    if (at < operands.size() && operands[at] != "-") {
        text = operands[at];
    } else {
        std::string error;
        if (!read(input, error)) {
            Fail("standard input: " + error, outcome);
            return std::nullopt;
        }
        text = input;
    }
    const StatementReading reading = ReadStatements(text);
    if (!reading.ok()) {
        Fail(ErrorText(*reading.error), outcome);
        return std::nullopt;
    }
    State s;
    SetIdentity(s);
    s.StepMatrix = reading.step;
    MatrixMultiply(s);
    return s.CurrentMatrix;
}

void ListForms(Outcome& outcome) {
    std::size_t width = 0;
    for (const ExportForm& form : ExportForms()) width = std::max(width, std::strlen(form.name));
    for (const ExportForm& form : ExportForms()) {
        std::string line = form.name;
        line.append(width + 2 - line.size(), ' ');
        Print(line + form.convention, outcome);
    }
}

}  // namespace

void RunCompose(const Invocation& invocation, const ReadInput& read, Outcome& outcome) {
    if (const auto m = ComposedMatrix(invocation, read, outcome)) Print(MatrixText(*m), outcome);
}

void RunExplain(const Invocation& invocation, const ReadInput& read, Outcome& outcome) {
    if (const auto m = ComposedMatrix(invocation, read, outcome)) Print(StatementText(*m), outcome);
}

void RunInvert(const Invocation& invocation, const ReadInput& read, Outcome& outcome) {
    const auto m = ComposedMatrix(invocation, read, outcome);
    if (!m) return;
    Matrix inverse;
    if (!InverseOf(*m, inverse)) return Fail("the matrix has no finite inverse", outcome);
    Print(MatrixText(inverse), outcome);
}

void RunApply(const Invocation& invocation, const ReadInput& read, Outcome& outcome) {
    const auto m = ComposedMatrix(invocation, read, outcome);
    if (!m) return;
    for (const Point& p : invocation.points) {
        const Vec3 image = MapPoint(*m, {p[0], p[1], p[2]});
        const std::string x = ShortestText(p[0]), y = ShortestText(p[1]), z = ShortestText(p[2]);
        // Like a step that overflows: refused, not written as "inf" for a script to misread.
        if (!std::isfinite(image.x) || !std::isfinite(image.y) || !std::isfinite(image.z))
            return Fail("the image of the point " + x + " " + y + " " + z + " is not finite", outcome);
        Print(ShortestText(image.x) + " " + ShortestText(image.y) + " " + ShortestText(image.z), outcome);
    }
}

void RunExport(const Invocation& invocation, const ReadInput& read, Outcome& outcome) {
    if (invocation.list) return ListForms(outcome);
    const std::string_view name = invocation.operands[0];
    const ExportForm* form = FindExportForm(name);
    if (form == nullptr)
        return FailUsage(invocation.command, "unknown form '" + std::string(name) + "' (export --list names them)",
                         outcome);
    if (const auto m = ComposedMatrix(invocation, read, outcome)) Print(form->write(*m), outcome);
}

}  // namespace kestrane::cli
