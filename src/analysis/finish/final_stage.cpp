// The final analysis stage.
//
// FinishAnalysis turns the delineated cycles into the ECG's measurement
// record.  It runs, in this order:
//   1. the limit columns (fields 40 and 41) of all twelve lead rows;
//   2. clears of the T-P segment tables,
//   3. of the group tables of extra waves and T humps,
//   4. and of the series, vote, ectopy, rhythm and episode flags and the
//      cycle form tables;
//   5. the averaged cycles measured into the lead rows (in verification
//      mode the lead rows are the cycle-0 records instead);
//   6. the leads whose averaged cycle failed delineation: from the third on
//      a line each in conclusion channel 0, and the refusal of the ECG
//      unless the layout mode is 4 or the rhythm is a fast one of wide
//      complexes;
//   7. the beat height of a single-channel recording;
//   8. extra waves and T humps agreed across the leads of every cycle;
//   9. premature cycles relabelled from the RR tests;
//  10. the lead results (may refuse the ECG);
//  11. the measured QT as the expected QT of the later steps;
//  12. characteristic P cycles (may refuse the ECG), the PQ analysis, the
//      cycles of the migration analysis, the averaged cycles delineated
//      again and the P-P intervals;
//  13. P energy and the flutter-hump screening;
//  14. the lead's averaged P amplitudes for missing characteristic ones;
//  15. the pacemaker-migration analysis;
//  16. relabelling from the migration marks;
//  17. the P-wave vote of slow rhythms;
//  18. the rhythm analysis;
//  19. the ectopy sequence;
//  20. the pause check of rhythm class 7;
//  21. the ectopy codes of a record without ectopic cycles;
//  22. heart rates, rhythm class and series flag;
//  23. the whole-ECG measurements, the QT and the rounding of the results;
//  24. the corrections of single-channel recordings;
//  25. low amplitudes and the heart-rate category;
//  26. in verification mode, the amplitude limits;
//  27. the beat labels;
//  28. the measurements left unmeasured that noise peaks or muscle noise
//      over the complexes make, and the PQ of a fast wide rhythm's
//      retrograde P waves;
//  29. no pre-excitation code in a flutter.
// Steps 12 (but the averaged cycles delineated again) to 22 read the
// recorded leads of a group grown by derived limb leads.
// AbortFlag is looked at after steps 6, 10 and the characteristic P cycles
// of step 12 only: a refusal of the PQ analysis lets the stage run to its
// end, and the driver refuses the ECG afterwards.
#include "analysis/finish/final_stage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/analysis_stages.h"
#include "analysis/ectopy/ectopy.h"
#include "analysis/finish/final_stage_steps.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/pwave/pwave.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "base/rounding.h"
#include "base/text_encoding.h"

