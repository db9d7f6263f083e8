// Hand-drawn test signals: straight lines through (sample, value) corners.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace ecg::test {

// The value at sample x of the straight lines through `corners` (ascending
// sample positions), level before the first corner and after the last,
// rounded to the nearest signal unit.
inline int16_t PolylineValue(const std::vector<std::pair<int, int>>& corners, int x) {
    double v = corners.front().second;
    if (x >= corners.back().first) v = corners.back().second;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const auto [x0, y0] = corners[i - 1];
        const auto [x1, y1] = corners[i];
        if (x >= x0 && x <= x1) v = y0 + static_cast<double>(y1 - y0) * (x - x0) / (x1 - x0);
    }
    return static_cast<int16_t>(std::lround(v));
}

}  // namespace ecg::test
