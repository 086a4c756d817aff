#pragma once

// Points for apply from a file or standard input: one "x y z" line each, read as they
// arrive, so that a list of any length takes memory for one line at a time (a line may
// hold at most kInputLimit).

#include <string>
#include <string_view>

#include "cli/input.h"
#include "cli/subcommands.h"

namespace kestrane::cli {

// One line of a points file. The numbers stand apart by blanks (spaces or tabs); a line
// that is blank, or whose first non-blank is "#", holds no point, and "#" after the three
// numbers starts a comment. A line end of CR LF counts as LF.
enum class PointLine { Point, Nothing, Wrong };
PointLine ReadPointLine(std::string_view line, Point& point, std::string& reason);

class PointsFile {
  public:
    bool Open(std::string_view name, std::string& error) { return file_.Open(name, error); }

    // The next point: true with `point` set, true with `ended` at the end of the input,
    // false with "LABEL:LINE: reason" in `error` for a line that is not a point, or with
    // the input's error.
    bool Next(Point& point, bool& ended, std::string& error);

    // The line the last point stood on, from 1.
    long Line() const { return line_; }
    const std::string& Label() const { return file_.Label(); }

  private:
    InputFile file_;
    std::string buffer_;
    std::size_t at_ = 0;       // where the next line starts
    std::size_t scanned_ = 0;  // no line end before here
    bool atEnd_ = false;
    long line_ = 0;
};

}  // namespace kestrane::cli