namespace ecg {

using namespace tpar;

namespace {

constexpr int kToleratedFailedLeads = 2;
constexpr uint8_t kLayoutWithoutRefusal = 4;
// Beat height of a single-channel recording: the complex heights less 20
// units, each limited to 0..80.
constexpr int kBeatHeightOffset = 20, kBeatHeightCap = 80;
constexpr float kSamplesPerSecond = 250.0f;
// Seconds: a QTc under muscle noise over the complexes from which on no
// lengthening by the noise explains it.
constexpr float kNoiseProofQtc = 0.5f;
// Samples at 250 per second: the shortest interval the QTc takes (0.6 s,
// 100 per minute) over which that QTc holds.
constexpr double kShortestNoiseProofQtcRr = 150.0;
// The inter-beat swing of most leads, signal units (100 microvolts), up to
// which a normal QT reads no more than 0.04 s long under muscle noise over
// the complexes, as a QTc of 0.50 s allows for; and the further lengthening,
// seconds, of a normal QT under a heavier swing (0.3 mV per limb electrode
// and more: a QT 0.05 to 0.07 s long).
constexpr int16_t kSwingOfTheNoiseProofQtc = 10;
constexpr double kQtLengtheningUnderHeavierSwing = 0.04;
// Leads II, III and aVF by lead number, and the P phase code of a P wave
// inverted there.
constexpr int16_t kLeadII = 2, kLeadIII = 3, kLeadAvf = 6;
constexpr int16_t kNegativePPhase = 3;
// Seconds: a QRS measured below this is a narrow one, mark or not.
constexpr float kNarrowMarkedQrs = 0.10f;
// Seconds: a QRS rounded to 0.12 s or more, a wide complex (the bound lies
// halfway to 0.11 s, clear of the rounding).
constexpr float kWideQrs = 0.115f;
// The whole ECG's QRS duration below which a narrow complex under a
// lighter tremor is read in the averaged cycles, seconds.
constexpr float kNarrowUnderNoiseQrs = 0.095f;
// The leads of a whole recording.
constexpr int kTwelveLeads = 12;

// Runs one operation or step of the stage unless the test hook takes it.
template <typename F>
void Call(std::string_view name, F&& operation) {
    const auto& hook = BaseProcess().Seams.FinalStageCalls;
    if (hook && hook(name)) return;
    std::forward<F>(operation)();
}

// The group narrowed to its recorded leads while the P waves, the rhythm
// and the ectopic beats are read, and grown again by the limb leads derived
// from I and II (derived_limb_leads.cpp) for the P waves of the averaged
// cycle and the measurements: a derived lead repeats the deflections of I
// and II, so a bump in one of them would count as a wave in four leads.
// With no lead derived the group stays as it is.  Narrowed only from the
// whole group, whose leads LeadCount counts (leads are derived only in a
// recording of one group).
void ReadRecordedLeadsOnly(bool only) {
    LeadLayoutState& layout = WA().layout;
    if (layout.DerivedLeadCount == 0) return;
    layout.ChannelsPerGroup = only ? RecordedChannelsPerGroup() : ToInt16(layout.LeadCount);
}

CheckedArray<float, 1, 12> LeadTable(const float (&values)[12]) {
    CheckedArray<float, 1, 12> table;
    for (int lead = 1; lead <= 12; ++lead) table[lead] = values[lead - 1];
    return table;
}

void SetLimitColumns() {
    auto& rows = WA().meas.Measurements.Values;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead) {
        rows[lead][lead_field::kUpperLimit] = LeadLimitTable1()[lead];
        rows[lead][lead_field::kLowerLimit] = -LeadLimitTable2()[lead];
    }
}

void ClearStageState() {
    WorkArea& wa = WA();
    FinalStageState& f = wa.final_stage;
    f.SegmentSwing.Fill(int16_t{0});
    f.InterbeatSegmentLength.Fill(int16_t{0});
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        f.GroupExtraWavePosition[g].Fill(int32_t{0});
        f.GroupExtraWaveHeight[g].Fill(0.0f);
        f.GroupTHumpHeight[g].Fill(0.0f);
        f.GroupTHumpEnd[g].Fill(int32_t{0});
    }
    f.SeriesRhythmFlag1 = 0;
    f.SeriesRhythmFlag2 = 0;
    f.PVoteTotal = 0;
    f.AtrialEctopyCode = 0;
    f.AberrantEctopyCode = 0;
    f.AberrantReturnFlag = 0;
    f.RhythmFlags.Fill(uint8_t{0});
    f.EpisodeFlags.Fill(uint8_t{0});
    // The form and morphology tables of the ectopy analyses start afresh
    // for every ECG, so that no cycle reads another ECG's grades.
    f.CycleFormMatch.Fill(int16_t{0});
    f.CycleMorphologyTotal.Fill(int16_t{0});
    f.CycleDeviatingLeads.Fill(int16_t{0});
    f.CycleSimilarLeads.Fill(int16_t{0});
}

// The whole ECG's QRS duration, QT and QTc left unmeasured (0).
void LeaveQrsAndQtUnmeasured() {
    auto& row0 = WA().meas.Measurements.Values[0];
    row0[ecg_field::kQrs] = 0.0f;
    row0[ecg_field::kQt] = 0.0f;
    row0[ecg_field::kQtc] = 0.0f;
}

// Noise peaks taken for complexes: no complex repeats among the beats of
// any lead group (BeatPassResults::NoRepeatingComplex).  The averaged cycle
// of such peaks holds no QRS complex and no T wave to measure: the whole
// ECG's QRS duration, QT and QTc are left unmeasured, so that no width of
// the peaks reads as a wide complex, and a recording whose leads hold no
// R wave of a heart's size is answered as one to record again.
void LeaveNoisePeaksUnmeasured() {
    if (WA().beatresults.NoRepeatingComplex != 0) LeaveQrsAndQtUnmeasured();
}

