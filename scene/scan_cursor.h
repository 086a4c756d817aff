#pragma once

// The scan's cursor: a whole scene file's tokens one at a time, with blanks, comments
// (nested /* */ too) and strings stepped over. A second lexer beside the reader's
// (scene/tokens.h) with the same character classes and line ends, which never fails: it
// only finds where things stand, and the reader reads the runs it finds.

#include <cstddef>
#include <string_view>

#include "base/characters.h"
#include "base/line_ends.h"

namespace kestrane::scene {

enum class ScanKind { End, Word, Number, String, Directive, Punct, Other };

struct ScanToken {
    ScanKind kind = ScanKind::End;
    std::size_t begin = 0, end = 0;  // bytes of the file
    int line = 1, column = 1;
    std::string_view word;  // a word, or a directive's name without its '#'
    char punct = 0;

    bool Is(char c) const { return kind == ScanKind::Punct && punct == c; }
    bool IsWord(std::string_view w) const { return kind == ScanKind::Word && word == w; }
};

// Copying a cursor is a cheap look ahead. A UTF-8 byte-order mark at the start is skipped
// and counts no column.
class ScanCursor {
  public:
    explicit ScanCursor(std::string_view text) : text_(text) { i_ = lines_.start = ByteOrderMarkLength(text_); }

    ScanToken Next() {
        SkipBlanksAndComments();
        ScanToken t;
        t.begin = i_;
        t.line = lines_.line;
        t.column = lines_.ColumnOf(i_);
        if (i_ == text_.size()) {
            t.end = i_;
            return t;
        }
        const char c = text_[i_];
        if (IsDigit(c) || (c == '.' && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1]))) {
            SkipNumber();
            t.kind = ScanKind::Number;
        } else if (IsWordStart(c)) {
            SkipWord();
            t.kind = ScanKind::Word;
            t.word = text_.substr(t.begin, i_ - t.begin);
        } else if (c == '"') {
            SkipString();
            t.kind = ScanKind::String;
        } else if (c == '#') {
            ++i_;
            while (i_ < text_.size() && IsSpaceOrTab(text_[i_])) ++i_;
            const std::size_t name = i_;
            SkipWord();
            t.kind = i_ > name ? ScanKind::Directive : ScanKind::Other;
            t.word = text_.substr(name, i_ - name);
        } else {
            t.kind = kPunctuation.find(c) != std::string_view::npos ? ScanKind::Punct : ScanKind::Other;
            t.punct = c;
            ++i_;
        }
        t.end = i_;
        return t;
    }

    ScanToken Peek() const { return ScanCursor(*this).Next(); }

  private:
    static constexpr std::string_view kPunctuation = "{}()[]<>,;.+-*/=!?:&|^%";

    void Step() { lines_.Pass(text_, i_++); }

    bool At(std::string_view s) const { return text_.substr(i_, s.size()) == s; }

    void SkipBlanksAndComments() {
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (IsSpaceOrTab(c)) {
                ++i_;
            } else if (IsBlank(c)) {
                Step();
            } else if (c != '/') {
                return;
            } else if (At("//")) {
                while (i_ < text_.size() && !IsLineEndByte(text_[i_])) ++i_;
            } else if (At("/*")) {
                // Comments nest; one left open runs to the end of the file.
                i_ += 2;
                for (std::size_t depth = 1; depth > 0 && i_ < text_.size();) {
                    if (At("/*")) {
                        i_ += 2, ++depth;
                    } else if (At("*/")) {
                        i_ += 2, --depth;
                    } else {
                        Step();
                    }
                }
            } else {
                return;
            }
        }
    }

    void SkipWord() {
        while (i_ < text_.size() && IsWordByte(text_[i_])) ++i_;
    }

    void SkipDigits() {
        while (i_ < text_.size() && IsDigit(text_[i_])) ++i_;
    }

    void SkipNumber() {
        SkipDigits();
        if (i_ < text_.size() && text_[i_] == '.') ++i_, SkipDigits();
        if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
            std::size_t k = i_ + 1;
            if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
            if (k < text_.size() && IsDigit(text_[k])) i_ = k, SkipDigits();
        }
    }

    // A string with its escapes; one left open runs to the end of the file.
    void SkipString() {
        ++i_;
        while (i_ < text_.size() && text_[i_] != '"') {
            if (text_[i_] == '\\' && i_ + 1 < text_.size()) ++i_;
            Step();
        }
        if (i_ < text_.size()) ++i_;
    }

    std::string_view text_;
    std::size_t i_ = 0;
    LineCounter lines_;
};

}  // namespace kestrane::scene
