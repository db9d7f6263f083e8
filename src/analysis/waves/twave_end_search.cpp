// T-wave end and QT of one group cycle.
//
// Each lead of the group is searched on the plain 5-sample grid of its
// delineation signal D, against a straight baseline line from 3 samples
// before this QRS onset to 3 samples before the next one:
//   1. the window: the QT limit and norm positions, the search end (1.2 x
//      the QT limit + 35 samples) and the next onset limit;
//   2. the successor test: a premature next complex inside the QT limit at
//      an RR of 119 samples or less gets the overlap estimate, any other
//      next complex cuts the window 5 samples before its onset;
//   3. the overlap estimate: per lead the first sample after the next onset
//      whose analysis-signal level is closest to the level at this onset;
//      the mean over the leads is the T-wave end and the next onset;
//   4. a T wave that would run past the record excludes the cycle;
//   5.-7. per lead the apex walk from 10 samples after the fused QRS end:
//      the first clear rise or fall sets the polarity, alternating turns are
//      retained as the largest maximum and the deepest minimum over the
//      baseline, and the later of the two becomes the apex of the slope walk;
//   8. with both peaks, a biphasic wave may be described by the other peak;
//   9.-11. the leads are classed by their tangent ends against the QT
//      norms, weighted by their steepest steps, and a vote admits one or two
//      classes; the QT is the weighted mean of the admitted leads' ends;
//   12. without an admitted lead the T-wave end falls back to the valued
//      sample nearest the end of the QT window, and the QT stays 0.
// The factors 1.2 (slightly below its decimal), 0.2 and 0.4 (slightly above)
// are doubles applied in extended precision.
#include <algorithm>
#include <cstdlib>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kStep = 5;
constexpr int16_t kMaxPrematureRr = 119;  // an RR up to this (samples) lets a premature beat overlap the T wave
constexpr uint8_t kRhythmShortPair = 7;   // two intervals that together are short

int16_t LeadOfSlot(int16_t group, int k) {
    const LeadLayoutState& layout = WA().layout;
    return layout.LeadOrder[(group - 1) * layout.ChannelsPerGroup + k];
}

// round(f x QtLimit x 250), formed in extended precision.
int32_t QtLimitShare(double f) {
    return RoundHalfEven(static_cast<double>(f * static_cast<long double>(WA().qtnorms.QtLimit) * 250));
}

// The overlap estimate; returns the estimated T-wave end.
int32_t EstimateOverlappedTEnd(int16_t group, int32_t onset, int32_t next) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    long long sum = 0;
    for (int k = 1; k <= channels; ++k) {
        const auto& a = wa.sig.AnalysisSignal[LeadOfSlot(group, k)];
        const int32_t level = a[onset];
        int32_t best = next;
        for (int32_t p = next; p <= wa.tsearch.QtLimitPos; ++p)
            if (std::abs(a[p] - level) < std::abs(a[best] - level)) best = p;
        sum += best - onset;
    }
    return AddInt32(onset, RoundHalfEven(static_cast<double>(sum) / channels));
}

// The baseline line of the lead; false when it is steeper than 1 unit
// per sample.
bool SetBaseline(int16_t lead, int32_t onset, int32_t next, bool has_next) {
    WorkArea& wa = WA();
    TWaveEndSearch& w = wa.tsearch;
    const auto& d = wa.delin.DelineationSignal[lead];
    w.BaselineSlope = 0.0f;
    w.BaselinePos = NearestDelineationSample(lead, onset - 3);
    w.BaselineLevel = d[w.BaselinePos];
    if (has_next) {
        const int32_t p1 = NearestDelineationSample(lead, next - 3);
        if (p1 != w.BaselinePos)
            w.BaselineSlope = static_cast<float>(static_cast<double>(d[p1] - d[w.BaselinePos]) /
                                                 static_cast<double>(p1 - w.BaselinePos));
    }
    return !(std::abs(w.BaselineSlope) > 1.0f);
}

