// The reader's statements: blocks, declarations and the values they hold.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/composition.h"
#include "engine/elementary.h"
#include "engine/invert.h"
#include "scene/named_transforms.h"
#include "scene/reader.h"
#include "scene/vocabulary.h"

namespace kestrane::scene {

// One open `transform { }` block: what it has composed so far.
struct Reader::Block {
    // The product of the statements read so far in this block, each multiplied on the right as it
    // is read, so an empty block stands for the identity.
    Matrix step = kIdentity;
    Position open;
    bool inverse = false;
    // Set at the first 'inverse' and kept if the word comes again; an inversion that fails at the
    // closing brace is reported here rather than at the brace.
    Position firstInverse;
};

Reader::Reader(std::string_view text, const ReadOptions& options, Names& names)
    : names_(names), clock_(options.clock), maxPasses_(options.maxLoopIterations), maxCalls_(options.maxMacroCalls) {
    // The text becomes the bottom input of the stack. No token is read yet: Read makes the first
    // Advance, so a lexical error at the very start is reported through the reading like any
    // other.
    Input input;
    input.lexer = Lexer(text, options.firstLine, options.firstColumn);
    PushInput(std::move(input));
}

Reader::~Reader() = default;

// Gives either a step, with a note if one was made, or an error, never both. The note and the
// error are moved out of the reader, so a Reader serves for one reading.
StatementReading Reader::Read() {
    StatementReading reading;
    Matrix step = kIdentity;
    if (Advance() && Statements(step, nullptr)) {
        reading.step = step;
        reading.note = std::move(note_);
    } else {
        reading.error = std::move(error_);
    }
    return reading;
}

// Returns false so that a caller can record the error and leave in one statement. A later call
// would replace the error, so a false result has to be passed straight up.
bool Reader::Fail(Position at, std::string message) {
    error_ = TextError{at, std::move(message)};
    return false;
}

// statements: (transform | 'inverse' | directive | macro-call | statement)*
// transform: 'transform' ('{' statements '}' | transform-value)
// Blocks are kept on an explicit stack, so that their depth costs no stack; a macro called
// as a statement is read in place, its blocks closed within its body.
bool Reader::Statements(Matrix& result, const Token* block) {
    std::vector<Block> blocks;
    blocks.emplace_back();  // the text itself, or the block declared
    // The number of inputs on entry. A higher number later means that tokens come from the body of
    // a macro called as a statement in this loop, and that an End token ends that body rather than
    // the text.
    const std::size_t base = inputs_.size();
    // blocks_ belongs to the reader, while the blocks vector is this call's own. A declaration
    // inside a block enters Statements again, and counting in blocks_ makes the nesting limit hold
    // over all those calls together.
    const auto open = [&](Position at) {
        if (blocks_ >= kMaxStatementNesting)
            return Fail(at, "transform blocks nested deeper than " + std::to_string(kMaxStatementNesting) + " levels");
        ++blocks_;
        blocks.emplace_back();
        blocks.back().open = at;
        return Advance();
    };
    // For a declared block token_ is its '{' on entry. The block takes the element already in the
    // vector instead of adding one, so blocks.size() == 1 below means the declared block itself.
    if (block != nullptr) {
        if (blocks_ >= kMaxStatementNesting)
            return Fail(block->at,
                        "transform blocks nested deeper than " + std::to_string(kMaxStatementNesting) + " levels");
        ++blocks_;
        blocks.back().open = block->at;
        if (!Advance()) return false;
    }
    for (;;) {
        // Fetched anew on each round, because opening a block can move the vector's elements and
        // closing one removes the last.
        Block& current = blocks.back();
        const Token t = token_;
        // Inside the body of a macro called as a statement from this loop, whose blocks
        // open and close within the body.
        const bool inCall = inputs_.size() > base;
        if (t.kind == Kind::End) {
            // In a macro body the test is against the block count held in the call's record, so
            // blocks the caller has open are no error there. Outside a call, an End with a
            // declared block open is an error, since such a block returns at its '}'.
            if (inCall ? blocks_ > calls_.back().blocks : blocks.size() > 1 || block != nullptr)
                return Fail(t.at, "missing '}' to close the 'transform {' at " + PositionText(current.open));
            if (inCall) {
                if (!StatementCallEnds()) return false;
                continue;
            }
            if (!OpenSectionsAtEnd()) return false;
            // Assigned only on success; after a failure the caller's matrix is as it was.
            result = current.step;
            return true;
        }
        if (t.kind == Kind::RightBrace) {
            const bool declared = block != nullptr && blocks.size() == 1;
            // A body may close only what it opened. With 2 blocks recorded for the call, a '}'
            // while blocks_ is 2 is refused; after the body's own 'transform {' the count is 3 and
            // the '}' is accepted.
            if (inCall ? blocks_ == calls_.back().blocks : blocks.size() == 1 && !declared)
                return Fail(t.at, "a '}' without a 'transform {' to close");
            Matrix closed = current.step;
            // The inversion waits for the brace and covers the whole block, wherever 'inverse'
            // stands in it and however often. So transform { translate <1, 0, 0> inverse translate
            // <2, 0, 0> } composes a move of 3 along x and yields one of -3.
            if (current.inverse) {
                Matrix inverted;
                if (!InverseOf(closed, inverted) || !IsFinite(inverted))
                    return Fail(current.firstInverse, "'inverse' of a block that cannot be inverted");
                closed = inverted;
            }
            --blocks_;
            // A declared block is handed back instead of being composed into anything. The Advance
            // leaves token_ on what follows the '}', where Declaration looks for its optional
            // semicolon.
            if (declared) {
                result = closed;
                return Advance();
            }
            // This destroys the element that current refers to, which is why closed is a copy. The
            // block then enters its parent as a single step, in the place where it stood.
            blocks.pop_back();
            if (!Compose(blocks.back().step, closed, t.at) || !Advance()) return false;
            continue;
        }
        if (t.kind == Kind::Directive) {
            if (!Directive()) return false;
            continue;
        }
        if (t.kind == Kind::String) return Fail(t.at, "strings are not read: give only transformation statements");
        if (t.kind != Kind::Word) {
            return Fail(t.at,
                        "expected a statement (translate, scale, rotate, matrix or transform), found " + Describe(t));
        }
        if (t.text == "transform") {
            if (!Advance()) return false;
            if (token_.kind == Kind::LeftBrace) {
                // Opening adds to the vector and may leave current dangling, so it must not be
                // used between this call and the next round.
                if (!open(t.at)) return false;
                continue;
            }
            Matrix step;
            bool found = false;
            if (token_.kind == Kind::Word && !TransformValue(step, found)) return false;
            if (!found) return TransformExpected();
            if (!Compose(current.step, step, t.at)) return false;
            continue;
        }
        if (t.text == "inverse") {
            // The test looks at this loop's blocks, not at the macro body. An 'inverse' in a body
            // outside any block of its own therefore marks the caller's innermost block, and is
            // refused when the caller has none open.
            if (blocks.size() == 1 && block == nullptr)
                return Fail(t.at, "'inverse' stands only inside a 'transform { }' block");
            if (!current.inverse) current.firstInverse = t.at;
            current.inverse = true;
            if (!Advance()) return false;
            continue;
        }
        if (!Statement(current.step)) return false;
    }
}

// M := M · T, the product the engine takes; refused when it is not finite.
bool Reader::Compose(Matrix& m, const Matrix& t, Position at) {
    // The engine's step works in place on scratch_: it takes both factors from there and leaves
    // the product in CurrentMatrix, where Composed picks it up.
    scratch_.CurrentMatrix = m;
    scratch_.StepMatrix = t;
    MatrixMultiply(scratch_);
    return Composed(m, at);
}

// Expects the new product in scratch_.CurrentMatrix. m is replaced only after the test, so an
// overflow, such as scale 1e200 twice, is an error and leaves m at its last finite value.
bool Reader::Composed(Matrix& m, Position at) {
    if (!IsFinite(scratch_.CurrentMatrix)) return Fail(at, "the composed matrix is not finite");
    m = scratch_.CurrentMatrix;
    return true;
}

// Keeps the first note alone and never stops the reading. The determinant is expanded along the
// first row and compared with exactly 0: rows <1, 2, 0>, <2, 4, 0>, <0, 0, 1> give 1·4 − 2·2 + 0 =
// 0 and are noted, while a part that is merely close to singular is not.
void Reader::NoteSingular(const Matrix& step, Position at, std::string_view what) {
    if (note_) return;
    const double determinant = step[0][0] * (step[1][1] * step[2][2] - step[1][2] * step[2][1]) -
                               step[0][1] * (step[1][0] * step[2][2] - step[1][2] * step[2][0]) +
                               step[0][2] * (step[1][0] * step[2][1] - step[1][1] * step[2][0]);
    if (determinant != 0) return;
    // Kestrane, a calculator, keeps the product.
    note_ = TextError{at, std::string(what) +
                              " has a linear part of determinant 0: the ray tracer renders it with its "
                              "translation alone"};
}

// statement: ('translate' | 'scale' | 'rotate') vector-expression | 'matrix' matrix-elements
//            | macro-call | transform-value
bool Reader::Statement(Matrix& m) {
    // A copy, since reading the operand overwrites token_, and the word is still needed to choose
    // the step and to place errors.
    const Token word = token_;
    const auto parameters = [this](double a, double b, double c) {
        scratch_.pass00 = a;
        scratch_.pass01 = b;
        scratch_.pass02 = c;
    };
    if (word.text == "translate" || word.text == "scale" || word.text == "rotate") {
        if (!Advance()) return false;
        Value v;
        if (!VectorExpression(v)) return false;
        // Loaded after the operand has been read: scratch_ is shared with Compose and the named
        // transforms, so a matrix put there earlier might not last through the expression.
        scratch_.CurrentMatrix = m;
        if (word.text == "translate") {
            parameters(v.v[0], v.v[1], v.v[2]);
            ApplyTranslate(scratch_);
        } else if (word.text == "scale") {
            for (int k = 0; k < 3; ++k)
                if (v.v[k] == 0)
                    return Fail(v.at,
                                "scale by 0 (component " + std::to_string(k + 1) + "); a scene may not scale by zero");
            parameters(v.v[0], v.v[1], v.v[2]);
            ApplyScale(scratch_);
        } else {
            double radians[3];
            for (int k = 0; k < 3; ++k) {
                // The product is formed before the division, so the limit is on the angle times
                // pi: 1e308 degrees overflows and is refused, though its value in radians would
                // fit a double.
                radians[k] = (v.v[k] * kPi) / 180;
                if (!std::isfinite(radians[k])) return Fail(v.at, "an angle too large to turn into radians");
            }
            parameters(radians[0], radians[1], radians[2]);
            ApplyRotate(scratch_);
        }
        return Composed(m, word.at);
    }
    if (word.text == "matrix") {
        // MatrixElements fills three columns of four rows; whatever else the matrix holds keeps
        // the identity's values.
        Matrix t = kIdentity;
        if (!MatrixElements(t, word.at)) return false;
        NoteSingular(t, word.at, "'matrix'");
        return Compose(m, t, word.at);
    }
    // Macros are tried before transforms because a call as a statement has no matrix to hand back:
    // the Statements loop reads the body in place and composes it into the current block.
    if (const NameValue* n = names_.Find(word.text); n != nullptr && n->kind == Declared::Macro)
        return StatementCall(word, n->slot);
    Matrix step;
    bool found = false;
    if (!TransformValue(step, found)) return false;
    if (found) return Compose(m, step, word.at);
    return WordIsNotAStatement(word);
}

// After 'transform', neither a block nor a transform: a declared float or vector, a name
// never declared, or anything else.
bool Reader::TransformExpected() {
    const Token& t = token_;
    if (t.kind == Kind::Word) {
        if (const NameValue* n = names_.Find(t.text))
            return Fail(t.at, QuotedPiece(t.text) + " is a declared " +
                                  (n->kind == Declared::Float ? "float" : "vector") + ", not a transform");
        // A reserved word falls through to the general message below, since advice to declare it
        // would be wrong: Declaration refuses such names.
        if (ReservedMeaning(t.text) == nullptr)
            return Fail(t.at, "unknown name " + QuotedPiece(t.text) + ": declare it first (#declare " +
                                  NameText(t.text) + " = …)");
    }
    return Fail(t.at, "expected '{' after 'transform', found " + Describe(t));
}

bool Reader::WordIsNotAStatement(const Token& word) {
    if (const char* what = ConstructOf(word.text))
        return Fail(word.at, QuotedPiece(word.text) + ": " + what +
                                 " are not read; give only the transformation statements they hold");
    if (const NameValue* n = names_.Find(word.text))
        return Fail(word.at, QuotedPiece(word.text) + " is a declared " +
                                 (n->kind == Declared::Float ? "float" : "vector") + ", not a transform");
    return Fail(word.at, "unknown statement " + QuotedPiece(word.text) +
                             "; a statement is translate, scale, rotate, matrix, transform or a declared transform");
}

// transform-value: NAME | named-transformation
// NAME is a declared transform's.
bool Reader::TransformValue(Matrix& step, bool& found) {
    // There are three outcomes. False is an error; true with found set gives the matrix, with
    // token_ past the value; true with found unset means the word is something else, and token_
    // has not moved, so the caller can try another reading of it.
    found = false;
    const Token word = token_;
    if (const NameValue* n = names_.Find(word.text)) {
        // Tested before the kind is compared, or such a name would pass for a float or vector and
        // get a misleading message.
        if (n->kind == Declared::Unreadable) return UnreadableName(word, *n);
        if (n->kind != Declared::Transform) return true;
        found = true;
        step = names_.MatrixOf(*n);
        return Advance();
    }
    if (const NamedTransform* t = FindNamedTransform(word.text)) {
        found = true;
        return NamedTransformation(*t, step);
    }
    return true;
}

// named-transformation: NAME arguments
bool Reader::NamedTransformation(const NamedTransform& t, Matrix& step) {
    const Token name = token_;
    if (!Advance()) return false;
    if (token_.kind != Kind::LeftParen)
        return Fail(token_.at, "expected '(' after " + QuotedPiece(t.name) + ", found " + Describe(token_));
    std::vector<Value> arguments;
    if (!Arguments(arguments, -1, t.kinds)) return false;
    const std::string called = QuotedPiece(t.name) + " " + std::string(t.arguments);
    if (arguments.size() != t.kinds.size()) {
        return Fail(name.at, called + " takes " + std::to_string(t.kinds.size()) + " arguments; this call gives " +
                                 std::to_string(arguments.size()));
    }
    // Each letter of kinds governs one argument: 'V' demands three components, 'v' lets Promote
    // bring the value to three, and any other letter demands a float. The build function receives
    // a bare pointer, so count and shapes must be settled before it is called.
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string argument = called + ": argument " + std::to_string(k + 1);
        if (t.kinds[k] == 'V') {
            // Its definition takes the argument's .x, .y and .z.
            if (arguments[k].size != 3)
                return Fail(name.at, argument + " is a vector of three components; this one " +
                                         (arguments[k].vector() ? "has two" : "is a float"));
        } else if (t.kinds[k] == 'v') {
            Promote(arguments[k], 3);
        } else if (arguments[k].vector()) {
            return Fail(name.at, argument + " is a float; this one is a vector");
        }
    }
    std::string why;
    if (!t.build(arguments.data(), step, scratch_, why)) return Fail(name.at, QuotedPiece(t.name) + ": " + why);
    if (t.matrix) NoteSingular(step, name.at, QuotedPiece(t.name));
    return true;
}

