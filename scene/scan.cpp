#include "scene/scan.h"

#include <array>
#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/composition.h"
#include "scene/named_transforms.h"
#include "scene/statement_writer.h"

namespace kestrane {

namespace {

enum class Kind { End, Word, Number, String, Directive, Punct, Other };

struct Token {
    Kind kind = Kind::End;
    std::size_t begin = 0, end = 0;  // bytes of the file
    int line = 1, column = 1;
    std::string_view word;  // a word, or a directive's name without its '#'
    char punct = 0;

    bool Is(char c) const { return kind == Kind::Punct && punct == c; }
    bool IsWord(std::string_view w) const { return kind == Kind::Word && word == w; }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordByte(char c) { return IsWordStart(c) || IsDigit(c); }

constexpr std::string_view kPunctuation = "{}()[]<>,;.+-*/=!?:&|^%";

// The file's tokens one at a time. Copying a cursor is a cheap look ahead.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = lineStart_ = 3;
    }

    Token Next() {
        SkipBlanksAndComments();
        Token t;
        t.begin = i_;
        t.line = line_;
        t.column = Column();
        if (i_ == text_.size()) {
            t.end = i_;
            return t;
        }
        const char c = text_[i_];
        if (IsDigit(c) || (c == '.' && i_ + 1 < text_.size() && IsDigit(text_[i_ + 1]))) {
            SkipNumber();
            t.kind = Kind::Number;
        } else if (IsWordStart(c)) {
            SkipWord();
            t.kind = Kind::Word;
            t.word = text_.substr(t.begin, i_ - t.begin);
        } else if (c == '"') {
            SkipString();
            t.kind = Kind::String;
        } else if (c == '#') {
            ++i_;
            while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t')) ++i_;
            const std::size_t name = i_;
            SkipWord();
            t.kind = i_ > name ? Kind::Directive : Kind::Other;
            t.word = text_.substr(name, i_ - name);
        } else {
            t.kind = kPunctuation.find(c) != std::string_view::npos ? Kind::Punct : Kind::Other;
            t.punct = c;
            ++i_;
        }
        t.end = i_;
        return t;
    }

    Token Peek() const { return Cursor(*this).Next(); }

  private:
    int Column() const {
        const std::size_t column = i_ - lineStart_ + 1;
        return column < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(column) : INT_MAX;
    }

    // One byte, counting line ends: LF, CR, and CRLF as one.
    void Step() {
        const char c = text_[i_++];
        if (c == '\n' || (c == '\r' && (i_ == text_.size() || text_[i_] != '\n'))) {
            if (line_ < INT_MAX) ++line_;
            lineStart_ = i_;
        }
    }

    bool At(std::string_view s) const { return text_.substr(i_, s.size()) == s; }

    void SkipBlanksAndComments() {
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (c == ' ' || c == '\t') {
                ++i_;
            } else if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                Step();
            } else if (c != '/') {
                return;
            } else if (At("//")) {
                while (i_ < text_.size() && text_[i_] != '\n' && text_[i_] != '\r') ++i_;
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
    int line_ = 1;
    std::size_t lineStart_ = 0;
};

constexpr std::array<std::string_view, 4> kVectorStatements = {"translate", "rotate", "scale", "matrix"};
// Directives that open a section closed by #end.
constexpr std::array<std::string_view, 7> kOpeningDirectives = {"if",  "ifdef", "ifndef", "while",
                                                                "for", "macro", "switch"};
// Words whose value in a declaration is never a float, a vector or a transform.
constexpr std::array<std::string_view, 6> kOpaqueValues = {"function",   "array", "spline",
                                                           "dictionary", "color", "colour"};

template <std::size_t N>
bool OneOf(std::string_view word, const std::array<std::string_view, N>& words) {
    for (std::string_view w : words)
        if (w == word) return true;
    return false;
}

// A token after which a '<' compares rather than opens a vector.
bool EndsOperand(const Token& t) {
    return t.kind == Kind::Number || t.kind == Kind::Word || t.kind == Kind::String || t.Is(')') || t.Is(']') ||
           t.Is('>');
}

class Scanner {
  public:
    Scanner(std::string_view file, const ReadOptions& options, const ScanSink& sink)
        : file_(file), cursor_(file), session_(options), sink_(sink) {}

