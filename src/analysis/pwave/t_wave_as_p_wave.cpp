// The T wave of a fast wide-complex rhythm taken for a P wave
// (pq_procedure.h: ClearPqOfTWaveTakenForPWave).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/onset_stretch.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr double kSamplesPerSecond = 250.0;
constexpr int kLeastRegularCycles = 5;  // regular cycles averaged
constexpr int kLeastStretch = 20;       // samples from a complex's end to the next onset: 0.08 s
constexpr int kPWaveSpan = 25;          // samples from the P onset towards the QRS: 0.1 s
constexpr double kOwnWaveShare = 0.125; // of the stretch's size that a wave of its own keeps

// The regular cycles of the one group, at least five and half the
// intervals, and the stretch from the complex before to the QRS onset that
// they all hold.
bool CyclesOfOneInterval(std::vector<int>& cycles, int& stretch) {
    RegularCyclesOfGroup(1, 0, cycles, stretch);
    const int n = WA().cycles.CycleCount[1];
    return static_cast<int>(cycles.size()) >= kLeastRegularCycles &&
           2 * static_cast<int>(cycles.size()) >= n - 1 && stretch >= kLeastStretch;
}

}  // namespace

bool ClearPqOfTWaveTakenForPWave() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    if (!(pw.dpq0 > 0.0f) || !FastWideRhythm() || wa.layout.GroupCount != 1 ||
        wa.layout.LeadCount != kStretchLeads || wa.layout.ChannelsPerGroup != kStretchLeads)
        return false;
    std::vector<std::vector<int>> cycles(2);
    int k_max = 0;
    if (!CyclesOfOneInterval(cycles[1], k_max)) return false;
    const OnsetStretch x = AveragedOnsetStretch(cycles, k_max, 0);
    const std::vector<double> t = EarlierHalfDirection(x, k_max, 0, 0);
    if (t.empty()) return false;
    const double p_onset = kSamplesPerSecond * static_cast<double>(pw.dpq0);  // samples before the QRS onset
    double size = 0.0, own = 0.0;
    for (int k = 1; k <= k_max; ++k) {
        if (k > p_onset || k < p_onset - kPWaveSpan) continue;
        const auto at = static_cast<std::size_t>(k);
        double s = 0.0, d = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) {
            s += x[lead][at] * x[lead][at];
            d += x[lead][at] * t[lead];
        }
        size = std::max(size, std::sqrt(s));
        own = std::max(own, std::sqrt(std::max(0.0, s - d * d)));
    }
    if (!(size > 0.0) || own >= kOwnWaveShare * size) return false;
    pw.dpq0 = 0.0f;
    return true;
}

}  // namespace ecg
