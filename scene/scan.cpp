#include "scene/scan.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/composition.h"
#include "scene/named_transforms.h"
#include "scene/scan_cursor.h"
#include "scene/statement_writer.h"
#include "scene/vocabulary.h"

namespace kestrane {

namespace {

using scene::ScanCursor;
using scene::ScanKind;
using scene::ScanToken;

// Whether a directive (its name without '#') opens a section that #end closes.
bool OpensSection(std::string_view directive) {
    const scene::DirectiveWord* d = scene::FindDirective(directive);
    return d != nullptr && d->opensSection;
}

// Whether a declaration's value that starts with the word is never a float, a vector or a
// transform.
bool IsOpaqueValue(std::string_view word) {
    for (std::string_view w : {"function", "array", "spline", "dictionary", "color", "colour"})
        if (w == word) return true;
    return false;
}

// A token after which a '<' compares rather than opens a vector.
bool EndsOperand(const ScanToken& t) {
    return t.kind == ScanKind::Number || t.kind == ScanKind::Word || t.kind == ScanKind::String || t.Is(')') ||
           t.Is(']') || t.Is('>');
}

class Scanner {
  public:
    Scanner(std::string_view file, const ReadOptions& options, const ScanSink& sink)
        : file_(file), cursor_(file), session_(options), sink_(sink) {}

    void Run() {
        for (ScanToken t = cursor_.Next(); t.kind != ScanKind::End; t = cursor_.Next()) {
            if (StartsStatement(t, cursor_)) {
                Statements(t);
            } else if (t.Is('{')) {
                ++depth_;
            } else if (t.Is('}')) {
                if (depth_ > 0) --depth_;
            } else if (t.kind == ScanKind::Directive) {
                Directive(t);
            }
        }
    }

  private:
    // Whether `t`, with `after` just past it, starts a transformation statement.
    bool StartsStatement(const ScanToken& t, const ScanCursor& after) const {
        if (t.kind != ScanKind::Word) return false;
        if (scene::TakesExpression(t.word)) return true;
        if (t.word == "transform") {
            const ScanToken next = after.Peek();
            return next.Is('{') || next.kind == ScanKind::Word;
        }
        if (scene::FindNamedTransform(t.word) != nullptr) return after.Peek().Is('(');
        return !transforms_.empty() && transforms_.find(t.word) != transforms_.end();
    }

    bool NextStartsStatement() const {
        ScanCursor ahead = cursor_;
        const ScanToken t = ahead.Next();
        return StartsStatement(t, ahead);
    }

    // The rest of the statement that `first` starts; the end of its last byte.
    std::size_t Statement(const ScanToken& first) {
        if (first.IsWord("transform")) {
            const ScanToken next = cursor_.Next();
            return next.Is('{') ? Block(next) : next.end;
        }
        if (scene::TakesExpression(first.word)) return Expression(first.end);
        if (cursor_.Peek().Is('(')) return Balanced(cursor_.Next());
        return first.end;  // a declared transform's name
    }

    // A run: `first` and every statement that follows it at once.
    void Statements(const ScanToken& first) {
        std::size_t end = Statement(first);
        while (NextStartsStatement()) end = Statement(cursor_.Next());
        Record(first, end);
    }

    void Record(const ScanToken& first, std::size_t end) {
        ScanRecord record;
        record.line = first.line;
        record.column = first.column;
        record.text = file_.substr(first.begin, end - first.begin);
        const StatementReading reading = session_.Read(record.text, first.line, first.column);
        if (reading.ok()) {
            // As `compose` gives it: the step composed onto the identity.
            record.matrix = ComposeOntoIdentity(reading.step);
            record.statements = StatementText(*record.matrix);
        } else {
            record.error = reading.error;
        }
        sink_(record);
    }

    // Steps over `{` … `}`, whatever stands inside; the end of the closing brace.
    std::size_t Block(const ScanToken& open) {
        std::size_t depth = 1, end = open.end;
        while (depth > 0) {
            const ScanToken t = cursor_.Next();
            if (t.kind == ScanKind::End) break;
            if (t.Is('{')) ++depth;
            if (t.Is('}')) --depth;
            end = t.end;
        }
        return end;
    }

