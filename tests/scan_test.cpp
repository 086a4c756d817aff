#include "scene/scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace kestrane {
namespace {

// A run as a case expects it: where it starts, its text, and either its shortest
// statements or a piece of the reason it does not read.
struct Run {
    int line, column;
    std::string text;
    std::string statements;  // empty: the run does not read
    std::string reason = {};
    std::string reached = {};  // empty: at the top level
};

struct ScanCase {
    const char* name;
    std::string scene;
    std::vector<Run> runs;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

std::vector<ScanRecord> Scanned(const std::string& scene) {
    std::vector<ScanRecord> records;
    ScanScene(scene, {}, [&](const ScanRecord& record) { records.push_back(record); });
    return records;
}

void ExpectRuns(const ScanCase& c) {
    const std::vector<ScanRecord> records = Scanned(c.scene);
    ASSERT_EQ(records.size(), c.runs.size()) << c.name;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const ScanRecord& got = records[k];
        const Run& want = c.runs[k];
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(k + 1) + ": " + want.text);
        EXPECT_EQ(got.line, want.line);
        EXPECT_EQ(got.column, want.column);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.reached, want.reached);
        if (want.statements.empty()) {
            ASSERT_FALSE(got.ok()) << got.statements;
            EXPECT_NE(got.error->message.find(want.reason), std::string::npos) << got.error->message;
        } else {
            ASSERT_TRUE(got.ok()) << ErrorText(*got.error);
            EXPECT_EQ(got.statements, want.statements);
        }
    }
}

