#include "service/analysis_runner.h"

#include <cmath>

#include "analysis/analysis_refusal.h"
#include "analysis/prepare/signal_preparation.h"
#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/stage_clock.h"
#include "base/text_encoding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/inference.h"
#include "conclusion/tables/shown_leads.h"
#include "records/series_snapshot.h"
#include "results/json/json_answer.h"
#include "service/analysis_reuse.h"
#include "service/processor.h"

namespace ecg {
namespace {

// Statement numbers whose series counts make up the atrial history.
constexpr int kAtrialStatementA = 35;
constexpr int kAtrialStatementB = 55;
// Diagnosis codes of a recent infarction (7 older than two weeks, 12 fresh).
constexpr int16_t kInfarctionOld = 7;
constexpr int16_t kInfarctionFresh = 12;

// A carried code fills the first slot when it is free, else the second (a
// later code replaces an earlier one there).
void CarryCode(int16_t code) {
    auto& p = WA().patient;
    if (p.CarriedDiagnosisCode1 == 0)
        p.CarriedDiagnosisCode1 = code;
    else
        p.CarriedDiagnosisCode2 = code;
}

bool InRange(int16_t v, int lo, int hi) { return v >= lo && v <= hi; }

// Layout of a recording from its leads per group k and lead order o.
void ApplyLayoutRules(int16_t k, const CheckedArray<int16_t, 1, 12>& o, int32_t channel_count) {
    auto& lay = WA().layout;
    if (k == 6 && (o[7] == 0 || channel_count == 6)) lay.LeadLayoutMode = 1;
    if (k <= 4) lay.LeadLayoutMode = 5;
    if (k == 4 && o[12] == 12) lay.LeadLayoutMode = 2;
    lay.ChannelsPerGroup = k;
}

void SetSeriesAtrialHistory() {
    auto& wa = WA();
    const auto& carried = CA().carried;
    wa.patient.SeriesAtrialHistory = 0;
    if (carried.SeriesPosition > 0 && !wa.run.VerificationMode) {
        const auto& counts = carried.SeriesStatementCounts.stat_zakl;
        wa.patient.SeriesAtrialHistory = ToByte(counts[kAtrialStatementA] + counts[kAtrialStatementB]);
    }
}

void CopyMeasurementsToPrevious() {
    auto& m = WA().meas;
    m.PreviousMeasurements.Values = m.Measurements.Values;
    m.PreviousMeasurements.LeadCodes = m.Measurements.LeadCodes;
    m.PreviousMeasurements.EcgCodes = m.Measurements.EcgCodes;
}

void ClearMeasurementValuesAndCodes(Tpar& t) {
    t.Values.Fill(0.0f);
    t.LeadCodes.Fill(int16_t{0});
    t.EcgCodes.Fill(int16_t{0});
}

void RecordEarlierLeads(const TPacientInfo& earlier) {
    auto& wa = WA();
    auto& e = wa.earlier;
    e.PreviousLeadCount = wa.layout.LeadCount;
    e.PreviousLayoutCode = ToByte(earlier.LeadLayout.LayoutMode);
    e.PreviousLeadPresent.Fill(uint8_t{0});  // element 13 included
    // The slots after the recorded leads of a group grown by limb leads
    // derived from I and II hold leads the earlier ECG shows.
    const int recorded_slots = wa.layout.LeadCount - wa.layout.DerivedLeadCount;
    for (int slot = 1; slot <= wa.layout.LeadCount; ++slot) {
        // A slot that no channel filled holds no lead of the earlier ECG.
        if (wa.layout.ChannelsPerGroup != 12 && earlier.LeadLayout.LeadOrderList[slot] == 0 && slot <= recorded_slots)
            continue;
        const int16_t lead = wa.layout.LeadOrder[slot];
        if (lead == 6 && e.PreviousLayoutCode == 6)
            e.PreviousLeadPresent[13] = 1;
        else if (lead > 0)
            e.PreviousLeadPresent[lead] = 1;
    }
}

// The preparation of one ECG's signals (or, with a processor that keeps
// repeated work, the preparation made before from the same inputs).
void PrepareOnce(TCGMProcessor& proc, TPacientInfo& patient, bool previous_ecg) {
    if (proc.Reuse)
        proc.Reuse->Prepare(patient, previous_ecg, true, proc.TestSignalFlag, proc.DebugLog);
    else
        PrepareSignals(patient, previous_ecg, true, proc.TestSignalFlag, proc.DebugLog);
}

// The preparation of one ECG.  The pacemaker switch is the ECG's own: set
// when it is marked paced, clear otherwise, whatever ECG of the request was
// loaded or prepared before it (an earlier ECG of a list that was paced
// must not prepare this one as paced without marking it).  An ECG not marked
// as paced whose stimulus artefacts lead every complex is a paced ECG: it
// is marked as the pacemaker switch marks one and prepared again, so that it
// is analysed and answered as when it is sent marked, the second
// preparation starting from the layout, switches and patient state the
// first one started from.
void PrepareEcg(TCGMProcessor& proc, TPacientInfo& patient, bool previous_ecg) {
    auto& wa = WA();
    wa.run.PacemakerMode = IsPacedItem(patient) ? 1 : 0;
    const LeadLayoutState layout = wa.layout;
    const RunFlags run = wa.run;
    const PatientInputs patient_state = wa.patient;
    const bool test_signal = proc.TestSignalFlag;
    PrepareOnce(proc, patient, previous_ecg);
    if (!wa.prep.PacingWithoutFlag) return;
    WriteLog("pacing spikes lead every QRS complex of an ECG not marked as paced: analysed as paced");
    patient.AnalysisPatientRecord.SetDiagnosisCode1(Ishod::kPacemakerDiagnosis);
    wa.layout = layout;
    wa.run = run;
    wa.run.PacemakerMode = 1;
    wa.patient = patient_state;
    proc.TestSignalFlag = test_signal;
    PrepareOnce(proc, patient, previous_ecg);
}

// The interpretation of one prepared ECG: the conclusion's state of the ECG
// starts afresh, as the analysis driver starts the measurement record
// afresh, then the driver runs the stages (or, with a processor that keeps
// repeated work, gives the results of the same interpretation made before).
// Between the preparation and this call only the carried parts of the work
// area are written.
void InterpretEcg(TCGMProcessor& proc) {
    ResetConclusionForEcg();
    if (proc.Reuse)
        proc.Reuse->Interpret();
    else
        RunInterpretation();
}

// The earlier ECG of a comparison; leaves DynamicsMode 2, or 0 when it was
// refused.
void AnalyseEarlierEcg(TCGMProcessor& proc, int32_t days) {
    auto& wa = WA();
    auto& concl = CA();
    TPacientInfo& earlier = *proc.PreviousPatient;
    const int32_t current_number = wa.run.EcgNumber;
    concl.carried.DynamicsMode = 1;
    const int16_t c1 = earlier.AnalysisPatientRecord.Get16(Ishod::kDiagnosisCode1);
    const int16_t c2 = earlier.AnalysisPatientRecord.Get16(Ishod::kDiagnosisCode2);
    wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode1, c1);
    wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode2, c2);
    wa.run.EcgNumber = earlier.EcgId;
    ApplyLayoutRules(earlier.LeadLayout.GroupLeadCount, earlier.LeadLayout.LeadOrderList, earlier.ChannelCount);
    PrepareEcg(proc, *proc.PreviousPatient, true);
    // A slot that no channel of the recording fills (lead code 0: a grouped
    // layout over a recording with leads left out) keeps the lead the layout
    // gave it, a lead without samples, as for the current ECG.
    for (int s = 1; s <= 12; ++s) {
        if (wa.layout.ChannelsPerGroup == 12)
            wa.layout.LeadOrder[s] = static_cast<int16_t>(s);
        else if (earlier.LeadLayout.LeadOrderList[s] != 0)
            wa.layout.LeadOrder[s] = earlier.LeadLayout.LeadOrderList[s];
    }
    if (InRange(c1, 10, 20)) CarryCode(c1);
    if (InRange(c2, 10, 20)) CarryCode(c2);
    if (days < 365) {
        if (InRange(c1, 1, 5)) CarryCode(c1);
        if (InRange(c2, 1, 5)) CarryCode(c2);
    }
    SetSeriesAtrialHistory();
    InterpretEcg(proc);
    if (wa.run.AbortFlag) {
        concl.carried.DynamicsMode = 0;
        ConclClear(ONEECG);
        return;
    }
    wa.meas.Measurements.EcgNumber = current_number;
    CopyMeasurementsToPrevious();
    RecordEarlierLeads(earlier);
    {
        StageTimer timer(RequestStage::kConclusion);
        InferConclusion();
    }
    proc.RrIntervalsPrevious = GroupRrText(1);
    if (earlier.SeriesItemNumber > 0) {
        const auto k = static_cast<std::size_t>(earlier.SeriesItemNumber - 1);
        if (k >= proc.Snapshots.size())
            ThrowIndexError(earlier.SeriesItemNumber - 1, 0, static_cast<long long>(proc.Snapshots.size()) - 1);
        proc.Snapshots[k].dp_din1 = concl.ecg.result.CurrentStatementResults;
    }
    concl.carried.PreviousStatementResults = concl.ecg.result.CurrentStatementResults;
    concl.carried.PreviousReadWithItsLeads = ReadsLimbLeadRecording() ? 1 : 0;
    concl.carried.PreviousNotShown = concl.ecg.findings.NotShown.V7;
    // An earlier ECG whose rules overflowed the rule stack has no conclusion
    // to compare with.
    concl.carried.DynamicsMode = wa.run.AbortFlag || concl.ecg.rules.StackOverflowed != 0 ? 0 : 2;
}

