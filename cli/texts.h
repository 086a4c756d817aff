#pragma once

// The texts a command reads, one at a time: its one text (TEXT, --file FILE or standard
// input), or with --each every line or block of that input, each written as one record of
// the output, in order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_error.h"
#include "cli/subcommands.h"

namespace kestrane::cli {

// A note beside a text's output, for standard error.
struct TextNote {
    std::string message;            // "note: ...", without the program's name
    std::optional<Position> where;  // where in the text it stands, when it has a place
};

// What one text gives a command: its output, or why it fails, and notes beside it.
struct TextOutcome {
    std::string out;                // the output, ended by one line break
    std::vector<TextNote> notes;    // in the order they arose
    std::string readAs;             // import auto: the form the text was read as ("numpy, from z-up axes")
    std::string error;              // why the text gives no output; empty when it gives one
    std::optional<Position> where;  // where in the text the error stands, when it has a place

    bool failed() const { return !error.empty(); }
    void Fail(std::string message) { error = std::move(message); }
    void Fail(const TextError& at) {
        error = at.message;
        where = at;
    }
};

// What a command does with one text.
using TextCommand = void (*)(const Invocation& invocation, std::string_view text, TextOutcome& result);

// How the records of --each stand in the output: one line each, or, for a form written over
// several lines, each followed by a blank line.
enum class Records { Lines, Blocks };

// "kestrane-cli: note: ...\n" for a note of the command's one text, its place in the text
// (when it has one) after "note:", as "kestrane-cli: note: 2:3: ...".
std::string NoteLine(const TextNote& note);

// Runs `command` over the invocation's one text, or with --each over each of its texts. With
// --each a text that fails writes an empty line as its record and its error on standard
// error, after the place where the text starts ("FILE:LINE:" or "FILE:LINE:COLUMN:"), and the
// status is 1 once any did; the texts after it still run. An input that cannot be read stops
// the run there.
void RunTexts(const Invocation& invocation, TextCommand command, Records records, Outcome& outcome);

}  // namespace kestrane::cli
