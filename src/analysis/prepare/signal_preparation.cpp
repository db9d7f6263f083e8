#include "analysis/prepare/signal_preparation.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "analysis/analysis_refusal.h"
#include "analysis/prepare/complex_restoration.h"
#include "analysis/prepare/group_500hz.h"
#include "analysis/prepare/group_signal.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/prepare/mains_filters.h"
#include "analysis/prepare/spike_trains.h"
#include "analysis/prepare/stimulus_artefacts.h"
#include "analysis/prepare/unflagged_pacing.h"
#include "analysis/work_area.h"
#include "base/log.h"
#include "base/checked_copy.h"
#include "base/rounding.h"
#include "base/stage_clock.h"
#include "records/patient_info.h"

namespace ecg {
namespace {

// PairMean, inlined into the sample loops.
[[gnu::always_inline]] inline int16_t MeanOfPair(int32_t a, int32_t b) {
    return ToInt16(RoundHalfEven((static_cast<double>(a) + b) * 0.5));
}

// Positions past the pasted averaged cycle that a stage's window may still
// write (the delineation signal is built 200 samples past the record).
constexpr int32_t kSampleWriteMargin = 200;

int SlotCount() {
    const LeadLayoutState& l = WA().layout;
    return l.GroupCount * l.ChannelsPerGroup;
}

// The samples per lead that the preparation may use: the recording's length
// at its rate, never more than the import stored.
int32_t UsableSampleCount(const TPacientInfo& p) {
    const int32_t announced = MulInt32(p.SignalSeconds, p.SignalSampleRate);
    return std::max<int32_t>(0, std::min(announced, p.ImportedSampleCount));
}

// Samples at 250 per second made from `loaded` samples at `rate`: only
// complete pairs (pairs of pairs at 1000) are reduced.
int32_t SampleCountAt250(int32_t loaded, int rate) {
    if (rate == 1000) return std::min(RoundHalfEven(loaded * 0.25), loaded / 4);
    if (rate == 500) return std::min(RoundHalfEven(loaded * 0.5), loaded / 2);
    return loaded;
}

// Samples 1..count of every lead of the patient object into `to`; the
// positions after them keep what the per-ECG reset left (0).  A recording
// of fewer leads whose channels name leads of their own (`own`: the lead of
// sample row k at k - 1, see OwnChannelLeads) puts row k at that lead, and
// the leads it does not record keep the reset's 0.
void CopyImportedSamples(LeadSignals& to, const LeadSamples& from, int32_t count, const std::vector<int16_t>& own) {
    if (!own.empty()) {
        for (std::size_t k = 0; k < own.size(); ++k) {
            const int channel = static_cast<int>(k) + 1;
            std::copy(from[channel].begin(), from[channel].begin() + count, to[own[k]].begin());
        }
        return;
    }
    for (int lead = 1; lead <= kLeadCount; ++lead)
        std::copy(from[lead].begin(), from[lead].begin() + count, to[lead].begin());
}

// The leads of the sample rows of one group where they differ from 1..n
// (else empty: every lead copied as it stands).
std::vector<int16_t> ChannelLeadsToMove(const TPacientInfo& p) {
    std::vector<int16_t> own = OwnChannelLeads(p.LeadLayout, p.LeadLayout.GroupLeadCount);
    bool moved = false;
    for (std::size_t k = 0; k < own.size(); ++k) moved = moved || own[k] != static_cast<int16_t>(k + 1);
    if (!moved) own.clear();
    return own;
}

// Samples and settings of the patient object into the work area, then the
// lead layout and the analysis parameters.  Only the samples the import
// wrote are taken: whatever the patient object holds after them belongs to
// an earlier item.  The high-water mark of the sample arrays is raised first
// to cover them and the averaged cycle pasted after the record.
void CopyFromPatient(TPacientInfo& p, bool previous) {
    WorkArea& wa = WA();
    const int32_t imported = std::clamp<int32_t>(p.ImportedSampleCount, 0, kMaxSamples);
    RaiseSampleHighWater(std::max(imported, kTenSeconds) + kAveragedCycleLength + kSampleWriteMargin);
    wa.patient.CorePatientRecord = p.AnalysisPatientRecord;
    wa.prep.CurrentLeadSetup = p.LeadLayout;
    const std::vector<int16_t> own = ChannelLeadsToMove(p);
    if (previous) {
        CopyImportedSamples(wa.sig.AnalysisSignal, *p.RawSignal, imported, own);
        wa.earlier.PreviousEcgNumber = p.EcgId;
        wa.earlier.PreviousEcgDate = p.GetEcgDateTime();
    } else {
        CopyImportedSamples(wa.sig.InputSignal250, *p.RawSignal, imported, own);
    }
    wa.time.InputSampleRate = ToInt16(p.SignalSampleRate);
    wa.time.LoadedSampleCount = UsableSampleCount(p);
    if (p.SignalSampleRate == 250)
        CopyImportedSamples(wa.sig.InputSignal250, *p.RawSignal, imported, own);
    else if (p.SignalSampleRate == 1000)
        CopyImportedSamples(wa.sig.InputSignal1000, *p.RawSignal, imported, own);
    else
        CopyImportedSamples(wa.sig.InputSignal500, *p.RawSignal, imported, own);

    wa.layout.ChannelsPerGroup = wa.prep.CurrentLeadSetup.GroupLeadCount;
    wa.time.SampleCount = SampleCountAt250(wa.time.LoadedSampleCount, p.SignalSampleRate);
    SetupLeadLayout();
    SetupAnalysisParameters();
    wa.run.AbortFlag = 0;
}

// The layout check: every slot of every group must name a lead 1..12 (and
// the slots must fit the 12 of the layout).
bool LayoutNamesValidLeads() {
    const int slots = SlotCount();
    if (slots > kLeadCount) return false;
    for (int slot = 1; slot <= slots; ++slot) {
        const int lead = WA().layout.LeadOrder[slot];
        if (lead < 1 || lead > kLeadCount) return false;
    }
    return true;
}

// The pacemaker switch also follows the patient's diagnosis codes;
// a switch already set stays set.
void TakeUpPacemaker() {
    WorkArea& wa = WA();
    const Ishod& r = wa.patient.CorePatientRecord;
    if (r.Get16(Ishod::kDiagnosisCode1) == Ishod::kPacemakerDiagnosis ||
        r.Get16(Ishod::kDiagnosisCode2) == Ishod::kPacemakerDiagnosis || wa.run.SpikeBlankingEnabled)
        wa.run.PacemakerMode = 1;
}

// The lead the recognition of test recordings reads: lead I, or in a
// recording of fewer leads without I the lead of its first channel (an
// empty lead I would read as a flat stepped or interpolated signal).
int TestLead() {
    const LeadLayoutState& l = WA().layout;
    for (int slot = 1; slot <= l.LeadCount; ++slot)
        if (l.LeadOrder[slot] == 1) return 1;
    return l.LeadCount >= 1 && l.LeadOrder[1] >= 1 && l.LeadOrder[1] <= kLeadCount ? l.LeadOrder[1] : 1;
}

// A stepped test signal holds long runs of equal samples.
bool LooksLikeSteppedTestSignal() {
    const OneLeadSignal& x = WA().sig.InputSignal250[TestLead()];
    int equal = 0;
    for (int i = 1; i < kSteppedTestSamples; ++i)
        if (x[i] == x[i + 1]) ++equal;
    return equal >= kSteppedTestMinPairs && equal <= kSteppedTestMaxPairs;
}

// An interpolated recording: every even sample of the start of lead I (the
// test lead) is the rounded mean of its neighbours.  A recording too short for the test is not taken as
// interpolated.
bool LooksInterpolated() {
    const WorkArea& wa = WA();
    if (wa.time.LoadedSampleCount < 2 * kInterpolationChecks + 1) return false;
    const OneLeadSignal& x = wa.sig.InputSignal500[TestLead()];
    for (int m = 1; m <= kInterpolationChecks; ++m)
        if (x[2 * m] != MeanOfPair(x[2 * m - 1], x[2 * m + 1])) return false;
    return true;
}

// A stepped test signal at 250 per second sets the test-signal flag; an
// interpolated 500-per-second recording clears it and the verification mode.
void RecogniseTestRecordings(bool& testSignalFlag) {
    WorkArea& wa = WA();
    const int rate = wa.time.InputSampleRate;
    if (rate == 250 && LooksLikeSteppedTestSignal()) testSignalFlag = true;
    wa.prep.InterpolatedInput = rate == 500 && LooksInterpolated();
    if (wa.prep.InterpolatedInput) {
        wa.run.VerificationMode = 0;
        testSignalFlag = false;
        WriteLog("Roh=true");
    }
}

// 1000 to 500 per second; a trailing odd sample is dropped.
void HalveTo500() {
    WorkArea& wa = WA();
    const int32_t u = wa.time.LoadedSampleCount / 2;
    const bool paced = wa.run.PacemakerMode != 0;
    for (int slot = 1; slot <= SlotCount(); ++slot) {
        const int lead = wa.layout.LeadOrder[slot];
        const OneLeadSignal& in = wa.sig.InputSignal1000[lead];
        OneLeadSignal& out = wa.sig.InputSignal500[lead];
        for (int32_t r = 1; r <= u; ++r) {
            const int32_t a = in[2 * r - 1], b = in[2 * r];
            if (!paced || r == 1) {
                out[r] = MeanOfPair(a, b);
                continue;
            }
            switch (ChoosePacedPair(a, b, out[r - 1])) {
                case PairChoice::Mean: out[r] = MeanOfPair(a, b); break;
                case PairChoice::Both:
                    out[r - 1] = ToInt16(a);
                    out[r] = ToInt16(b);
                    break;
                case PairChoice::First: out[r] = ToInt16(a); break;
                case PairChoice::Second: out[r] = ToInt16(b); break;
            }
        }
    }
    wa.time.InputSampleRate = 500;
    wa.time.LoadedSampleCount = u;
}

// Paced 500-per-second lead to 250: the mains-filtered pair decides, and
// the same choice reduces both the raw pair (into InputSignal250) and the
// filtered pair (into SmoothedSignal).  The filter leaves its edge
// positions unfiltered.
void ReducePacedLead(int lead) {
    WorkArea& wa = WA();
    const int32_t n = wa.time.SampleCount;
    const OneLeadSignal& raw = wa.sig.InputSignal500[lead];
    OneLeadSignal& filtered = wa.sig.GroupSignalCopy[lead];
    CopyCheckedRange(filtered, raw, 1, wa.time.LoadedSampleCount);
    MainsFilter10(ToInt16(lead));

    OneLeadSignal& out = wa.sig.InputSignal250[lead];
    OneLeadSignal& smooth = wa.sig.SmoothedSignal[lead];
    for (int32_t r = 1; r <= n; ++r) {
        const int32_t i = 2 * r - 1, j = 2 * r;
        PairChoice choice = PairChoice::Mean;
        if (r > 1) choice = ChoosePacedPair(filtered[i], filtered[j], out[r - 1]);
        switch (choice) {
            case PairChoice::Mean:
                out[r] = MeanOfPair(raw[i], raw[j]);
                smooth[r] = MeanOfPair(filtered[i], filtered[j]);
                break;
            case PairChoice::Both:
                out[r - 1] = raw[i];
                out[r] = raw[j];
                smooth[r - 1] = filtered[i];
                smooth[r] = filtered[j];
                break;
            case PairChoice::First:
                out[r] = raw[i];
                smooth[r] = filtered[i];
                break;
            case PairChoice::Second:
                out[r] = raw[j];
                smooth[r] = filtered[j];
                break;
        }
    }
}

// The group's leads at 250 per second, and with a pacemaker their
// mains-filtered form in SmoothedSignal.
void ReduceGroupTo250(int16_t group) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const int32_t n = wa.time.SampleCount;
    const bool paced = wa.run.PacemakerMode != 0;
    for (int k = 1; k <= channels; ++k) {
        const int lead = LeadOfSlot(group, k);
        OneLeadSignal& out = wa.sig.InputSignal250[lead];
        const OneLeadSignal& in = wa.sig.InputSignal500[lead];
        if (wa.time.InputSampleRate == 500) {
            if (wa.prep.InterpolatedInput) {
                for (int32_t r = 1; r <= n; ++r) out[r] = in[2 * r - 1];
                // The interpolated input carries no filtered form of its own.
                if (paced)
                    CopyCheckedRange(wa.sig.SmoothedSignal[lead], out, 1, n);
            } else if (paced) {
                ReducePacedLead(lead);
            } else {
                for (int32_t r = 1; r <= n; ++r) out[r] = MeanOfPair(in[2 * r - 1], in[2 * r]);
            }
        } else if (wa.time.InputSampleRate == 250 && paced) {
            CopyCheckedRange(wa.sig.SmoothedSignal[lead], out, 1, n);
            MainsFilter5(ToInt16(lead));
        }
    }
}

// One group: its leads at 250 per second, its analysis signal, the
// 500-per-second path and the restored complexes.  Returns false when the
// group's R-peak detection refused the ECG.
bool PrepareGroup(int16_t group) {
    WorkArea& wa = WA();
    ReduceGroupTo250(group);
    BuildGroupSignal(group);
    if (wa.run.AbortFlag) return false;
    const bool at500 = wa.time.InputSampleRate == 500;
    if (at500) ProcessGroup500Hz(group);
    if (!(at500 && wa.run.PacemakerMode)) RestoreGroupComplexes(group);
    return true;
}

}  // namespace

