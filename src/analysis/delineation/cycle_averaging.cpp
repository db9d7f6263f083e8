// Selection of the cycles for averaging and the 200-sample averaged cycle of
// every lead.
//
// For each lead of each group, after the last delineation round:
//   1. inclusion passes: the proposed, delineated, typical cycles; when
//      fewer than 3 per 10 seconds, every delineated typical cycle; when
//      still fewer, every delineated cycle (with a deviation class also the
//      marked ones and those the driver set aside);
//   2. outlier removal: with a widening threshold, the cycle whose measure
//      strays most from the lead's reference values is dropped, field by
//      field, until enough cycles stay;
//   3. position agreement: where enough cycles remain, those whose QRS end
//      or onset disagrees with the group's are dropped;
//   4. averaging: the analysis signal of every included cycle, 200 samples
//      with sample AveragedCycleAnchor on the cycle's aligned position,
//      averaged sample by sample.
//
// W, the wanted number of cycles, is 3 x RecordLengthFactor in single
// precision, as are the thresholds; 1.8 is its double value and the quotient
// with it is compared unrounded.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr uint8_t kIncluded = 0, kLeftOut = 1;
// Fields of CycleMeasures (mm) searched for outliers, in this order: Q, R,
// R', S, T above its start, ST, T+, T-.
constexpr int kOutlierFields[] = {4, 5, 6, 10, 11, 12, 13, 14};
// The threshold widens by 0.5 mm per pass; past this many passes the
// remaining cycles are kept as they stand (a lead whose measures stray by
// more than 200 mm).
constexpr int kMaxWidenings = 400;

// The QRS peaks of a lead whose complexes kept their smoothed form under
// broadband noise: searched from this many samples before the anchor to
// this many past the expected QRS end (kExpectedQrsEnd after the anchor
// without a point-13 offset); the baseline is the mean of the samples
// kBaseFirst..kBaseLast before the anchor; a peak of fewer than kLeastPeak
// units above or below it is left as read; the input's peak is the largest
// within one sample of the smoothed one's.
constexpr int kPeakLeadIn = 5;
constexpr int kPeakOverrun = 5;
constexpr int kExpectedQrsEnd = 40;
constexpr int kBaseFirst = 7, kBaseLast = 3;
constexpr double kLeastPeak = 20.0;

using CycleFlags = CheckedArray<uint8_t, 1, kMaxCycles>;

struct LeadSelection {
    int16_t group;
    int16_t lead;
    int16_t count;  // cycles of the group
    float wanted;   // W

    uint8_t& Inclusion(int16_t c) const { return WA().averaging.CycleInclusion[lead][c]; }
    uint8_t Failed(int16_t c) const { return WA().points.DelineationFailed[lead][c]; }
    bool Typical(int16_t c) const { return WA().averaging.AtypicalCycle[group][c] == 0; }
    int CountIncluded() const {
        int n = 0;
        for (int16_t c = 1; c <= count; ++c)
            if (Inclusion(c) == kIncluded) ++n;
        return n;
    }
};

int IncludeCycles(const LeadSelection& s) {
    const WorkArea& wa = WA();
    int n = 0;
    for (int16_t c = 1; c <= s.count; ++c) {
        const bool in = wa.selection.AveragingCandidate[s.group][c] == 1 && s.Failed(c) == kDelineated && s.Typical(c);
        s.Inclusion(c) = in ? kIncluded : kLeftOut;
        if (in) ++n;
    }
    if (n >= s.wanted) return n;
    n = 0;
    for (int16_t c = 1; c <= s.count; ++c) {
        if (s.Failed(c) == kDelineated && s.Typical(c)) {
            s.Inclusion(c) = kIncluded;
            ++n;
        }
    }
    if (n >= s.wanted) return n;
    n = 0;
    const bool any_class = wa.selection.CycleDeviationClass > 0;
    for (int16_t c = 1; c <= s.count; ++c) {
        if (any_class ? s.Failed(c) != kDelineationFailedFlag : s.Failed(c) == kDelineated) {
            s.Inclusion(c) = kIncluded;
            ++n;
        }
    }
    return n;
}

