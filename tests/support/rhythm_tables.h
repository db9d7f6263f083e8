// Hand-filled cycle tables for the tests of the rhythm, ectopy and
// rate-finishing rules of the final stage: the layout and parameters of a
// channel count, a 10-second record, the measurement record as the analysis
// driver clears it, and the statuses, intervals and rhythm codes of a group.
#pragma once

#include <cstdint>
#include <vector>

namespace ecg::test {

// One group of `channels` leads (leads in slot order) or, with
// three_groups, three groups of four; the analysis parameters of that
// channel count; SampleCount 2500 (RecordLengthFactor 1.0); the cleared
// measurement record.  Call on a freshly reset work area.
void SetRhythmLayout(int16_t channels, bool three_groups = false);

// Cycles of the group: one per status; rr holds RR[0..count] (RR[c - 1] ends
// at cycle c; missing entries repeat the last one); codes the rhythm codes
// (missing entries 0).  CycleReference of cycle c is 250 x c.
void SetGroupCycles(int16_t group, const std::vector<uint8_t>& statuses, const std::vector<int16_t>& rr,
                    const std::vector<uint8_t>& codes = {});

// The mean intervals every rule reads: MeanRrInterval, NormalMeanRrInterval
// and the group means of groups 1..3, and the heart rate they give.
void SetMeanRr(int16_t rr);

}  // namespace ecg::test
