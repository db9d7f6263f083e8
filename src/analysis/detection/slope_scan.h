// Slope scan of the work lead: the detector of QRS complex candidates inside
// the R-peak detection.
#pragma once

#include <cstdint>

namespace ecg {

// Scan modes.
inline constexpr uint8_t kScanDetect = 0;  // every complex of the lead, start to end
inline constexpr uint8_t kScanSurvey = 1;  // the first 15 complexes, coarse end margin
inline constexpr uint8_t kScanRefill = 2;  // one window, one slot opened by the cycle list

// Scan state that DetectRPeaks owns and hands to every scan.
struct RScanState {
    uint8_t Pass = 0;             // 0 at load time, 1 in the beat pass
    int16_t Lead = 0;             // lead 1..12 whose copy is in LeadWorkBuffer
    int16_t InsertIndex = 0;      // refill only: entry that receives the refilled complex
    int16_t RefillCycle = 0;      // refill only: cycle being refilled (index into CyclePosition)
    int32_t ScanPosition = 0;     // current scan position
    int32_t CandidateCount = 0;   // complexes recorded for the lead
};

// Walks LeadWorkBuffer (the lead's copy) from left to right up to
// SlopeScanEnd, stops at every steep downward slope, delineates the complex
// around it, judges it, and records every accepted complex as the next entry
// of the lead's candidate tables (in the refill mode: into entry
// InsertIndex).  start and count are read in the refill mode only: they
// become ScanPosition and CandidateCount.
void ScanSlopeCandidates(RScanState& state, uint8_t mode, int32_t start, int16_t count);

}  // namespace ecg
