#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/hidden_characters.h"
#include "cli/arguments.h"
#include "cli/command_input.h"
#include "cli/help_text.h"
#include "cli/matrix_output.h"
#include "cli/points.h"
#include "cli/texts.h"
#include "engine/invert.h"
#include "engine/point.h"
#include "scene/statement_writer.h"
#include "text/axes_text.h"
#include "text/display_text.h"
#include "text/form_table.h"
#include "text/printed_precision.h"

namespace kestrane::cli {

namespace {

// Output is handed on in pieces of this size while a command still writes.
constexpr std::size_t kStreamPiece = std::size_t{1} << 16;

// Writes `text` as the command's output, ended by one line break.
void Print(std::string text, Outcome& outcome) {
    if (text.empty() || text.back() != '\n') text += '\n';
    outcome.out += text;
}

// Lines of columns, each column but the last as wide as its widest cell and two blanks.
void PrintColumns(const std::vector<std::vector<std::string>>& lines, Outcome& outcome) {
    std::vector<std::size_t> widths;
    for (const auto& cells : lines) {
        widths.resize(std::max(widths.size(), cells.size()));
        for (std::size_t k = 0; k < cells.size(); ++k) widths[k] = std::max(widths[k], cells[k].size());
    }
    for (const auto& cells : lines) {
        std::string line;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            line += cells[k];
            if (k + 1 < cells.size()) line.append(widths[k] + 2 - cells[k].size(), ' ');
        }
        Print(line, outcome);
    }
}

// Each form's name and its tool's axes, then what `describe` says of it.
std::vector<std::vector<std::string>> FormLines(const char* ExportForm::*describe) {
    std::vector<std::vector<std::string>> lines;
    for (const ExportForm& form : ExportForms()) lines.push_back({form.name, form.axes->name, form.*describe});
    return lines;
}

// The axes that --axes asks for with this form, or nullptr when it is not given.
const AxesConvention* AxesAskedFor(const Invocation& invocation, const ExportForm& form) {
    if (!invocation.axes) return nullptr;
    return invocation.axesNamed != nullptr ? invocation.axesNamed : form.axes;
}

// ShortestText's digits, written in place: apply may print millions of them.
void AppendShortest(std::string& out, double value) {
    if (value == 0) {
        out += '0';
        return;
    }
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string PointText(const Point& p) {
    return ShortestText(p[0]) + " " + ShortestText(p[1]) + " " + ShortestText(p[2]);
}

void AppendImage(const Vec3& image, Outcome& outcome) {
    AppendShortest(outcome.out, image.x);
    outcome.out += ' ';
    AppendShortest(outcome.out, image.y);
    outcome.out += ' ';
    AppendShortest(outcome.out, image.z);
    outcome.out += '\n';
}

// The points of a points file, mapped and written as they are read. An error stops the
// command where it stands: the images before it have been written.
void ApplyToPointsFile(const Matrix& m, std::string_view name, Outcome& outcome) {
    PointsFile file;
    std::string error;
    bool ok = file.Open(name, error);
    for (Point p{}; ok;) {
        bool ended = false;
        ok = file.Next(p, ended, error);
        if (!ok || ended) break;
        const Vec3 image = MapPoint(m, {p[0], p[1], p[2]});
        if (!Finite(image)) {
            error = file.Label() + ":" + std::to_string(file.Line()) + ": the image of the point " + PointText(p) +
                    " is not finite";
            ok = false;
            break;
        }
        AppendImage(image, outcome);
        if (!outcome.Flush(kStreamPiece)) return;
    }
    if (ok) return;
    outcome.err = std::string(kProgram) + ": " + error + "\n";
    outcome.status = kFailure;
}

void ComposeText(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    if (const auto m = ComposedMatrix(invocation, text, result)) WriteMatrixText(*m, invocation, result);
}

// A text in the form named, or in the form its wrapper names for "auto", which a note on
// standard error then names (with the axes --axes converts from); nothing, with the failure
// in `result`, when it does not read. `axes` is set to the conversion --axes asks for.
std::optional<FormReading> ReadInForm(const Invocation& invocation, std::string_view name, std::string_view text,
                                      TextOutcome& result, const AxesConvention** axes = nullptr) {
    const ExportForm* form = name == "auto" ? nullptr : FindExportForm(name);
    AnyFormReading any = ReadInFormOrAny(form, text);
    FormReading& reading = any.reading;
    const ExportForm* read = any.form;
    const AxesConvention* converts = read != nullptr ? AxesAskedFor(invocation, *read) : nullptr;
    if (axes != nullptr) *axes = converts;
    // Standard output stays the command's own; the choice is a note beside it.
    if (form == nullptr && read != nullptr) {
        result.readAs = read->name;
        if (converts != nullptr) result.readAs += std::string(", from ") + converts->name + " axes";
    }
    if (!reading.ok()) {
        result.Fail(*reading.error);
        return std::nullopt;
    }
    return std::move(reading);
}

// Statements within the tolerance asked for, else within the precision the text carries,
// else within 1e-11 of each row.
void ExplainText(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    Matrix m;
    double precision = 0;
    if (invocation.form) {
        const std::optional<FormReading> reading = ReadInForm(invocation, *invocation.form, text, result);
        if (!reading) return;
        m = reading->matrix;
        precision = reading->precision;
    } else {
        const std::optional<Matrix> composed = ComposedMatrix(invocation, text, result);
        if (!composed) return;
        m = *composed;
        precision = MatrixTextPrecision(text);
    }
    const ElementTolerance tolerance = invocation.tolerance ? UniformTolerance(*invocation.tolerance)
                                       : precision > 0      ? PrintedTolerance(m, precision)
                                                            : RowTolerance(m);
    result.out = StatementText(m, tolerance) + "\n";
}

void InvertText(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    const auto m = ComposedMatrix(invocation, text, result);
    if (!m) return;
    Matrix inverse;
    if (!InverseOf(*m, inverse)) return result.Fail("the matrix has no finite inverse");
    WriteMatrixText(inverse, invocation, result);
}

// Whether the form writes a matrix over several lines (rows).
bool WrittenOverLines(const ExportForm& form) { return form.write(kIdentity).find('\n') != std::string::npos; }

void ExportText(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    const ExportForm& form = *FindExportForm(invocation.operands[0]);
    const auto composed = ComposedMatrix(invocation, text, result);
    if (!composed) return;
    const AxesConvention* axes = AxesAskedFor(invocation, form);
    const Matrix m = axes != nullptr ? FromScene(*composed, *axes) : *composed;
    std::string reason;
    if (form.refuses != nullptr && form.refuses(m, reason)) return result.Fail(reason);
    // Statements are written as explain writes them, within a matrix text's precision; a
    // conversion of axes only moves elements and changes their signs, so it keeps it.
    const double precision = std::string_view(form.name) == "statements" ? MatrixTextPrecision(text) : 0;
    result.out = (precision > 0 ? StatementText(m, PrintedTolerance(m, precision)) : form.write(m)) + "\n";
}

void ImportText(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    const AxesConvention* axes = nullptr;
    const std::optional<FormReading> reading = ReadInForm(invocation, invocation.operands[0], text, result, &axes);
    if (!reading) return;
    WriteMatrixText(axes != nullptr ? IntoScene(reading->matrix, *axes) : reading->matrix, invocation, result);
}

void ConvertText(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    const AxesConvention* from = FindAxesConvention(invocation.operands[0]);
    const AxesConvention* to = FindAxesConvention(invocation.operands[1]);
    if (const auto m = ComposedMatrix(invocation, text, result))
        WriteMatrixText(FromScene(IntoScene(*m, *from), *to), invocation, result);
}

}  // namespace

void RunCompose(const Invocation& invocation, Outcome& outcome) {
    RunTexts(invocation, ComposeText, Records::Lines, outcome);
}

void RunExplain(const Invocation& invocation, Outcome& outcome) {
    RunTexts(invocation, ExplainText, Records::Lines, outcome);
}

void RunInvert(const Invocation& invocation, Outcome& outcome) {
    RunTexts(invocation, InvertText, Records::Lines, outcome);
}

void RunApply(const Invocation& invocation, Outcome& outcome) {
    const auto m = ComposedMatrix(invocation, outcome);
    if (!m) return;
    // The command line's points are all mapped before any is written, so that an image
    // that overflows leaves no output at all.
    std::vector<Vec3> images;
    images.reserve(invocation.points.size());
    for (const Point& p : invocation.points) {
        images.push_back(MapPoint(*m, {p[0], p[1], p[2]}));
        // Like a step that overflows: refused, not written as "inf" for a script to misread.
        if (!Finite(images.back())) return Fail("the image of the point " + PointText(p) + " is not finite", outcome);
    }
    for (const Vec3& image : images) AppendImage(image, outcome);
    if (invocation.pointsFile) ApplyToPointsFile(*m, *invocation.pointsFile, outcome);
}

void RunExport(const Invocation& invocation, Outcome& outcome) {
    if (invocation.list) return PrintColumns(FormLines(&ExportForm::convention), outcome);
    const std::string_view name = invocation.operands[0];
    const ExportForm* form = FindExportForm(name);
    if (form == nullptr)
        return FailUsage(invocation.command, "unknown form " + QuotedVisible(name) + " (export --list names them)",
                         outcome);
    RunTexts(invocation, ExportText, WrittenOverLines(*form) ? Records::Blocks : Records::Lines, outcome);
}

void RunImport(const Invocation& invocation, Outcome& outcome) {
    if (invocation.list) {
        auto lines = FormLines(&ExportForm::recognised);
        lines.push_back({"auto", "form's", kAnyFormRecognised});
        return PrintColumns(lines, outcome);
    }
    const std::string_view name = invocation.operands[0];
    if (name != "auto" && FindExportForm(name) == nullptr)
        return FailUsage(invocation.command, "unknown form " + QuotedVisible(name) + " (import --list names them)",
                         outcome);
    RunTexts(invocation, ImportText, Records::Lines, outcome);
}

void RunConvert(const Invocation& invocation, Outcome& outcome) {
    if (invocation.list) {
        std::vector<std::vector<std::string>> lines;
        for (const AxesConvention* axes : AxesConventions()) lines.push_back({axes->name, AxesDescription(*axes)});
        return PrintColumns(lines, outcome);
    }
    for (int k = 0; k < 2; ++k)
        if (FindAxesConvention(invocation.operands[k]) == nullptr)
            return FailUsage(invocation.command, UnknownAxes(invocation.operands[k]), outcome);
    RunTexts(invocation, ConvertText, Records::Lines, outcome);
}

}  // namespace kestrane::cli
