// What the JSON form readers hold while they read, with a counting operator new in place:
// the text's own bytes and a few kilobytes, however much of the text they step over; and
// time and memory that grow with the text, not faster.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#define KESTRANE_COUNT_BYTES
#include "allocation_counter.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

constexpr const char* kElements = "[2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1]";

// Texts of `size` bytes or a little more, each of a shape that once cost the readers many
// times its size.
std::string ArrayBesideTheElements(std::size_t size) {
    std::string text = std::string("{\"elements\": ") + kElements + ", \"other\": [0";
    while (text.size() < size) text += ",0";
    return text + "]}";
}

std::string ManyKeys(std::size_t size) {
    std::string text = std::string("{\"elements\": ") + kElements;
    for (long k = 0; text.size() < size; ++k) text += ", \"k" + std::to_string(k) + "\": " + std::to_string(k % 1000);
    return text + "}";
}

// An Object3D.toJSON() of a mesh: mostly the geometry's vertex numbers.
std::string ThreeJsScene(std::size_t size) {
    std::string text =
        "{\"metadata\": {\"version\": 4.6, \"type\": \"Object\", \"generator\": \"Object3D.toJSON\"}, "
        "\"geometries\": [{\"uuid\": \"g\", \"type\": \"BufferGeometry\", \"data\": {\"attributes\": "
        "{\"position\": {\"itemSize\": 3, \"type\": \"Float32Array\", \"array\": [0.5";
    for (long k = 0; text.size() < size; ++k) text += ", -0.30901700258255005, " + std::to_string(k) + ".25";
    return text +
           "], \"normalized\": false}}}}], \"object\": {\"uuid\": \"o\", \"type\": \"Mesh\", \"layers\": 1, "
           "\"matrix\": " +
           kElements + ", \"geometry\": \"g\"}}";
}

// A glTF document whose every node has a transformation: refused, after the last node.
std::string ManyNodes(std::size_t size) {
    std::string text = "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [";
    for (long k = 0; text.size() < size; ++k)
        text += (k > 0 ? ", " : "") + std::string("{\"name\": \"n") + std::to_string(k) +
                "\", \"translation\": [1, 2, 3], \"rotation\": [0, 0, 0, 1], \"children\": [" + std::to_string(k + 1) +
                "]}";
    return text + "]}";
}

struct Shape {
    const char* name;
    std::string (*make)(std::size_t size);
    const char* form;  // what import auto picks
    bool reads;
};

const Shape kShapes[] = {
    {"an array beside the elements", ArrayBesideTheElements, "threejs", true},
    {"many keys", ManyKeys, "threejs", true},
    {"a three.js scene", ThreeJsScene, "threejs", true},
    {"many nodes with a transformation", ManyNodes, "gltf", false},
};

struct Cost {
    double seconds = 0;
    long peakBytes = 0;  // beyond what was held before
};

// import auto's reading of `text`, as the command line and Paste from ▸ Any form read it.
Cost Read(const Shape& shape, const std::string& text) {
    testing::peakBytes = testing::liveBytes;
    const long before = testing::liveBytes;
    const auto start = std::chrono::steady_clock::now();
    const AnyFormReading any = ReadAnyForm(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(any.form, nullptr) << shape.name;
    if (any.form != nullptr) {
        EXPECT_EQ(any.form->name, std::string_view(shape.form)) << shape.name;
    }
    EXPECT_EQ(any.reading.ok(), shape.reads)
        << shape.name << ": " << ErrorText(any.reading.error.value_or(TextError{}));
    return {seconds, testing::peakBytes - before};
}

// A text of 4 MiB is read holding no more than its own bytes and 64 KiB: the readers keep
// the members a form names and step over the rest (they once held 74 times the text).
TEST(JsonReaders, HoldTheTextAndAFewKilobytes) {
    for (const Shape& shape : kShapes) {
        const std::string text = shape.make(4 << 20);
        const Cost cost = Read(shape, text);
        EXPECT_GT(cost.peakBytes, 0) << "the counter sees the reader's own few allocations";
        EXPECT_LE(cost.peakBytes, 64 << 10) << shape.name << ", " << text.size() << " bytes";
    }
}

// 1× and 4× the text: time and memory grow no faster than the text (each at most 6×).
TEST(JsonReaders, GrowWithTheTextNoFaster) {
    for (const Shape& shape : kShapes) {
        const std::string small = shape.make(1 << 20), large = shape.make(4 << 20);
        Cost once = Read(shape, small), four = Read(shape, large);
        // The quickest of five, the two sizes in turn, so that a pause of the machine's or a
        // neighbour's run at the same moment does not count.
        for (int k = 0; k < 4; ++k) {
            once.seconds = std::min(once.seconds, Read(shape, small).seconds);
            four.seconds = std::min(four.seconds, Read(shape, large).seconds);
        }
        EXPECT_LE(four.seconds, 6 * once.seconds) << shape.name;
        EXPECT_LE(four.peakBytes, 6 * std::max(once.peakBytes, 1L)) << shape.name;
    }
}

}  // namespace
}  // namespace kestrane
