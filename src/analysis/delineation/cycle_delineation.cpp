// The delineation stage: the twenty characteristic points of every lead and
// cycle, the group points reconciled across the leads, and the steps after
// each round that choose the typical cycles.
//
// The whole delineation runs in two rounds.  The first anchors every cycle
// on the QRS onset fused across the group's leads and runs two or three
// passes per cycle, the anchor following the reconciled QRS onset; the
// second anchors it on the reference the first round found, gives the steps
// the expected points learned from the first round and runs one pass.
// Steps of the stage:
//   1-3. start: offsets, group points, points table and cycle 0 cleared;
//   4. the rounds, each:
//   5.   per-lead measures, codes, flags and copies cleared;
//   6.   every cycle of every group: exclusion, anchor, expected points, the
//        passes (every lead delineated, anchor update, early QRS turns,
//        consensus points) and the cycle's group points;
//   7.   leading lead per group (may refuse);
//   8.   atypical cycles;
//   9.   representative values;
//   10.  lead cycle summary;
//   11.  point offsets per group;
//   12.  end of round: after the second the minimum-cycle checks and the
//        hand-over; otherwise the line-fit limits are doubled for leads with
//        few delineated cycles and the second round runs.
#include <cstdlib>

#include "analysis/analysis_stages.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr int32_t kExpectedQrsEnd = 40;     // samples after the anchor in the first round
constexpr int32_t kEarliestPOnset = 5;
constexpr int32_t kRecordEndMargin = 3;     // expected points stay this far before the record end
constexpr int32_t kOnsetAfterTEnd = 4;      // a reconciled onset must lie this far after the previous T end
constexpr int32_t kSecondOnsetWindow = 12;  // onsets considered for the second-earliest
constexpr int32_t kSecondOnsetShift = 5;    // largest move of the anchor to the second-earliest onset
constexpr int32_t kEarlyTurn = 10;          // QRS turns this far before the anchor fail the lead
constexpr int kMinCyclesPerTenSeconds = 5;  // delineated cycles below which the fit limits double
constexpr int16_t kAtypicalMarkingRr = 90;  // samples of group 1's mean RR above which atypical cycles are marked

void ClearStage() {
    WorkArea& wa = WA();
    wa.run.AbortFlag = 0;
    wa.delineation_control.AveragedCycleMode = 0;
    TypicalCycleSelection& sel = wa.selection;
    sel.Point1Offset = sel.Point13Offset = sel.Point15Offset = sel.Point18Offset = sel.Point20Offset = 0;
    wa.delineation_control.LeadAngleFactor.Fill(int16_t{1});
    DelineationTables& t = wa.points;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (auto* table : {&t.GroupPoint1, &t.GroupPoint5, &t.CycleReference, &t.GroupPoint6, &t.GroupPoint13,
                            &t.GroupPoint15, &t.GroupPoint18, &t.GroupPoint20})
            (*table)[g].Fill(0);
        sel.AveragingCandidate[g].Fill(0);
        sel.TPOverlapMark[g].Fill(0);
        sel.GroupCycleMark[g].Fill(0);
        sel.AlignShiftUnderNoise[g].Fill(0);
    }
    wa.averaging.AtypicalCycle.Fill(0);
    t.LeadCyclePoints.Fill(0);
    t.QtOnsetUnderNoise.Fill(0);
    sel.AlignPointOffset.Fill(0);
    sel.AveragedCycleAnchor = 0;
    sel.HeldPoint18Offset = 0;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead) {
        t.CycleMeasures[lead][0].Fill(0.0f);
        t.DelineationFailed[lead][0] = 0;
    }
}

