// The normal equations of the small least-squares fits the P-wave searches
// make: a stretch fitted as a quadratic in time (the baseline or the slope
// of the T wave under it) plus a wave's own shape.
#pragma once

#include <array>
#include <cmath>
#include <utility>

namespace ecg {

inline constexpr int kFitTerms = 4;  // 1, t, t^2 and the wave's shape
using NormalMatrix = std::array<std::array<double, kFitTerms>, kFitTerms>;

// The inverse of the normal matrix `a` by Gauss-Jordan elimination with
// partial pivoting; false, `inv` untouched, where a pivot falls to 1e-9 or
// less (the terms are not independent over the stretch).
inline bool InvertNormalMatrix(const NormalMatrix& a, NormalMatrix& inv) {
    std::array<std::array<double, 2 * kFitTerms>, kFitTerms> m{};
    for (int i = 0; i < kFitTerms; ++i) {
        for (int j = 0; j < kFitTerms; ++j) m[i][j] = a[i][j];
        m[i][kFitTerms + i] = 1.0;
    }
    for (int i = 0; i < kFitTerms; ++i) {
        int pivot = i;
        for (int r = i + 1; r < kFitTerms; ++r)
            if (std::fabs(m[r][i]) > std::fabs(m[pivot][i])) pivot = r;
        if (!(std::fabs(m[pivot][i]) > 1e-9)) return false;
        std::swap(m[i], m[pivot]);
        const double d = m[i][i];
        for (double& e : m[i]) e /= d;
        for (int r = 0; r < kFitTerms; ++r) {
            if (r == i) continue;
            const double f = m[r][i];
            for (int j = 0; j < 2 * kFitTerms; ++j) m[r][j] -= f * m[i][j];
        }
    }
    for (int i = 0; i < kFitTerms; ++i)
        for (int j = 0; j < kFitTerms; ++j) inv[i][j] = m[i][kFitTerms + j];
    return true;
}

}  // namespace ecg
