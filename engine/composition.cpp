#include "engine/composition.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrane {

void clearpass(State& s) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) pass(s, i, j) = 0.0;
}

#if defined(__SSE2__)

namespace {

// Row i of the product as two halves, columns 0–1 and 2–3, each in one SSE2 register.
struct RowHalves {
    __m128d low, high;
};

// Each sum starts at 0 and adds c[k] × step[k] for k = 0, 1, 2, 3: one multiply, then
// one add, so the bits are those of the element-by-element sums. Written out term by
// term so that every value stays in a register at -O2 as well.
inline RowHalves ProductRow(const double* current, const double* step) {
    // The row read as the two halves it was written as, each element then spread over
    // both lanes.
    const __m128d first = _mm_loadu_pd(current), second = _mm_loadu_pd(current + 2);
    const __m128d c0 = _mm_unpacklo_pd(first, first), c1 = _mm_unpackhi_pd(first, first);
    const __m128d c2 = _mm_unpacklo_pd(second, second), c3 = _mm_unpackhi_pd(second, second);
    __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
    low = _mm_add_pd(low, _mm_mul_pd(c0, _mm_loadu_pd(step + 0)));
    high = _mm_add_pd(high, _mm_mul_pd(c0, _mm_loadu_pd(step + 2)));
    low = _mm_add_pd(low, _mm_mul_pd(c1, _mm_loadu_pd(step + 4)));
    high = _mm_add_pd(high, _mm_mul_pd(c1, _mm_loadu_pd(step + 6)));
    low = _mm_add_pd(low, _mm_mul_pd(c2, _mm_loadu_pd(step + 8)));
    high = _mm_add_pd(high, _mm_mul_pd(c2, _mm_loadu_pd(step + 10)));
    low = _mm_add_pd(low, _mm_mul_pd(c3, _mm_loadu_pd(step + 12)));
    high = _mm_add_pd(high, _mm_mul_pd(c3, _mm_loadu_pd(step + 14)));
    return {low, high};
}

inline void StoreRow(double* to, const RowHalves& row) {
    _mm_storeu_pd(to, row.low);
    _mm_storeu_pd(to + 2, row.high);
}

}  // namespace

void MatrixMultiply(State& s) {
    const double* step = &s.StepMatrix[0][0];
    // Row i of the product needs only row i of the current matrix, so each row can be
    // written back, to both matrices, as soon as it is summed, straight from the
    // registers rather than through a reload of ProductMatrix.
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const RowHalves row = ProductRow(&s.CurrentMatrix[i][0], step);
        StoreRow(&s.ProductMatrix[i][0], row);
        StoreRow(&s.CurrentMatrix[i][0], row);
    }
}

#else

void MatrixMultiply(State& s) {
    // The four sums of each row side by side; each starts at 0 and adds its terms for
    // k = 0, 1, 2, 3 in that order.
    Matrix product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) product[i][j] = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double c = s.CurrentMatrix[i][k];
            for (int j = 0; j < 4; ++j) product[i][j] = product[i][j] + c * s.StepMatrix[k][j];
        }
    }
    // Only now, so that every term above used the old matrix.
    s.ProductMatrix = product;
    s.CurrentMatrix = product;
}

#endif

void ApplyMatrix(State& s) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s.StepMatrix[i][j] = pass(s, i, j);
    MatrixMultiply(s);
}

void SetIdentity(State& s) { s.CurrentMatrix = kIdentity; }

Matrix ComposeOntoIdentity(const Matrix& step) {
    State s;
    SetIdentity(s);
    s.StepMatrix = step;
    MatrixMultiply(s);
    return s.CurrentMatrix;
}

void SnapToInteger(State& s) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double x = s.CurrentMatrix[i][j];
            const double f = std::floor(x);
            s.tvar = 0.5 - std::fabs(x - f - 0.5);
            // std::round keeps the sign, so -1e-10 snaps to -0, shown like 0.
            if (s.tvar < 1e-9) s.CurrentMatrix[i][j] = std::round(x);
        }
    }
}

bool IsFinite(const Matrix& m) {
    for (const auto& row : m)
        for (double x : row)
            if (!std::isfinite(x)) return false;
    return true;
}

}  // namespace kestrane
