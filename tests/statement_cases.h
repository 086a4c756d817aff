#pragma once

// What the statement reader's tables of cases share across their files.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "engine/state.h"
#include "matrix_helpers.h"

namespace kestrane::testing {

inline bool SameBits(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (Bits(a[i][j]) != Bits(b[i][j])) return false;
    return true;
}

inline std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) text += piece;
    return text;
}

// A text and the plain statements it stands for, worked out by hand from what the text's
// forms mean: the two compose the same step, bit for bit (the text read at clock 0.25).
// Each file instantiates `SameStep` with its own table.
struct SameStepCase {
    const char* name;
    std::string text;
    std::string plain;
};

inline void PrintTo(const SameStepCase& c, std::ostream* os) { *os << c.name; }

class SameStep : public ::testing::TestWithParam<SameStepCase> {};

// A text that does not read: where its error is and a piece of what it says. Each file
// instantiates `Errors` with its own table; nothing is composed.
struct ErrorCase {
    const char* name;
    std::string text;
    int line, column;
    std::string message;
};

inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// A vector expression, read as `translate V`, and its components. Each file instantiates
// `VectorExpressions` with its own table.
struct VectorCase {
    const char* expression;
    double x, y, z;
};

inline void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.expression; }

class VectorExpressions : public ::testing::TestWithParam<VectorCase> {};

}  // namespace kestrane::testing
