#pragma once

// The texts of --each, read one at a time: each line of the input, or (--each=block) each
// block of lines between blank lines. Only the record at hand is held, so an input of any
// length takes the memory of its longest record.

#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/input.h"

namespace kestrane::cli {

// One text of the input and the line it starts on, from 1.
struct Record {
    std::string_view text;  // valid until the next record is read
    long line = 0;
};

// Whether a line holds nothing but blanks (spaces, tabs, form feeds, vertical tabs): it
// ends a block.
bool IsBlankLine(std::string_view line);

class RecordReader {
  public:
    // Reads the lines of TEXT, or of the input it names; false, with "LABEL: reason" in
    // `error`, when that cannot be opened.
    bool Open(const StatementsSource& source, EachText each, std::string& error);

    // The next record: true with `record` set, true with `ended` at the end of the input,
    // false with the reason in `error` when reading fails or a record grows past kInputLimit.
    // LF, a lone CR and CRLF each end a line; blank lines before, between and after blocks
    // are no records, but in line mode every line is one, a blank one too.
    bool Next(Record& record, bool& ended, std::string& error);

    // How messages name a place in the input: "FILE:LINE:", "standard input:LINE:", or for
    // TEXT "LINE:"; with a column, "…:LINE:COLUMN:".
    std::string Place(long line, int column = 0) const;

  private:
    // The next line without its line end, or `ended`.
    bool NextLine(std::string_view& line, bool& ended, std::string& error);

    InputFile file_;
    bool fromFile_ = false;
    EachText each_ = EachText::Line;
    std::string label_;  // empty for TEXT
    std::string buffer_;
    std::size_t at_ = 0;       // where the next line starts
    std::size_t scanned_ = 0;  // no line end before here
    bool atEnd_ = false;
    long line_ = 0;      // the last line read
    std::string block_;  // the lines of the block at hand
};

}  // namespace kestrane::cli