    void Run() {
        for (Token t = cursor_.Next(); t.kind != Kind::End; t = cursor_.Next()) {
            if (StartsStatement(t, cursor_)) {
                Statements(t);
            } else if (t.Is('{')) {
                ++depth_;
            } else if (t.Is('}')) {
                if (depth_ > 0) --depth_;
            } else if (t.kind == Kind::Directive) {
                Directive(t);
            }
        }
    }

  private:
    // Whether `t`, with `after` just past it, starts a transformation statement.
    bool StartsStatement(const Token& t, const Cursor& after) const {
        if (t.kind != Kind::Word) return false;
        if (OneOf(t.word, kVectorStatements)) return true;
        if (t.word == "transform") {
            const Token next = after.Peek();
            return next.Is('{') || next.kind == Kind::Word;
        }
        if (scene::FindNamedTransform(t.word) != nullptr) return after.Peek().Is('(');
        return !transforms_.empty() && transforms_.find(t.word) != transforms_.end();
    }

    bool NextStartsStatement() const {
        Cursor ahead = cursor_;
        const Token t = ahead.Next();
        return StartsStatement(t, ahead);
    }

    // The rest of the statement that `first` starts; the end of its last byte.
    std::size_t Statement(const Token& first) {
        if (first.IsWord("transform")) {
            const Token next = cursor_.Next();
            return next.Is('{') ? Block(next) : next.end;
        }
        if (OneOf(first.word, kVectorStatements)) return Expression(first.end);
        if (cursor_.Peek().Is('(')) return Balanced(cursor_.Next());
        return first.end;  // a declared transform's name
    }

    // A run: `first` and every statement that follows it at once.
    void Statements(const Token& first) {
        std::size_t end = Statement(first);
        while (NextStartsStatement()) end = Statement(cursor_.Next());
        Record(first, end);
    }

    void Record(const Token& first, std::size_t end) {
        ScanRecord record;
        record.line = first.line;
        record.column = first.column;
        record.text = file_.substr(first.begin, end - first.begin);
        const StatementReading reading = session_.Read(record.text, first.line, first.column);
        if (reading.ok()) {
            // As `compose` gives it: the step composed onto the identity.
            State s;
            SetIdentity(s);
            s.StepMatrix = reading.step;
            MatrixMultiply(s);
            record.matrix = s.CurrentMatrix;
            record.statements = StatementText(s.CurrentMatrix);
        } else {
            record.error = reading.error;
        }
        sink_(record);
    }

    // Steps over `{` … `}`, whatever stands inside; the end of the closing brace.
    std::size_t Block(const Token& open) {
        std::size_t depth = 1, end = open.end;
        while (depth > 0) {
            const Token t = cursor_.Next();
            if (t.kind == Kind::End) break;
            if (t.Is('{')) ++depth;
            if (t.Is('}')) --depth;
            end = t.end;
        }
        return end;
    }

    // Steps over an opening '(' '[' or '<' and what it holds, up to its closing token or the
    // first brace, directive or end of the file, which a broken vector leaves standing.
    std::size_t Balanced(const Token& open) {
        open_.assign(1, open.punct);
        std::size_t end = open.end;
        Token previous = open;
        while (!open_.empty()) {
            const Token t = cursor_.Peek();
            if (t.kind == Kind::End || t.kind == Kind::Directive || t.Is('{') || t.Is('}')) break;
            cursor_.Next();
            if (t.Is('(') || t.Is('[') || (t.Is('<') && !EndsOperand(previous))) {
                open_.push_back(t.punct);
            } else if (t.Is(')') || t.Is(']') || (t.Is('>') && open_.back() == '<')) {
                open_.pop_back();
            }
            end = t.end;
            previous = t;
        }
        return end;
    }

