#pragma once

// A JSON text read with nlohmann's parser (Debian's nlohmann-json3-dev) into a flat list of
// values, each with its place in the text. The parser's SAX interface builds no document of
// its own and parses without recursion, and every number is taken again from the text as
// written and read with std::from_chars: the parser's own number text follows the locale's
// decimal point.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/form_scanner.h"

namespace kestrane {

// No value: no child, no next sibling, no key found.
inline constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One JSON value, in a flat list: no nesting of C++ objects, so that no depth of the text
// can exhaust the stack when the tree is built or dropped.
struct JsonValue {
    enum class Kind { Object, Array, Number, Other } kind = Kind::Other;
    double number = 0;
    std::size_t offset = 0;  // in the text read
    std::string key;         // the key it stands under in its object
    std::size_t firstChild = kNone, lastChild = kNone, next = kNone;
    std::size_t children = 0;
};

// A JSON text parsed into values, with offsets into the text as the user wrote it.
struct JsonText {
    std::vector<JsonValue> values;  // values[0] is the whole text's value
    std::optional<TextError> error;
    std::string_view original;
    std::size_t shift = 0;  // bytes put before the original text

    TextError ErrorAtValue(std::size_t index, std::string message) const {
        return ErrorAtOffset(values[index].offset, std::move(message));
    }
    TextError ErrorAtOffset(std::size_t offset, std::string message) const {
        return ErrorAt(original, offset >= shift ? offset - shift : 0, std::move(message));
    }
    std::size_t Find(std::size_t object, std::string_view key) const {
        if (values[object].kind != JsonValue::Kind::Object) return kNone;
        for (std::size_t child = values[object].firstChild; child != kNone; child = values[child].next)
            if (values[child].key == key) return child;
        return kNone;
    }
};

// The JSON of a form's text; a text that starts with a key (`"matrix": […]`, as the forms
// write a node's members) is read as the object those members belong to.
JsonText ParseJson(std::string_view text);

}  // namespace kestrane