// The apex walk; retains the largest maximum and the deepest minimum.
void WalkToApex(int16_t lead, int32_t next, bool has_next) {
    WorkArea& wa = WA();
    TWaveEndSearch& w = wa.tsearch;
    TWaveLeadScan& r = w.LeadScan[lead];
    const auto& d = wa.delin.DelineationSignal[lead];
    int16_t& pol = wa.scratch.WavePolarity;
    auto height = [&](int32_t p) -> int32_t {
        return d[p] - w.BaselineLevel -
               RoundHalfEven(static_cast<double>(p - w.BaselinePos) * static_cast<double>(w.BaselineSlope));
    };
    pol = 0;
    for (int32_t p = w.TWalkStart; p < w.TApexLimit; ++p) {
        if (d[p] == kNoSample) continue;
        if (pol == 0) {
            const int32_t dd = d[p] - d[p - 10];
            if (dd >= 3) pol = 1;
            else if (dd <= -3) pol = -1;
            continue;
        }
        const int32_t dd = d[p + kStep] - d[p];
        if (dd * pol < 0) {
            const int32_t h = height(p);
            const bool any_peak = r.PositivePeakPos >= 1 || r.NegativePeakPos > 0;
            if (any_peak && p > w.QtLimitPos + 14 && has_next && next > 0 && p > next - 55) {
                const bool weaker = pol > 0 ? std::abs(r.NegativePeakHeight) >= std::abs(h)
                                            : std::abs(h) <= std::abs(r.PositivePeakHeight);
                if (weaker) break;
            }
            if (pol < 0) {
                if (r.NegativePeakPos == 0 || h < r.NegativePeakHeight) {
                    r.NegativePeakPos = p;
                    r.NegativePeakHeight = h;
                }
            } else if (r.PositivePeakPos == 0 || h > r.PositivePeakHeight ||
                       (h > 12 && r.PositivePeakPos < r.NegativePeakPos && dd < -2)) {
                r.PositivePeakPos = p;
                r.PositivePeakHeight = h;
            }
            pol = static_cast<int16_t>(-pol);
            continue;
        }
        // A flat stretch near the end of the walk ends it, unless both waves
        // are still small and enough of the window remains.
        if (p >= w.TApexLimit - 50 && p < wa.time.SampleCount - 15 && d[p + 5] != kNoSample &&
            d[p + 10] != kNoSample && d[p + 15] != kNoSample && std::abs(d[p + 5] - d[p]) < 3 &&
            std::abs(d[p + 10] - d[p + 5]) < 3 && std::abs(d[p + 15] - d[p + 10]) < 3) {
            if (!(r.PositivePeakHeight < 21 && r.NegativePeakHeight < 21 && w.TApexLimit - p > 24)) break;
        }
    }
}

void UseApex(TWaveLeadScan& r, bool maximum) {
    WA().scratch.WavePolarity = maximum ? int16_t{1} : int16_t{-1};
    r.ApexPos = maximum ? r.PositivePeakPos : r.NegativePeakPos;
    r.ApexHeight = maximum ? r.PositivePeakHeight : r.NegativePeakHeight;
}

