// Reading other tools' forms on arbitrary bytes: the first byte picks the form (or the
// automatic choice), the rest is the text. A text that reads gives a finite affine matrix
// that every sixteen-number form writes and reads back bit for bit; one that does not gives
// an error placed within the text, with a message. Under auto, the form picked reads the
// text to the same matrix. Converted into any convention's axes and back, the matrix keeps
// every bit, -0 included; written in a form's own axes and read back from them, it reads
// back as it was.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/axes_convention.h"
#include "engine/composition.h"
#include "fuzz/text_lines.h"
#include "text/form_table.h"

namespace {

using namespace kestrane;
using fuzz::WithinText;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Bit for bit, -0 and 0 alike (the writers write -0 as 0).
bool SameBits(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::bit_cast<std::uint64_t>(a[i][j] + 0.0) != std::bit_cast<std::uint64_t>(b[i][j] + 0.0))
                return false;
    return true;
}

bool SameBitsWithSigns(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::bit_cast<std::uint64_t>(a[i][j]) != std::bit_cast<std::uint64_t>(b[i][j])) return false;
    return true;
}

bool IsAffine(const Matrix& m) { return m[0][3] == 0 && m[1][3] == 0 && m[2][3] == 0 && m[3][3] == 1; }

void CheckConversions(const Matrix& m) {
    for (const AxesConvention* axes : AxesConventions()) {
        const Matrix into = IntoScene(m, *axes), from = FromScene(m, *axes);
        Check(IsFinite(into) && IsAffine(into) && IsFinite(from) && IsAffine(from));
        Check(SameBitsWithSigns(FromScene(into, *axes), m));
        Check(SameBitsWithSigns(IntoScene(from, *axes), m));
    }
    for (const ExportForm& form : ExportForms()) {
        const std::string_view name = form.name;
        if (name == "statements" || name == "gltf-trs") continue;
        const FormReading again = form.read(form.write(FromScene(m, *form.axes)));
        Check(again.ok());
        Check(SameBits(IntoScene(again.matrix, *form.axes), m));
    }
}

void CheckReading(std::string_view text, const FormReading& reading) {
    if (!reading.ok()) {
        Check(WithinText(text, reading.error->line, reading.error->column));
        Check(!reading.error->message.empty());
        return;
    }
    const Matrix& m = reading.matrix;
    Check(IsFinite(m));
    Check(IsAffine(m));
    for (const ExportForm& form : ExportForms()) {
        const std::string_view name = form.name;
        if (name == "statements" || name == "gltf-trs") continue;  // within 1e-10, and no shear
        const FormReading again = form.read(form.write(m));
        Check(again.ok());
        Check(SameBits(again.matrix, m));
    }
    CheckConversions(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const ExportForm> forms = ExportForms();
    const std::size_t pick = data[0] % (forms.size() + 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (pick < forms.size()) {
        CheckReading(text, forms[pick].read(text));
        return 0;
    }
    const AnyFormReading any = ReadAnyForm(text);
    CheckReading(text, any.reading);
    if (any.form != nullptr) {
        const FormReading named = any.form->read(text);
        Check(named.ok() == any.reading.ok());
        if (named.ok()) Check(SameBits(named.matrix, any.reading.matrix));
    } else {
        Check(!any.reading.ok());
    }
    return 0;
}