// Through fewer than the twelve leads a lighter tremor (0.1 mV per limb
// electrode) stands over most of the leads recorded, the limb leads'
// inter-beat swing at 50 to 80 microvolts, where through twelve the
// quieter chest leads (0.6 of the limb electrodes' noise) keep it below
// most and the noise over most of the twelve is heavier.  The averaged cycles
// read the complexes and the T end as clean: the QRS duration measures
// 0.08 to 0.09 s where the clean draw's is 0.07 to 0.08, while the T-end
// walks of the single cycles stop 2 to 5 samples late and their QT reads
// 0.01 to 0.03 s long.  Where the whole ECG's QRS measures narrow (below
// 0.10 s: a heavier tremor widens a narrow complex to 0.10 s and more) and
// the averaged cycles, laid over one another at their complexes, read a
// T end (AveragedCycleQt), the QRS duration is kept, and the QT below a
// QTc of 0.50 s is the averaged cycles', its QTc by Bazett over the
// interval the QTc takes.  A QTc of 0.50 s and more, which no lengthening
// by the noise makes of a normal QT, keeps the QT measured.
bool TakeMeasuresOfAveragedCycles() {
    auto& row0 = WA().meas.Measurements.Values[0];
    const float qrs = row0[ecg_field::kQrs];
    if (WA().layout.LeadCount >= kTwelveLeads || !(qrs > 0.0f) || qrs >= kNarrowUnderNoiseQrs) return false;
    const float qt = AveragedCycleQt();
    const double rr = QtcRrInterval();
    if (!(qt > 0.0f) || !(rr > 0.0)) return false;
    if (row0[ecg_field::kQtc] >= kNoiseProofQtc) return true;
    row0[ecg_field::kQt] = static_cast<float>(static_cast<double>(RoundHalfEven(100.0 * qt)) / 100.0);
    row0[ecg_field::kQtc] =
        static_cast<float>(static_cast<double>(RoundHalfEven(100.0 * qt / std::sqrt(rr / 250.0))) / 100.0);
    return true;
}

// The whole ECG's QTc measured under muscle noise over the complexes is
// one no lengthening by the noise explains: 0.50 s and more, over an
// interval of 0.6 s and longer.  Faster than 100 per minute Bazett's
// correction raises a normal QT past that bound by itself: at 150 per
// minute a T wave ending 0.33 s after the QRS onset, where the next P wave
// begins, reads a QTc of 0.52 s.  Without the noise the PQ places that
// P wave and cuts the QT back to it (CheckQtAndQtc); under the noise the
// PQ is lost, the QT keeps its full length and the few samples the T end
// walk stops late, and its QTc of 0.50 to 0.57 s would read as a
// lengthened QT.  The heavier the noise the later the walk stops: under
// 0.45 and 0.5 mV per limb electrode a normal QT of 0.35 s at 90 per minute
// reads 0.40 to 0.42 s, a QTc of 0.50 to 0.52 s: the cycles laid over one
// another for the averaged cycle wander with the noise.  Under a swing of
// most leads (SwingOfMostLeads) above kSwingOfTheNoiseProofQtc the QTc of
// the QT less kQtLengtheningUnderHeavierSwing must still reach 0.50 s.
bool QtcBeyondNoise() {
    const double qtc = WA().meas.Measurements.Values[0][ecg_field::kQtc];
    const double rr = QtcRrInterval();
    if (!(qtc >= kNoiseProofQtc) || rr < kShortestNoiseProofQtcRr) return false;
    if (SwingOfMostLeads() <= kSwingOfTheNoiseProofQtc) return true;
    return qtc - kQtLengtheningUnderHeavierSwing / std::sqrt(rr / 250.0) >= kNoiseProofQtc;
}

