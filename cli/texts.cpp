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

void RunOnce(const Invocation& invocation, TextCommand command, Outcome& outcome) {
    std::string storage;
    const std::optional<std::string_view> text = CommandText(invocation, storage, outcome);
    if (!text) return;
    TextOutcome result;
    command(invocation, *text, result);
    std::string notes;
    if (!result.readAs.empty()) notes += MessageLine({}, ReadAsNote(result.readAs));
    for (const std::string& note : result.notes) notes += MessageLine({}, note);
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
        const auto place = [&] { return reader.Place(record.line); };
        // Auto's choice is noted where it changes, not for every text of a list in one form.
        if (!result.readAs.empty() && result.readAs != noted) {
            outcome.err += MessageLine(place(), ReadAsNote(result.readAs));
            noted = result.readAs;
        }
        for (const std::string& note : result.notes) outcome.err += MessageLine(place(), note);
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

void RunTexts(const Invocation& invocation, TextCommand command, Records records, Outcome& outcome) {
    if (invocation.each == EachText::Whole) return RunOnce(invocation, command, outcome);
    RunEach(invocation, command, records, outcome);
}

}  // namespace kestrane::cli
