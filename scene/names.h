#pragma once

// The names a text declares, and the words it may not declare.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/state.h"
#include "scene/values.h"

namespace kestrane::scene {

enum class Declared : std::uint8_t { Float, Vector, Transform, Unreadable };

struct NameValue {
    Declared kind = Declared::Float;
    Value value;             // of a float or vector
    std::uint32_t slot = 0;  // of a transform's matrix, or of an unreadable name's reason
};

class Names {
  public:
    // The name's value, or null when it is not declared.
    const NameValue* Find(std::string_view name) const { return names_.empty() ? nullptr : FindDeclared(name); }
    const Matrix& MatrixOf(const NameValue& n) const { return matrices_[n.slot]; }
    const std::string& ReasonOf(const NameValue& n) const { return reasons_[n.slot]; }

    // Each replaces what the name held from then on.
    void DeclareValue(std::string_view name, const Value& value);
    void DeclareTransform(std::string_view name, const Matrix& m);
    void DeclareUnreadable(std::string_view name, std::string reason);

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    NameValue& Entry(std::string_view name);
    const NameValue* FindDeclared(std::string_view name) const;

    std::unordered_map<std::string, NameValue, Hash, std::equal_to<>> names_;
    std::vector<Matrix> matrices_;
    std::vector<std::string> reasons_;
};

// What a word already means, so that it cannot be declared: null when it is free.
const char* ReservedMeaning(std::string_view word);

// A name as written in a message: itself, cut short when long.
std::string NameText(std::string_view name);

}  // namespace kestrane::scene
