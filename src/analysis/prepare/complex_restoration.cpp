// The analysis signal is a smoothed form of the 250-per-second input:
// smoothing blunts the QRS complexes, and the input carries mains
// interference with a period of exactly 5 samples.  The residual of a lead,
// r(n) = InputSignal250[n] - AnalysisSignal[n], is what the smoothing
// removed; outside the complexes it is dominated by that interference.  The
// phase of a sample is its place in the 5-sample period, 1..5.
#include "analysis/prepare/complex_restoration.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "analysis/prepare/extremum_walker.h"
#include "analysis/prepare/typical_mean.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kPeriod = 5;               // samples per 20 ms mains period
constexpr int32_t kMarkMargin = 3;       // samples left free around spikes and complexes (pacemaker)
constexpr int32_t kRowLead = 12;         // with a pacemaker, rows kept this far ahead of the output
constexpr int32_t kEstimateReach = 25;   // the estimates need this many samples beside a complex
constexpr int32_t kJumpStep = 25;        // a one-sample step larger than this is a jump
constexpr long double kJumpFlatShare = 0.05;
constexpr int32_t kInterbeatAfterEnd = 50;
constexpr int32_t kInterbeatBeforeOnset = 20;
// A strongly disturbed complex whose two estimates span less than this
// share of the scatter before it, and no more than a wave that disturbs a
// complex (class 1), has no mains wave beside it: broadband noise filled
// the residual.
constexpr int32_t kBroadbandSpan = 30;
constexpr long double kBroadbandSpanShare = 0.4;
// Past that bound the span still comes from broadband noise where the
// residuals scatter that widely on both sides of the complex, up to the span
// that with such a scatter marks a complex strongly disturbed by itself.
constexpr int32_t kBroadbandSpanBothSides = 60;

using PhaseValues = std::array<int32_t, kPeriod + 1>;  // index 1..5

int32_t Residual(int lead, int32_t n) {
    const WorkArea& wa = WA();
    return wa.sig.InputSignal250[lead][n] - wa.sig.AnalysisSignal[lead][n];
}

// ---------------------------------------------------------------------------
// With a pacemaker: a 5 x 5 table of residuals, one column per phase, kept
// filled from stretches outside pacing spikes and QRS complexes.

struct PacedCursor {
    int32_t pos = 3;  // next sample to collect
    int cycle = 1;
    int spike = 1;
};

// Before each sample: the cursor jumps whole periods over the next pacing
// spike and the next QRS complex once it has come near them.  A cycle
// without a complex in this lead is passed over.
void SkipMarked(PacedCursor& cur, int16_t group, int lead) {
    const WorkArea& wa = WA();
    const int32_t limit = wa.time.SampleCount - kPeriod;
    if (cur.spike <= wa.spikes.GroupSpikeCount[group] &&
        cur.pos >= wa.spikes.GroupSpikeStart[group][cur.spike] - kMarkMargin) {
        while (cur.pos <= wa.spikes.GroupSpikeEnd[group][cur.spike] + kMarkMargin && cur.pos < limit)
            cur.pos += kPeriod;
        ++cur.spike;
    }
    const int cycles = wa.cycles.CycleCount[group];
    while (cur.cycle <= cycles && wa.lead_complexes.LeadQrsEnd[lead][cur.cycle] <= 0) ++cur.cycle;
    if (cur.cycle <= cycles && cur.pos >= wa.lead_complexes.LeadQrsOnset[lead][cur.cycle] - kMarkMargin) {
        while (cur.pos <= wa.lead_complexes.LeadQrsEnd[lead][cur.cycle] + kMarkMargin && cur.pos < limit)
            cur.pos += kPeriod;
        ++cur.cycle;
    }
}

using ResidualRow = std::array<int32_t, kPeriod>;

// Five consecutive samples into one row; a sample is stored only below
// `store_below`, the cursor moves on regardless.
void CollectRow(ResidualRow& row, PacedCursor& cur, int16_t group, int lead, int32_t store_below) {
    for (int col = 0; col < kPeriod; ++col) {
        SkipMarked(cur, group, lead);
        if (cur.pos < store_below) row[static_cast<std::size_t>(col)] = Residual(lead, cur.pos);
        ++cur.pos;
    }
}