struct Deviation {
    float d = 0.0f;
    int16_t cycle = 0;
};

// The cycle not yet excluded whose field p strays most from the lead's
// reference value; the first such cycle is taken whatever its deviation,
// a later one only when it strays strictly more.
Deviation FindMostDeviatingCycle(const LeadSelection& s, const CycleFlags& x, int p) {
    const auto& m = WA().points.CycleMeasures[s.lead];
    Deviation best;
    for (int16_t c = 1; c <= s.count; ++c) {
        if (x[c] != 0) continue;
        const float e = std::fabs(m[c][p] - m[0][p]);
        if (best.cycle == 0 || e > best.d) {
            best.d = e;
            best.cycle = c;
        }
    }
    return best;
}

bool Excludes(int p, float d, float t, float good_measure) {
    switch (p) {
        case 5:
        case 6:
        case 10:
            return (d > t && 1.5f * d > good_measure) || d > 5.0f * t;
        case 12:
            return 2.0f * d > t;
        default:
            return d > t;
    }
}

void RemoveOutliers(const LeadSelection& s, int n) {
    const float good_measure = WA().selection.LeadGoodCycleMeasure[s.lead];
    CycleFlags x;
    x.Fill(uint8_t{0});
    auto reset = [&] {
        for (int16_t c = 1; c <= s.count; ++c) x[c] = s.Inclusion(c) == kIncluded ? 0 : 1;
    };
    reset();
    // A lead with fewer than three included cycles stops once all of them
    // are kept.
    const int enough = std::min(3, n);
    float t = 0.5f;
    int kept = 0;
    for (int pass = 0; (kept < s.wanted || 0.75f * n > kept) && (kept < enough || t < 5.0f) && pass < kMaxWidenings;
         ++pass) {
        t += 0.5f;
        reset();
        for (const int p : kOutlierFields) {
            const Deviation dev = FindMostDeviatingCycle(s, x, p);
            if (dev.cycle != 0 && Excludes(p, dev.d, t, good_measure)) x[dev.cycle] = 1;
        }
        kept = 0;
        for (int16_t c = 1; c <= s.count; ++c)
            if (x[c] == 0) ++kept;
    }
    for (int16_t c = 1; c <= s.count; ++c)
        if (x[c] == 1) s.Inclusion(c) = kLeftOut;
}

long long Distance(long long a, long long b) { return std::llabs(a - b); }

void AgreePositions(const LeadSelection& s, int n) {
    const WorkArea& wa = WA();
    const int m = s.CountIncluded();
    if (!(m > s.wanted && static_cast<long double>(m - 1) > n / Extended(1.8))) return;
    auto end_gap = [&](int16_t c) {
        return Distance(wa.points.GroupPoint13[s.group][c], wa.points.LeadCyclePoints[s.lead][c][13]);
    };
    auto onset_gap = [&](int16_t c) {
        return Distance(AlignedPosition(s.group, c), wa.points.LeadCyclePoints[s.lead][c][6]);
    };
    float t = 5.0f;
    int agreeing = 0;
    while ((agreeing < 3 || 0.75f * m > agreeing) && t < 20.0f) {
        t += 1.0f;
        agreeing = 0;
        for (int16_t c = 1; c <= s.count; ++c)
            if (s.Inclusion(c) == kIncluded && end_gap(c) < t && onset_gap(c) < t) ++agreeing;
    }
    for (int16_t c = 1; c <= s.count; ++c)
        if (s.Inclusion(c) == kIncluded && (end_gap(c) >= 1.5f * t || onset_gap(c) >= t))
            s.Inclusion(c) = kLeftOut;
}

