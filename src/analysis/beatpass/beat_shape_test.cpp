// Beat shape test of one group cycle: lead by lead, the QRS complex is
// located once more on the lead's own signal around the fused QRS, its nine
// points corrected and stored with fresh measures, and its shape judged.
//
// For each lead of the group (a lead without a main peak in the cycle, or
// whose complex is not found again, keeps everything it had):
//   1. the window: from 10 samples before the fused onset (38 before the main
//      peak without one, sample 7 at the earliest) to 23 or 33 samples after
//      the right foot of a deep S wave, else 2 or 13 samples after the fused
//      end (the shorter reach when the RR interval is below 121 samples), and
//      6 samples before the record end at the latest;
//   2. the QRS localization on the lead in that window;
//   3. the off-isoline mark: the window start more than 25 units off the
//      isoline line sets PreQrsOffIsoline;
//   4. point corrections in groups of fewer than five leads
//      (beat_shape_corrections.cpp), the points stored, the measures taken,
//      and in a single-lead group the refinement of beat_shape_measures.cpp;
//   5. the shape mark: an onset far above the end (a baseline step down
//      across the complex) or far below it marks the lead's cycle class 5 and
//      takes a cycle of status 4 back to normal; an unmarked complex loses a
//      class 5;
//   6. the drift around the cycle in groups of fewer than five leads: the
//      baseline slopes S0 from the previous onset and S1 to the next one (0
//      when the neighbour is missing or closer than 91 samples); a steep step
//      before or after the beat marks class 5 (several leads) or excludes the
//      cycle (a single lead), raising GroupBeatAmplitude by the step.  In a
//      group of several leads tested beat after beat, the next beat's onset
//      is still the detection's, often well up the R wave's rise of a wide
//      complex: the step after the beat is judged once the next beat has
//      been located again, in the next call, against the onset it placed;
//   7. in a single-lead group, weak beats in short intervals and wide beats
//      sunk below their end are excluded.
// After the leads: a single-lead cycle of status 4 whose complex became
// narrower by more than 2 samples is normal again.
//
// Single-precision values (the slopes, the isoline level, products with
// 1.25) are rounded to float before they are compared; products of integers
// with the other decimal constants are compared in extended precision.
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/beat_shape_steps.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/qrs/qrs_localization.h"
#include "analysis/qrs/qrs_walks.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace shape {

QrsPoints LocatedPoints() {
    const QrsLocalizationResults& q = WA().qrs;
    QrsPoints p;
    p[0] = q.WorkQrsPoint0;
    p[1] = q.WorkQrsPoint1;
    p[2] = q.WorkQrsPoint2;
    p[3] = q.WorkQrsPoint3;
    p[4] = q.WorkQrsPoint4;
    p[5] = q.WorkQrsPoint5;
    p[6] = q.WorkQrsPoint6;
    p[7] = q.WorkQrsPoint7;
    p[8] = q.WorkQrsPoint8;
    return p;
}

void StorePoints(const LeadInWork& work, const QrsPoints& p) {
    CandidateTables& t = WA().lead_complexes;
    const int16_t l = work.lead;
    const int16_t c = work.cycle;
    t.LeadQrsOnset[l][c] = p[0];
    t.LeadPeakLeftFoot[l][c] = p[1];
    t.LeadEarlierQrsOnset[l][c] = p[2];
    t.LeadEarlierLeftFoot[l][c] = p[3];
    t.LeadMainPeak[l][c] = p[4];
    t.LeadPeakRightFoot[l][c] = p[5];
    t.LeadQrsEndFirst[l][c] = p[6];
    t.LeadQrsEndSecond[l][c] = p[7];
    t.LeadQrsEnd[l][c] = p[8];
}

}  // namespace shape