void RemovePacedLeadInterference(int16_t group, int lead) {
    WorkArea& wa = WA();
    const int32_t n_end = wa.time.SampleCount;
    std::array<ResidualRow, kPeriod> rows{};
    PacedCursor cur;
    for (ResidualRow& row : rows) CollectRow(row, cur, group, lead, n_end);

    std::array<int32_t, kPeriod> estimate{};
    std::size_t next_row = 0;
    for (int32_t n = 3; n <= n_end - 3; ++n) {
        bool refilled = false;
        if (cur.pos - kRowLead < n) {
            CollectRow(rows[next_row], cur, group, lead, n_end - 2);
            next_row = (next_row + 1) % kPeriod;
            refilled = true;
        }
        if (n == 3 || refilled) {
            for (std::size_t col = 0; col < kPeriod; ++col) {
                std::array<int32_t, 5> column{};
                for (std::size_t r = 0; r < kPeriod; ++r) column[r] = rows[r][col];
                estimate[col] = MeanOfThreeMostTypical(column);
            }
        }
        const std::size_t k = static_cast<std::size_t>((n - 3) % kPeriod);
        wa.sig.GroupSignalCopy[lead][n] = ToInt16(wa.sig.InputSignal250[lead][n] - estimate[k]);
    }
}

// ---------------------------------------------------------------------------
// Without a pacemaker: per complex, the interference per phase in the 20
// samples before its onset and after its aligned end.

struct ComplexEstimate {
    PhaseValues before{};
    PhaseValues after{};
    int32_t dev_all = 0;     // scatter of the residuals around both estimates
    int32_t dev_before = 0;  // the same before the complex only
    int32_t dev_after = 0;   // the same after the complex only, 0 without estimates there
    int32_t start = 0;       // onset - 10
    int32_t finish = 0;      // end + 5, aligned to a whole number of periods after start
    int32_t span = 0;        // range of 0 and the estimates
    int cls = 0;             // 0 quiet, 1 disturbed (bounds narrowed), 2 strongly disturbed
};

struct CycleBounds {
    int32_t on = 0, en = 0;
};

// The interference estimates per phase before and after the complex, with
// the scatter of the residuals around them.
ComplexEstimate EstimateInterference(int16_t group, int lead, int c, CycleBounds b) {
    const WorkArea& wa = WA();
    const int cycles = wa.cycles.CycleCount[group];
    ComplexEstimate e;
    if (b.on > kEstimateReach) {
        for (int l = 1; l <= kPeriod; ++l) {
            long long s = 0;
            for (int i = 1; i <= 4; ++i) s += Residual(lead, b.on - 5 - 5 * i + l);
            e.before[l] = RoundHalfEven(0.25 * static_cast<double>(s));
        }
        for (int l = 1; l <= kPeriod; ++l)
            for (int i = 2; i <= 4; ++i) {
                const int32_t n = b.on - 5 - 5 * i + l;
                if (c == 1 || n > wa.lead_complexes.LeadQrsEnd[lead][c - 1])
                    e.dev_all = AddInt32(e.dev_all, std::abs(Residual(lead, n) - e.before[l]));
            }
        e.dev_before = e.dev_all;
    }
    e.start = b.on - 10;
    e.finish = b.en + 5;
    while ((e.finish - e.start) % kPeriod != 0) ++e.finish;

    if (e.finish < wa.time.SampleCount - kEstimateReach) {
        for (int l = 1; l <= kPeriod; ++l) {
            long long s = 0;
            for (int i = 1; i <= 4; ++i) s += Residual(lead, e.finish + 5 * i + l);
            e.after[l] = RoundHalfEven(static_cast<double>(s) / 4.0);
        }
        for (int l = 1; l <= kPeriod; ++l)
            for (int i = 2; i <= 4; ++i) {
                const int32_t n = e.finish + 5 * i + l;
                if (c == cycles || n < wa.lead_complexes.LeadQrsOnset[lead][c + 1])
                    e.dev_after = AddInt32(e.dev_after, std::abs(e.after[l] - Residual(lead, n)));
            }
        e.dev_all = AddInt32(e.dev_all, e.dev_after);
    } else {
        e.after = e.before;
        e.dev_all = MulInt32(2, e.dev_all);
    }
    if (b.on <= kEstimateReach) {
        e.before = e.after;
        e.dev_all = MulInt32(2, e.dev_all);
    }
    return e;
}