// matrix-elements: '<' float-expression (','? float-expression){11} '>'
bool Reader::MatrixElements(Matrix& t, Position) {
    if (!Advance()) return false;
    if (token_.kind != Kind::Less) return Fail(token_.at, "expected '<' after 'matrix', found " + Describe(token_));
    const Position open = token_.at;
    if (!Advance()) return false;
    // An element's expression may hold vectors of its own, and the matrix may itself stand inside
    // one, so the outer state is put aside here and restored at the closing '>'. Failures skip the
    // restoring because they end the reading.
    const InVector outer = inVector_;
    const std::optional<Position> outerComparison = bareComparison_;
    bareComparison_.reset();
    for (int k = 0;; ++k) {
        double element;
        inVector_ = k == 0 ? InVector::First : InVector::Later;
        if (!FloatExpression(element)) return false;
        // Elements come row by row, three to a row: k = 7 goes to row 2, column 1, and k = 9 to 11
        // fill row 3, the translation.
        if (k < 12) t[k / 3][k % 3] = element;
        const bool comma = token_.kind == Kind::Comma;
        // Commas are optional, so an expression starting right after an element counts as the next
        // one. After the twelfth element either sign of another is an error.
        if (comma || StartsExpression(token_)) {
            if (k == 11) return Fail(token_.at, "a matrix has twelve elements; this one has more");
            if (comma && !Advance()) return false;
            continue;
        }
        if (token_.kind == Kind::Greater) {
            // Comes before the count, so that a bare comparison is reported as such and not as a
            // wrong number of elements.
            if (bareComparison_) return Fail(token_.at, kBareComparison);
            if (k != 11) return Fail(token_.at, "a matrix has twelve elements; this one has " + std::to_string(k + 1));
            inVector_ = outer;
            bareComparison_ = outerComparison;
            return Advance();
        }
        return Fail(token_.at,
                    "missing '>' to close the matrix's '<' at " + PositionText(open) + ", found " + Describe(token_));
    }
}

