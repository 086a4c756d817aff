// The JSON forms, three.js's and glTF's, read from the JSON tree of their text.

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/composition.h"
#include "text/form_readers.h"
#include "text/gltf_trs.h"
#include "text/json_tree.h"

namespace kestrane {

namespace {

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