// The lead's width limit, the span of the two estimates and the class of the
// complex.
void Classify(ComplexEstimate& e, int lead) {
    e.span = EstimateSpan(e.before, e.after, WA().noise.LeadWidthLimit[lead]);
    e.cls = 0;
    if (e.span > 30) e.cls = 1;
    if (e.dev_all > 90 || e.dev_before > 24 || e.span > 100 || (e.dev_all > 60 && e.span > 60)) e.cls = 2;
}

// A strongly disturbed complex with no consistent 5-sample wave in the
// estimates beside it: the scatter is broadband noise (a muscle tremor).
// Under a heavier share of a light tremor the estimates, each the mean of
// four scattered residuals, spread past the bound of a disturbing wave; they
// still span far less than the scatter on either side, where a mains wave
// leaves residuals that follow its estimates.
bool DisturbedByBroadbandNoise(const ComplexEstimate& e) {
    if (e.cls != 2 || !(e.span < kBroadbandSpanShare * e.dev_before)) return false;
    return e.span <= kBroadbandSpan ||
           (e.span <= kBroadbandSpanBothSides && e.span < kBroadbandSpanShare * e.dev_after);
}

// The correction: the interference at n, the estimate before the complex at its
// start and the one after it at its finish, linear in between.
int32_t Correction(const ComplexEstimate& e, int32_t n) {
    int l = static_cast<int>(((n - e.start) % kPeriod + kPeriod) % kPeriod);
    if (l == 0) l = kPeriod;
    const double length = e.finish - e.start;
    return RoundHalfEven(static_cast<double>(e.before[l]) * (e.finish - n) / length +
                         static_cast<double>(e.after[l]) * (n - e.start) / length);
}

// While the trace is still quiet: the step D from the anchor stays small
// against 10 units, the span and the scatter before the complex.
bool QuietStep(int32_t d, const ComplexEstimate& e) {
    const long double a = std::abs(d);
    return (a < Extended(10.0) || a < Extended(0.3) * e.dev_before) &&
           (a < Extended(0.4) * e.span || a < Extended(0.3) * e.dev_before);
}

bool SmallStep(int32_t d, const ComplexEstimate& e) {
    const long double a = std::abs(d);
    return a < Extended(5.0) || a < Extended(0.2) * e.dev_before;
}

// The bounds narrowing, onset side: the onset moves inward over a quiet lead-in (at
// most 45 % of the complex), re-anchoring where the trace turns back while
// still near its anchor.
int32_t NarrowOnset(const OneLeadSignal& x, const ComplexEstimate& e, int32_t on, int32_t en) {
    const int32_t mid = on + RoundHalfEven(static_cast<double>(Extended(0.45) * (en - on)));
    int32_t anchor = on, p = on + 1;
    int32_t d_total = x[p] - x[anchor];
    int sign = d_total > 0 ? 1 : -1;
    while (p < mid && QuietStep(d_total, e)) {
        ++p;
        const int32_t d = x[p] - x[p - 1];
        if (d * sign < 0 && SmallStep(d_total, e)) {
            anchor = p - 1;
            sign = d > 0 ? 1 : -1;
        }
        d_total = x[p] - x[anchor];
    }
    return anchor;
}

