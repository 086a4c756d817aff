#include "cli/matrix_output.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "cli/help_text.h"
#include "text/matrix_text.h"

namespace kestrane::cli {

namespace {

constexpr double kLargestLoss = 1e-9;  // of the row's largest magnitude

// The double Copy's text of `x` stands for, read correctly rounded.
double WrittenValue(double x) {
    const std::string text = ElementText(x);
    double magnitude = 0;
    std::from_chars(text.data() + 1, text.data() + text.size(), magnitude);
    return text[0] == '-' ? -magnitude : magnitude;
}

// "element 1,1", "elements 1,1 and 2,2", "elements 1,1 2,2 and 3,3".
std::string Elements(const std::vector<std::string>& names) {
    std::string text = names.size() == 1 ? "element " : "elements ";
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0) text += k + 1 == names.size() ? " and " : " ";
        text += names[k];
    }
    return text;
}

std::string NoteLine(std::string_view what) {
    std::string line = kProgram;
    line += ": note: the twelve-decimal text ";
    line += what;
    line += "; use --exact\n";
    return line;
}

}  // namespace

std::string CopyTextNote(const Matrix& m) {
    std::vector<std::string> zeroed, cut;
    for (int i = 0; i < 4; ++i) {
        double row = 0;
        for (int j = 0; j < 3; ++j) row = std::fmax(row, std::fabs(m[i][j]));
        for (int j = 0; j < 3; ++j) {
            const double x = m[i][j], written = WrittenValue(x);
            if (!(std::fabs(written - x) > kLargestLoss * row)) continue;
            (written == 0 ? zeroed : cut).push_back(std::to_string(i + 1) + "," + std::to_string(j + 1));
        }
    }
    std::string note;
    if (!zeroed.empty()) note += NoteLine("rounds " + Elements(zeroed) + " to 0");
    if (!cut.empty()) note += NoteLine("cuts " + Elements(cut) + " by more than 1e-9 of the row's largest element");
    return note;
}

void PrintMatrixText(const Matrix& m, const Invocation& invocation, Outcome& outcome) {
    if (invocation.exact) {
        outcome.out += ExactMatrixText(m);
    } else {
        outcome.out += MatrixText(m);
        outcome.err += CopyTextNote(m);
    }
    outcome.out += '\n';
}

}  // namespace kestrane::cli
