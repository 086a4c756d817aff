#include "scene/names.h"

#include <utility>

#include "scene/functions.h"
#include "scene/named_transforms.h"
#include "scene/vocabulary.h"

namespace kestrane::scene {

const NameValue* Names::FindDeclared(std::string_view name) const {
    const auto found = names_.find(name);
    return found == names_.end() ? nullptr : &found->second;
}

NameValue& Names::Entry(std::string_view name) {
    auto found = names_.find(name);
    if (found == names_.end()) found = names_.emplace(std::string(name), NameValue{}).first;
    return found->second;
}

void Names::DeclareValue(std::string_view name, const Value& value) {
    NameValue& n = Entry(name);
    n.kind = value.vector() ? Declared::Vector : Declared::Float;
    n.value = value;
}

// A transform redeclared keeps its slot, so that a chain of redeclarations takes no more room.
void Names::DeclareTransform(std::string_view name, const Matrix& m) {
    NameValue& n = Entry(name);
    if (n.kind != Declared::Transform) {
        n.slot = static_cast<std::uint32_t>(matrices_.size());
        matrices_.push_back(m);
    } else {
        matrices_[n.slot] = m;
    }
    n.kind = Declared::Transform;
}

void Names::DeclareUnreadable(std::string_view name, std::string reason) {
    NameValue& n = Entry(name);
    n.kind = Declared::Unreadable;
    n.slot = static_cast<std::uint32_t>(reasons_.size());
    reasons_.push_back(std::move(reason));
}

const char* ReservedMeaning(std::string_view word) {
    if (IsStatementWord(word)) return "a statement's keyword";
    if (FindBuiltIn(word)) return "a built-in value";
    if (FindFunction(word) != nullptr) return "a function";
    if (FindNamedTransform(word) != nullptr) return "a named transformation";
    return nullptr;
}

std::string NameText(std::string_view name) {
    constexpr std::size_t kLongest = 32;
    if (name.size() <= kLongest) return std::string(name);
    return std::string(name.substr(0, kLongest)) + "...";
}

}  // namespace kestrane::scene
