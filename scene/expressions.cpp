// Expressions: floats and vectors, their arithmetic, components, functions and names.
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

}  // namespace

bool StartsExpression(const Token& t) {
    switch (t.kind) {
        case Kind::Number:
        case Kind::LeftParen:
        case Kind::Less:
        case Kind::Plus:
        case Kind::Minus:
            return true;
        case Kind::Word:
            return !IsStatementWord(t.text);
        default:
            return false;
    }
}

// vector-expression: expression
// A float or a 2-component vector, promoted to three components.
bool Reader::VectorExpression(Value& v) {
    if (!Expression(v)) return false;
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

// expression: term (('+' | '-') term)*
// From the left. A float with a vector stands for a vector of equal components; a
// 2-component vector with a 3-component one gains z = 0.
bool Reader::Expression(Value& left) {
    if (!Term(left)) return false;
    while (token_.kind == Kind::Plus || token_.kind == Kind::Minus) {
        const Token op = token_;
        if (!Advance()) return false;
        Value right;
        if (!Term(right)) return false;
        const int size = left.size > right.size ? left.size : right.size;
        Promote(left, size);
        Promote(right, size);
        for (int k = 0; k < size; ++k)
            left.v[k] = op.kind == Kind::Plus ? left.v[k] + right.v[k] : left.v[k] - right.v[k];
        if (!Finite(left, op.at, op.kind == Kind::Plus ? "'+'" : "'-'")) return false;
    }
    return true;
}

// term: unary (('*' | '/') unary)*
// From the left; of two vectors, component by component.
bool Reader::Term(Value& left) {
    if (!Unary(left)) return false;
    while (token_.kind == Kind::Star || token_.kind == Kind::Slash) {
        const Token op = token_;
        if (!Advance()) return false;
        Value right;
        if (!Unary(right)) return false;
        const int size = left.size > right.size ? left.size : right.size;
        Promote(left, size);
        Promote(right, size);
        if (op.kind == Kind::Star) {
            for (int k = 0; k < size; ++k) left.v[k] = left.v[k] * right.v[k];
            if (!Finite(left, op.at, "'*'")) return false;
        } else {
            for (int k = 0; k < size; ++k)
                if (right.v[k] == 0) return Fail(right.at, "division by zero");
            for (int k = 0; k < size; ++k) left.v[k] = left.v[k] / right.v[k];
            if (!Finite(left, op.at, "'/'")) return false;
        }
    }
    return true;
}

// unary: ('+' | '-') unary | primary components
bool Reader::Unary(Value& v) {
    if (token_.kind != Kind::Plus && token_.kind != Kind::Minus) {
        if (!Primary(v)) return false;
        return token_.kind == Kind::Dot ? Components(v) : true;
    }
    const Token op = token_;
    if (!Deeper(op.at) || !Advance() || !Unary(v)) return false;
    --depth_;
    if (op.kind == Kind::Minus)
        for (double& c : v.v) c = -c;
    v.at = op.at;
    return true;
}

// components: ('.' ('x' | 'y' | 'z' | 'u' | 'v'))*
// Each takes one component of a vector: .u and .v are the first two.
bool Reader::Components(Value& v) {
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
            if (!Deeper(t.at) || !Advance() || !Expression(v)) return false;
            if (token_.kind != Kind::RightParen) return MissingParen(t);
            --depth_;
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
// continue it starts the next.
bool Reader::VectorLiteral(Value& v) {
    const Token open = token_;
    if (!Deeper(open.at) || !Advance()) return false;
    for (int k = 0;; ++k) {
        double component;
        if (!FloatExpression(component)) return false;
        if (k < 3) v.v[k] = component;
        const bool comma = token_.kind == Kind::Comma;
        if (comma || StartsExpression(token_)) {
            if (k == 2) return Fail(token_.at, "a vector has two or three components; this one has more");
            if (comma && !Advance()) return false;
            continue;
        }
        if (token_.kind == Kind::Greater) {
            if (k == 0) return Fail(token_.at, "a vector has two or three components; this one has 1");
            v.size = k + 1;
            break;
        }
        return Fail(token_.at, "missing '>' to close the vector's '<' at " + PositionText(open.at) + ", found " +
                                   Describe(token_));
    }
    --depth_;
    v.at = open.at;
    return Advance();
}

// arguments: '(' expression (',' expression)* ')'
bool Reader::Arguments(std::vector<Value>& arguments, int most) {
    const Token open = token_;
    if (!Deeper(open.at) || !Advance()) return false;
    for (;;) {
        if (most >= 0 && static_cast<int>(arguments.size()) == most) return MissingParen(open);
        Value argument;
        if (!Expression(argument)) return false;
        arguments.push_back(argument);
        if (token_.kind == Kind::Comma) {
            if (most >= 0 && static_cast<int>(arguments.size()) == most) return MissingParen(open);
            if (!Advance()) return false;
            continue;
        }
        if (token_.kind != Kind::RightParen) return MissingParen(open);
        --depth_;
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
    const int needed = variadic ? 2 : static_cast<int>(f.kinds.size());
    std::vector<Value> arguments;
    if (!Arguments(arguments, variadic ? -1 : needed)) return false;
    const int count = static_cast<int>(arguments.size());
    for (int k = 0; k < count; ++k) {
        Value& a = arguments[static_cast<std::size_t>(k)];
        if (variadic || f.kinds[static_cast<std::size_t>(k)] == 'f') {
            if (a.vector()) return Fail(a.at, "a vector where a float is needed");
        } else {
            Promote(a, 3);
        }
    }
    if (count < needed) {
        return Fail(name.at, QuotedPiece(name.text) + " takes " +
                                 (variadic ? "two or more arguments"
                                           : std::to_string(needed) + (needed == 1 ? " argument" : " arguments")) +
                                 "; this call gives " + std::to_string(count));
    }
    Value result;
    result.at = name.at;
    std::string why;
    if (!f.apply(arguments.data(), count, result, scratch_, why)) return Fail(name.at, why);
    if (!IsFiniteValue(result)) return Fail(name.at, QuotedPiece(name.text) + " gives a number that is not finite");
    v = result;
    return true;
}

bool Reader::UnreadableName(const Token& word, const NameValue& n) {
    return Fail(word.at, QuotedPiece(word.text) + " cannot be used: " + VisibleText(names_.ReasonOf(n)));
}

// word: built-in | NAME | function-call
// NAME is a declared float's or vector's.
bool Reader::Word(Value& v) {
    const Token word = token_;
    const std::string_view w = word.text;
    if (const std::optional<BuiltIn> builtIn = FindBuiltIn(w)) {
        switch (*builtIn) {
            case BuiltIn::X:
            case BuiltIn::Y:
            case BuiltIn::Z:
                v.size = 3;
                v.v[static_cast<int>(*builtIn) - static_cast<int>(BuiltIn::X)] = 1;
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
        }
    }
    if (const Function* f = FindFunction(w)) return FunctionCall(word, *f, v);
    if (IsStatementWord(w))
        return Fail(word.at, "unknown word " + QuotedPiece(w) + " in an expression: it is a statement");
    if (FindNamedTransform(w) != nullptr)
        return Fail(word.at, QuotedPiece(w) + " is a transformation; it stands as a statement, not in an expression");
    return Fail(word.at, "unknown name " + QuotedPiece(w) + ": declare it first (#declare " + NameText(w) + " = …)");
}

}  // namespace kestrane::scene
