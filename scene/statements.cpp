// The reader's statements: blocks, declarations and directives.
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

// One open `transform { }` block: what it has composed so far, and the name it declares
// when it is a declaration's value.
struct Reader::Block {
    Matrix step = kIdentity;
    Position open;
    bool inverse = false;
    Position firstInverse;
    bool declares = false;
    std::string_view name;
};

Reader::Reader(std::string_view text, const ReadOptions& options, Names& names)
    : lexer_(text, options.firstLine, options.firstColumn), clock_(options.clock), names_(names) {}

StatementReading Reader::Read() {
    StatementReading reading;
    Matrix step = kIdentity;
    if (Statements(step)) {
        reading.step = step;
    } else {
        reading.error = std::move(error_);
    }
    return reading;
}

bool Reader::Fail(Position at, std::string message) {
    error_ = TextError{at, std::move(message)};
    return false;
}

// statements: (transform | 'inverse' | directive | statement)*
// transform: 'transform' ('{' statements '}' | transform-value)
// Blocks are kept on an explicit stack, so that their depth costs no stack.
bool Reader::Statements(Matrix& result) {
    std::vector<Block> blocks;
    blocks.emplace_back();  // the text itself, an outermost block
    if (!Advance()) return false;
    const auto open = [&](Position at, bool declares, std::string_view name) {
        if (static_cast<int>(blocks.size()) > kMaxStatementNesting)
            return Fail(at, "transform blocks nested deeper than " + std::to_string(kMaxStatementNesting) + " levels");
        blocks.emplace_back();
        blocks.back().open = at;
        blocks.back().declares = declares;
        blocks.back().name = name;
        return Advance();
    };
    for (;;) {
        Block& current = blocks.back();
        const Token t = token_;
        if (t.kind == Kind::End) {
            if (blocks.size() > 1)
                return Fail(t.at, "missing '}' to close the 'transform {' at " + PositionText(current.open));
            result = current.step;
            return true;
        }
        if (t.kind == Kind::RightBrace) {
            if (blocks.size() == 1) return Fail(t.at, "a '}' without a 'transform {' to close");
            Matrix block = current.step;
            const Block closed = current;
            blocks.pop_back();
            if (closed.inverse) {
                Matrix inverted;
                if (!InverseOf(block, inverted) || !IsFinite(inverted))
                    return Fail(closed.firstInverse, "'inverse' of a block that cannot be inverted");
                block = inverted;
            }
            if (closed.declares) {
                names_.DeclareTransform(closed.name, block);
            } else if (!Compose(blocks.back().step, block, t.at)) {
                return false;
            }
            if (!Advance()) return false;
            if (closed.declares && token_.kind == Kind::Semicolon && !Advance()) return false;
            continue;
        }
        if (t.kind == Kind::Directive) {
            OpenDeclaration declaration;
            if (!Directive(declaration)) return false;
            if (declaration.opens && !open(declaration.at, true, declaration.name)) return false;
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
                if (!open(t.at, false, {})) return false;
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
            if (blocks.size() == 1) return Fail(t.at, "'inverse' stands only inside a 'transform { }' block");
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
    scratch_.CurrentMatrix = m;
    scratch_.StepMatrix = t;
    MatrixMultiply(scratch_);
    return Composed(m, at);
}

bool Reader::Composed(Matrix& m, Position at) {
    if (!IsFinite(scratch_.CurrentMatrix)) return Fail(at, "the composed matrix is not finite");
    m = scratch_.CurrentMatrix;
    return true;
}

// statement: ('translate' | 'scale' | 'rotate') vector-expression | 'matrix' matrix-elements | transform-value
bool Reader::Statement(Matrix& m) {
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
                radians[k] = (v.v[k] * kPi) / 180;
                if (!std::isfinite(radians[k])) return Fail(v.at, "an angle too large to turn into radians");
            }
            parameters(radians[0], radians[1], radians[2]);
            ApplyRotate(scratch_);
        }
        return Composed(m, word.at);
    }
    if (word.text == "matrix") {
        Matrix t = kIdentity;
        if (!MatrixElements(t)) return false;
        return Compose(m, t, word.at);
    }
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
    found = false;
    const Token word = token_;
    if (const NameValue* n = names_.Find(word.text)) {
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
    if (!Arguments(arguments, -1)) return false;
    const std::string called = QuotedPiece(t.name) + " " + std::string(t.arguments);
    if (arguments.size() != t.kinds.size()) {
        return Fail(name.at, called + " takes " + std::to_string(t.kinds.size()) + " arguments; this call gives " +
                                 std::to_string(arguments.size()));
    }
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        if (t.kinds[k] == 'v') {
            Promote(arguments[k], 3);
        } else if (arguments[k].vector()) {
            return Fail(name.at, called + ": argument " + std::to_string(k + 1) + " is a float; this one is a vector");
        }
    }
    std::string why;
    if (!t.build(arguments.data(), step, scratch_, why)) return Fail(name.at, QuotedPiece(t.name) + ": " + why);
    return true;
}

