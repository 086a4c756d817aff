#include "commands/paste_hint.h"

#include "scene/statement_reader.h"
#include "text/form_table.h"

namespace kestrane {

std::optional<std::string> PasteHint(std::string_view text) {
    if (text.size() > kLargestClipboardText) return kTooLargeHint;
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return std::nullopt;
    if (ReadStatements(text).ok())
        return std::string("These are scene statements: Paste statements… (") + kPasteStatementsKeys + ")";
    const AnyFormReading any = ReadAnyForm(text);
    if (!any.reading.ok() || any.form == nullptr) return std::nullopt;
    return std::string("This is a matrix in the ") + any.form->label + " form: Paste from ▸ " + any.form->label +
           ", or Any form (" + kPasteAnyFormKeys + ")";
}

}  // namespace kestrane