int16_t PairMean(int32_t a, int32_t b) { return MeanOfPair(a, b); }

PairChoice ChoosePacedPair(int32_t a, int32_t b, int32_t p) {
    if (std::abs(a - b) < kPairSpread) return PairChoice::Mean;
    const long long d1 = a - p, d2 = b - p;
    if (d1 * d2 < 0) return PairChoice::Both;
    return std::llabs(d1) > std::llabs(d2) ? PairChoice::First : PairChoice::Second;
}

void PrepareSignals(TPacientInfo& p, bool previousEcg, bool applyFilters, bool& testSignalFlag, bool debugLog) {
    StageTimer timer(RequestStage::kPreparation);
    WorkArea& wa = WA();
    ResetWorkAreaForEcg();
    CopyFromPatient(p, previousEcg);
    if (!LayoutNamesValidLeads()) {
        WriteLog(" Не верен Notv ");
        RefuseAnalysis(RefusalCheck::kLeadLayout);
        return;
    }
    TakeUpPacemaker();
    if (wa.run.PacemakerMode && wa.run.SpikeBlankingEnabled) return;

    if (applyFilters) {
        RecogniseTestRecordings(testSignalFlag);
        if (!wa.run.PacemakerMode) {
            RemoveStimulusArtefacts();
            FindSpikeTrainsLeftIn();
        }
        if (wa.time.InputSampleRate == 1000) HalveTo500();
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
            if (!PrepareGroup(g)) return;
        if (!wa.run.PacemakerMode) FindPacingWithoutFlag();
        p.StorePreparedSignals(wa.sig.GroupSignalCopy);
    }
    if (debugLog) WriteLog("filter fineshed");
}

}  // namespace ecg
