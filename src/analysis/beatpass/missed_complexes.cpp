// Missed-complex search of a lead group: a long pause (rhythm code 6) may
// hold a complex that the R-peak detection did not report.
//
// For every pause longer than 1.5 x MeanRrInterval between the fused QRS end
// of one beat and the fused onset of the next:
//   1. every lead of the group scans the pause for a steep deflection;
//   2. the leads vote: the candidate with which most other leads agree
//      (peaks less than 50 samples apart) is chosen, the larger amplitude
//      deciding a tie;
//   3. with one agreeing lead in groups of up to six leads, two in larger
//      groups, a beat of status 4 is inserted before the beat that closed the
//      pause, which moves one place up (the count stays at most 300: at 300
//      the group's last beat drops out);
//   4. the leads that did not agree search a narrow window around the chosen
//      peak; a lead that still finds nothing keeps no main peak there;
//   5. the new beat is fused, gets its isoline references and its shape test
//      like any other, and the long interval is split at its fused onset.
#include <algorithm>
#include <cstdlib>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/missed_complex_scan.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr uint8_t kRhythmPause = 6;
constexpr float kPauseFactor = 1.5f;       // of MeanRrInterval, single precision
// Windows, samples.
constexpr int32_t kAfterPreviousEnd = 55;  // pause window start after the previous QRS end
constexpr int32_t kBeforeNextOnset = 35;   // pause window end before the next QRS onset
constexpr int16_t kAgreement = 50;         // peaks closer than this are one complex
constexpr int32_t kAroundChosen = 40;      // targeted window either side of the chosen peak
constexpr int32_t kTargetedAfterEnd = 35;  // targeted window start after the previous QRS end
constexpr int32_t kTargetedBeforeOnset = 50;
constexpr int32_t kLowestWindowStart = 7;

bool Agrees(int32_t peak, int32_t chosen) { return std::llabs(static_cast<long long>(peak) - chosen) < kAgreement; }

bool PauseQualifies(int16_t group, int c) {
    const WorkArea& wa = WA();
    const BeatPassTables& b = wa.beatpass;
    if (!(wa.cycles.CycleStatus[group][c - 1] < kStatusVentricular && b.CycleRhythmCode[group][c] == kRhythmPause &&
          b.FusedQrsOnset[group][c] > 0 && b.FusedQrsEnd[group][c - 1] > 0))
        return false;
    const float gap = static_cast<float>(b.FusedQrsOnset[group][c] - b.FusedQrsEnd[group][c - 1]);
    return gap > kPauseFactor * static_cast<float>(wa.cycles.MeanRrInterval);
}

// Copies the lead into the work buffer and scans the window already set.
void ScanLead(int16_t mode, int16_t lead, int16_t c) {
    WorkArea& wa = WA();
    LoadWorkLead(wa.sig.AnalysisSignal, lead);
    wa.scan.ScanRefAmplitude = ToInt16(wa.refs.RefBeatAmplitude[lead]);
    ScanSteepDeflections(mode, lead, c);
}

void SearchPause(int16_t group, int16_t c) {
    WorkArea& wa = WA();
    const BeatPassTables& b = wa.beatpass;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        ClearScanCandidate(lead);
        wa.scan.ScanWindowStart = b.FusedQrsEnd[group][c - 1] + kAfterPreviousEnd;
        wa.detect.SlopeScanEnd =
            std::min<int32_t>(wa.scan.ScanWindowStart + wa.cycles.MeanRrInterval, b.FusedQrsOnset[group][c] - kBeforeNextOnset);
        ScanLead(kScanPause, lead, c);
    }
}

struct Vote {
    int best = 0;       // agreeing leads of the chosen candidate
    int16_t chosen = 0; // its lead, 0 = none
};

Vote VoteOnCandidates(int16_t group) {
    const WorkArea& wa = WA();
    const MissedComplexScan& s = wa.scan;
    const int channels = wa.layout.ChannelsPerGroup;
    Vote v;
    for (int k = 1; k <= channels; ++k) {
        const int16_t j = LeadOfSlot(group, k);
        if (s.CandMainPeak[j] <= 0) continue;
        int n = 0;
        for (int other = 1; other <= channels; ++other)
            if (other != k && Agrees(s.CandMainPeak[LeadOfSlot(group, other)], s.CandMainPeak[j])) ++n;
        if (n > v.best) {
            v.best = n;
            v.chosen = j;
        } else if (n > 0 && n == v.best && s.CandAmplitude[j] > s.CandAmplitude[v.chosen]) {
            v.chosen = j;
        }
    }
    return v;
}

