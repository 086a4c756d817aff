#pragma once

// The words of the scene language that the reader and the scan both know: the statements'
// keywords, the built-in values, the directives, and the words of a scene file that are
// not transformations.

#include <optional>
#include <string_view>

namespace kestrane::scene {

// translate, scale, rotate, matrix, transform and inverse.
bool IsStatementWord(std::string_view word);

// The statements whose operand is an expression: translate, scale and rotate take a
// vector, matrix its twelve elements between '<' and '>'.
bool TakesExpression(std::string_view word);

// The values words stand for without a declaration: x, y and z (the unit vectors), pi,
// clock, true, yes and on (1), false, no and off (0), u and v (<1, 0> and <0, 1>). X, Y
// and Z come first, in order.
enum class BuiltIn { X, Y, Z, Pi, Clock, True, False, U, V };
std::optional<BuiltIn> FindBuiltIn(std::string_view word);

// u and v may still be declared, as texts did before they were built in: the name then
// stands for what it was declared as.
constexpr bool IsDeclarable(BuiltIn b) { return b == BuiltIn::U || b == BuiltIn::V; }

// What a word is to the ray tracer when it is one of its own functions or values that
// this program does not read (rand, trace, image_width …): "function" or "value", or null.
const char* RayTracersOwn(std::string_view word);

// A directive, its name without the '#'.
struct DirectiveWord {
    std::string_view name;
    bool opensSection;   // a section that '#end' closes: #if, #while, #macro …
    const char* unread;  // why the reader does not read it, or null for those it reads
};
const DirectiveWord* FindDirective(std::string_view name);

// What a word of a scene file that is not a transformation stands for ("objects",
// "textures" …), or null.
const char* ConstructOf(std::string_view word);

// Whether `#include` of the file does nothing: transforms.inc, math.inc and functions.inc,
// whose contents are built in.
bool IsBuiltInInclude(std::string_view file);

}  // namespace kestrane::scene