    // Steps over an opening '(' '[' or '<' and what it holds, up to its closing token or the
    // first brace, directive or end of the file, which a broken vector leaves standing.
    std::size_t Balanced(const ScanToken& open) {
        open_.assign(1, open.punct);
        std::size_t end = open.end;
        ScanToken previous = open;
        while (!open_.empty()) {
            const ScanToken t = cursor_.Peek();
            if (t.kind == ScanKind::End || t.kind == ScanKind::Directive || t.Is('{') || t.Is('}')) break;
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
            ScanCursor ahead = cursor_;
            const ScanToken t = ahead.Next();
            if (!operand) {
                if (!(t.Is('+') || t.Is('-') || t.Is('*') || t.Is('/'))) return end;
                cursor_ = ahead, end = t.end, operand = true;
                continue;
            }
            if (t.Is('+') || t.Is('-') || t.Is('!')) {
                cursor_ = ahead, end = t.end;
                continue;
            }
            if (t.kind == ScanKind::Number) {
                cursor_ = ahead, end = t.end;
            } else if (t.kind == ScanKind::Word && !StartsStatement(t, ahead) && t.word != "transform") {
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
                const ScanToken component = ahead.Next();
                if (component.kind != ScanKind::Word) break;
                cursor_ = ahead, end = component.end;
            }
        }
    }

    void Directive(const ScanToken& t) {
        if (t.word == "declare" || t.word == "local") return Declaration(t);
        if (t.word == "end") {
            if (!sections_.empty()) sections_.pop_back();
            return;
        }
        if (!OpensSection(t.word)) return;
        if (Repeats(t.word) && !InRepeatedSection()) NamesSetWithin(t);
        sections_.push_back(t.word);
        if (t.word == "for" && cursor_.Peek().Is('(')) {
            cursor_.Next();
            const ScanToken counter = cursor_.Peek();
            if (counter.kind == ScanKind::Word)
                session_.Unreadable(counter.word,
                                    std::string("'").append(counter.word) + "' is a '#for' loop's counter");
        } else if (t.word == "macro") {
            const ScanToken name = cursor_.Peek();
            if (name.kind != ScanKind::Word) return;
            cursor_.Next();
            if (!cursor_.Peek().Is('(')) return;
            cursor_.Next();
            for (ScanToken p = cursor_.Peek(); p.kind == ScanKind::Word || p.Is(','); p = cursor_.Peek()) {
                cursor_.Next();
                if (p.kind == ScanKind::Word)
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
    void NamesSetWithin(const ScanToken& directive) {
        const std::string reason = "' is set inside the '#" + std::string(directive.word) + "' at " +
                                   std::to_string(directive.line) + ":" + std::to_string(directive.column) +
                                   ", whose values are not read";
        ScanCursor ahead = cursor_;
        for (std::size_t depth = 1; depth > 0;) {
            const ScanToken t = ahead.Next();
            if (t.kind == ScanKind::End) break;
            if (t.kind != ScanKind::Directive) continue;
            if (OpensSection(t.word)) {
                ++depth;
            } else if (t.word == "end") {
                --depth;
            } else if (t.word == "declare" || t.word == "local") {
                const ScanToken name = ahead.Peek();
                if (name.kind == ScanKind::Word)
                    session_.Unreadable(name.word, std::string("'").append(name.word) + reason);
            }
        }
    }

    // `#declare NAME = VALUE`: at the top level, a float, vector or transform value is
    // read after any run it holds, so that the runs after it may use the name.
    void Declaration(const ScanToken& directive) {
        const ScanToken name = cursor_.Peek();
        if (name.kind != ScanKind::Word) return;
        cursor_.Next();
        if (!cursor_.Peek().Is('=')) return;
        const ScanToken equals = cursor_.Next();
        const std::string key(name.word);
        const std::string quoted = "'" + key + "'";
        if (depth_ > 0 || !sections_.empty()) {
            transforms_.erase(key);
            const std::string where =
                depth_ > 0 ? "inside a block" : "inside '#" + std::string(sections_.back()) + "' … '#end'";
            return session_.Unreadable(name.word, quoted + " is declared " + where + ", which is not read");
        }

        ScanCursor ahead = cursor_;
        const ScanToken value = ahead.Next();
        bool transform = false;
        std::size_t end = 0;
        if (StartsStatement(value, ahead) && !scene::TakesExpression(value.word)) {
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
    static std::string Opaque(const ScanToken& value, const ScanCursor& after) {
        if (value.kind == ScanKind::String) return "a string";
        if (value.kind != ScanKind::Word) return {};
        if (after.Peek().Is('{')) return "'" + std::string(value.word) + " { … }'";
        if (IsOpaqueValue(value.word)) return "'" + std::string(value.word) + "'";
        return {};
    }

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::string_view file_;
    ScanCursor cursor_;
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
    ScanCursor cursor(file);
    std::size_t count = 0;
    while (cursor.Next().kind != ScanKind::End) ++count;
    return count;
}

}  // namespace kestrane
