// The limb leads a recording of I and II lacks, derived from I and II once
// the beats are found, by the relations of the limb leads:
//   III = II - I,  aVR = -(I + II) / 2,  aVL = I - II / 2,  aVF = II - I / 2.
//
// The beat pass runs on the recorded leads alone: a derived lead repeats the
// deflections of I and II, so a bump in I would show in III, aVR and aVL as
// well and pass the votes of the detection and the beat tests as if four
// leads saw it.  The derived leads join the group after the pass, in the
// slots after the recorded leads, for the T wave, the delineation and the
// measurements; the final stage reads the P waves, the rhythm and the
// ectopic beats on the recorded leads again (final_stage.cpp).
//
// For every derived lead and beat of the group:
//   1. the analysis signal is the relation over I and II, rounded half to
//      even;
//   2. the isoline slope follows from those of I and II by the same relation
//      (none where either has none); the lead class and the off-isoline flag
//      are the larger of I's and II's (a disturbance of either disturbs the
//      derived lead);
//   3. the main peak is first the sample of the largest swing from the fused
//      QRS onset level inside the fused QRS; the isoline reference is then
//      searched as for the recorded leads (theirs kept as the pass left
//      them), and the QRS located in the window of the beat shape test, its
//      points and measures stored; a complex the localization finds no fall
//      in keeps the fused onset and end;
//   4. the reference heights are the means over the normal beats, the
//      reference amplitude the mean amplitude; the derived leads follow the
//      recorded ones in the lead processing order.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/beat_shape_steps.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/qrs/qrs_localization.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int16_t kLeadI = 1, kLeadII = 2, kLeadIII = 3, kLeadAvr = 4, kLeadAvl = 5, kLeadAvf = 6;
constexpr int kGroup = 1;
// The largest value a derived sample keeps, signal units: the 16-bit range.
constexpr long long kMaxSignalValue = 32767;
// The window of the localization: from 2 samples before the fused onset,
// never before sample 6; to 6 samples after the fused end, never later than
// 5 samples before the record end.
constexpr int32_t kBeforeFusedOnset = 2;
constexpr int32_t kAfterFusedEnd = 6;
constexpr int32_t kFirstWindowStart = 6;
constexpr int32_t kWindowEndMargin = 5;

// Twice the derived value of `lead` from the values of I and II: the
// relations are exact in halves.
double TwiceDerived(int16_t lead, double one, double two) {
    switch (lead) {
    case kLeadIII: return 2.0 * (two - one);
    case kLeadAvr: return -(one + two);
    case kLeadAvl: return 2.0 * one - two;
    default: return 2.0 * two - one;  // aVF
    }
}

bool InGroup(int16_t lead) {
    const LeadLayoutState& layout = WA().layout;
    for (int k = 1; k <= layout.ChannelsPerGroup; ++k)
        if (LeadOfSlot(kGroup, k) == lead) return true;
    return false;
}

// I and II recorded in one group of fewer than twelve leads, and a limb lead
// missing.
bool DerivesLimbLeads() {
    const LeadLayoutState& layout = WA().layout;
    if (layout.GroupCount != 1 || layout.LeadCount >= kLeadCount || layout.DerivedLeadCount != 0) return false;
    if (!InGroup(kLeadI) || !InGroup(kLeadII)) return false;
    for (int16_t lead = kLeadIII; lead <= kLeadAvf; ++lead)
        if (!InGroup(lead)) return true;
    return false;
}

void DeriveSignal(int16_t lead) {
    WorkArea& wa = WA();
    LeadSignals& s = wa.sig.AnalysisSignal;
    for (int32_t x = 1; x <= wa.time.AveragedCycleStart; ++x) {
        const int16_t one = s[kLeadI][x], two = s[kLeadII][x];
        if (one == kNoSample || two == kNoSample) {
            s[lead][x] = kNoSample;
            continue;
        }
        const long long v = RoundHalfEven(TwiceDerived(lead, one, two) / 2.0);
        s[lead][x] = ToInt16(std::clamp<long long>(v, kNoSample + 1, kMaxSignalValue));
    }
}

void DeriveBeatMarks(int16_t lead) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    CandidateTables& t = wa.lead_complexes;
    for (int c = 0; c <= kMaxCycles; ++c) {
        const float one = b.LeadIsolineSlope[kLeadI][c], two = b.LeadIsolineSlope[kLeadII][c];
        b.LeadIsolineSlope[lead][c] =
            one > kNoSlope && two > kNoSlope ? static_cast<float>(TwiceDerived(lead, one, two) / 2.0) : kNoSlope;
        t.LeadCycleClass[lead][c] = std::max(t.LeadCycleClass[kLeadI][c], t.LeadCycleClass[kLeadII][c]);
        b.BeatBaselineDisturbed[lead][c] =
            std::max(b.BeatBaselineDisturbed[kLeadI][c], b.BeatBaselineDisturbed[kLeadII][c]);
    }
}

