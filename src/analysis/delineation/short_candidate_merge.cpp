// Merging of vertex candidates whose chord to the next candidate is shorter
// than 5 samples: the short chord joins the neighbour that runs the same
// way (the next one at the start of the range, after a merge, or when the
// next chord keeps the sense of the short one; else the previous one), and
// the joined chord gets the angle of the line between its ends.
#include <cmath>
#include <numbers>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/remembered_arctan.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kShortChord = 5;   // samples
constexpr int kMergeLimit = 19;  // candidates from this index on are left alone

}  // namespace

void MergeShortVertexCandidates(int16_t lead, const int16_t& start) {
    WorkArea& wa = WA();
    VertexCandidates& v = wa.vertex;
    const auto& d = wa.delin.DelineationSignal[lead];
    const float isoline_angle = wa.cycle_work.IsolineAngle;
    // Angle of the chord from candidate j to candidate k against the isoline.
    auto chord = [&](int j, int k) {
        const int32_t pj = v.VertexPosition[j], pk = v.VertexPosition[k];
        const double q = static_cast<double>(d[pk] - d[pj]) / (2.0 * static_cast<double>(pk - pj));
        const long double deg = RememberedArctan(static_cast<long double>(q)) * 180 / std::numbers::pi_v<long double>;
        return ToInt16(RoundHalfEven(static_cast<double>(deg) - static_cast<double>(isoline_angle)));
    };

    int i = start, last = 0;
    while (i < v.VertexCount && i < kMergeLimit) {
        if (v.VertexSegmentLength[i] >= kShortChord) {
            ++i;
            continue;
        }
        const int16_t polarity = SignOf(static_cast<float>(v.VertexSegmentAngle[i]));
        wa.scratch.WavePolarity = polarity;
        int removed = 0;
        if (i == start || i == last || v.VertexSegmentAngle[i + 1] * polarity > 0) {
            v.VertexSegmentAngle[i] =
                v.VertexPosition[i + 2] > 0
                    ? chord(i, i + 2)
                    : ToInt16(RoundHalfEven((v.VertexSegmentAngle[i + 1] + v.VertexSegmentAngle[i]) / 2.0));
            v.VertexSegmentLength[i] = ToInt16(v.VertexSegmentLength[i] + v.VertexSegmentLength[i + 1]);
            removed = i + 1;
        } else {
            v.VertexSegmentAngle[i - 1] = chord(i - 1, i + 1);
            v.VertexSegmentLength[i - 1] = ToInt16(v.VertexPosition[i + 1] - v.VertexPosition[i - 1]);
            removed = i;
        }
        const int n = v.VertexCount;
        for (int k = removed; k < n; ++k) {
            v.VertexPosition[k] = v.VertexPosition[k + 1];
            v.VertexIsolinePoint[k] = v.VertexIsolinePoint[k + 1];
            v.VertexExtremum[k] = v.VertexExtremum[k + 1];
            v.VertexSegmentAngle[k] = v.VertexSegmentAngle[k + 1];
            v.VertexSegmentLength[k] = v.VertexSegmentLength[k + 1];
            v.VertexHeight[k] = v.VertexHeight[k + 1];
        }
        v.VertexPosition[n] = 0;
        v.VertexSegmentAngle[n] = 0;
        v.VertexSegmentLength[n] = 0;
        v.VertexCount = ToInt16(n - 1);
        last = i = removed;
    }
}

}  // namespace ecg