// value: 'transform' ('{' statements '}' | transform-value) | transform-value | macro-call
//        | expression
bool Reader::AnyValue(Held& held) {
    if (token_.kind == Kind::Word) {
        if (token_.text == "transform") {
            // Statements takes a pointer to this token for the block's opening position, so it has
            // to be a copy that outlives the call; token_ itself moves on.
            const Token word = token_;
            if (!Advance()) return false;
            held.kind = Declared::Transform;
            if (token_.kind == Kind::LeftBrace) return Statements(held.matrix, &word);
            bool found = false;
            if (token_.kind == Kind::Word && !TransformValue(held.matrix, found)) return false;
            if (!found) return TransformExpected();
            return true;
        }
        bool found = false;
        if (!TransformValue(held.matrix, found)) return false;
        if (found) {
            held.kind = Declared::Transform;
            return true;
        }
        // Whether a macro yields a transform or a number is known only once it has run, so it is
        // called here, ahead of Expression. A transform is the complete value; anything else is
        // handed on, so a macro giving 3 followed by + 1 makes 4.
        if (const NameValue* n = names_.Find(token_.text); n != nullptr && n->kind == Declared::Macro) {
            const Token name = token_;
            Held value;
            primaryLeads_ = false;
            if (!MacroValue(name, n->slot, value, true)) return false;
            if (value.kind == Declared::Transform) {
                held = value;
                return true;
            }
            // A float or a vector: the first operand of the expression.
            if (!Expression(held.value, &value.value)) return false;
            held.kind = held.value.vector() ? Declared::Vector : Declared::Float;
            return true;
        }
    }
    if (!Expression(held.value)) return false;
    // The kind follows from the result, not from how the expression was written.
    held.kind = held.value.vector() ? Declared::Vector : Declared::Float;
    return true;
}

