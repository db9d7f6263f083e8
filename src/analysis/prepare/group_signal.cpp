#include "analysis/prepare/group_signal.h"

#include <cstdlib>

#include "analysis/detection/r_peak_detection.h"
#include "analysis/prepare/moving_average.h"
#include "analysis/prepare/pacing_spikes.h"
#include "analysis/work_area.h"
#include "base/checked_copy.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kSpikeStep = 10;           // a lone sample this far above (below) both neighbours
constexpr long double kSpikeSymmetry = 0.7; // both steps of a lone spike are alike
constexpr long double kSpikeFlatBelow = 0.4;  // the neighbours' own steps stay small against it
constexpr long double kSpikeFlatAbove = 0.25;
constexpr long double kOscillationPerTenSeconds = 1000.0;

// Measures of the complex restoration start from 0 for the lead.
void ClearLeadMeasures(int lead) {
    LeadNoiseMeasures& m = WA().noise;
    m.LeadWidthLimit[lead] = 0;
    for (int c = 1; c <= kMaxCycles; ++c) {
        m.InterbeatSwing[lead][c] = 0;
        m.InterbeatSegmentLength[lead][c] = 0;
        m.CycleJumpAmplitude[lead][c] = 0;
    }
}

using LeadView = CheckedRangeView<OneLeadSignal>;

// With a pacemaker: the filtered signal with each group spike bridged by a
// straight line from its first to its last sample.
void BridgeSpikes(int16_t group, int lead, int32_t n) {
    WorkArea& wa = WA();
    const OneLeadSignal& s = wa.sig.SmoothedSignal[lead];
    OneLeadSignal& a = wa.sig.AnalysisSignal[lead];
    CopyCheckedRange(a, s, 1, n);
    for (int j = 1; j <= wa.spikes.GroupSpikeCount[group]; ++j) {
        const int32_t from = wa.spikes.GroupSpikeStart[group][j];
        const int32_t to = wa.spikes.GroupSpikeEnd[group][j];
        if (to - from < 2) continue;
        const float slope = static_cast<float>(s[to] - s[from]) / static_cast<float>(to - from);
        for (int32_t i = from + 1; i <= to - 1; ++i) {
            const float rise = static_cast<float>(i - from) * slope;
            a[i] = ToInt16(s[from] + RoundHalfEven(rise));
        }
    }
}

// A lone sample that steps by more than 10 units from both neighbours, by
// about as much on each side, while the neighbours continue nearly flat.
template <typename Samples>
bool IsLoneSpike(const Samples& x, int32_t i) {
    const int32_t d1 = x[i] - x[i - 1], d2 = x[i] - x[i + 1];
    const int32_t e1 = x[i - 1] - x[i - 2], e2 = x[i + 1] - x[i + 2];
    if (!((d1 > kSpikeStep && d2 > kSpikeStep) || (d1 < -kSpikeStep && d2 < -kSpikeStep))) return false;
    const long double a1 = std::abs(d1), a2 = std::abs(d2);
    if (!(a1 > kSpikeSymmetry * a2 && a2 > kSpikeSymmetry * a1)) return false;
    const int32_t sign = d1 > 0 ? 1 : -1;
    const long double s1 = sign * e1, s2 = sign * e2;
    return -kSpikeFlatBelow * a1 < s1 && s1 < kSpikeFlatAbove * a1 && -kSpikeFlatBelow * a2 < s2 &&
           s2 < kSpikeFlatAbove * a2;
}

// Positions 1, 2 and n - 1, n take the nearest computed value.
void FillEdges(OneLeadSignal& b, int32_t n) {
    b[1] = b[2] = b[3];
    b[n - 1] = b[n] = b[n - 2];
}

// Without a pacemaker: 5-point moving average with single-sample spike repair.
void SmoothLead(int lead, int32_t n) {
    WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.InputSignal250[lead];
    OneLeadSignal& a = wa.sig.AnalysisSignal[lead];
    if (n < 5) {  // no position has two neighbours on each side
        CopyCheckedRange(a, x, 1, n);
        return;
    }
    OneLeadSignal& b = wa.sig.OneLeadBuffer;
    RoundedMovingAverage(x, b, n, 3, n - 2, 2, 2);
    // The average has read samples 1..n: the spike test reads only those.
    const LeadView in(x, 1);
    for (int32_t i = 3; i <= n - 2; ++i) {
        if (!IsLoneSpike(in, i)) continue;
        const long long s = static_cast<long long>(x[i - 2]) + x[i - 1] + x[i + 1] + x[i + 2];
        b[i] = ToInt16(RoundHalfEven(static_cast<double>(s) * 0.25));
    }
    FillEdges(b, n);  // a repaired sample next to an edge carries over to it
    CopyCheckedRange(a, b, 1, n);
}

