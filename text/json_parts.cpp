#include "text/json_parts.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "text/form_scanner.h"

namespace kestrane {

namespace {

constexpr std::size_t kMaxJsonNesting = 64;

constexpr const char* kUnexpectedNul = "the JSON does not read: unexpected U+0000";

// The text as the parser reads it, made up as it is read rather than copied: the original,
// between braces when it starts with a key, then a blank, so that a number at the very end
// is followed by a byte read after it.
class PaddedText {
  public:
    PaddedText(std::string_view text, bool members) : text_(text), shift_(members ? 1 : 0) {}

    char operator[](std::size_t at) const {
        const std::size_t inner = at - shift_;  // wraps round below the shift
        if (inner < text_.size()) return text_[inner];
        if (at < shift_) return '{';
        return shift_ > 0 && inner == text_.size() ? '}' : ' ';
    }
    std::size_t size() const { return text_.size() + 2 * shift_ + 1; }
    // Bytes start to end, all of them the original's (as a number's are).
    std::string_view Original(std::size_t start, std::size_t end) const {
        return text_.substr(start - shift_, end - start);
    }
    std::size_t shift() const { return shift_; }

  private:
    std::string_view text_;
    std::size_t shift_;
};

// The parser reads through this iterator, which tells where it last read: a value's
// callback comes right after its token, so that its place in the text is known.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    const PaddedText* text = nullptr;
    std::size_t at = 0;
    std::size_t* lastRead = nullptr;

    char operator*() const {
        *lastRead = at;
        return (*text)[at];
    }
    TrackingIterator& operator++() {
        ++at;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at == other.at; }
    bool operator!=(const TrackingIterator& other) const { return at != other.at; }
};

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// What an open array or object is to the plan.
enum class Role {
    Skipped,  // nothing in it is kept
    Kept,     // an array a form reads: its elements are counted, the first of them kept
    Top,      // the top-level object: plan.members are kept
    Within,   // the object under plan.within: plan.inner are kept
    Each,     // the array under plan.each: each object in it has plan.inner kept
    Inner,    // one such object
};

class PartsCollector {
  public:
    using json = nlohmann::json;

    PartsCollector(const PaddedText& text, const std::size_t& lastRead, const JsonPlan& plan, JsonParts& parts)
        : text_(text), lastRead_(lastRead), plan_(plan), parts_(parts) {
        open_.reserve(kMaxJsonNesting);
    }

    std::optional<std::size_t> errorOffset;
    std::string errorMessage;

    bool null() { return Add(JsonKind::Other, Here() - 3); }
    bool boolean(bool value) { return Add(JsonKind::Other, Here() - (value ? 3 : 4)); }
    bool number_integer(json::number_integer_t) { return Number(); }
    bool number_unsigned(json::number_unsigned_t) { return Number(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Number(); }
    // A string's start is looked for only when it is kept: the look goes back over it.
    bool string(json::string_t&) { return Add(JsonKind::Other, Keeps() ? StringStart() : 0); }
    bool binary(json::binary_t&) { return Add(JsonKind::Other, Here()); }
    bool start_object(std::size_t) { return Open(JsonKind::Object); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(JsonKind::Array); }
    bool end_array() { return Close(); }

    bool key(json::string_t& name) {
        key_ = -1;
        const std::span<const std::string_view> names = NamesOf(open_.back().role);
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) key_ = static_cast<int>(k);
        if (key_ < 0 || !MembersOf(open_.back().role).parts[key_].present()) return true;
        if (!plan_.refuseDuplicates) {
            key_ = -1;  // the first counts
            return true;
        }
        // A member named twice is refused: JSON.parse takes the last, other readers the first.
        errorOffset = StringStart();
        errorMessage = "a second \"" + name + "\" in the same object; tools disagree on which one counts";
        return false;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // A number beyond the double range: named as the other readers name it.
        if (error.id == 406 && !Number()) return false;
        errorOffset = position > 0 ? position - 1 : 0;
        // The parser takes a NUL for the end of its input.
        errorMessage =
            *errorOffset < text_.size() && text_[*errorOffset] == '\0' ? kUnexpectedNul : Explanation(error.what());
        return false;
    }

  private:
    struct OpenValue {
        Role role;
        JsonPart* part;  // for Kept and Each: the part whose elements are counted
    };

    std::size_t Here() const { return lastRead_; }

    std::span<const std::string_view> NamesOf(Role role) const {
        if (role == Role::Top) return plan_.members;
        if (role == Role::Within || role == Role::Inner) return plan_.inner;
        return {};
    }
    JsonMembers& MembersOf(Role role) {
        return role == Role::Top ? parts_.top : role == Role::Within ? parts_.within : node_;
    }

    // Whether the value that comes next is kept anywhere.
    bool Keeps() const {
        if (open_.empty()) return true;
        const OpenValue& parent = open_.back();
        if (parent.role == Role::Kept) return parent.part->children < kKeptElements;
        return key_ >= 0;
    }

