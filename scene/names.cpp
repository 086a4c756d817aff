/*
 * Keeps what each declared name means while macro calls nest. A read goes through Locate to the
 * innermost local still defined, the caller's binding behind a by-name parameter, or the global
 * one. A declaration picks its binding, gives the old value's slot back through Release, then
 * fills the binding in; matrices and reasons sit in shared pools addressed by slot. Entries are
 * never erased from the map, whose elements keep their addresses as it grows, so plain pointers to
 * them stay valid. A call with by-name arguments runs ReferenceTo, EnterCall, BindByName and, at
 * its end, LeaveCall.
 */
#include "scene/names.h"

#include <utility>

#include "scene/functions.h"
#include "scene/named_transforms.h"
#include "scene/vocabulary.h"

namespace kestrane::scene {

Names::Reference Names::Locate(Entry& e) {
    if (e.locals != nullptr) {
        for (std::size_t k = e.locals->size(); k-- > 0;) {
            const Binding& b = (*e.locals)[k];
            if (b.undefined) continue;
            // One hop is enough: ReferenceTo has already run Locate on the caller's name, so the
            // stored target is a value's own binding and not another by-name parameter.
            if (b.target != nullptr) return {b.target, b.targetLocal};
            return {&e, static_cast<int>(k)};
        }
    }
    return {&e, -1};
}

Names::Binding& Names::At(Reference r) {
    Entry& e = *static_cast<Entry*>(r.entry);
    return r.local < 0 ? e.global : (*e.locals)[static_cast<std::size_t>(r.local)];
}

Names::Binding* Names::Resolve(Entry& e, bool forWrite) {
    Binding& b = At(Locate(e));
    return !b.undefined || forWrite ? &b : nullptr;
}

const NameValue* Names::FindDeclared(std::string_view name) const {
    const auto found = names_.find(name);
    if (found == names_.end()) return nullptr;
    Entry& e = const_cast<Entry&>(found->second);
    if (e.locals == nullptr || e.locals->empty()) return e.global.undefined ? nullptr : &e.global.value;
    const Binding* b = const_cast<Names*>(this)->Resolve(e, false);
    return b == nullptr ? nullptr : &b->value;
}

std::vector<Names::Binding>& Names::Locals(Entry& e) {
    if (e.locals == nullptr) e.locals = std::make_unique<std::vector<Binding>>();
    return *e.locals;
}

Names::Entry& Names::EntryOf(std::string_view name) {
    auto found = names_.find(name);
    if (found == names_.end()) found = names_.emplace(std::string(name), Entry{}).first;
    return found->second;
}

Names::Binding& Names::Target(std::string_view name, Scope scope) {
    Entry& e = EntryOf(name);
    if (scope == Scope::kLocal && depth_ > 0) {
        std::vector<Binding>& locals = Locals(e);
        if (locals.empty() || locals.back().depth != depth_) {
            locals.emplace_back();
            locals.back().depth = depth_;
            bound_.push_back(&e);
        }
        Binding& b = locals.back();
        // A #local over a parameter passed by name cuts the link, so that the write lands in this
        // call and not in the caller's name.
        b.target = nullptr;
        return b;
    }
    return *Resolve(e, true);
}

void Names::Release(Binding& b) {
    if (b.undefined) return;
    if (b.value.kind == Declared::Transform) freeMatrices_.push_back(b.value.slot);
    if (b.value.kind == Declared::Unreadable) freeReasons_.push_back(b.value.slot);
    // With the kind back at Float, a second Release finds no slot to free; otherwise one slot
    // could be handed to two names.
    b.value.kind = Declared::Float;
}

std::uint32_t Names::MatrixSlot(const Matrix& m) {
    if (freeMatrices_.empty()) {
        matrices_.push_back(m);
        return static_cast<std::uint32_t>(matrices_.size() - 1);
    }
    const std::uint32_t slot = freeMatrices_.back();
    freeMatrices_.pop_back();
    matrices_[slot] = m;
    return slot;
}

std::uint32_t Names::ReasonSlot(std::string_view reason) {
    if (freeReasons_.empty()) {
        reasons_.emplace_back(reason);
        return static_cast<std::uint32_t>(reasons_.size() - 1);
    }
    const std::uint32_t slot = freeReasons_.back();
    freeReasons_.pop_back();
    reasons_[slot].assign(reason);
    return slot;
}

void Names::DeclareValue(std::string_view name, const Value& value, Scope scope) {
    Binding& b = Target(name, scope);
    Release(b);
    b.undefined = false;
    b.value.kind = value.vector() ? Declared::Vector : Declared::Float;
    b.value.transform = false;
    b.value.value = value;
}

// A transform redeclared keeps its slot, so that a chain of redeclarations takes no more room.
void Names::DeclareTransform(std::string_view name, const Matrix& m, Scope scope) {
    Binding& b = Target(name, scope);
    if (!b.undefined && b.value.kind == Declared::Transform) {
        matrices_[b.value.slot] = m;
        return;
    }
    Release(b);
    b.undefined = false;
    b.value.kind = Declared::Transform;
    b.value.transform = false;
    b.value.slot = MatrixSlot(m);
}

// An unreadable name redeclared keeps its slot, so that a loop's redeclarations take no more room,
// and a reason is cut short, so that one name's reason quoting another's cannot grow pass by
// pass.
void Names::DeclareUnreadable(std::string_view name, std::string_view whole, bool transform, Scope scope) {
    constexpr std::size_t kLongestReason = 400;
    std::string cut;
    std::string_view reason = whole;
    if (whole.size() > kLongestReason) {
        // whole[end] is the first byte left out. With a two-byte character at bytes 399 and 400,
        // byte 400 is a continuation, so end backs up to 399 and the character is dropped whole.
        std::size_t end = kLongestReason;
        while (end > 0 && (static_cast<unsigned char>(whole[end]) & 0xC0) == 0x80) --end;  // a whole character
        cut = std::string(whole.substr(0, end)) + "…";
        reason = cut;
    }
    Binding& b = Target(name, scope);
    if (!b.undefined && b.value.kind == Declared::Unreadable) {
        reasons_[b.value.slot].assign(reason);
    } else {
        Release(b);
        b.undefined = false;
        b.value.kind = Declared::Unreadable;
        b.value.slot = ReasonSlot(reason);
    }
    b.value.transform = transform;
}

void Names::DeclareMacro(std::string_view name, std::uint32_t macro) {
    // Bound globally even inside a call, which is why ForgetMacros looks at globals alone.
    Binding& b = EntryOf(name).global;
    Release(b);
    b.undefined = false;
    b.value.kind = Declared::Macro;
    b.value.transform = false;
    b.value.slot = macro;
    anyMacro_ = true;
}

void Names::Undefine(std::string_view name) {
    const auto found = names_.find(name);
    if (found == names_.end()) return;
    Binding* b = Resolve(found->second, false);
    if (b == nullptr) return;
    Release(*b);
    // The innermost value goes, so that the next shows; one a parameter stands for stays in
    // its place, undefined.
    std::vector<Binding>* locals = found->second.locals.get();
    // targetLocal is an index into this vector, so popping a binding that a parameter stands for
    // would leave that index pointing at nothing or at a later binding. When the name is itself
    // such a parameter, b is the caller's binding and is only marked.
    if (locals != nullptr && !locals->empty() && b == &locals->back() && !b->aliased) {
        locals->pop_back();
    } else {
        b->undefined = true;
    }
}

void Names::ForgetMacros() {
    if (!anyMacro_) return;
    for (auto& entry : names_) {
        Binding& b = entry.second.global;
        if (!b.undefined && b.value.kind == Declared::Macro) b.undefined = true;
    }
    anyMacro_ = false;
}

void Names::EnterCall() {
    ++depth_;
    callBound_.push_back(bound_.size());
}

void Names::LeaveCall() {
    // With 5 entries in bound_ and a mark of 3, k runs 4, 3. A name can appear twice, when #undef
    // removed a local and the call bound it again: the first visit pops it, and the depth test
    // lets the second pass by.
    for (std::size_t k = bound_.size(); k-- > callBound_.back();) {
        std::vector<Binding>& locals = *bound_[k]->locals;
        // One that #undef removed is gone already.
        if (locals.empty() || locals.back().depth != depth_) continue;
        Release(locals.back());
        locals.pop_back();
    }
    bound_.resize(callBound_.back());
    callBound_.pop_back();
    // Last, because the loop above compares against the depth of the call being left.
    --depth_;
}

Names::Reference Names::ReferenceTo(std::string_view name) {
    const Reference r = Locate(EntryOf(name));
    // A name not yet declared has an entry by now too, so a macro that declares its parameter R,
    // called with N, gives the global N its value.
    At(r).aliased = true;
    return r;
}

void Names::BindByName(std::string_view parameter, Reference argument) {
    Entry& e = EntryOf(parameter);
    std::vector<Binding>& locals = Locals(e);
    locals.emplace_back();
    Binding& b = locals.back();
    b.depth = depth_;
    b.undefined = false;
    b.target = static_cast<Entry*>(argument.entry);
    // An index and not an address, since the emplace_back above may move the argument's own vector
    // when parameter and argument share a name.
    b.targetLocal = argument.local;
    bound_.push_back(&e);
}

// The first match decides the phrase; a built-in value that may be declared still goes through the
// later tests.
const char* ReservedMeaning(std::string_view word) {
    if (IsStatementWord(word)) return "a statement's keyword";
    if (const std::optional<BuiltIn> b = FindBuiltIn(word); b && !IsDeclarable(*b)) return "a built-in value";
    if (FindFunction(word) != nullptr) return "a function";
    if (FindNamedTransform(word) != nullptr) return "a named transformation";
    return nullptr;
}

std::string NameText(std::string_view name) {
    constexpr std::size_t kLongest = 32;
    if (name.size() <= kLongest) return std::string(name);
    // A name of 33 bytes comes out as its first 32 and three dots.
    return std::string(name.substr(0, kLongest)) + "...";
}

}  // namespace kestrane::scene