// matrix-elements: '<' float-expression (','? float-expression){11} '>'
bool Reader::MatrixElements(Matrix& t) {
    if (!Advance()) return false;
    if (token_.kind != Kind::Less) return Fail(token_.at, "expected '<' after 'matrix', found " + Describe(token_));
    const Position open = token_.at;
    if (!Advance()) return false;
    for (int k = 0;; ++k) {
        double element;
        if (!FloatExpression(element)) return false;
        if (k < 12) t[k / 3][k % 3] = element;
        const bool comma = token_.kind == Kind::Comma;
        if (comma || StartsExpression(token_)) {
            if (k == 11) return Fail(token_.at, "a matrix has twelve elements; this one has more");
            if (comma && !Advance()) return false;
            continue;
        }
        if (token_.kind == Kind::Greater) {
            if (k != 11) return Fail(token_.at, "a matrix has twelve elements; this one has " + std::to_string(k + 1));
            return Advance();
        }
        return Fail(token_.at,
                    "missing '>' to close the matrix's '<' at " + PositionText(open) + ", found " + Describe(token_));
    }
}

// directive: declaration | include
// Any other directive is refused, with what to give in its place.
bool Reader::Directive(OpenDeclaration& open) {
    const Token d = token_;
    if (d.text == "#declare" || d.text == "#local") return Declaration(open);
    if (d.text == "#include") return Include();
    if (const DirectiveWord* known = FindDirective(d.text.substr(1)); known != nullptr && known->unread != nullptr)
        return Fail(d.at, std::string("'").append(d.text) + "' " + known->unread);
    return Fail(d.at, "unknown directive " + QuotedPiece(d.text));
}

// declaration: ('#declare' | '#local') NAME '=' (transform | transform-value | expression) ';'?
// A block's value is declared when the block closes.
bool Reader::Declaration(OpenDeclaration& open) {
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
    if (token_.kind == Kind::Word) {
        Matrix step;
        bool found = false;
        if (token_.text == "transform") {
            const Position word = token_.at;
            if (!Advance()) return false;
            if (token_.kind == Kind::LeftBrace) {
                open = {true, name.text, word};
                return true;
            }
            if (token_.kind == Kind::Word && !TransformValue(step, found)) return false;
            if (!found) return TransformExpected();
        } else if (!TransformValue(step, found)) {
            return false;
        }
        if (found) {
            names_.DeclareTransform(name.text, step);
            return token_.kind == Kind::Semicolon ? Advance() : true;
        }
    }
    Value value;
    if (!Expression(value)) return false;
    names_.DeclareValue(name.text, value);
    return token_.kind == Kind::Semicolon ? Advance() : true;
}

// include: '#include' STRING
// Of a file whose contents are built in it does nothing; of any other, an error.
bool Reader::Include() {
    const Token directive = token_;
    if (!Advance()) return false;
    if (token_.kind != Kind::String)
        return Fail(token_.at, "expected a file name in quotes after '#include', found " + Describe(token_));
    const std::string_view file = token_.text.substr(1, token_.text.size() - 2);
    if (IsBuiltInInclude(file)) return Advance();
    return Fail(directive.at, "'#include' of " + QuotedPiece(file) +
                                  ": the file's contents are not read (transforms.inc, math.inc and functions.inc "
                                  "are built in)");
}

}  // namespace kestrane::scene