// The bounds narrowing, end side: the mirror image from the end.
int32_t NarrowEnd(const OneLeadSignal& x, const ComplexEstimate& e, int32_t on, int32_t en) {
    const int32_t mid = en - RoundHalfEven(static_cast<double>(Extended(0.45) * (en - on)));
    int32_t anchor = en, p = en - 1;
    int32_t d_total = x[p] - x[anchor];
    int sign = d_total > 0 ? 1 : -1;
    while (p > mid && QuietStep(d_total, e)) {
        --p;
        const int32_t d = x[p] - x[p + 1];
        if (d * sign < 0 && SmallStep(d_total, e)) {
            anchor = p + 1;
            sign = d > 0 ? 1 : -1;
        }
        d_total = x[p] - x[anchor];
    }
    return anchor;
}

// The restoration of the copy: the unsmoothed input minus the interference into
// GroupSignalCopy over the complex, when the surroundings are quiet enough.
void RestoreCopy(int lead, const ComplexEstimate& e, CycleBounds b) {
    WorkArea& wa = WA();
    if (wa.time.InputSampleRate == 500) return;
    if (!(e.dev_all <= 140 && e.dev_before <= 120 && e.span <= 70 &&
          (e.span <= 24 || e.dev_all <= 50 || e.dev_before <= 24)))
        return;
    int32_t on = b.on, en = b.en;
    if (e.span > 15 || e.dev_all > 70 || e.dev_before > 40) {
        const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
        on = NarrowOnset(x, e, on, en);
        en = NarrowEnd(x, e, on, en);
    }
    for (int32_t n = std::max(on, 1); n <= en; ++n)
        wa.sig.GroupSignalCopy[lead][n] = ToInt16(wa.sig.InputSignal250[lead][n] - Correction(e, n));
}

// The jump scan: the largest single step between two flat stretches near the
// complex (an isolated jump of the input).
void ScanJumps(int16_t group, int lead, int c, CycleBounds b) {
    WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
    int32_t limit = b.en + 70;
    if (c < wa.cycles.CycleCount[group]) limit = std::min(limit, wa.lead_complexes.LeadQrsOnset[lead][c + 1] - 20);
    limit = std::min(limit, wa.time.SampleCount - 3);
    int16_t& jump = wa.noise.CycleJumpAmplitude[lead][c];
    for (int32_t n = std::max(b.on - 40, 3); n < limit; ++n) {
        const int32_t d = x[n + 1] - x[n];
        const long double flat = kJumpFlatShare * std::abs(d);
        if (std::abs(d) > kJumpStep && std::abs(x[n] - x[n - 1]) < flat && std::abs(x[n + 2] - x[n + 1]) < flat &&
            std::abs(x[n] - x[n - 2]) < flat && std::abs(x[n + 3] - x[n + 1]) < flat)
            jump = ToInt16(std::max<int32_t>(jump, std::abs(d)));
    }
}

enum class ComplexOutcome { kNone, kExamined, kLeftSmoothedUnderNoise };

// One complex: its estimates and class, the restored copy, the narrowed
// bounds of a disturbed complex, the restored analysis signal and the jump
// scan.
ComplexOutcome RestoreComplex(int16_t group, int lead, int c) {
    WorkArea& wa = WA();
    const CycleBounds detected{wa.lead_complexes.LeadQrsOnset[lead][c], wa.lead_complexes.LeadQrsEnd[lead][c]};
    if (detected.on <= 0 || detected.en <= 0) return ComplexOutcome::kNone;
    ComplexEstimate e = EstimateInterference(group, lead, c, detected);
    Classify(e, lead);
    RestoreCopy(lead, e, detected);
    if (DisturbedByBroadbandNoise(e)) return ComplexOutcome::kLeftSmoothedUnderNoise;

    CycleBounds b = detected;
    if (e.cls == 1) {
        b = {detected.on + 5, detected.en - 5};
        wa.lead_complexes.LeadQrsOnset[lead][c] = b.on;
        wa.lead_complexes.LeadQrsEnd[lead][c] = b.en;
    }
    if (e.cls == 2) return ComplexOutcome::kExamined;
    for (int32_t n = std::max(b.on - 1, 1); n <= b.en + 1; ++n)
        wa.sig.AnalysisSignal[lead][n] = ToInt16(wa.sig.InputSignal250[lead][n] - Correction(e, n));
    ScanJumps(group, lead, c, b);
    return ComplexOutcome::kExamined;
}