// Codes carried from an analysed earlier ECG into the current one.
void CarryEarlierCodes(const TPacientInfo& earlier, int32_t days) {
    auto& wa = WA();
    const Ishod& cur = wa.patient.CorePatientRecord;
    const int16_t cur1 = cur.Get16(Ishod::kDiagnosisCode1), cur2 = cur.Get16(Ishod::kDiagnosisCode2);
    const int16_t p1 = earlier.AnalysisPatientRecord.Get16(Ishod::kDiagnosisCode1);
    const int16_t p2 = earlier.AnalysisPatientRecord.Get16(Ishod::kDiagnosisCode2);
    const int32_t day_count = earlier.AnalysisPatientRecord.Get16(Ishod::kDayCount);
    const auto infarction = [](int16_t c) { return c == kInfarctionOld || c == kInfarctionFresh; };
    if (day_count > 0 && day_count + days < 46 && (infarction(p1) || infarction(p2)) && !infarction(cur1) &&
        !infarction(cur2))
        wa.patient.CarriedDiagnosisCode1 = day_count + days > 14 ? kInfarctionOld : kInfarctionFresh;
    if (InRange(p1, 1, 6) || InRange(p1, 10, 20)) CarryCode(p1);
    if (InRange(p2, 1, 6) || InRange(p2, 10, 20)) CarryCode(p2);
}

