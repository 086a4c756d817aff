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

// Row i of the product as two halves, columns 0–1 and 2–3, each in one SSE2 register:
// every sum still starts at 0 and adds c × step[k] for k = 0, 1, 2, 3, one multiply
// then one add, so the bits are those of the element-by-element sums.
void MatrixMultiply(State& s) {
    const double* step = &s.StepMatrix[0][0];
    __m128d lo[4], hi[4];
    for (int i = 0; i < 4; ++i) {
        lo[i] = _mm_setzero_pd();
        hi[i] = _mm_setzero_pd();
        for (int k = 0; k < 4; ++k) {
            const __m128d c = _mm_set1_pd(s.CurrentMatrix[i][k]);
            lo[i] = _mm_add_pd(lo[i], _mm_mul_pd(c, _mm_loadu_pd(step + 4 * k)));
            hi[i] = _mm_add_pd(hi[i], _mm_mul_pd(c, _mm_loadu_pd(step + 4 * k + 2)));
        }
    }
    // Only now, so that every term above used the old matrix; both copies come
    // straight from the registers rather than through a reload of ProductMatrix.
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_pd(&s.ProductMatrix[i][0], lo[i]);
        _mm_storeu_pd(&s.ProductMatrix[i][2], hi[i]);
        _mm_storeu_pd(&s.CurrentMatrix[i][0], lo[i]);
        _mm_storeu_pd(&s.CurrentMatrix[i][2], hi[i]);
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