    // Steps over an expression: operands (numbers, names, calls, vectors, parentheses, each
    // with its .x-like components) joined by + - * /. Where none stands, nothing is taken
    // and the reader names what is missing. `end` is where the text before it ends.
    std::size_t Expression(std::size_t end) {
        bool operand = true;
        for (;;) {
            Cursor ahead = cursor_;
            const Token t = ahead.Next();
            if (!operand) {
                if (!(t.Is('+') || t.Is('-') || t.Is('*') || t.Is('/'))) return end;
                cursor_ = ahead, end = t.end, operand = true;
                continue;
            }
            if (t.Is('+') || t.Is('-') || t.Is('!')) {
                cursor_ = ahead, end = t.end;
                continue;
            }
            if (t.kind == Kind::Number) {
                cursor_ = ahead, end = t.end;
            } else if (t.kind == Kind::Word && !StartsStatement(t, ahead) && t.word != "transform") {
                cursor_ = ahead, end = t.end;
                if (cursor_.Peek().Is('(')) end = Balanced(cursor_.Next());
            } else if (t.Is('<') || t.Is('(')) {
                cursor_ = ahead;
                end = Balanced(t);
            } else {
                return end;
            }
            operand = false;
            // Components: V.x, (A + B).y.
            for (;;) {
                ahead = cursor_;
                if (!ahead.Next().Is('.')) break;
                const Token component = ahead.Next();
                if (component.kind != Kind::Word) break;
                cursor_ = ahead, end = component.end;
            }
        }
    }

    void Directive(const Token& t) {
        if (t.word == "declare" || t.word == "local") return Declaration(t);
        if (t.word == "end") {
            if (!sections_.empty()) sections_.pop_back();
            return;
        }
        if (!OneOf(t.word, kOpeningDirectives)) return;
        if (Repeats(t.word) && !InRepeatedSection()) NamesSetWithin(t);
        sections_.push_back(t.word);
        if (t.word == "for" && cursor_.Peek().Is('(')) {
            cursor_.Next();
            const Token counter = cursor_.Peek();
            if (counter.kind == Kind::Word)
                session_.Unreadable(counter.word,
                                    std::string("'").append(counter.word) + "' is a '#for' loop's counter");
        } else if (t.word == "macro") {
            const Token name = cursor_.Peek();
            if (name.kind != Kind::Word) return;
            cursor_.Next();
            if (!cursor_.Peek().Is('(')) return;
            cursor_.Next();
            for (Token p = cursor_.Peek(); p.kind == Kind::Word || p.Is(','); p = cursor_.Peek()) {
                cursor_.Next();
                if (p.kind == Kind::Word)
                    session_.Unreadable(p.word, "'" + std::string(p.word) + "' is a parameter of the macro '" +
                                                    std::string(name.word) + "'");
            }
        }
    }

    // Loops and macros run their text again and again: a name they set has no one value,
    // not even in the runs that stand before the #declare within them.
    static bool Repeats(std::string_view directive) {
        return directive == "while" || directive == "for" || directive == "macro";
    }

    bool InRepeatedSection() const {
        for (const std::string_view open : sections_)
            if (Repeats(open)) return true;
        return false;
    }