namespace {

using shape::LeadInWork;
using shape::QrsPoints;

// Search window, samples.
constexpr int32_t kBeforeFusedOnset = 10;
constexpr int32_t kBeforePeakWithoutOnset = 38;
constexpr int32_t kFirstWindowStart = 7;
constexpr int32_t kWindowEndMargin = 6;
constexpr int16_t kShortRr = 121;           // RR intervals below this reach less far
constexpr int32_t kAfterFootShort = 23, kAfterFootLong = 33;
constexpr int32_t kAfterFusedEndShort = 2, kAfterFusedEndLong = 13;
// Window start this far off the isoline line, units.
constexpr float kOffIsoline = 25.0f;
// Shape mark, units.
constexpr int32_t kStepDown = 80;
constexpr float kStepShare = 1.25f;
constexpr int32_t kStepUp = -100, kStepUpHigh = -75, kStepUpLow = -40;
constexpr long double kStepUpHighShare = 0.7, kStepUpLowShare = 0.8;
// Drift around the cycle.
constexpr int32_t kMinGapForDrift = 91;     // samples from one QRS end to the next onset
constexpr double kSteepDrift = 0.6, kDriftOfWide = 0.4, kSingleLeadDrift = 0.3;
constexpr float kWideFactor = 1.25f;
constexpr int32_t kWideMargin = 6;
constexpr int32_t kLargestStep = 120;
// Single-lead exclusions.
constexpr int32_t kWeakAmplitude = 50;
constexpr long double kShortPairShare = 1.2;
constexpr int16_t kWideEnoughQrs = 17;
constexpr long double kWeakReferenceShare = 0.3;
constexpr int16_t kLongEnoughRr = 89;
constexpr int32_t kSunkOnset = -20;
constexpr int16_t kBusySurroundings = 60;
constexpr long double kLongRrShare = 0.9;
constexpr long double kNarrowedLeadShare = 0.45;

float Abs(float v) { return v < 0 ? -v : v; }
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Left end of the search window.
int32_t WindowStart(int16_t group, int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const int32_t fused = wa.beatpass.FusedQrsOnset[group][cycle];
    int32_t left =
        fused >= 1 ? fused - kBeforeFusedOnset : wa.lead_complexes.LeadMainPeak[lead][cycle] - kBeforePeakWithoutOnset;
    if (left < kFirstWindowStart) left = kFirstWindowStart;
    return left;
}

// Right end of the search window; 0 when the lead has neither a fused end
// nor a right foot to reach from.
int32_t WindowEnd(int16_t group, int16_t lead, int16_t cycle, int32_t left) {
    const WorkArea& wa = WA();
    const auto& s = wa.sig.AnalysisSignal[lead];
    const int32_t peak = wa.lead_complexes.LeadMainPeak[lead][cycle];
    const int32_t foot = wa.lead_complexes.LeadPeakRightFoot[lead][cycle];
    const bool short_rr = wa.beatpass.CycleRrIntervals[group][cycle] < kShortRr;
    const int32_t after_foot = foot + (short_rr ? kAfterFootShort : kAfterFootLong);
    int32_t right;
    if (peak < foot && s[peak] - s[foot] > 2 * (s[peak] - s[left]))
        right = after_foot;
    else if (wa.beatpass.FusedQrsEnd[group][cycle] >= 1)
        right = wa.beatpass.FusedQrsEnd[group][cycle] + (short_rr ? kAfterFusedEndShort : kAfterFusedEndLong);
    else if (foot == 0)
        return 0;
    else
        right = after_foot;
    if (right > wa.time.SampleCount - kWindowEndMargin) right = wa.time.SampleCount - kWindowEndMargin;
    return right;
}

// The window start lies more than 25 units off the lead-cycle's isoline
// line; IsolineLevel keeps the line's level there.
void MarkOffIsoline(int16_t lead, int16_t cycle, int32_t left) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    const int32_t r = b.LeadIsolineReference[lead][cycle];
    const float slope = b.LeadIsolineSlope[lead][cycle];
    if (!(b.LeadIsolineLength[lead][cycle] > 0 && slope > kNoSlope && r > 2)) return;
    wa.scratch.IsolineLevel = static_cast<float>(left - r) * slope + wa.scratch.TempReal2;
    if (Abs(static_cast<float>(W(left)) - wa.scratch.IsolineLevel) > kOffIsoline)
        b.BeatBaselineDisturbed[lead][cycle] = 1;
}

bool Wide(int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const int16_t width = wa.lead_complexes.BeatWidth[lead][cycle];
    const int32_t reference = wa.refs.RefBeatScore[lead];
    return static_cast<float>(width) > kWideFactor * static_cast<float>(reference) && width > reference + kWideMargin;
}

// Lead class 5 for a marked complex, status 4 of the cycle back to normal.
void MarkLeadCycle(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    wa.lead_complexes.LeadCycleClass[lead][cycle] = kLeadClassShape;
    uint8_t& status = wa.cycles.CycleStatus[group][cycle];
    if (status == kStatusVentricular) status = kStatusNormal;
}

