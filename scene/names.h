#pragma once

// The names a text declares, in the scopes of the macro calls that declare them, and the
// words it may not declare.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/state.h"
#include "scene/values.h"

namespace kestrane::scene {

enum class Declared : std::uint8_t { Float, Vector, Transform, Unreadable, Macro };

struct NameValue {
    Declared kind = Declared::Float;
    // An unreadable name that was declared as a transform: a scan still takes it for a
    // statement, so that each use is listed with the reason.
    bool transform = false;
    std::uint32_t slot = 0;  // of a transform's matrix, an unreadable name's reason, a macro
    Value value;             // of a float or vector
};

// Each name has a global value and one in each macro call that binds it (a parameter or a
// #local). A use sees the innermost, so a macro sees the names its callers bind; a
// parameter passed by name stands for the caller's name itself.
class Names {
  public:
    // The name's value, through a parameter passed by name; null when it has none.
    const NameValue* Find(std::string_view name) const { return names_.empty() ? nullptr : FindDeclared(name); }
    const Matrix& MatrixOf(const NameValue& n) const { return matrices_[n.slot]; }
    const std::string& ReasonOf(const NameValue& n) const { return reasons_[n.slot]; }

    // Where a declaration puts its value: kVisible changes the value a use would see (a
    // macro's parameter or local, or the caller's name a parameter stands for) and makes a
    // global one where there is none, as #declare does; kLocal binds it in the innermost
    // macro call, as #local does there (outside any call it is kVisible).
    enum class Scope { kVisible, kLocal };
    // Each replaces what the name held from then on, reusing its room; a reason longer
    // than 400 bytes is cut short.
    void DeclareValue(std::string_view name, const Value& value, Scope scope = Scope::kVisible);
    void DeclareTransform(std::string_view name, const Matrix& m, Scope scope = Scope::kVisible);
    void DeclareUnreadable(std::string_view name, std::string_view reason, bool transform = false,
                           Scope scope = Scope::kVisible);
    void DeclareMacro(std::string_view name, std::uint32_t macro);
    // #undef: the value a use would see is removed, and an outer one shows again.
    void Undefine(std::string_view name);
    // Removes every macro, whose bodies belong to one reading.
    void ForgetMacros();

    // A macro call's scope, entered before its parameters are bound and left after it.
    void EnterCall();
    void LeaveCall();
    // The value a name stands for where it is used now (a parameter passed by name, the
    // caller's value it stands for), to bind a parameter to by name once the call is entered.
    struct Reference {
        void* entry;
        int local;  // in the name's locals, or -1 for its global value
    };
    Reference ReferenceTo(std::string_view name);
    // Binds `parameter` in the innermost call to what `argument` stands for.
    void BindByName(std::string_view parameter, Reference argument);

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Entry;
    // A value of a name in one scope. `undefined` marks a scope without it (a global never
    // declared, or one #undef removed); a parameter passed by name stands for `target`'s
    // value `targetLocal` (-1: the global), which `aliased` keeps in place.
    struct Binding {
        NameValue value;
        int depth = 0;  // 0 is the global scope
        bool undefined = true;
        bool aliased = false;
        Entry* target = nullptr;
        int targetLocal = -1;
    };
    struct Entry {
        Binding global;
        std::unique_ptr<std::vector<Binding>> locals;  // innermost last, once any is bound
    };

    const NameValue* FindDeclared(std::string_view name) const;
    Entry& EntryOf(std::string_view name);
    std::vector<Binding>& Locals(Entry& e);
    // The binding a use sees: the innermost defined one, or what a parameter passed by name
    // stands for; else the global one.
    static Reference Locate(Entry& e);
    static Binding& At(Reference r);
    // Locate's binding; null when it holds no value, unless it is to be written.
    static Binding* Resolve(Entry& e, bool forWrite);
    // The binding a declaration in `scope` writes.
    Binding& Target(std::string_view name, Scope scope);
    void Release(Binding& b);
    std::uint32_t MatrixSlot(const Matrix& m);
    std::uint32_t ReasonSlot(std::string_view reason);

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> names_;
    std::vector<Matrix> matrices_;
    std::vector<std::string> reasons_;
    std::vector<std::uint32_t> freeMatrices_, freeReasons_;  // slots of values replaced
    int depth_ = 0;
    std::vector<Entry*> bound_;           // each local binding's name, innermost call last
    std::vector<std::size_t> callBound_;  // bound_'s size as each call began
    bool anyMacro_ = false;
};

// What a word already means, so that it cannot be declared: null when it is free.
const char* ReservedMeaning(std::string_view word);

// A name as written in a message: itself, cut short when long.
std::string NameText(std::string_view name);

}  // namespace kestrane::scene