    // Looks ahead through the section that `directive` opens, to its #end, and makes every
    // name declared within it unreadable from here on. Only the outermost such section
    // looks ahead, so no byte is looked at more than twice.
    void NamesSetWithin(const Token& directive) {
        const std::string reason = "' is set inside the '#" + std::string(directive.word) + "' at " +
                                   std::to_string(directive.line) + ":" + std::to_string(directive.column) +
                                   ", whose values are not read";
        Cursor ahead = cursor_;
        for (std::size_t depth = 1; depth > 0;) {
            const Token t = ahead.Next();
            if (t.kind == Kind::End) break;
            if (t.kind != Kind::Directive) continue;
            if (OneOf(t.word, kOpeningDirectives)) {
                ++depth;
            } else if (t.word == "end") {
                --depth;
            } else if (t.word == "declare" || t.word == "local") {
                const Token name = ahead.Peek();
                if (name.kind == Kind::Word)
                    session_.Unreadable(name.word, std::string("'").append(name.word) + reason);
            }
        }
    }

    // `#declare NAME = VALUE`: at the top level, a float, vector or transform value is
    // read after any run it holds, so that the runs after it may use the name.
    void Declaration(const Token& directive) {
        const Token name = cursor_.Peek();
        if (name.kind != Kind::Word) return;
        cursor_.Next();
        if (!cursor_.Peek().Is('=')) return;
        const Token equals = cursor_.Next();
        const std::string key(name.word);
        const std::string quoted = "'" + key + "'";
        if (depth_ > 0 || !sections_.empty()) {
            transforms_.erase(key);
            const std::string where =
                depth_ > 0 ? "inside a block" : "inside '#" + std::string(sections_.back()) + "' … '#end'";
            return session_.Unreadable(name.word, quoted + " is declared " + where + ", which is not read");
        }

        Cursor ahead = cursor_;
        const Token value = ahead.Next();
        bool transform = false;
        std::size_t end = 0;
        if (StartsStatement(value, ahead) && !OneOf(value.word, kVectorStatements)) {
            // A transform: listed as a run of its own before the name is read, unless it
            // is another declared transform's name.
            const bool alias = transforms_.find(value.word) != transforms_.end();
            cursor_ = ahead;
            end = Statement(value);
            if (!alias) Record(value, end);
            transform = true;
        } else if (const std::string opaque = Opaque(value, ahead); !opaque.empty()) {
            transforms_.erase(key);
            return session_.Unreadable(name.word, quoted + " is declared as " + opaque + ", which is not read");
        } else {
            end = Expression(equals.end);
            if (end == equals.end) return;  // nothing a value could start with
        }
        if (cursor_.Peek().Is(';')) end = cursor_.Next().end;

        const StatementReading reading =
            session_.Read(file_.substr(directive.begin, end - directive.begin), directive.line, directive.column);
        if (!reading.ok()) session_.Unreadable(name.word, quoted + " does not read: " + ErrorText(*reading.error));
        if (transform)
            transforms_.insert(key);
        else
            transforms_.erase(key);
    }

    // What a value that is not a float, a vector or a transform is, or nothing.
    static std::string Opaque(const Token& value, const Cursor& after) {
        if (value.kind == Kind::String) return "a string";
        if (value.kind != Kind::Word) return {};
        if (after.Peek().Is('{')) return "'" + std::string(value.word) + " { … }'";
        if (OneOf(value.word, kOpaqueValues)) return "'" + std::string(value.word) + "'";
        return {};
    }

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::string_view file_;
    Cursor cursor_;
    SceneSession session_;
    const ScanSink& sink_;
    std::size_t depth_ = 0;                                                  // of braces
    std::vector<std::string_view> sections_;                                 // open #if, #while, #macro …
    std::vector<char> open_;                                                 // Balanced's open brackets
    std::unordered_set<std::string, NameHash, std::equal_to<>> transforms_;  // the declared transforms' names
};

}  // namespace

void ScanScene(std::string_view file, const ReadOptions& options, const ScanSink& sink) {
    Scanner(file, options, sink).Run();
}

std::size_t ScanTokens(std::string_view file) {
    Cursor cursor(file);
    std::size_t count = 0;
    while (cursor.Next().kind != Kind::End) ++count;
    return count;
}

}  // namespace kestrane
