#pragma once

// The reader of one text: its statements and declarations (statements.cpp) and the
// expressions they hold (expressions.cpp), with the names it declares kept in `names`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"
#include "scene/messages.h"
#include "scene/names.h"
#include "scene/statement_reader.h"
#include "scene/tokens.h"
#include "scene/values.h"

namespace kestrane::scene {

struct NamedTransform;

class Reader {
  public:
    Reader(std::string_view text, const ReadOptions& options, Names& names);

    StatementReading Read();

  private:
    struct Block;

    bool Fail(Position at, std::string message);
    bool Advance() { return lexer_.Next(token_, error_); }

    // statements.cpp
    bool Statements(Matrix& result);
    bool Statement(Matrix& m);
    bool Compose(Matrix& m, const Matrix& t, Position at);
    bool Composed(Matrix& m, Position at);
    bool MatrixElements(Matrix& t);
    // A declaration whose value is a `transform { }` block: the block is left open, and
    // its name and its 'transform' word's position are given back.
    struct OpenDeclaration {
        bool opens = false;
        std::string_view name;
        Position at;
    };
    bool Directive(OpenDeclaration& open);
    bool Declaration(OpenDeclaration& open);
    bool Include();
    // A transform that is not a block: a declared transform's name or a named
    // transformation, the current token. False with no error set when it is neither.
    bool TransformValue(Matrix& step, bool& found);
    bool NamedTransformation(const NamedTransform& t, Matrix& step);
    bool TransformExpected();
    bool WordIsNotAStatement(const Token& word);

    // expressions.cpp
    bool VectorExpression(Value& v);
    bool FloatExpression(double& x);
    bool Expression(Value& left);
    bool Term(Value& left);
    bool Unary(Value& v);
    bool Components(Value& v);
    bool Primary(Value& v);
    bool VectorLiteral(Value& v);
    bool Word(Value& v);
    // "(" expressions separated by "," ")" after a function's or a named transformation's
    // name: at most `most` of them (any number when negative).
    bool Arguments(std::vector<Value>& arguments, int most);
    bool FunctionCall(const Token& name, const struct Function& f, Value& v);
    bool Deeper(Position at);
    bool Finite(const Value& v, Position at, const char* what);
    bool MissingParen(const Token& open);
    bool UnreadableName(const Token& word, const NameValue& n);

    Lexer lexer_;
    Token token_;
    std::optional<TextError> error_;
    int depth_ = 0;
    double clock_ = 0;
    Names& names_;
    State scratch_;  // the engine's own products compose every statement
};

// Whether a token may start an expression: where a vector's components need no commas,
// such a token starts the next component.
bool StartsExpression(const Token& t);

}  // namespace kestrane::scene