using AveragedSums = CheckedArray<int32_t, 1, kAveragedCycleLength>;
using AveragedTrace = CheckedArray<double, 1, kAveragedCycleLength>;

struct PeakRatios {
    float upward = 0.0f, downward = 0.0f;
};

// The ratio of the input's QRS peak to the smoothed signal's, both taken
// above their own baseline over the same cycles; 0 for a peak too small to
// be weighed.  Smoothing only lowers a peak: the ratio is 1 at the least.
float PeakRatio(const AveragedTrace& smoothed, const AveragedTrace& input, int first, int last,
                double base_smoothed, double base_input, int sign) {
    int peak = first;
    for (int i = first; i <= last; ++i)
        if (sign * (smoothed[i] - smoothed[peak]) > 0.0) peak = i;
    const double height = sign * (smoothed[peak] - base_smoothed);
    if (height < kLeastPeak) return 0.0f;
    double input_height = sign * (input[peak] - base_input);
    for (int i = std::max(peak - 1, first); i <= std::min(peak + 1, last); ++i)
        input_height = std::max(input_height, sign * (input[i] - base_input));
    return static_cast<float>(std::max(1.0, input_height / height));
}

// The averages of the in-complex samples and of the input over the same
// cycles (sums of the valued samples of each position), their baselines before
// the anchor and their peaks over the QRS.
PeakRatios MeasurePeakRatios(const AveragedSums& smoothed_sums, const AveragedSums& input_sums,
                             const AveragedSums& valued) {
    const TypicalCycleSelection& sel = WA().selection;
    const int anchor = sel.AveragedCycleAnchor;
    AveragedTrace smoothed, input;
    smoothed.Fill(0.0);
    input.Fill(0.0);
    for (int i = 1; i <= kAveragedCycleLength; ++i) {
        if (valued[i] == 0) continue;
        smoothed[i] = static_cast<double>(smoothed_sums[i]) / valued[i];
        input[i] = static_cast<double>(input_sums[i]) / valued[i];
    }
    const int end_offset = sel.Point13Offset < 0 ? -sel.Point13Offset : kExpectedQrsEnd;
    const int first = anchor - kPeakLeadIn, last = std::min(anchor + end_offset + kPeakOverrun, kAveragedCycleLength);
    if (anchor - kBaseFirst < 1 || first > last) return {};
    double base_smoothed = 0.0, base_input = 0.0;
    for (int i = anchor - kBaseFirst; i <= anchor - kBaseLast; ++i) {
        if (valued[i] == 0) return {};
        base_smoothed += smoothed[i];
        base_input += input[i];
    }
    for (int i = first; i <= last; ++i)
        if (valued[i] == 0) return {};
    const double n = kBaseFirst - kBaseLast + 1;
    base_smoothed /= n;
    base_input /= n;
    return {PeakRatio(smoothed, input, first, last, base_smoothed, base_input, 1),
            PeakRatio(smoothed, input, first, last, base_smoothed, base_input, -1)};
}

// Whether the lead's complexes kept their smoothed form under broadband
// noise.  A tremor spread over the body reaches every electrode, the chest
// electrodes often with a smaller share of it: a lead whose complexes were
// mostly left smoothed while the noise between them stays under the
// broadband level counts where another lead of the ECG carries that noise
// over its complexes.  Its sharp R and S peaks were lowered as much.
bool LeftSmoothedUnderNoise(int16_t lead) {
    const WorkArea& wa = WA();
    const uint8_t left = wa.noise.ComplexesLeftSmoothed[lead];
    if (left != 2) return left == 1;
    for (int k = 1; k <= wa.layout.LeadCount; ++k)
        if (wa.noise.ComplexesLeftSmoothed[wa.layout.LeadOrder[k]] == 1) return true;
    return false;
}

