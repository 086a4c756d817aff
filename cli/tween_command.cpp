// tween FROM TO: the statements in clock that move from one matrix to another.
#include <optional>
#include <string>

#include "base/hidden_characters.h"
#include "cli/command_input.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "engine/composition.h"
#include "scene/statement_reader.h"
#include "scene/tween_writer.h"

namespace kestrane::cli {

namespace {

// One end: its operand, or the whole of its file; read as statements at clock 0.
std::optional<Matrix> EndMatrix(const char* name, const std::optional<std::string_view>& file, std::string_view operand,
                                Outcome& outcome) {
    // Owns the file's bytes while `text` views them, so it must live until the statements are read
    // and composed.
    std::string storage;
    std::string_view text = operand;
    if (file) {
        std::string error;
        if (!ReadWholeInput(*file, storage, error)) {
            Fail(error, outcome);
            return std::nullopt;
        }
        text = storage;
    }
    const StatementReading reading = ReadStatements(text);
    if (!reading.ok()) {
        // The message names the end that failed, and VisibleText keeps control characters quoted
        // from the input from reaching the terminal raw.
        Fail(std::string(name) + ": " + VisibleText(ErrorText(*reading.error)), outcome);
        return std::nullopt;
    }
    return ComposeOntoIdentity(reading.step);
}

}  // namespace

// FROM is read to the end before TO is touched, so when both are bad the error is FROM's alone,
// and nothing is written to the output.
void RunTween(const Invocation& invocation, Outcome& outcome) {
    const auto& operands = invocation.operands;
    // An end given by a file takes no operand, and the list is not indexed for it. With
    // --from-file the one operand left is both first and last, so back() still finds TO. An end
    // without a file needs its operand present: the table's minimum of 0 does not ensure that.
    const std::string_view fromOperand = invocation.fromFile ? std::string_view() : operands[0];
    const std::string_view toOperand = invocation.toFile ? std::string_view() : operands.back();
    const std::optional<Matrix> from = EndMatrix("FROM", invocation.fromFile, fromOperand, outcome);
    if (!from) return;
    const std::optional<Matrix> to = EndMatrix("TO", invocation.toFile, toOperand, outcome);
    if (!to) return;
    TweenOptions options;
    options.screw = invocation.screw;
    options.clockFrom = invocation.clockFrom;
    options.clockTo = invocation.clockTo;
    const TweenWriting writing = TweenStatements(*from, *to, options);
    if (!writing.ok()) return Fail(writing.refusal, outcome);
    outcome.out += writing.text;
    outcome.out += '\n';
}

}  // namespace kestrane::cli