    // Places a value that starts at `offset` in the open array or object, and opens it
    // when it is an array or an object.
    bool Add(JsonKind kind, std::size_t offset, double number = 0) {
        const JsonElement value{kind, number, offset};
        Role role = Role::Skipped;
        JsonPart* part = nullptr;
        if (open_.empty()) {
            static_cast<JsonElement&>(parts_.root) = value;
            part = &parts_.root;
            role = kind == JsonKind::Object ? Role::Top : Role::Kept;
            parts_.top.offset = offset;
        } else {
            const OpenValue& parent = open_.back();
            switch (parent.role) {
                case Role::Skipped:
                    break;
                case Role::Kept:
                    if (parent.part->children < kKeptElements) parent.part->elements[parent.part->children] = value;
                    ++parent.part->children;
                    break;
                case Role::Each:
                    ++parent.part->children;
                    if (kind == JsonKind::Object) {
                        node_ = JsonMembers{};
                        node_.offset = offset;
                        role = Role::Inner;
                    }
                    break;
                case Role::Top:
                case Role::Within:
                case Role::Inner: {
                    if (key_ < 0) break;
                    const std::string_view name = NamesOf(parent.role)[key_];
                    part = &MembersOf(parent.role).parts[key_];
                    *part = JsonPart{};
                    static_cast<JsonElement&>(*part) = value;
                    role = Role::Kept;
                    if (parent.role == Role::Top && name == plan_.within && kind == JsonKind::Object) {
                        parts_.within.offset = offset;
                        role = Role::Within;
                    } else if (parent.role == Role::Top && name == plan_.each && kind == JsonKind::Array) {
                        role = Role::Each;
                    }
                    break;
                }
            }
        }
        key_ = -1;
        if (kind == JsonKind::Object || kind == JsonKind::Array) {
            if (kind == JsonKind::Object && role == Role::Kept) role = Role::Skipped;
            open_.push_back({role, part});
        }
        return true;
    }

    bool Open(JsonKind kind) {
        // No form nests deeper than a document's nodes' arrays: deeper text is refused
        // before it costs memory.
        if (open_.size() >= kMaxJsonNesting) {
            errorOffset = Here();
            errorMessage = "the JSON nests deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects";
            return false;
        }
        return Add(kind, Here());
    }

    bool Close() {
        if (open_.back().role == Role::Inner) {
            bool any = false;
            for (const JsonPart& part : node_.parts) any |= part.present();
            if (any && parts_.objectsWithParts++ == 0) parts_.first = node_;
        }
        open_.pop_back();
        return true;
    }

    // The opening quote of the string whose closing quote was read last.
    std::size_t StringStart() const {
        std::size_t at = Here();
        while (at > 0) {
            --at;
            if (text_[at] != '"') continue;
            std::size_t backslashes = 0;
            while (at > backslashes && text_[at - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) break;
        }
        return at;
    }

    // The number's token ends just before the character read after it (the text always
    // ends in a blank, so there is one); it is taken from the text, not from the parser.
    bool Number() {
        const std::size_t end = Here();
        std::size_t start = end;
        while (start > 0 && IsNumberChar(text_[start - 1])) --start;
        std::string reason;
        const auto number = ReadNumberText(text_.Original(start, end), reason);
        if (!number) {
            errorOffset = start;
            errorMessage = reason;
            return false;
        }
        return Add(JsonKind::Number, start, *number);
    }

    // "… syntax error while parsing array - unexpected ','; expected ']'" without the
    // library's prefix and its quotation of the text read.
    static std::string Explanation(std::string_view what) {
        std::string_view tail = what;
        const std::size_t parsing = tail.find("while parsing ");
        if (parsing != std::string_view::npos) {
            tail.remove_prefix(parsing + 14);
        } else if (const std::size_t colon = tail.find(": "); colon != std::string_view::npos) {
            tail.remove_prefix(colon + 2);
        }
        std::string text(tail);
        const std::size_t lastRead = text.find("; last read: ");
        if (lastRead != std::string::npos) {
            const std::size_t expected = text.find("; expected", lastRead);
            text.erase(lastRead, expected == std::string::npos ? std::string::npos : expected - lastRead);
        }
        return "the JSON does not read: " + text;
    }

    const PaddedText& text_;
    const std::size_t& lastRead_;
    const JsonPlan& plan_;
    JsonParts& parts_;
    std::vector<OpenValue> open_;
    int key_ = -1;      // the plan's name for the member whose key was read last, or -1
    JsonMembers node_;  // the object of plan.each being read
};

bool StartsAsKey(std::string_view text) {
    FormScanner s(text);
    return s.Sees('"');
}

}  // namespace

TextError JsonParts::ErrorAt(std::size_t offset, std::string message) const {
    return kestrane::ErrorAt(original, Original(offset), std::move(message));
}

JsonParts ReadJsonParts(std::string_view text, const JsonPlan& plan) {
    JsonParts parts;
    parts.original = text;
    const PaddedText padded(text, StartsAsKey(text));
    parts.shift = padded.shift();
    std::size_t lastRead = 0;
    PartsCollector collector(padded, lastRead, plan, parts);
    TrackingIterator first{&padded, 0, &lastRead}, last{&padded, padded.size(), &lastRead};
    const bool parsed = nlohmann::json::sax_parse(first, last, &collector, nlohmann::json::input_format_t::json, true);
    // The parser ends its input at a NUL, as if nothing came after it.
    if (parsed && !collector.errorOffset && lastRead + 1 < padded.size()) {
        collector.errorOffset = lastRead;
        collector.errorMessage = kUnexpectedNul;
    }
    if (!parsed || collector.errorOffset)
        parts.error = parts.ErrorAt(collector.errorOffset.value_or(0),
                                    collector.errorMessage.empty() ? "the JSON does not read" : collector.errorMessage);
    return parts;
}

}  // namespace kestrane