// Averages the included cycles whose window lies inside the record.  A
// missing sample (NoSample) is left out of its position's mean; a position
// without any valued sample stays NoSample.  Where the lead's complexes
// kept their smoothed form under broadband noise, the unsmoothed input and
// the in-complex samples the single cycles' waves are read on
// (InComplexSample: the analysis signal through the delineation's filter of
// a noisy lead) are averaged over the same cycles as well, for the ratios
// of the input's QRS peaks to theirs.
void AverageCycles(const LeadSelection& s) {
    WorkArea& wa = WA();
    AveragedSums sums;
    AveragedSums input_sums;
    AveragedSums measured_sums;
    AveragedSums valued;
    sums.Fill(0);
    input_sums.Fill(0);
    measured_sums.Fill(0);
    valued.Fill(0);
    wa.averaging.UpwardPeakRatio[s.lead] = 0.0f;
    wa.averaging.DownwardPeakRatio[s.lead] = 0.0f;
    const bool left_smoothed = LeftSmoothedUnderNoise(s.lead);
    const auto& signal = wa.sig.AnalysisSignal[s.lead];
    const auto& unsmoothed = wa.sig.InputSignal250[s.lead];
    const int32_t anchor = wa.selection.AveragedCycleAnchor;
    int count = 0;
    for (int16_t c = 1; c <= s.count; ++c) {
        if (s.Inclusion(c) != kIncluded) continue;
        const long long start = static_cast<long long>(AlignedPosition(s.group, c)) - anchor;
        if (start < 1 || start + kAveragedCycleLength > wa.time.SampleCount) continue;
        ++count;
        for (int i = 1; i <= kAveragedCycleLength; ++i) {
            const int16_t v = signal[start + i];
            if (v == kNoSample) continue;
            sums[i] += v;
            ++valued[i];
            if (!left_smoothed) continue;
            input_sums[i] += unsmoothed[start + i];
            const bool filtered = signal[start + i - 1] != kNoSample && signal[start + i + 1] != kNoSample;
            measured_sums[i] += filtered ? InComplexSample(s.lead, ToInt32(start + i)) : v;
        }
    }
    auto& averaged = wa.averaging.AveragedCycle[s.lead];
    if (count == 0) {
        averaged.Fill(int16_t{0});
        wa.points.DelineationFailed[s.lead][0] = kDelineationFailedFlag;
        return;
    }
    for (int i = 1; i <= kAveragedCycleLength; ++i)
        averaged[i] = valued[i] > 0 ? ToInt16(RoundHalfEven(static_cast<double>(sums[i]) / valued[i])) : kNoSample;
    if (!left_smoothed) return;
    const PeakRatios r = MeasurePeakRatios(measured_sums, input_sums, valued);
    wa.averaging.UpwardPeakRatio[s.lead] = r.upward;
    wa.averaging.DownwardPeakRatio[s.lead] = r.downward;
}

}  // namespace

int32_t AlignedPosition(int16_t group, int16_t cycle) {
    const WorkArea& wa = WA();
    const int16_t lead = wa.selection.LeadingLead[group];
    if (lead == 0) return wa.points.CycleReference[group][cycle];
    const int16_t p = wa.selection.AlignPoint[group];
    const int point = p == 7 || p == 9 ? p : 6;
    return SubInt32(wa.points.LeadCyclePoints[lead][cycle][point],
                    SubInt32(wa.selection.AlignPointOffset[group], wa.selection.AlignShiftUnderNoise[group][cycle]));
}

void SelectCyclesForAveraging() {
    const WorkArea& wa = WA();
    const float wanted = 3.0f * wa.time.RecordLengthFactor;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        AlignCyclesOnTheirQrs(g);
        for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const LeadSelection s{g, LeadOfSlot(g, k), wa.cycles.CycleCount[g], wanted};
            const int n = IncludeCycles(s);
            if (n >= wanted || (n >= 1 && wa.selection.CycleDeviationClass > 0)) RemoveOutliers(s, n);
            AgreePositions(s, n);
            AverageCycles(s);
        }
    }
}

}  // namespace ecg
