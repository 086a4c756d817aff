// Reading the matrix text on arbitrary bytes: an accepted text gives twelve finite
// elements and one undo level; a rejected one changes nothing at all.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/composition.h"
#include "text/matrix_text.h"
#include "ui/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto elements = kestrane::ReadMatrixText(text);
    if (elements)
        for (double x : *elements)
            if (!std::isfinite(x)) std::abort();

    static kestrane::State s;
    kestrane::SetIdentity(s);
    s.UndoOff = static_cast<std::int16_t>(size % 51);
    const kestrane::State before = s;
    const bool pasted = kestrane::PasteMatrixText(s, text);
    if (pasted != elements.has_value()) std::abort();
    if (!pasted && std::memcmp(&before, &s, sizeof s) != 0) std::abort();
    if (pasted) {
        if (s.UndoOff != std::min(before.UndoOff + 1, 50) || s.RedoMax != 0) std::abort();
        for (int k = 0; k < 12; ++k)
            if (s.CurrentMatrix[k / 3][k % 3] != (*elements)[k]) std::abort();
        if (s.CurrentMatrix[0][3] != 0 || s.CurrentMatrix[1][3] != 0 || s.CurrentMatrix[2][3] != 0 ||
            s.CurrentMatrix[3][3] != 1)
            std::abort();
    }
    return 0;
}
