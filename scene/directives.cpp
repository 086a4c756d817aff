// The directive interpreter: where the reader's tokens come from, conditionals, loops,
// macros and the scopes of their calls.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "scene/reader.h"
#include "scene/scan_walker.h"
#include "scene/vocabulary.h"

namespace kestrane::scene {

namespace {

bool OpensSection(std::string_view name) {
    const DirectiveWord* d = FindDirective(name);
    return d != nullptr && d->opensSection;
}

std::string Named(const Token& directive) { return "'#" + std::string(DirectiveName(directive)) + "'"; }

}  // namespace

// ---- tokens -------------------------------------------------------------------------

void Reader::NextRecordedOrKept() {
    // A token from the lexer is copied onto tape_, where a macro's body is found again by its
    // indices; without a lexer the tokens come from that tape.
    if (lexer_ != nullptr) {
        lexer_->Next(token_);
        tape_.push_back(token_);
        return;
    }
    Input& in = inputs_.back();
    // Past its last token a tape goes on giving the same closing token and leaves next where it
    // is, so a further read never runs past the piece.
    token_ = in.next < in.end ? tape_[in.next++] : in.last;
}

// True means go on, in spite of the name: a scan passes over a token with a problem, while a
// reading reports it through Fail.
bool Reader::ProblemStops() { return !strict_ || Fail(token_.at, ProblemText(token_)); }

// The source already stands one past token_, so the mark keeps the token as well as the place; a
// Rewind without it would lose the token the reader stands on.
Reader::Mark Reader::Here() const {
    Mark m;
    m.input = inputs_.size() - 1;
    if (lexer_ != nullptr) {
        m.lexer = lexer_->Save();
    } else {
        m.next = inputs_.back().next;
    }
    m.token = token_;
    return m;
}

// Only the place within the top input is put back and m.input is not looked at, so the mark must
// come from the input that is on top now.
void Reader::Rewind(const Mark& m) {
    if (lexer_ != nullptr) {
        lexer_->Restore(m.lexer);
    } else {
        inputs_.back().next = m.next;
    }
    token_ = m.token;
}

Token Reader::PeekNext() {
    const Mark here = Here();
    const bool strict = strict_;
    const int recording = recording_;
    // The token is read again after the rewind, so a problem in it must not be reported yet and
    // nothing of it recorded twice.
    strict_ = false, recording_ = 0;
    Advance();
    const Token next = token_;
    Rewind(here);
    strict_ = strict, recording_ = recording;
    return next;
}

void Reader::PushInput(Input input) {
    // Notes how many sections stood open on entry; directives in this input cannot close or
    // continue those.
    input.sections = sections_.size();
    inputs_.push_back(std::move(input));
    // push_back may move the inputs, so a pointer to a lexer among them has to be taken anew.
    lexer_ = inputs_.back().tape ? nullptr : &inputs_.back().lexer;
}

void Reader::PopInput() {
    inputs_.pop_back();
    lexer_ = inputs_.empty() || inputs_.back().tape ? nullptr : &inputs_.back().lexer;
}

// Makes the text from a mark up to `end` an input of its own, which ends there, while the source's
// own place stays unchanged.
void Reader::PushPiece(const Mark& from, const char* end) {
    const Input& source = inputs_[from.input];
    Input piece;
    if (!source.tape) {
        piece.lexer = source.lexer.Until(end);
        piece.lexer.Restore(from.lexer);
    } else {
        piece.tape = true;
        piece.next = from.next;
        // Looks back from where the source stands for the token that ends at `end`, so the piece
        // must already have been read; where none is found the piece is from.token alone.
        std::size_t k = source.next;
        while (k > from.next && tape_[k - 1].end() != end) --k;
        piece.end = k;
        const Token& last = k > from.next ? tape_[k - 1] : from.token;
        piece.last.text = std::string_view(end, 0);
        piece.last.at = {last.at.line, last.at.column + static_cast<int>(last.text.size())};
    }
    PushInput(std::move(piece));
    token_ = from.token;
}

// Only the stacks' sizes are kept, not what they hold, so Unwind can drop what was added since but
// cannot bring back what was taken off.
Reader::Checkpoint Reader::Save() const {
    return {inputs_.size(), sections_.size(), loops_.size(), calls_.size(), contexts_.size(),
            depth_,         blocks_,          recording_,    inVector_,     leading_};
}

void Reader::Unwind(const Checkpoint& c) {
    while (calls_.size() > c.calls) {
        names_.LeaveCall();
        calls_.pop_back();
    }
    while (inputs_.size() > c.inputs) PopInput();
    sections_.resize(c.sections);
    loops_.resize(c.loops);
    contexts_.resize(c.contexts);
    depth_ = c.depth, blocks_ = c.blocks, recording_ = c.recording;
    inVector_ = c.inVector, leading_ = c.leading;
    bareComparison_.reset();
}

// ---- sections -----------------------------------------------------------------------

// directive: declaration | include | conditional | switch | loop | macro | '#undef' NAME
// Any other directive is refused, with what to give in its place; a scan steps over it.
bool Reader::Directive() {
    // A copy, because the handlers keep a reference to it while Advance overwrites token_.
    const Token d = token_;
    const std::string_view name = DirectiveName(d);
    if (name == "declare" || name == "local") return strict_ ? Declaration() : walker_->Declaration();
    if (name == "if") return If(d, false, false);
    if (name == "ifdef") return If(d, true, false);
    if (name == "ifndef") return If(d, true, true);
    if (name == "else" || name == "elseif") return Else(d);
    if (name == "switch") return Switch(d);
    if (name == "case" || name == "range") return FallThrough(d);
    if (name == "break") return Break(d);
    if (name == "while") return While(d);
    if (name == "for") return For(d);
    if (name == "end") return EndDirective(d);
    if (name == "macro") return MacroDefinition(d);
    if (name == "undef") return Undef(d);
    if (!strict_) return walker_->OtherDirective();
    if (name == "include") return Include();
    if (const DirectiveWord* known = FindDirective(name); known != nullptr && known->unread != nullptr)
        return Fail(d.at, std::string("'").append(d.text) + "' " + known->unread);
    return Fail(d.at, "unknown directive " + QuotedPiece(d.text));
}

// '(' expression ')'
bool Reader::Parenthesized(Value& v, const Token& directive) {
    if (token_.kind != Kind::LeftParen)
        return Fail(token_.at, "expected '(' after " + Named(directive) + ", found " + Describe(token_));
    const Token open = token_;
    if (!Deeper(open.at) || !Advance() || !Expression(v)) return false;
    if (token_.kind != Kind::RightParen) return MissingParen(open);
    --depth_;
    return Advance();
}

// A reading returns false on a fault. A scan returns true with the reason in `unread` and a value
// that means nothing, so callers must test `unread` before `value`.
bool Reader::Condition(const Token& directive, double& value, std::string& unread) {
    const auto read = [&] {
        Value v;
        if (!Parenthesized(v, directive)) return false;
        if (v.vector()) return Fail(v.at, "a vector where a float is needed");
        value = v.v[0];
        return true;
    };
    if (strict_) return read();
    const std::optional<TextError> error = walker_->ReadParenthesized(directive, read);
    if (error) unread = ErrorText(*error);
    return true;
}

// In a scan a missing '#end' counts as closed and gives true, so each caller of Skip must check
// for Kind::End before taking token_ for a directive.
bool Reader::Missing(const Token& directive, const Token& at) {
    if (!strict_) return true;
    return Fail(at.at, "missing '#end' to close the " + Named(directive) + " at " + PositionText(directive.at));
}

// What is left open at the end of an input: refused in a reading, closed in a scan.
bool Reader::OpenSectionsAtEnd() {
    // Sections below `base` belong to the inputs underneath and are not this one's to close: with
    // a base of 2 and three open, one is left over.
    const std::size_t base = inputs_.back().sections;
    if (sections_.size() <= base) return true;
    if (strict_) return Missing(sections_.back().directive, token_);
    while (sections_.size() > base) {
        // A loop's section, its entry in loops_ and, in a scan, its entry in contexts_ are pushed
        // together and so go together; a call's context is left for LeaveCall.
        if (sections_.back().kind == SectionKind::While || sections_.back().kind == SectionKind::For) {
            loops_.pop_back();
            if (!contexts_.empty() && !contexts_.back().call) contexts_.pop_back();
        }
        sections_.pop_back();
    }
    return true;
}

// Steps without evaluating to the '#end' or stop that belongs to the opened section, and leaves
// token_ on it. `levels` is the number of inner sections already open. From 0, a nested '#if'
// makes depth 1, so its '#else' is no stop; its '#end' brings depth back to 0, and the next
// '#else' or '#end' counts.
bool Reader::Skip(const Token& opened, int levels, std::initializer_list<std::string_view> stops) {
    for (int depth = levels;;) {
        if (token_.kind == Kind::End) return Missing(opened, token_);
        if (token_.kind == Kind::Directive) {
            const std::string_view name = DirectiveName(token_);
            if (name == "end") {
                if (depth == 0) return true;
                --depth;
            } else if (OpensSection(name)) {
                ++depth;
            } else if (depth == 0) {
                for (const std::string_view stop : stops)
                    if (name == stop) return true;
            }
        }
        if (!Advance()) return false;
    }
}

// Reached only in a scan, since a reading fails at the fault itself. The token the walker stops on
// is stepped past, unless it is the end.
bool Reader::Unevaluated(const Token& directive, const std::string& why) {
    walker_->Unevaluated(directive, why);
    return token_.kind == Kind::End || Advance();
}

// if: ('#if' '(' expression ')' | ('#ifdef' | '#ifndef') '(' NAME ')') statements
//     ('#elseif' '(' expression ')' statements)* ('#else' statements)? '#end'
bool Reader::If(const Token& directive, bool defined, bool negate) {
    if (!Advance()) return false;
    double value = 0;
    std::string unread;
    if (!defined) {
        if (!Condition(directive, value, unread)) return false;
    } else {
        // Only a name: nothing to evaluate, and a scan reads it as it stands.
        const auto refuse = [&](Position at, std::string message) {
            if (strict_) return Fail(at, std::move(message));
            unread = ErrorText(TextError{at, std::move(message)});
            return true;
        };
        if (token_.kind != Kind::LeftParen) {
            if (!refuse(token_.at, "expected '(' after " + Named(directive) + ", found " + Describe(token_)))
                return false;
        } else {
            const Token open = token_;
            if (!Advance()) return false;
            const Token name = token_;
            if (name.kind != Kind::Word) {
                if (!refuse(name.at, "expected a name in " + Named(directive) + " (…), found " + Describe(name)))
                    return false;
            } else if (!Advance()) {
                return false;
            } else if (token_.kind != Kind::RightParen) {
                if (strict_) return MissingParen(open);
                unread = "missing ')'";
            } else {
                // The test is only whether the name is known, whatever its value: a name declared
                // as 0 passes '#ifdef'.
                value = names_.Find(name.text) != nullptr;
                if (!Advance()) return false;
            }
        }
        if (negate) value = value == 0;
    }
    // Tested before value: a name that did not read leaves 0, which '#ifndef' has just turned into
    // 1, and that must not pass for a branch taken.
    if (!unread.empty()) return Unevaluated(directive, unread);
    if (value != 0) {
        // Only the section is noted; the branch itself is read by whoever called, until its
        // '#end', '#else' or '#elseif' comes to Directive.
        sections_.push_back({SectionKind::If, directive});
        return true;
    }
    return NextBranch(directive);
}

// The branches after one not taken: the first whose condition holds, or '#else'.
bool Reader::NextBranch(const Token& directive) {
    // For '#if (0) A #elseif (0) B #elseif (1) C #end', entered after the first condition: A is
    // skipped, 0 read, B skipped, 1 read, and token_ is left at C.
    for (;;) {
        if (!Skip(directive, 0, {"else", "elseif"})) return false;
        if (token_.kind == Kind::End) return true;
        const Token stop = token_;
        const std::string_view name = DirectiveName(stop);
        if (name == "end") return Advance();
        if (name == "else") {
            // The section keeps the '#if' and not the '#else', so a missing '#end' is reported for
            // the directive that opened it.
            sections_.push_back({SectionKind::If, directive});
            return Advance();
        }
        if (!Advance()) return false;
        double value = 0;
        std::string unread;
        if (!Condition(stop, value, unread)) return false;
        if (!unread.empty()) return Unevaluated(stop, unread);
        if (value != 0) {
            sections_.push_back({SectionKind::If, directive});
            return true;
        }
    }
}

// '#else' or '#elseif' after a branch taken: the rest is stepped over to the '#end'.
bool Reader::Else(const Token& directive) {
    // Only sections this input opened count: a macro's body cannot continue an '#if' of its
    // caller.
    const bool open = sections_.size() > inputs_.back().sections;
    if (open && sections_.back().kind == SectionKind::Switch && DirectiveName(directive) == "else")
        return FallThrough(directive);
    if (!open || sections_.back().kind != SectionKind::If) {
        if (!strict_) return Advance();
        return Fail(directive.at, Named(directive) + " without an '#if' to continue");
    }
    const Token opened = sections_.back().directive;
    // Popped here because the '#end' is stepped past below and never reaches EndDirective. With no
    // stops given to Skip, the conditions of later '#elseif' branches are not evaluated.
    sections_.pop_back();
    if (!Advance() || !Skip(opened, 0, {})) return false;
    return token_.kind == Kind::End || Advance();
}

// switch: '#switch' '(' expression ')' (('#case' '(' expression ')' | '#range' '(' expression
//         ',' expression ')' | '#else') statements '#break'?)* '#end'
// A clause without '#break' falls through into the next.
bool Reader::Switch(const Token& directive) {
    if (!Advance()) return false;
    double value = 0;
    std::string unread;
    if (!Condition(directive, value, unread)) return false;
    if (!unread.empty()) return Unevaluated(directive, unread);
    // Clauses are tried in the order they stand and the first that fits is taken, an '#else' as
    // soon as it is met. A '#break' in a clause passed over is no stop, so Skip goes past it.
    for (;;) {
        if (!Skip(directive, 0, {"case", "range", "else"})) return false;
        if (token_.kind == Kind::End) return true;
        const Token clause = token_;
        const std::string_view name = DirectiveName(clause);
        if (name == "end") return Advance();
        if (name == "else") {
            sections_.push_back({SectionKind::Switch, directive});
            return Advance();
        }
        if (!Advance()) return false;
        bool taken = false;
        if (name == "case") {
            double match = 0;
            if (!Condition(clause, match, unread)) return false;
            taken = value == match;
        } else {
            // '(' LOW ',' HIGH ')'
            const auto read = [&] {
                if (token_.kind != Kind::LeftParen)
                    return Fail(token_.at, "expected '(' after " + Named(clause) + ", found " + Describe(token_));
                const Token open = token_;
                double low = 0, high = 0;
                if (!Deeper(open.at) || !Advance() || !FloatExpression(low)) return false;
                if (token_.kind != Kind::Comma) return MissingParen(open);
                if (!Advance() || !FloatExpression(high)) return false;
                if (token_.kind != Kind::RightParen) return MissingParen(open);
                --depth_;
                // Both bounds belong to the range: (1, 3) takes 1, 2.5 and 3, while (3, 1) takes
                // nothing.
                taken = low <= value && value <= high;
                return Advance();
            };
            if (strict_) {
                if (!read()) return false;
            } else if (const std::optional<TextError> error = walker_->ReadParenthesized(clause, read)) {
                unread = ErrorText(*error);
            }
        }
        // With one clause unread it is not known which is taken, so the whole '#switch' is handed
        // on, not the clause.
        if (!unread.empty()) return Unevaluated(directive, unread);
        if (taken) {
            sections_.push_back({SectionKind::Switch, directive});
            return true;
        }
    }
}

// '#case', '#range' or '#else' reached inside a clause taken: its condition is stepped over
// and the clause goes on into it.
bool Reader::FallThrough(const Token& directive) {
    if (sections_.size() <= inputs_.back().sections || sections_.back().kind != SectionKind::Switch) {
        if (!strict_) return Advance();
        return Fail(directive.at, Named(directive) + " outside a '#switch'");
    }
    if (!Advance()) return false;
    if (DirectiveName(directive) == "else") return true;
    if (token_.kind != Kind::LeftParen) {
        if (!strict_) return true;
        return Fail(token_.at, "expected '(' after " + Named(directive) + ", found " + Describe(token_));
    }
    const Token open = token_;
    // token_ is the first '(', so depth starts by going to 1: in ((1 + 2) * 3) it goes 1, 2, 1, 0
    // and stops at the last ')'.
    for (int depth = 0;;) {
        if (token_.kind == Kind::LeftParen) ++depth;
        if (token_.kind == Kind::RightParen && --depth == 0) return Advance();
        // A directive cannot stand in a condition, so the ')' is missing; a scan leaves the
        // directive in token_ to be read next.
        if (token_.kind == Kind::End || token_.kind == Kind::Directive) return !strict_ || MissingParen(open);
        if (!Advance()) return false;
    }
}

// '#break': the rest of the '#switch' is stepped over, whatever stands open inside it.
bool Reader::Break(const Token& directive) {
    std::size_t k = sections_.size();
    while (k > inputs_.back().sections && sections_[k - 1].kind != SectionKind::Switch) --k;
    if (k == inputs_.back().sections) {
        if (!strict_) return Advance();
        return Fail(directive.at, "'#break' outside a '#switch'");
    }
    const Token opened = sections_[k - 1].directive;
    // The sections open above the '#switch', whose '#end's come first: with just a '#switch' and
    // an '#if' open, k is 1 and levels 1, so Skip passes one '#end' and stops at the second.
    const int levels = static_cast<int>(sections_.size() - k);
    // Running down to size k also takes off the '#switch' itself, at k - 1, since its '#end' is
    // stepped past here.
    while (sections_.size() >= k) {
        if (sections_.back().kind == SectionKind::While || sections_.back().kind == SectionKind::For) {
            loops_.pop_back();
            if (!strict_ && !contexts_.empty() && !contexts_.back().call) contexts_.pop_back();
        }
        sections_.pop_back();
    }
    if (!Advance() || !Skip(opened, levels, {})) return false;
    return token_.kind == Kind::End || Advance();
}

// One more pass of the text's loops, within their bound.
bool Reader::CountPass(const Token& directive) {
    // One count for all loops of the text, nested ones too; a limit of 3 lets three passes through
    // and refuses the fourth. A scan gets false without an error set, which callers tell apart by
    // error_.
    if (++iterations_ <= maxPasses_) return true;
    if (strict_) return Fail(directive.at, TooManyPasses());
    return false;
}

std::string Reader::TooManyPasses() const { return "more than " + std::to_string(maxPasses_) + " loop iterations"; }

// while: '#while' '(' expression ')' statements '#end'
bool Reader::While(const Token& directive) {
    if (!Advance()) return false;
    // Marked at the '(', before the condition is read, so that EndDirective can read the condition
    // again for each further pass.
    const Mark start = Here();
    double value = 0;
    std::string unread;
    if (!Condition(directive, value, unread)) return false;
    if (!unread.empty()) return Unevaluated(directive, unread);
    if (value == 0) {
        if (!Skip(directive, 0, {})) return false;
        return token_.kind == Kind::End || Advance();
    }
    if (!CountPass(directive)) return !error_ && Unevaluated(directive, TooManyPasses());
    Loop loop;
    loop.directive = directive;
    loop.start = start;
    loops_.push_back(loop);
    sections_.push_back({SectionKind::While, directive, static_cast<std::uint32_t>(loops_.size() - 1)});
    if (!strict_) contexts_.push_back({false, static_cast<std::uint32_t>(loops_.size() - 1)});
    return true;
}

// for: '#for' '(' NAME ',' expression ',' expression (',' expression)? ')' statements '#end'
// NAME runs from the first value while it is at most the second (at least, for a step
// below 0), by the third or 1; it is declared as #declare declares.
bool Reader::For(const Token& directive) {
    if (!Advance()) return false;
    std::string_view counter;
    double first = 0, limit = 0, step = 1;
    const auto read = [&] {
        if (token_.kind != Kind::LeftParen)
            return Fail(token_.at, "expected '(' after '#for', found " + Describe(token_));
        const Token open = token_;
        if (!Deeper(open.at) || !Advance()) return false;
        const Token name = token_;
        if (name.kind != Kind::Word)
            return Fail(name.at, "expected the counter's name after '#for (', found " + Describe(name));
        if (const char* meaning = ReservedMeaning(name.text))
            return Fail(name.at, QuotedPiece(name.text) + " is " + meaning + " and cannot be declared");
        counter = name.text;
        if (!Advance()) return false;
        double* values[] = {&first, &limit, &step};
        for (int k = 0; k < 3; ++k) {
            if (token_.kind == Kind::RightParen && k == 2) break;
            if (token_.kind != Kind::Comma)
                return Fail(token_.at, "expected ',' in '#for (NAME, START, END [, STEP])', found " + Describe(token_));
            if (!Advance() || !FloatExpression(*values[k])) return false;
        }
        if (token_.kind != Kind::RightParen) return MissingParen(open);
        --depth_;
        return Advance();
    };
    if (strict_) {
        if (!read()) return false;
    } else if (const std::optional<TextError> error = walker_->ReadParenthesized(directive, read)) {
        return Unevaluated(directive, ErrorText(*error));
    }
    Value v;
    v.v[0] = first;
    v.at = directive.at;
    // Declared before the range is tested, so the counter exists even when no pass runs: after
    // '#for (i, 5, 1)' i is 5.
    names_.DeclareValue(counter, v);
    // A step of 0 is tested as a rising one; if the body leaves the counter alone, only CountPass
    // ends such a loop.
    if (!(step < 0 ? first >= limit : first <= limit)) {
        if (!Skip(directive, 0, {})) return false;
        return token_.kind == Kind::End || Advance();
    }
    if (!CountPass(directive)) return !error_ && Unevaluated(directive, TooManyPasses());
    Loop loop;
    loop.directive = directive;
    // Marked past the ')', at the body's first token: unlike a '#while' condition, the values are
    // read once and kept in the loop.
    loop.start = Here();
    loop.counter = counter;
    loop.value = first;
    loop.limit = limit;
    loop.step = step;
    loops_.push_back(loop);
    sections_.push_back({SectionKind::For, directive, static_cast<std::uint32_t>(loops_.size() - 1)});
    if (!strict_) contexts_.push_back({false, static_cast<std::uint32_t>(loops_.size() - 1)});
    return true;
}

// '#end': a conditional ends; a loop goes back for another pass or ends.
bool Reader::EndDirective(const Token& directive) {
    if (sections_.size() <= inputs_.back().sections) {
        if (!strict_) return Advance();
        return Fail(directive.at, "'#end' without an '#if', '#switch', '#while' or '#for' to end");
    }
    // A copy, since pop removes the entry and section is still used after it.
    const Section section = sections_.back();
    const auto pop = [&] {
        sections_.pop_back();
        if (section.kind == SectionKind::While || section.kind == SectionKind::For) {
            loops_.pop_back();
            if (!strict_ && !contexts_.empty() && !contexts_.back().call) contexts_.pop_back();
        }
    };
    if (section.kind == SectionKind::If || section.kind == SectionKind::Switch) {
        pop();
        return Advance();
    }
    // Good only until loops_ changes. A '#while' condition can call a macro whose own loops grow
    // loops_, so `end` is copied before Condition and the entry is looked up anew for the pass
    // count.
    Loop& loop = loops_[section.loop];
    bool again = false;
    if (section.kind == SectionKind::While) {
        if (!loop.ended) loop.end = Here(), loop.ended = true;
        const Mark end = loop.end;
        Rewind(loop.start);
        double value = 0;
        std::string unread;
        if (!Condition(section.directive, value, unread)) return false;
        if (!unread.empty()) {
            pop();
            return Unevaluated(section.directive, unread);
        }
        again = value != 0;
        if (!again) {
            pop();
            // The failed test left the reader at the start of the body, so it goes back to the
            // '#end' and then past it.
            Rewind(end);
            return Advance();
        }
    } else {
        // The counter is looked up by name, so a change made in the body counts: in '#for (i, 1,
        // 10)' a body that sets i to 5 goes on with 6.
        const NameValue* n = names_.Find(loop.counter);
        if (n == nullptr || n->kind != Declared::Float) {
            if (strict_)
                return Fail(directive.at, "the '#for' counter " + QuotedPiece(loop.counter) + " is no longer a float");
            pop();
            return Advance();
        }
        Value v = n->value;
        v.v[0] = v.v[0] + loop.step;
        // Stored before the test, so after the loop the counter holds the first value past the
        // limit: '#for (i, 1, 3)' leaves i at 4.
        names_.DeclareValue(loop.counter, v);
        again = loop.step < 0 ? v.v[0] >= loop.limit : v.v[0] <= loop.limit;
        if (!again) {
            pop();
            return Advance();
        }
        loop.value = v.v[0];
        Rewind(loop.start);
    }
    if (!CountPass(section.directive)) {
        if (error_) return false;
        pop();
        return Unevaluated(section.directive, TooManyPasses());
    }
    ++loops_[section.loop].pass;
    return true;
}

// '#undef' NAME
bool Reader::Undef(const Token&) {
    if (!Advance()) return false;
    if (token_.kind != Kind::Word) {
        if (!strict_) return true;
        return Fail(token_.at, "expected a name after '#undef', found " + Describe(token_));
    }
    names_.Undefine(token_.text);
    return Advance();
}

// ---- macros -------------------------------------------------------------------------

// macro: '#macro' NAME '(' (NAME (',' NAME)*)? ')' tokens '#end'
// The body's tokens are kept as they stand, to be read at each call.
bool Reader::MacroDefinition(const Token& directive) {
    std::string unread;
    const auto refuse = [&](Position at, std::string message) {
        if (strict_) return Fail(at, std::move(message));
        unread = std::move(message);
        return true;
    };
    const auto parameterFault = [&](const Token& p) -> std::string {
        if (p.kind != Kind::Word) return "expected a parameter's name, found " + Describe(p);
        if (const char* meaning = ReservedMeaning(p.text))
            return QuotedPiece(p.text) + " is " + meaning + " and cannot be a parameter";
        return {};
    };
    Macro macro;
    if (!Advance()) return false;
    macro.name = token_;
    if (macro.name.kind != Kind::Word) {
        if (!refuse(macro.name.at, "expected a name after '#macro', found " + Describe(macro.name))) return false;
    } else if (const char* meaning = ReservedMeaning(macro.name.text)) {
        if (!refuse(macro.name.at, QuotedPiece(macro.name.text) + " is " + meaning + " and cannot be declared"))
            return false;
    } else if (!Advance()) {
        return false;
    } else if (token_.kind != Kind::LeftParen) {
        if (!refuse(token_.at,
                    "expected '(' after '#macro " + NameText(macro.name.text) + "', found " + Describe(token_)))
            return false;
    } else {
        const Token open = token_;
        if (!Advance()) return false;
        while (unread.empty() && token_.kind != Kind::RightParen) {
            if (const std::string fault = parameterFault(token_); !fault.empty()) {
                if (!refuse(token_.at, fault)) return false;
                break;
            }
            for (const std::string_view p : macro.parameters)
                if (p == token_.text && !refuse(token_.at, "the parameter " + QuotedPiece(p) + " is named twice"))
                    return false;
            if (!unread.empty()) break;
            macro.parameters.push_back(token_.text);
            if (!Advance()) return false;
            if (token_.kind == Kind::Comma) {
                if (!Advance()) return false;
            } else if (token_.kind != Kind::RightParen) {
                if (strict_) return MissingParen(open);
                unread = "missing ')'";
            }
        }
    }
    if (!unread.empty())
        return Unevaluated(directive, "the '#macro' at " + PositionText(directive.at) + " does not read: " + unread);
    // token_ is the parameters' ')'.
    const auto site = macroSites_.find(directive.text.data());
    // Sites are found by where the directive stands in the text, not by the macro's name: a
    // '#macro' inside a loop is met on each pass but its body is recorded once.
    const bool kept = site != macroSites_.end();
    const bool live = lexer_ != nullptr;
    if (live && !kept) {
        // token_ is the ')', so the next token read gets this index on the tape and is the body's
        // first.
        macro.begin = tape_.size();
        ++recording_;
    } else if (!live) {
        macro.begin = inputs_.back().next;
    }
    const bool values = live && lexer_->NumberValues();
    // The body is read again later from the tape, without the lexer, so number values are turned
    // on while it is recorded, even where they were off before.
    if (live) lexer_->SetNumberValues(true);
    const bool stepped = Advance() && Skip(directive, 0, {});
    // Put back before `stepped` is looked at, so a failure also leaves the lexer's setting as it
    // was.
    if (live) lexer_->SetNumberValues(values);
    if (live && !kept) --recording_;
    if (!stepped) return false;
    if (token_.kind == Kind::End) return true;  // a scan's macro without its '#end'
    macro.last = token_;
    // The '#end' was the last token taken, and end leaves it out: three body tokens at 10 to 12
    // and the '#end' at 13 give begin 10 and end 13.
    macro.end = live ? tape_.size() - 1 : inputs_.back().next - 1;
    std::uint32_t index;
    if (kept) {
        index = site->second;
    } else {
        index = static_cast<std::uint32_t>(macros_.size());
        macros_.push_back(std::move(macro));
        if (live) macroSites_.emplace(directive.text.data(), index);
    }
    // Declared on each pass over the definition, so the name means this macro again even if it was
    // undefined or declared otherwise in between.
    names_.DeclareMacro(macros_[index].name.text, index);
    return Advance();
}

// arguments: '(' (argument (',' argument)*)? ')'; argument: NAME | value
// A plain name is passed as the name itself; token_ is the ')' after.
bool Reader::CallArguments(const Token& name, std::uint32_t macro, std::vector<CallArgument>& arguments) {
    if (!Advance()) return false;
    if (token_.kind != Kind::LeftParen)
        return Fail(token_.at, "expected '(' after " + QuotedPiece(name.text) + ", found " + Describe(token_));
    const Token open = token_;
    if (!Deeper(open.at) || !Advance()) return false;
    while (token_.kind != Kind::RightParen) {
        CallArgument a;
        const Token t = token_;
        const std::optional<BuiltIn> builtIn = t.kind == Kind::Word ? FindBuiltIn(t.text) : std::nullopt;
        const bool plain =
            t.kind == Kind::Word && ReservedMeaning(t.text) == nullptr && (!builtIn || names_.Find(t.text) != nullptr);
        if (plain) {
            // Only a name that stands alone is passed by name: in f(a, a + 1) the first argument
            // is the name a, the second a value.
            const Token next = PeekNext();
            a.byName = next.kind == Kind::Comma || next.kind == Kind::RightParen;
        }
        if (a.byName) {
            a.name = t.text;
            if (!Advance()) return false;
        } else if (!AnyValue(a.held)) {
            return false;
        }
        arguments.push_back(std::move(a));
        if (token_.kind == Kind::Comma) {
            if (!Advance()) return false;
            continue;
        }
        if (token_.kind != Kind::RightParen) return MissingParen(open);
    }
    --depth_;
    const std::size_t wanted = macros_[macro].parameters.size();
    // EnterCall indexes the parameters by the arguments' positions, so the counts must agree
    // before it runs.
    if (arguments.size() != wanted) {
        return Fail(name.at, QuotedPiece(name.text) + " takes " + std::to_string(wanted) +
                                 (wanted == 1 ? " argument" : " arguments") + "; this call gives " +
                                 std::to_string(arguments.size()));
    }
    return true;
}

bool Reader::EnterCall(const Token& name, std::uint32_t macro, const std::vector<CallArgument>& arguments) {
    if (calls_.size() >= static_cast<std::size_t>(kMaxMacroNesting))
        return Fail(name.at, "macro calls nested deeper than " + std::to_string(kMaxMacroNesting));
    if (++callsMade_ > maxCalls_) return Fail(name.at, "more than " + std::to_string(maxCalls_) + " macro calls");
    Macro& m = macros_[macro];
    m.called = true;
    // What each name passed by name stands for, as the caller sees it, before any parameter
    // is bound (one may have another's name).
    std::vector<Names::Reference> references(arguments.size());
    for (std::size_t k = 0; k < arguments.size(); ++k)
        if (arguments[k].byName) references[k] = names_.ReferenceTo(arguments[k].name);
    names_.EnterCall();
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const CallArgument& a = arguments[k];
        const std::string_view parameter = m.parameters[k];
        if (a.byName) {
            names_.BindByName(parameter, references[k]);
        } else if (a.held.kind == Declared::Transform) {
            names_.DeclareTransform(parameter, a.held.matrix, Names::Scope::kLocal);
        } else {
            names_.DeclareValue(parameter, a.held.value, Names::Scope::kLocal);
        }
    }
    Input body;
    body.tape = true;
    body.next = m.begin;
    body.end = m.end;
    body.last = m.last;
    // The '#end' becomes an end of input, so the body ends as a text does, and messages there give
    // the place of the '#end'.
    body.last.kind = Kind::End;
    body.last.problem = Problem::None;
    calls_.push_back({macro, name, inputs_.size(), blocks_, Token{}, {}});
    PushInput(std::move(body));
    return true;
}

