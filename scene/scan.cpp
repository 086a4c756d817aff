#include "scene/scan.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "engine/composition.h"
#include "scene/named_transforms.h"
#include "scene/scan_walker.h"
#include "scene/statement_writer.h"
#include "scene/vocabulary.h"

namespace kestrane {

namespace scene {

namespace {

// Whether a declaration's value that starts with the word is never a float, a vector or a
// transform.
bool IsOpaqueValue(std::string_view word) {
    for (std::string_view w : {"function", "array", "spline", "dictionary", "color", "colour"})
        if (w == word) return true;
    return false;
}

// A token after which a '<' compares rather than opens a vector.
bool EndsOperand(const Token& t) {
    return t.kind == Kind::Number || t.kind == Kind::Word || t.kind == Kind::String || t.kind == Kind::RightParen ||
           t.kind == Kind::RightBracket || t.kind == Kind::Greater;
}

// The operators between two operands of an expression.
bool IsBinaryOperator(Kind k) {
    switch (k) {
        case Kind::Plus:
        case Kind::Minus:
        case Kind::Star:
        case Kind::Slash:
        case Kind::Less:
        case Kind::LessEqual:
        case Kind::Equals:
        case Kind::NotEqual:
        case Kind::GreaterEqual:
        case Kind::Greater:
        case Kind::And:
        case Kind::Or:
        case Kind::Question:
        case Kind::Colon:
            return true;
        default:
            return false;
    }
}

std::string Shortest(double x) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string ValueText(const Value& v) {
    if (!v.vector()) return Shortest(v.v[0]);
    std::string text = "<" + Shortest(v.v[0]);
    for (int k = 1; k < v.size; ++k) text += ", " + Shortest(v.v[k]);
    return text + ">";
}

// The longest a how-reached text shows of a call's arguments.
constexpr std::size_t kArgumentsShown = 48;
// How many of the loops and calls around a run its how-reached text names, innermost.
constexpr std::size_t kContextsShown = 4;

}  // namespace

void SceneWalker::Run() {
    r_.strict_ = false;
    r_.walker_ = this;
    r_.lexer_->SetNumberValues(false);
    r_.Advance();
    Walk();
    // A macro never called lists its runs once, unevaluated.
    const std::string never = "in a macro that is never called";
    for (std::size_t k = 0; k < r_.macros_.size(); ++k) {
        if (r_.macros_[k].called) continue;
        const std::string reached =
            "in the macro " + NameText(r_.macros_[k].name.text) + " defined at " + PositionText(r_.macros_[k].name.at);
        WalkBodyUnevaluated(static_cast<std::uint32_t>(k), never, &reached);
    }
    if (unlisted_ > 0) {
        ScanRecord last = firstUnlisted_;
        last.error = TextError{{last.line, last.column},
                               "and " + std::to_string(unlisted_) + (unlisted_ == 1 ? " more run" : " more runs") +
                                   " from here on, not listed: a file gives at most 1000000 records"};
        sink_(last);
    }
}

void SceneWalker::Walk() {
    const std::size_t base = r_.inputs_.size();
    for (;;) {
        const Token& t = r_.token_;
        if (t.kind == Kind::End) {
            if (r_.inputs_.size() == base) return;
            CallEnds();
            continue;
        }
        if (t.kind == Kind::Directive) {
            r_.Directive();
            continue;
        }
        if (t.kind == Kind::Word) {
            if (StartsStatement()) {
                Statements();
                continue;
            }
            if (const NameValue* n = r_.names_.Find(t.text);
                n != nullptr && n->kind == Declared::Macro && r_.PeekNext().kind == Kind::LeftParen) {
                Call();
                continue;
            }
        }
        r_.Advance();
    }
}

// A macro called where the scan walks: its arguments read as a piece, its body walked.
void SceneWalker::Call() {
    const Token name = r_.token_;
    const std::uint32_t macro = r_.names_.Find(name.text)->slot;
    r_.macros_[macro].called = true;  // its runs are listed here, whether the call reads or not
    const Mark from = r_.Here();
    r_.Advance();
    const Token open = r_.token_;
    r_.Advance();
    const char* end = Balanced(open);
    const Token resume = r_.token_;
    std::vector<Reader::CallArgument> arguments;
    const std::string called = NameText(name.text) + "(…) called at " + PositionText(name.at);
    std::optional<TextError> error =
        r_.ReadPiece(from, end, [&] { return r_.CallArguments(name, macro, arguments) && r_.Advance(); });
    // Shown as the caller sees them: a name passed by name by its value, where it has one.
    std::string shown;
    for (const Reader::CallArgument& a : arguments) {
        if (!shown.empty()) shown += ", ";
        const NameValue* n = a.byName ? r_.names_.Find(a.name) : nullptr;
        if (n != nullptr && (n->kind == Declared::Float || n->kind == Declared::Vector)) {
            shown += ValueText(n->value);
        } else if (a.byName) {
            shown += NameText(a.name);
        } else {
            shown += a.held.kind == Declared::Transform ? std::string("transform") : ValueText(a.held.value);
        }
    }
    if (shown.size() > kArgumentsShown) shown = shown.substr(0, kArgumentsShown) + "…";
    if (!error && !r_.EnterCall(name, macro, arguments)) {
        error = std::move(r_.error_);
        r_.error_.reset();
    }
    if (error) {
        // Reached through the call, which did not begin.
        std::string reached = Reached();
        reached += (reached.empty() ? "in " : ", in ") + called;
        WalkBodyUnevaluated(macro, "in " + called + ", whose call does not read: " + ErrorText(*error), &reached);
        r_.token_ = resume;
        return;
    }
    Reader::Call& call = r_.calls_.back();
    call.resume = resume;
    call.arguments = std::move(shown);
    r_.contexts_.push_back({true, static_cast<std::uint32_t>(r_.calls_.size() - 1)});
    r_.Advance();
}

void SceneWalker::CallEnds() {
    r_.OpenSectionsAtEnd();
    const Token resume = r_.calls_.back().resume;
    r_.LeaveCall();
    r_.token_ = resume;
}

void SceneWalker::WalkBodyUnevaluated(std::uint32_t macro, const std::string& why, const std::string* reached) {
    const Reader::Macro& m = r_.macros_[macro];
    Reader::Input body;
    body.tape = true;
    body.next = m.begin;
    body.end = m.end;
    body.last = m.last;
    body.last.kind = Kind::End;
    r_.PushInput(std::move(body));
    r_.Advance();
    WalkUnevaluated(why, {}, false, reached);
    r_.PopInput();
}

void SceneWalker::Unevaluated(const Token& directive, const std::string& why) {
    const std::string where =
        "the '#" + std::string(DirectiveName(directive)) + "' at " + PositionText(directive.at) + ", not evaluated";
    // A name set there says why too: a loop past its bound has run, but its values do not count.
    WalkUnevaluated("in " + where + ": " + why, "is set in " + where + ": " + why, true, nullptr);
}

void SceneWalker::WalkUnevaluated(const std::string& why, const std::string& set, bool toSectionEnd,
                                  const std::string* reached) {
    for (int depth = 0;;) {
        const Token& t = r_.token_;
        if (t.kind == Kind::End) return;
        if (t.kind == Kind::Directive) {
            const std::string_view name = DirectiveName(t);
            const DirectiveWord* d = FindDirective(name);
            if (name == "end") {
                if (depth == 0 && toSectionEnd) return;
                if (depth > 0) --depth;
            } else if (d != nullptr && d->opensSection) {
                ++depth;
            } else if ((name == "declare" || name == "local") && !set.empty()) {
                r_.Advance();
                if (r_.token_.kind == Kind::Word)
                    r_.names_.DeclareUnreadable(r_.token_.text, "'" + std::string(r_.token_.text) + "' " + set);
                continue;
            }
            r_.Advance();
            continue;
        }
        if (t.kind == Kind::Word && StartsStatement()) {
            Statements(&why, reached);
            continue;
        }
        r_.Advance();
    }
}

bool SceneWalker::StartsStatement() {
    const Token& t = r_.token_;
    if (t.kind != Kind::Word) return false;
    if (TakesExpression(t.text)) return true;
    if (t.text == "transform") {
        const Token next = r_.PeekNext();
        return next.kind == Kind::LeftBrace || next.kind == Kind::Word;
    }
    if (FindNamedTransform(t.text) != nullptr) return r_.PeekNext().kind == Kind::LeftParen;
    const NameValue* n = r_.names_.Find(t.text);
    return n != nullptr && (n->kind == Declared::Transform || (n->kind == Declared::Unreadable && n->transform));
}

const char* SceneWalker::Statement(const Token& first) {
    if (first.text == "transform") {
        const Token next = r_.token_;
        r_.Advance();
        return next.kind == Kind::LeftBrace ? Block(next) : next.end();
    }
    if (TakesExpression(first.text)) return Expression(first.end());
    if (r_.token_.kind == Kind::LeftParen) {
        const Token open = r_.token_;
        r_.Advance();
        return Balanced(open);
    }
    return first.end();  // a declared transform's name
}

void SceneWalker::Statements(const std::string* why, const std::string* reached) {
    const Token first = r_.token_;
    const Mark from = r_.Here();
    r_.Advance();
    const char* end = Statement(first);
    while (StartsStatement()) {
        const Token next = r_.token_;
        r_.Advance();
        end = Statement(next);
    }
    Record(from, first, end, why, reached);
}

// Steps over `{` … `}`, whatever stands inside; the end of the closing brace.
const char* SceneWalker::Block(const Token& open) {
    const char* end = open.end();
    for (int depth = 1; depth > 0;) {
        const Token t = r_.token_;
        if (t.kind == Kind::End) break;
        r_.Advance();
        if (t.kind == Kind::LeftBrace) ++depth;
        if (t.kind == Kind::RightBrace) --depth;
        end = t.end();
    }
    return end;
}

// Steps over what an opening '(' '[' or '<' holds, up to its closing token or the first
// brace, directive or end of the file, which a broken vector leaves standing.
const char* SceneWalker::Balanced(const Token& open) {
    open_.assign(1, open.kind);
    const char* end = open.end();
    Token previous = open;
    while (!open_.empty()) {
        const Token t = r_.token_;
        if (t.kind == Kind::End || t.kind == Kind::Directive || t.kind == Kind::LeftBrace || t.kind == Kind::RightBrace)
            break;
        r_.Advance();
        if (t.kind == Kind::LeftParen || t.kind == Kind::LeftBracket ||
            (t.kind == Kind::Less && !EndsOperand(previous))) {
            open_.push_back(t.kind);
        } else if (t.kind == Kind::RightParen || t.kind == Kind::RightBracket ||
                   (t.kind == Kind::Greater && open_.back() == Kind::Less)) {
            open_.pop_back();
        }
        end = t.end();
        previous = t;
    }
    return end;
}

// Steps over an expression: operands (numbers, names, calls, vectors, parentheses, each
// with its .x-like components) joined by operators. Where none stands, nothing is taken
// and the reader names what is missing. `end` is where the text before it ends.
const char* SceneWalker::Expression(const char* end) {
    for (bool operand = true;;) {
        const Token t = r_.token_;
        if (!operand) {
            if (!IsBinaryOperator(t.kind)) return end;
            r_.Advance();
            end = t.end();
            operand = true;
            continue;
        }
        if (t.kind == Kind::Plus || t.kind == Kind::Minus || t.kind == Kind::Not) {
            r_.Advance();
            end = t.end();
            continue;
        }
        if (t.kind == Kind::Number) {
            r_.Advance();
            end = t.end();
        } else if (t.kind == Kind::Word && t.text != "transform" && !StartsStatement()) {
            r_.Advance();
            end = t.end();
            if (r_.token_.kind == Kind::LeftParen) {
                const Token open = r_.token_;
                r_.Advance();
                end = Balanced(open);
            }
        } else if (t.kind == Kind::Less || t.kind == Kind::LeftParen) {
            r_.Advance();
            end = Balanced(t);
        } else {
            return end;
        }
        operand = false;
        // Components: V.x, (A + B).y; a '.' before a word is always a Dot and a word.
        while (r_.token_.kind == Kind::Dot) {
            r_.Advance();
            end = r_.token_.end();
            r_.Advance();
        }
    }
}

void SceneWalker::Record(const Mark& from, const Token& first, const char* end, const std::string* why,
                         const std::string* reached) {
    ScanRecord record;
    record.line = first.at.line;
    record.column = first.at.column;
    record.text = std::string_view(first.text.data(), static_cast<std::size_t>(end - first.text.data()));
    if (Unlisted(record)) return;
    if (why != nullptr) {
        record.error = TextError{first.at, *why};
    } else {
        Matrix step = kIdentity;
        r_.note_.reset();
        if (std::optional<TextError> error = r_.ReadPiece(from, end, [&] { return r_.Statements(step, nullptr); })) {
            record.error = std::move(error);
        } else {
            // As `compose` gives it: the step composed onto the identity.
            record.matrix = ComposeOntoIdentity(step);
            record.statements = Written(*record.matrix);
            record.note = std::move(r_.note_);
        }
        r_.note_.reset();
    }
    record.reached = reached != nullptr ? *reached : Reached();
    ++records_;
    sink_(record);
}

// Past the most records a file gives, a run is only counted, and the first such kept.
bool SceneWalker::Unlisted(const ScanRecord& record) {
    if (records_ < kMaxScanRecords) return false;
    if (unlisted_++ == 0) firstUnlisted_ = record;
    return true;
}

// A run whose step is already known: a declared transform a macro call gave.
void SceneWalker::RecordValue(const Token& first, const char* end, const Matrix& step) {
    ScanRecord record;
    record.line = first.at.line;
    record.column = first.at.column;
    record.text = std::string_view(first.text.data(), static_cast<std::size_t>(end - first.text.data()));
    if (Unlisted(record)) return;
    record.matrix = ComposeOntoIdentity(step);
    record.statements = Written(*record.matrix);
    record.reached = Reached();
    ++records_;
    sink_(record);
}

// The statement writer searches its candidates for each matrix: a loop's pass that gives a
// matrix given before reuses its text, from a small table of those written last.
const std::string& SceneWalker::Written(const Matrix& m) {
    std::uint64_t hash = 14695981039346656037u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&m);
    for (std::size_t k = 0; k < sizeof m; ++k) hash = (hash ^ bytes[k]) * 1099511628211u;
    WrittenText& slot = written_[hash % kWrittenSlots];
    if (!slot.used || std::memcmp(&slot.matrix, &m, sizeof m) != 0) {
        slot.matrix = m;
        slot.statements = StatementText(m);
        slot.used = true;
    }
    return slot.statements;
}

std::string SceneWalker::Reached() const {
    const std::vector<Reader::Context>& contexts = r_.contexts_;
    std::string text;
    const std::size_t from = contexts.size() > kContextsShown ? contexts.size() - kContextsShown : 0;
    if (from > 0) text = "…";
    for (std::size_t k = from; k < contexts.size(); ++k) {
        if (!text.empty()) text += ", ";
        const Reader::Context& c = contexts[k];
        if (c.call) {
            const Reader::Call& call = r_.calls_[c.index];
            text +=
                "in " + NameText(call.name.text) + "(" + call.arguments + ") called at " + PositionText(call.name.at);
        } else {
            const Reader::Loop& loop = r_.loops_[c.index];
            if (!loop.counter.empty()) {
                text += "in #for " + NameText(loop.counter) + " = " + Shortest(loop.value);
            } else {
                text += "in #while at " + PositionText(loop.directive.at) + ", pass " + std::to_string(loop.pass);
            }
        }
    }
    return text;
}

// What a value that is not a float, a vector or a transform is, or nothing.
std::string SceneWalker::Opaque(const Token& value) {
    if (value.kind == Kind::String) return "a string";
    if (value.kind != Kind::Word) return {};
    if (r_.PeekNext().kind == Kind::LeftBrace) return "'" + std::string(value.text) + " { … }'";
    if (IsOpaqueValue(value.text)) return "'" + std::string(value.text) + "'";
    return {};
}

// `#declare NAME = VALUE`: a float, vector or transform value is read, after any run it
// holds, so that the runs after it may use the name.
bool SceneWalker::Declaration() {
    const Token directive = r_.token_;
    const Mark from = r_.Here();
    const Names::Scope scope = DirectiveName(directive) == "local" ? Names::Scope::kLocal : Names::Scope::kVisible;
    r_.Advance();
    const Token name = r_.token_;
    if (name.kind != Kind::Word) return true;
    r_.Advance();
    if (r_.token_.kind != Kind::Equals) return true;
    const Token equals = r_.token_;
    r_.Advance();
    const Token value = r_.token_;
    const std::string quoted = "'" + std::string(name.text) + "'";
    bool transform = false, call = false;
    const char* end = nullptr;
    if (StartsStatement() && !TakesExpression(value.text)) {
        // A transform: listed as a run of its own before the name is read, unless it is
        // another declared transform's name.
        const NameValue* n = r_.names_.Find(value.text);
        const bool alias = n != nullptr && (n->kind == Declared::Transform || n->kind == Declared::Unreadable);
        const Mark at = r_.Here();
        r_.Advance();
        end = Statement(value);
        if (!alias) Record(at, value, end, nullptr, nullptr);
        transform = true;
    } else if (const std::string opaque = Opaque(value); !opaque.empty()) {
        r_.names_.DeclareUnreadable(name.text, quoted + " is declared as " + opaque + ", which is not read", false,
                                    scope);
        return true;
    } else {
        // A macro called for the value: a transform it gives is the declaration's run, listed
        // at the call once the value is read (the body is read as the call's value, not walked).
        const NameValue* n = value.kind == Kind::Word ? r_.names_.Find(value.text) : nullptr;
        call = n != nullptr && n->kind == Declared::Macro && r_.PeekNext().kind == Kind::LeftParen;
        end = Expression(equals.end());
        if (end == equals.end()) return true;  // nothing a value could start with
    }
    const char* valueEnd = end;
    if (r_.token_.kind == Kind::Semicolon) {
        end = r_.token_.end();
        r_.Advance();
    }
    if (const std::optional<TextError> error = r_.ReadPiece(from, end, [&] {
            Matrix step;
            return r_.Statements(step, nullptr);
        }))
        r_.names_.DeclareUnreadable(name.text, quoted + " does not read: " + ErrorText(*error), transform, scope);
    else if (const NameValue* declared = r_.names_.Find(name.text);
             call && declared != nullptr && declared->kind == Declared::Transform)
        RecordValue(value, valueEnd, r_.names_.MatrixOf(*declared));
    r_.note_.reset();
    return true;
}

// '#read (FILE, NAME …)' gives each name a value from a file, which is not read; any other
// directive the reader does not read is stepped over.
bool SceneWalker::OtherDirective() {
    const bool read = DirectiveName(r_.token_) == "read";
    r_.Advance();
    if (!read || r_.token_.kind != Kind::LeftParen) return true;
    r_.Advance();
    for (bool file = true; r_.token_.kind == Kind::Word || r_.token_.kind == Kind::Comma; r_.Advance()) {
        if (r_.token_.kind != Kind::Word) continue;
        if (!file)
            r_.names_.DeclareUnreadable(r_.token_.text,
                                        "'" + std::string(r_.token_.text) + "' is read from a file, which is not read");
        file = false;
    }
    return true;
}

}  // namespace scene

void ScanScene(std::string_view file, const ReadOptions& options, const ScanSink& sink) {
    scene::Names names;
    // The reader holds a State for the engine's products: on the heap, not the caller's stack.
    const auto reader = std::make_unique<scene::Reader>(file, options, names);
    scene::SceneWalker(*reader, sink).Run();
}

std::size_t ScanTokens(std::string_view file) {
    scene::Lexer lexer(file, 1, 1);
    lexer.SetNumberValues(false);  // as the scan steps through a file
    scene::Token t;
    std::size_t count = 0;
    for (lexer.Next(t); t.kind != scene::Kind::End; lexer.Next(t)) ++count;
    return count;
}

}  // namespace kestrane
