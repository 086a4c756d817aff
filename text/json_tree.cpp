/*
 * Checks a JSON text to its end and records its values in text order, linked by index into a tree.
 * ParseJson pads the text and lets the parser pull it through TrackingIterator, which notes the
 * place of each character it hands over. The parser calls TreeBuilder after each token, and the
 * callbacks work back from that place to where the value starts. A stack of open arrays and
 * objects tells Add which parent a new value belongs to. A callback that returns false ends the
 * parse; ParseJson then reports the noted offset and message and hands out no values.
 */
#include "text/json_tree.h"

#include <iterator>
#include <nlohmann/json.hpp>

namespace kestrane {

namespace {

constexpr std::size_t kMaxJsonNesting = 64;

// The parser reads through this iterator, which tells where it last read: a value's
// callback comes right after its token, so that its place in the text is known.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    // Points to a variable outside the iterator, because the parser works on copies of it and all
    // of them must report to the same place.
    const char** lastRead = nullptr;

    reference operator*() const {
        *lastRead = at;
        return *at;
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

// Number() walks back over these characters; a bracket, comma, colon or blank before the number
// stops it.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

class TreeBuilder {
  public:
    using json = nlohmann::json;

    TreeBuilder(std::string_view text, const char* const* lastRead) : text_(text), lastRead_(lastRead) {}

    std::vector<JsonValue> values;
    std::optional<std::size_t> errorOffset;
    std::string errorMessage;

    // The last letter was read last: in "[null]" that is offset 4, so the value starts at 4 - 3 =
    // 1.
    bool null() { return Add(JsonValue::Kind::Other, Here() - 3); }
    bool boolean(bool value) { return Add(JsonValue::Kind::Other, Here() - (value ? 3 : 4)); }
    bool number_integer(json::number_integer_t) { return Number(); }
    bool number_unsigned(json::number_unsigned_t) { return Number(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Number(); }
    bool string(json::string_t&) { return Add(JsonValue::Kind::Other, StringStart()); }
    bool binary(json::binary_t&) { return Add(JsonValue::Kind::Other, Here()); }
    bool start_object(std::size_t) { return Open(JsonValue::Kind::Object); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(JsonValue::Kind::Array); }
    bool end_array() { return Close(); }
    // Held until the next Add, which gives it to the member's value. A repeated name is not
    // refused here: both values are added, and JsonText::Find returns the first.
    bool key(json::string_t& name) {
        key_ = name;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // A number beyond the double range: named as the other readers name it.
        if (error.id == 406 && !Number()) return false;
        // The parser counts the characters read, so the last of them is at one less.
        errorOffset = position > 0 ? position - 1 : 0;
        errorMessage = Explanation(error.what());
        return false;
    }

  private:
    std::size_t Here() const { return static_cast<std::size_t>(*lastRead_ - text_.data()); }

    // In "[7,8]" the array is value 0, and 7 and 8 are 1 and 2: the array gets firstChild 1,
    // lastChild 2 and children 2, and value 1 gets next 2. The links are set before push_back,
    // which may move the list and leave `parent` dangling.
    bool Add(JsonValue::Kind kind, std::size_t offset) {
        JsonValue value;
        value.kind = kind;
        value.offset = offset;
        value.key = std::move(key_);
        // A moved-from string has no certain content; array elements must get an empty key.
        key_.clear();
        const std::size_t index = values.size();
        if (!open_.empty()) {
            JsonValue& parent = values[open_.back()];
            if (parent.lastChild == kNone)
                parent.firstChild = index;
            else
                values[parent.lastChild].next = index;
            parent.lastChild = index;
            ++parent.children;
        }
        values.push_back(std::move(value));
        return true;
    }

    bool Open(JsonValue::Kind kind) {
        // No form nests deeper than a document's nodes' arrays: deeper text is refused
        // before it costs memory.
        if (open_.size() >= kMaxJsonNesting) {
            errorOffset = Here();
            errorMessage = "the JSON nests deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects";
            return false;
        }
        Add(kind, Here());
        open_.push_back(values.size() - 1);
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    // The opening quote of the string whose closing quote was read last.
    std::size_t StringStart() const {
        // A quote after an odd number of backslashes is escaped and belongs to the string. In
        // "a\"b" the walk starts at 5, passes the quote at 3 (one backslash) and stops at 0.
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
        // In "[12.5]" the bracket at 5 was read last, so start goes back to 1 and the four
        // characters from there are read.
        const std::size_t end = Here();
        std::size_t start = end;
        while (start > 0 && IsNumberChar(text_[start - 1])) --start;
        std::string reason;
        const auto number = ReadNumberText(text_.substr(start, end - start), reason);
        if (!number) {
            errorOffset = start;
            errorMessage = reason;
            return false;
        }
        Add(JsonValue::Kind::Number, start);
        values.back().number = *number;
        return true;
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

    std::string_view text_;
    const char* const* lastRead_;
    // Indexes into values, outermost first; pointers would not survive its growth.
    std::vector<std::size_t> open_;
    std::string key_;
};

bool StartsAsKey(std::string_view text) {
    FormScanner s(text);
    return s.Sees('"');
}

}  // namespace

JsonText ParseJson(std::string_view text) {
    JsonText json;
    json.original = text;
    const bool members = StartsAsKey(text);
    std::string padded;
    padded.reserve(text.size() + 3);
    if (members) padded += '{';
    padded += text;
    if (members) padded += '}';
    padded += ' ';
    // With "a":1 the parser sees {"a":1} and a blank: the number is at 5 there and, less the
    // shift, at 4 in the user's text.
    json.shift = members ? 1 : 0;
    // Set after the padding is done, since appending could move the characters that this and the
    // iterators point to.
    const char* lastRead = padded.data();
    TreeBuilder builder(padded, &lastRead);
    TrackingIterator first{padded.data(), &lastRead}, last{padded.data() + padded.size(), &lastRead};
    const bool parsed = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true);
    if (!parsed || builder.errorOffset) {
        json.error = json.ErrorAtOffset(builder.errorOffset.value_or(0),
                                        builder.errorMessage.empty() ? "the JSON does not read" : builder.errorMessage);
        return json;
    }
    json.values = std::move(builder.values);
    return json;
}

}  // namespace kestrane