void Reader::LeaveCall() {
    // Done first, because the context is matched by the call's index, which is lost once calls_ is
    // popped.
    if (!contexts_.empty() && contexts_.back().call && contexts_.back().index == calls_.size() - 1)
        contexts_.pop_back();
    names_.LeaveCall();
    calls_.pop_back();
    // The caller's input stands just past the call's ')', while token_ is still the body's end, so
    // callers Advance next.
    PopInput();
}

// A macro where a value stands: its body's directives, one value, and its directives after.
bool Reader::MacroValue(const Token& name, std::uint32_t macro, Held& held, bool transformAllowed) {
    const bool leads = primaryLeads_;
    // Neither the arguments nor the body stand in the caller's vector.
    const InVector outer = inVector_;
    const std::optional<Position> outerComparison = bareComparison_;
    inVector_ = InVector::No;
    bareComparison_.reset();
    std::vector<CallArgument> arguments;
    if (!CallArguments(name, macro, arguments) || !EnterCall(name, macro, arguments)) return false;
    if (!Advance()) return false;
    // For a body '#if (a > b) a #else b #end' with a above b, this loop enters the '#if', the
    // value read is a, and the loop after it meets '#else', which steps past the '#end'.
    while (token_.kind == Kind::Directive)
        if (!Directive()) return false;
    leading_ = leads;
    if (transformAllowed) {
        if (!AnyValue(held)) return false;
    } else {
        if (!Expression(held.value)) return false;
        held.kind = held.value.vector() ? Declared::Vector : Declared::Float;
    }
    leading_ = false;
    while (token_.kind == Kind::Directive)
        if (!Directive()) return false;
    if (token_.kind != Kind::End)
        return Fail(token_.at, "expected the '#end' of the macro " + QuotedPiece(macros_[macro].name.text) +
                                   " after its value, found " + Describe(token_));
    if (!OpenSectionsAtEnd()) return false;
    // The value takes the call's position, so that a later message about it points at the call and
    // not into the macro's body.
    held.value.at = name.at;
    inVector_ = outer;
    bareComparison_ = outerComparison;
    LeaveCall();
    return Advance();
}

// A macro called as a statement: its body is read in the caller's block, in its own scope.
bool Reader::StatementCall(const Token& name, std::uint32_t macro) {
    std::vector<CallArgument> arguments;
    if (!CallArguments(name, macro, arguments) || !EnterCall(name, macro, arguments)) return false;
    // Returns with the body as the input on top and token_ at its first token; the statements are
    // read by the caller, and StatementCallEnds closes the call.
    return Advance();
}

bool Reader::StatementCallEnds() {
    // Sections left open are dealt with while the body is still the top input, since
    // OpenSectionsAtEnd looks at that one; LeaveCall then takes it off.
    if (!OpenSectionsAtEnd()) return false;
    LeaveCall();
    return Advance();
}

}  // namespace kestrane::scene
