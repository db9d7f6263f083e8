// The beat pass over all lead groups, in its fixed order of steps:
//   1. reset of the beat tables and rates;
//   2. per group: R-peak detection (fewer than three beats refuse the ECG),
//      consensus positions and RR intervals, first-beat tests, amplitude
//      outliers, and the group mean added to a running sum;
//   3. MeanRrInterval from the group means;
//   4. the classification sweeps with removal;
//   5. the beat-to-beat baseline slopes;
//   6. per group: fusion, isoline reference and shape test of every beat
//      (a beat left without a fused onset fused again after its shape test),
//      reference beats again, width and amplitude outliers, and in groups of
//      fewer than six leads the removal of squeezed excluded beats;
//   7. the classification sweeps without removal;
//   8. per group: re-check of the non-normal beats, refusal when too few
//      normal beats remain, lead processing order and QRS relocation, rhythm
//      irregularity, the rhythm-code check of single-lead groups, missed
//      complexes, and the count capped at 300;
//   9. mean RR and heart rates;
//  10. isoline-slope classes;
//  11. the mark of a fast rhythm of wide complexes.
// Groups are finished one at a time inside a loop: group 1 is detected and
// tested before group 2 is detected.
#include "analysis/analysis_refusal.h"
#include "analysis/analysis_stages.h"
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/detection/r_peak_detection.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/rounding.h"

namespace ecg {
namespace {

bool Refused() { return WA().run.AbortFlag != 0; }

// Detection, positions and the early tests of every group; false once the
// ECG is refused.
bool FirstGroupLoop() {
    WorkArea& wa = WA();
    int16_t sum = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        if (wa.run.PacemakerMode && wa.run.SpikeBlankingEnabled && g == 1) BlankMarkedSpikes();
        DetectRPeaks(kBeatPass, g);
        if (Refused()) return false;
        if (wa.cycles.CycleCount[g] < kMinGroupBeats) {
            RefuseAnalysis(RefusalCheck::kFewComplexes, g);
            ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
            return false;
        }
        SetBeatPositionsAndIntervals(g);
        TestFirstBeats(g);
        if (Refused()) return false;
        MarkAmplitudeOutliers(g);
        sum = ToInt16(sum + wa.beatpass.GroupMeanRrInterval[g]);
    }
    wa.cycles.MeanRrInterval = ToInt16(RoundHalfEven(static_cast<double>(sum) / wa.layout.GroupCount));
    return true;
}

// Fusion and shape tests of every beat, once all groups are classified.
void SecondGroupLoop() {
    WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        LeadSet waiting = 0;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            FusePointAcrossLeads(g, c);
            ChooseIsolineReference(0, g, c);
            waiting = CheckBeatShapes(g, c, {false, waiting});
            FuseAgainAfterShapeTest(g, c);
        }
        OrderLeadBeats(g);
        MarkWidthAndAmplitudeOutliers(g);
        if (wa.layout.ChannelsPerGroup < 6) DeleteExcludedBeatsAfterFusion(g);
    }
}

int NormalBeats(int16_t group) {
    const WorkArea& wa = WA();
    int n = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (wa.cycles.CycleStatus[group][c] == kStatusNormal) ++n;
    return n;
}

// Rhythm of every group; false once the ECG is refused (silently, when a
// group keeps fewer than two normal beats per 10 s of record, unless the
// beats found show a fast rhythm of wide complexes: the complexes of a
// polymorphic tachycardia change from beat to beat, and few of them or none
// are classed normal).
bool ThirdGroupLoop() {
    WorkArea& wa = WA();
    const bool fast_wide = FastWideRhythmEvidence();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        RecheckNonNormalBeats(g);
        if (!fast_wide && NormalBeats(g) < 2.0 * static_cast<long double>(wa.time.RecordLengthFactor)) {
            RefuseAnalysis(RefusalCheck::kFewNormalBeats, g);
            return false;
        }
        OrderLeadsAndRelocateQrs(g);
        TestRhythmIrregularity(g);
        CheckSingleLeadRhythmCodes(g);
        InsertMissedComplexes(g);
        if (wa.cycles.CycleCount[g] > kMaxCycles) wa.cycles.CycleCount[g] = kMaxCycles;
    }
    return true;
}

}  // namespace

void FuseAgainAfterShapeTest(int16_t group, int16_t cycle) {
    if (WA().beatpass.FusedQrsOnset[group][cycle] != 0) return;
    FusePointAcrossLeads(group, cycle);
    ChooseIsolineReference(0, group, cycle);
}

void PrepareGroupBeats() {
    WorkArea& wa = WA();
    ResetBeatPassState();
    if (!FirstGroupLoop()) return;

    wa.beatpass.BeatReclassPass = 0;
    wa.beatpass.BeatPassStage = 1;
    SweepBeatsByRrWithRemoval();
    CompareBeatSlopes();
    wa.beatpass.BeatPassStage = 2;

    SecondGroupLoop();
    SweepBeatsByRr();
    if (!ThirdGroupLoop()) return;

    SetMeanRrAndHeartRates();
    if (Refused()) return;
    MarkIsolineSlopeClasses();
    MarkFastWideRhythm();
    MarkRepeatingComplex();
}

}  // namespace ecg
