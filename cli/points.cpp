/*
 * Turns text into points one line at a time. Next looks for a line end in the buffer, reads more
 * through InputFile while there is none, then gives the line to ReadPointLine, which finds a
 * point, nothing or an error in it. Lines that hold nothing are passed over within the same call,
 * yet they still count in the line numbers that messages give.
 */
#include "cli/points.h"

#include <algorithm>

#include "base/characters.h"
#include "base/hidden_characters.h"
#include "cli/arguments.h"

namespace kestrane::cli {

// After Wrong, `point` may be partly overwritten: "1 2 x" stores two numbers before the third
// field fails.
PointLine ReadPointLine(std::string_view line, Point& point, std::string& reason) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int count = 0;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && IsSpaceOrTab(line[at])) ++at;
        if (at == line.size() || line[at] == '#') break;
        // A "#" ends a field even with no blank before it, so "1 2 3#end" still gives three
        // numbers.
        std::size_t end = at;
        while (end < line.size() && !IsSpaceOrTab(line[end]) && line[end] != '#') ++end;
        const std::string_view field = line.substr(at, end - at);
        at = end;
        if (count >= 3) {  // counted for the message, not read
            ++count;
            continue;
        }
        const std::optional<double> value = ReadCoordinate(field);
        if (!value) {
            reason = QuotedVisible(field) + " is not a finite number";
            return PointLine::Wrong;
        }
        point[count++] = *value;
    }
    if (count == 0) return PointLine::Nothing;
    if (count != 3) {
        reason = "a point is three numbers, x y z; this line has ";
        reason += std::to_string(count);
        return PointLine::Wrong;
    }
    return PointLine::Point;
}

bool PointsFile::Next(Point& point, bool& ended, std::string& error) {
    ended = false;
    for (;;) {
        // Searched from where the last search stopped, so that a long line is scanned once.
        const std::size_t newline = buffer_.find('\n', std::max(at_, scanned_));
        if (newline == std::string::npos && !atEnd_) {
            // Keep only the unread part of the buffer (moved once a line), then read on.
            buffer_.erase(0, at_);
            // All that is kept has been searched without finding a line end, so the next search
            // starts at the bytes about to arrive.
            scanned_ = buffer_.size();
            at_ = 0;
            // Only the line being read counts toward the input limit: a list may be of any length.
            file_.Holding(buffer_.size());
            const std::size_t before = buffer_.size();
            if (!file_.ReadMore(buffer_, error)) {
                // A full buffer means that the line itself reached the limit, so the message names
                // that line, which line_ does not count yet.
                if (buffer_.size() >= kInputLimit)
                    error = file_.Label() + ":" + std::to_string(line_ + 1) + ": a line longer than " +
                            kInputLimitText + ", the most a line of points may hold";
                return false;
            }
            atEnd_ = buffer_.size() == before;
            continue;
        }
        // An input ending in a line end stops here and adds no empty last line; one without it has
        // its last line read below.
        if (newline == std::string::npos && at_ == buffer_.size()) {
            ended = true;
            return true;
        }
        const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
        const std::string_view line(buffer_.data() + at_, end - at_);
        at_ = newline == std::string::npos ? end : end + 1;
        ++line_;
        std::string reason;
        switch (ReadPointLine(line, point, reason)) {
            case PointLine::Point:
                return true;
            case PointLine::Nothing:
                break;
            case PointLine::Wrong:
                error = file_.Label() + ":" + std::to_string(line_) + ": " + reason;
                return false;
        }
    }
}

}  // namespace kestrane::cli