// The second choice of apex for a lead with both peaks.
void SecondApexChoice(int16_t lead, int32_t next, bool has_next) {
    WorkArea& wa = WA();
    const TWaveEndSearch& w = wa.tsearch;
    TWaveLeadScan& r = wa.tsearch.LeadScan[lead];
    const auto& d = wa.delin.DelineationSignal[lead];
    // The later peak was taken first: the maximum when the minimum came first.
    const bool apex_was_max = r.NegativePeakPos < r.PositivePeakPos;

    if (r.LeadTEnd == 0 && r.LateTEnd == 0) {
        // A biphasic T wave whose earlier half is the larger.
        int32_t other = 0;
        if (apex_was_max && std::abs(r.NegativePeakHeight) > std::abs(r.PositivePeakHeight) &&
            r.PositivePeakPos > w.QtMinPos) {
            UseApex(r, false);
            other = r.PositivePeakPos;
        } else if (!apex_was_max && std::abs(r.PositivePeakHeight) > std::abs(r.NegativePeakHeight) &&
                   r.NegativePeakPos > w.QtMinPos) {
            UseApex(r, true);
            other = r.NegativePeakPos;
        } else {
            return;
        }
        if (!(other - r.ApexPos > 4)) return;
        const int32_t pol = wa.scratch.WavePolarity;
        r.LeadTEnd = other;
        r.TangentEnd = other;
        int32_t m = 0;
        for (int32_t q = r.ApexPos; q <= other && d[q + kStep] != kNoSample; q += kStep)
            m = std::min(m, (d[q + kStep] - d[q]) * pol);
        if (r.LeadTEnd < w.QtMinPos) {
            r.LeadTEnd = 0;
        } else {
            r.SteepestStep = 2 * m * pol;
            r.ApexToEndDrop = d[r.ApexPos] - d[r.LeadTEnd];
        }
        return;
    }

    bool change = false;
    if (apex_was_max) {
        if (r.ApexToEndDrop <= 20 &&
            r.PositivePeakHeight <= -static_cast<double>(r.NegativePeakHeight) / 2 &&
            !(has_next && r.PositivePeakPos < next - 65 && r.ApexToEndDrop >= 5)) {
            UseApex(r, false);
            change = true;
        }
    } else {
        TWaveEndSearch& ws = wa.tsearch;
        if (r.ApexPos < r.LeadTEnd)
            ws.BaselineSlope = static_cast<float>(-static_cast<double>(r.ApexToEndDrop) /
                                                  static_cast<double>(r.LeadTEnd - r.ApexPos));
        const int32_t rest = -r.ApexToEndDrop - r.FurtherDrop;
        const long double pos_h = r.PositivePeakHeight;
        if (r.FurtherDrop > -static_cast<double>(r.ApexToEndDrop) / 2 ||
            (rest < 10 && (rest < 0.2 * pos_h || static_cast<long double>(ws.BaselineSlope) < 0.4)) ||
            (rest < 5 && rest < 0.5 * pos_h)) {
            UseApex(r, true);
            change = true;
        }
    }
    if (change && r.ApexPos > 0) ScanTWaveSlope(lead);
}

// The vote of the leads and the weighted QT.
void VoteOnQt(int16_t group, int16_t cycle, int32_t onset) {
    WorkArea& wa = WA();
    const TWaveEndSearch& w = wa.tsearch;
    enum Class { kBelow, kWithin, kAbove };
    auto class_of = [&](const TWaveLeadScan& r) {
        return r.TangentEnd < w.QtMinPos ? kBelow : r.TangentEnd > w.QtMaxPos ? kAbove : kWithin;
    };
    long long weight[3] = {0, 0, 0};
    bool any = false;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const TWaveLeadScan& r = w.LeadScan[LeadOfSlot(group, k)];
        if (r.LeadTEnd <= 0) continue;
        any = true;
        weight[class_of(r)] += std::abs(r.SteepestStep);
    }
    if (!any) return;
    const long long wb = weight[kBelow], wi = weight[kWithin], wa_ = weight[kAbove];
    bool admitted[3] = {false, false, false};
    if (wa_ > 0 && 10 * wa_ >= 3 * (wb + wi)) {
        admitted[kAbove] = true;
    } else if (wb > 0 && wb >= 5 * (wa_ + wi)) {
        admitted[kBelow] = true;
    } else {
        admitted[kWithin] = true;
        if (4 * wa_ > wb + wi) admitted[kAbove] = true;
    }
    long long total_weight = 0, weighted = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const TWaveLeadScan& r = w.LeadScan[LeadOfSlot(group, k)];
        if (r.LeadTEnd <= 0 || !admitted[class_of(r)]) continue;
        total_weight += std::abs(r.SteepestStep);
        weighted += static_cast<long long>(r.LeadTEnd - onset) * std::abs(r.SteepestStep);
    }
    if (total_weight > 0) {
        const int16_t qt = ToInt16(RoundHalfEven(static_cast<double>(weighted) / static_cast<double>(total_weight)));
        wa.twave.QtSamples[group][cycle] = qt;
        wa.twave.TEnd[group][cycle] = AddInt32(onset, qt);
    }
}

}  // namespace

