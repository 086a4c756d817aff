// The JSON forms, three.js's and glTF's, read with nlohmann's parser (Debian's
// nlohmann-json3-dev). Its SAX interface builds no document of its own and parses without
// recursion, and every number is taken again from the text as written and read with
// std::from_chars: the parser's own number text follows the locale's decimal point.

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/composition.h"
#include "text/form_readers.h"
#include "text/gltf_trs.h"

namespace kestrane {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kMaxJsonNesting = 64;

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

// The parser reads through this iterator, which tells where it last read: a value's
// callback comes right after its token, so that its place in the text is known.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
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

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

class TreeBuilder {
  public:
    using json = nlohmann::json;

    TreeBuilder(std::string_view text, const char* const* lastRead) : text_(text), lastRead_(lastRead) {}

    std::vector<JsonValue> values;
    std::optional<std::size_t> errorOffset;
    std::string errorMessage;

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
    bool key(json::string_t& name) {
        key_ = name;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // A number beyond the double range: named as the other readers name it.
        if (error.id == 406 && !Number()) return false;
        errorOffset = position > 0 ? position - 1 : 0;
        errorMessage = Explanation(error.what());
        return false;
    }

  private:
    std::size_t Here() const { return static_cast<std::size_t>(*lastRead_ - text_.data()); }

