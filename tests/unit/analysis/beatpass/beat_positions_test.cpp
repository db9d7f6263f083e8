// Consensus beat positions and RR intervals of a group: the beats of a clean
// recording seeded from the generator's annotations, the edge-beat rules, the
// candidate walk of several leads, the point kinds of a single lead and the
// lead-ins of a group most of whose leads are unsteady.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/detection_seed.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class BeatPositions : public ProcessStateTest {
protected:
    // One group of the leads, `onsets[c-1][k-1]` the QRS onset of beat c in
    // slot k (0 = none), ranked in slot order; SampleCount 5000.
    static void Onsets(const std::vector<int16_t>& leads, const std::vector<std::vector<int>>& onsets) {
        ResetBeatTables(static_cast<int16_t>(leads.size()), leads);
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = static_cast<int16_t>(onsets.size());
        for (std::size_t k = 0; k < leads.size(); ++k) {
            wa.ranking.LeadOrderByHS0[1][static_cast<long long>(k + 1)] = static_cast<uint8_t>(leads[k]);
            for (std::size_t c = 0; c < onsets.size(); ++c)
                wa.lead_complexes.LeadQrsOnset[leads[k]][static_cast<long long>(c + 1)] = onsets[c][k];
        }
    }
    static int Rr(int c) { return WA().beatpass.CycleRrIntervals[1][c]; }
    static int Status(int c) { return WA().cycles.CycleStatus[1][c]; }
};

}  // namespace

TEST_F(BeatPositions, SeededCleanRecordingGivesTheGeneratedIntervalsAndEdgeStretches) {
    SyntheticEcgOptions o;
    o.first_r_s = 1.0;
    o.end_margin_s = 0.9;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    SeedDetectionFromAnnotations(ecg);
    SetBeatPositionsAndIntervals(1);
    const int n = static_cast<int>(ecg.beats.size());
    ASSERT_EQ(WA().cycles.CycleCount[1], n);
    EXPECT_EQ(Rr(0), ecg.beats.front().qrs_onset - 20);
    for (int c = 1; c < n; ++c) EXPECT_EQ(Rr(c), 200) << c;
    EXPECT_EQ(Rr(n), 2500 - 20 - ecg.beats.back().qrs_onset);
    EXPECT_EQ(WA().beatpass.GroupMeanRrInterval[1], 200);
    EXPECT_EQ(WA().beatpass.FirstGroupMeanRrInterval[1], 200);
    for (int c = 1; c <= n; ++c) EXPECT_EQ(Status(c), 0) << c;
}

TEST_F(BeatPositions, EdgeBeats) {
    struct Case {
        const char* name;
        std::vector<int> positions;  // one lead; 0 = none
        int first_rr, last_rr, first_status, last_status;
    };
    // SampleCount 5000: the end margin lies at 4980.  Inner intervals 100
    // give a mean of 100 and an edge share of 93.
    const Case cases[] = {
        {"first onset within the start margin", {15, 115, 215, 315}, 0, 4665, 3, 0},
        {"last beat without a position", {200, 300, 400, 0}, 180, 0, 0, 3},
        {"last beat 90 before the end margin", {4690, 4790, 4890}, 4670, 0, 0, 0},
        {"last beat 85 before the end margin", {4695, 4795, 4895}, 4675, 0, 0, 3},
        {"last beat 95 before the end margin", {4685, 4785, 4885}, 4665, 95, 0, 0},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        std::vector<std::vector<int>> onsets;
        for (int p : k.positions) onsets.push_back({p, p});
        Onsets({1, 2}, onsets);
        SetBeatPositionsAndIntervals(1);
        const int n = static_cast<int>(k.positions.size());
        EXPECT_EQ(Rr(0), k.first_rr) << k.name;
        EXPECT_EQ(Rr(n), k.last_rr) << k.name;
        EXPECT_EQ(Status(1), k.first_status) << k.name;
        EXPECT_EQ(Status(n), k.last_status) << k.name;
    }
}

TEST_F(BeatPositions, FirstOnsetAtSampleFifteenIsExcludedBeforeItsStretchIsZeroed) {
    Onsets({1, 2}, {{15, 15}, {115, 115}, {215, 215}});
    WA().beatpass.CycleRrIntervals[1][0] = 77;
    SetBeatPositionsAndIntervals(1);
    EXPECT_EQ(Status(1), 3);
    EXPECT_EQ(Rr(0), 0);  // -5 first, then below 0.93 x 100
}

TEST_F(BeatPositions, BeatWithoutAnyOnsetEndsTheIntervalChain) {
    Onsets({1, 2}, {{100, 100}, {200, 200}, {0, 0}, {400, 400}, {500, 500}});
    SetBeatPositionsAndIntervals(1);
    EXPECT_EQ(Rr(1), 100);
    EXPECT_EQ(Rr(2), 0);
    EXPECT_EQ(Rr(3), 0);
    EXPECT_EQ(Rr(4), 0);
    EXPECT_EQ(WA().beatpass.GroupMeanRrInterval[1], 100);  // from the interval before the gap only
    EXPECT_EQ(Rr(5), 5000 - 20 - 500);
}

TEST_F(BeatPositions, CandidateLeadsOfAFourLeadGroup) {
    // Four leads (LeadQuorum3 = 1): the three strongest are always tried,
    // the fourth only while none of them had an onset.  Beat 1: lead 2 has
    // none; spreads 30 (lead 1 at 300), 30 (lead 3 at 320) and 20 (lead 4 at
    // 310, the best, but never tried).
    Onsets({1, 2, 3, 4}, {{300, 0, 320, 310}, {500, 504, 508, 503}, {0, 0, 0, 703}, {900, 900, 900, 900}});
    ASSERT_EQ(WA().params.LeadQuorum3, 1);
    SetBeatPositionsAndIntervals(1);
    EXPECT_EQ(Rr(0), 300 - 20);   // lead 1; lead 3 ties and stays behind it
    EXPECT_EQ(Rr(1), 504 - 300);  // beat 2: lead 2 agrees best (spread 9)
    EXPECT_EQ(Rr(2), 703 - 504);  // beat 3: only the fourth lead had an onset
    EXPECT_EQ(Rr(3), 900 - 703);
}

