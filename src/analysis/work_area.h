// The process-wide work area of the analysis of one ECG.
//
// The analysis works on statically sized state that lives for the whole
// process.  Each subsystem keeps its share in plainly named structs; they are
// gathered in `WorkArea`, reached through `WA()`.  ResetWorkAreaForEcg puts
// the whole work area back into the state a fresh process has at the start
// of every ECG's analysis, except the inputs of the ECG and the values
// carried on purpose that it lists; no stage may read a value this ECG did
// not write.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/beat_pass_state.h"
#include "analysis/beatpass/missed_complex_scan.h"
#include "analysis/delineation/delineation_state.h"
#include "analysis/delineation/stage_values_state.h"
#include "analysis/delineation/typical_cycle_state.h"
#include "analysis/detection/detection_state.h"
#include "analysis/finish/final_stage_state.h"
#include "analysis/measurement/measurement_state.h"
#include "analysis/prepare/preparation_state.h"
#include "analysis/prepare/signal_state.h"
#include "analysis/pwave/pwave_state.h"
#include "analysis/qrs/qrs_localization_state.h"
#include "analysis/rhythm/rhythm_state.h"
#include "analysis/waves/atrial_waves.h"
#include "analysis/waves/twave_state.h"
#include "base/checked.h"
#include "records/patient_info.h"
#include "records/tpar.h"

namespace ecg {

// A short lead name as the patient-record fields hold text: a length byte
// (element 0) followed by at most 3 Windows-1251 bytes.
using ShortLeadName = CheckedArray<uint8_t, 0, 3>;

// Lead layout of the ECG being analysed.  Set by the item loaders, the
// analysis runner and the lead-layout setup (SetupLeadLayout) for every ECG;
// read by every stage.
struct LeadLayoutState {
    // 0 by channel count, 1 one group in channel order, 2 three groups of
    // four, other values (5) one group in the order as loaded.
    uint8_t LeadLayoutMode = 0;
    int16_t ChannelsPerGroup = 0;  // leads recorded simultaneously (1..12)
    int16_t GroupCount = 0;        // lead groups, 1..3
    // Lead number of each channel slot; slot (g-1) x ChannelsPerGroup + k is
    // lead k of group g (read per group through LeadOfSlot).
    CheckedArray<int16_t, 1, 12> LeadOrder;
    uint8_t LeadCount = 0;        // leads of the ECG: 12 for grouped layouts, else the channel count
    uint8_t LayoutLeadCount = 0;  // copy of LeadCount taken by the lead-layout setup
    // Limb leads derived from I and II after the beat pass, in the slots after
    // the recorded leads (beatpass/derived_limb_leads.cpp); 0 from the
    // lead-layout setup.
    uint8_t DerivedLeadCount = 0;
    // Short names of the leads in lead-number order ("I" .. "V6", "AVR" in capitals).
    CheckedArray<ShortLeadName, 1, 12> LeadNames;
};

// The patient values the analysis reads.  CorePatientRecord is copied from
// the patient object by the signal preparation; the carried diagnosis codes
// (0 = none) are set by the analysis runner from an earlier ECG.  The
// analysis parameters sanitise two fields of the record, the analysis driver
// clears the diagnosis codes in verification mode.
struct PatientInputs {
    // Its CommentText field is the conclusion code list of the ECG: the codes
    // of the selected statements joined by ",", or "отказ" on refusal.
    Ishod CorePatientRecord;
    int16_t CarriedDiagnosisCode1 = 0;
    int16_t CarriedDiagnosisCode2 = 0;
    int16_t PatientAge = 0;           // whole years at the recording date (analysis runner)
    uint8_t SeriesAtrialHistory = 0;  // series counts of statements 35 and 55 (analysis runner)
};

// Run flags of the analysis.
struct RunFlags {
    uint8_t AbortFlag = 0;         // the analysis of this ECG is refused
    uint8_t PacemakerMode = 0;     // artificial pacemaker ("ivr" "1")
    uint8_t VerificationMode = 0;  // verification run with test signals ("Poverka")
    uint8_t SpikeBlankingEnabled = 0;
    int32_t EcgNumber = 0;
};

// Measurement records: the ECG being analysed and the earlier ECG of a
// comparison.  Cleared by the analysis driver (values and codes, not the ECG
// number), filled by the final stage.
struct MeasurementRecords {
    Tpar Measurements;
    Tpar PreviousMeasurements;
};

// What the comparison with an earlier ECG needs of that ECG.  The lead
// values are set by the analysis runner after the earlier ECG is
// interpreted, its number and date by the signal preparation of the earlier
// ECG; read by the conclusion rules of the current ECG, and the number and
// date by the series loop.
struct EarlierEcgLayout {
    uint8_t PreviousLeadCount = 0;
    uint8_t PreviousLayoutCode = 0;
    // 1 for each lead number the earlier ECG has; element 13 marks lead 6 of
    // a recording whose layout code is 6.
    CheckedArray<uint8_t, 1, 13> PreviousLeadPresent;
    int32_t PreviousEcgNumber = 0;  // number of the earlier ECG
    double PreviousEcgDate = 0;     // its date (days since 1899-12-30)
};

// Bookkeeping of the per-ECG reset: the highest sample position at which a
// sample array of the work area may hold a value since the last reset.  The
// signal preparation raises it before it writes an ECG's samples; the reset
// clears the sample arrays up to it (not their whole 70000-sample capacity)
// and lowers it to 0.
struct SampleArrayExtent {
    int32_t HighWater = 0;
};

struct WorkArea {
    EarlierEcgLayout earlier;
    LeadLayoutState layout;
    RunFlags run;
    MeasurementRecords meas;
    PatientInputs patient;