    bool Add(JsonValue::Kind kind, std::size_t offset) {
        JsonValue value;
        value.kind = kind;
        value.offset = offset;
        value.key = std::move(key_);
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
    std::vector<std::size_t> open_;
    std::string key_;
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

bool StartsAsKey(std::string_view text) {
    FormScanner s(text);
    return s.Sees('"');
}

JsonText ParseJson(std::string_view text) {
    JsonText json;
    json.original = text;
    // The forms write a node's members as `"matrix": […]`: read as the object they belong to.
    const bool members = StartsAsKey(text);
    std::string padded;
    padded.reserve(text.size() + 3);
    if (members) padded += '{';
    padded += text;
    if (members) padded += '}';
    padded += ' ';
    json.shift = members ? 1 : 0;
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

// The `count` numbers of the array at `index`, named `name` in messages.
bool ReadNumbers(const JsonText& json, std::size_t index, std::size_t count, std::string_view name, double* values,
                 std::size_t* offsets, std::optional<TextError>& error) {
    const JsonValue& array = json.values[index];
    const std::string quoted = std::string("\"").append(name) + "\"";
    if (array.kind != JsonValue::Kind::Array) {
        error = json.ErrorAtValue(index, "expected an array of " + std::to_string(count) + " numbers as " + quoted);
        return false;
    }
    if (array.children != count) {
        error = json.ErrorAtValue(
            index, quoted + " has " + std::to_string(array.children) + " numbers; expected " + std::to_string(count));
        return false;
    }
    std::size_t k = 0;
    for (std::size_t child = array.firstChild; child != kNone; child = json.values[child].next, ++k) {
        if (json.values[child].kind != JsonValue::Kind::Number) {
            error = json.ErrorAtValue(child, "expected a number in " + quoted);
            return false;
        }
        values[k] = json.values[child].number;
        offsets[k] = json.values[child].offset >= json.shift ? json.values[child].offset - json.shift : 0;
    }
    return true;
}

// Sixteen numbers, column-major: Kestrane's matrix row by row.
FormReading ColumnMajor(const JsonText& json, std::size_t index, std::string_view name) {
    FormReading reading;
    SixteenNumbers numbers;
    if (!ReadNumbers(json, index, 16, name, numbers.values.data(), numbers.offsets.data(), reading.error))
        return reading;
    if (const auto m = AffineMatrix(numbers, NumberOrder::RowByRow, false, json.original, reading.error))
        reading.matrix = *m;
    return reading;
}

FormReading WithError(TextError error) {
    FormReading reading;
    reading.error = std::move(error);
    return reading;
}

constexpr const char* kTrsKeys[] = {"translation", "rotation", "scale"};

bool HasTransform(const JsonText& json, std::size_t node) {
    if (json.Find(node, "matrix") != kNone) return true;
    for (const char* key : kTrsKeys)
        if (json.Find(node, key) != kNone) return true;
    return false;
}

// A glTF node: its "matrix", or its translation, rotation and scale.
FormReading ReadNode(const JsonText& json, std::size_t node) {
    const std::size_t matrix = json.Find(node, "matrix");
    std::size_t trs[3];
    bool anyTrs = false;
    for (int k = 0; k < 3; ++k) anyTrs |= (trs[k] = json.Find(node, kTrsKeys[k])) != kNone;
    if (matrix != kNone) {
        if (anyTrs)
            return WithError(json.ErrorAtValue(
                matrix, "a node has either \"matrix\" or \"translation\", \"rotation\" and \"scale\", not both"));
        return ColumnMajor(json, matrix, "matrix");
    }
    NodeTransform transform;
    FormReading reading;
    std::size_t offsets[4];
    if (trs[0] != kNone &&
        !ReadNumbers(json, trs[0], 3, "translation", transform.translation.data(), offsets, reading.error))
        return reading;
    if (trs[1] != kNone && !ReadNumbers(json, trs[1], 4, "rotation", transform.rotation.data(), offsets, reading.error))
        return reading;
    if (trs[2] != kNone && !ReadNumbers(json, trs[2], 3, "scale", transform.scale.data(), offsets, reading.error))
        return reading;
    auto& q = transform.rotation;
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(std::abs(length - 1) <= 1e-6))
        return WithError(json.ErrorAtValue(trs[1], "the rotation is a quaternion of length " + std::to_string(length) +
                                                       "; glTF's rotation is a unit quaternion"));
    for (double& e : q) e /= length;
    reading.matrix = ComposeNodeTransform(transform);
    if (!IsFinite(reading.matrix))
        return WithError(json.ErrorAtValue(node, "the node's matrix is beyond the range of doubles"));
    return reading;
}

}  // namespace

FormReading ReadGltfJson(std::string_view text) {
    const JsonText json = ParseJson(text);
    if (json.error) return WithError(*json.error);
    if (json.values[0].kind != JsonValue::Kind::Object)
        return WithError(json.ErrorAtValue(0, "expected a glTF node or document: a JSON object"));
    const std::size_t nodes = json.Find(0, "nodes");
    if (nodes == kNone) {
        if (!HasTransform(json, 0))
            return WithError(json.ErrorAtValue(
                0, "expected a glTF node's \"matrix\", or its \"translation\", \"rotation\" and \"scale\""));
        return ReadNode(json, 0);
    }
    // A whole document: the one node that has a transformation.
    if (json.values[nodes].kind != JsonValue::Kind::Array)
        return WithError(json.ErrorAtValue(nodes, "expected an array of nodes as \"nodes\""));
    std::size_t found = kNone, count = 0;
    for (std::size_t node = json.values[nodes].firstChild; node != kNone; node = json.values[node].next)
        if (HasTransform(json, node)) found = node, ++count;
    if (count == 0 && json.values[nodes].children == 1) return FormReading{};  // its one node, untransformed
    if (count != 1)
        return WithError(json.ErrorAtValue(
            nodes, "the document has " + std::to_string(count) + " nodes with a transformation; expected exactly one"));
    return ReadNode(json, found);
}

FormReading ReadThreeJsJson(std::string_view text) {
    const JsonText json = ParseJson(text);
    if (json.error) return WithError(*json.error);
    // .elements and .toArray(): the sixteen numbers as they are.
    if (json.values[0].kind == JsonValue::Kind::Array) return ColumnMajor(json, 0, "elements");
    if (const std::size_t elements = json.Find(0, "elements"); elements != kNone)
        return ColumnMajor(json, elements, "elements");
    // Object3D.toJSON(): {"metadata": …, "object": {…, "matrix": […]}}.
    if (const std::size_t object = json.Find(0, "object"); object != kNone) {
        const std::size_t matrix = json.Find(object, "matrix");
        if (matrix != kNone) return ColumnMajor(json, matrix, "matrix");
        return WithError(json.ErrorAtValue(object, "expected an object with \"matrix\" as \"object\""));
    }
    if (const std::size_t matrix = json.Find(0, "matrix"); matrix != kNone) return ColumnMajor(json, matrix, "matrix");
    return WithError(json.ErrorAtValue(
        0, "expected a Matrix4 ({\"elements\": [...]}) or an Object3D ({\"object\": {\"matrix\": [...]}})"));
}

JsonForm JsonFormOf(std::string_view text) {
    // A look at the top-level keys only; the reader of the form picked does the checking.
    const JsonText json = ParseJson(text);
    if (json.error || json.values.empty() || json.values[0].kind != JsonValue::Kind::Object) return JsonForm::Gltf;
    for (const char* key : {"elements", "object", "metadata"})
        if (json.Find(0, key) != kNone) return JsonForm::ThreeJs;
    return JsonForm::Gltf;
}

}  // namespace kestrane
