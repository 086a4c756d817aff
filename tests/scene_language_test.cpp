// The scene language as scene files write it: declarations and names, the ray tracer's
// vector forms and functions, directives, and the text's own bytes (comments, line ends,
// a byte-order mark).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>

#include "matrix_helpers.h"
#include "scene/statement_reader.h"
#include "statement_cases.h"
#include "text/matrix_text.h"

namespace kestrane {
namespace {

using testing::ErrorCase;
using testing::Errors;
using testing::Repeated;
using testing::SameBits;
using testing::SameStep;
using testing::SameStepCase;
using testing::VectorCase;
using testing::VectorExpressions;

constexpr double kPi = 3.141592653589793;

StatementReading Read(const std::string& text, double clock = 0) {
    ReadOptions options;
    options.clock = clock;
    return ReadStatements(text, options);
}

// A text in the new forms and a text in the forms read before: the same step.
TEST_P(SameStep, AsThePlainStatements) {
    const StatementReading reading = Read(GetParam().text, 0.25);
    ASSERT_TRUE(reading.ok()) << GetParam().text << ": " << ErrorText(*reading.error);
    const StatementReading plain = ReadStatements(GetParam().plain);
    ASSERT_TRUE(plain.ok()) << GetParam().plain << ": " << ErrorText(*plain.error);
    EXPECT_TRUE(SameBits(reading.step, plain.step)) << MatrixText(reading.step) << "\nagainst\n"
                                                    << MatrixText(plain.step);
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, SameStep,
    ::testing::Values(
        SameStepCase{"Float", "#declare A = 2; translate A", "translate 2"},
        SameStepCase{"Vector", "#declare V = <1, 2, 3>;\ntranslate V", "translate <1, 2, 3>"},
        SameStepCase{"WithoutSemicolon", "#declare A = 2 translate A", "translate 2"},
        SameStepCase{"Local", "#local A = 3 translate A*x", "translate <3, 0, 0>"},
        SameStepCase{"NameUsedInName", "#declare Angle = 30; #declare Half = Angle / 2; rotate Half*y",
                     "rotate <0, 15, 0>"},
        SameStepCase{"Redeclared", "#declare A = 1; #declare A = A + 1; translate A", "translate 2"},
        SameStepCase{"RedeclaredAsAnotherKind", "#declare A = 1; #declare A = <1, 2, 3>; translate A",
                     "translate <1, 2, 3>"},
        SameStepCase{"CaseSensitive", "#declare a = 1 #declare A = 2 translate a", "translate 1"},
        SameStepCase{"Underscores", "#declare _Row_2 = 4; translate _Row_2", "translate 4"},
        SameStepCase{"FloatNamePromoted", "#declare S = 2; scale S", "scale <2, 2, 2>"},
        SameStepCase{"TwoComponentName", "#declare V = <1, 2>; translate V", "translate <1, 2, 0>"},
        SameStepCase{"DeclarationComposesNothing", "#declare T = transform { scale 2 }", ""},
        SameStepCase{"TransformAsStatement", "#declare T = transform { translate <1, 2, 3> scale 2 }\nT",
                     "transform { translate <1, 2, 3> scale 2 }"},
        SameStepCase{"TransformAfterStatements", "#declare T = transform { rotate 30 } scale 2 T",
                     "scale 2 transform { rotate 30 }"},
        SameStepCase{"TransformAfterTransformWord", "#declare T = transform { rotate 30 } transform T",
                     "transform { rotate 30 }"},
        SameStepCase{"TransformInverseInBlock", "#declare T = transform { rotate 30 } transform { T inverse }",
                     "transform { transform { rotate 30 } inverse }"},
        SameStepCase{"TransformOfTransform", "#declare B = transform { scale 2 } #declare T = B T",
                     "transform { scale 2 }"},
        SameStepCase{"TransformWordOfTransform", "#declare B = transform { scale 2 }; #declare T = transform B; T",
                     "transform { scale 2 }"},
        SameStepCase{"TransformChain", "#declare T = transform { translate 1 } #declare T = transform { T T } T",
                     "translate 2"},
        SameStepCase{"NamedTransformationDeclared", "#declare R = Axis_Rotate_Trans(z, 90) scale 2 R",
                     "scale 2 Axis_Rotate_Trans(z, 90)"},
        SameStepCase{"InsideABlock", "transform { #declare S = 2 scale S } translate S",
                     "transform { scale 2 } translate 2"},
        SameStepCase{"DeclaredFromTheClock", "#declare Turn = 360*clock; rotate Turn*y", "rotate <0, 90, 0>"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Vectors, SameStep,
    ::testing::Values(
        SameStepCase{"NoCommas", "translate <1 2 3>", "translate <1, 2, 3>"},
        // without a comma a token starts a new component unless it continues the expression
        SameStepCase{"MinusContinues", "translate <1 -2 3>", "translate <-1, 3, 0>"},
        SameStepCase{"ParenthesisStartsAComponent", "translate <1 (2) 3>", "translate <1, 2, 3>"},
        SameStepCase{"NameStartsAComponent", "#declare A = 2 translate <A A*2 3>", "translate <2, 4, 3>"},
        SameStepCase{"SomeCommas", "translate <1, 2 3>", "translate <1, 2, 3>"},
        SameStepCase{"MatrixWithoutCommas", "matrix <1 0 0 0 1 0 0 0 1 2 3 4>", "matrix <1,0,0, 0,1,0, 0,0,1, 2,3,4>"},
        SameStepCase{"TwoComponents", "translate <1, 2>", "translate <1, 2, 0>"},
        // a 2-component vector with a 3-component one is written with three (the ray tracer
        // would cut or keep the third by the order: refused, below)
        SameStepCase{"TwoPlusThree", "translate <1, 2, 0> + <1, 1, 1>", "translate <2, 3, 1>"},
        SameStepCase{"FloatPlusTwo", "translate 1 + <1, 2>", "translate <2, 3, 0>"},
        SameStepCase{"FloatPlusVector", "translate 1 + x", "translate <2, 1, 1>"},
        SameStepCase{"FloatMinusVector", "translate 2 - x", "translate <1, 2, 2>"},
        SameStepCase{"VectorTimesVector", "scale <1, 2, 3> * <2, 2, 2>", "scale <2, 4, 6>"},
        SameStepCase{"VectorOverVector", "translate <2, 4, 6> / <2, 4, 3>", "translate <1, 1, 2>"},
        SameStepCase{"FloatOverVector", "translate 6 / <1, 2, 3>", "translate <6, 3, 2>"},
        // a component where a vector is wanted stands in parentheses or after another term
        // (the ray tracer would keep the vector and change its first component: refused, below)
        SameStepCase{"ComponentOfName", "#declare V = <1, 2, 3>; translate (V.y)*x", "translate <2, 0, 0>"},
        SameStepCase{"ComponentOfSum", "#declare V = <1, 1, 1>; translate ((<1, 2, 3> + V).z)", "translate 4"},
        SameStepCase{"ComponentsUV", "translate <<4, 5>.u, <4, 5>.v, 6>", "translate <4, 5, 6>"},
        SameStepCase{"ComponentBindsBeforeMinus", "translate (-<1, 2, 3>.x)", "translate -1"},
        SameStepCase{"ComponentOfAxis", "translate 0 + x.x + y.x", "translate 1"},
        SameStepCase{"ComponentTimesVector", "translate (<1, 2, 3>.z) * y", "translate <0, 3, 0>"},
        SameStepCase{"Booleans", "translate <true, yes, on> + <false, no, off>", "translate 1"},
        SameStepCase{"Clock", "rotate 360*clock*y", "rotate <0, 90, 0>"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TheTextsBytes, SameStep,
    ::testing::Values(
        SameStepCase{"NestedComment", "/* a /* b */ c */ scale 2", "scale 2"},
        SameStepCase{"DeeplyNestedComment", "/* /* /* */ */ scale 3 */ scale 2", "scale 2"},
        SameStepCase{"LineCommentInsideBlockComment", "/* // */ scale 2", "scale 2"},
        SameStepCase{"SlashStarSlash", "/*/ */ scale 2", "scale 2"},
        // a lone CR ends a // comment: the statement after it is read
        SameStepCase{"LoneCarriageReturnEndsComment", "// a note\rscale 2", "scale 2"},
        SameStepCase{"LoneCarriageReturns", "scale 2\rtranslate 1\r", "scale 2 translate 1"},
        SameStepCase{"ByteOrderMark", "\xEF\xBB\xBFscale 2", "scale 2"},
        SameStepCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBF// from a Windows editor\r\nscale 2\r\n", "scale 2"},
        SameStepCase{"IncludeTransforms", "#include \"transforms.inc\"\nscale 2", "scale 2"},
        SameStepCase{"IncludeMath", "#include \"math.inc\" #include \"functions.inc\" scale 2", "scale 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Functions, read as `translate E` by the reader's own vector table: the value as the ray
// tracer gives it.
VectorCase Float(const char* expression, double value) { return {expression, value, value, value}; }

INSTANTIATE_TEST_SUITE_P(
    Functions, VectorExpressions,
    ::testing::Values(
        Float("abs(-2)", 2), Float("acos(-1)", kPi), Float("acosh(1)", 0), Float("asin(1)", kPi / 2),
        Float("asinh(0)", 0), Float("atan(1)", kPi / 4), Float("atan2(1, 0)", kPi / 2), Float("atan2(0, -1)", kPi),
        Float("atanh(0)", 0), Float("ceil(-1.5)", -1), Float("ceil(1.2)", 2), Float("cos(0)", 1), Float("cosh(0)", 1),
        Float("degrees(pi / 2)", 90), Float("exp(0)", 1), Float("floor(-1.5)", -2), Float("floor(1.5)", 1),
        // int truncates toward zero
        Float("int(-2.7)", -2), Float("int(2.7)", 2), Float("ln(1)", 0), Float("ln(exp(0))", 0),
        // log is base 10
        Float("log(1000)", 3), Float("max(1, 3, 2)", 3), Float("max(2, 1)", 2), Float("min(4, -1, 2)", -1),
        // mod has the sign of its first argument
        Float("mod(7, 3)", 1), Float("mod(-7, 3)", -1), Float("mod(7, -3)", 1), Float("mod(5.5, 2)", 1.5),
        Float("pow(2, 10)", 1024), Float("pow(4, 0.5)", 2), Float("pow(2, -1)", 0.5), Float("radians(90)", kPi / 2),
        Float("sin(0)", 0), Float("sinh(0)", 0), Float("sqrt(16)", 4), Float("tan(0)", 0), Float("tanh(0)", 0),
        Float("vlength(<3, 4, 12>)", 13), Float("vlength(<3, 4>)", 5), Float("vdot(<1, 2, 3>, <4, 5, 6>)", 32),
        VectorCase{"vcross(x, y)", 0, 0, 1}, VectorCase{"vcross(<1, 2, 3>, <4, 5, 6>)", -3, 6, -3},
        VectorCase{"vnormalize(<3, 0, 4>)", 0.6, 0, 0.8}, VectorCase{"vnormalize(<0, 2>)", 0, 1, 0},
        // rotate's own quarter turn about Z carries x to its first row
        VectorCase{"vrotate(x, <0, 0, 90>)", 6.123233995736766e-17, 1, 0},
        // as the ray tracer gives them: acos and asin take an argument outside [-1, 1] at the
        // nearest end, vnormalize of a zero vector is that vector, max and min take one
        Float("acos(2)", 0), Float("acos(-1.5)", kPi), Float("asin(2)", kPi / 2), Float("asin(-7)", -kPi / 2),
        VectorCase{"vnormalize(<0, 0, 0>)", 0, 0, 0}, Float("max(1)", 1), Float("min(-2)", -2),
        Float("int(2147483647.5)", 2147483647), Float("int(-2147483648.5)", -2147483648.0), Float("atan2(0, 1)", 0),
        Float("pow(0, 1)", 0), Float("pow(2, 0)", 1),
        // a vector too short or too long to measure keeps its direction
        VectorCase{"vnormalize(<1e-320, 0, 0>)", 1, 0, 0},
        VectorCase{"vnormalize(<0, -1e300, 1e300>)", 0, -0.7071067811865475, 0.7071067811865475},
        // u and v, 2-component vectors
        VectorCase{"u", 1, 0, 0}, VectorCase{"v", 0, 1, 0}, VectorCase{"2*u - v", 2, -1, 0},
        VectorCase{"(<3, 4>.u) * v", 0, 3, 0},
        // V moved by a transform as a point, or by its inverse
        VectorCase{"vtransform(<1, 2, 3>, transform { scale 2 translate x })", 3, 4, 6},
        VectorCase{"vinv_transform(<3, 4, 6>, transform { scale 2 translate x })", 1, 2, 3},
        VectorCase{"vtransform(x, Axis_Rotate_Trans(z, 180))", -1, 1.2246467991473532e-16, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Turns whose values carry the residues of sines, cosines and square roots: within 1e-14.
TEST(VectorFunctions, TurnVectorsAsRotateDoes) {
    const struct {
        const char* expression;
        testing::Point expected;
    } turns[] = {
        {"vrotate(<1, 2, 3>, <90, 0, 0>)", {1, -3, 2}},
        {"vrotate(x, <0, 90, 90>)", {0, 0, -1}},
        // about X, y turns towards z, as rotate turns it
        {"vaxis_rotate(y, x, 90)", {0, 0, 1}},
        {"vaxis_rotate(x, <0, 0, 5>, 90)", {0, 1, 0}},
        // a third of a turn about <1, 1, 1> carries x to y, y to z and z to x
        {"vaxis_rotate(<1, 2, 3>, <1, 1, 1>, 120)", {3, 1, 2}},
    };
    for (const auto& turn : turns) {
        const StatementReading reading = ReadStatements(std::string("translate ") + turn.expression);
        ASSERT_TRUE(reading.ok()) << turn.expression << ": " << ErrorText(*reading.error);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(reading.step[3][k], turn.expected[k], 1e-14) << turn.expression;
    }
}

// Every error: where it is and what it says (the test is the reader's table's own).
INSTANTIATE_TEST_SUITE_P(
    Declarations, Errors,
    ::testing::Values(
        ErrorCase{"Undeclared", "rotate Angle*y", 1, 8, "unknown name 'Angle': declare it first (#declare Angle = …)"},
        ErrorCase{"UsedBeforeDeclared", "translate A #declare A = 1", 1, 11, "unknown name 'A'"},
        ErrorCase{"TransformOfAFloat", "#declare A = 2; transform A", 1, 27,
                  "'A' is a declared float, not a transform"},
        ErrorCase{"OtherCase", "#declare Angle = 1 translate angle", 1, 30, "unknown name 'angle'"},
        ErrorCase{"BuiltInValue", "#declare x = 1", 1, 10, "'x' is a built-in value and cannot be declared"},
        ErrorCase{"Clock", "#local clock = 1", 1, 8, "'clock' is a built-in value"},
        ErrorCase{"Keyword", "#declare translate = 1", 1, 10, "'translate' is a statement's keyword"},
        ErrorCase{"Function", "#declare sin = 1", 1, 10, "'sin' is a function"},
        ErrorCase{"NamedTransformation", "#declare Shear_Trans = 1", 1, 10, "is a named transformation"},
        ErrorCase{"NotAName", "#declare 2 = 1", 1, 10, "expected a name after '#declare', found '2'"},
        ErrorCase{"NoEquals", "#declare A 1", 1, 12, "expected '=' after '#declare A', found '1'"},
        ErrorCase{"NoValue", "#declare A =", 1, 13, "expected an expression, found the end of the text"},
        ErrorCase{"FailedValueDeclaresNothing", "#declare A = sqrt(-1)", 1, 14, "'sqrt' gives a number"},
        ErrorCase{"TransformAsValue", "#declare T = transform { scale 2 } translate T", 1, 46,
                  "'T' is a declared transform, not a float or a vector"},
        ErrorCase{"FloatAsStatement", "#declare A = 1 A", 1, 16, "'A' is a declared float, not a transform"},
        ErrorCase{"VectorAsStatement", "#declare V = x\nV", 2, 1, "'V' is a declared vector, not a transform"},
        ErrorCase{"TransformWithoutBrace", "#declare T = transform scale 2", 1, 24, "expected '{' after 'transform'"},
        ErrorCase{"TransformBlockOpen", "#declare T = transform { scale 2", 1, 33,
                  "missing '}' to close the 'transform {' at 1:14"},
        ErrorCase{"UnknownAfterTransform", "transform Base", 1, 11,
                  "unknown name 'Base': declare it first (#declare Base = …)"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Values, Errors,
    ::testing::Values(
        ErrorCase{"VectorOfFourWithoutCommas", "translate <1 2 3 4>", 1, 18,
                  "two or three components; this one has more"},
        ErrorCase{"VectorOfOneAfterMinus", "translate <1 -2>", 1, 16, "this one has 1"},
        ErrorCase{"TwoComponentsScaleZ", "scale <2, 3>", 1, 7, "scale by 0 (component 3)"},
        ErrorCase{"StatementEndsAVector", "translate <1 2 scale 2", 1, 16, "missing '>'"},
        ErrorCase{"ZOfTwoComponents", "translate <1, 2>.z", 1, 17, "'.z' of a vector of two components"},
        ErrorCase{"ComponentOfFloat", "translate (1).x", 1, 14, "'.x' of a float"},
        ErrorCase{"UnknownComponent", "translate x.w", 1, 13, "unknown component 'w'"},
        ErrorCase{"ComponentDivisorZero", "translate x / <1, 0, 1>", 1, 15, "division by zero"},
        ErrorCase{"AcoshOutOfDomain", "translate acosh(0)", 1, 11, "'acosh' gives a number that is not finite"},
        // of (0, 0) the ray tracer has no value
        ErrorCase{"Atan2OfZeros", "translate atan2(0, 0)", 1, 11, "'atan2' of (0, 0) has no value"},
        ErrorCase{"PowOfZeros", "translate pow(0, 0)", 1, 11, "'pow' of (0, 0) has no value"},
        // beyond a 32-bit integer the ray tracer's int has no defined value
        ErrorCase{"IntBeyond32Bits", "translate int(2147483648)", 1, 11, "'int' of a value outside ±2^31"},
        ErrorCase{"IntBelow32Bits", "translate int(-2147483649)", 1, 11, "'int' of a value outside ±2^31"},
        ErrorCase{"LnOfZero", "translate 1 + ln(0)", 1, 15, "'ln' gives a number that is not finite"},
        ErrorCase{"PowOverflows", "translate pow(10, 400)", 1, 11, "'pow' gives a number that is not finite"},
        ErrorCase{"ModByZero", "translate mod(1, 0)", 1, 11, "'mod' by zero"},
        ErrorCase{"AxisRotateZeroAxis", "translate vaxis_rotate(x, 0, 90)", 1, 11, "about an axis of length 0"},
        ErrorCase{"LengthOverflows", "translate vlength(<1e200, 0, 0>)", 1, 11, "'vlength' gives a number"},
        ErrorCase{"TooFewArguments", "translate pow(2)", 1, 11, "'pow' takes 2 arguments; this call gives 1"},
        ErrorCase{"MaxOfNone", "translate max()", 1, 15, "expected an expression, found ')'"},
        ErrorCase{"TooManyArguments", "translate pow(1, 2, 3)", 1, 19, "missing ')' to close the '(' at 1:14"},
        ErrorCase{"VectorForFloat", "translate atan2(x, 1)", 1, 17, "a vector where a float is needed"},
        ErrorCase{"FloatForVectorFunction", "translate vaxis_rotate(x, y, z)", 1, 30, "a vector where a float"},
        ErrorCase{"FunctionWithoutCall", "translate vlength", 1, 18, "expected '(' after 'vlength'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts the ray tracer reads otherwise than their plain meaning, refused with the spelling
// both read alike: a component at the start of an expression where a vector is wanted
// (the ray tracer keeps the vector and changes its first component), and a 2-component
// vector with a 3-component one (it cuts or keeps the third by the order they stand in).
INSTANTIATE_TEST_SUITE_P(
    TheRayTracerReadsOtherwise, Errors,
    ::testing::Values(
        ErrorCase{"ComponentOfLiteral", "translate <1,2,3>.y", 1, 18,
                  "a component where a vector is wanted: write (<1,2,3>.y) for all three, or the vector"},
        ErrorCase{"ComponentOfName", "#declare U = <1, 2, 3>; translate U.x", 1, 36, "write (U.x) for all three"},
        ErrorCase{"ComponentPlusFloat", "#declare U = <1, 2, 3>; translate U.x + 2", 1, 36, "write (U.x)"},
        ErrorCase{"ComponentTimesFloat", "#declare U = <1, 2, 3>; translate U.x*2", 1, 36, "write (U.x)"},
        ErrorCase{"ComponentTimesVector", "#declare V = <1, 2, 3>; translate V.y*x", 1, 36, "write (V.y)"},
        ErrorCase{"NegatedComponent", "#declare U = <1, 2, 3>; translate -U.y", 1, 37, "write (U.y)"},
        ErrorCase{"ComponentOfParentheses", "#declare V = <1, 1, 1>; translate (<1, 2, 3> + V).z", 1, 50,
                  "write ((<1, 2, 3> + V).z)"},
        ErrorCase{"ComponentsOfAxes", "translate x.x + y.x", 1, 12, "a component where a vector is wanted"},
        ErrorCase{"ComponentInScale", "scale <2, 3, 4>.z", 1, 16, "a component where a vector is wanted"},
        ErrorCase{"ComponentInRotate", "rotate <0, 90, 0>.y*y", 1, 18, "a component where a vector is wanted"},
        ErrorCase{"ComponentAsVectorArgument", "translate vlength(x.x)", 1, 20, "a component where a vector"},
        ErrorCase{"ComponentAsAxis", "Point_At_Trans(x.y)", 1, 17, "a component where a vector is wanted"},
        ErrorCase{"TwoPlusThree", "translate <1, 2> + <1, 1, 1>", 1, 18,
                  "'+' of a 2-component and a 3-component vector: write the 2-component vector with three "
                  "components"},
        ErrorCase{"TwoPlusAxis", "translate <1,2> + 2*z", 1, 17, "'+' of a 2-component and a 3-component"},
        ErrorCase{"AxisPlusTwo", "translate 2*z + <1,2>", 1, 15, "'+' of a 2-component and a 3-component"},
        ErrorCase{"TwoTimesThree", "translate <1, 2> * x", 1, 18, "'*' of a 2-component and a 3-component"},
        ErrorCase{"UMinusThree", "translate u - <1, 2, 3>", 1, 13, "'-' of a 2-component and a 3-component"},
        ErrorCase{"ThreeOverV", "translate x / (v + 1)", 1, 13, "'/' of a 2-component and a 3-component"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    NamedTransformations, Errors,
    ::testing::Values(
        ErrorCase{"TooFew", "Shear_Trans(x, y)", 1, 1, "'Shear_Trans' (A, B, C) takes 3 arguments; this call gives 2"},
        ErrorCase{"TooMany", "scale 2 Point_At_Trans(x, y)", 1, 9, "takes 1 arguments; this call gives 2"},
        ErrorCase{"VectorForFloat", "Axis_Rotate_Trans(x, y)", 1, 1, "argument 2 is a float; this one is a vector"},
        ErrorCase{"ZeroAxis", "Axis_Rotate_Trans(0, 30)", 1, 1, "an axis of length 0 has no direction"},
        ErrorCase{"PointAtZero", "Point_At_Trans(<0, 0, 0>)", 1, 1, "an axis of length 0"},
        ErrorCase{"ReorientZero", "Reorient_Trans(x, 0)", 1, 1, "the second axis of length 0"},
        ErrorCase{"AxialScaleZero", "Axial_Scale_Trans(y, 0)", 1, 1, "scale by 0"},
        ErrorCase{"RotateAroundOverflow", "Rotate_Around_Trans(1e308, 0)", 1, 1, "angle too large"},
        ErrorCase{"WithoutParenthesis", "Shear_Trans x", 1, 13, "expected '(' after 'Shear_Trans'"},
        ErrorCase{"InAnExpression", "translate Shear_Trans(x, y, z)", 1, 11, "stands as a statement"},
        // Shear_Trans and Matrix_Trans take each argument's .x, .y and .z, which a float and a
        // 2-component vector do not have for the ray tracer
        ErrorCase{"ShearOfFloat", "Shear_Trans(2, y, <1, 2>)", 1, 1,
                  "'Shear_Trans' (A, B, C): argument 1 is a vector of three components; this one is a float"},
        ErrorCase{"ShearOfTwoComponents", "Shear_Trans(x, y, <1, 2>)", 1, 1,
                  "argument 3 is a vector of three components; this one has two"},
        ErrorCase{"MatrixOfFloat", "scale 2 Matrix_Trans(x, y, z, 1)", 1, 9,
                  "'Matrix_Trans' (A, B, C, D): argument 4 is a vector of three components; this one is a float"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Constructs, Errors,
    // loops, conditionals and macros are read now (directives_test.cpp): these fail in them
    ::testing::Values(ErrorCase{"While", "scale 2\n#while (I < 3)", 2, 9, "unknown name 'I': declare it first"},
                      ErrorCase{"For", "#for (I, 1, 3)", 1, 15, "missing '#end' to close the '#for' at 1:1"},
                      ErrorCase{"If", "#if (1) scale 2", 1, 16, "missing '#end' to close the '#if' at 1:1"},
                      ErrorCase{"Switch", "#switch (A)", 1, 10, "unknown name 'A'"},
                      ErrorCase{"Macro", "#macro M() scale 2", 1, 19, "missing '#end' to close the '#macro' at 1:1"},
                      ErrorCase{"MacroCall", "M()", 1, 1, "unknown statement 'M'"},
                      ErrorCase{"Version", "#version 3.7;", 1, 1, "'#version' directives are not read"},
                      ErrorCase{"UnknownDirective", "#frobnicate", 1, 1, "unknown directive '#frobnicate'"},
                      ErrorCase{"OtherInclude", "#include \"colors.inc\"", 1, 1,
                                "'#include' of 'colors.inc': the file's contents are not read"},
                      ErrorCase{"IncludeWithoutName", "#include colors", 1, 10, "expected a file name in quotes"},
                      ErrorCase{"UnclosedString", "#include \"transforms.inc\nscale 2", 1, 10,
                                "a string without its closing"},
                      ErrorCase{"String", "scale 2 \"text\"", 1, 9, "strings are not read"},
                      ErrorCase{"Object", "sphere { 0, 1 }", 1, 1, "'sphere': objects are not read"},
                      ErrorCase{"Texture", "scale 2\n  texture { }", 2, 3, "'texture': textures are not read"},
                      ErrorCase{"LoneHash", "scale 2 # declare", 1, 9, "unknown character '#'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions after a byte-order mark, CRLF and lone CR line ends and nested comments: a
// CRLF is one line end, a byte-order mark takes no column.
INSTANTIATE_TEST_SUITE_P(
    Positions, Errors,
    ::testing::Values(ErrorCase{"AfterByteOrderMark", "\xEF\xBB\xBFscale 0", 1, 7, "scale by 0"},
                      ErrorCase{"CrLfIsOneLineEnd", "\r\n\r\nscale 0", 3, 7, "scale by 0"},
                      ErrorCase{"LoneCrEndsALine", "\r\rscale 0", 3, 7, "scale by 0"},
                      ErrorCase{"LfThenCr", "\n\rscale 0", 3, 7, "scale by 0"},
                      ErrorCase{"CrInLineComment", "// c\r  scale 0", 2, 9, "scale by 0"},
                      ErrorCase{"CrInBlockComment", "/*\r*/ scale 0", 2, 10, "scale by 0"},
                      ErrorCase{"CrLfAfterStatement", "scale 2\r\n  scale 0", 2, 9, "scale by 0"},
                      ErrorCase{"UnclosedNestedComment", "scale 2 /* a /* b */ scale 2", 1, 9,
                                "'/*' without its closing '*/'"},
                      ErrorCase{"AfterNestedComment", "/* a /* b\n */ c */ scale 0", 2, 16, "scale by 0"},
                      ErrorCase{"ByteOrderMarkLater", "scale 2 \xEF\xBB\xBF", 1, 9, "unknown character U+FEFF"}),
    [](const auto& info) { return std::string(info.param.name); });

// A character that draws nothing, or changes how the characters around it are drawn, is
// named by its code point alone: an error line cannot reorder or hide what a terminal shows.
TEST(Messages, ShowNoInvisibleCharacterRaw) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"scale 2 \xE2\x80\xAE", "unknown character U+202E"},               // right-to-left override
        {"scale 2 \xEF\xBB\xBF", "unknown character U+FEFF"},               // a byte-order mark past the start
        {"scale 2 \xE2\x80\x8B", "unknown character U+200B"},               // zero width space
        {"scale 2 \xC2\x85", "unknown character U+0085"},                   // a C1 control
        {"scale 2 \xCC\x81", "unknown character U+0301"},                   // a combining mark
        {"scale 2 \xE2\x81\xA6", "unknown character U+2066"},               // left-to-right isolate
        {"scale 2 \xF3\xA0\x80\x81", "unknown character U+E0001"},          // a tag
        {"scale 2 \xE2\x88\x92", "unknown character U+2212 \xE2\x88\x92"},  // a visible minus sign, shown
    };
    for (const auto& c : cases) {
        const StatementReading reading = ReadStatements(c.text);
        ASSERT_FALSE(reading.ok());
        EXPECT_EQ(reading.error->message, c.message);
    }
    // Quoted pieces of the text carry no such character either.
    const StatementReading include = ReadStatements("#include \"\xE2\x80\xAE.inc\"");
    ASSERT_FALSE(include.ok());
    EXPECT_EQ(include.error->message.find("\xE2\x80\xAE"), std::string::npos) << include.error->message;
    EXPECT_NE(include.error->message.find("\\xE2\\x80\\xAE"), std::string::npos) << include.error->message;
}

// A scene file read piece by piece: what one piece declares stands in the pieces after it;
// a name declared by what is not read fails at its use with the reason given.
TEST(SceneSession, KeepsDeclarationsForLaterPieces) {
    SceneSession session;
    ASSERT_TRUE(session.Read("#declare Base = transform { scale 2 }", 1, 1).ok());
    ASSERT_TRUE(session.Read("#declare Angle = 30;", 2, 1).ok());
    const StatementReading run = session.Read("Base rotate Angle*y", 5, 3);
    ASSERT_TRUE(run.ok()) << ErrorText(*run.error);
    EXPECT_TRUE(SameBits(run.step, ReadStatements("transform { scale 2 } rotate <0, 30, 0>").step));

    // a declaration that does not read declares nothing
    EXPECT_FALSE(session.Read("#declare Bad = sqrt(-1)", 6, 1).ok());
    const StatementReading bad = session.Read("translate Bad", 7, 1);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error->message.find("unknown name 'Bad'"), std::string::npos);

    // each reading of ReadStatements starts with no names
    EXPECT_FALSE(ReadStatements("translate Angle").ok());

    // a byte-order mark is skipped at the file's start only
    EXPECT_TRUE(session.Read("\xEF\xBB\xBFscale 2", 1, 1).ok());
    const StatementReading later = session.Read("\xEF\xBB\xBFscale 2", 3, 5);
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(ErrorText(*later.error), "3:5: unknown character U+FEFF");
}

TEST(SceneSession, NamesWhatCannotBeReadAtTheUse) {
    SceneSession session;
    session.Unreadable("I", "it counts a '#while' loop at 3:1");
    session.Unreadable("Obj", "it is an object (\x1B[31mred\x1B[0m)");
    const struct {
        const char* piece;
        int column;
        const char* message;
    } uses[] = {
        {"translate I*x", 20, "'I' cannot be used: it counts a '#while' loop at 3:1"},
        {"I", 10, "'I' cannot be used: it counts a '#while' loop at 3:1"},
        {"transform { Obj }", 22, "'Obj' cannot be used: it is an object (U+001B[31mred"},
        {"#declare J = I + 1;", 23, "'I' cannot be used"},
    };
    for (const auto& use : uses) {
        const StatementReading reading = session.Read(use.piece, 4, 10);
        ASSERT_FALSE(reading.ok()) << use.piece;
        EXPECT_EQ(reading.error->line, 4);
        EXPECT_EQ(reading.error->column, use.column) << ErrorText(*reading.error);
        EXPECT_NE(reading.error->message.find(use.message), std::string::npos) << ErrorText(*reading.error);
        EXPECT_EQ(reading.error->message.find('\x1B'), std::string::npos);
    }
    // declared again, the name reads
    ASSERT_TRUE(session.Read("#declare I = 2;", 5, 1).ok());
    const StatementReading again = session.Read("translate I", 6, 1);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.step[3][0], 2);
}

template <typename F>
void ExpectWithin(std::chrono::seconds bound, const char* what, F read) {
    const auto start = std::chrono::steady_clock::now();
    read();
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound) << what;
}

// Texts of many declarations, long chains of transforms and long names read in time
// linear in their length (the bounds are generous: a quadratic reading takes hours).
TEST(LongTexts, OfDeclarationsAreReadInLinearTime) {
    std::string declarations;
    for (int k = 0; k < 1'000'000; ++k)
        declarations += "#declare N" + std::to_string(k) + " = " + std::to_string(k) + ";\n";
    ExpectWithin(std::chrono::seconds(20), "10^6 declarations", [&] {
        const StatementReading reading = ReadStatements(declarations + "translate N999999");
        ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
        EXPECT_EQ(reading.step[3][0], 999999);
    });

    std::string chain = "#declare T0 = transform { translate 1 }\n";
    for (int k = 1; k < 100'000; ++k)
        chain += "#declare T" + std::to_string(k) + " = transform { T" + std::to_string(k - 1) + " translate 1 }\n";
    ExpectWithin(std::chrono::seconds(20), "a chain of 10^5 transforms", [&] {
        const StatementReading reading = ReadStatements(chain + "T99999");
        ASSERT_TRUE(reading.ok()) << ErrorText(*reading.error);
        EXPECT_EQ(reading.step[3][0], 100000);
    });

    const std::string name(1 << 20, 'n');
    ExpectWithin(std::chrono::seconds(10), "a 1 MiB name", [&] {
        const StatementReading declared = ReadStatements("#declare " + name + " = 2; translate " + name);
        ASSERT_TRUE(declared.ok());
        EXPECT_EQ(declared.step[3][0], 2);
        const StatementReading unknown = ReadStatements("translate " + name);
        ASSERT_FALSE(unknown.ok());
        EXPECT_LT(unknown.error->message.size(), 200u);
        const StatementReading redeclared = ReadStatements(Repeated("#declare " + name + " = 1;", 8));
        EXPECT_TRUE(redeclared.ok());
    });

    ExpectWithin(std::chrono::seconds(10), "deep comments and long vectors", [] {
        EXPECT_FALSE(ReadStatements(Repeated("/*", 1 << 19)).ok());
        EXPECT_TRUE(ReadStatements(Repeated("/*", 1 << 18) + Repeated("*/", 1 << 18)).ok());
        EXPECT_FALSE(ReadStatements("translate <" + Repeated("1 ", 1 << 19) + ">").ok());
        EXPECT_TRUE(ReadStatements(Repeated("\r", 1 << 20)).ok());
    });
}

}  // namespace
}  // namespace kestrane