// declaration: ('#declare' | '#local') NAME '=' value ';'?
// #local binds the name in the macro call it stands in; #declare changes what the name
// stands for where it is used, or declares it for the whole text.
bool Reader::Declaration() {
    const Token directive = token_;
    if (!Advance()) return false;
    const Token name = token_;
    if (name.kind != Kind::Word)
        return Fail(name.at, "expected a name after " + QuotedPiece(directive.text) + ", found " + Describe(name));
    if (const char* meaning = ReservedMeaning(name.text))
        return Fail(name.at, QuotedPiece(name.text) + " is " + meaning + " and cannot be declared");
    if (!Advance()) return false;
    if (token_.kind != Kind::Equals) {
        return Fail(token_.at, "expected '=' after " +
                                   QuotedPiece(std::string(directive.text) + " " + std::string(name.text)) +
                                   ", found " + Describe(token_));
    }
    if (!Advance()) return false;
    Held held;
    // The value is read completely before the name is bound, so it can use the name's earlier
    // meaning: with A at 2, '#declare A = A + 1;' gives 3. If the value fails, the name is not
    // touched.
    if (!AnyValue(held)) return false;
    const Names::Scope scope = directive.text == "#local" ? Names::Scope::kLocal : Names::Scope::kVisible;
    if (held.kind == Declared::Transform) {
        names_.DeclareTransform(name.text, held.matrix, scope);
    } else {
        names_.DeclareValue(name.text, held.value, scope);
    }
    // Without a semicolon token_ is already the first token after the value and is left for the
    // caller.
    return token_.kind == Kind::Semicolon ? Advance() : true;
}

// include: '#include' STRING
// Of a file whose contents are built in it does nothing; of any other, an error.
bool Reader::Include() {
    const Token directive = token_;
    if (!Advance()) return false;
    if (token_.kind != Kind::String)
        return Fail(token_.at, "expected a file name in quotes after '#include', found " + Describe(token_));
    // The token's text includes its quotes: "math.inc" with them is 10 characters long, and the 8
    // from position 1 are the name.
    const std::string_view file = token_.text.substr(1, token_.text.size() - 2);
    if (IsBuiltInInclude(file)) return Advance();
    return Fail(directive.at, "'#include' of " + QuotedPiece(file) +
                                  ": the file's contents are not read (transforms.inc, math.inc and functions.inc "
                                  "are built in)");
}

}  // namespace kestrane::scene
