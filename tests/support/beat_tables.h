// Hand-filled beat tables for the tests of the beat-pass operations: a
// reset of the work-area state those operations read and write, and small
// builders for the layout, the rhythm and the complexes of a lead.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ecg::test {

// Shape measures of one complex (signal units and samples).
struct BeatShape {
    int16_t amplitude = 100;
    int16_t r_height = 80;
    int16_t s_depth = 20;
    int16_t width = 24;
    int16_t peak_width40 = 8;
    int16_t trough_width40 = 6;
};

// Clears the candidate tables, the lead references, the cycle list and the
// beat-pass tables (LeadIsolineSlope to -100), the analysis signal and the
// marked spikes; sets one group of `channels` leads in the given order
// (lead k in slot k when none is given), LeadCount, SampleCount (5000) and
// the analysis parameters of that channel count.
void ResetBeatTables(int16_t channels, const std::vector<int16_t>& lead_order = {});

// Three lead groups of four (I, II, V1, V2 / III, aVR, V3, V4 / aVL, aVF,
// V5, V6) after the same reset.
void ResetBeatTablesThreeGroups();

// Cycle count of the group and every interval RR[0..count] := rr; the group
// mean and MeanRrInterval := rr.
void SetRegularRhythm(int16_t group, int16_t count, int16_t rr);

// The complex of the lead at the cycle: main peak at 100 x cycle, onset 10
// samples before, end after its width, and the shape measures.
void SetBeat(int16_t lead, int16_t cycle, const BeatShape& shape);

// Takes the shape as the lead's references (RefBeatAmplitude, HR0, HS0,
// RefBeatScore and the two 40 % widths).
void SetReferences(int16_t lead, const BeatShape& shape);

// One group of four leads (leads 1..4 in slot order, SampleCount 6000,
// layout mode 5) whose R-peak candidates are given as peak positions per
// lead; every complex is R-dominant, 100 units high with an S of 10, onset
// 8 samples before the peak, end 10 after (a width of 18), its R 6 samples
// wide at 40 % and its S 3; lead ranks follow the slot order.
void SetFourLeadCandidates(const std::vector<std::vector<int32_t>>& peaks, uint8_t layout_lead_count = 4);

}  // namespace ecg::test
