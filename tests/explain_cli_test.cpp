// kestrane-cli explain, in process, on the texts a matrix is printed as: its exact digits,
// Copy's twelve decimals, another tool's %.6f and a console's %.4f. The precision each
// text carries is read from the text itself, and the statements that made the matrix come
// back at least as round.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "engine/composition.h"
#include "round_compositions.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"
#include "skip_reason.h"
#include "text/matrix_text.h"
#include "text/printed_precision.h"

namespace kestrane {
namespace {

using testing::Digits;
using testing::Round;
using testing::RoundComposition;

Matrix Composed(const std::string& statements) {
    const StatementReading reading = ReadStatements(statements);
    EXPECT_TRUE(reading.ok()) << statements;
    return reading.ok() ? ComposeOntoIdentity(reading.step) : kIdentity;
}

// m's twelve elements, each as %.Nf prints it, in a matrix text.
std::string FixedText(const Matrix& m, int decimals) {
    std::string text = "matrix <";
    for (int k = 0; k < 12; ++k) {
        char digits[400];
        if (k > 0) text += ", ";
        text.append(
            digits,
            std::to_chars(digits, digits + sizeof digits, m[k / 3][k % 3], std::chars_format::fixed, decimals).ptr);
    }
    return text + ">";
}

struct Printing {
    std::string text;
    double precision;  // what the text's digits leave open
    const char* as;
};

std::vector<Printing> Printings(const Matrix& exact) {
    return {{ExactMatrixText(exact), 0, "exact"},
            {MatrixText(exact), 1e-12, "as Copy prints it"},
            {FixedText(exact, 6), 1e-6, "with %.6f"},
            {FixedText(exact, 4), 1e-4, "with %.4f"}};
}

std::string Explained(const std::string& text) {
    const std::string_view args[] = {"explain", text};
    cli::Outcome outcome;
    cli::Run(args, outcome);
    EXPECT_EQ(outcome.status, 0) << text << ": " << outcome.err;
    std::string out = outcome.out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Within the precision the text carries and the row's share: never coarser than the text,
// whose digits stand for at least the precision it was printed to.
::testing::AssertionResult ReadsBackWithinItsPrecision(const std::string& explained, const Printing& p) {
    const Matrix printed = Composed(p.text);
    const StatementReading back = ReadStatements(explained);
    if (!back.ok()) return ::testing::AssertionFailure() << explained << " does not read";
    const double precision = MatrixTextPrecision(p.text);
    if (precision != 0 && precision < p.precision)
        return ::testing::AssertionFailure() << "the text carries " << precision << ", finer than it was printed";
    const ElementTolerance t = precision > 0 ? PrintedTolerance(printed, precision) : RowTolerance(printed);
    if (!ReadsBackWithin(back.step, printed, t)) return ::testing::AssertionFailure() << explained << " is too far";
    return ::testing::AssertionSuccess();
}

TEST(ExplainPrintedText, GivesBackTheStatementsInEachOrder) {
    // Written as the writer writes them: each comes back as it is from every printing.
    const char* cases[] = {
        "scale <0.9, 1.2, 1> rotate <0, 0, -30> translate <1, 2, 3>",
        "rotate <0, 0, 45>",
        "rotate <0, -5, 0> scale <1.25, 1.5, 4> translate <-3.5, 0, -1>",
        "rotate <10, 20, 30> scale <2, -0.5, 1> translate <100, 200, 300>",
        "rotate <30, 0, 0> scale <1, 2, 3> rotate <0, 45, 0>",
        "scale <-1, 2, 3> rotate <30, 60, 10> translate <0.5, 0, 0>",
        "rotate <-20, 10, 5> scale <-0.25, -1, 4> rotate <0, 0, -60> translate 1",
    };
    for (const char* statements : cases)
        for (const Printing& p : Printings(Composed(statements)))
            EXPECT_EQ(Explained(p.text), statements) << p.as << ": " << p.text;
}

// Whatever the order, with a mirror or without, the explanation of each printing has no
// more significant digits in all than the statements that made the matrix. One known miss
// is let pass, counted: four decimals of a small factor near a quarter turn about Y leave
// the first rotation's X and Z turns open by a degree or more (rotate <100, -92, -6> scale
// <0.33, 0.107, 0.539> …), and the search may find a writing a digit heavier; 1 printing in
// 120,000 here.
TEST(ExplainPrintedText, ComesBackAtLeastAsRound) {
    const int count = testing::kAddressSanitizer ? 3000 : 30000;
    std::mt19937_64 random(2626);
    int heavierAtFourDecimals = 0;
    for (int n = 0; n < count; ++n) {
        const Round r = RoundComposition(random, n % 3);
        for (const Printing& p : Printings(Composed(r.statements))) {
            const std::string explained = Explained(p.text);
            EXPECT_TRUE(ReadsBackWithinItsPrecision(explained, p)) << r.statements << " " << p.as;
            if (Digits(explained) <= Digits(r.statements)) continue;
            const bool fourDecimals = p.precision == 1e-4 && Digits(explained) == Digits(r.statements) + 1;
            if (fourDecimals) ++heavierAtFourDecimals;
            EXPECT_TRUE(fourDecimals) << r.statements << " " << p.as << ": " << explained;
            std::printf("a digit heavier %s: %s -> %s\n", p.as, r.statements.c_str(), explained.c_str());
        }
    }
    EXPECT_LE(heavierAtFourDecimals, 1 + count / 10000);
}

}  // namespace
}  // namespace kestrane
