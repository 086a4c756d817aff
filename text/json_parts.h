#pragma once

// The parts of a JSON text that a form reads, and nothing else. The whole text is parsed with
// nlohmann's SAX parser (Debian's nlohmann-json3-dev), which builds no document of its own and
// parses without recursion, so its syntax is checked to the end; but only the members a form
// names are kept, each array of them with its first sixteen elements. Everything else is
// stepped over in memory that does not grow with it: a text of any size costs its own bytes
// and a few kilobytes, besides the one token the parser holds while it reads it (a string of
// 40 MB costs about 100 MB while it is read). Every number is taken again from the text as written and read with
// std::from_chars: the parser's own number text follows the locale's decimal point.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text_error.h"

namespace kestrane {

enum class JsonKind { Missing, Object, Array, Number, Other };

// One value: what it is and where it starts in the text as the user wrote it.
struct JsonElement {
    JsonKind kind = JsonKind::Missing;
    double number = 0;  // a Number's value
    std::size_t offset = 0;
};

// A value a form reads: an array's first elements are kept with it.
inline constexpr std::size_t kKeptElements = 16;
struct JsonPart : JsonElement {
    std::size_t children = 0;  // an array's elements, an object's members
    std::array<JsonElement, kKeptElements> elements{};

    bool present() const { return kind != JsonKind::Missing; }
};

// The members of one object that a form reads, in the order of the names asked for.
inline constexpr std::size_t kMostMembers = 5;
struct JsonMembers {
    std::size_t offset = 0;  // of the object
    std::array<JsonPart, kMostMembers> parts{};
};

// What a form asks of its text: the members of the top-level object; the members of the
// object under one of them (three.js's "object"); the members of each object in the array
// under one of them (glTF's "nodes"), of which only the first whose members are present is
// kept. A member named twice in one of these objects is refused, at its second key, when
// `refuseDuplicates` says so; else the first counts.
struct JsonPlan {
    std::span<const std::string_view> members;
    std::string_view within;  // "" for none
    std::string_view each;    // "" for none
    std::span<const std::string_view> inner;
    bool refuseDuplicates = true;
};

struct JsonParts {
    std::optional<TextError> error;
    std::string_view original;
    std::size_t shift = 0;  // bytes put before the original text

    JsonPart root;       // the whole text's value; an array's first elements too
    JsonMembers top;     // root's members, when it is an object, as plan.members names them
    JsonMembers within;  // plan.within's members, when it is an object, as plan.inner names them
    // plan.each's elements that are objects with a member plan.inner names, and the first of them.
    std::size_t objectsWithParts = 0;
    JsonMembers first;

    // The offset of a value in the text as the user wrote it.
    std::size_t Original(std::size_t offset) const { return offset >= shift ? offset - shift : 0; }
    TextError ErrorAt(std::size_t offset, std::string message) const;
};

// The parts `plan` asks for. A text that starts with a key (`"matrix": […]`, as the forms
// write a node's members) is read as the object those members belong to.
JsonParts ReadJsonParts(std::string_view text, const JsonPlan& plan);

}  // namespace kestrane