TEST_F(BeatPositions, EqualSpreadsKeepTheStrongerCandidate) {
    // Leads ranked 2, 1: both onsets have spread 10; the stronger (lead 2,
    // ranked first) is kept.
    Onsets({2, 1}, {{310, 300}, {510, 500}, {710, 700}});
    SetBeatPositionsAndIntervals(1);
    EXPECT_EQ(Rr(0), 310 - 20);
}

TEST_F(BeatPositions, PointKindOfASingleLead) {
    struct Case {
        const char* name;
        int earlier_onset, earlier_left_foot;  // on every beat
        int hr0, hs0;
        int expected_first;  // position of beat 1
    };
    // Beat c: onset 100c, main peak 100c + 10, right foot 100c + 15.
    const Case cases[] = {
        {"no extra points, R larger: main peak", 0, 0, 80, 20, 110},
        {"no extra points, S larger: right foot", 0, 0, 20, 80, 115},
        {"earlier onsets only: right foot", 90, 0, 80, 20, 115},
        {"earlier left feet only: main peak", 0, 95, 20, 80, 110},
        {"both: QRS onset", 90, 95, 80, 20, 100},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        ResetBeatTables(1, {2});
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = 3;
        wa.ranking.LeadOrderByHS0[1][1] = 2;
        wa.refs.HR0[2] = k.hr0;
        wa.refs.HS0[2] = k.hs0;
        for (int c = 1; c <= 3; ++c) {
            wa.lead_complexes.LeadQrsOnset[2][c] = 100 * c;
            wa.lead_complexes.LeadMainPeak[2][c] = 100 * c + 10;
            wa.lead_complexes.LeadPeakRightFoot[2][c] = 100 * c + 15;
            wa.lead_complexes.LeadEarlierQrsOnset[2][c] = k.earlier_onset;
            wa.lead_complexes.LeadEarlierLeftFoot[2][c] = k.earlier_left_foot;
        }
        SetBeatPositionsAndIntervals(1);
        // The first stretch is below 0.93 x 100 and zeroed: read the last.
        EXPECT_EQ(Rr(3), 5000 - 20 - (k.expected_first + 200)) << k.name;
    }
}

// A wide complex after a short interval: the onset walk of some leads ran
// back across the close preceding complex and reports that complex's onset
// for this beat.  Beat 1 starts at 1000 in four leads and peaks at 1020 in
// each; beat 2 truly starts at about 1075.  An onset that does not lie past
// its lead's previous main peak is no candidate for the beat's position and
// no measure of the others' spread, so beat 2 is placed at its own onset.
// Only where every lead's onset lies inside the previous complex do they all
// count, as before.
TEST_F(BeatPositions, OnsetsInsideThePreviousComplexDoNotPlaceTheBeat) {
    struct Case {
        const char* name;
        std::vector<int> second;  // onsets of beat 2 in leads 1..4
        int rr;                   // beat 1 to beat 2
    };
    const Case cases[] = {
        {"two leading leads walked back to the previous onset", {1002, 1003, 1076, 1075}, 1076 - 1000},
        {"one leading lead walked back", {1002, 1074, 1076, 1075}, 1074 - 1000},
        {"an onset right at the previous peak is inside", {1020, 1074, 1076, 1075}, 1074 - 1000},
        {"every lead inside the previous complex", {1002, 1003, 1010, 1015}, 1003 - 1000},
        {"every onset past the previous peak", {1070, 1074, 1076, 1075}, 1074 - 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Onsets({1, 2, 3, 4}, {{1000, 1000, 1000, 1000}, k.second, {1200, 1200, 1200, 1200}});
        for (int16_t lead = 1; lead <= 4; ++lead) WA().lead_complexes.LeadMainPeak[lead][1] = 1020;
        SetBeatPositionsAndIntervals(1);
        EXPECT_EQ(Rr(1), k.rr);
        EXPECT_EQ(Rr(2), 1200 - (1000 + k.rr));
    }
}

// Where fewer than half of the group's leads begin their complexes at a
// steady distance before their main peaks, no lead's lead-in places a beat:
// here lead 1 begins every complex 10 samples before its peak, leads 2 to 4
// now 2, now 30 samples before it (a complex found at either extreme), the
// peaks 70 samples apart.  The onsets of leads 2 to 4 place the beats, the
// odd ones 42 samples before the even ones, and no close pair is placed
// again from lead 1's peaks.
TEST_F(BeatPositions, NoLeadInPlacesABeatWhereMostLeadsAreUnsteady) {
    std::vector<std::vector<int>> onsets;
    for (int c = 1; c <= 8; ++c) {
        const int peak = 30 + 70 * c;
        const int other = peak - (c % 2 == 1 ? 2 : 30);
        onsets.push_back({peak - 10, other, other, other});
    }
    Onsets({1, 2, 3, 4}, onsets);
    for (int16_t lead = 1; lead <= 4; ++lead)
        for (int c = 1; c <= 8; ++c) WA().lead_complexes.LeadMainPeak[lead][c] = 30 + 70 * c;
    SetBeatPositionsAndIntervals(1);
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(Rr(c), c % 2 == 1 ? 42 : 98) << c;
}
