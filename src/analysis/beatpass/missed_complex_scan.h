// The steep-deflection scan that looks for a QRS complex the R-peak detection
// missed inside a long pause, and the per-lead candidates it leaves for the
// missed-complex search of the beat pass.
//
// Positions are samples at 250 per second from 1 (0 = none); amplitudes and
// heights signal units of 10 microvolts; widths samples.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {

// Modes of ScanSteepDeflections.
inline constexpr int16_t kScanPause = 0;     // the whole pause, for every lead
inline constexpr int16_t kScanTargeted = 2;  // a narrow window around a chosen candidate

// Window, reference and candidates of the steep-deflection scan.  The
// missed-complex search sets the window and the reference amplitude and
// clears a lead's candidate before each call; the scan consumes
// ScanWindowStart (its scan position) and fills the candidate; the search
// reads the candidates to vote and to insert a beat.  The window end is
// DetectionWork::SlopeScanEnd, which the R-peak detection sets as well.
// Never reset: every user sets what it reads.
struct MissedComplexScan {
    int32_t ScanWindowStart = 0;   // first sample of the window; on return at or past its end
    int16_t ScanRefAmplitude = 0;  // the lead's RefBeatAmplitude
    // The best deflection of the last scan of each lead (CandMainPeak 0 =
    // nothing found): peak, left foot (QRS onset), trough (right foot of the
    // peak) and right end (QRS end) ...
    PerLead<int32_t> CandMainPeak;
    PerLead<int32_t> CandQrsOnset;
    PerLead<int32_t> CandRightFoot;
    PerLead<int32_t> CandQrsEnd;
    // ... its amplitude, width (right end less left foot), rise height (peak
    // above the left foot), recovery height (right end above the trough), and
    // the widths of the rise and of the fall at 40 % of their heights.
    PerLead<int16_t> CandAmplitude;
    PerLead<int16_t> CandQrsWidth;
    PerLead<int16_t> CandHR;
    PerLead<int16_t> CandHS;
    PerLead<int16_t> CandUpperWidth;
    PerLead<int16_t> CandLowerWidth;
};

// Sets the ten candidate values of the lead to 0.
void ClearScanCandidate(int16_t lead);

// Scans LeadWorkBuffer from ScanWindowStart to SlopeScanEnd for steep falls
// (a peak followed by a trough), delineates each with its left foot and right
// end, tests it against the lead's reference amplitude and width and its
// distance from beat c - 1 (the beat before the pause), and keeps the
// accepted one of largest amplitude as the lead's candidate.  Mode 2 relaxes
// the amplitude gate and drops the width test near the previous beat.  c is
// at least 2.
void ScanSteepDeflections(int16_t mode, int16_t lead, int16_t cycle);

}  // namespace ecg