void AnalyseCurrentEcg(TCGMProcessor& proc, int32_t days) {
    auto& wa = WA();
    TPacientInfo& current = *proc.CurrentPatient;
    wa.run.EcgNumber = current.EcgId;
    wa.layout.LeadLayoutMode = 0;
    for (int s = 1; s <= 12; ++s) wa.layout.LeadOrder[s] = current.LeadLayout.LeadOrderList[s];
    ApplyLayoutRules(current.LeadLayout.GroupLeadCount, wa.layout.LeadOrder, current.ChannelCount);
    PrepareEcg(proc, *proc.CurrentPatient, false);
    wa.patient.CarriedDiagnosisCode1 = 0;
    wa.patient.CarriedDiagnosisCode2 = 0;
    if (CA().carried.DynamicsMode == 2 && proc.PreviousPatient->EcgId != 0)
        CarryEarlierCodes(*proc.PreviousPatient, days);
    SetSeriesAtrialHistory();

    WriteLog("processing before obr12");
    InterpretEcg(proc);
    WriteLog("processing obr12");
    if (wa.run.AbortFlag) {
        WriteLog("processing patol>0");
        String_ToByteArray("отказ", ConclusionCodeListField());
        WriteLog("processing отказ");
        // The check that refused the ECG: some refuse without a line of the
        // conclusion, and the answer's "Отказ" alone does not say why.
        WriteLog("analysis refused: " + AnalysisRefusalText());
        if (wa.run.VerificationMode) {
            ClearMeasurementValuesAndCodes(wa.meas.Measurements);
            ClearMeasurementValuesAndCodes(wa.meas.PreviousMeasurements);
        }
    } else {
        WriteLog("processing before diagn");
        {
            StageTimer timer(RequestStage::kConclusion);
            InferConclusion();
        }
        WriteLog("processing diagn");
        current.ConclusionCodes = CA().ecg.result.CoreConclusion;
    }
    current.SetCommentText(Cp1251FieldToString(ConclusionCodeListField()));
    if (proc.DebugLog) WriteLog("processing end");
}

}  // namespace

