// The scan loop of the slope scan: trigger test, phase order, and the move
// to the next position after every evaluated candidate.
#include "analysis/detection/slope_scan.h"

#include <cstdlib>

#include "analysis/detection/slope_candidate.h"

namespace ecg {
namespace slope {

PreviousCandidate ScanContext::Previous() const {
    const CandidateTables& t = WA().lead_complexes;
    const int lead = st.Lead;
    const int32_t k = st.CandidateCount;
    PreviousCandidate prev;
    prev.peak = t.LeadMainPeak[lead][k];
    prev.trough = t.LeadPeakRightFoot[lead][k];
    prev.onset = t.LeadQrsOnset[lead][k];
    prev.end = t.LeadQrsEnd[lead][k];
    prev.amplitude = t.BeatAmplitude[lead][k];
    prev.width = t.BeatWidth[lead][k];
    prev.activity = k >= 1 ? WA().cycles.GroupBeatAmplitude[k] : 0;
    return prev;
}

int32_t ScanContext::PeakBeforePrevious() const {
    return WA().lead_complexes.LeadMainPeak[st.Lead][st.CandidateCount - 1];
}

}  // namespace slope

namespace {

// Smallest 5-sample drop that starts a candidate, and the stricter one of
// multi-lead groups (another lead can supply a missed complex there).
constexpr int32_t kMinDrop = 4;
constexpr int32_t kMinDropMultiLead = 12;
// In the refill window a drop of 4..6 counts only near the cycle's position.
constexpr int32_t kMinDropRefillFar = 7;
constexpr int32_t kRefillNear = 20;
// A jump of more than 650 units within 5 samples is an artefact: it and the
// next 10 positions are skipped.
constexpr int32_t kArtefactDrop = 650;
constexpr int32_t kArtefactSkip = 10;

// Whether the slope that starts at p triggers a candidate; moves p past an
// artefact.
bool Triggers(slope::ScanContext& cx) {
    int32_t& p = cx.p();
    const int32_t drop = cx.x(p) - cx.x(p + 5);
    if (drop < kMinDrop) return false;
    if (cx.mode != kScanRefill && drop < kMinDropMultiLead && WA().layout.ChannelsPerGroup >= 2) return false;
    if (cx.mode == kScanRefill && drop < kMinDropRefillFar &&
        std::abs(p - WA().cycles.CyclePosition[cx.st.RefillCycle]) > kRefillNear)
        return false;
    if (drop > kArtefactDrop) {
        p += kArtefactSkip;
        return false;
    }
    return true;
}

}  // namespace

void ScanSlopeCandidates(RScanState& state, uint8_t mode, int32_t start, int16_t count) {
    slope::ScanContext cx{state, mode, WA().detect.SlopeScanEnd, {}};
    int32_t step = 1;
    if (mode == kScanRefill) {
        state.ScanPosition = start;
        state.CandidateCount = count;
    } else {
        state.CandidateCount = 0;
        state.ScanPosition = kScanMargin;
        if (mode == kScanSurvey) step = 5;
    }
    cx.c.q = 0;
    cx.c.b = 0;

    // The scan stops ScanMargin x step samples before the end of its range.
    while (state.ScanPosition < cx.E - kScanMargin * step) {
        state.ScanPosition += 1;
        if (!Triggers(cx)) continue;

        cx.c.t = state.ScanPosition + 5;
        slope::DelineateCandidate(cx);
        slope::EvaluateCandidate(cx);
        slope::DecideCandidate(cx);
        if (!cx.c.reject && state.CandidateCount < kMaxCycles) {
            slope::RecordCandidate(cx);
            if (mode == kScanSurvey && state.CandidateCount >= kSurveyComplexes) return;
        }
        // The next trigger is looked for after the trough.
        state.ScanPosition = cx.c.t;
        cx.c.q = cx.c.t;
        cx.c.b = cx.c.t + 1;
    }
}

}  // namespace ecg