// The sample of the largest swing from the fused onset level inside the
// fused QRS (0 for a beat without a fused onset or end).
int32_t FirstMainPeak(int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const int32_t onset = wa.beatpass.FusedQrsOnset[kGroup][cycle], end = wa.beatpass.FusedQrsEnd[kGroup][cycle];
    if (onset < 1 || end <= onset) return 0;
    const auto& s = wa.sig.AnalysisSignal[lead];
    int32_t peak = onset, largest = -1;
    for (int32_t x = onset; x <= end; ++x) {
        const int32_t swing = std::abs(s[x] - s[onset]);
        if (swing > largest) {
            largest = swing;
            peak = x;
        }
    }
    return peak;
}

// The isoline references of the derived leads at the cycle; the recorded
// leads keep theirs.
void ChooseDerivedIsolineReferences(int16_t cycle, int recorded) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    CheckedArray<int32_t, 1, kLeadCount> reference;
    CheckedArray<int16_t, 1, kLeadCount> length;
    for (int k = 1; k <= recorded; ++k) {
        const int16_t lead = LeadOfSlot(kGroup, k);
        reference[lead] = b.LeadIsolineReference[lead][cycle];
        length[lead] = b.LeadIsolineLength[lead][cycle];
    }
    ChooseIsolineReference(0, kGroup, cycle);
    for (int k = 1; k <= recorded; ++k) {
        const int16_t lead = LeadOfSlot(kGroup, k);
        b.LeadIsolineReference[lead][cycle] = reference[lead];
        b.LeadIsolineLength[lead][cycle] = length[lead];
    }
}

void LocateDerivedQrs(int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    const int32_t onset = wa.beatpass.FusedQrsOnset[kGroup][cycle], end = wa.beatpass.FusedQrsEnd[kGroup][cycle];
    if (t.LeadMainPeak[lead][cycle] == 0) return;
    t.LeadQrsOnset[lead][cycle] = onset;
    t.LeadQrsEnd[lead][cycle] = end;
    const int32_t left = std::max(onset - kBeforeFusedOnset, kFirstWindowStart);
    const int32_t right = std::min(end + kAfterFusedEnd, wa.time.SampleCount - kWindowEndMargin);
    if (right <= left) return;
    LoadWorkLead(wa.sig.AnalysisSignal, lead);
    LocateQrsOnWorkLead(left, right, onset, lead, cycle);
    const shape::QrsPoints p = shape::LocatedPoints();
    if (p[0] == 0 || p[8] == 0) return;
    const shape::LeadInWork work{kGroup, cycle, lead, t.BeatWidth[lead][cycle]};
    shape::StorePoints(work, p);
    shape::MeasureComplex(work, p);
}

void SetDerivedReferences(int16_t lead) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    long long hr = 0, hs = 0, amplitude = 0;
    int n = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[kGroup]; ++c) {
        if (wa.cycles.CycleStatus[kGroup][c] != kStatusNormal || t.LeadMainPeak[lead][c] <= 0) continue;
        hr += t.BeatHR[lead][c];
        hs += t.BeatHS[lead][c];
        amplitude += t.BeatAmplitude[lead][c];
        ++n;
    }
    if (n == 0) return;
    wa.refs.HR0[lead] = RoundHalfEven(static_cast<double>(hr) / n);
    wa.refs.HS0[lead] = RoundHalfEven(static_cast<double>(hs) / n);
    wa.refs.RefBeatAmplitude[lead] = RoundHalfEven(static_cast<double>(amplitude) / n);
}

}  // namespace

void AddDerivedLimbLeads() {
    WorkArea& wa = WA();
    if (!DerivesLimbLeads()) return;
    LeadLayoutState& layout = wa.layout;
    const int recorded = layout.ChannelsPerGroup;
    std::vector<int16_t> derived;
    for (int16_t lead = kLeadIII; lead <= kLeadAvf; ++lead)
        if (!InGroup(lead)) derived.push_back(lead);
    for (const int16_t lead : derived) {
        DeriveSignal(lead);
        DeriveBeatMarks(lead);
    }
    int slot = recorded;
    for (const int16_t lead : derived) layout.LeadOrder[++slot] = lead;
    layout.ChannelsPerGroup = ToInt16(slot);
    layout.LeadCount = ToByte(slot);
    layout.DerivedLeadCount = ToByte(derived.size());

    const int16_t cycles = wa.cycles.CycleCount[kGroup];
    CandidateTables& t = wa.lead_complexes;
    for (const int16_t lead : derived)
        for (int16_t c = 1; c <= cycles; ++c) t.LeadMainPeak[lead][c] = FirstMainPeak(lead, c);
    for (int16_t c = 1; c <= cycles; ++c) {
        ChooseDerivedIsolineReferences(c, recorded);
        for (const int16_t lead : derived) LocateDerivedQrs(lead, c);
    }
    auto& order = wa.ranking.LeadProcessingOrder[kGroup];
    int rank = 0;
    while (rank < kLeadCount && order[rank + 1] != 0) ++rank;
    for (const int16_t lead : derived) {
        SetDerivedReferences(lead);
        if (rank < kLeadCount) order[++rank] = ToByte(lead);
    }
}

}  // namespace ecg
