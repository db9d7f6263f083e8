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
#include "base/checked.h"

namespace ecg {
namespace {

constexpr double kSamplesPerSecond = 250.0;
constexpr int kLeastRegularCycles = 5;  // regular cycles averaged
constexpr int kLeastStretch = 20;       // samples from a complex's end to the next onset: 0.08 s
constexpr int kPWaveSpan = 25;          // samples from the P onset towards the QRS: 0.1 s

// The regular cycles of the one group: at least five, and one in `share`
// of the intervals.
bool EnoughRegularCycles(const std::vector<int>& cycles, int share) {
    const int n = WA().cycles.CycleCount[1];
    return static_cast<int>(cycles.size()) >= kLeastRegularCycles && share * static_cast<int>(cycles.size()) >= n - 1;
}

// The stretch the cycles all hold where each complex before is taken to end
// no later than the group's median fused width after its onset: the end
// walk of a complex whose tail runs into its T wave may stop anywhere along
// that T wave, and the shortest stretch is then too short to read.
int StretchWithinMedianWidth(const std::vector<int>& cycles) {
    const WorkArea& wa = WA();
    const int width = MedianFusedQrsWidth(1);
    const auto& onset = wa.beatpass.FusedQrsOnset[1];
    const auto& end = wa.beatpass.FusedQrsEnd[1];
    int stretch = 0;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const int c = cycles[i];
        const int room = SubInt32(onset[c], std::min(end[c - 1], onset[c - 1] + width));
        stretch = i == 0 ? room : std::min(stretch, room);
    }
    return stretch;
}

// The stretch over the P wave's place (kPWaveSpan samples from `p_onset`
// towards the QRS), cleared of the lead vector `t`, keeps less than
// kOwnWaveShare of its largest size there: the wave found there is of that
// lead vector.
bool OfLeadVector(const OnsetStretch& x, const std::vector<double>& t, double p_onset, int k_max) {
    if (t.empty()) return false;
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
    return size > 0.0 && own < kOwnWaveShare * size;
}

// Where the tail of the complex before fills the stretch's earlier end
// (EndOfTailBefore), its earlier half gives the tail's lead vector, not the
// T wave's: the T wave then stands between the tail's end and the onset, and
// the earlier half of that part gives its lead vector.
bool OfTWavePastTail(const OnsetStretch& x, double p_onset, int k_max) {
    const int tail_end = EndOfTailBefore(x, k_max);
    return tail_end >= kLeastPastTail && OfLeadVector(x, EarlierHalfDirection(x, tail_end, 0, 0), p_onset, k_max);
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
    RegularCyclesOfGroup(1, 0, cycles[1], k_max);
    if (!EnoughRegularCycles(cycles[1], 3)) return false;
    const double p_onset = kSamplesPerSecond * static_cast<double>(pw.dpq0);  // samples before the QRS onset
    bool t_wave = false;
    if (k_max >= kLeastStretch && EnoughRegularCycles(cycles[1], 2)) {
        const OnsetStretch x = AveragedOnsetStretch(cycles, k_max, 0);
        t_wave = OfLeadVector(x, EarlierHalfDirection(x, k_max, 0, 0), p_onset, k_max) ||
                 OfTWavePastTail(x, p_onset, k_max);
    } else {
        // The stretch taken from the complexes' median end reaches into the
        // tail of a complex that ends later: only a T wave past that tail
        // is read there.  Such a tail and the T wave after it stand alike
        // before every complex, and a third of the intervals regular
        // (the fused onsets of a tachycardia whose complexes run into one
        // another move a few samples from beat to beat) show them.
        k_max = StretchWithinMedianWidth(cycles[1]);
        if (k_max >= kLeastStretch) t_wave = OfTWavePastTail(AveragedOnsetStretch(cycles, k_max, 0), p_onset, k_max);
    }
    if (!t_wave) return false;
    pw.dpq0 = 0.0f;
    return true;
}

}  // namespace ecg
