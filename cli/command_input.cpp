/*
 * Fetches a command's text and composes the matrix its statements describe. The ComposedMatrix
 * overload taking a TextOutcome does the reading; the other obtains the text through CommandText,
 * calls the first, and carries its error or notes over to the Outcome.
 */
#include "cli/command_input.h"

#include "base/hidden_characters.h"
#include "cli/arguments.h"
#include "cli/help_text.h"
#include "cli/input.h"
#include "engine/composition.h"
#include "scene/statement_reader.h"

namespace kestrane::cli {

void Fail(std::string_view message, Outcome& outcome) {
    // Drops output gathered so far, so that a failure leaves no partial result there.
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
    // The returned view points into `storage`, which the caller must keep alive and unchanged
    // while using the text.
    return storage;
}

std::optional<Matrix> ComposedMatrix(const Invocation& invocation, std::string_view text, TextOutcome& result) {
    ReadOptions options;
    options.clock = invocation.clock;
    const StatementReading reading = ReadStatements(text, options);
    if (!reading.ok()) {
        result.Fail(*reading.error);
        return std::nullopt;
    }
    // The ray tracer renders such a matrix otherwise: said on standard error, the status kept.
    if (reading.note) result.notes.push_back({"note: " + reading.note->message, *reading.note});
    return ComposeOntoIdentity(reading.step);
}

std::optional<Matrix> ComposedMatrix(const Invocation& invocation, Outcome& outcome) {
    std::string storage;
    const std::optional<std::string_view> text = CommandText(invocation, storage, outcome);
    if (!text) return std::nullopt;
    TextOutcome result;
    const std::optional<Matrix> m = ComposedMatrix(invocation, *text, result);
    // The message may quote the text, which is the user's: nothing in it may reach the
    // terminal raw.
    if (!m) {
        // The whole message is made visible, not only the quoted part, before Fail adds the
        // program's name.
        Fail(VisibleText(PositionText(*result.where) + ": " + result.error), outcome);
        return m;
    }
    // Notes are added to standard error without touching the status: the matrix is still returned.
    for (const TextNote& note : result.notes) outcome.err += NoteLine(note);
    return m;
}

}  // namespace kestrane::cli