class ScanRuns : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanRuns, AreListedWhereTheyStand) { ExpectRuns(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Scenes, ScanRuns,
    ::testing::Values(
        ScanCase{"NothingToList", "// no statements\nsphere { <0, 0, 0>, 1 pigment { rgb <1, 0, 0> } }\n", {}},
        ScanCase{"ObjectsNestedInObjects",
                 "union {\n"
                 "  sphere { 0, 1 translate x }\n"
                 "  box { 0, 1 scale 2 rotate 90*z }\n"
                 "  translate <0, 0, 5>\n"
                 "}\n",
                 {{2, 17, "translate x", "translate <1, 0, 0>"},
                  {3, 14, "scale 2 rotate 90*z", "scale 2 rotate <0, 0, 90>"},
                  {4, 3, "translate <0, 0, 5>", "translate <0, 0, 5>"}}},
        ScanCase{"Camera",
                 "camera { location <0, 1, -5> look_at 0 rotate <0, 30, 0> translate y }",
                 {{1, 40, "rotate <0, 30, 0> translate y", "rotate <0, 30, 0> translate <0, 1, 0>"}}},
        ScanCase{"Light",
                 "light_source { <1, 2, 3> color rgb 1\n\ttranslate -5*z }",
                 {{2, 2, "translate -5*z", "translate <0, 0, -5>"}}},
        // The texture's statements move the texture alone, the object's come after it.
        ScanCase{"TextureApartFromItsObject",
                 "sphere { 0, 1 texture { pigment { checker scale 0.25 } normal { bumps 0.5 rotate x } finish { "
                 "phong 1 } scale 2 } translate x }",
                 {{1, 43, "scale 0.25", "scale 0.25"},
                  {1, 75, "rotate x", "rotate <1, 0, 0>"},
                  {1, 105, "scale 2", "scale 2"},
                  {1, 115, "translate x", "translate <1, 0, 0>"}}},
        // Anything between two statements ends the run before it.
        ScanCase{"RunsEndAtAnythingElse",
                 "sphere { 0, 1 translate x pigment { rgb 1 } translate y inverse }",
                 {{1, 15, "translate x", "translate <1, 0, 0>"}, {1, 45, "translate y", "translate <0, 1, 0>"}}},
        ScanCase{"ExpressionsAndVectors",
                 "box { 0, 1 translate (1 + 2) * <1, -2, 0.5> / 2 scale <2, 2, 2>*-1 rotate <0, 0, (90)> }",
                 {{1, 12, "translate (1 + 2) * <1, -2, 0.5> / 2 scale <2, 2, 2>*-1 rotate <0, 0, (90)>",
                   "scale -2 rotate <0, 0, 90> translate <-6, -3, -1.5>"}}},
        ScanCase{"MatrixAndTransformBlock",
                 "box { 0, 1 matrix <1, 0, 0, 0, 1, 0, 0.5, 0, 1, 0, 0, 0>\n"
                 "  transform { translate x /* } */ scale 2 inverse } }",
                 {{1, 12,
                   "matrix <1, 0, 0, 0, 1, 0, 0.5, 0, 1, 0, 0, 0>\n  transform { translate x /* } */ scale 2 inverse }",
                   "matrix <0.5, 0, 0, 0, 0.5, 0, 0.25, 0, 0.5, -1, 0, 0>"}}},
        // Braces and comment markers inside strings, and a string's escaped quote.
        ScanCase{"Strings",
                 "#debug \"{ translate x /* \"\n"
                 "text { ttf \"a\\\"}.ttf\" \"// { \" 1, 0 scale 2 }\n"
                 "sphere { 0, 1 rotate 90*x }",
                 {{2, 36, "scale 2", "scale 2"}, {3, 15, "rotate 90*x", "rotate <90, 0, 0>"}}},
        ScanCase{"Comments",
                 "box { 0, 1 /* translate x { */ rotate 90*y // scale 3 }\n"
                 "  scale 3 }\n"
                 "// rotate x }\n"
                 "sphere { 0, 1 translate z }",
                 {{1, 32, "rotate 90*y // scale 3 }\n  scale 3", "scale 3 rotate <0, 90, 0>"},
                  {4, 15, "translate z", "translate <0, 0, 1>"}}},
        ScanCase{"NestedComment",
                 "box { 0, 1 /* a /* translate x */ still a comment } */ scale 2 }",
                 {{1, 56, "scale 2", "scale 2"}}},
        ScanCase{"UnterminatedCommentAtTheEnd",
                 "sphere { 0, 1 translate x /* scale 2 }",
                 {{1, 15, "translate x", "translate <1, 0, 0>"}}},
        ScanCase{"UnterminatedStringAtTheEnd",
                 "sphere { 0, 1 scale 2 \"open { translate x }",
                 {{1, 15, "scale 2", "scale 2"}}},
        ScanCase{"ByteOrderMarkAndLineEnds",
                 "\xEF\xBB\xBF"
                 "box { 0, 1\r\n  scale 2 }\r  sphere { 0, 1 translate x }\n\rrotate y",
                 {{2, 3, "scale 2", "scale 2"},
                  {3, 17, "translate x", "translate <1, 0, 0>"},
                  {5, 1, "rotate y", "rotate <0, 1, 0>"}}},
        // A statement that does not read is listed with the reason, and the scan goes on.
        ScanCase{
            "RunsThatDoNotRead",
            "sphere { 0, 1 translate <1, 2 }\n"
            "#while (I < 3) box { 0, 1 rotate I*y } #end\n"
            "cone { 0, 1, y, 0 scale 0 }\n"
            "torus { 1, 0.1 translate x }",
            {{1, 15, "translate <1, 2", "", "missing '>' to close the vector's '<' at 1:25, found the end of the text"},
             {2, 27, "rotate I*y", "", "unknown name 'I': declare it first (#declare I = …)"},
             {3, 19, "scale 0", "", "scale by 0 (component 1); a scene may not scale by zero"},
             {4, 16, "translate x", "translate <1, 0, 0>"}}},
        // Words that look like statements but stand elsewhere are no runs.
        ScanCase{"NotStatements",
                 "#declare translated = 1;\nsphere { 0, 1 pigment { color rgb <1, 0, 1> } scale_factor }\n",
                 {}}));

// Runs that use what the file declares before them: these need the session of the scene
// language with names.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ScanRuns,
    ::testing::Values(
        ScanCase{"FloatsVectorsAndTransforms",
                 "#declare A = 30;\n"
                 "#declare V = <1, 0, 0>;\n"
                 "#declare T = transform { scale 2 }\n"
                 "sphere { 0, 1 translate V transform T }\n"
                 "#declare A = 90;\n"
                 "box { 0, 1 rotate A*z T }\n",
                 {{3, 14, "transform { scale 2 }", "scale 2"},
                  {4, 15, "translate V transform T", "scale 2 translate <2, 0, 0>"},
                  {6, 12, "rotate A*z T", "scale 2 rotate <0, 0, 90>"}}},
        // where a vector is wanted, a component stands in parentheses (TheRayTracerReadsOtherwise)
        ScanCase{"Components",
                 "#declare P = <1, 2, 3>;\nbox { 0, 1 translate (P.y)*x rotate (<0, (90), 0>.y)*z }",
                 {{2, 12, "translate (P.y)*x rotate (<0, (90), 0>.y)*z", "rotate <0, 0, 90> translate <0, 2, 0>"}}},
        // A transform declared from another one is stored, not listed again.
        ScanCase{"TransformFromAnother",
                 "#local Turn = Axis_Rotate_Trans(z, 90)\n"
                 "#declare Same = Turn\n"
                 "object { Thing Same scale 2 }\n",
                 {{1, 15, "Axis_Rotate_Trans(z, 90)", "rotate <0, 0, 90>"},
                  {3, 16, "Same scale 2", "scale 2 rotate <0, 0, 90>"}}},
        // A loop's run is listed for each pass, with the names as that pass sets them.
        ScanCase{"NamesSetInLoops",
                 "#declare Leg = 0;\n"
                 "#while (Leg < 3)\n"
                 "  cylinder { 0, y, 0.1 rotate Leg*120*y }\n"
                 "  #declare Leg = Leg + 1;\n"
                 "#end\n"
                 "box { 0, 1 rotate Leg*y }\n",
                 {{3, 24, "rotate Leg*120*y", "// identity: no transformation", "", "in #while at 2:1, pass 1"},
                  {3, 24, "rotate Leg*120*y", "rotate <0, 120, 0>", "", "in #while at 2:1, pass 2"},
                  {3, 24, "rotate Leg*120*y", "rotate <0, -120, 0>", "", "in #while at 2:1, pass 3"},
                  {6, 12, "rotate Leg*y", "rotate <0, 3, 0>"}}},
        ScanCase{
            "NamesNotRead",
            "#declare Thing = sphere { 0, 1 translate x }\n"
            "#declare Label = \"a label\"\n"
            "#for (I, 0, 2) box { 0, 1 rotate I*y } #end\n"
            "#macro Place(P) translate P #end\n"
            "object { Thing translate Thing }\n"
            "text { ttf \"a.ttf\" Label 1, 0 scale Label }\n",
            {{1, 32, "translate x", "translate <1, 0, 0>"},
             {3, 27, "rotate I*y", "// identity: no transformation", "", "in #for I = 0"},
             {3, 27, "rotate I*y", "rotate <0, 1, 0>", "", "in #for I = 1"},
             {3, 27, "rotate I*y", "rotate <0, 2, 0>", "", "in #for I = 2"},
             {5, 16, "translate Thing", "", "'sphere { … }'"},
             {6, 31, "scale Label", "", "a string"},
             // after the file, a macro never called
             {4, 17, "translate P", "", "in a macro that is never called", "in the macro Place defined at 4:8"}}}));

