#pragma once

// The reader of one text, the interpreter of the scene language: its directives
// (directives.cpp: conditionals, loops, macros and their scopes), its statements and
// declarations (statements.cpp) and the expressions they hold (expressions.cpp), with the
// names it declares kept in `names`. The scan of a whole scene file (scan.cpp) walks the
// file through the same reader.
//
// Tokens come from the one lexer, read once: a loop goes back to where its body starts in
// the lexer or on the tape, a macro's body is kept on the tape as tokens when it is
// defined and read from there at each call, and a branch not taken is stepped over by its
// tokens without being evaluated.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/state.h"
#include "scene/messages.h"
#include "scene/names.h"
#include "scene/statement_reader.h"
#include "scene/tokens.h"
#include "scene/values.h"

namespace kestrane::scene {

struct NamedTransform;
struct Function;
class SceneWalker;

// Macro calls within calls one text may make (the passes of its loops and its calls in all
// are bounded by its ReadOptions).
inline constexpr int kMaxMacroNesting = 1000;

// Why a vector's comparison outside parentheses is refused, where the vector ends.
inline constexpr const char* kBareComparison =
    "a comparison inside a vector's '<' '>' stands in parentheses, as <(A > 1), 0, 0>: '>' ends the vector";

class Reader {
  public:
    Reader(std::string_view text, const ReadOptions& options, Names& names);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    StatementReading Read();

  private:
    friend class SceneWalker;
    struct Block;
    // Where an expression stands in a vector's '<' '>', whose '>' ends the vector.
    enum class InVector : std::uint8_t { No, First, Later };

    // ---- tokens (directives.cpp) ----------------------------------------------------
    // Where tokens come from: the text's lexer, a piece of it, or a macro's body on the tape.
    struct Input {
        Lexer lexer;
        bool tape = false;
        std::size_t next = 0, end = 0;  // the tape's tokens still to come
        Token last;                     // the tape's End token
        std::size_t sections = 0;       // the sections open when it began, which it may not close
    };
    // A place to come back to: the token that stood there and where its input went on.
    struct Mark {
        std::size_t input = 0;
        Lexer::State lexer;
        std::size_t next = 0;
        Token token;
    };

    bool Fail(Position at, std::string message);
    // The next token into token_. A token with a problem stops a reading, not a scan.
    [[gnu::always_inline]] bool Advance() {
        if (lexer_ != nullptr && recording_ == 0) [[likely]] {
            lexer_->Next(token_);
        } else {
            NextRecordedOrKept();
        }
        return token_.problem == Problem::None || ProblemStops();
    }
    // The next token of a lexer while a macro's body is kept, or of the tape.
    void NextRecordedOrKept();
    bool ProblemStops();
    Mark Here() const;
    void Rewind(const Mark& mark);
    // The token after token_, read without a problem stopping anything.
    Token PeekNext();
    void PushInput(Input input);
    void PopInput();
    // From `from` up to `end` (the end of a token's bytes) of the same input, as a text of
    // its own: its End stands right after `end`.
    void PushPiece(const Mark& from, const char* end);

    // ---- statements (statements.cpp) ------------------------------------------------
    // From token_ to the end of the input, or, when `block` is given (the 'transform'
    // word of a declared or passed block whose '{' is token_), to the block's '}'.
    bool Statements(Matrix& result, const Token* block);
    bool Statement(Matrix& m);
    bool Compose(Matrix& m, const Matrix& t, Position at);
    bool Composed(Matrix& m, Position at);
    bool MatrixElements(Matrix& t, Position at);
    // A value a declaration or a macro's argument holds: a transform or an expression's.
    struct Held {
        Declared kind = Declared::Float;
        Value value;
        Matrix matrix = kIdentity;
    };
    bool AnyValue(Held& held);
    bool TransformExpression(Held& held, bool& found);
    bool Declaration();
    bool Include();
    // A transform that is not a block: a declared transform's name or a named
    // transformation, the current token. False with no error set when it is neither.
    bool TransformValue(Matrix& step, bool& found);
    bool NamedTransformation(const NamedTransform& t, Matrix& step);
    bool TransformExpected();
    bool WordIsNotAStatement(const Token& word);
    // Notes a matrix step whose linear part has determinant 0, which the ray tracer
    // renders with its translation alone.
    void NoteSingular(const Matrix& step, Position at, std::string_view what);

    // ---- expressions (expressions.cpp) ----------------------------------------------
    bool VectorExpression(Value& v);
    bool FloatExpression(double& x);
    // expression: or ('?' expression ':' expression)?; `first` is an operand read already.
    bool Expression(Value& v, const Value* first = nullptr);
    bool Binary(Value& v, const Value* first);
    bool Operations(Value& v, int level);
    int LevelOf(const Token& op);
    bool ComparesInVector();
    bool Apply(const Token& op, Value& left, Value& right);
    bool Unary(Value& v);
    bool Components(Value& v, bool leading, const char* begin);
    bool Primary(Value& v);
    bool VectorLiteral(Value& v);
    bool Word(Value& v);
    // "(" expressions separated by "," ")" after a function's or a named transformation's
    // name: at most `most` of them (any number when negative). `kinds` tells which are
    // wanted as vectors ('v', 'V') or as transforms ('t').
    bool Arguments(std::vector<Value>& arguments, int most, std::string_view kinds,
                   std::vector<Matrix>* transforms = nullptr);
    bool Argument(Value& v, char kind, std::vector<Matrix>* transforms);
    bool FunctionCall(const Token& name, const struct Function& f, Value& v);
    bool Deeper(Position at);
    bool Finite(const Value& v, Position at, const char* what);
    bool MissingParen(const Token& open);
    bool UnreadableName(const Token& word, const NameValue& n);
    bool UnknownName(const Token& word);

