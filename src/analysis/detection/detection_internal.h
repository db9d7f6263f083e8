// Steps of the R-peak detection shared by its files.  Internal to the
// detection.
#pragma once

#include <cstdint>

#include "analysis/detection/slope_scan.h"

namespace ecg::detection {

// Copies samples 1..AveragedCycleEnd of the lead's analysis signal into
// LeadWorkBuffer.
void CopyLeadToWorkBuffer(int lead);

// Single-channel survey refinement: regular RR, choice of regular complexes,
// lower amplitude reference and MeanRegularRr from the survey complexes
// 1..n of the lead.
void RefineSingleChannelSurvey(int lead, int n);

// Second half of DetectRPeaks: the cycle list from the leads' complexes,
// using the leading ranks 1..m.
void BuildCycleList(RScanState& state, int group, int m);

// Last step of the cycle list: consensus onset and end of every cycle, and a
// refill scan of every lead that has no complex for it.
void AnchorAndRefillCycles(RScanState& state, int group);

// Leading ranks whose onsets and ends vote on the cycle anchors:
// round(0.6 x ChannelsPerGroup).
int AnchorRankCount(int channels);

// Window of the refill scan of cycle c for the lead's entry i (just opened).
struct RefillWindow {
    int32_t start, end;
};
RefillWindow RefillWindowOf(int lead, int i, int c);

}  // namespace ecg::detection
