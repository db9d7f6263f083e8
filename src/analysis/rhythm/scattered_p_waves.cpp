// The PQ of an uneven rhythm of wide complexes (scattered_p_waves.h).
#include "analysis/rhythm/scattered_p_waves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/work_area.h"

namespace ecg {

namespace {

constexpr float kSteadyPqTolerance = 0.01f;  // s: a cycle's PQ that counts as the ECG's own
constexpr float kScatteredPqSpread = 0.05f;  // s: second smallest to second largest PQ of the cycles

}  // namespace

void ClearPqOfScatteredPWaves() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    // A rhythm of wide complexes at 100 per minute or more in every group.
    if (!(pw.dpq0 > 0.0f) || !WideComplexesUpToMeanRr(kLongestRrAt100) || !UnevenBeatsShown() ||
        RegularBeatsAmongExtraDetections())
        return;
    std::vector<float> pqs;
    int steady = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.cycles.CycleStatus[g][c] < kExcludedCycle) || !(pw.CyclePq[g][c] > 0.0f)) continue;
            pqs.push_back(pw.CyclePq[g][c]);
            if (std::fabs(pw.CyclePq[g][c] - pw.dpq0) <= kSteadyPqTolerance) ++steady;
        }
    }
    const int led = static_cast<int>(pqs.size());
    if (led < 4 || 2 * steady > led) return;
    std::sort(pqs.begin(), pqs.end());
    if (pqs[static_cast<std::size_t>(led - 2)] - pqs[1] < kScatteredPqSpread) return;
    pw.dpq0 = 0.0f;
}

}  // namespace ecg