// Step 5.
void ClearRound() {
    WorkArea& wa = WA();
    DelineationTables& t = wa.points;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead) {
        for (int16_t c = 1; c <= kMaxCycles; ++c) {
            t.CycleMeasures[lead][c].Fill(0.0f);
            t.LeadCycleShapeCodes[lead][c].Fill(0);
            t.DelineationFailed[lead][c] = 0;
            t.Point19Level[lead][c] = 0;
            t.THumpPosition[lead][c] = 0;
            t.THumpHeight[lead][c] = 0;
            t.THumpEnd[lead][c] = 0;
            t.ExtraWavePosition[lead][c] = 0;
            t.TWavePolarity[lead][c] = 0;
            t.POnsetCurvature[lead][c] = 0;
            t.EndSideWaveMark[lead][c] = 0;
            t.TWaveHeight[lead][c] = 0.0f;
        }
    }
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) wa.selection.GroupTHump[g].Fill(0);
}

// A cycle that cannot be delineated: excluded unless it is already of a
// deviating class, and marked not delineated in every lead of the group.
void ExcludeCycle(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    uint8_t& status = wa.cycles.CycleStatus[group][cycle];
    if (status < 4) status = 3;
    for (int16_t j = 1; j <= wa.layout.ChannelsPerGroup; ++j)
        wa.points.DelineationFailed[wa.ranking.LeadProcessingOrder[group][j]][cycle] = kNotDelineated;
}

// The expected points of the cycle for its passes (step 6): the QRS end 40
// samples after the anchor, and in the second round, for a normal cycle, the anchor less the point offsets, kept after
// the previous T end and before the record end.
void SetExpectedPoints(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const TypicalCycleSelection& sel = wa.selection;
    const int32_t sample_count = wa.time.SampleCount;
    const int32_t prev_tend = wa.twave.TEnd[group][cycle - 1];
    w.ExpectedPoint1 = w.ExpectedPoint5 = w.ExpectedPoint15 = w.ExpectedPoint18 = w.ExpectedPoint20 = 0;
    w.ExpectedPoint13 = AddInt32(w.CycleAnchor, kExpectedQrsEnd);
    if (wa.delineation_control.DelineationRound != 2 || wa.cycles.CycleStatus[group][cycle] != 0) return;

    if (cycle > 1 && sel.TPOverlapMark[group][cycle] != 0 && prev_tend > 0) w.ExpectedPoint1 = prev_tend;
    if (sel.Point1Offset != 0) w.ExpectedPoint1 = w.CycleAnchor - sel.Point1Offset;
    if (w.ExpectedPoint1 < kEarliestPOnset) w.ExpectedPoint1 = kEarliestPOnset;
    if (w.ExpectedPoint1 <= prev_tend) w.ExpectedPoint1 = prev_tend;
    const struct {
        int32_t& point;
        int16_t offset;
    } pairs[] = {{w.ExpectedPoint13, sel.Point13Offset},
                 {w.ExpectedPoint15, sel.Point15Offset},
                 {w.ExpectedPoint18, sel.Point18Offset},
                 {w.ExpectedPoint20, sel.Point20Offset}};
    for (const auto& p : pairs) {
        if (p.offset != 0) p.point = w.CycleAnchor - p.offset;
        if (p.point > sample_count - kRecordEndMargin) p.point = sample_count - kRecordEndMargin;
    }
}

// The anchor update after a pass (step 6): the anchor follows the reconciled QRS onset, or in groups of
// five and more leads the second-earliest onset of the leading leads when
// that lies at most 5 samples later.
void UpdateAnchor(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const int32_t prev_tend = wa.twave.TEnd[group][cycle - 1];
    const int16_t r = ReconcilePointAcrossLeads(group, cycle, 6);
    if (r <= 0 || wa.points.LeadCyclePoints[r][cycle][6] <= prev_tend + kOnsetAfterTEnd) return;
    w.CycleAnchor = wa.points.LeadCyclePoints[r][cycle][6];
    wa.points.GroupPoint6[group][cycle] = w.CycleAnchor;
    if (wa.layout.ChannelsPerGroup < 5) return;

    const int32_t sample_count = wa.time.SampleCount;
    int32_t smallest = sample_count, second = sample_count;
    const int leads = wa.params.LeadQuorum6 + wa.params.LeadQuorum2;
    for (int j = 1; j <= leads; ++j) {
        const int16_t lead = wa.ranking.LeadProcessingOrder[group][j];
        const int32_t p6 = wa.points.LeadCyclePoints[lead][cycle][6];
        if (wa.lead_complexes.LeadCycleClass[lead][cycle] >= 4 || p6 <= w.CycleAnchor - kSecondOnsetWindow ||
            wa.cycle_work.OnsetBeforeCandidate[lead] != 0)
            continue;
        if (p6 < smallest) {
            second = smallest;
            smallest = p6;
        } else if (p6 < second) {
            second = p6;
        }
    }
    if (second < sample_count && second > prev_tend + kOnsetAfterTEnd && w.CycleAnchor - second <= kSecondOnsetShift)
        w.CycleAnchor = second;
}

