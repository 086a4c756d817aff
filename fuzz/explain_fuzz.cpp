// explain on arbitrary bytes read as a matrix text (as Paste reads it), as statements, or
// as a text in one of the forms (or any form) that explain --form reads, by the second
// byte; with a tolerance chosen by the first byte: the precision the text carries (as
// explain and the window take it), the row's share, a printed precision, an absolute bound
// (0 among them). Whatever the writer writes must read, as statements, to a matrix within
// that tolerance of every element.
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
#include "text/form_table.h"
#include "text/matrix_text.h"
#include "text/printed_precision.h"

namespace {

using namespace kestrane;

ElementTolerance ToleranceOf(std::uint8_t choice, const Matrix& m, double precision) {
    double size = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) size = std::fmax(size, std::fabs(m[i][j]));
    switch (choice % 8) {
        case 0:
            return precision > 0 ? PrintedTolerance(m, precision) : RowTolerance(m);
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
    if (size < 2) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::optional<Matrix> m;
    double precision = 0;
    const std::size_t forms = ExportForms().size();
    const std::size_t way = data[1] % (forms + 3);
    if (way == 0) {
        // Paste's reading
        if (const auto elements = ReadMatrixText(text)) {
            m = kIdentity;
            for (int k = 0; k < 12; ++k) (*m)[k / 3][k % 3] = (*elements)[k];
            precision = PastedPrecision(text);
        }
    } else if (way == 1) {
        // explain's reading of statements
        const StatementReading reading = ReadStatements(text);
        if (reading.ok()) m = ComposeOntoIdentity(reading.step), precision = MatrixTextPrecision(text);
    } else {
        // explain --form NAME, or --form auto
        const FormReading reading = way - 2 < forms ? ExportForms()[way - 2].read(text) : ReadAnyForm(text).reading;
        if (reading.ok()) m = reading.matrix, precision = reading.precision;
    }
    if (!m || !IsFinite(*m)) return 0;
    if (!(precision >= 0) || std::isinf(precision)) std::abort();
    const ElementTolerance t = ToleranceOf(data[0], *m, precision);
    const std::string written = StatementText(*m, t);
    const StatementReading back = ReadStatements(written);
    if (!back.ok() || !ReadsBackWithin(back.step, *m, t)) std::abort();
    return 0;
}