// The lead's noise level, the mean swing of the stretches
// between its complexes.
void MeasureNoise(int16_t group, int lead) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    LeadNoiseMeasures& m = wa.noise;
    const int cycles = wa.cycles.CycleCount[group];
    int long_stretches = 0;
    for (int c = 2; c <= cycles; ++c) {
        if (!(t.LeadMainPeak[lead][c] > 0 && t.LeadQrsOnset[lead][c] > 0 && t.LeadMainPeak[lead][c - 1] > 0 &&
              t.LeadQrsEnd[lead][c - 1] > 0))
            continue;
        const int32_t s = t.LeadQrsEnd[lead][c - 1] + kInterbeatAfterEnd;
        const int32_t e = t.LeadQrsOnset[lead][c] - kInterbeatBeforeOnset;
        m.InterbeatSegmentLength[lead][c] = ToInt16(e - s);
        if (e - s >= 30) ++long_stretches;
        WalkExtrema(s, e, ToInt16(lead), 0);
        m.InterbeatSwing[lead][c] = wa.detect.ExtremaSwing;
    }
    const int32_t minimum = long_stretches > Extended(0.5) * cycles ? 30 : 20;
    int n = 0;
    long long sum = 0;
    for (int c = 2; c <= cycles; ++c) {
        if (m.InterbeatSegmentLength[lead][c] < minimum) continue;
        ++n;
        sum += m.InterbeatSwing[lead][c];
    }
    m.NoiseLevel[lead] = n > Extended(2.0) * wa.time.RecordLengthFactor
                             ? ToInt16(RoundHalfEven(static_cast<double>(sum) / n))
                             : int16_t{0};
}

// The noisier the lead, the smaller the weight of the centre sample
// of a 3-point mean (single precision).
void SmoothNoisyLead(int lead) {
    WorkArea& wa = WA();
    const int16_t noise = wa.noise.NoiseLevel[lead];
    if (wa.run.VerificationMode || noise <= 0) return;
    const int32_t n_end = wa.time.SampleCount;
    OneLeadSignal& a = wa.sig.AnalysisSignal[lead];
    OneLeadSignal& y = wa.sig.OneLeadBuffer;
    for (int32_t n = 1; n <= n_end; ++n) y[n] = a[n];
    const float w = noise < 4 ? 5.5f : noise < 6 ? 1.8f : noise < 12 ? 1.6f : 1.4f;
    for (int32_t n = 2; n <= n_end - 1; ++n) {
        const float sum = w * static_cast<float>(y[n]) + static_cast<float>(y[n - 1]) + static_cast<float>(y[n + 1]);
        const float mean = sum / (2.0f + w);
        a[n] = ToInt16(RoundHalfEven(mean));
    }
}

}  // namespace

void RestoreGroupComplexes(int16_t group) {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int lead = LeadOfSlot(group, k);
        if (wa.run.PacemakerMode) {
            RemovePacedLeadInterference(group, lead);
            continue;
        }
        int complexes = 0, smoothed = 0;
        for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
            const ComplexOutcome outcome = RestoreComplex(group, lead, c);
            if (outcome != ComplexOutcome::kNone) ++complexes;
            if (outcome == ComplexOutcome::kLeftSmoothedUnderNoise) ++smoothed;
        }
        MeasureNoise(group, lead);
        // Only a lead that carries broadband noise between its complexes
        // counts by itself: a wide complex whose own slopes reach the
        // stretch before it scatters the residual there as well.  A lead
        // whose noise between the complexes stays under that level is
        // marked apart (2): a lighter share of the same tremor.
        uint8_t left = 0;
        if (2 * smoothed > complexes) left = wa.noise.NoiseLevel[lead] >= kBroadbandNoiseLevel ? 1 : 2;
        wa.noise.ComplexesLeftSmoothed[lead] = left;
        SmoothNoisyLead(lead);
    }
}

}  // namespace ecg