void JudgeShape(int16_t group, int16_t lead, int16_t cycle, int32_t d) {
    WorkArea& wa = WA();
    const int32_t amp = wa.lead_complexes.BeatAmplitude[lead][cycle];
    const int32_t hr = wa.lead_complexes.BeatHR[lead][cycle];
    const long double a = amp;
    bool marked = false;
    if (d > kStepDown && (2 * d > amp || d > hr)) marked = true;
    if (static_cast<float>(amp) < kStepShare * static_cast<float>(d)) marked = true;
    if (d < kStepUp || (d < kStepUpHigh && d < -kStepUpHighShare * a) || (d < kStepUpLow && d < -kStepUpLowShare * a))
        marked = true;
    uint8_t& cls = wa.lead_complexes.LeadCycleClass[lead][cycle];
    if (!marked) {
        if (cls == kLeadClassShape) cls = 0;
        return;
    }
    if (cls == 0) cls = kLeadClassShape;
    uint8_t& status = wa.cycles.CycleStatus[group][cycle];
    if (status == kStatusVentricular) status = kStatusNormal;
}

// Raises GroupBeatAmplitude at the cycle to v (capped at 120) when smaller.
void RaiseGroupAmplitude(int16_t cycle, int32_t v) {
    if (v > kLargestStep) v = kLargestStep;
    int16_t& amplitude = WA().cycles.GroupBeatAmplitude[cycle];
    if (amplitude < v) amplitude = ToInt16(v);
}

float DriftSlope(int32_t from, int32_t to) {
    return static_cast<float>(static_cast<double>(W(from) - W(to)) / static_cast<double>(to - from));
}

// The baseline slope of the lead from the onset of beat c-1 to that of beat
// c; 0 for the first beat, without an onset before, or when the QRS end of
// beat c-1 lies closer than 91 samples to the onset of beat c.
float SlopeIntoBeat(int16_t lead, int16_t c) {
    const CandidateTables& t = WA().lead_complexes;
    const auto& onset = t.LeadQrsOnset[lead];
    const auto& end = t.LeadQrsEnd[lead];
    if (c >= 2 && onset[c - 1] >= 1 && onset[c] - end[c - 1] >= kMinGapForDrift) return DriftSlope(onset[c - 1], onset[c]);
    return 0.0f;
}

// A baseline step of this slope (units per sample) is steep for the beat.
bool SteepStep(double step, bool wide) { return step > kSteepDrift || (step > kDriftOfWide && wide); }

// `next_placed`: the onsets of beat c+1 are where its own shape test put
// them, so the step after the beat is judged here; otherwise only the step
// before it (JudgeStepAfterBeat takes the rest once beat c+1 is placed).
void TestDrift(int16_t group, int16_t lead, int16_t cycle, bool next_placed) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int16_t c = cycle;
    const bool single = wa.layout.ChannelsPerGroup == 1;
    const auto& onset = t.LeadQrsOnset[lead];
    const float s0 = SlopeIntoBeat(lead, c);
    const float s1 =
        next_placed && c < wa.cycles.CycleCount[group] ? SlopeIntoBeat(lead, ToInt16(c + 1)) : 0.0f;
    const double before = Abs(s0), after = Abs(s1), change = Abs(s0 - s1);
    const bool wide = Wide(lead, c);

    if (SteepStep(before, wide)) {
        if (single) {
            wa.cycles.CycleStatus[group][c - 1] = kStatusExcluded;
            wa.cycles.CycleStatus[group][c] = kStatusExcluded;
            const int32_t v = Abs(W(onset[c - 1]) - W(onset[c]));
            RaiseGroupAmplitude(c, v);
            RaiseGroupAmplitude(static_cast<int16_t>(c - 1), v);
        } else {
            MarkLeadCycle(group, lead, c);
        }
    } else if (next_placed && SteepStep(change, wide)) {
        if (single) {
            wa.cycles.CycleStatus[group][c] = kStatusExcluded;
            RaiseGroupAmplitude(c, Abs(W(onset[c + 1]) - W(onset[c])));
        } else {
            MarkLeadCycle(group, lead, c);
        }
    } else if (single && (before > kSingleLeadDrift || after > kSingleLeadDrift || change > kDriftOfWide)) {
        wa.lead_complexes.LeadCycleClass[lead][c] = kLeadClassShape;
        if (c < wa.cycles.CycleCount[group] && onset[c + 1] >= 1 && onset[c - 1] >= 1)
            RaiseGroupAmplitude(c, Abs(W(onset[c + 1]) + W(onset[c - 1]) - 2 * W(onset[c])));
    }
}

