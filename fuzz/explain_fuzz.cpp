// explain on arbitrary bytes read as a matrix text (as Paste reads it) or as statements,
// with a tolerance chosen by the first byte: the row's share, a printed precision, an
// absolute bound (0 among them). Whatever the writer writes must read, as statements,
// to a matrix within that tolerance of every element.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/composition.h"
#include "scene/statement_reader.h"
#include "scene/statement_writer.h"
#include "text/matrix_text.h"

namespace {

using namespace kestrane;

ElementTolerance ToleranceOf(std::uint8_t choice, const Matrix& m) {
    double size = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) size = std::fmax(size, std::fabs(m[i][j]));
    switch (choice % 8) {
        case 0:
        case 1:
            return RowTolerance(m);
        case 2:
            return PrintedTolerance(m, 1e-12);
        case 3:
            return PrintedTolerance(m, 1e-6);
        case 4:
            return PrintedTolerance(m, 1e-4);
        case 5:
            return UniformTolerance(0);
        default:
            // 10^-16 to 10^0 of the matrix's size, by the byte's high bits.
            return UniformTolerance(size * std::pow(10.0, -static_cast<double>(choice >> 4)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::optional<Matrix> m;
    if (const auto elements = ReadMatrixText(text)) {
        m = kIdentity;
        for (int k = 0; k < 12; ++k) (*m)[k / 3][k % 3] = (*elements)[k];
    } else if (data[0] & 0x8) {
        const StatementReading reading = ReadStatements(text);
        if (reading.ok()) m = reading.step;
    }
    if (!m || !IsFinite(*m)) return 0;
    const ElementTolerance t = ToleranceOf(data[0], *m);
    const std::string written = StatementText(*m, t);
    const StatementReading back = ReadStatements(written);
    if (!back.ok() || !ReadsBackWithin(back.step, *m, t)) std::abort();
    return 0;
}