    // Signal state written by the signal preparation
    // (analysis/prepare/signal_state.h).
    SampleTimeBase time;
    SignalArrays sig;
    AnalysisParameters params;
    PacingSpikeState spikes;
    // R-peak detection (analysis/detection/detection_state.h) and beat pass
    // (analysis/beatpass/beat_pass_state.h).
    CandidateTables lead_complexes;
    LeadReferences refs;
    LeadRanking ranking;
    CycleList cycles;
    DetectionWork detect;
    BeatPassTables beatpass;
    BeatPassResults beatresults;
    PersistentDetectionSettings persistent_detection;
    // Steep-deflection scan of the missed-complex search
    // (analysis/beatpass/missed_complex_scan.h).
    MissedComplexScan scan;

    // Signal preparation (analysis/prepare/preparation_state.h).
    PreparationState prep;
    LeadNoiseMeasures noise;
    PreparationWork prep_work;

    // QRS localization on the work lead and the shared scratch values
    // (analysis/qrs/qrs_localization_state.h).
    QrsLocalizationResults qrs;
    AnalysisScratch scratch;

    // T-wave stage: QT norms, T-wave ends and QT, the delineation signal,
    // atrial-wave results and the T-wave end search (analysis/waves/twave_state.h).
    QtNorms qtnorms;
    TWaveTables twave;
    DelineationSignalArrays delin;
    AtrialWaveResults atrial;
    TWaveEndSearch tsearch;
    // Wave lists and typical values of the atrial-wave searches
    // (analysis/waves/atrial_waves.h).
    AtrialWaveLists atrial_lists;

    // Delineation stage: points and measures of every lead and cycle, the
    // typical-cycle selection, the lead and cycle being delineated and the
    // vertex candidates (analysis/delineation/delineation_state.h).
    DelineationTables points;
    TypicalCycleSelection selection;
    DelineationControl delineation_control;
    CycleDelineationWork cycle_work;
    VertexCandidates vertex;
    // Atypical cycles, cycles of the averaging and the point-19 flag
    // (analysis/delineation/typical_cycle_state.h).
    AveragingChoice averaging;
    Point19Waves point19;
    // Values the per-cycle delineation stages hand to one another
    // (analysis/delineation/stage_values_state.h).
    DelineationStageValues stage_values;

    // Final analysis stage with its rhythm and ectopy analyses
    // (analysis/finish/final_stage_state.h), the rhythm analysis
    // (analysis/rhythm/rhythm_state.h) and the whole-ECG measurement values
    // (analysis/measurement/measurement_state.h).
    FinalStageState final_stage;
    RhythmState rhythm;
    RhythmContext rhythm_ctx;
    MeasurementValues mvalues;
    // P wave, PQ, P-P intervals and pacemaker migration
    // (analysis/pwave/pwave_state.h).
    PWaveState pwave;
    PacemakerMigration migration;

    // The check that refused the ECG (analysis/analysis_refusal.h).
    AnalysisRefusal refusal;

    // The reset's own bookkeeping (kept by the reset).
    SampleArrayExtent extent;
};

// Inline: every stage reaches the work area in its inner loops.
inline WorkArea& WA() {
    // Static storage: the signal arrays are far too large for a stack.
    static WorkArea area;
    return area;
}

// Brings the work area into the state a fresh process has, at the start of
// every ECG's analysis (the earlier ECG of a comparison and the current one
// alike).  Kept, each for its reason:
//   layout     the lead layout of this ECG, set by the item loaders and the
//              analysis runner before the analysis starts;
//   run        the run flags of this ECG (pacemaker and verification switches
//              of the request, the ECG number); the refusal flag is cleared
//              by the preparation;
//   patient    the patient record of this ECG and the diagnosis codes carried
//              into it from the earlier ECG of the same request;
//   meas       the record of the earlier ECG of the same request, which the
//              comparison reads; the driver clears the current record;
//   earlier    the leads, number and date of the earlier ECG of the same
//              request, read by the comparison and the series loop;
//   persistent_detection  detection inputs that no part of the system fills;
//   extent     the reset's own high-water mark.
// Everything else is what the stages compute for one ECG and is cleared:
// tables and scalars whole, sample arrays up to the high-water mark.
void ResetWorkAreaForEcg();

// Raises the high-water mark to `position` (clamped to the arrays' bound):
// called before samples up to that position are written.
void RaiseSampleHighWater(int32_t position);

// Lead number of channel slot k (1..ChannelsPerGroup) of lead group g
// (1..GroupCount) of the ECG being analysed.
inline int16_t LeadOfSlot(int group, int k) {
    const LeadLayoutState& layout = WA().layout;
    return layout.LeadOrder[(group - 1) * layout.ChannelsPerGroup + k];
}

// Channels of a group recorded: ChannelsPerGroup less the limb leads
// derived from I and II, while the group holds them all.  The final stage
// reads the P waves, the rhythm and the ectopic beats on these.
inline int16_t RecordedChannelsPerGroup() {
    const LeadLayoutState& layout = WA().layout;
    return static_cast<int16_t>(layout.ChannelsPerGroup - layout.DerivedLeadCount);
}

}  // namespace ecg
