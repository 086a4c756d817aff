// The scene language's directives as the reader runs them: conditionals, #switch, loops,
// macros and their scopes, and the operators of their conditions. Each text is set beside
// the plain statements it stands for, worked out by hand from what the directives mean,
// and the two must compose the same step bit for bit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "scene/statement_reader.h"
#include "statement_cases.h"

namespace kestrane {
namespace {

using testing::ErrorCase;
using testing::Errors;
using testing::Repeated;
using testing::SameStep;
using testing::SameStepCase;

// GoogleTest calls this for each case and ends the test's name with what it returns. GoogleTest
// wants such names non-empty, unique within their suite and free of spaces and punctuation, hence
// the run-together words; a repeated or ill-formed name stops the whole test program when the
// tests are registered. The generic parameter lets the lambda take the info of whatever case type
// has a name that a std::string can be built from.
const auto kName = [](const auto& info) { return std::string(info.param.name); };

// Loosest first: ?:, |, &, comparisons, + -, * /, then the unary + - !. Each case tells two
// precedences apart: read the other way it would give another value.
INSTANTIATE_TEST_SUITE_P(
    Operators, SameStep,
    ::testing::Values(
        SameStepCase{"SumBeforeComparison", "translate 2 + 1 = 3", "translate 1"},  // not 2 + (1 = 3)
        SameStepCase{"ProductBeforeComparison", "translate 2 * 3 > 5", "translate 1"},
        SameStepCase{"ComparisonBeforeAnd", "translate 2 = 2 & 3 = 4", "translate 0"},
        SameStepCase{"AndBeforeOr", "translate 1 | 0 & 0", "translate 1"},  // not (1 | 0) & 0
        SameStepCase{"OrBeforeConditional", "translate 1 | 0 ? 5 : 6", "translate 5"},
        SameStepCase{"ConditionalLoosest", "translate 0 ? 2 : 3 + 10", "translate 13"},
        SameStepCase{"ConditionalTaken", "translate 1 ? 2 : 3 + 10", "translate 2"},
        SameStepCase{"ConditionalFromTheRight", "translate 0 ? 1 : 0 ? 2 : 3", "translate 3"},
        SameStepCase{"ConditionalInTheMiddle", "translate 1 ? 0 ? 7 : 8 : 9", "translate 8"},
        SameStepCase{"ConditionalOfVectors", "translate 2 * 3 = 6 ? x : y", "translate x"},
        SameStepCase{"NotBeforeSum", "translate !0 + 1", "translate 2"},  // not !(0 + 1)
        SameStepCase{"NotOfNonZero", "translate !2 + !!5", "translate 1"},
        SameStepCase{"MinusBeforeComparison", "translate -1 < 0", "translate 1"},
        SameStepCase{"ComparisonsFromTheLeft", "translate 3 > 2 > 1", "translate 0"},  // (3 > 2) > 1
        SameStepCase{"LessEqual", "translate <(1 <= 1), (2 <= 1), (1 < 1)>", "translate <1, 0, 0>"},
        SameStepCase{"GreaterEqual", "translate <(1 >= 1), (1 >= 2), (2 > 1)>", "translate <1, 0, 1>"},
        SameStepCase{"EqualsAndNot", "translate <(0.5 = 0.5), (1 != 1), (1 != 2)>", "translate <1, 0, 1>"},
        SameStepCase{"AndOr", "translate <(2 & 0.5), (0 | 0), (0 | -3)>", "translate <1, 0, 1>"},
        SameStepCase{"ComparisonOfDeclared", "#declare A = 2; translate <A, (A > 1) * 5, 0>", "translate <2, 5, 0>"},
        // in a vector '<' starts the next component and '>' ends it: a comparison stands
        // in parentheses there
        SameStepCase{"LessStartsAComponent", "translate <1 <2, 3>.y 4>", "translate <1, 3, 4>"},
        SameStepCase{"ComparisonInParentheses", "#declare A = 2; translate <(A > 1), 0, 0>", "translate <1, 0, 0>"},
        SameStepCase{"ComparisonInAFunction", "translate <abs(-1 > 0), max(2 = 2, 0.5), 3>", "translate <0, 1, 3>"},
        SameStepCase{"ComparisonInAMatrix", "matrix <(1 < 2), 0, 0, 0, 1, 0, 0, 0, 1, (3 >= 3) * 7, 0, 0>",
                     "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 0, 0>"},
        SameStepCase{"ConditionalInAVector", "translate <1 ? 2 : 3, 0 ? 4 : 5, 6>", "translate <2, 5, 6>"}),
    kName);

// The second text of a pair may be empty: the directives then leave no statement behind. Branches
// that must be stepped over hold something that would fail if it were read for its value, such as
// 1/0, scale 0 or a call of the undeclared Nowhere, so a passing case also shows that the branch
// was not evaluated. Stepping over has to count nested sections: in NestedInABranchNotTaken the
// inner #end must not close the outer #if, or the #else after it would have nothing to continue.
// In SwitchOfAnExpression mod(4, 3) is 1, which picks scale 3.
INSTANTIATE_TEST_SUITE_P(
    Conditionals, SameStep,
    ::testing::Values(
        SameStepCase{"IfTaken", "#if (1) translate x #end", "translate x"},
        SameStepCase{"IfNotTaken", "#if (0) translate x #end", ""},
        SameStepCase{"NonZeroIsTrue", "#if (-0.5) translate x #end", "translate x"},
        SameStepCase{"Else", "#if (0) translate x #else translate y #end", "translate y"},
        SameStepCase{"ElseNotTaken", "#if (2 > 1) translate x #else translate y #end", "translate x"},
        SameStepCase{"ElseIf", "#if (0) translate x #elseif (0) translate y #elseif (2) translate z #else scale 2 #end",
                     "translate z"},
        SameStepCase{"FirstOfSeveral", "#if (1) translate x #elseif (1) translate y #else translate z #end",
                     "translate x"},
        SameStepCase{"NestedInABranchNotTaken", "#if (0) #if (1) translate x #end #else translate y #end",
                     "translate y"},
        SameStepCase{"NestedInABranchTaken", "#if (1) #if (0) translate x #else translate 2*x #end #end",
                     "translate 2*x"},
        // a branch not taken is stepped over, never evaluated
        SameStepCase{"BranchNotTakenNotEvaluated", "#if (0) translate 1/0 scale 0 Nowhere(2) #end translate x",
                     "translate x"},
        SameStepCase{"ElseIfNotEvaluatedAfterOneTaken", "#if (1) translate x #elseif (1/0) scale 0 #end",
                     "translate x"},
        SameStepCase{"IfDef",
                     "#declare A = 1; #ifdef (A) translate x #end #ifndef (A) translate y #end #ifdef (B) scale 2 #end "
                     "#ifndef (B) translate z #end",
                     "translate x translate z"},
        SameStepCase{"IfDefOfATransform", "#declare T = transform { scale 2 } #ifdef (T) T #else scale 3 #end",
                     "scale 2"},
        SameStepCase{"IfDefElse", "#ifdef (Nothing) scale 2 #else translate y #end", "translate y"},
        SameStepCase{"Undef", "#declare A = 1; #undef A #ifdef (A) translate x #else translate y #end", "translate y"},
        SameStepCase{"InsideABlock", "transform { #if (1) scale 2 #else scale 3 #end inverse }", "scale 0.5"},
        // #switch: the first clause that matches, then on to #break; without it, on into the next
        SameStepCase{"SwitchCase",
                     "#switch (2) #case (1) translate x #break #case (2) translate y #break #case (3) translate z #end",
                     "translate y"},
        SameStepCase{"SwitchFallsThrough",
                     "#switch (1) #case (1) translate x #case (2) translate y #break #case (3) translate z #end",
                     "translate x translate y"},
        SameStepCase{"SwitchFallsIntoElse", "#switch (1) #case (1) translate x #else translate z #end",
                     "translate x translate z"},
        SameStepCase{
            "SwitchRange",
            "#switch (2.5) #range (0, 1) translate x #break #range (2, 3) translate y #break #else translate z #end",
            "translate y"},
        SameStepCase{"SwitchRangeInclusive", "#switch (3) #range (2, 3) translate y #end", "translate y"},
        SameStepCase{"SwitchElse", "#switch (7) #case (1) translate x #break #else translate z #end", "translate z"},
        SameStepCase{"SwitchNothingMatches", "#switch (7) #case (1) translate x #end", ""},
        SameStepCase{"SwitchBreakInsideIf",
                     "#switch (1) #case (1) translate x #if (1) #break #end translate y #case (2) translate z #end",
                     "translate x"},
        // after #break nothing more is evaluated, nor are the conditions fallen through
        SameStepCase{"SwitchCasesAfterBreakNotEvaluated",
                     "#switch (1) #case (1) translate x #break #case (1/0) scale 0 #end", "translate x"},
        SameStepCase{"SwitchFallsThroughAConditionNotEvaluated",
                     "#switch (1) #case (1) translate x #case (1/0) translate y #end", "translate x translate y"},
        SameStepCase{"SwitchOfAnExpression",
                     "#declare N = 4; #switch (mod(N, 3)) #case (0) scale 2 #break #case (1) scale 3 #break #end",
                     "scale 3"}),
    kName);

INSTANTIATE_TEST_SUITE_P(
    Loops, SameStep,
    ::testing::Values(
        SameStepCase{"For", "#for (I, 1, 3) translate I*x #end", "translate x translate 2*x translate 3*x"},
        SameStepCase{"ForNegativeStep", "#for (I, 3, 1, -1) scale I #end", "scale 3 scale 2 scale 1"},
        SameStepCase{"ForFractionalStep", "#for (I, 0, 1, 0.5) translate I*y #end",
                     "translate 0*y translate 0.5*y translate 1*y"},
        // each pass adds the step to what the counter holds
        // 0.1 three times over is a little above 0.3: three passes
        SameStepCase{"ForAccumulatesItsStep", "#for (I, 0, 0.3, 0.1) translate x #end translate I",
                     "translate x translate x translate x translate 0 + 0.1 + 0.1 + 0.1"},
        SameStepCase{"ForZeroTimes", "#for (I, 1, 0) scale 0 #end translate I*x", "translate x"},
        SameStepCase{"ForZeroTimesNegativeStep", "#for (I, 0, 1, -1) scale 0 #end translate (I + 2)*x",
                     "translate 2*x"},
        // afterwards the counter holds its last value plus the step
        SameStepCase{"ForCounterAfterwards", "#for (I, 1, 3) #end translate I*x", "translate 4*x"},
        SameStepCase{"ForCounterAfterwardsNegative", "#for (I, 3, 1, -2) #end translate I*x", "translate -1*x"},
        SameStepCase{"ForCounterChangedInside", "#for (I, 1, 10) translate x #declare I = I + 4; #end",
                     "translate x translate x"},
        SameStepCase{"While", "#declare N = 0; #while (N < 3) rotate 10*z #declare N = N + 1; #end",
                     "rotate 10*z rotate 10*z rotate 10*z"},
        SameStepCase{"WhileZeroTimes", "#while (0) scale 0 #end", ""},
        SameStepCase{"WhileBodyNotEvaluated", "#while (0) scale 1/0 #end translate y", "translate y"},
        SameStepCase{"Nested", "#for (I, 1, 2) #for (J, 1, 2) translate <I, J, 0> #end #end",
                     "translate <1, 1, 0> translate <1, 2, 0> translate <2, 1, 0> translate <2, 2, 0>"},
        SameStepCase{"InsideABlock", "transform { #for (I, 1, 2) scale 2 #end inverse }",
                     "transform { scale 2 scale 2 inverse }"},
        SameStepCase{"ConditionalInALoop", "#for (I, 1, 4) #if (mod(I, 2) = 0) translate I*x #end #end",
                     "translate 2*x translate 4*x"},
        SameStepCase{"SwitchInALoop", "#for (I, 1, 3) #switch (I) #case (2) scale 2 #break #else translate x #end #end",
                     "translate x scale 2 translate x"},
        // 10^6 passes in all are read
        SameStepCase{"AMillionPasses", "#for (I, 1, 1000000) #end translate I", "translate 1000001"}),
    kName);

INSTANTIATE_TEST_SUITE_P(
    Macros, SameStep,
    ::testing::Values(
        // used as a value: the body's value, whatever stands around the call
        SameStepCase{"Value", "#macro Twice(X) X*2 #end translate Twice(3) + 1", "translate 7"},
        SameStepCase{"ValueIsOne", "#macro Sum(A, B) A + B #end translate Sum(1, 2) * 3", "translate 9"},
        SameStepCase{"ValueWithLocals",
                     "#macro Length2(V) #local L = vlength(V); L*2 #end translate Length2(<3, 4, 0>)", "translate 10"},
        SameStepCase{"ValueInAVector", "#macro Twice(X) X*2 #end translate <Twice(1), Twice(2), 3>",
                     "translate <2, 4, 3>"},
        SameStepCase{"ValueOfAConditional",
                     "#macro Sign(X) #if (X < 0) -1 #else 1 #end #end translate <Sign(-5), Sign(5), 0>",
                     "translate <-1, 1, 0>"},
        SameStepCase{"ValueOfAVector", "#macro P(A) <A, 2*A, 0> #end translate P(2) + x", "translate <3, 4, 0>"},
        SameStepCase{"ValueWithItsComponent", "#macro P(A) <A, 2*A, 0> #end translate 0 + P(3).y", "translate 6"},
        SameStepCase{"ValueCallingItself",
                     "#macro Fact(N) #if (N <= 1) 1 #else N * Fact(N - 1) #end #end translate Fact(4)*x",
                     "translate 24*x"},
        SameStepCase{"ValueInADeclaration", "#macro Twice(X) X*2 #end #declare A = Twice(4) - 1; translate A",
                     "translate 7"},
        SameStepCase{"ValueInACondition",
                     "#macro Big(X) X > 10 #end #if (Big(11)) scale 2 #end #if (Big(1)) scale 3 #end", "scale 2"},
        // used as statements: the body read in place of the call
        SameStepCase{"Statements", "#macro Place(P) translate P scale 2 #end Place(x) Place(<0, 1, 0>)",
                     "translate x scale 2 translate <0, 1, 0> scale 2"},
        SameStepCase{"StatementsInABlock", "#macro Turn() rotate 90*z #end transform { Turn() inverse }",
                     "transform { rotate 90*z inverse }"},
        SameStepCase{"StatementsWithABlock", "#macro Back(A) transform { rotate A inverse } #end Back(30*y) scale 2",
                     "transform { rotate 30*y inverse } scale 2"},
        SameStepCase{"StatementsCallingItself",
                     "#macro Steps(N) #if (N > 0) translate x Steps(N - 1) #end #end Steps(3)",
                     "translate x translate x translate x"},
        SameStepCase{"ATransformAsValue",
                     "#macro Make(A) transform { rotate A*y } #end #declare T = Make(30); T scale 2",
                     "rotate 30*y scale 2"},
        SameStepCase{"ANamedTransformationAsValue",
                     "#macro Tilt(D) Axis_Rotate_Trans(x, D) #end #declare T = Tilt(45) T", "Axis_Rotate_Trans(x, 45)"},
        SameStepCase{"ATransformAsArgument",
                     "#macro Apply(T) transform T scale 2 #end Apply(transform { translate x })",
                     "translate x scale 2"},
        SameStepCase{"ADeclaredTransformAsArgument",
                     "#declare R = transform { rotate 30 } #macro Twice(T) T T #end Twice(transform R)",
                     "transform { rotate 30 } transform { rotate 30 }"},
        SameStepCase{"DefinedInAMacro", "#macro Outer() #macro Inner() scale 3 #end #end Outer() Inner()", "scale 3"},
        SameStepCase{"DefinedInALoop", "#for (I, 1, 2) #macro M() translate I*x #end M() #end",
                     "translate x translate 2*x"},
        SameStepCase{"WithoutParameters", "#macro Up() translate y #end Up() Up()", "translate y translate y"},
        SameStepCase{"NeverCalled", "#macro Broken() scale 1/0 #end translate x", "translate x"},
        SameStepCase{"Redefined", "#macro M() scale 2 #end #macro M() scale 3 #end M()", "scale 3"},
        // 1000 calls within calls are read
        SameStepCase{"ThousandDeep", "#macro Down(N) #if (N > 1) Down(N - 1) #else translate x #end #end Down(1000)",
                     "translate x"},
        SameStepCase{"ThousandDeepAsValues",
                     "#macro Count(N) #if (N > 1) 1 + Count(N - 1) #else 1 #end #end translate Count(1000)",
                     "translate 1000"}),
    kName);

// A plain name passed to a macro stands for the caller's name itself: a #declare of the
// parameter changes it. Any other argument is its value.
INSTANTIATE_TEST_SUITE_P(
    ByName, SameStep,
    ::testing::Values(
        SameStepCase{"DeclareChangesTheCallers",
                     "#macro Set(V) #declare V = 5; #end #declare B = 1; Set(B) translate B", "translate 5"},
        SameStepCase{"DeclaresTheCallersName", "#macro Set(V) #declare V = 5; #end Set(C) translate C", "translate 5"},
        SameStepCase{"AnExpressionIsAValue",
                     "#macro Set(V) #declare V = 5; translate V #end #declare B = 1; Set(B + 0) translate B",
                     "translate 5 translate 1"},
        SameStepCase{"Counts", "#macro Inc(V) #declare V = V + 1; #end #declare N = 0; Inc(N) Inc(N) translate N",
                     "translate 2"},
        SameStepCase{"ThroughTwoCalls",
                     "#macro Inc(V) #declare V = V + 1; #end #macro Twice(W) Inc(W) Inc(W) #end #declare N = 0; "
                     "Twice(N) translate N",
                     "translate 2"},
        SameStepCase{"TheSameName", "#macro Inc(N) #declare N = N + 1; #end #declare N = 0; Inc(N) translate N",
                     "translate 1"},
        SameStepCase{"ReadsTheCallersValue", "#macro Show(V) translate V #end #declare P = <1, 2, 3>; Show(P)",
                     "translate <1, 2, 3>"},
        SameStepCase{"ATransformByName", "#declare T = transform { scale 2 } #macro Use(U) U U #end Use(T)",
                     "scale 2 scale 2"},
        SameStepCase{
            "ALocalOfTheCaller",
            "#macro Inc(V) #declare V = V + 1; #end #macro Outer() #local K = 10; Inc(K) translate K #end Outer()",
            "translate 11"}),
    kName);

// #local binds a name in the call it stands in; #declare changes the name a use would
// see, or declares it for the whole text. A macro sees the names its callers bind.
INSTANTIATE_TEST_SUITE_P(
    Scopes, SameStep,
    ::testing::Values(
        SameStepCase{"LocalHidesTheGlobal", "#declare A = 1; #macro L() #local A = 2; translate A #end L() translate A",
                     "translate 2 translate 1"},
        SameStepCase{"DeclareIsGlobal", "#declare A = 1; #macro D() #declare A = 2; translate A #end D() translate A",
                     "translate 2 translate 2"},
        SameStepCase{"DeclareMakesAGlobal", "#macro D() #declare Made = 3; #end D() translate Made", "translate 3"},
        SameStepCase{"LocalGoesWithItsCall", "#macro L() #local B = 2; #end L() #ifdef (B) scale 2 #end", ""},
        SameStepCase{"LocalOutsideAMacroIsGlobal", "#local A = 3; translate A", "translate 3"},
        SameStepCase{"DeclareChangesAVisibleLocal",
                     "#macro M() #local A = 1; #declare A = 2; translate A #end M() #ifdef (A) scale 2 #end",
                     "translate 2"},
        SameStepCase{"ParametersAreLocal", "#macro M(P) translate P #end M(1) #ifdef (P) scale 2 #end", "translate 1"},
        SameStepCase{"CallersLocalsAreSeen",
                     "#macro Inner() translate A #end #macro Outer() #local A = 4; Inner() #end Outer()",
                     "translate 4"},
        SameStepCase{"EachCallItsOwnLocals",
                     "#macro Depth(N) #local Here = N; #if (N > 0) Depth(N - 1) #end translate Here*x #end Depth(2)",
                     "translate 0*x translate 1*x translate 2*x"},
        SameStepCase{"UndefOfALocalShowsTheGlobal",
                     "#declare A = 1; #macro M() #local A = 5; #undef A translate A #end M()", "translate 1"},
        // a declaration stands wherever it is: inside blocks and loops too
        SameStepCase{"DeclaredInABlock", "transform { #declare S = 2 scale S } translate S",
                     "transform { scale 2 } translate 2"},
        SameStepCase{"DeclaredInALoop", "#for (I, 1, 3) #declare Last = I * 10; #end translate Last", "translate 30"},
        // u and v, built in now, may still be declared as before
        SameStepCase{"UAndVDeclared", "#declare u = 2; #declare v = x; translate u*v", "translate 2*x"}),
    kName);

// Each error where it stands and what it says.
INSTANTIATE_TEST_SUITE_P(
    Directives, Errors,
    ::testing::Values(
        ErrorCase{"IfWithoutParenthesis", "#if 1 translate x #end", 1, 5, "expected '(' after '#if', found '1'"},
        ErrorCase{"IfUnclosedParenthesis", "#if (1 translate x #end", 1, 8, "missing ')' to close the '(' at 1:5"},
        ErrorCase{"IfOfAVector", "#if (x) #end", 1, 6, "a vector where a float is needed"},
        ErrorCase{"IfWithoutEnd", "#if (1) translate x", 1, 20, "missing '#end' to close the '#if' at 1:1"},
        ErrorCase{"IfNotTakenWithoutEnd", "#if (0)\ntranslate x", 2, 12, "missing '#end' to close the '#if' at 1:1"},
        ErrorCase{"ElseWithoutIf", "scale 2 #else translate x #end", 1, 9, "'#else' without an '#if' to continue"},
        ErrorCase{"ElseIfWithoutIf", "#elseif (1)", 1, 1, "'#elseif' without an '#if' to continue"},
        ErrorCase{"EndWithoutSection", "scale 2\n#end", 2, 1,
                  "'#end' without an '#if', '#switch', '#while' or '#for' to end"},
        ErrorCase{"IfDefWithoutName", "#ifdef (1) #end", 1, 9, "expected a name in '#ifdef' (…), found '1'"},
        ErrorCase{"IfDefWithoutParenthesis", "#ifdef A #end", 1, 8, "expected '(' after '#ifdef', found 'A'"},
        ErrorCase{"IfConditionFails", "#if (sqrt(-1)) #end", 1, 6, "'sqrt' gives a number that is not finite"},
        ErrorCase{"CaseWithoutParenthesis", "#switch (1) #case 1 #end", 1, 19, "expected '(' after '#case', found '1'"},
        ErrorCase{"RangeOfOne", "#switch (1) #range (1) #end", 1, 22, "missing ')' to close the '(' at 1:20"},
        ErrorCase{"CaseOutsideSwitch", "#case (1)", 1, 1, "'#case' outside a '#switch'"},
        ErrorCase{"BreakOutsideSwitch", "#if (1) #break #end", 1, 9, "'#break' outside a '#switch'"},
        ErrorCase{"SwitchWithoutEnd", "#switch (1) #case (1) scale 2", 1, 30,
                  "missing '#end' to close the '#switch' at 1:1"},
        ErrorCase{"WhileForEver", "scale 2\n#while (1) #end", 2, 1, "more than 1000000 loop iterations"},
        ErrorCase{"ForForEver", "#for (I, 0, 1, 0) #end", 1, 1, "more than 1000000 loop iterations"},
        ErrorCase{"PassesInAll", "#for (I, 1, 600000) #end #for (J, 1, 600000) #end", 1, 26,
                  "more than 1000000 loop iterations"},
        ErrorCase{"ForWithoutName", "#for (1, 2, 3) #end", 1, 7,
                  "expected the counter's name after '#for (', found '1'"},
        ErrorCase{"ForOfABuiltIn", "#for (x, 1, 2) #end", 1, 7, "'x' is a built-in value and cannot be declared"},
        ErrorCase{"ForOfTwo", "#for (I, 1) #end", 1, 11,
                  "expected ',' in '#for (NAME, START, END [, STEP])', found ')'"},
        ErrorCase{"ForCounterNoLongerAFloat", "#for (I, 1, 2) #declare I = x; #end", 1, 32,
                  "the '#for' counter 'I' is no longer a float"},
        ErrorCase{"WhileWithoutEnd", "#while (1) translate x", 1, 23, "missing '#end' to close the '#while' at 1:1"},
        ErrorCase{"InTheSecondPass", "#for (I, 1, 2) scale 2 - I #end", 1, 22, "scale by 0"},
        ErrorCase{"MacroWithoutName", "#macro 1() #end", 1, 8, "expected a name after '#macro', found '1'"},
        ErrorCase{"MacroOfABuiltIn", "#macro pi() #end", 1, 8, "'pi' is a built-in value and cannot be declared"},
        ErrorCase{"MacroWithoutParameters", "#macro M translate x #end", 1, 10, "expected '(' after '#macro M'"},
        ErrorCase{"ParameterNamedTwice", "#macro M(A, A) #end", 1, 13, "the parameter 'A' is named twice"},
        ErrorCase{"ParameterABuiltIn", "#macro M(x) #end", 1, 10, "'x' is a built-in value and cannot be a parameter"},
        ErrorCase{"MacroWithoutEnd", "#macro M() translate x", 1, 23, "missing '#end' to close the '#macro' at 1:1"},
        ErrorCase{"TooFewArguments", "#macro M(A) translate A #end\nM()", 2, 1,
                  "'M' takes 1 argument; this call gives 0"},
        ErrorCase{"TooManyArguments", "#macro M(A) translate A #end M(1, 2)", 1, 30,
                  "'M' takes 1 argument; this call gives 2"},
        ErrorCase{"CallWithoutParentheses", "#macro M() #end M scale 2", 1, 19,
                  "expected '(' after 'M', found 'scale'"},
        ErrorCase{"CallNestedTooDeep", "#macro F(N) F(N) #end F(1)", 1, 13, "macro calls nested deeper than 1000"},
        // two calls a pass: the first of the 500001st pass is the 1000001st
        ErrorCase{"CallsInAll", "#macro M() #end #for (I, 1, 500001) M() M() #end", 1, 37,
                  "more than 1000000 macro calls"},
        ErrorCase{"ValueOfTwo", "#macro V() 1 2 #end translate V()", 1, 14,
                  "expected the '#end' of the macro 'V' after its value, found '2'"},
        ErrorCase{"ValueOfNothing", "#macro V() #end translate V()", 1, 12, "expected an expression, found '#end'"},
        ErrorCase{"TransformWhereAFloatIs", "#macro T() transform { scale 2 } #end translate T()", 1, 12,
                  "unknown word 'transform' in an expression"},
        ErrorCase{"ErrorInTheBody", "#macro Bad() scale 0 #end\nBad()", 1, 20, "scale by 0"},
        ErrorCase{"BodyLeavesABlockOpen", "#macro Open() transform { #end Open() }", 1, 27,
                  "missing '}' to close the 'transform {' at 1:15"},
        ErrorCase{"BodyClosesABlockOutside", "#macro Close() } #end transform { Close() }", 1, 16,
                  "a '}' without a 'transform {' to close"},
        ErrorCase{"UndefWithoutName", "#undef 1", 1, 8, "expected a name after '#undef', found '1'"},
        ErrorCase{"UndefinedThenUsed", "#declare A = 1; #undef A translate A", 1, 36, "unknown name 'A'"},
        ErrorCase{"LocalGone", "#macro L() #local B = 2; #end L() translate B", 1, 45, "unknown name 'B'"},
        // operators
        ErrorCase{"ComparisonInAVector", "#declare A = 2; translate <A > 1, 0, 0>", 1, 39,
                  "a comparison inside a vector's '<' '>' stands in parentheses, as <(A > 1), 0, 0>"},
        ErrorCase{"EqualsInAVector", "translate <1 = 1, 0>", 1, 20, "a comparison inside a vector's '<' '>'"},
        ErrorCase{"ComparisonInAMatrix", "matrix <1 = 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>", 1, 47,
                  "a comparison inside a vector's '<' '>'"},
        ErrorCase{"ComparisonOfVectors", "translate x < y", 1, 11, "a vector where a float is needed"},
        ErrorCase{"AndOfAVector", "translate 1 & y", 1, 15, "a vector where a float is needed"},
        ErrorCase{"NotOfAVector", "translate !x", 1, 12, "a vector where a float is needed"},
        ErrorCase{"ConditionOfAVector", "translate x ? 1 : 2", 1, 11, "a vector where a float is needed"},
        ErrorCase{"ConditionalWithoutColon", "translate 1 ? x", 1, 16,
                  "missing ':' of the '?' at 1:13, found the end of the text"},
        // the ray tracer's own functions and values, and its files
        ErrorCase{"Rand", "#declare S = seed(1); translate rand(S)", 1, 14,
                  "'seed' is the ray tracer's own function, which is not read: give the value it stands for"},
        ErrorCase{"ImageWidth", "scale image_width", 1, 7, "'image_width' is the ray tracer's own value"},
        ErrorCase{"Trace", "translate trace(Obj, 0, y)", 1, 11, "'trace' is the ray tracer's own function"},
        ErrorCase{"FileOpen", "#fopen F \"a.txt\" read", 1, 1,
                  "'#fopen' directives are not read: files are neither read nor written"},
        ErrorCase{"FileRead", "#read (F, A)", 1, 1, "'#read' directives are not read"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever is left of the nesting bound, the deepest expression inside a thousand calls
// within calls reads, and one call deeper is an error of its own: no text can exhaust the
// stack through macros.
TEST(MacroNesting, KeepsToItsBoundsWhereverTheCallsStand) {
    // As many parentheses close as open, two fewer than the nesting bound, around a plain 1, so
    // the expression's value is 1 however large the bound is. The leading "translate " is ten
    // characters long, and the macro below cuts off exactly that many; the two must change
    // together.
    const std::string deepest =
        "translate " + Repeated("(", kMaxStatementNesting - 2) + "1" + Repeated(")", kMaxStatementNesting - 2);
    // V calls itself until N is 1, and only that innermost call reads the parentheses, so both
    // depths add up at the same moment. V(3), for example, goes through V(2) to V(1): N is the
    // number of calls open at the deepest point. Each call stands inside an expression, so it goes
    // through the reading of values; the macro B below does the same for statements. The space at
    // the end keeps the last #end apart from the text appended to it.
    const std::string value = "#macro V(N) #if (N > 1) V(N - 1) #else " + deepest.substr(10) + " #end #end ";
    // V(1000) opens 1000 calls, exactly the bound, with the full parentheses inside the last of
    // them: the deepest text of this kind that must still be read.
    const StatementReading values = ReadStatements(value + "translate V(1000)");
    // An ASSERT, since the step is of use only if the text was read. GoogleTest evaluates the
    // streamed message only on failure, so the error is dereferenced just when there is one.
    ASSERT_TRUE(values.ok()) << ErrorText(*values.error);
    // Row 3 of the row-vector matrix holds the translation, and its first element is the one along
    // x. Each call and each parenthesis hands on the inner value with no arithmetic done to it, so
    // the 1 must come out exactly and no tolerance is needed.
    EXPECT_EQ(values.step[3][0], 1);
    // One call more than above: V(2) is the 1000th call open, and the call V(1) inside it would be
    // the 1001st. It is refused at that point, before its parentheses are reached, so the error
    // comes from the count of calls and not from the depth of the expression.
    const StatementReading tooDeep = ReadStatements(value + "translate V(1001)");
    // Stops the test here if the text was read after all, since the next line dereferences the
    // error.
    ASSERT_FALSE(tooDeep.ok());
    // The whole message is compared, so the bound on calls must be the one reported; an error
    // about nested expressions would fail here. The line and column are held apart from the
    // message and are not checked.
    EXPECT_EQ(tooDeep.error->message, "macro calls nested deeper than 1000");

    // Every call with N above 1 opens one transform block around the next call, and the call with
    // N = 1 opens none. B(N) therefore nests N calls but only N - 1 blocks: B(3) is transform {
    // transform { translate x } }. The blocks open in one call's body and close in the same body,
    // as they must, with the deeper calls between.
    const std::string blocks = "#macro B(N) #if (N > 1) transform { B(N - 1) } #else translate x #end #end ";
    // 256 calls and 255 blocks, within both bounds, so calls and blocks nested in turn are still
    // read.
    EXPECT_TRUE(ReadStatements(blocks + "B(256)").ok());
    // 258 calls and 257 blocks: one block too many, while the calls are far below their own bound
    // of 1000. Only the bound on blocks can be what refuses this text, which is why the number is
    // chosen near 256 and not near 1000.
    const StatementReading tooManyBlocks = ReadStatements(blocks + "B(258)");
    // Guards the dereference of the error below, as for the calls above.
    ASSERT_FALSE(tooManyBlocks.ok());
    // Searches for the phrase instead of comparing the whole message, so the message may say more
    // before or after it. The 256 is written out here and in the calls above; a change of the
    // bound means changing N in both calls as well.
    EXPECT_NE(tooManyBlocks.error->message.find("transform blocks nested deeper than 256"), std::string::npos);
}

// A text's time and memory grow with its length and the work its directives do: four
// times the passes take about four times as long (the bounds are generous for a loaded
// machine; a reading that re-read a loop's text on each pass from its start would grow
// with the square).
TEST(LongTexts, LoopsAndCallsTakeTimeInProportion) {
    using Text = std::string (*)(long);
    // Text is a plain function pointer, which a lambda converts to only if it captures nothing.
    // Giving all the makers this one type is what lets the loop at the end run over them in a
    // braced list, as each lambda has a type of its own.
    const Text loop = [](long passes) {
        // The condition is evaluated before each pass and N goes up by one at the end of it, so
        // passes = 3 runs with N at 0, 1 and 2 and stops at 3. The text has nearly the same length
        // for any count; what grows is the number of times its body is read. The counter is an
        // ordinary declared name, so each pass also pays for looking it up and declaring it anew.
        return "#declare N = 0; #while (N < " + std::to_string(passes) +
               ") translate <1, 0.5, 0.25> #declare N = N + 1; #end";
    };
    // Measures the cost of a macro call, with one call to each pass of a loop.
    const Text calls = [](long count) {
        return "#macro Step(K) rotate K*y #end #for (I, 1, " + std::to_string(count) + ") Step(I) #end";
    };
    // Gives the wall time of one reading in seconds. The text is built by the caller before this
    // runs, so the time taken to make it is not counted.
    const auto seconds = [](const std::string& text) {
        // A steady clock does not jump when the system's time is set, so the difference cannot
        // come out negative or far too long.
        const auto start = std::chrono::steady_clock::now();
        // The reading is kept in a variable so that it can be checked; it is destroyed only after
        // the returned time has been worked out, so that is not counted either.
        const StatementReading reading = ReadStatements(text);
        // A text refused early would look very fast and make the comparison of times meaningless,
        // so it has to be read in full. EXPECT is used because GoogleTest's ASSERT macros return
        // without a value, which a lambda that returns a number does not allow. The text is cut to
        // 60 characters to keep the message short.
        EXPECT_TRUE(reading.ok()) << text.substr(0, 60) << ": " << ErrorText(*reading.error);
        // A duration of double with no ratio given counts in seconds, fractions included, so
        // nothing is rounded away for short readings.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // a name passed by name down a chain of calls stands for the first caller's at once,
    // however deep the chain
    const Text byName = [](long count) {
        // Here count sets the depth of the chain and not the number of loop passes, which stays at
        // 200. 250000 gives M(A, 249), a chain of 250 calls, and 1000000 gives M(A, 999), a chain
        // of 1000 and so the deepest allowed; in all that makes 50000 and 200000 calls, again four
        // times as many. Each translate A uses the name from its own depth, so following it up the
        // chain call by call would cost more the deeper it stands, and the total would grow with
        // the square of the depth.
        return "#macro M(A, N) #if (N > 0) M(A, N - 1) translate A #end #end #declare A = x; #for (K, 1, 200) M(A, " +
               std::to_string(count / 1000 - 1) + ") #end";
    };
    // Each maker is tried at both sizes by itself, so a slow one is not hidden by the time of the
    // others.
    for (const Text make : {loop, calls, byName}) {
        // The small text is made and timed in full before the large one, since the declarations
        // run in order. The sizes are four times apart, and the larger is the most that the bounds
        // on passes and calls let the first two makers ask for.
        const double small = seconds(make(250'000)), large = seconds(make(1'000'000));
        // Time in proportion gives about 4 times the small one and growth with the square about
        // 16, so the factor 6 lies between them with room for noise. With 0.2 s for the small text
        // the limit is 1.25 s: 0.8 s passes and 3.2 s fails. The added 0.05 s keeps a pause of the
        // machine from failing readings of a few milliseconds; growth with the square goes over
        // the limit once the small reading takes more than 0.005 s.
        EXPECT_LT(large, 6 * small + 0.05) << small << " s, then " << large << " s";
    }
}

}  // namespace
}  // namespace kestrane
