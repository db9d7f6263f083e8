// The T wave of a fast wide-complex rhythm taken for a P wave
// (pq_procedure.h: ClearPqOfTWaveTakenForPWave).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

constexpr int kStretchLeads = 12;
constexpr double kSamplesPerSecond = 250.0;
constexpr int kLeastRegularCycles = 5;  // regular cycles averaged
constexpr int kLeastStretch = 20;       // samples from a complex's end to the next onset: 0.08 s
constexpr int kZeroLineSamples = 3;     // samples before the QRS onset that give the zero line
constexpr int kPWaveSpan = 25;          // samples from the P onset towards the QRS: 0.1 s
constexpr int kDirectionSteps = 50;     // power iterations for the T wave's lead vector
constexpr double kOwnWaveShare = 0.125; // of the stretch's size that a wave of its own keeps

using OnsetStretch = std::vector<std::vector<double>>;  // [lead 1..12][k 1..K]: k samples before the QRS onset

// The regular cycles of group 1 (the interval before each within a
// twentieth of the mean RR), at least five and half the intervals, and the
// stretch from the complex before to the QRS onset that they all hold.
bool CyclesOfOneInterval(std::vector<int>& cycles, int& stretch) {
    const WorkArea& wa = WA();
    const int mean_rr = wa.cycles.MeanRrInterval;
    const int n = wa.cycles.CycleCount[1];
    const auto& onset = wa.beatpass.FusedQrsOnset[1];
    const auto& end = wa.beatpass.FusedQrsEnd[1];
    stretch = 0;
    for (int c = 2; c <= n; ++c) {
        if (onset[c] <= 0 || onset[c - 1] <= 0 || end[c - 1] <= onset[c - 1] || end[c - 1] >= onset[c]) continue;
        if (wa.cycles.CycleStatus[1][c] >= kExcludedCycle || wa.cycles.CycleStatus[1][c - 1] >= kExcludedCycle)
            continue;
        if (std::abs(SubInt32(onset[c], onset[c - 1]) - mean_rr) > mean_rr / 20) continue;
        const int room = SubInt32(onset[c], end[c - 1]);
        stretch = cycles.empty() ? room : std::min(stretch, room);
        cycles.push_back(c);
    }
    return static_cast<int>(cycles.size()) >= kLeastRegularCycles &&
           2 * static_cast<int>(cycles.size()) >= n - 1 && stretch >= kLeastStretch;
}

// Each lead's stretch before the QRS onset averaged over the cycles, its
// zero the mean of the samples just before each onset.
OnsetStretch AveragedOnsetStretch(const std::vector<int>& cycles, int k_max) {
    const WorkArea& wa = WA();
    const auto& onset = wa.beatpass.FusedQrsOnset[1];
    OnsetStretch x(kStretchLeads + 1, std::vector<double>(static_cast<std::size_t>(k_max) + 1, 0.0));
    const double share = 1.0 / static_cast<double>(cycles.size());
    for (int lead = 1; lead <= kStretchLeads; ++lead) {
        const auto& a = wa.sig.AnalysisSignal[lead];
        for (const int c : cycles) {
            double zero = 0.0;
            for (int k = 1; k <= kZeroLineSamples; ++k) zero += a[onset[c] - k];
            zero /= kZeroLineSamples;
            for (int k = 1; k <= k_max; ++k) x[lead][static_cast<std::size_t>(k)] += (a[onset[c] - k] - zero) * share;
        }
    }
    return x;
}

// The principal lead direction (unit length) of the stretch's earlier
// half, next to the complex before: the T wave's lead vector.  Empty where
// the stretch is flat.
std::vector<double> EarlierHalfDirection(const OnsetStretch& x, int k_max) {
    std::vector<double> v(kStretchLeads + 1, 1.0);
    v[0] = 0.0;
    for (int step = 0; step < kDirectionSteps; ++step) {
        std::vector<double> w(kStretchLeads + 1, 0.0);
        for (int k = k_max / 2; k <= k_max; ++k) {
            const auto at = static_cast<std::size_t>(k);
            double d = 0.0;
            for (int lead = 1; lead <= kStretchLeads; ++lead) d += x[lead][at] * v[lead];
            for (int lead = 1; lead <= kStretchLeads; ++lead) w[lead] += d * x[lead][at];
        }
        double norm = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) norm += w[lead] * w[lead];
        norm = std::sqrt(norm);
        if (!(norm > 0.0)) return {};
        for (int lead = 1; lead <= kStretchLeads; ++lead) v[lead] = w[lead] / norm;
    }
    return v;
}

}  // namespace

bool ClearPqOfTWaveTakenForPWave() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    if (!(pw.dpq0 > 0.0f) || !FastWideRhythm() || wa.layout.GroupCount != 1 ||
        wa.layout.LeadCount != kStretchLeads || wa.layout.ChannelsPerGroup != kStretchLeads)
        return false;
    std::vector<int> cycles;
    int k_max = 0;
    if (!CyclesOfOneInterval(cycles, k_max)) return false;
    const OnsetStretch x = AveragedOnsetStretch(cycles, k_max);
    const std::vector<double> t = EarlierHalfDirection(x, k_max);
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