// The inserted beat of the lead at index c from its candidate.
void SetBeatFromCandidate(int16_t lead, int16_t c) {
    WorkArea& wa = WA();
    const MissedComplexScan& s = wa.scan;
    CandidateTables& t = wa.lead_complexes;
    BeatPassTables& b = wa.beatpass;
    t.LeadEarlierQrsOnset[lead][c] = 0;
    t.LeadQrsEndFirst[lead][c] = 0;
    t.LeadEarlierLeftFoot[lead][c] = 0;
    t.LeadQrsEndSecond[lead][c] = 0;
    t.LeadQrsOnset[lead][c] = s.CandQrsOnset[lead];
    t.LeadPeakLeftFoot[lead][c] = s.CandQrsOnset[lead];
    t.LeadMainPeak[lead][c] = s.CandMainPeak[lead];
    t.LeadPeakRightFoot[lead][c] = s.CandRightFoot[lead];
    t.LeadQrsEnd[lead][c] = s.CandQrsEnd[lead];
    t.BeatAmplitude[lead][c] = s.CandAmplitude[lead];
    t.BeatWidth[lead][c] = s.CandQrsWidth[lead];
    t.BeatHR[lead][c] = s.CandHR[lead];
    t.BeatHS[lead][c] = s.CandHS[lead];
    t.BeatPeakWidth40[lead][c] = s.CandUpperWidth[lead];
    t.BeatTroughWidth40[lead][c] = s.CandLowerWidth[lead];
    t.LeadCycleClass[lead][c] = 0;
    b.LeadIsolineLength[lead][c] = 0;
    b.LeadIsolineReference[lead][c] = 0;
    b.LeadIsolineSlope[lead][c] = 0.0f;
}

// A lead that did not agree searches a narrow window around the chosen peak
// C, kept clear of the previous beat's QRS end and of the next beat's onset
// (which still stands at index c after the slot was opened).
void SearchAroundChosen(int16_t group, int16_t lead, int16_t c, int32_t chosen) {
    WorkArea& wa = WA();
    const BeatPassTables& b = wa.beatpass;
    ClearScanCandidate(lead);
    int32_t start = std::max(chosen - kAroundChosen, kLowestWindowStart);
    int32_t end = std::min(chosen + kAroundChosen, wa.time.SampleCount - 4);
    if (c > 1 && start < b.FusedQrsEnd[group][c - 1] + kTargetedAfterEnd) start = b.FusedQrsEnd[group][c - 1] + kTargetedAfterEnd;
    if (c < kMaxCycles && wa.lead_complexes.LeadMainPeak[lead][c + 1] > 0 &&
        b.FusedQrsOnset[group][c] - kTargetedBeforeOnset < end)
        end = b.FusedQrsOnset[group][c] - kTargetedBeforeOnset;
    if (start >= end) return;
    wa.scan.ScanWindowStart = start;
    wa.detect.SlopeScanEnd = end;
    ScanLead(kScanTargeted, lead, c);
}

void InsertBeat(int16_t group, int16_t c, int16_t chosen_lead) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    int16_t& count = wa.cycles.CycleCount[group];
    count = std::min<int16_t>(ToInt16(count + 1), kMaxCycles);
    b.CycleRhythmCode[group][c] = 0;
    OpenGroupBeatSlot(group, c);

    const int32_t chosen = wa.scan.CandMainPeak[chosen_lead];
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        if (!Agrees(wa.scan.CandMainPeak[lead], chosen)) {
            SearchAroundChosen(group, lead, c, chosen);
            if (!Agrees(wa.scan.CandMainPeak[lead], chosen)) {
                wa.lead_complexes.LeadMainPeak[lead][c] = 0;
                continue;
            }
        }
        SetBeatFromCandidate(lead, c);
    }

    b.FusedQrsOnset[group][c] = 0;
    b.FusedQrsEnd[group][c] = 0;
    wa.cycles.CycleStatus[group][c] = kStatusVentricular;
    FusePointAcrossLeads(group, c);
    ChooseIsolineReference(0, group, c);
    CheckBeatShapes(group, c);

    // Without a fused onset the long interval stays where it was.
    if (b.FusedQrsOnset[group][c] > 0) {
        auto& rr = b.CycleRrIntervals[group];
        const int whole = rr[c - 1];
        rr[c - 1] = ToInt16(static_cast<long long>(b.FusedQrsOnset[group][c]) - b.FusedQrsOnset[group][c - 1]);
        rr[c] = ToInt16(whole - rr[c - 1]);
    }
}

}  // namespace

void InsertMissedComplexes(int16_t group) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    for (int16_t c = 2; c <= wa.cycles.CycleCount[group]; ++c) {
        if (!PauseQualifies(group, c)) continue;
        SearchPause(group, c);
        const Vote v = VoteOnCandidates(group);
        if (!(v.best > 1 || (v.best > 0 && channels < 7))) continue;
        // The beat that closed the pause now stands at c + 1 with rhythm code
        // 0; the loop goes on with it and does not search it again.
        InsertBeat(group, c, v.chosen);
    }
}

}  // namespace ecg