// Muscle noise over a heart's complexes (MuscleNoiseOverComplexes): the
// inter-beat swing of most leads is 60 microvolts or more.  The onset
// and end walks of the complexes stop at the noise excursions on each side
// of them, so that a narrow complex is measured 0.12 s wide and more, and
// the T end walk likewise stops a few samples late: the QT of a normal
// heart reads 0.01 to 0.03 s long.  The whole ECG's QRS duration measured
// under such noise is left unmeasured, so that no wide complex is read
// where the width comes from the noise.  The QT and QTc are left
// unmeasured too, but for a QTc of 0.50 s or more at 100 per minute or
// slower (QtcBeyondNoise): no lengthening by the noise makes a normal QT
// that long, and such a QT is read.  Its QTc is taken over the beats kept
// (CheckQtAndQtc).
// A fast rhythm of wide complexes keeps its width: no T-P stretch is
// measured between its beats.  Complexes wide in the averaged cycle
// (AveragedComplexesWide: 88 ms and more, where a narrow complex averages
// 52 to 64 ms under the same noise) keep their measured QRS duration: the
// noise widens a narrow complex, it never makes a bundle-branch block's
// width, and the block is read.
//
// A lighter tremor between the beats (TremorBetweenBeats) over fewer leads
// than most, or in leads whose swing is left unmeasured at 150 per minute
// and more, stops the walks of the averaged cycle at its excursions too: a
// narrow flutter conducted 2:1 measures 0.10 to 0.16 s.  A QRS read wide
// (0.12 s or more) there is left unmeasured where the complexes averaged
// over the beats are not wide, so that no wide-QRS reading is made off
// narrow complexes the noise widened.
void LeaveWidthUnderNoiseUnmeasured() {
    if (FastWideRhythm()) return;
    auto& row0 = WA().meas.Measurements.Values[0];
    if (!MuscleNoiseOverComplexes()) {
        if (row0[ecg_field::kQrs] >= kWideQrs && TremorBetweenBeats() && !AveragedComplexesWide())
            row0[ecg_field::kQrs] = 0.0f;
        return;
    }
    const float qrs = row0[ecg_field::kQrs];
    if (TakeMeasuresOfAveragedCycles()) return;
    if (!QtcBeyondNoise()) LeaveQrsAndQtUnmeasured();
    row0[ecg_field::kQrs] = AveragedComplexesWide() ? qrs : 0.0f;
}

// Under the same noise the P wave searched before the complex of a single
// cycle is in some cycles a noise excursion anywhere in the T-P stretch,
// while the averaged cycle keeps its P wave and PQ.  The spread of the
// cycles' PQ read there is no change of the AV conduction: it is left
// unmeasured, so that the steady PQ of the averaged cycle stands.  A
// progressive PQ read as a Mobitz type 1 block keeps it.
void LeavePqSpreadUnderNoiseUnmeasured() {
    WorkArea& wa = WA();
    if (FastWideRhythm() || !MuscleNoiseOverComplexes()) return;
    if (wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass] == rhythm_flag::kMobitz1) return;
    auto& row0 = wa.meas.Measurements.Values[0];
    row0[ecg_field::kSmallestPq] = 0.0f;
    row0[ecg_field::kLargestPq] = 0.0f;
}

// A fast rhythm of wide complexes conducted back to the atria one to one:
// each complex is followed by a P wave inverted in the inferior leads, and
// at one rate that P wave stands at one interval before the next complex,
// where the averaged cycle measures it as the P wave leading that complex.
// A P wave inverted in two of II, III and aVF whose onset stands closer
// after the end of the complex before (the mean RR less the QRS duration
// and the PQ) than before its own complex (the PQ) is the retrograde P
// wave of the complex before: at 150 per minute with a QRS of 0.18 s a PQ
// of 0.14 s leaves 0.08 s from the complex's end.  It leads no complex, so
// the PQ is left unmeasured and no atrial rhythm is read off it.  An
// atrial rhythm conducted with a bundle-branch block at such rates stands
// further from the complex before than from its own.  A QRS measured below
// 0.10 s is a narrow one, mark or not, and keeps its PQ.
void LeaveRetrogradePqUnmeasured() {
    if (!FastWideRhythm()) return;
    Tpar& m = WA().meas.Measurements;
    auto& row0 = m.Values[0];
    const float pq = row0[ecg_field::kPq];
    const float qrs = row0[ecg_field::kQrs];
    const float rate = row0[ecg_field::kHeartRate];
    if (!(pq > 0.0f) || qrs < kNarrowMarkedQrs || !(rate > 0.0f)) return;
    int inverted = 0;
    for (const int16_t lead : {kLeadII, kLeadIII, kLeadAvf})
        if (m.LeadCodes[lead][lead_code::kPPhase] == kNegativePPhase) ++inverted;
    if (inverted < 2) return;
    if (!(60.0f / rate - qrs - pq < pq)) return;
    row0[ecg_field::kPq] = 0.0f;
    row0[ecg_field::kSmallestPq] = 0.0f;
    row0[ecg_field::kLargestPq] = 0.0f;
}