int16_t ComputePatientAge(const TPacientInfo& patient) {
    int by, bm, bd;
    DecodeDate(patient.GetBirthDate(), by, bm, bd);
    int age = patient.GetEcgYear() - patient.GetBirthYear();
    const int month = patient.GetEcgMonth(), day = patient.GetEcgDay();
    if (month < bm || (month == bm && day < bd)) --age;
    return ToInt16(age);
}

int32_t DaysBetweenEcgs(TDateTime a, TDateTime b) {
    const double half_ms = 0.5 / 86400000.0;
    return ToInt32(static_cast<long long>(std::trunc(std::fabs(a - b) + half_ms))) + 1;
}

void RunAnalysis(TCGMProcessor& proc) {
    auto& wa = WA();
    if (proc.DebugLog) WriteLog("start processing");
    // Every analysis of a request concludes with the tables as loaded: a list
    // item is analysed again by its series step after its own analysis, whose
    // conclusion wrote into the tables (the test leads of a nested rule of
    // lead mode 10).
    PutBackRequestTables(proc);
    ConclClear(ONEECG);
    String_ToByteArray("", ConclusionCodeListField());
    wa.patient.CarriedDiagnosisCode1 = 0;
    wa.patient.CarriedDiagnosisCode2 = 0;
    wa.run.EcgNumber = proc.CurrentPatient->EcgId;
    // The RR text of an earlier ECG belongs to this analysis only: without an
    // analysed earlier ECG it stays empty, never the text of one before.
    proc.RrIntervalsPrevious.clear();
    // The measurement record carries an ECG number only when an earlier ECG
    // is compared (set after that ECG's interpretation); otherwise it holds
    // none, never the number an earlier request left.
    wa.meas.Measurements.EcgNumber = 0;
    wa.patient.PatientAge = ComputePatientAge(*proc.CurrentPatient);
    const int32_t days =
        DaysBetweenEcgs(proc.CurrentPatient->GetEcgDateTime(), proc.PreviousPatient->GetEcgDateTime());
    if (proc.PreviousPatient->EcgId != 0)
        AnalyseEarlierEcg(proc, days);
    else
        CA().carried.DynamicsMode = 0;
    AnalyseCurrentEcg(proc, days);
}

void RunAnalysisShort(TCGMProcessor& proc) {
    auto& wa = WA();
    TPacientInfo& current = *proc.CurrentPatient;
    PrepareEcg(proc, current, false);
    wa.patient.CarriedDiagnosisCode1 = 0;
    wa.patient.CarriedDiagnosisCode2 = 0;
    int year, month, day;
    DecodeDate(NowLocal(), year, month, day);
    current.EcgDateTime.Year = static_cast<uint8_t>(year % 100);  // kept modulo 100
    wa.patient.PatientAge = ToInt16(current.GetEcgYear() - current.GetBirthYear());
    InterpretEcg(proc);
    if (!wa.run.AbortFlag) {
        StageTimer timer(RequestStage::kConclusion);
        InferConclusion();
    }
}

void StoreAnalysisSnapshot(TDinamicParams& snap, unsigned extra_parts) {
    auto& wa = WA();
    snap.dp_tpr = wa.meas.Measurements;
    const ConclusionResult& result = CA().ecg.result;
    snap.dp_din1 = result.CurrentStatementResults;
    for (int g = 1; g <= 3; ++g) snap.dp_cikl[g] = wa.cycles.CycleCount[g];
    snap.dp_zu = result.CoreConclusion;
    if (extra_parts & kSnapshotCodeText) {
        const uint8_t* code_list = wa.patient.CorePatientRecord.Data() + Ishod::kCommentText;
        for (int k = 0; k <= 100; ++k) snap.dp_zakl_text[k] = code_list[k];
    }
    if (extra_parts & kSnapshotCyclePositions) {
        snap.dp_x6 = wa.beatpass.FusedQrsOnset;
        snap.dp_rr = wa.beatpass.CycleRrIntervals;
    }
}

}  // namespace ecg
