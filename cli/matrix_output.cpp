#include "cli/matrix_output.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "text/matrix_text.h"

namespace kestrane::cli {

namespace {

constexpr double kLargestLoss = 1e-9;  // of the row's largest magnitude
constexpr double kNoLossFrom = 2e-3;   // the row's largest magnitude from which none is possible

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

std::string Note(std::string_view what) {
    std::string note = "note: the twelve-decimal text ";
    note += what;
    note += "; use --exact";
    return note;
}

}  // namespace

std::vector<std::string> CopyTextNotes(const Matrix& m) {
    std::vector<std::string> zeroed, cut;
    for (int i = 0; i < 4; ++i) {
        double row = 0;
        for (int j = 0; j < 3; ++j) row = std::fmax(row, std::fabs(m[i][j]));
        // The cut moves an element below 10^15 by at most 1e-12 and its rounding, under
        // 1e-9 of a row of 2e-3 or more: such a row needs no look at its texts.
        if (row == 0 || (row >= kNoLossFrom && row < 1e15)) continue;
        for (int j = 0; j < 3; ++j) {
            const double x = m[i][j], written = WrittenValue(x);
            if (!(std::fabs(written - x) > kLargestLoss * row)) continue;
            (written == 0 ? zeroed : cut).push_back(std::to_string(i + 1) + "," + std::to_string(j + 1));
        }
    }
    std::vector<std::string> notes;
    if (!zeroed.empty()) notes.push_back(Note("rounds " + Elements(zeroed) + " to 0"));
    if (!cut.empty())
        notes.push_back(Note("cuts " + Elements(cut) + " by more than 1e-9 of the row's largest element"));
    return notes;
}

void WriteMatrixText(const Matrix& m, const Invocation& invocation, TextOutcome& result) {
    if (invocation.exact) {
        result.out += ExactMatrixText(m);
    } else {
        result.out += MatrixText(m);
        for (std::string& note : CopyTextNotes(m)) result.notes.push_back({std::move(note), std::nullopt});
    }
    result.out += '\n';
}

}  // namespace kestrane::cli
