#include "engine/composition.h"

#include <cmath>

namespace kestrane {

void clearpass(State& s) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) pass(s, i, j) = 0.0;
}

void MatrixMultiply(State& s) {
    for (int i = 0; i < 4; ++i) {
        // The four sums of row i side by side, so that they can share vector registers;
        // each still starts at 0 and adds its terms for k = 0, 1, 2, 3 in that order.
        double row[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k) {
            const double c = s.CurrentMatrix[i][k];
            for (int j = 0; j < 4; ++j) row[j] = row[j] + c * s.StepMatrix[k][j];
        }
        for (int j = 0; j < 4; ++j) s.ProductMatrix[i][j] = row[j];
    }
    // Only now, so that every term above used the old matrix.
    s.CurrentMatrix = s.ProductMatrix;
}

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
