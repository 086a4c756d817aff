#include "cli/command_input.h"

#include "base/hidden_characters.h"
#include "cli/arguments.h"
#include "cli/help_text.h"
#include "cli/input.h"
#include "engine/composition.h"
#include "scene/statement_reader.h"

namespace kestrane::cli {

void Fail(std::string_view message, Outcome& outcome) {
    outcome.out.clear();
    outcome.err = kProgram;
    outcome.err += ": ";
    outcome.err += message;
    outcome.err += '\n';
    outcome.status = kFailure;
}

std::optional<std::string_view> CommandText(const Invocation& invocation, std::string& storage, Outcome& outcome) {
    const StatementsSource source = SourceOfStatements(invocation);
    if (!source.fromInput) return source.text;
    std::string error;
    if (!ReadWholeInput(source.text, storage, error)) {
        Fail(error, outcome);
        return std::nullopt;
    }
    return storage;
}

std::optional<Matrix> ComposedMatrix(const Invocation& invocation, Outcome& outcome) {
    std::string storage;
    const std::optional<std::string_view> text = CommandText(invocation, storage, outcome);
    if (!text) return std::nullopt;
    return ComposedMatrixOf(*text, invocation, outcome);
}

std::optional<Matrix> ComposedMatrixOf(std::string_view text, const Invocation& invocation, Outcome& outcome) {
    ReadOptions options;
    options.clock = invocation.clock;
    const StatementReading reading = ReadStatements(text, options);
    if (!reading.ok()) {
        // The message may quote the text, which is the user's: nothing in it may reach the
        // terminal raw.
        Fail(VisibleText(ErrorText(*reading.error)), outcome);
        return std::nullopt;
    }
    // The ray tracer renders such a matrix otherwise: said on standard error, the status kept.
    if (reading.note) outcome.err += std::string(kProgram) + ": note: " + VisibleText(ErrorText(*reading.note)) + "\n";
    return ComposeOntoIdentity(reading.step);
}

}  // namespace kestrane::cli
