// The JSON forms, three.js's and glTF's, read from the parts of their text that each needs.

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/composition.h"
#include "text/form_readers.h"
#include "text/gltf_trs.h"
#include "text/json_parts.h"
#include "text/printed_precision.h"

namespace kestrane {

namespace {

// The `count` numbers of the array `array`, named `name` in messages.
bool ReadNumbers(const JsonParts& json, const JsonPart& array, std::size_t count, std::string_view name, double* values,
                 std::size_t* offsets, std::optional<TextError>& error) {
    const std::string quoted = std::string("\"").append(name) + "\"";
    if (array.kind != JsonKind::Array) {
        error = json.ErrorAt(array.offset, "expected an array of " + std::to_string(count) + " numbers as " + quoted);
        return false;
    }
    if (array.children != count) {
        error = json.ErrorAt(array.offset, quoted + " has " + std::to_string(array.children) + " numbers; expected " +
                                               std::to_string(count));
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const JsonElement& element = array.elements[k];
        if (element.kind != JsonKind::Number) {
            error = json.ErrorAt(element.offset, "expected a number in " + quoted);
            return false;
        }
        values[k] = element.number;
        offsets[k] = json.Original(element.offset);
    }
    return true;
}

// Sixteen numbers, column-major: Kestrane's matrix row by row.
FormReading ColumnMajor(const JsonParts& json, const JsonPart& array, std::string_view name) {
    FormReading reading;
    SixteenNumbers numbers;
    if (!ReadNumbers(json, array, 16, name, numbers.values.data(), numbers.offsets.data(), reading.error))
        return reading;
    if (const auto m = AffineMatrix(numbers, NumberOrder::RowByRow, false, json.original, reading.error)) {
        reading.matrix = *m;
        reading.precision = AffinePrecision(numbers, NumberOrder::RowByRow, json.original);
    }
    return reading;
}

FormReading WithError(TextError error) {
    FormReading reading;
    reading.error = std::move(error);
    return reading;
}

// three.js: a Matrix4's "elements", an Object3D's "object" with its "matrix", or a bare
// "matrix".
constexpr std::string_view kThreeJsMembers[] = {"elements", "object", "matrix"};
constexpr int kElements = 0, kObject = 1, kMatrix = 2;
constexpr std::string_view kThreeJsObjectMembers[] = {"matrix"};
constexpr int kObjectMatrix = 0;
constexpr JsonPlan kThreeJsPlan{kThreeJsMembers, "object", "", kThreeJsObjectMembers};

// glTF: a node's transformation members, of the node itself or of each node of a
// document's "nodes".
constexpr std::string_view kNodeMembers[] = {"matrix", "translation", "rotation", "scale"};
constexpr int kNodeMatrix = 0, kTranslation = 1, kRotation = 2, kScale = 3, kNodes = 4;
constexpr std::string_view kGltfMembers[] = {"matrix", "translation", "rotation", "scale", "nodes"};
constexpr JsonPlan kGltfPlan{kGltfMembers, "", "nodes", kNodeMembers};

// The top-level keys that make an object three.js's; a key named twice is left to the
// reader of the form picked, which does the checking.
constexpr std::string_view kThreeJsKeys[] = {"elements", "object", "metadata"};
constexpr JsonPlan kFormPlan{kThreeJsKeys, "", "", {}, false};

bool HasTransform(const JsonMembers& node) {
    for (int k = kNodeMatrix; k <= kScale; ++k)
        if (node.parts[k].present()) return true;
    return false;
}

// A glTF node: its "matrix", or its translation, rotation and scale.
FormReading ReadNode(const JsonParts& json, const JsonMembers& node) {
    const JsonPart& matrix = node.parts[kNodeMatrix];
    const JsonPart* trs[3] = {&node.parts[kTranslation], &node.parts[kRotation], &node.parts[kScale]};
    if (matrix.present()) {
        if (trs[0]->present() || trs[1]->present() || trs[2]->present())
            return WithError(
                json.ErrorAt(matrix.offset,
                             "a node has either \"matrix\" or \"translation\", \"rotation\" and \"scale\", not both"));
        return ColumnMajor(json, matrix, "matrix");
    }
    NodeTransform transform;
    FormReading reading;
    std::size_t offsets[4];
    // Each part's precision, 0 for a part left out or printed whole.
    double precision[3] = {};
    const auto part = [&](int k, std::size_t count, std::string_view name, double* values) {
        if (!trs[k]->present()) return true;
        if (!ReadNumbers(json, *trs[k], count, name, values, offsets, reading.error)) return false;
        PrintedPrecision printed;
        for (std::size_t n = 0; n < count; ++n) printed.Note(NumberTextAt(json.original, offsets[n]));
        precision[k] = printed.value();
        return true;
    };
    if (!part(0, 3, "translation", transform.translation.data()) ||
        !part(1, 4, "rotation", transform.rotation.data()) || !part(2, 3, "scale", transform.scale.data()))
        return reading;
    auto& q = transform.rotation;
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(std::abs(length - 1) <= 1e-6))
        return WithError(json.ErrorAt(trs[1]->offset, "the rotation is a quaternion of length " +
                                                          std::to_string(length) +
                                                          "; glTF's rotation is a unit quaternion"));
    for (double& e : q) e /= length;
    reading.matrix = ComposeNodeTransform(transform);
    if (!IsFinite(reading.matrix))
        return WithError(json.ErrorAt(node.offset, "the node's matrix is beyond the range of doubles"));
    // What the printed digits leave open in the matrix's elements: row 3 is the translation;
    // row j of the linear part is scale j times a column of the rotation, whose elements move
    // by at most 4 times a quaternion component's change.
    double largestScale = 0;
    for (const double f : transform.scale) largestScale = std::fmax(largestScale, std::fabs(f));
    reading.precision = std::fmax(precision[0], precision[2] + 4 * precision[1] * largestScale);
    return reading;
}

}  // namespace