// In a flutter read the wave standing just before each complex is a
// flutter wave, and no P wave leads the complexes: a lead whose onset walk
// found a small wave before the QRS in most cycles found that wave, no
// delta wave.  Flutter conducted 2:1 at 290 and 300 per minute through I
// and II marks it so in III and aVF, and where the P-wave search settles
// on a flutter wave 0.07 to 0.08 s before the QRS (a layout of recorded
// leads keeps that PQ in a flutter), the two read a pre-excitation
// pattern.  The leads keep no pre-excitation code in a flutter.
void LeaveFlutterWavesOutOfPreExcitation() {
    Tpar& m = WA().meas.Measurements;
    const int16_t rhythm = m.EcgCodes[ecg_code::kRhythmClass];
    if (rhythm != rhythm_flag::kFlutterRegular && rhythm != rhythm_flag::kFlutterIrregular) return;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead) m.LeadCodes[lead][lead_code::kPreExcitation] = 0;
}

// Verification mode: the lead rows take the cycle-0 records as they stand.
void CopyCycleZeroRecords() {
    WorkArea& wa = WA();
    for (int16_t lead = 1; lead <= kLeadCount; ++lead)
        for (int k = 1; k <= kCycleMeasures; ++k)
            wa.meas.Measurements.Values[lead][k] = wa.points.CycleMeasures[lead][0][k];
}

// One line per lead from the third whose averaged cycle failed; false when
// the ECG is refused.  A fast rhythm of wide complexes is read on its beats
// however many averaged cycles failed.  A paced ECG is answered as paced
// whatever its leads show: no lead of it is named as unclear.
bool AcceptFailedLeads() {
    WorkArea& wa = WA();
    if (FastWideRhythm() || wa.run.PacemakerMode != 0) return true;
    int count = 0;
    for (int i = 1; i <= wa.layout.LeadCount; ++i) {
        const int16_t lead = wa.layout.LeadOrder[i];
        if (wa.meas.Measurements.LeadCodes[lead][lead_code::kComplexType] != lead_code::kSmallComplex) continue;
        if (++count <= kToleratedFailedLeads) continue;
        ConclWriteLn(ONEECG, Phrase(kPhraseLeadUnclear) + Cp1251FieldToString(wa.layout.LeadNames[lead]));
        if (wa.layout.LeadLayoutMode != kLayoutWithoutRefusal) {
            RefuseAnalysis(RefusalCheck::kUnclearLeads, 0, lead);
            return false;
        }
    }
    return true;
}

void SetSingleLeadBeatHeight() {
    WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup != 1) return;
    const int16_t count = wa.cycles.CycleCount[1];
    if (count <= 0) return;
    long long sum = 0;
    for (int16_t c = 1; c <= count; ++c)
        sum += std::clamp(wa.cycles.GroupBeatAmplitude[c] - kBeatHeightOffset, 0, kBeatHeightCap);
    wa.final_stage.SingleLeadBeatHeight = RoundHalfEven(static_cast<double>(sum) / count);
}

void TakeMeasuredQt() {
    WorkArea& wa = WA();
    const float qt = wa.mvalues.MeasuredQt;
    if (qt > 0.0f) {
        const float samples = qt * kSamplesPerSecond;
        wa.qtnorms.ExpectedQtSamples = ToInt16(RoundHalfEven(samples));
    }
}