// The file's code runs: a declaration wherever it stands, the branch a conditional takes,
// each pass of a loop and each call of a macro, with how each run was reached. What does
// not read leaves the runs it holds listed with the reason.
INSTANTIATE_TEST_SUITE_P(
    Directives, ScanRuns,
    ::testing::Values(
        ScanCase{"DeclaredInsideAnObject",
                 "sphere { 0, 1 #declare R = 2; }\nbox { 0, 1 scale R }",
                 {{2, 12, "scale R", "scale 2"}}},
        ScanCase{"ABranchTaken",
                 "#if (0) box { 0, 1 scale 2 } #else box { 0, 1 scale 3 } #end",
                 {{1, 47, "scale 3", "scale 3"}}},
        ScanCase{"ACaseTaken",
                 "#switch (2) #case (1) box { 0, 1 scale 1 } #break #case (2) box { 0, 1 scale 2 } #end",
                 {{1, 72, "scale 2", "scale 2"}}},
        ScanCase{"EachCall",
                 "#macro Place(P) box { 0, 1 translate P } #end\nPlace(x)\nPlace(2*y)",
                 {{1, 28, "translate P", "translate <1, 0, 0>", "", "in Place(<1, 0, 0>) called at 2:1"},
                  {1, 28, "translate P", "translate <0, 2, 0>", "", "in Place(<0, 2, 0>) called at 3:1"}}},
        ScanCase{"ALoopInACall",
                 "#macro Row(N) #for (I, 1, N) sphere { 0, 1 translate I*x } #end #end\nRow(2)",
                 {{1, 44, "translate I*x", "translate <1, 0, 0>", "", "in Row(2) called at 2:1, in #for I = 1"},
                  {1, 44, "translate I*x", "translate <2, 0, 0>", "", "in Row(2) called at 2:1, in #for I = 2"}}},
        // a transform passed by name stands as a statement in the body
        ScanCase{"ATransformPassedByName",
                 "#declare T = transform { rotate 30*y }\n#macro Turned(U) box { 0, 1 U scale 2 } #end\nTurned(T)",
                 {{1, 14, "transform { rotate 30*y }", "rotate <0, 30, 0>"},
                  {2, 29, "U scale 2", "scale 2 rotate <0, 30, 0>", "", "in Turned(T) called at 3:1"}}},
        ScanCase{"AMacroForAValueInARun",
                 "#macro Twice(X) X*2 #end box { 0, 1 translate Twice(3)*x }",
                 {{1, 37, "translate Twice(3)*x", "translate <6, 0, 0>"}}},
        ScanCase{
            "AnEndlessLoopEndsAtTheBound", "#while (1) #end box { 0, 1 scale 2 }", {{1, 28, "scale 2", "scale 2"}}},
        ScanCase{"LoopsPastTheBound",
                 "#while (1) #end\n#for (I, 1, 2) box { 0, 1 scale I } #end",
                 {{2, 27, "scale I", "", "in the '#for' at 2:1, not evaluated: more than 1000000 loop iterations"}}},
        // a name set in a loop stopped at the bound says so where it is used
        ScanCase{"ANameSetInALoopPastTheBound",
                 "#declare J = 0; #while (1) #declare J = J + 1; #end\nbox { 0, 1 scale J }",
                 {{2, 12, "scale J", "",
                   "'J' is set in the '#while' at 1:17, not evaluated: more than 1000000 loop iterations"}}},
        // a macro's transform declared by a call: a run at the call, for each call
        ScanCase{"AMacroCallDeclaresATransform",
                 "#macro M(S) transform { scale S } #end\n#for (I, 1, 2) #declare Q = M(I); #end",
                 {{2, 29, "M(I)", "// identity: no transformation", "", "in #for I = 1"},
                  {2, 29, "M(I)", "scale 2", "", "in #for I = 2"}}},
        // rand, files and what does not read
        ScanCase{"Rand",
                 "#declare R = rand(seed(1));\nbox { 0, 1 translate R }",
                 {{2, 12, "translate R", "",
                   "'R' cannot be used: 'R' does not read: 1:14: 'rand' is the ray tracer's own function, which is "
                   "not read: give the value it stands for"}}},
        ScanCase{"AConditionThatDoesNotRead",
                 "#if (rand(S) > 0.5) box { 0, 1 scale 2 #declare K = 1; } #end\nbox { 0, 1 scale K }",
                 {{1, 32, "scale 2", "", "in the '#if' at 1:1, not evaluated: 1:6: 'rand' is the ray tracer's own"},
                  {2, 12, "scale K", "", "'K' is set in the '#if' at 1:1, not evaluated"}}},
        ScanCase{"ALoopThatDoesNotRead",
                 "#while (N < 3) box { 0, 1 scale 2 } #end",
                 {{1, 27, "scale 2", "", "in the '#while' at 1:1, not evaluated: 1:9: unknown name 'N'"}}},
        ScanCase{
            "ACallThatDoesNotRead",
            "#macro Place(P) box { 0, 1 translate P } #end Place(1/0)",
            {{1, 28, "translate P", "", "in Place(…) called at 1:47, whose call does not read: 1:55: division by zero",
              "in Place(…) called at 1:47"}}},
        // the README's lamp: its four legs, each with its own matrix
        ScanCase{
            "TheReadmesLegs",
            "#declare Shade = transform { rotate <0, 0, -30> translate <0, 2.5, 0> }\n"
            "#macro Leg(Spread)\n"
            "  cylinder { 0, -y, 0.03 rotate <Spread, I*90, 0> }\n"
            "#end\n"
            "#for (I, 0, 3)\n"
            "  Leg(20)\n"
            "#end\n",
            {{1, 18, "transform { rotate <0, 0, -30> translate <0, 2.5, 0> }",
              "rotate <0, 0, -30> translate <0, 2.5, 0>"},
             {3, 26, "rotate <Spread, I*90, 0>", "rotate <20, 0, 0>", "", "in #for I = 0, in Leg(20) called at 6:3"},
             {3, 26, "rotate <Spread, I*90, 0>", "rotate <20, 90, 0>", "", "in #for I = 1, in Leg(20) called at 6:3"},
             {3, 26, "rotate <Spread, I*90, 0>", "rotate <20, 180, 0>", "", "in #for I = 2, in Leg(20) called at 6:3"},
             {3, 26, "rotate <Spread, I*90, 0>", "rotate <20, -90, 0>", "",
              "in #for I = 3, in Leg(20) called at 6:3"}}},
        ScanCase{"ReadFromAFile",
                 "#fopen F \"a.txt\" read #read (F, A) box { 0, 1 scale A }",
                 {{1, 47, "scale A", "", "'A' is read from a file, which is not read"}}}));

