// Expressions: floats and vectors, their arithmetic and comparisons, components, functions,
// names and macros called for a value.
#include <cmath>
#include <string>
#include <vector>

#include "base/hidden_characters.h"
#include "scene/functions.h"
#include "scene/named_transforms.h"
#include "scene/reader.h"
#include "scene/vocabulary.h"

namespace kestrane::scene {

namespace {

bool IsFiniteValue(const Value& value) {
    for (int k = 0; k < value.size; ++k)
        if (!std::isfinite(value.v[k])) return false;
    return true;
}

// The levels of the binary operators, loosest first; 0 for a token that is none.
constexpr int kOr = 1, kAnd = 2, kComparison = 3, kSum = 4, kProduct = 5;

}  // namespace

bool StartsExpression(const Token& t) {
    switch (t.kind) {
        case Kind::Number:
        case Kind::LeftParen:
        case Kind::Less:
        case Kind::Plus:
        case Kind::Minus:
        case Kind::Not:
            return true;
        case Kind::Word:
            return !IsStatementWord(t.text);
        default:
            return false;
    }
}

// vector-expression: expression
// A float or a 2-component vector, promoted to three components. One that starts with a
// component is refused: the ray tracer keeps that vector and changes its first component.
bool Reader::VectorExpression(Value& v) {
    leading_ = true;
    const bool read = Expression(v);
    leading_ = false;
    if (!read) return false;
    Promote(v, 3);
    return true;
}

// float-expression: expression
// Of one component.
bool Reader::FloatExpression(double& x) {
    Value v;
    if (!Expression(v)) return false;
    if (v.vector()) return Fail(v.at, "a vector where a float is needed");
    x = v.v[0];
    return true;
}

bool Reader::Deeper(Position at) {
    if (++depth_ > kMaxStatementNesting)
        return Fail(at, "an expression nested deeper than " + std::to_string(kMaxStatementNesting) + " levels");
    return true;
}

bool Reader::Finite(const Value& v, Position at, const char* what) {
    if (!IsFiniteValue(v)) return Fail(at, std::string(what) + " gives a number that is not finite");
    return true;
}

// expression: or ('?' expression ':' expression)?
// The condition is a float; both branches are read, the one it picks is the value.
bool Reader::Expression(Value& v, const Value* first) {
    if (!Binary(v, first)) return false;
    if (token_.kind != Kind::Question) return true;
    const Token question = token_;
    if (v.vector()) return Fail(v.at, "a vector where a float is needed");
    const Position at = v.at;
    const bool condition = v.v[0] != 0;
    Value yes, no;
    if (!Deeper(question.at) || !Advance() || !Expression(yes)) return false;
    if (token_.kind != Kind::Colon)
        return Fail(token_.at,
                    "missing ':' of the '?' at " + PositionText(question.at) + ", found " + Describe(token_));
    if (!Advance() || !Expression(no)) return false;
    --depth_;
    v = condition ? yes : no;
    v.at = at;
    return true;
}

// The level of a binary operator here. In a vector's '<' '>', '<' starts the next
// component and '>' ends the vector, but for the first component's '>' before an operand,
// which the writer meant as a comparison: it is read, and refused where the vector ends.
bool Reader::ComparesInVector() { return StartsExpression(PeekNext()); }

inline int Reader::LevelOf(const Token& op) {
    switch (op.kind) {
        case Kind::Or:
            return kOr;
        case Kind::And:
            return kAnd;
        case Kind::Plus:
        case Kind::Minus:
            return kSum;
        case Kind::Star:
        case Kind::Slash:
            return kProduct;
        case Kind::Less:
            return inVector_ == InVector::No ? kComparison : 0;
        case Kind::Greater:
            if (inVector_ == InVector::No) return kComparison;
            return inVector_ == InVector::First && ComparesInVector() ? kComparison : 0;
        case Kind::LessEqual:
        case Kind::Equals:
        case Kind::NotEqual:
        case Kind::GreaterEqual:
            return kComparison;
        default:
            return 0;
    }
}

// or: and ('|' and)*; and: comparison ('&' comparison)*;
// comparison: sum (('<' | '<=' | '=' | '!=' | '>=' | '>') sum)*;
// sum: term (('+' | '-') term)*; term: unary (('*' | '/') unary)*
// Each level from the left, with one stack of operands waiting for their operators, so
// that the levels cost no stack of their own.
bool Reader::Binary(Value& v, const Value* first) {
    if (first != nullptr) {
        v = *first;
        if (token_.kind == Kind::Dot && !Components(v, false, nullptr)) return false;
    } else if (!Unary(v)) {
        return false;
    }
    const int level = LevelOf(token_);
    return level == 0 || Operations(v, level);
}

// The operators after a first operand `v`, the first of them at `level`.
bool Reader::Operations(Value& v, int level) {
    Value operands[kProduct + 1];
    Token ops[kProduct];
    int levels[kProduct];
    operands[0] = v;
    for (int n = 0;;) {
        while (n > 0 && levels[n - 1] >= level) {
            if (!Apply(ops[n - 1], operands[n - 1], operands[n])) return false;
            --n;
        }
        if (level == 0) break;
        if (level == kComparison && inVector_ != InVector::No && !bareComparison_) bareComparison_ = token_.at;
        ops[n] = token_;
        levels[n] = level;
        ++n;
        if (!Advance() || !Unary(operands[n])) return false;
        level = LevelOf(token_);
    }
    v = operands[0];
    return true;
}

// left := left OP right. A float with a vector stands for a vector of equal components;
// a 2-component vector with a 3-component one is refused, for the ray tracer cuts or
// keeps the third component by the order they stand in. Comparisons, '&' and '|' are of
// floats and give 1 or 0.
bool Reader::Apply(const Token& op, Value& left, Value& right) {
    if (op.kind != Kind::Plus && op.kind != Kind::Minus && op.kind != Kind::Star && op.kind != Kind::Slash) {
        if (left.vector()) return Fail(left.at, "a vector where a float is needed");
        if (right.vector()) return Fail(right.at, "a vector where a float is needed");
        const double a = left.v[0], b = right.v[0];
        bool r = false;
        switch (op.kind) {
            case Kind::Or:
                r = a != 0 || b != 0;
                break;
            case Kind::And:
                r = a != 0 && b != 0;
                break;
            case Kind::Less:
                r = a < b;
                break;
            case Kind::LessEqual:
                r = a <= b;
                break;
            case Kind::Equals:
                r = a == b;
                break;
            case Kind::NotEqual:
                r = a != b;
                break;
            case Kind::GreaterEqual:
                r = a >= b;
                break;
            default:
                r = a > b;
                break;
        }
        left.v[0] = r ? 1 : 0;
        return true;
    }
    if ((left.size == 2 && right.size == 3) || (left.size == 3 && right.size == 2))
        return Fail(op.at, QuotedPiece(op.text) +
                               " of a 2-component and a 3-component vector: write the 2-component vector with three "
                               "components");
    const int size = left.size > right.size ? left.size : right.size;
    Promote(left, size);
    Promote(right, size);
    switch (op.kind) {
        case Kind::Plus:
            for (int k = 0; k < size; ++k) left.v[k] = left.v[k] + right.v[k];
            return Finite(left, op.at, "'+'");
        case Kind::Minus:
            for (int k = 0; k < size; ++k) left.v[k] = left.v[k] - right.v[k];
            return Finite(left, op.at, "'-'");
        case Kind::Star:
            for (int k = 0; k < size; ++k) left.v[k] = left.v[k] * right.v[k];
            return Finite(left, op.at, "'*'");
        default:
            for (int k = 0; k < size; ++k)
                if (right.v[k] == 0) return Fail(right.at, "division by zero");
            for (int k = 0; k < size; ++k) left.v[k] = left.v[k] / right.v[k];
            return Finite(left, op.at, "'/'");
    }
}

// unary: ('+' | '-' | '!') unary | primary components
bool Reader::Unary(Value& v) {
    if (token_.kind != Kind::Plus && token_.kind != Kind::Minus && token_.kind != Kind::Not) {
        const bool leads = leading_;
        const char* begin = token_.text.data();
        leading_ = false;
        primaryLeads_ = leads;
        if (!Primary(v)) return false;
        return token_.kind == Kind::Dot ? Components(v, leads, begin) : true;
    }
    const Token op = token_;
    if (!Deeper(op.at) || !Advance() || !Unary(v)) return false;
    --depth_;
    if (op.kind == Kind::Minus) {
        for (double& c : v.v) c = -c;
    } else if (op.kind == Kind::Not) {
        if (v.vector()) return Fail(v.at, "a vector where a float is needed");
        v.v[0] = v.v[0] == 0 ? 1 : 0;
    }
    v.at = op.at;
    return true;
}

// components: ('.' ('x' | 'y' | 'z' | 'u' | 'v'))*
// Each takes one component of a vector: .u and .v are the first two. `leading`: the
// primary starts an expression where a vector is wanted, its text from `begin`.
bool Reader::Components(Value& v, bool leading, const char* begin) {
    while (token_.kind == Kind::Dot) {
        const Token dot = token_;
        if (!Advance()) return false;
        const std::string_view c = token_.kind == Kind::Word ? token_.text : std::string_view();
        int k = -1;
        if (c == "x" || c == "u") k = 0;
        if (c == "y" || c == "v") k = 1;
        if (c == "z") k = 2;
        if (k < 0)
            return Fail(token_.at, "unknown component " + QuotedPiece(c) + "; a component is .x, .y, .z, .u or .v");
        if (!v.vector()) return Fail(dot.at, "'." + std::string(c) + "' of a float; a component is a vector's");
        if (k >= v.size) return Fail(dot.at, "'.z' of a vector of two components");
        if (leading) {
            // The writer means the component for all three, or the vector itself.
            const std::string_view member(begin, static_cast<std::size_t>(token_.end() - begin));
            bool plain = member.size() <= 32;
            for (const char ch : member) plain = plain && ch >= 0x20 && ch < 0x7F;
            return Fail(dot.at, "a component where a vector is wanted: write (" +
                                    (plain ? std::string(member) : std::string("U.x")) +
                                    ") for all three, or the vector");
        }
        v.v[0] = v.v[k];
        v.v[1] = v.v[2] = 0;
        v.size = 1;
        if (!Advance()) return false;
    }
    return true;
}

// primary: NUMBER | '(' expression ')' | vector-literal | word
bool Reader::Primary(Value& v) {
    v = Value{};
    v.at = token_.at;
    switch (token_.kind) {
        case Kind::Number:  // the most common by far: no copy of the token
            v.v[0] = token_.number;
            return Advance();
        case Kind::LeftParen: {
            const Token t = token_;
            const InVector outer = inVector_;
            inVector_ = InVector::No;
            if (!Deeper(t.at) || !Advance() || !Expression(v)) return false;
            if (token_.kind != Kind::RightParen) return MissingParen(t);
            --depth_;
            inVector_ = outer;
            v.at = t.at;
            return Advance();
        }
        case Kind::Less:
            return VectorLiteral(v);
        case Kind::Word:
            return Word(v);
        default:
            return Fail(token_.at, "expected an expression, found " + Describe(token_));
    }
}

bool Reader::MissingParen(const Token& open) {
    return Fail(token_.at, "missing ')' to close the '(' at " + PositionText(open.at) + ", found " + Describe(token_));
}

// vector-literal: '<' float-expression (','? float-expression){1,2} '>'
// Where a comma is left out, a component is a whole expression and a token that cannot
// continue it starts the next. A comparison stands in parentheses, since '>' ends the vector.
bool Reader::VectorLiteral(Value& v) {
    const Token open = token_;
    if (!Deeper(open.at) || !Advance()) return false;
    const InVector outer = inVector_;
    const std::optional<Position> outerComparison = bareComparison_;
    bareComparison_.reset();
    for (int k = 0;; ++k) {
        double component;
        inVector_ = k == 0 ? InVector::First : InVector::Later;
        if (!FloatExpression(component)) return false;
        if (k < 3) v.v[k] = component;
        const bool comma = token_.kind == Kind::Comma;
        if (comma || StartsExpression(token_)) {
            if (k == 2) return Fail(token_.at, "a vector has two or three components; this one has more");
            if (comma && !Advance()) return false;
            continue;
        }
        if (token_.kind == Kind::Greater) {
            if (bareComparison_) return Fail(token_.at, kBareComparison);
            if (k == 0) return Fail(token_.at, "a vector has two or three components; this one has 1");
            v.size = k + 1;
            break;
        }
        return Fail(token_.at, "missing '>' to close the vector's '<' at " + PositionText(open.at) + ", found " +
                                   Describe(token_));
    }
    inVector_ = outer;
    bareComparison_ = outerComparison;
    --depth_;
    v.at = open.at;
    return Advance();
}

// argument: transform-value (where a transform is wanted) | expression
bool Reader::Argument(Value& v, char kind, std::vector<Matrix>* transforms) {
    if (kind == 't') {
        Held held;
        const Position at = token_.at;
        bool found = false;
        if (!TransformExpression(held, found)) return false;
        if (!found) return Fail(at, "a transform where one is wanted, found " + Describe(token_));
        transforms->push_back(held.matrix);
        v = Value{};
        v.at = at;
        return true;
    }
    leading_ = kind == 'v' || kind == 'V';
    const bool read = Expression(v);
    leading_ = false;
    return read;
}

// A transform: 'transform' ('{' statements '}' | transform-value) | transform-value.
// `found` is false, with nothing read, where none stands.
bool Reader::TransformExpression(Held& held, bool& found) {
    found = false;
    if (token_.kind != Kind::Word) return true;
    if (token_.text == "transform") {
        found = true;
        const Token word = token_;
        if (!Advance()) return false;
        if (token_.kind == Kind::LeftBrace) return Statements(held.matrix, &word);
        bool named = false;
        if (token_.kind == Kind::Word && !TransformValue(held.matrix, named)) return false;
        return named || TransformExpected();
    }
    return TransformValue(held.matrix, found);
}

// arguments: '(' argument (',' argument)* ')'
bool Reader::Arguments(std::vector<Value>& arguments, int most, std::string_view kinds,
                       std::vector<Matrix>* transforms) {
    const Token open = token_;
    const InVector outer = inVector_;
    inVector_ = InVector::No;
    if (!Deeper(open.at) || !Advance()) return false;
    for (;;) {
        if (most >= 0 && static_cast<int>(arguments.size()) == most) return MissingParen(open);
        const std::size_t k = arguments.size();
        Value argument;
        if (!Argument(argument, k < kinds.size() && kinds != "f+" ? kinds[k] : 'f', transforms)) return false;
        arguments.push_back(argument);
        if (token_.kind == Kind::Comma) {
            if (most >= 0 && static_cast<int>(arguments.size()) == most) return MissingParen(open);
            if (!Advance()) return false;
            continue;
        }
        if (token_.kind != Kind::RightParen) return MissingParen(open);
        --depth_;
        inVector_ = outer;
        return Advance();
    }
}

// function-call: NAME arguments
// NAME is a function's.
bool Reader::FunctionCall(const Token& name, const Function& f, Value& v) {
    if (!Advance()) return false;
    if (token_.kind != Kind::LeftParen)
        return Fail(token_.at, "expected '(' after " + QuotedPiece(name.text) + ", found " + Describe(token_));
    const bool variadic = f.kinds == "f+";
    const int needed = variadic ? 1 : static_cast<int>(f.kinds.size());
    std::vector<Value> arguments;
    std::vector<Matrix> transforms;
    if (!Arguments(arguments, variadic ? -1 : needed, f.kinds, &transforms)) return false;
    const int count = static_cast<int>(arguments.size());
    for (int k = 0; k < count; ++k) {
        Value& a = arguments[static_cast<std::size_t>(k)];
        const char kind = variadic ? 'f' : f.kinds[static_cast<std::size_t>(k)];
        if (kind == 'f') {
            if (a.vector()) return Fail(a.at, "a vector where a float is needed");
        } else if (kind == 'v') {
            Promote(a, 3);
        }
    }
    if (count < needed) {
        return Fail(name.at, QuotedPiece(name.text) + " takes " +
                                 (variadic ? "one or more arguments"
                                           : std::to_string(needed) + (needed == 1 ? " argument" : " arguments")) +
                                 "; this call gives " + std::to_string(count));
    }
    Value result;
    result.at = name.at;
    std::string why;
    if (!f.apply(arguments.data(), count, transforms.data(), result, scratch_, why)) return Fail(name.at, why);
    if (!IsFiniteValue(result)) return Fail(name.at, QuotedPiece(name.text) + " gives a number that is not finite");
    v = result;
    return true;
}

bool Reader::UnreadableName(const Token& word, const NameValue& n) {
    return Fail(word.at, QuotedPiece(word.text) + " cannot be used: " + VisibleText(names_.ReasonOf(n)));
}

bool Reader::UnknownName(const Token& word) {
    if (const char* what = RayTracersOwn(word.text))
        return Fail(word.at, QuotedPiece(word.text) + " is the ray tracer's own " + what +
                                 ", which is not read: give the value it stands for");
    return Fail(word.at, "unknown name " + QuotedPiece(word.text) + ": declare it first (#declare " +
                             NameText(word.text) + " = …)");
}

// word: built-in | NAME | function-call | macro-call
// NAME is a declared float's or vector's.
bool Reader::Word(Value& v) {
    const Token word = token_;
    const std::string_view w = word.text;
    if (const std::optional<BuiltIn> builtIn = FindBuiltIn(w);
        builtIn && !(IsDeclarable(*builtIn) && names_.Find(w) != nullptr)) {
        switch (*builtIn) {
            case BuiltIn::X:
            case BuiltIn::Y:
            case BuiltIn::Z:
                v.size = 3;
                v.v[static_cast<int>(*builtIn) - static_cast<int>(BuiltIn::X)] = 1;
                break;
            case BuiltIn::U:
            case BuiltIn::V:
                v.size = 2;
                v.v[*builtIn == BuiltIn::U ? 0 : 1] = 1;
                break;
            case BuiltIn::Pi:
                v.v[0] = kPi;
                break;
            case BuiltIn::Clock:
                v.v[0] = clock_;
                break;
            case BuiltIn::True:
                v.v[0] = 1;
                break;
            case BuiltIn::False:
                v.v[0] = 0;
                break;
        }
        return Advance();
    }
    if (const NameValue* n = names_.Find(w)) {
        switch (n->kind) {
            case Declared::Float:
            case Declared::Vector:
                v = n->value;
                v.at = word.at;
                return Advance();
            case Declared::Transform:
                return Fail(word.at, QuotedPiece(w) + " is a declared transform, not a float or a vector");
            case Declared::Unreadable:
                return UnreadableName(word, *n);
            case Declared::Macro: {
                Held held;
                if (!MacroValue(word, n->slot, held, false)) return false;
                v = held.value;
                return true;
            }
        }
    }
    if (const Function* f = FindFunction(w)) return FunctionCall(word, *f, v);
    if (IsStatementWord(w))
        return Fail(word.at, "unknown word " + QuotedPiece(w) + " in an expression: it is a statement");
    if (FindNamedTransform(w) != nullptr)
        return Fail(word.at, QuotedPiece(w) + " is a transformation; it stands as a statement, not in an expression");
    return UnknownName(word);
}

}  // namespace kestrane::scene