void FillMissingPAmplitudes() {
    WorkArea& wa = WA();
    for (int i = 1; i <= wa.layout.LeadCount; ++i) {
        const int16_t lead = wa.layout.LeadOrder[i];
        const auto& row = wa.meas.Measurements.Values[lead];
        if (wa.pwave.Ap1[lead] == 0.0f) wa.pwave.Ap1[lead] = row[lead_field::kPPositive];
        if (wa.pwave.Ap2[lead] == 0.0f) wa.pwave.Ap2[lead] = row[lead_field::kPNegative];
    }
}

}  // namespace

const CheckedArray<float, 1, 12>& LeadLimitTable1() {
    static const CheckedArray<float, 1, 12> table =
        LeadTable({0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 2.0f, 2.0f, 2.0f, 1.0f, 0.6f, 0.6f});
    return table;
}

const CheckedArray<float, 1, 12>& LeadLimitTable2() {
    static const CheckedArray<float, 1, 12> table =
        LeadTable({0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.8f, 1.0f, 1.0f});
    return table;
}

void SetFinalStageCallsForTesting(std::function<bool(std::string_view call)> calls) {
    BaseProcess().Seams.FinalStageCalls = std::move(calls);
}

void FinishAnalysis() {
    WorkArea& wa = WA();
    SetLimitColumns();
    ClearStageState();

    if (wa.run.VerificationMode == 0)
        Call("DelineateAveragedCycle(0)", [] { DelineateAveragedCycle(0); });
    else
        CopyCycleZeroRecords();
    if (!AcceptFailedLeads()) return;
    SetSingleLeadBeatHeight();

    Call("AgreeExtraWavesAcrossLeads", AgreeExtraWavesAcrossLeads);
    Call("RelabelPrematureCycles", RelabelPrematureCycles);
    Call("AssembleLeadResults", AssembleLeadResults);
    if (wa.run.AbortFlag) return;
    Call("MeasureQt", MeasureQt);
    TakeMeasuredQt();

    ReadRecordedLeadsOnly(true);
    Call("SelectCharacteristicPCycles", SelectCharacteristicPCycles);
    if (wa.run.AbortFlag) {
        ReadRecordedLeadsOnly(false);
        return;
    }
    Call("An_pq", An_pq);
    Call("SelectSimilarCyclesForMigration", SelectSimilarCyclesForMigration);
    ReadRecordedLeadsOnly(false);
    Call("DelineateAveragedCycle(1)", [] {
        DelineateAveragedCycle(1);
        ClearLeadIPDeniedByLimbLeads();
    });
    ReadRecordedLeadsOnly(true);
    Call("AnalysePPIntervals", AnalysePPIntervals);
    Call("ScreenPEnergyAndFlutterHumps", ScreenPEnergyAndFlutterHumps);
    FillMissingPAmplitudes();
    Call("AnalysePacemakerMigration", AnalysePacemakerMigration);
    Call("RelabelFromMigrationMarks", RelabelFromMigrationMarks);
    Call("VoteSlowRhythmPWaves", VoteSlowRhythmPWaves);
    Call("AnalyzeRhythm", AnalyzeRhythm);
    Call("RunEctopySequence", RunEctopySequence);
    Call("CheckClass7Pause", CheckClass7Pause);
    Call("SetCodesWithoutEctopy", SetCodesWithoutEctopy);
    Call("FinishRatesAndRhythmClass", FinishRatesAndRhythmClass);
    ReadRecordedLeadsOnly(false);
    Call("ComputeGlobalMeasurements", ComputeGlobalMeasurements);
    Call("MeasureQt", MeasureQt);
    Call("RoundResults", RoundResults);
    Call("CorrectSingleChannelRecordings", CorrectSingleChannelRecordings);
    Call("AdjustLowAmplitudes", AdjustLowAmplitudes);
    Call("ClassifyHeartRate", ClassifyHeartRate);
    if (wa.run.VerificationMode == 1) Call("ApplyAmplitudeLimits", ApplyAmplitudeLimits);
    Call("MapCycleLabels", MapCycleLabels);
    LeaveNoisePeaksUnmeasured();
    LeaveWidthUnderNoiseUnmeasured();
    LeavePqSpreadUnderNoiseUnmeasured();
    LeaveRetrogradePqUnmeasured();
    LeaveFlutterWavesOutOfPreExcitation();
}

}  // namespace ecg
