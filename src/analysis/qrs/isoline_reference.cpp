// Isoline reference of every lead of a group cycle: a flat stretch of signal
// before the cycle's fused QRS onset that follows the lead's baseline drift.
// With the drift slope it gives the isoline line of the lead and cycle (the
// line through the reference sample with that slope), the reference level of
// the QRS localization, the beat shape test and the fused onset on the
// isoline.
//
// For each lead of the group:
//   1. the lead's signal is copied to the work lead and its isoline length
//      cleared;
//   2. a lead is searched only from cycle 2 on, in a cycle that is not
//      excluded, with a drift slope s from the previous beat and a main peak;
//   3. the left limit a: on the analysis signal 0.4 x the mean RR after the
//      previous main peak, but no later than 0.25 x the mean RR before this
//      main peak; on the delineation signal the previous T-wave end; a window
//      that ends less than 18 samples before the main peak is not searched;
//   4. from 2 samples before the fused onset the walk steps left 5 samples at
//      a time while it stays right of a and its step stays within the record; a step whose rise differs from 5 x s
//      by less than the tolerance extends the current run of flat steps, any
//      other step closes it;
//   5. a closed run replaces the best one when it is at least 2 steps longer,
//      or at most 1 step shorter with a slope nearer s;
//   6. tolerance 1 first; when its best run is shorter than 3 steps, a second
//      search with tolerance 2 decides alone;
//   7. the reference is the right end of the best run, the length 5 samples
//      per step for a run of at least 2 steps (else 0).
#include <string>

#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kStep = 5;                // samples per step of the walk
constexpr int32_t kBeforeFusedOnset = 2;    // the walk starts this far before the fused onset
constexpr int32_t kMinWindowBeforePeak = 18;
constexpr int kMinRunSteps = 2;             // shorter best runs give length 0
constexpr int kFinalRunSteps = 3;           // a first-pass best run this long is final
constexpr float kNarrowTolerance = 1.0f;    // units per step, first pass
constexpr float kWideTolerance = 2.0f;      // second pass

float Abs(float v) { return v < 0 ? -v : v; }

// The best run of one search pass.
struct FlatRun {
    int steps = 0;
    int32_t reference = 0;  // right end of the run
    float slope = 0.0f;
};

// One pass of the walk from the fused onset leftwards down to the left
// limit, with the given tolerance.  skip_missing steps first over NoSample
// samples of the delineation signal.
FlatRun SearchFlatRun(const OneLeadSignal& w, int32_t fused_onset, int32_t left_limit, float s, float tolerance,
                      bool skip_missing) {
    FlatRun best;
    int run = 0;
    int32_t start = 0;

    auto close_run = [&]() {
        const float r = static_cast<float>(static_cast<double>(w[start] - w[start - kStep * run]) /
                                           static_cast<double>(kStep * run));
        if (best.steps == 0 || run > best.steps + 1 ||
            (run >= best.steps - 1 && Abs(s - best.slope) > Abs(s - r))) {
            best.steps = run;
            best.reference = start;
            best.slope = r;
        }
        run = 0;
        start = 0;
    };

    // The walk never reads before sample 1: it stops at the left limit and
    // before a step whose left sample would lie before the record.
    int32_t x = fused_onset - kBeforeFusedOnset;
    if (skip_missing)
        while (x > left_limit && w[x] == kNoSample) --x;
    while (x > left_limit && x - kStep >= 1 && w[x - kStep] > kNoSample) {
        const float d = Abs(static_cast<float>(w[x] - w[x - kStep]) - static_cast<float>(kStep) * s);
        if (d < tolerance) {
            if (run == 0) start = x;
            ++run;
        } else if (run > 0) {
            close_run();
        }
        x -= kStep;
    }
    if (run > 0) close_run();
    return best;
}

// The left limit of the search on the analysis signal, or 0 when the lead
// has no main peak in the previous cycle.
int32_t LeftLimitFromMeanRr(int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const int32_t previous_peak = wa.lead_complexes.LeadMainPeak[lead][cycle - 1];
    if (previous_peak == 0) return 0;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    int32_t a = previous_peak + RoundHalfEven(static_cast<double>(Extended(0.4) * mean_rr));
    const float share = static_cast<float>(mean_rr) * 0.25f;
    const int32_t latest = wa.lead_complexes.LeadMainPeak[lead][cycle] - RoundHalfEven(share);
    if (a > latest) a = latest;
    return a;
}

// The search over the leads of the group; previous_t_end is used (and the
// NoSample samples skipped) when searching the delineation signal.
void ChooseReferences(const LeadSignals& source, bool delineation, int32_t previous_t_end, int16_t group,
                      int16_t cycle) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    const int32_t fused_onset = b.FusedQrsOnset[group][cycle];
    if (fused_onset <= 0) return;
    // The walks read samples 1..fused onset - 2 of the lead.  Within the
    // range a lead's copy in the work buffer covers, they read the lead in
    // `source` itself, and only the group's last lead is copied, leaving the
    // work buffer as loading each lead in turn leaves it.
    const bool within_copy = fused_onset - kBeforeFusedOnset <= wa.time.AveragedCycleStart;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        if (!within_copy || k == wa.layout.ChannelsPerGroup) LoadWorkLead(source, lead);
        const OneLeadSignal& w = within_copy ? source[lead] : wa.sig.LeadWorkBuffer;
        b.LeadIsolineLength[lead][cycle] = 0;
        if (!(cycle > 1 && wa.cycles.CycleStatus[group][cycle] != 3 && b.LeadIsolineSlope[lead][cycle - 1] > kNoSlope &&
              wa.lead_complexes.LeadMainPeak[lead][cycle] > 0))
            continue;
        const float s = b.LeadIsolineSlope[lead][cycle - 1];
        int32_t a;
        if (delineation) {
            a = previous_t_end;
        } else {
            if (wa.lead_complexes.LeadMainPeak[lead][cycle - 1] == 0) continue;
            a = LeftLimitFromMeanRr(lead, cycle);
        }
        if (a <= 0 || wa.lead_complexes.LeadMainPeak[lead][cycle] - kMinWindowBeforePeak < a) continue;

        b.LeadIsolineReference[lead][cycle] = 0;
        FlatRun best = SearchFlatRun(w, fused_onset, a, s, kNarrowTolerance, delineation);
        if (best.steps < kFinalRunSteps) best = SearchFlatRun(w, fused_onset, a, s, kWideTolerance, delineation);
        b.LeadIsolineReference[lead][cycle] = best.reference;
        b.LeadIsolineLength[lead][cycle] = ToInt16(best.steps >= kMinRunSteps ? kStep * best.steps : 0);
    }
}

}  // namespace

void ChooseIsolineReference(int16_t mode, int16_t group, int16_t cycle) {
    if (mode != 0) throw RangeError("ChooseIsolineReference: mode " + std::to_string(mode) +
                                    " searches the delineation signal (ChooseIsolineReferenceOnSignal)");
    ChooseReferences(WA().sig.AnalysisSignal, false, 0, group, cycle);
}

void ChooseIsolineReferenceOnSignal(const LeadSignals& source, int32_t previous_t_end, int16_t group,
                                    int16_t cycle) {
    ChooseReferences(source, true, previous_t_end, group, cycle);
}

}  // namespace ecg