FormReading ReadGltfJson(std::string_view text) {
    const JsonParts json = ReadJsonParts(text, kGltfPlan);
    if (json.error) return WithError(*json.error);
    if (json.root.kind != JsonKind::Object)
        return WithError(json.ErrorAt(json.root.offset, "expected a glTF node or document: a JSON object"));
    const JsonPart& nodes = json.top.parts[kNodes];
    if (!nodes.present()) {
        if (!HasTransform(json.top))
            return WithError(
                json.ErrorAt(json.root.offset,
                             "expected a glTF node's \"matrix\", or its \"translation\", \"rotation\" and \"scale\""));
        return ReadNode(json, json.top);
    }
    // A whole document: the one node that has a transformation.
    if (nodes.kind != JsonKind::Array)
        return WithError(json.ErrorAt(nodes.offset, "expected an array of nodes as \"nodes\""));
    const std::size_t count = json.objectsWithParts;
    if (count == 0 && nodes.children == 1) return FormReading{};  // its one node, untransformed
    if (count != 1)
        return WithError(json.ErrorAt(nodes.offset, "the document has " + std::to_string(count) +
                                                        " nodes with a transformation; expected exactly one"));
    return ReadNode(json, json.first);
}

FormReading ReadThreeJsJson(std::string_view text) {
    const JsonParts json = ReadJsonParts(text, kThreeJsPlan);
    if (json.error) return WithError(*json.error);
    // .elements and .toArray(): the sixteen numbers as they are.
    if (json.root.kind == JsonKind::Array) return ColumnMajor(json, json.root, "elements");
    if (const JsonPart& elements = json.top.parts[kElements]; elements.present())
        return ColumnMajor(json, elements, "elements");
    // Object3D.toJSON(): {"metadata": …, "object": {…, "matrix": […]}}.
    if (const JsonPart& object = json.top.parts[kObject]; object.present()) {
        if (const JsonPart& matrix = json.within.parts[kObjectMatrix]; matrix.present())
            return ColumnMajor(json, matrix, "matrix");
        return WithError(json.ErrorAt(object.offset, "expected an object with \"matrix\" as \"object\""));
    }
    if (const JsonPart& matrix = json.top.parts[kMatrix]; matrix.present()) return ColumnMajor(json, matrix, "matrix");
    return WithError(
        json.ErrorAt(json.root.offset,
                     "expected a Matrix4 ({\"elements\": [...]}) or an Object3D ({\"object\": {\"matrix\": [...]}})"));
}

JsonForm JsonFormOf(std::string_view text) {
    // A look at the top-level keys only; the reader of the form picked does the checking.
    const JsonParts json = ReadJsonParts(text, kFormPlan);
    if (json.error || json.root.kind != JsonKind::Object) return JsonForm::Gltf;
    for (const JsonPart& part : json.top.parts)
        if (part.present()) return JsonForm::ThreeJs;
    return JsonForm::Gltf;
}

}  // namespace kestrane