// m moves to the value nearest 0 of itself and two differences that must
// share its strict sign; false when one of them does not.
bool NarrowToSameSign(int32_t& m, int32_t u, int32_t v) {
    const bool positive = m > 0;
    if (positive ? !(u > 0 && v > 0) : !(u < 0 && v < 0)) return false;
    for (int32_t d : {u, v})
        if (std::abs(d) < std::abs(m)) m = d;
    return true;
}

// The oscillation measure: the summed size of the extremes that repeat every
// 4 samples (an extreme at i with extremes of the same kind at i - 4 and
// i + 4).
template <typename Samples>
int32_t OscillationOf(const Samples& a, int32_t n) {
    int32_t total = 0;
    for (int32_t i = 8; i <= n - 7; ++i) {
        const int32_t p = a[i] - a[i - 2], q = a[i] - a[i + 2];
        int32_t m;
        if (p > 0 && q > 0)
            m = std::min(p, q);
        else if (p < 0 && q < 0)
            m = std::max(p, q);
        else
            continue;
        if (!NarrowToSameSign(m, a[i - 4] - a[i - 6], a[i - 4] - a[i - 2])) continue;
        if (!NarrowToSameSign(m, a[i + 4] - a[i + 2], a[i + 4] - a[i + 6])) continue;
        total = AddInt32(total, std::abs(m));
    }
    return total;
}

// The walk reads samples 2..n - 1; when they lie inside the lead it reads
// them without a check per access.
int32_t Oscillation(const OneLeadSignal& a, int32_t n) {
    if (n - 7 >= 8 && LeadView::Covers(2, n - 1)) return OscillationOf(LeadView(a, 2), n);
    return OscillationOf(a, n);
}

// A 4-point moving average (one more sample on the left) for a lead that
// oscillates.
void AverageFour(OneLeadSignal& a, int32_t n) {
    if (n < 5) return;
    OneLeadSignal& b = WA().sig.OneLeadBuffer;
    RoundedMovingAverage(a, b, n, 3, n - 2, 2, 1);
    CopyCheckedRange(a, b, 1, n);
}

// After the detection, a lead whose complex of a cycle lacks a point takes
// the onset and end of the first complete lead of the ranking.
void CompleteQrsPoints(int16_t group) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    const int channels = wa.layout.ChannelsPerGroup;
    auto complete = [&](int lead, int c) {
        return t.LeadQrsOnset[lead][c] > 0 && t.LeadMainPeak[lead][c] > 0 && t.LeadQrsEnd[lead][c] > 0;
    };
    for (int k = 1; k <= channels; ++k) {
        const int lead = LeadOfSlot(group, k);
        for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
            if (complete(lead, c)) continue;
            t.LeadQrsOnset[lead][c] = 0;
            t.LeadQrsEnd[lead][c] = 0;
            for (int h = 1; h <= channels && t.LeadQrsOnset[lead][c] == 0; ++h) {
                const int other = wa.ranking.LeadOrderByHS0[group][h];
                if (other < 1 || other > kLeadCount || !complete(other, c)) continue;
                t.LeadQrsOnset[lead][c] = t.LeadQrsOnset[other][c];
                t.LeadQrsEnd[lead][c] = t.LeadQrsEnd[other][c];
            }
        }
    }
}

}  // namespace

void BuildGroupSignal(int16_t group) {
    WorkArea& wa = WA();
    wa.run.AbortFlag = 0;
    const bool paced = wa.run.PacemakerMode != 0;
    if (paced && wa.run.SpikeBlankingEnabled) return;
    if (paced) DetectPacingSpikes(group);

    const int32_t n = wa.time.SampleCount;
    const int channels = wa.layout.ChannelsPerGroup;
    const long double oscillation_limit = kOscillationPerTenSeconds * wa.time.RecordLengthFactor;
    for (int k = 1; k <= channels; ++k) {
        const int lead = LeadOfSlot(group, k);
        if (lead < 1 || lead > kLeadCount) return;
        ClearLeadMeasures(lead);
        if (paced)
            BridgeSpikes(group, lead, n);
        else
            SmoothLead(lead, n);
        OneLeadSignal& a = wa.sig.AnalysisSignal[lead];
        wa.spikes.LeadOscillation[lead] = Oscillation(a, n);
        if (wa.spikes.LeadOscillation[lead] > oscillation_limit) AverageFour(a, n);
        CopyCheckedRange(wa.sig.GroupSignalCopy[lead], a, 1, n);
    }

    DetectRPeaks(kLoadTimePass, group);
    CompleteQrsPoints(group);
}

}  // namespace ecg