// The step after beat c-1 of a group of several leads, judged once beat c is
// located again in the lead: the first rule of the drift test (a steep step
// before beat c-1) was judged in that beat's own call, the second (the slope
// changing steeply across beat c-1) is judged here against the new onset.
void JudgeStepAfterBeat(int16_t group, int16_t lead, int16_t cycle) {
    const int16_t p = ToInt16(cycle - 1);
    const float s0 = SlopeIntoBeat(lead, p);
    const float s1 = SlopeIntoBeat(lead, cycle);
    const bool wide = Wide(lead, p);
    if (!SteepStep(Abs(s0), wide) && SteepStep(Abs(s0 - s1), wide)) MarkLeadCycle(group, lead, p);
}

void ExcludeSingleLeadBeat(int16_t group, int16_t lead, int16_t cycle, int32_t d) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int16_t c = cycle;
    const auto& rr = wa.beatpass.CycleRrIntervals[group];
    const long double mean_rr = wa.cycles.MeanRrInterval;
    const int16_t amp = t.BeatAmplitude[lead][c];
    const int16_t surroundings = wa.cycles.GroupBeatAmplitude[c];
    const int32_t reference = wa.refs.RefBeatAmplitude[lead];
    uint8_t& status = wa.cycles.CycleStatus[group][c];

    if (3 * amp < surroundings) status = kStatusExcluded;
    if (c >= 2 && rr[c - 1] + rr[c] < kShortPairShare * mean_rr && amp < kWeakAmplitude && amp < reference) {
        const bool kept = t.BeatWidth[lead][c] > kWideEnoughQrs && surroundings <= 2 * amp &&
                          !(amp < surroundings && amp < kWeakReferenceShare * static_cast<long double>(reference)) &&
                          rr[c - 1] > kLongEnoughRr && rr[c] > kLongEnoughRr;
        if (!kept) status = kStatusExcluded;
    }
    if (d < kSunkOnset && Wide(lead, c) && surroundings > kBusySurroundings && rr[c] > kLongRrShare * mean_rr)
        status = kStatusExcluded;
}

}  // namespace

LeadSet CheckBeatShapes(int16_t group, int16_t cycle, ShapeTestNeighbours neighbours) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const bool single = channels == 1;
    // A single lead's exclusions in this call read the surroundings that the
    // step after the beat raises, so it is judged at once.
    const bool next_placed =
        neighbours.next_placed || single || channels >= 5 || cycle >= wa.cycles.CycleCount[group];
    LeadSet waiting = 0;
    int narrowed = 0;
    WorkLeadReader work_lead(wa.sig.AnalysisSignal);
    for (int k = 1; k <= channels; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        if (wa.lead_complexes.LeadMainPeak[lead][cycle] == 0) continue;
        const int32_t left = WindowStart(group, lead, cycle);
        const int32_t right = WindowEnd(group, lead, cycle, left);
        if (right == 0) continue;
        work_lead.Read(lead);
        LocateQrsOnWorkLead(left, right, wa.beatpass.FusedQrsOnset[group][cycle], lead, cycle);
        QrsPoints p = shape::LocatedPoints();
        if (p[0] == 0 || p[8] == 0) continue;

        MarkOffIsoline(lead, cycle, left);
        const LeadInWork work{group, cycle, lead, wa.lead_complexes.BeatWidth[lead][cycle]};
        if (channels < 5 && shape::CorrectPoints(work, p)) ++narrowed;
        shape::StorePoints(work, p);
        shape::MeasureComplex(work, p);
        if (single) shape::RefineSingleLead(work, p);

        const int32_t d = W(p[0]) - W(p[8]);
        JudgeShape(group, lead, cycle, d);
        if (channels < 5) {
            TestDrift(group, lead, cycle, next_placed);
            if (!next_placed) waiting = ToWord(waiting | LeadBit(lead));
            if (!single && (neighbours.waiting & LeadBit(lead)) != 0) JudgeStepAfterBeat(group, lead, cycle);
        }
        if (single) ExcludeSingleLeadBeat(group, lead, cycle, d);
    }
    work_lead.Finish();
    uint8_t& status = wa.cycles.CycleStatus[group][cycle];
    if (single && status == kStatusVentricular &&
        narrowed > kNarrowedLeadShare * static_cast<long double>(channels))
        status = kStatusNormal;
    return waiting;
}

}  // namespace ecg
