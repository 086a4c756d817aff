// Reading the matrix text on arbitrary bytes: an accepted text gives twelve finite
// elements and one undo level; a rejected one changes nothing at all. Each accepted
// matrix is written again as Copy writes it and read back, by Paste and as statements,
// within the twelve-decimal cut, so that a fault in the writer cannot hide.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/protocol.h"
#include "engine/composition.h"
#include "scene/statement_reader.h"
#include "text/matrix_text.h"

namespace {

double Ulp(double x) {
    const double magnitude = std::fabs(x);
    return std::nextafter(magnitude, INFINITY) - magnitude;
}

// How far an element read back from its text may stand from the element written. Below
// 10^15 the text cuts the magnitude after twelve decimals (less than 1e-12), and the
// cut is taken on the magnitude times 10^12, whose rounding and (past 2^53) shortest
// digits add at most 2 ulp. From 10^15 on the text is the shortest exponent form, which
// the correctly rounded reading gives back exactly. StoD, Paste's reading, adds its own
// error: below 10^15 the twelve fraction digits are twelve rounded additions (6 ulp);
// above, the place value 10^n from its table is up to 6 ulp off (at 10^105), the
// mantissa's sixteen fraction digits add a few more and the product half an ulp.
bool WithinCut(double back, double x, bool correctlyRounded) {
    const double error = std::fabs(back - x);
    if (std::fabs(x) >= 1e15) return correctlyRounded ? back == x : error <= 16 * Ulp(x);
    return error <= 1e-12 + (correctlyRounded ? 3 : 10) * Ulp(x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto elements = kestrane::ReadMatrixText(text);
    if (elements)
        for (double x : *elements)
            if (!std::isfinite(x)) std::abort();

    static kestrane::State s;
    static kestrane::StepHistory h;
    kestrane::SetIdentity(s);
    s.UndoOff = static_cast<std::int16_t>(size % 51);
    const kestrane::State before = s;
    const bool pasted = kestrane::PasteMatrixText(s, h, text);
    if (pasted != elements.has_value()) std::abort();
    if (!pasted && std::memcmp(&before, &s, sizeof s) != 0) std::abort();
    if (pasted) {
        if (s.UndoOff != std::min(before.UndoOff + 1, 50) || s.RedoMax != 0) std::abort();
        for (int k = 0; k < 12; ++k)
            if (s.CurrentMatrix[k / 3][k % 3] != (*elements)[k]) std::abort();
        if (s.CurrentMatrix[0][3] != 0 || s.CurrentMatrix[1][3] != 0 || s.CurrentMatrix[2][3] != 0 ||
            s.CurrentMatrix[3][3] != 1)
            std::abort();

        const std::string written = kestrane::MatrixText(s.CurrentMatrix);
        const auto pastedBack = kestrane::ReadMatrixText(written);
        const kestrane::StatementReading statements = kestrane::ReadStatements(written);
        if (!pastedBack || !statements.ok()) std::abort();
        for (int k = 0; k < 12; ++k) {
            const double x = (*elements)[k];
            if (!WithinCut((*pastedBack)[k], x, false)) std::abort();
            if (!WithinCut(statements.step[k / 3][k % 3], x, true)) std::abort();
        }
        if (statements.step[0][3] != 0 || statements.step[1][3] != 0 || statements.step[2][3] != 0 ||
            statements.step[3][3] != 1)
            std::abort();
    }
    return 0;
}