// The early-turn test after a pass (step 6): a lead whose Q trough or main peak lies well before the anchor
// has taken a wave before the QRS for its complex.
void FailEarlyQrsTurns(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    const int16_t k = wa.layout.ChannelsPerGroup;
    const int32_t limit = wa.cycle_work.CycleAnchor - kEarlyTurn;
    for (int j = (group - 1) * k + 1; j <= group * k; ++j) {
        const int16_t lead = wa.layout.LeadOrder[j];
        uint8_t& flag = wa.points.DelineationFailed[lead][cycle];
        if (flag != kDelineated) continue;
        const auto& p = wa.points.LeadCyclePoints[lead][cycle];
        if ((p[7] > 0 && p[7] < limit) || (p[9] > 0 && p[9] < limit)) flag = kDelineationFailedFlag;
    }
}

// The consensus points after a pass (step 6) become the next pass's expected points.
void TakeConsensusPoints(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const struct {
        int16_t point;
        int32_t& target;
    } consensus[] = {{1, w.ExpectedPoint1},   {5, w.ExpectedPoint5},   {13, w.ExpectedPoint13},
                     {15, w.ExpectedPoint15}, {18, w.ExpectedPoint18}, {20, w.ExpectedPoint20}};
    for (const auto& c : consensus) {
        const int16_t r = ReconcilePointAcrossLeads(group, cycle, c.point);
        c.target = r == 0 ? 0 : wa.points.LeadCyclePoints[r][cycle][c.point];
    }
}

// The QRS onset the QT of the group's leads with broadband noise runs from,
// after the last pass of the second round (and that of the leads with less
// noise under the same tremor: QrsOnsetMovedByNoise).  The noise moves each such
// lead's onset of a single cycle a few samples either way, mostly early; the
// reconciliation that lets later leads confirm an earlier one, the anchor
// moved to the second-earliest onset of the leading leads and the lead's
// own onset where it comes before the anchor each take the earliest of
// them, and the QT of every lead read 0.01 to 0.02 s long.  Their QT runs
// from the onset the leads confirm over an even window instead.  Under
// muscle noise over the complexes, where the single cycle's T end comes
// early by as much as the onset, the QT stays as it was; there half the
// leads at that noise's level already count, as the levels read here stand
// below those the final stage measures (under 0.15 mV per limb electrode the
// six limb leads alone may show it here).  A chest lead whose noise stays
// below broadband while the limb leads reach it ran its QT from the earliest
// of its own onset and the anchor the noisy leads moved early, 2 to 4
// samples long: it takes the onset the leads confirm too.
void SetQtOnsetUnderNoise(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    if (2 * LeadsUnderMuscleNoise() >= wa.layout.LeadCount) return;
    int32_t onset = -1;  // not reconciled yet
    for (int16_t j = 1; j <= wa.layout.ChannelsPerGroup; ++j) {
        const int16_t lead = wa.ranking.LeadProcessingOrder[group][j];
        if (!QrsOnsetMovedByNoise(lead)) continue;
        if (onset < 0) {
            const int16_t r = ReconcileQrsOnsetUnderNoise(group, cycle);
            onset = r > 0 ? wa.points.LeadCyclePoints[r][cycle][6] : 0;
        }
        wa.points.QtOnsetUnderNoise[lead][cycle] = onset;
    }
}

