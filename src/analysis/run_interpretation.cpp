#include "analysis/run_interpretation.h"

#include <string>

#include "analysis/analysis_refusal.h"
#include "analysis/analysis_stages.h"
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/work_area.h"
#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/stage_clock.h"

namespace ecg {

void ClearMeasurementRecord(Tpar& record) {
    for (int row = 0; row <= 12; ++row)
        for (int field = 1; field <= 46; ++field) record.Values[row][field] = 0.0f;
    for (int lead = 1; lead <= 12; ++lead)
        for (int code = 1; code <= 15; ++code) record.LeadCodes[lead][code] = 0;
    // The whole-ECG codes start from their "nothing found" values: the codes
    // whose neutral value is 1 are set, the others cleared.
    for (int code = 1; code <= 10; ++code) record.EcgCodes[code] = 0;
    record.EcgCodes[tpar::ecg_code::kEscape] = 1;
    record.EcgCodes[tpar::ecg_code::kIrregularity] = 1;
    for (int code = 11; code <= 34; ++code) record.EcgCodes[code] = 1;
    record.EcgCodes[tpar::ecg_code::kTransitionZone] = 0;
    record.EcgCodes[tpar::ecg_code::kConstitution] = 0;
}

namespace {

bool Refused() { return WA().run.AbortFlag != 0; }

// The beats under the fast-wide mark keep one interval: on their distinct
// peaks, on their waves at their best alignment at a fast rhythm's step
// (130 per minute or faster), or but for single early beats of another
// form (RegularWideRhythmWithCaptures), over the group's leads as they
// stand.
bool KeepsOneFastInterval() {
    if (OneIntervalOnDistinctPeaks()) return true;
    const int32_t step = AlignedWaveInterval();
    if (step > 0 && step <= kLongestRrAt130) return true;
    return RegularWideRhythmWithCaptures();
}

}  // namespace

void RunInterpretation() {
    WorkArea& wa = WA();

    TConclLogger::GetInstance().AppendTrueMark(ONEECG);
    if (wa.run.VerificationMode) {
        wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode1, 0);
        wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode2, 0);
    }
    // A refusal raised while the signals were prepared is cleared: the beat
    // pass repeats the detection and refuses again where the signal calls
    // for it.  Its check is kept aside for the refusal's log line.
    if (wa.run.AbortFlag) wa.refusal.Preparation = wa.refusal.Refused;
    wa.refusal.Refused = RefusalRecord{};
    wa.run.AbortFlag = 0;
    ClearMeasurementRecord(wa.meas.Measurements);
    // Stimulus artefacts left in the signal would be read as waves and
    // complexes: such a recording is not read.
    if (wa.prep.ArtefactSpikesLeftIn) {
        RefuseAnalysis(RefusalCheck::kDenseArtefacts);
        ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
    } else if (wa.prep.SpikeTrainLeftIn) {
        // So are narrow spikes left in it faster than any heart beats.
        RefuseAnalysis(RefusalCheck::kSpikeTrainLeftIn);
        ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
    }

    if (!Refused()) {
        StageTimer timer(RequestStage::kBeatPass);
        PrepareGroupBeats();
        // A polymorphic tachycardia whose beats found keep no step, the
        // detection missing one complex in three, keeps one on its waves
        // at their best alignment.
        if (!Refused() && !FastWideRhythm()) MarkFastWideRhythm(GroupAlignedWaveInterval);
        // The beats are found on the recorded leads alone; a recording of I
        // and II then gains the limb leads it lacks.
        if (!Refused()) AddDerivedLimbLeads();
        // A fast rhythm of wide complexes that keep one interval is a
        // heart's rhythm, whose beats may lead the delineation where none
        // is classed normal.  The step its waves keep at their best
        // alignment is such a rhythm's where it is a fast one (130 per
        // minute or faster): the undulations of a ventricular fibrillation
        // through two leads may align at a step of 0.7 s among peaks
        // detected faster, no interval of a fast rhythm.  So is a wide
        // rhythm at 130 per minute or faster whose intervals repeat one
        // value but for single early beats of another form (its captures
        // and fusions, RegularWideRhythmWithCaptures): those split the
        // interval in every lead, and a dissociated P wave or the T wave
        // before that runs into the onsets moves the group's beats by tens
        // of milliseconds, so that no one step shows, while the T waves
        // running into the next complexes may leave no cycle of a lead
        // delineated to lead the others.
        // A recording of I and II keeps that interval only where I and II
        // show it on their own as well: a derived limb lead repeats their
        // waves, and four such leads weigh the alignment as the two recorded
        // ones do not (the undulations of a ventricular fibrillation through
        // I and II aligned at a step of 0.23 s over the six limb leads, at
        // none over I and II).
        if (!Refused() && FastWideRhythm()) {
            bool kept = KeepsOneFastInterval();
            if (kept && wa.layout.DerivedLeadCount > 0) {
                LeadLayoutState& layout = wa.layout;
                const int16_t all = layout.ChannelsPerGroup;
                layout.ChannelsPerGroup = RecordedChannelsPerGroup();
                kept = KeepsOneFastInterval();
                layout.ChannelsPerGroup = all;
            }
            wa.beatresults.FastWideKeepsOneInterval = kept ? 1 : 0;
        }
    }
    if (!Refused()) {
        StageTimer timer(RequestStage::kTWave);
        ProcessCycleTWaves();
    }
    if (!Refused()) {
        StageTimer timer(RequestStage::kDelineation);
        DelineateCycles();
    }
    if (!Refused()) {
        StageTimer timer(RequestStage::kFinalStage);
        FinishAnalysis();
    }

    if (Refused() && wa.layout.LeadLayoutMode != kLayoutModeWithoutRefusalText) {
        // A recording of fewer than twelve leads is refused only where none
        // of its leads shows complexes to measure, and one stored in lead
        // groups where a group of them shows none to measure: the answer
        // says so where the check itself wrote no line.  So does any
        // recording left with too few normal beats: under heavy muscle
        // tremor noise peaks found between the heart's complexes split its
        // intervals and the beats are set apart, and a refusal without a
        // line would not say that the complexes found could not be read.
        const RefusalCheck check = wa.refusal.Refused.Check;
        const bool in_parts = wa.layout.LeadCount < kLeadCount || wa.layout.GroupCount > 1;
        if ((in_parts || check == RefusalCheck::kFewNormalBeats) && RefusesWithoutLine(check))
            ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
        ConclWriteMarker(ONEECG, concl_marker::kStatus);
        ConclWriteLn(ONEECG, Phrase(kPhraseRefusal));
    }
}

}  // namespace ecg
