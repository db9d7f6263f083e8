// Analysis parameters that depend on the numbers of leads and channels and on
// the record length.
#include <array>

#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

// Atrial-wave amplitude-sum limits by LeadCount 1..12.
constexpr std::array<int16_t, 12> kAtrialLimit1 = {4, 4, 5, 7, 8, 10, 12, 13, 15, 17, 18, 20};
constexpr std::array<int16_t, 12> kAtrialLimit2 = {5, 5, 6, 8, 10, 13, 15, 17, 19, 21, 23, 25};
// In every column the three limits rise strictly from 1 to 3, for example 13, 17 and 23 at eight
// leads, so an edit to one table has to keep that order.
constexpr std::array<int16_t, 12> kAtrialLimit3 = {6, 6, 9, 12, 15, 18, 21, 23, 26, 29, 33, 35};
// Eight channels per group override the limits whatever LeadCount gives.
constexpr int16_t kEightChannelLimit1 = 13, kEightChannelLimit2 = 17, kEightChannelLimit3 = 23;

// Lead-count thresholds by ChannelsPerGroup 1..12.
constexpr std::array<int16_t, 12> kQuorum1 = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
constexpr std::array<int16_t, 12> kQuorum2 = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<int16_t, 12> kQuorum3 = {0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
constexpr std::array<int16_t, 12> kQuorum4 = {1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
constexpr std::array<int16_t, 12> kQuorum5 = {1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4};
constexpr std::array<int16_t, 12> kQuorum6 = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
constexpr std::array<int16_t, 12> kQuorum7 = {1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::array<int16_t, 12> kQuorum8 = {1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// From three channels on this is the channel count less one; one and two channels get fractional
// values instead.
constexpr std::array<float, 12> kQuorumReal = {0.7f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f,
                                               6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
constexpr std::array<float, 12> kShareFactor = {0.1f, 0.2f, 0.3f, 0.5f, 0.8f, 1.0f,
                                                1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

constexpr int16_t kMaxDayCount = 90;     // days since the earlier ECG that still count
constexpr int16_t kMaxConstitution = 2;  // constitution codes 0..2

bool IsDiagnosisGroupCode(int16_t code) { return code == 6 || code == 7 || code == 12; }

// Runs first in the setup, so an abort flag or table load error left from an earlier run is
// cleared before the analysis starts.
void ResetRunSwitches(WorkArea& wa) {
    AnalysisParameters& p = wa.params;
    p.TableTraceLevel = 1;
    wa.run.AbortFlag = 0;
    p.TableLoadError = 0;
    p.TraceBeats = p.TraceCycles = p.TraceTEnd = p.TraceVertices = p.TracePoints = p.TraceRhythm = 0;
    p.SaveFindingSnapshots = 0;
}

// Changes the record in place: a day count of 90 stays and 91 becomes 0, and a constitution code
// of -1 or 3 becomes 0.
void SanitisePatientRecord(Ishod& record) {
    if (record.Get16(Ishod::kDayCount) > kMaxDayCount) record.Set16(Ishod::kDayCount, 0);
    const int16_t constitution = record.Get16(Ishod::kConstitution);
    if (constitution < 0 || constitution > kMaxConstitution) record.Set16(Ishod::kConstitution, 0);
}

// The tables count from zero, so twelve leads read index 11 and give 20, 25 and 35. A lead count
// outside 1..12 leaves the limits as they stood.
void SetAtrialLimits(WorkArea& wa) {
    const int n = wa.layout.LeadCount;
    if (n < 1 || n > 12) return;
    const auto i = static_cast<std::size_t>(n - 1);
    wa.params.AtrialSumLimit1 = kAtrialLimit1[i];
    wa.params.AtrialSumLimit2 = kAtrialLimit2[i];
    wa.params.AtrialSumLimit3 = kAtrialLimit3[i];
}

// Has to follow SetAtrialLimits, because at eight channels it overwrites the limits set there. A
// channel count outside 1..12 changes nothing.
void SetLeadQuorums(WorkArea& wa) {
    const int n = wa.layout.ChannelsPerGroup;
    if (n < 1 || n > 12) return;
    const auto i = static_cast<std::size_t>(n - 1);
    AnalysisParameters& p = wa.params;
    p.LeadQuorum1 = kQuorum1[i];
    p.LeadQuorum2 = kQuorum2[i];
    p.LeadQuorum3 = kQuorum3[i];
    p.LeadQuorum4 = kQuorum4[i];
    p.LeadQuorum5 = kQuorum5[i];
    p.LeadQuorum6 = kQuorum6[i];
    p.LeadQuorum7 = kQuorum7[i];
    p.LeadQuorum8 = kQuorum8[i];
    p.LeadQuorumReal = kQuorumReal[i];
    p.LeadShareFactor = kShareFactor[i];
    // With twelve leads in groups of eight, 20, 25 and 35 give way to 13, 17 and 23, the same
    // values the tables hold for eight leads.
    if (n == 8) {
        p.AtrialSumLimit1 = kEightChannelLimit1;
        p.AtrialSumLimit2 = kEightChannelLimit2;
        p.AtrialSumLimit3 = kEightChannelLimit3;
    }
}

// The analysis reads at most 60 s; the averaged cycle is pasted after the
// record, but never before 10 s.
void SetRecordLength(SampleTimeBase& tb) {
    // The cut comes first because the averaged cycle's place and the length factor below are both
    // derived from the shortened count.
    if (tb.SampleCount > kMaxAnalysisSamples) tb.SampleCount = kMaxAnalysisSamples;
    tb.AveragedCycleStart = tb.SampleCount <= kTenSeconds ? kTenSeconds : tb.SampleCount;
    tb.AveragedCycleEnd = tb.AveragedCycleStart + kAveragedCycleLength;
    // 2500 samples give 1.0 and 7500 give 3.0. MeasureNoise scales the number of stretches it
    // requires by this factor, so at 3.0 it needs more than six.
    tb.RecordLengthFactor = static_cast<float>(static_cast<long double>(tb.SampleCount) / Extended(2500.0));
}

// One matching code among the four is enough, so a carried diagnosis sets the flag even where the
// record's own codes don't. Both outcomes are written, so no old value survives.
void SetDiagnosisGroupFlag(WorkArea& wa) {
    const Ishod& r = wa.patient.CorePatientRecord;
    const bool own = IsDiagnosisGroupCode(r.Get16(Ishod::kDiagnosisCode1)) ||
                     IsDiagnosisGroupCode(r.Get16(Ishod::kDiagnosisCode2));
    const bool carried = IsDiagnosisGroupCode(wa.patient.CarriedDiagnosisCode1) ||
                         IsDiagnosisGroupCode(wa.patient.CarriedDiagnosisCode2);
    wa.params.DiagnosisGroupFlag = own || carried ? 1 : 0;
}

}  // namespace

// Lead count, channels per group, sample count and pacemaker mode must already be set, since the
// steps only read them or, for the sample count, cap it.
void SetupAnalysisParameters() {
    WorkArea& wa = WA();
    ResetRunSwitches(wa);
    SanitisePatientRecord(wa.patient.CorePatientRecord);
    SetAtrialLimits(wa);
    SetLeadQuorums(wa);
    SetRecordLength(wa.time);
    SetDiagnosisGroupFlag(wa);
    // Without a pacemaker the spike windows are not written here and keep their previous values.
    if (wa.run.PacemakerMode) {
        wa.params.SpikeWindow1 = wa.persistent_detection.PacingSetting1;
        wa.params.SpikeWindow2 = wa.persistent_detection.PacingSetting2;
    }
}

}  // namespace ecg
