/*
 * Puts the shared work area into a known state for a test and then writes invented beats into it.
 * The two resets clear the tables, choose the lead layout and set the analysis parameters; the
 * rhythm, beat and reference builders then overwrite single groups, leads or cycles, so they have
 * to come after a reset. The four-lead builder stands apart, making its own layout and clearing
 * just the entries it names. Groups, leads, slots and cycles count from 1.
 */
#include "support/beat_tables.h"

#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"

namespace ecg::test {
namespace {

// Layout, time and ranking fields are not touched here, so whatever an earlier test left in them
// stays until the caller sets it.
void ClearTables() {
    WorkArea& wa = WA();
    wa.run = RunFlags{};
    CandidateTables& t = wa.lead_complexes;
    for (auto* table : {&t.LeadQrsOnset, &t.LeadPeakLeftFoot, &t.LeadEarlierQrsOnset, &t.LeadEarlierLeftFoot,
                        &t.LeadMainPeak, &t.LeadPeakRightFoot, &t.LeadQrsEndFirst, &t.LeadQrsEndSecond, &t.LeadQrsEnd})
        table->Fill(int32_t{0});
    for (auto* table : {&t.BeatAmplitude, &t.BeatHR, &t.BeatHS, &t.BeatWidth, &t.BeatPeakWidth40,
                        &t.BeatTroughWidth40, &t.CandidateCycle})
        table->Fill(int16_t{0});
    t.LeadCycleClass.Fill(uint8_t{0});
    t.LeadCandidateCount.Fill(int16_t{0});
    t.LeadBeatOrder.Fill(int16_t{0});
    wa.refs = LeadReferences{};
    wa.cycles.CycleStatus.Fill(uint8_t{0});
    wa.cycles.CycleCount.Fill(int16_t{0});
    wa.cycles.MeanRrInterval = 0;
    wa.cycles.GroupBeatAmplitude.Fill(int16_t{0});
    BeatPassTables& b = wa.beatpass;
    b.CycleRrIntervals.Fill(int16_t{0});
    b.GroupMeanRrInterval.Fill(int16_t{0});
    b.BeatBaselineDisturbed.Fill(uint8_t{0});
    b.BeatReclassPass = 0;
    b.BeatPassStage = 0;
    b.VentricularEctopyCode = 0;
    // Empty entries get kNoSlope (-100) instead of zero, since zero is also a possible slope.
    b.LeadIsolineSlope.Fill(kNoSlope);
    wa.sig.AnalysisSignal.Fill(int16_t{0});
    wa.persistent_detection.SpikePositions.Fill(int32_t{0});
    wa.persistent_detection.SpikeWidths.Fill(int16_t{0});
}

// The time fields are stored before the setup call so that it cannot work from an earlier test's
// values; 5000 samples at 250 per second make 20 s.
void SetupParameters() {
    WorkArea& wa = WA();
    wa.time.SampleCount = 5000;
    wa.time.LoadedSampleCount = 5000;
    wa.time.InputSampleRate = 250;
    SetupAnalysisParameters();
}

}  // namespace

void ResetBeatTables(int16_t channels, const std::vector<int16_t>& lead_order) {
    ClearTables();
    WorkArea& wa = WA();
    wa.layout.LeadLayoutMode = 5;  // one group in the order as loaded
    wa.layout.ChannelsPerGroup = channels;
    // Slots beyond the given list fall back to their own number. With {7, 8}, slots 1 and 2 hold
    // leads 7 and 8 and slots 3..12 hold 3..12, so a list shorter than the group can name a lead
    // twice.
    for (int slot = 1; slot <= 12; ++slot)
        wa.layout.LeadOrder[slot] = slot <= static_cast<int>(lead_order.size())
                                        ? lead_order[static_cast<std::size_t>(slot - 1)]
                                        : static_cast<int16_t>(slot);
    SetupLeadLayout();
    SetupParameters();
}

// Three groups of four channels cover the twelve leads. Unlike the single-group reset, this one
// does not write LeadOrder.
void ResetBeatTablesThreeGroups() {
    ClearTables();
    WorkArea& wa = WA();
    wa.layout.LeadLayoutMode = kLayoutThreeGroups;
    wa.layout.ChannelsPerGroup = 4;
    SetupLeadLayout();
    SetupParameters();
}

void SetRegularRhythm(int16_t group, int16_t count, int16_t rr) {
    WorkArea& wa = WA();
    wa.cycles.CycleCount[group] = count;
    // Entry 0 is filled as well, so a count of 5 writes six intervals. The overall mean set below
    // is shared by the groups, and the last call decides it.
    for (int c = 0; c <= count; ++c) wa.beatpass.CycleRrIntervals[group][c] = rr;
    wa.beatpass.GroupMeanRrInterval[group] = rr;
    wa.cycles.MeanRrInterval = rr;
}

void SetBeat(int16_t lead, int16_t cycle, const BeatShape& shape) {
    CandidateTables& t = WA().lead_complexes;
    // Cycle 3 with a width of 24 gives peak 300, onset 290, right foot 305 and end 314. Cycles
    // start at 1, as cycle 0 would put the onset at -10. The spacing of 100 samples does not
    // follow the interval given to SetRegularRhythm.
    const int32_t peak = 100 * cycle;
    t.LeadMainPeak[lead][cycle] = peak;
    t.LeadQrsOnset[lead][cycle] = peak - 10;
    t.LeadQrsEnd[lead][cycle] = peak - 10 + shape.width;
    t.LeadPeakRightFoot[lead][cycle] = peak + 5;
    t.BeatAmplitude[lead][cycle] = shape.amplitude;
    t.BeatHR[lead][cycle] = shape.r_height;
    t.BeatHS[lead][cycle] = shape.s_depth;
    t.BeatWidth[lead][cycle] = shape.width;
    t.BeatPeakWidth40[lead][cycle] = shape.peak_width40;
    t.BeatTroughWidth40[lead][cycle] = shape.trough_width40;
}

// Passing the shape used for SetBeat makes beat and reference agree in every measure; the width is
// what goes into RefBeatScore.
void SetReferences(int16_t lead, const BeatShape& shape) {
    LeadReferences& r = WA().refs;
    r.RefBeatAmplitude[lead] = shape.amplitude;
    r.HR0[lead] = shape.r_height;
    r.HS0[lead] = shape.s_depth;
    r.RefBeatScore[lead] = shape.width;
    r.RefBeatPeakWidth40[lead] = shape.peak_width40;
    r.RefBeatTroughWidth40[lead] = shape.trough_width40;
}

// Does not run the common reset: run flags, cycle list and beat-pass tables keep their contents.
// `peaks` must hold at least four lists, one per lead, each with at most kMaxCycles positions; an
// empty list leaves its lead without candidates.
void SetFourLeadCandidates(const std::vector<std::vector<int32_t>>& peaks, uint8_t layout_lead_count) {
    WorkArea& wa = WA();
    wa.layout.LeadLayoutMode = 5;
    wa.layout.ChannelsPerGroup = 4;
    for (int slot = 1; slot <= 12; ++slot) wa.layout.LeadOrder[slot] = static_cast<int16_t>(slot);
    wa.time.SampleCount = 6000;
    wa.layout.LeadCount = 4;
    SetupAnalysisParameters();
    SetupLeadLayout();
    // Written after SetupLeadLayout so that the test's own count stands, even where it differs
    // from the four leads filled below.
    wa.layout.LayoutLeadCount = layout_lead_count;
    for (int lead = 1; lead <= 4; ++lead) {
        for (int s = 1; s <= kMaxSamples; ++s) wa.sig.AnalysisSignal[lead][s] = 0;
        for (int i = 0; i <= kMaxCycles; ++i) {
            wa.lead_complexes.LeadMainPeak[lead][i] = 0;
            wa.lead_complexes.LeadPeakRightFoot[lead][i] = 0;
            wa.lead_complexes.LeadQrsOnset[lead][i] = 0;
            wa.lead_complexes.LeadQrsEnd[lead][i] = 0;
            wa.lead_complexes.BeatHR[lead][i] = 0;
            wa.lead_complexes.BeatHS[lead][i] = 0;
            wa.lead_complexes.CandidateCycle[lead][i] = 0;
        }
        const auto& p = peaks[static_cast<std::size_t>(lead - 1)];
        wa.lead_complexes.LeadCandidateCount[lead] = static_cast<int16_t>(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            // Candidates are stored from entry 1, and entry 0 stays zero. A peak at 500 gets onset
            // 492, right foot 506 and end 510, which agrees with the width of 18.
            const int k = static_cast<int>(i) + 1;
            wa.lead_complexes.LeadMainPeak[lead][k] = p[i];
            wa.lead_complexes.LeadPeakRightFoot[lead][k] = p[i] + 6;
            wa.lead_complexes.LeadQrsOnset[lead][k] = p[i] - 8;
            wa.lead_complexes.LeadQrsEnd[lead][k] = p[i] + 10;
            wa.lead_complexes.BeatHR[lead][k] = 100;
            wa.lead_complexes.BeatHS[lead][k] = 10;
            wa.lead_complexes.BeatWidth[lead][k] = 18;
            wa.lead_complexes.BeatPeakWidth40[lead][k] = 6;
            wa.lead_complexes.BeatTroughWidth40[lead][k] = 3;
        }
        // Gives 99, 98, 97 and 96 for leads 1..4, so no two leads tie in R height.
        wa.refs.HR0[lead] = 100 - lead;  // ranks follow the slot order
        wa.refs.HS0[lead] = 10;
        wa.ranking.LeadOrderByHS0[1][lead] = static_cast<uint8_t>(lead);
    }
}


}  // namespace ecg::test
