/*
 * Cuts a text, given directly or read from an input, into records. Open either puts the whole text
 * in the buffer, with the end already marked, or opens the input to be read in pieces; from there
 * both take the same path. Next draws lines from NextLine and hands each one on, or joins those
 * between blank lines into a block. Open has to come before Next.
 */
#include "cli/records.h"

#include <algorithm>
#include <climits>

namespace kestrane::cli {

namespace {

std::string TooLong(const char* what) {
    return std::string("a ") + what + " longer than " + kInputLimitText + ", the most one text may hold";
}

}  // namespace

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t\f\v") == std::string_view::npos; }

bool RecordReader::Open(const StatementsSource& source, EachText each, std::string& error) {
    each_ = each;
    if (!source.fromInput) {
        buffer_ = source.text;
        atEnd_ = true;
        return true;
    }
    fromFile_ = true;
    if (!file_.Open(source.text, error)) return false;
    label_ = file_.Label();
    return true;
}

std::string RecordReader::Place(long line, int column) const {
    std::string place = label_.empty() ? std::string() : label_ + ":";
    place += std::to_string(line);
    if (column > 0) place += ":" + std::to_string(column);
    return place + ":";
}

bool RecordReader::NextLine(std::string_view& line, bool& ended, std::string& error) {
    ended = false;
    for (;;) {
        std::size_t end = std::max(at_, scanned_);
        while (end < buffer_.size() && buffer_[end] != '\n' && buffer_[end] != '\r') ++end;
        if (end == buffer_.size()) end = std::string::npos;
        // A CR that ends what has come so far may be the first half of a CRLF.
        const bool partial = end == std::string::npos || (buffer_[end] == '\r' && end + 1 == buffer_.size());
        if (partial && !atEnd_) {
            // Keep only the unread part (moved once a line), then read on.
            const std::size_t searched = end == std::string::npos ? buffer_.size() : end;
            buffer_.erase(0, at_);
            // After a CR at the buffer's end the scan resumes at the CR itself, to judge it with
            // the byte that follows: with "ab\r" and at_ 0, scanned_ becomes 2.
            scanned_ = searched - at_;
            at_ = 0;
            // Only the line being read counts toward the input limit: the input may be of
            // any length.
            file_.Holding(buffer_.size());
            const std::size_t before = buffer_.size();
            if (!file_.ReadMore(buffer_, error)) {
                if (buffer_.size() >= kInputLimit) error = Place(line_ + 1) + " " + TooLong("line");
                return false;
            }
            atEnd_ = buffer_.size() == before;
            continue;
        }
        if (end == std::string::npos && at_ == buffer_.size()) {
            ended = true;
            return true;
        }
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        line = std::string_view(buffer_.data() + at_, stop - at_);
        // A CR that is the input's last byte has nothing after it and so ends its line alone.
        const bool crlf = stop + 1 < buffer_.size() && buffer_[stop] == '\r' && buffer_[stop + 1] == '\n';
        at_ = end == std::string::npos ? stop : stop + (crlf ? 2 : 1);
        // Stops at the largest value, since overflowing a signed number is undefined.
        if (line_ < LONG_MAX) ++line_;
        return true;
    }
}

bool RecordReader::Next(Record& record, bool& ended, std::string& error) {
    std::string_view line;
    if (each_ != EachText::Block) {
        if (!NextLine(line, ended, error)) return false;
        // In line mode the record views buffer_ directly, and the next read may move those bytes.
        if (!ended) record = {line, line_};
        return true;
    }
    block_.clear();
    long first = 0;
    for (;;) {
        bool lastLine = false;
        if (!NextLine(line, lastLine, error)) return false;
        // The end of the input closes an open block too; the call after that finds no line and
        // reports the end.
        if (lastLine) break;
        if (IsBlankLine(line)) {
            if (first > 0) break;
            continue;
        }
        if (first == 0) {
            first = line_;
        } else {
            // Lines are joined by LF whatever ended them in the input, so "a\r\nb" becomes "a\nb".
            block_ += '\n';
        }
        if (block_.size() + line.size() > kInputLimit) {
            error = Place(first) + " " + TooLong("block");
            return false;
        }
        // Copied, because the next NextLine may erase the bytes that `line` views.
        block_ += line;
    }
    ended = first == 0;
    if (!ended) record = {block_, first};
    return true;
}

}  // namespace kestrane::cli
