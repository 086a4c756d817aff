#include "cli/texts.h"

#include "base/hidden_characters.h"
#include "cli/command_input.h"
#include "cli/help_text.h"
#include "cli/records.h"

namespace kestrane::cli {

namespace {

// Output and messages are handed on in pieces of this size while the texts run.
constexpr std::size_t kStreamPiece = std::size_t{1} << 16;

// "kestrane-cli: PLACE message\n", PLACE ("standard input:3:", "3:5:", …) and its blank
// left out when empty. The message may quote the text, which is the user's: nothing in it
// reaches the terminal raw.
std::string MessageLine(std::string_view place, std::string_view message) {
    std::string line = kProgram;
    line += ": ";
    if (!place.empty()) {
        line += place;
        line += ' ';
    }
    line += VisibleText(message);
    line += '\n';
    return line;
}

std::string ReadAsNote(const std::string& form) { return "note: read as " + form; }

// A text that fails says why alone: a note on the matrix it gives no output for (how the
// ray tracer renders it) is moot. Auto's choice of form, which the error is about, stays.
void DropNotesOfAFailure(TextOutcome& result) {
    if (result.failed()) result.notes.clear();
}

void RunOnce(const Invocation& invocation, TextCommand command, Outcome& outcome) {
    std::string storage;
    const std::optional<std::string_view> text = CommandText(invocation, storage, outcome);
    if (!text) return;
    TextOutcome result;
    command(invocation, *text, result);
    DropNotesOfAFailure(result);
    std::string notes;
    if (!result.readAs.empty()) notes += MessageLine({}, ReadAsNote(result.readAs));
    for (const TextNote& note : result.notes) notes += NoteLine(note);
    if (result.failed()) {
        Fail(VisibleText((result.where ? PositionText(*result.where) + ": " : std::string()) + result.error), outcome);
        outcome.err = notes + outcome.err;
        return;
    }
    outcome.out += result.out;
    outcome.err += notes;
}

void RunEach(const Invocation& invocation, TextCommand command, Records records, Outcome& outcome) {
    RecordReader reader;
    std::string error;
    if (!reader.Open(SourceOfStatements(invocation), invocation.each, error)) return Fail(error, outcome);
    std::string noted;  // the form the last note of auto named
    for (;;) {
        Record record;
        bool ended = false;
        if (!reader.Next(record, ended, error)) {
            outcome.err += MessageLine({}, error);
            outcome.status = kFailure;
            break;
        }
        if (ended) break;
        TextOutcome result;
        command(invocation, record.text, result);
        DropNotesOfAFailure(result);
        const auto place = [&] { return reader.Place(record.line); };
        // Auto's choice is noted where it changes, not for every text of a list in one form.
        if (!result.readAs.empty() && result.readAs != noted) {
            outcome.err += MessageLine(place(), ReadAsNote(result.readAs));
            noted = result.readAs;
        }
        // A note with a place in the text stands at it, as an error does.
        for (const TextNote& note : result.notes)
            outcome.err +=
                MessageLine(note.where ? reader.Place(record.line + note.where->line - 1, note.where->column) : place(),
                            note.message);
        if (result.failed()) {
            const std::string at =
                result.where ? reader.Place(record.line + result.where->line - 1, result.where->column) : place();
            outcome.err += MessageLine(at, result.error);
            outcome.status = kFailure;
            outcome.out += '\n';
        } else {
            outcome.out += result.out;
        }
        if (records == Records::Blocks) outcome.out += '\n';
        outcome.FlushErrors(kStreamPiece);
        if (!outcome.Flush(kStreamPiece)) break;
    }
    outcome.FlushErrors();
}

}  // namespace

std::string NoteLine(const TextNote& note) {
    if (!note.where) return MessageLine({}, note.message);
    constexpr std::string_view kNote = "note: ";
    return MessageLine({}, std::string(kNote) + PositionText(*note.where) + ": " +
                               std::string(std::string_view(note.message).substr(kNote.size())));
}

void RunTexts(const Invocation& invocation, TextCommand command, Records records, Outcome& outcome) {
    if (invocation.each == EachText::Whole) return RunOnce(invocation, command, outcome);
    RunEach(invocation, command, records, outcome);
}

}  // namespace kestrane::cli
