/*
 * Chooses the message for a clipboard text that Paste left alone, trying the cheapest and most
 * specific explanation first: size, blanks, a wrong element count, scene statements, then other
 * matrix forms. The first that fits wins.
 */
#include "commands/paste_hint.h"

#include <algorithm>

#include "scene/statement_reader.h"
#include "text/form_table.h"

namespace kestrane {

std::optional<std::string> NearMissHint(std::string_view text, bool taken) {
    if (!text.starts_with("matrix")) return std::nullopt;
    const std::size_t open = text.find('<', 6);
    if (open == std::string_view::npos) return std::nullopt;
    // With no '>' the length wraps to a huge number and substr cuts it at the end of the text.
    const std::string_view elements = text.substr(open + 1, text.find('>', open) - open - 1);
    // Elements are counted by commas, so even "<>" counts as one.
    const std::size_t count = 1 + static_cast<std::size_t>(std::count(elements.begin(), elements.end(), ','));
    if (count == 12 || (taken && count < 12)) return std::nullopt;
    std::string hint = "a matrix text has twelve elements; this one has " + std::to_string(count);
    // Eleven elements stand alone and the rest share the twelfth: of 14, the last 3 run into one.
    if (count > 12) hint += ", so Paste ran the last " + std::to_string(count - 11) + " into one";
    return hint;
}

std::optional<std::string> PasteHint(std::string_view text) {
    // Tested first, so that no reader runs over an oversized text.
    if (text.size() > kLargestClipboardText) return kTooLargeHint;
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return std::nullopt;
    if (auto nearMiss = NearMissHint(text)) return nearMiss;
    if (ReadStatements(text).ok())
        return std::string("These are scene statements: Paste statements… (") + kPasteStatementsKeys + ")";
    const AnyFormReading any = ReadAnyForm(text);
    if (!any.reading.ok() || any.form == nullptr) return std::nullopt;
    return std::string("This is a matrix in the ") + any.form->label + " form: Paste from ▸ " + any.form->label +
           ", or Any form (" + kPasteAnyFormKeys + ")";
}

}  // namespace kestrane