void DelineateCycle(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const bool first_round = wa.delineation_control.DelineationRound == 1;
    if (wa.cycles.CycleStatus[group][cycle] == 3) return;
    if (cycle > 1 && wa.twave.TEnd[group][cycle - 1] == 0) {
        ExcludeCycle(group, cycle);
        return;
    }
    if (first_round) {
        w.CycleAnchor = wa.beatpass.FusedQrsOnset[group][cycle];
        if (w.CycleAnchor == 0) {
            ExcludeCycle(group, cycle);
            return;
        }
    } else {
        w.CycleAnchor = wa.points.CycleReference[group][cycle];
    }
    SetExpectedPoints(group, cycle);

    const int16_t k = wa.layout.ChannelsPerGroup;
    for (int16_t pass = 1;; ++pass) {
        for (int16_t j = 1; j <= k; ++j) DelineateLeadInCycle(group, wa.ranking.LeadProcessingOrder[group][j], cycle, pass);
        const int32_t a0 = w.CycleAnchor;
        UpdateAnchor(group, cycle);
        FailEarlyQrsTurns(group, cycle);
        TakeConsensusPoints(group, cycle);
        if (!first_round || pass == 3) break;
        if (pass == 2 && std::abs(w.CycleAnchor - a0) < 2) break;
    }
    if (!first_round) SetQtOnsetUnderNoise(group, cycle);

    DelineationTables& t = wa.points;
    if (k == 1) {
        const int16_t lead = wa.layout.LeadOrder[group];
        w.ExpectedPoint1 = t.LeadCyclePoints[lead][cycle][1];
        w.ExpectedPoint13 = t.LeadCyclePoints[lead][cycle][13];
    }
    t.CycleReference[group][cycle] = w.CycleAnchor;
    t.GroupPoint1[group][cycle] = w.ExpectedPoint1;
    t.GroupPoint5[group][cycle] = w.ExpectedPoint5;
    t.GroupPoint13[group][cycle] = w.ExpectedPoint13;
    t.GroupPoint15[group][cycle] = w.ExpectedPoint15;
    t.GroupPoint18[group][cycle] = w.ExpectedPoint18;
    t.GroupPoint20[group][cycle] = w.ExpectedPoint20;
}

// Step 12 after a first round: leads with few delineated cycles get the
// doubled line-fit limits.
void WidenFitLimits() {
    WorkArea& wa = WA();
    const long double needed = static_cast<long double>(wa.time.RecordLengthFactor) * kMinCyclesPerTenSeconds;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int16_t j = 1; j <= wa.layout.ChannelsPerGroup; ++j) {
            const int16_t lead = wa.ranking.LeadProcessingOrder[g][j];
            int count = 0;
            for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c)
                if (wa.points.DelineationFailed[lead][c] == kDelineated) ++count;
            if (count < needed) wa.delineation_control.LeadAngleFactor[lead] = 2;
        }
    }
}

}  // namespace

void DelineateCycles() {
    WorkArea& wa = WA();
    ClearStage();
    wa.delineation_control.DelineationRound = 1;
    for (;;) {
        ClearRound();
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
            for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) DelineateCycle(g, c);

        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
            ChooseLeadingLead(g);
            if (wa.run.AbortFlag) return;
        }
        wa.selection.CycleDeviationClass = 0;
        if (wa.beatpass.GroupMeanRrInterval[1] > kAtypicalMarkingRr) MarkAtypicalCycles();
        ComputeRepresentativeValues();
        SummarizeLeadCycles();
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) ComputeGroupPointOffsets(g);

        if (wa.delineation_control.DelineationRound == 2) {
            CheckCyclesAndHandOver();
            return;
        }
        WidenFitLimits();
        wa.delineation_control.DelineationRound = 2;
    }
}

}  // namespace ecg
