// The candidate state that the phases of the slope scan share: delineation,
// evaluation and decision, and recording.  Internal to the slope scan.
#pragma once

#include <cstdint>

#include "analysis/detection/slope_scan.h"
#include "analysis/work_area.h"

namespace ecg::slope {

// Working values of one candidate.  The peak position p is the scan
// position itself (RScanState::ScanPosition).
struct Candidate {
    int32_t t = 0;   // trough: the end of the descent after the peak
    int32_t a = 0;   // onset (left foot)
    int32_t e = 0;   // end (right foot)
    int32_t p1 = 0;  // first peak: an additional peak before the main peak (0 = none)
    int32_t t1 = 0;  // first trough: low point between the first peak and the next (0 = none)
    int32_t p2 = 0;  // second peak: an additional peak after the main peak (0 = none)
    int32_t q = 0;   // where the evaluation of the last candidate ended
    int32_t b = 0;   // lower bound of the peak climb: q + 1
    bool restart = false;  // the delineation is to run again from the peak climb
    int16_t A = 0;   // amplitude of the candidate
    int16_t S = 0;   // baseline step x[a] - x[e]
    int16_t D = 0;   // steepest 5-to-10-sample drop
    int16_t N = 0;   // surround activity (single channel)
    float C = 0.0f;  // apex curvature
    uint8_t cls = 0; // baseline-step class 0, 1 or 2
    bool reject = false;
    bool accept = false;
};

// The values of the previous candidate (entry CandidateCount of the lead)
// that the tests consult.
struct PreviousCandidate {
    int32_t peak = 0, trough = 0, onset = 0, end = 0;
    int32_t amplitude = 0, width = 0, activity = 0;
};

struct ScanContext {
    RScanState& st;
    uint8_t mode;
    int32_t E;  // SlopeScanEnd
    Candidate c;
    const OneLeadSignal& work = WA().sig.LeadWorkBuffer;

    // x[n]: the work lead.
    int32_t x(long long n) const { return work[n]; }
    int32_t& p() { return st.ScanPosition; }
    int32_t k() const { return st.CandidateCount; }
    bool SingleChannel() const { return WA().layout.ChannelsPerGroup == 1; }
    // The previous candidate is available: at least one recorded in modes 0
    // and 1; in the refill mode only a complex this scan itself recorded.
    bool PreviousAvailable() const {
        return mode == kScanRefill ? st.CandidateCount >= st.InsertIndex : st.CandidateCount >= 1;
    }
    // Entry CandidateCount of the lead (entry 0 holds zeros).
    PreviousCandidate Previous() const;
    // LeadMainPeak of the entry before the previous one.
    int32_t PeakBeforePrevious() const;
};

// Delineation: climb to the peak, descent to the trough, onset, end, first
// and second peaks; restarts until the complex is settled.
void DelineateCandidate(ScanContext& cx);

// Evaluation (amplitude, step class, drop, curvature, activity, onset and
// peak adjustments) followed by the decision (reject, accept or replace).
void EvaluateCandidate(ScanContext& cx);
void DecideCandidate(ScanContext& cx);

// Writes the accepted candidate into the next entry of the lead's tables.
void RecordCandidate(ScanContext& cx);

}  // namespace ecg::slope