// A name that does not read, declared again from itself in a loop, keeps a reason of a
// bounded length: each pass's reason quotes the last one's, cut short.
TEST(ScanScene, ReasonsQuotingReasonsStayShort) {
    std::vector<ScanRecord> records;
    ScanScene("#declare R = rand(1);\n#for (I, 1, 100000) #declare R = R + 1; #end\nbox { 0, 1 translate R }", {},
              [&](const ScanRecord& record) { records.push_back(record); });
    ASSERT_EQ(records.size(), 1u);
    ASSERT_FALSE(records[0].ok());
    EXPECT_LT(records[0].error->message.size(), 600u);
    EXPECT_EQ(records[0].error->message.find("'R' cannot be used: 'R' does not read: 2:34: 'R' cannot be used: "), 0u)
        << records[0].error->message;
}

// One file gives at most 10^6 records; then one more says how many were not listed.
TEST(ScanScene, ListsAtMostAMillionRecords) {
    long records = 0;
    ScanRecord last;
    ScanScene("#for (I, 1, 500001) sphere { translate Q } sphere { translate Q } #end", {},
              [&](const ScanRecord& record) {
                  ++records;
                  last = record;
              });
    EXPECT_EQ(records, kMaxScanRecords + 1);
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(ErrorText(*last.error),
              "1:30: and 2 more runs from here on, not listed: a file gives at most 1000000 records");
}