    // ---- directives (directives.cpp) ------------------------------------------------
    bool Directive();
    bool Parenthesized(Value& v, const Token& directive);
    // A directive's condition or value between parentheses. In a scan a value that does
    // not read sets `unread` instead, and the section is walked without being evaluated.
    bool Condition(const Token& directive, double& value, std::string& unread);
    bool If(const Token& directive, bool defined, bool negate);
    bool NextBranch(const Token& directive);
    bool Else(const Token& directive);
    bool Switch(const Token& directive);
    bool FallThrough(const Token& directive);
    bool Break(const Token& directive);
    bool While(const Token& directive);
    bool For(const Token& directive);
    bool EndDirective(const Token& directive);
    bool MacroDefinition(const Token& directive);
    bool Undef(const Token& directive);
    // Steps over tokens from token_ up to the '#end' that closes what is open (with
    // `levels` sections open within it), or at its own depth up to one of `stops`.
    bool Skip(const Token& opened, int levels, std::initializer_list<std::string_view> stops);
    bool Unevaluated(const Token& directive, const std::string& why);
    bool Missing(const Token& directive, const Token& at);
    bool OpenSectionsAtEnd();
    bool CountPass(const Token& directive);
    std::string TooManyPasses() const;

    // A macro call's arguments: each a value, or a plain name passed as the name itself.
    struct CallArgument {
        bool byName = false;
        std::string_view name;
        Held held;
    };
    bool CallArguments(const Token& name, std::uint32_t macro, std::vector<CallArgument>& arguments);
    bool EnterCall(const Token& name, std::uint32_t macro, const std::vector<CallArgument>& arguments);
    void LeaveCall();
    // A macro called where a value stands: its body read as directives and one value.
    bool MacroValue(const Token& name, std::uint32_t macro, Held& held, bool transformAllowed);
    // A macro called as a statement: its body read in place of the call.
    bool StatementCall(const Token& name, std::uint32_t macro);
    bool StatementCallEnds();

    // Reads [from, end) of the current input as a piece on its own with `read`, for the
    // scan, and comes back to where it stood; the piece's error, if any.
    template <typename F>
    std::optional<TextError> ReadPiece(const Mark& from, const char* end, F read) {
        const Checkpoint saved = Save();
        const Token after = token_;
        PushPiece(from, end);
        strict_ = true;
        const bool ok = read() && (token_.kind == Kind::End ||
                                   Fail(token_.at, "expected the end of the piece, found " + Describe(token_)));
        strict_ = false;
        std::optional<TextError> error;
        if (!ok) error = std::move(error_), error_.reset();
        Unwind(saved);
        token_ = after;
        return error;
    }
    // What a piece read by the scan may leave behind when it fails part way.
    struct Checkpoint {
        std::size_t inputs, sections, loops, calls, contexts;
        int depth, blocks, recording;
        InVector inVector;
        bool leading;
    };
    Checkpoint Save() const;
    void Unwind(const Checkpoint& c);

    // ---- the text's state -----------------------------------------------------------
    Names& names_;
    State scratch_;  // the engine's own products compose every statement
    double clock_ = 0;
    long maxPasses_, maxCalls_;
    std::optional<TextError> error_;
    std::optional<TextError> note_;
    int depth_ = 0;   // expressions nested, in all
    int blocks_ = 0;  // transform blocks open, in all

    Token token_;
    std::vector<Input> inputs_;
    Lexer* lexer_ = nullptr;  // the innermost input's, or null for a tape
    bool strict_ = true;      // false while a scan walks the text
    SceneWalker* walker_ = nullptr;
    std::vector<Token> tape_;
    int recording_ = 0;

    InVector inVector_ = InVector::No;
    std::optional<Position> bareComparison_;  // a comparison in the vector, not in parentheses
    bool leading_ = false;                    // the next primary starts a vector-wanted expression
    bool primaryLeads_ = false;               // the primary being read does

    enum class SectionKind : std::uint8_t { If, Switch, While, For };
    struct Section {
        SectionKind kind;
        Token directive;
        std::uint32_t loop = 0;  // in loops_, for a loop
    };
    struct Loop {
        Token directive;
        Mark start;  // #while: its condition's '('; #for: its body's first token
        Mark end;    // its '#end', once reached
        bool ended = false;
        std::string_view counter;  // a #for's
        double value = 0, limit = 0, step = 1;
        long pass = 1;
    };
    std::vector<Section> sections_;
    std::vector<Loop> loops_;
    long iterations_ = 0;

    struct Macro {
        Token name;
        std::vector<std::string_view> parameters;
        std::size_t begin = 0, end = 0;  // its body on the tape
        Token last;                      // its '#end'
        bool called = false;
    };
    std::vector<Macro> macros_;
    std::unordered_map<const char*, std::uint32_t> macroSites_;  // each definition kept once
    struct Call {
        std::uint32_t macro;
        Token name;
        std::size_t input;      // its body's in inputs_
        int blocks;             // blocks_ as it began
        Token resume;           // the caller's token after the call, for the scan
        std::string arguments;  // as a scan shows how a run was reached
    };
    std::vector<Call> calls_;
    long callsMade_ = 0;

    // How the scan's runs are reached: loops and calls, outermost first.
    struct Context {
        bool call;
        std::uint32_t index;  // in loops_ or calls_
    };
    std::vector<Context> contexts_;
};

// Whether a token may start an expression: where a vector's components need no commas,
// such a token starts the next component.
bool StartsExpression(const Token& t);

}  // namespace kestrane::scene
