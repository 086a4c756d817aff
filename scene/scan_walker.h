#pragma once

// The scan's walk through a whole scene file, on the reader's tokens: the file's top-level
// code runs, its directives as the reader runs them, while everything else is stepped
// over and each run of transformation statements is read where it stands (scene/scan.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reader.h"
#include "scene/scan.h"

namespace kestrane::scene {

class SceneWalker {
  public:
    SceneWalker(Reader& reader, const ScanSink& sink) : r_(reader), sink_(sink) {}

    // The whole file, then the bodies of the macros never called, then a record of the
    // runs past the bound, if any.
    void Run();

    // What the reader's directives hand over while a scan walks: a declaration, which a
    // scan reads as the piece it stands in; a directive the scan steps over; a condition
    // between parentheses, read as a piece of its own; and the rest of a section that is
    // not evaluated, up to its '#end'.
    bool Declaration();
    bool OtherDirective();
    template <typename F>
    std::optional<TextError> ReadParenthesized(const Token& directive, F read) {
        if (r_.token_.kind != Kind::LeftParen)
            return TextError{r_.token_.at, "expected '(' after '#" + std::string(DirectiveName(directive)) +
                                               "', found " + Describe(r_.token_)};
        const Reader::Mark from = r_.Here();
        const Token open = r_.token_;
        r_.Advance();
        const char* end = Balanced(open);
        return r_.ReadPiece(from, end, read);
    }
    void Unevaluated(const Token& directive, const std::string& why);

  private:
    using Mark = Reader::Mark;

    // Walks the current input to its end; the bodies of the macros it calls with it.
    void Walk();
    void Call();
    void CallEnds();
    // The section from token_ to its '#end', or a body to its end, stepped through
    // without evaluating: its runs are listed with `why`, and the names it sets become
    // unreadable with `set` (when not empty).
    void WalkUnevaluated(const std::string& why, const std::string& set, bool toSectionEnd, const std::string* reached);
    void WalkBodyUnevaluated(std::uint32_t macro, const std::string& why, const std::string* reached);

    // Whether token_ starts a transformation statement.
    bool StartsStatement();
    // A run: token_ and every statement that follows it at once.
    void Statements(const std::string* why = nullptr, const std::string* reached = nullptr);
    // The rest of the statement that `first` starts; the end of its last byte.
    const char* Statement(const Token& first);
    const char* Block(const Token& open);
    const char* Balanced(const Token& open);
    const char* Expression(const char* end);
    void Record(const Mark& from, const Token& first, const char* end, const std::string* why,
                const std::string* reached);
    void RecordValue(const Token& first, const char* end, const Matrix& step);
    bool Unlisted(const ScanRecord& record);
    std::string Reached() const;
    const std::string& Written(const Matrix& m);
    std::string Opaque(const Token& value);

    Reader& r_;
    const ScanSink& sink_;
    long records_ = 0, unlisted_ = 0;
    ScanRecord firstUnlisted_;
    std::vector<Kind> open_;  // Balanced's open brackets
    struct WrittenText {
        Matrix matrix;
        std::string statements;
        bool used = false;
    };
    static constexpr std::size_t kWrittenSlots = 64;
    WrittenText written_[kWrittenSlots];
};

}  // namespace kestrane::scene
