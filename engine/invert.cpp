#include "engine/invert.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/composition.h"

namespace kestrane {

namespace {

using Linear = std::array<std::array<double, 3>, 3>;

// The largest condition measure that still inverts. The measure, ρ(|L|·|L⁻¹|), is the least
// condition number ‖D₁LD₂‖∞·‖(D₁LD₂)⁻¹‖∞ that any scaling of L's rows and columns reaches,
// and it is the same for L⁻¹ (ρ(|L⁻¹|·|L|) has the same value), so a matrix that inverts has
// an inverse that inverts back. Beyond 1e12 fewer than four digits of the inverse would be
// right; a matrix singular but for rounding (a zero scale between two rotations) measures
// about 1e16 and is refused.
constexpr double kConditionLimit = 1e12;

// The binary exponent of x (x = f · 2^e with 0.5 ≤ |f| < 1); x is finite and nonzero. A
// normal x has it in its exponent bits; frexp, a library call, is left for subnormals.
int Exponent(double x) {
    const int biased = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff);
    if (biased != 0) return biased - 1022;
    int e = 0;
    std::frexp(x, &e);
    return e;
}

// x · 2^e, as ldexp gives it: a product by a power of two that is itself a normal double
// is exact, or rounded once when it falls among the subnormals, as ldexp rounds it.
double TimesPowerOfTwo(double x, int e) {
    if (e < -1022 || e > 1023) return std::ldexp(x, e);
    return x * std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// Row and column powers of two r, c with a = 2^-r · L · 2^-c having the largest element of
// every row and of every column in [0.5, 1). The exponents are combined as integers before
// any element is scaled, so no element underflows on the way. False for a zero row or column.
bool Equilibrate(const Matrix& m, Linear& a, int (&r)[3], int (&c)[3]) {
    constexpr int kNone = -100000;  // below every double's exponent
    int e[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i][j] = m[i][j] == 0 ? kNone : Exponent(m[i][j]);
    for (int i = 0; i < 3; ++i) {
        r[i] = kNone;
        for (int j = 0; j < 3; ++j)
            if (e[i][j] > r[i]) r[i] = e[i][j];
        if (r[i] == kNone) return false;
    }
    for (int j = 0; j < 3; ++j) {
        c[j] = kNone;
        for (int i = 0; i < 3; ++i)
            if (e[i][j] != kNone && e[i][j] - r[i] > c[j]) c[j] = e[i][j] - r[i];
        if (c[j] == kNone) return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = TimesPowerOfTwo(m[i][j], -r[i] - c[j]);
    return true;
}

// Gauss–Jordan elimination with partial pivoting: x := a⁻¹. False when a pivot is 0.
bool InvertEquilibrated(Linear a, Linear& x) {
    x = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int k = 0; k < 3; ++k) {
        int p = k;
        for (int i = k + 1; i < 3; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        if (!(std::fabs(a[p][k]) > 0)) return false;
        std::swap(a[p], a[k]);
        std::swap(x[p], x[k]);
        const double pivot = a[k][k];
        for (int j = 0; j < 3; ++j) {
            a[k][j] /= pivot;
            x[k][j] /= pivot;
        }
        for (int i = 0; i < 3; ++i) {
            if (i == k) continue;
            const double f = a[i][k];
            if (f == 0) continue;
            for (int j = 0; j < 3; ++j) {
                a[i][j] -= f * a[k][j];
                x[i][j] -= f * x[k][j];
            }
        }
    }
    return true;
}

// x := a⁻¹ as the adjugate over the determinant, for when elimination meets an exact zero
// pivot: rows that agree but for their smallest parts lose those parts to the subtraction
// that elimination makes first, while each cofactor is formed from the elements themselves.
// False when the determinant is 0 or not finite.
bool InvertByCofactors(const Linear& a, Linear& x) {
    Linear cofactor;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            cofactor[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
        }
    const double det = a[0][0] * cofactor[0][0] + a[0][1] * cofactor[0][1] + a[0][2] * cofactor[0][2];
    if (!(det != 0) || !std::isfinite(det)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i][j] = cofactor[j][i] / det;
    return true;
}

// The spectral radius of a nonnegative 2×2 matrix: with no product of the off-diagonal
// elements the larger diagonal element, else the larger root, written without cancellation.
double SpectralRadius2(double b00, double b01, double b10, double b11) {
    const double mean = (b00 + b11) / 2, half = (b00 - b11) / 2;
    if (b01 * b10 == 0) return std::fmax(b00, b11);
    return mean + std::sqrt(half * half + b01 * b10);
}

// The spectral radius of b, whose elements are nonnegative. When an index has no
// off-diagonal element in its row or in its column, b is block triangular: the radius is the
// larger of that diagonal element and the radius of the other two. Otherwise b is balanced by
// powers of two (a similarity, so the radius stays and no digit is lost), divided by its
// largest row sum, which bounds the radius from above, and the radius is the largest root of
// the characteristic polynomial, which Newton's method reaches from above without
// overshooting. Infinity when b is not finite.
double SpectralRadius(Linear b) {
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        if ((b[i][j] == 0 && b[i][k] == 0) || (b[j][i] == 0 && b[k][i] == 0))
            return std::fmax(b[i][i], SpectralRadius2(b[j][j], b[j][k], b[k][j], b[k][k]));
    }
    for (int sweep = 0; sweep < 64; ++sweep) {
        bool changed = false;
        for (int i = 0; i < 3; ++i) {
            double row = 0, column = 0;
            for (int j = 0; j < 3; ++j)
                if (j != i) row += b[i][j], column += b[j][i];
            if (!std::isfinite(row + column)) return std::numeric_limits<double>::infinity();
            // Row i by 2^-e and column i by 2^e bring the two sums within a factor of four.
            const int e = (Exponent(row) - Exponent(column)) / 2;
            if (e == 0) continue;
            for (int j = 0; j < 3; ++j) {
                b[i][j] = TimesPowerOfTwo(b[i][j], -e);
                b[j][i] = TimesPowerOfTwo(b[j][i], e);
            }
            changed = true;
        }
        if (!changed) break;
    }
    double bound = 0;
    for (const auto& row : b) bound = std::fmax(bound, row[0] + row[1] + row[2]);
    if (!std::isfinite(bound)) return std::numeric_limits<double>::infinity();
    for (auto& row : b)
        for (double& x : row) x /= bound;
    // λ³ − t·λ² + p·λ − d
    const double t = b[0][0] + b[1][1] + b[2][2];
    const double p = (b[0][0] * b[1][1] - b[0][1] * b[1][0]) + (b[0][0] * b[2][2] - b[0][2] * b[2][0]) +
                     (b[1][1] * b[2][2] - b[1][2] * b[2][1]);
    const double d = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                     b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                     b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    // The radius is at least every diagonal element and the smallest row sum. Near a multiple
    // root the polynomial's value is all rounding; a step that leaves [below, lambda] or a value
    // that is not above 0 ends the descent, so lambda stays an upper bound.
    double below = 1;
    for (int i = 0; i < 3; ++i) below = std::fmin(below, b[i][0] + b[i][1] + b[i][2]);
    below = std::fmax(below, std::fmax(b[0][0], std::fmax(b[1][1], b[2][2])));
    double lambda = 1;
    for (int step = 0; step < 200; ++step) {
        const double f = ((lambda - t) * lambda + p) * lambda - d;
        if (!(f > 0)) break;
        const double slope = (3 * lambda - 2 * t) * lambda + p;
        const double next = lambda - f / slope;
        if (!(next < lambda && next >= below)) break;
        lambda = next;
    }
    return lambda * bound;
}

// ρ(|a|·|x|) for x the inverse of a.
double ConditionMeasure(const Linear& a, const Linear& x) {
    Linear b{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) b[i][j] += std::fabs(a[i][k]) * std::fabs(x[k][j]);
    return SpectralRadius(b);
}

}  // namespace

bool InverseOf(const Matrix& m, Matrix& inverse) {
    if (!IsFinite(m)) return false;
    Linear a, x;
    int r[3], c[3];
    if (!Equilibrate(m, a, r, c)) return false;
    if (!InvertEquilibrated(a, x) && !InvertByCofactors(a, x)) return false;
    // The measure does not change with the scaling, so the equilibrated pair gives it without
    // overflow.
    if (!(ConditionMeasure(a, x) <= kConditionLimit)) return false;
    // L = 2^r · a · 2^c, so L⁻¹ = 2^-c · a⁻¹ · 2^-r. Adding 0 turns a -0 (from dividing a
    // zero by a negative pivot) into 0, so the inverse of a mirror shows no "-0".
    Matrix result{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result[i][j] = TimesPowerOfTwo(x[i][j], -c[i] - r[j]) + 0.0;
    for (int j = 0; j < 3; ++j)
        result[3][j] = 0.0 - (m[3][0] * result[0][j] + m[3][1] * result[1][j] + m[3][2] * result[2][j]);
    result[3][3] = 1;
    if (!IsFinite(result)) return false;
    inverse = result;
    return true;
}

bool Invert(State& s) {
    Matrix inverse;
    if (!InverseOf(s.CurrentMatrix, inverse)) return false;
    s.CurrentMatrix = inverse;
    return true;
}

}  // namespace kestrane
