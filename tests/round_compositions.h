#pragma once

// Round compositions of statements in each order the writer writes, and how many
// significant digits a text holds, for the tests of how round an explanation comes back.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>
#include <string>

namespace kestrane::testing {

// The significant digits of every number in a statement text, 0 counted as one.
inline int Digits(const std::string& text) {
    int total = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string digits;
        for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i)
            if (text[i] != '.') digits += text[i];
        if (i < text.size() && text[i] == 'e') {
            ++i;
            if (i < text.size() && text[i] == '-') ++i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        const std::size_t first = digits.find_first_not_of('0');
        total += first == std::string::npos ? 1 : static_cast<int>(digits.find_last_not_of('0') - first + 1);
    }
    return total;
}

// A round composition, as the reader makes it, in each of the three orders: whole-degree
// angles, scale factors and translations of 1 to 3 significant digits.
struct Round {
    std::string statements;
    int order;
    bool quarterAboutY = false;  // a rotation turns ±90° about Y
};

inline Round RoundComposition(std::mt19937_64& random, int order) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // digits · 10^e read as its text, so that 94e-2 is 0.94 and not 94 · 0.01.
    const auto number = [&] {
        const int digits = 1 + pick(3);
        long long whole = 1 + pick(9);
        for (int d = 1; d < digits; ++d) whole = whole * 10 + pick(10);
        const std::string exact = std::to_string(whole) + "e" + std::to_string(pick(3) - digits);
        double value = 0;
        std::from_chars(exact.data(), exact.data() + exact.size(), value);
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    };
    bool quarter = false;
    const auto angles = [&] {
        const int y = pick(360) - 179;
        quarter = quarter || y == 90 || y == -90;
        return "<" + std::to_string(pick(360) - 179) + ", " + std::to_string(y) + ", " +
               std::to_string(pick(360) - 179) + ">";
    };
    // A scale between two rotations is one writing only for factors apart: two equal ones
    // leave a turn free between the rotations, and nearly equal ones a turn that rounding
    // of a printed text leaves loose (so that rounder writings may lie elsewhere).
    std::string f[3];
    double v[3];
    for (bool apart = false; !apart;) {
        for (int k = 0; k < 3; ++k) f[k] = number(), v[k] = std::stod(f[k]);
        apart = order < 2;
        if (!apart) {
            std::sort(v, v + 3);
            apart = v[1] > 1.5 * v[0] && v[2] > 1.5 * v[1];
        }
    }
    if (pick(2)) f[pick(3)].insert(0, "-");
    const std::string scale = "scale <" + f[0] + ", " + f[1] + ", " + f[2] + ">";
    const std::string translate = " translate <" + number() + ", -" + number() + ", " + number() + ">";
    if (order == 0) return {scale + " rotate " + angles() + translate, order, quarter};
    if (order == 1) return {"rotate " + angles() + " " + scale + translate, order, quarter};
    const std::string first = angles();
    return {"rotate " + first + " " + scale + " rotate " + angles() + translate, order, quarter};
}

}  // namespace kestrane::testing