// Any file is scanned in time linear in its length: a 100 MB scene, and texts that nest
// deep, against a tenth of their size (a quadratic scan would take about 100 times as long).
TEST(ScanScene, TakesLinearTime) {
    // Most of a large scene is mesh data, with a run here and there.
    std::string block =
        "#declare Height = 2.5;\n"
        "sphere { <0, 1, 2>, 1 /* a /* nested */ comment */ texture { pigment { checker scale 0.5 } }\n"
        "  rotate <0, 30, 0> translate <1, Height, 3> // the end\n"
        "  \"a string { with braces\" }\n"
        "mesh2 { vertex_vectors { 240";
    for (int k = 0; k < 240; ++k) block += ", <1.25, -0.5, 3.75>";
    block += " }\n  face_indices { 80";
    for (int k = 0; k < 80; ++k) block += ", <0, 1, 2>";
    block += " }\n  scale 0.01\n}\n";
    const auto Scene = [&](std::size_t bytes) {
        std::string scene;
        scene.reserve(bytes + block.size());
        while (scene.size() < bytes) scene += block;
        return scene;
    };
    const auto Deep = [](std::size_t n) {
        return std::string(n, '{') + "translate " + std::string(n, '<') + std::string(n, '}') + "scale 2 " +
               std::string(n, '(') + "/*" + std::string(n, 'x');
    };
    using Clock = std::chrono::steady_clock;
    const auto Seconds = [](const std::string& scene, long& runs) {
        const auto start = Clock::now();
        ScanScene(scene, {}, [&](const ScanRecord&) { ++runs; });
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    struct Sized {
        const char* name;
        std::string small, large;
    };
    for (const Sized& s :
         {Sized{"scene", Scene(10'000'000), Scene(100'000'000)}, Sized{"deep", Deep(100'000), Deep(1'000'000)}}) {
        long smallRuns = 0, largeRuns = 0;
        const double small = Seconds(s.small, smallRuns);
        const double large = Seconds(s.large, largeRuns);
        EXPECT_GE(largeRuns, smallRuns) << s.name;
        // Generous for a loaded machine: linear growth gives about 10.
        EXPECT_LT(large, 30 * small + 0.5) << s.name << ": " << small << " s for a tenth, " << large << " s";
    }
}

}  // namespace
}  // namespace kestrane
