#include "engine/invert.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/composition.h"

namespace kestrane {

namespace {

using Linear = std::array<std::array<double, 3>, 3>;

// A pivot of the equilibrated linear part at or below this counts as zero. After the
// scaling every row and column has its largest element in [0.5, 1), so the criterion does
// not depend on the matrix's scale: diag(1e200, 1e-200, 1) inverts. A pivot this small
// means a condition number beyond about 1e12, where fewer than four digits of the inverse
// would be right; and a matrix that is singular but for rounding (a zero scale between two
// rotations) leaves a pivot near 1e-16, far below it, and is refused as singular.
constexpr double kSingularPivot = 0x1p-40;

// The binary exponent of x (x = f · 2^e with 0.5 ≤ |f| < 1); x is finite and nonzero.
int Exponent(double x) {
    int e = 0;
    std::frexp(x, &e);
    return e;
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
        for (int j = 0; j < 3; ++j) a[i][j] = std::ldexp(m[i][j], -r[i] - c[j]);
    return true;
}

// Gauss–Jordan elimination with partial pivoting: x := a⁻¹. False when a pivot is at or
// below kSingularPivot.
bool InvertEquilibrated(Linear a, Linear& x) {
    x = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int k = 0; k < 3; ++k) {
        int p = k;
        for (int i = k + 1; i < 3; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        if (!(std::fabs(a[p][k]) > kSingularPivot)) return false;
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

}  // namespace

bool InverseOf(const Matrix& m, Matrix& inverse) {
    if (!IsFinite(m)) return false;
    Linear a, x;
    int r[3], c[3];
    if (!Equilibrate(m, a, r, c) || !InvertEquilibrated(a, x)) return false;
    // L = 2^r · a · 2^c, so L⁻¹ = 2^-c · a⁻¹ · 2^-r. Adding 0 turns a -0 (from dividing a
    // zero by a negative pivot) into 0, so the inverse of a mirror shows no "-0".
    Matrix result{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result[i][j] = std::ldexp(x[i][j], -c[i] - r[j]) + 0.0;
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