int32_t NearestDelineationSample(int16_t lead, int32_t p) {
    const WorkArea& wa = WA();
    const auto& d = wa.delin.DelineationSignal[lead];
    const int32_t high = wa.time.SampleCount - 1;
    auto limited = [&](long long q) { return static_cast<int32_t>(std::clamp<long long>(q, 1, high)); };
    if (!wa.delin.DelineationHasValue[lead]) return limited(p);
    for (int32_t offset = 0;; offset = ToInt16(offset + 1)) {
        const int32_t below = limited(static_cast<long long>(p) - offset);
        if (d[below] != kNoSample) return below;
        const int32_t above = limited(static_cast<long long>(p) + offset);
        if (d[above] != kNoSample) return above;
    }
}

void FindTWaveEnd(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    TWaveEndSearch& w = wa.tsearch;
    const QtNorms& n = wa.qtnorms;
    BeatPassTables& b = wa.beatpass;
    const int32_t count = wa.time.SampleCount;
    const int32_t onset = b.FusedQrsOnset[group][cycle];
    const bool has_next = cycle < wa.cycles.CycleCount[group];
    const int32_t next = has_next ? b.FusedQrsOnset[group][cycle + 1] : 0;

    // Window of the cycle; the QT limit in samples is formed in single
    // precision, as ExpectedQtSamples.
    w.QtLimitPos = AddInt32(onset, RoundHalfEven(n.QtLimit * 250.0f));
    w.QtMinPos = ToInt16(onset + n.QtNormMinSamples);
    w.QtMaxPos = ToInt16(onset + n.QtNormMaxSamples);
    w.NextOnsetLimit = has_next ? next - 5 : count - 10;
    const int32_t qt_window = QtLimitShare(1.2);
    w.TSearchEnd = std::min(onset + qt_window + 35, count - 10);

    bool overlap = false;
    if (has_next && next >= 1 && w.TSearchEnd > next - 5) {
        const bool premature = wa.cycles.CycleStatus[group][cycle + 1] == kStatusVentricular ||
                               b.CycleRhythmCode[group][cycle + 1] == kRhythmShortPair;
        if (premature && w.QtLimitPos > next && b.CycleRrIntervals[group][cycle] <= kMaxPrematureRr)
            overlap = true;
        else
            w.TSearchEnd = next - 5;
    }

    if (overlap) {
        wa.twave.TEnd[group][cycle] = EstimateOverlappedTEnd(group, onset, next);
        b.FusedQrsOnset[group][cycle + 1] = wa.twave.TEnd[group][cycle];
    } else {
        w.TApexLimit = onset + qt_window + 20;
        if (w.TApexLimit > count - 10 && wa.cycles.CycleStatus[group][cycle] < 4) {
            wa.cycles.CycleStatus[group][cycle] = kStatusExcluded;
            return;
        }
        w.TApexLimit = std::min(w.TApexLimit, w.TSearchEnd - 10);
        const int32_t fused_end = b.FusedQrsEnd[group][cycle];
        w.TWalkStart = fused_end >= 1 ? fused_end + 10 : onset + QtLimitShare(0.4);

        w.LeadScan.Fill(TWaveLeadScan{});
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(group, k);
            if (!wa.delin.DelineationHasValue[lead]) continue;
            if (!SetBaseline(lead, onset, next, has_next && next >= 1)) continue;
            WalkToApex(lead, next, has_next);
            TWaveLeadScan& r = w.LeadScan[lead];
            const bool has_max = r.PositivePeakPos > 0, has_min = r.NegativePeakPos > 0;
            if (!has_max && !has_min) continue;
            UseApex(r, r.NegativePeakPos < r.PositivePeakPos);
            if (r.ApexPos > 0) ScanTWaveSlope(lead);
            if (has_max && has_min) SecondApexChoice(lead, next, has_next);
        }
        VoteOnQt(group, cycle, onset);
    }

    // Result.
    if (wa.twave.TEnd[group][cycle] >= 1) {
        wa.twave.QtSamples[group][cycle] = ToInt16(wa.twave.TEnd[group][cycle] - onset);
    } else {
        const int16_t last_lead = LeadOfSlot(group, wa.layout.ChannelsPerGroup);
        wa.twave.TEnd[group][cycle] = NearestDelineationSample(last_lead, std::min(onset + qt_window, w.TSearchEnd));
    }
}

}  // namespace ecg
