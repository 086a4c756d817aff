#pragma once

#include <array>
#include <string>

#include "engine/state.h"

namespace kestrane {

// How far each of the twelve shown elements of what the statements read back may lie from
// the matrix's own, as an absolute bound: bound[i][j] for row i (3 the translation) and
// column j.
struct ElementTolerance {
    std::array<std::array<double, 3>, 4> bound{};
};

// The share of a row's size (the largest magnitude among its three elements) that the
// writer allows each element of the row when the matrix carries no printed precision.
inline constexpr double kRowShare = 1e-11;

// kRowShare of each row's size: a matrix of any size keeps its rotation as closely as one
// of size 1, and a row of zeros must read back as zeros.
ElementTolerance RowTolerance(const Matrix& m);

// A text printed to `precision` (one unit of its finest last digit): that precision plus
// RowTolerance, element by element.
ElementTolerance PrintedTolerance(const Matrix& m, double precision);

// The same absolute bound for every element.
ElementTolerance UniformTolerance(double bound);

// Whether `read` lies within the tolerance of `m`: |read(i, j) − m(i, j)| ≤ bound(i, j)
// for the twelve shown elements.
bool ReadsBackWithin(const Matrix& read, const Matrix& m, const ElementTolerance& tolerance);

// The statement text that reads back to m within the tolerance (RowTolerance when none is
// given) with the fewest significant digits in all, then the fewest characters, the
// translation last, in one of these orders:
//   scale S rotate R            a linear part whose rows are orthogonal
//   rotate R scale S            one whose columns are
//   rotate R1 scale S rotate R2 any other of full rank, by its singular values, and one
//                               that may be rounder so (a quarter turn of the axes) unless
//                               its factors are all of one size
//   matrix < … >                a singular one, or wherever it is lighter (a shear)
// leaving out the parts that do nothing; the identity gives a comment saying so. Between
// equally light texts, the earlier in that list. So scale 2 rotate <0, 0, 90> translate
// <1, 2, 3> is written so, though its matrix statement is a character shorter. Within each:
// - each number has the fewest significant digits the tolerance lets it have ("90", not
//   "89.99999999999999"), in std::to_chars's plain or exponent form with the exponent
//   compacted ("1e20", "1e-7"), never "-0";
// - three equal components are written as one float ("scale 2", "rotate 30");
// - a mirror is a negative scale factor; angles are degrees in (-180, 180], about X, then
//   Y, then Z; near ±90° about Y, where X and Z turn about nearly the same axis, the
//   writing with no turn about Z is tried too, and at ±90° the split of the turn between
//   them with the fewest digits;
// - among the equivalent writings (signs of the scale factors with the matching rotation,
//   the two sets of angles of one rotation, the order of the singular values) the one with
//   the fewest significant digits in all, then the shortest; on a tie the fewest negative
//   scale factors, then the negative ones earliest in x, y, z order, then the angles with
//   |b| ≤ 90°. So a half turn about X is "scale <1, -1, -1>".
// Every text is read back, through the engine's own steps as the reader takes them, before
// it is chosen. A matrix with a non-finite element gives a matrix statement that does not
// read.
std::string StatementText(const Matrix& m);
std::string StatementText(const Matrix& m, const ElementTolerance& tolerance);

}  // namespace kestrane
