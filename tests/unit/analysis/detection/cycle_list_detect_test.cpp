// The cycle list of a lead group built from given per-lead complexes: the
// merge tolerance, the votes, orphan complexes in long gaps, the refill
// window and the anchors.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/detection/detection_internal.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

std::vector<int32_t> BuildCycles() {
    RScanState state;
    state.Pass = 1;
    detection::BuildCycleList(state, 1, 3);
    std::vector<int32_t> pos;
    for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) pos.push_back(WA().cycles.CyclePosition[c]);
    return pos;
}

}  // namespace

TEST(CycleList, LeadingLeadsWithinFortySamplesAreOneBeat) {
    // Leads 1 and 2 lead; their complexes of the middle beat lie 39 or 40
    // samples apart, and lead 3 (4) sees the beat where lead 1 (2) does.
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1039, 1500}, {500, 1000, 1500}, {500, 1039, 1500}});
    EXPECT_EQ(BuildCycles(), (std::vector<int32_t>{500, 1000, 1500}));
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1040, 1500}, {500, 1000, 1500}, {500, 1040, 1500}});
    EXPECT_EQ(BuildCycles(), (std::vector<int32_t>{500, 1000, 1040, 1500}));
    // Without the support of another lead each needs its own votes.
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1040, 1500}, {500, 1500}, {500, 1500}});
    EXPECT_EQ(BuildCycles(), (std::vector<int32_t>{500, 1500}));
}

TEST(CycleList, BKeepsMergingAfterTheListOfAEnds) {
    // Lead 2 has the most complexes and leads; lead 1's list ends first.
    SetFourLeadCandidates({{500, 1000}, {500, 1000, 1500, 2000}, {500, 1000, 1500, 2000}, {}});
    EXPECT_EQ(BuildCycles(), (std::vector<int32_t>{500, 1000, 1500, 2000}));
}

TEST(CycleList, OrphanComplexOfLeadAOpensACycleInALongGapWithFewLeads) {
    // Cycles every 500 samples; lead 1 alone sees a complex at 1500, where
    // the others have none.  The gap 1000..2000 exceeds 1.7 x the mean
    // interval (562) only with fewer than twelve leads in the layout.
    std::vector<int32_t> all, withGap;
    for (int p = 500; p <= 5000; p += 500) {
        all.push_back(p);
        if (p != 1500) withGap.push_back(p);
    }
    SetFourLeadCandidates({all, withGap, withGap, withGap}, 4);
    std::vector<int32_t> cycles = BuildCycles();
    EXPECT_EQ(cycles, all);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 562);  // from the merge, before the orphan was added
    SetFourLeadCandidates({all, withGap, withGap, withGap}, 12);
    EXPECT_EQ(BuildCycles(), withGap);
}

TEST(CycleList, EveryLeadGetsOneEntryPerCycle) {
    // Lead 4 misses the second beat: it gets a zero entry for cycle 2 (its
    // signal is flat, so the refill finds nothing) and keeps entry k for
    // cycle k.
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1000, 1500}, {500, 1000, 1500}, {500, 1500}});
    ASSERT_EQ(BuildCycles(), (std::vector<int32_t>{500, 1000, 1500}));
    const CandidateTables& t = WA().lead_complexes;
    EXPECT_EQ(t.LeadCandidateCount[4], 3);
    EXPECT_EQ(t.LeadMainPeak[4][1], 500);
    EXPECT_EQ(t.LeadMainPeak[4][2], 0);
    EXPECT_EQ(t.CandidateCycle[4][2], 2);
    EXPECT_EQ(t.LeadMainPeak[4][3], 1500);
    // A complex of no cycle is removed and the entries move down.
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1000, 1500}, {500, 1000, 1500}, {500, 760, 1000, 1500}}, 12);
    ASSERT_EQ(BuildCycles(), (std::vector<int32_t>{500, 1000, 1500}));
    EXPECT_EQ(t.LeadCandidateCount[4], 3);
    EXPECT_EQ(t.LeadMainPeak[4][2], 1000);
    EXPECT_EQ(t.LeadMainPeak[4][4], 0);  // the vacated entry is cleared
}

TEST(CycleList, AnchorsAreTheOnsetsAndEndsTheLeadingLeadsAgreeOn) {
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1000, 1500}, {500, 1000, 1500}, {500, 1000, 1500}});
    BuildCycles();
    // K = 2 leading ranks with equal onsets: score 5 x 2 x 1 = 10 > 5 x 4 is
    // not reached, so no anchor.
    EXPECT_EQ(WA().cycles.CycleOnsetAnchor[1], 0);

    // Six leads: K = 4; equal onsets score far above 5 x 6.
    WorkArea& wa = WA();
    SetFourLeadCandidates({{500, 1000, 1500}, {500, 1000, 1500}, {500, 1000, 1500}, {500, 1000, 1500}});
    wa.layout.ChannelsPerGroup = 6;
    SetupAnalysisParameters();
    for (int lead = 5; lead <= 6; ++lead) {
        for (int k = 1; k <= 3; ++k) {
            const int32_t p = 500 * k;
            wa.lead_complexes.LeadMainPeak[lead][k] = p;
            wa.lead_complexes.LeadPeakRightFoot[lead][k] = p + 6;
            wa.lead_complexes.LeadQrsOnset[lead][k] = p - 8;
            wa.lead_complexes.LeadQrsEnd[lead][k] = p + 10;
            wa.lead_complexes.BeatHR[lead][k] = 100;
            wa.lead_complexes.BeatHS[lead][k] = 10;
            wa.lead_complexes.CandidateCycle[lead][k] = 0;
        }
        wa.lead_complexes.LeadCandidateCount[lead] = 3;
        wa.ranking.LeadOrderByHS0[1][lead] = static_cast<uint8_t>(lead);
    }
    BuildCycles();
    EXPECT_EQ(wa.cycles.CycleOnsetAnchor[2], 992);
    EXPECT_EQ(wa.cycles.CycleEndAnchor[2], 1010);
}

TEST(CycleList, AnchorRankCount) {
    EXPECT_EQ(detection::AnchorRankCount(1), 1);
    EXPECT_EQ(detection::AnchorRankCount(2), 1);
    EXPECT_EQ(detection::AnchorRankCount(4), 2);
    EXPECT_EQ(detection::AnchorRankCount(6), 4);
    EXPECT_EQ(detection::AnchorRankCount(12), 7);
}

TEST(CycleList, RefillWindow) {
    WorkArea& wa = WA();
    wa.time.SampleCount = 6000;
    const int lead = 3;
    wa.cycles.CyclePosition[5] = 1010;
    auto window = [&](int32_t onset_anchor, int32_t end_anchor, int32_t previous_peak, int32_t next_peak) {
        wa.cycles.CycleOnsetAnchor[5] = onset_anchor;
        wa.cycles.CycleEndAnchor[5] = end_anchor;
        wa.lead_complexes.LeadMainPeak[lead][4] = previous_peak;
        wa.lead_complexes.LeadMainPeak[lead][6] = next_peak;
        const detection::RefillWindow w = detection::RefillWindowOf(lead, 5, 5);
        return std::pair{w.start, w.end};
    };
    // Consensus onset 1000: the window starts at min(1010 - 25, 1000 - 4).
    EXPECT_EQ(window(1000, 0, 0, 0), std::pair(985, 1070));
    // The previous complex at 965 first raises the start to 1005.
    EXPECT_EQ(window(1000, 0, 965, 0), std::pair(996, 1070));
    // Without a consensus onset the start stays at least 15 before.
    EXPECT_EQ(window(0, 0, 965, 0), std::pair(1005, 1070));
    EXPECT_EQ(window(0, 0, 0, 0), std::pair(995, 1070));
    // The next complex at 1080 pulls the end in; a consensus end pushes it out.
    EXPECT_EQ(window(0, 0, 0, 1080), std::pair(995, 1060));
    EXPECT_EQ(window(0, 1050, 0, 1080), std::pair(995, 1074));
    // Never before sample 7 (for the lead's first entry), never after
    // SampleCount - 4.
    wa.cycles.CyclePosition[5] = 10;
    EXPECT_EQ(detection::RefillWindowOf(lead, 1, 5).start, 7);
    wa.cycles.CyclePosition[5] = 5990;
    EXPECT_EQ(window(0, 0, 0, 0).second, 5996);
}

TEST(CycleList, ClearComplexOfOneLeadOfTwoIsABeat) {
    // Two leads, cycles every 500 samples: lead 1 sees every beat, lead 2
    // misses every third, so that the gaps of lead 2 inflate the mean
    // interval past the gap test.  A complex of lead 1 is a beat where its R
    // reaches 0.7 of lead 1's R reference (99); an inverted wave (S 90, no R)
    // or a small one (R 60) is not.  With four leads the vote stays needed.
    struct Case {
        const char* name;
        int16_t hr, hs;  // R height and S depth of lead 1's unseen complexes
        int channels;
        bool opens;
    };
    const Case cases[] = {
        {"two leads, R as large as the reference", 100, 10, 2, true},
        {"two leads, R at 0.7 of the reference", 70, 10, 2, true},
        {"two leads, R below 0.7 of the reference", 60, 10, 2, false},
        {"two leads, an inverted wave", 0, 90, 2, false},
        {"four leads, R as large as the reference", 100, 10, 4, false},
    };
    std::vector<int32_t> all, seen;
    for (int32_t p = 500; p <= 5500; p += 500) {
        all.push_back(p);
        if (p % 1500 != 0) seen.push_back(p);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFourLeadCandidates({all, seen, seen, seen}, static_cast<uint8_t>(c.channels));
        WorkArea& wa = WA();
        wa.layout.ChannelsPerGroup = c.channels;
        SetupAnalysisParameters();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] % 1500 != 0) continue;
            wa.lead_complexes.BeatHR[1][static_cast<int>(i) + 1] = c.hr;
            wa.lead_complexes.BeatHS[1][static_cast<int>(i) + 1] = c.hs;
        }
        RScanState state;
        state.Pass = 1;
        detection::BuildCycleList(state, 1, c.channels);
        std::vector<int32_t> cycles;
        for (int k = 1; k <= wa.cycles.CycleCount[1]; ++k) cycles.push_back(wa.cycles.CyclePosition[k]);
        EXPECT_EQ(cycles, c.opens ? all : seen);
    }
}

TEST(CycleList, ComplexOfOneLeadOfTwoOpensACycleOnlyInItsBeatsForm) {
    // Two leads as above: lead 2 misses every third beat of lead 1, whose
    // own beats (those lead 2 saw too) are 100 high with an S of 10, 18
    // samples wide and 6 wide at 40 % of the R.  An unseen complex of lead 1
    // opens a cycle where it looks like them; a bump of electrode motion of
    // the size (no S, or narrow, or broad at its apex) or one far taller
    // than the lead's beats does not.
    struct Case {
        const char* name;
        int16_t hr, hs, width, peak40;
        bool opens;
    };
    const Case cases[] = {
        {"the lead's beat form", 95, 9, 17, 6, true},
        {"the form at the bounds of its tolerances", 70, 15, 22, 7, true},
        {"no S wave", 100, 0, 18, 6, false},
        {"narrow", 100, 10, 9, 3, false},
        {"broad at its apex", 100, 10, 20, 11, false},
        {"far taller", 160, 10, 18, 6, false},
    };
    std::vector<int32_t> all, seen;
    for (int32_t p = 500; p <= 5500; p += 500) {
        all.push_back(p);
        if (p % 1500 != 0) seen.push_back(p);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFourLeadCandidates({all, seen, seen, seen}, 2);
        WorkArea& wa = WA();
        wa.layout.ChannelsPerGroup = 2;
        SetupAnalysisParameters();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] % 1500 != 0) continue;
            const int k = static_cast<int>(i) + 1;
            wa.lead_complexes.BeatHR[1][k] = c.hr;
            wa.lead_complexes.BeatHS[1][k] = c.hs;
            wa.lead_complexes.BeatWidth[1][k] = c.width;
            wa.lead_complexes.BeatPeakWidth40[1][k] = c.peak40;
        }
        RScanState state;
        state.Pass = 1;
        detection::BuildCycleList(state, 1, 2);
        std::vector<int32_t> cycles;
        for (int k = 1; k <= wa.cycles.CycleCount[1]; ++k) cycles.push_back(wa.cycles.CyclePosition[k]);
        EXPECT_EQ(cycles, c.opens ? all : seen);
    }
}

TEST(CycleList, ComplexesSpanningTwoBeatsStayAtOneExtremePerLead) {
    // A fast rhythm of wide complexes at 75 samples: leads 3 and 4 see each
    // complex but the first at its apex; in leads 1 and 2 (the leading leads,
    // as many complexes and stronger references) each entry
    // runs from a beat's T wave (its peak, 29 samples after the apex) to the
    // next beat's S (its trough).  Their R and S are of about one size, the
    // larger changing after the fourth (lead 1) and fifth (lead 2) entry.
    // Placed by their own R and S, the two leads' entries for one beat stood
    // 46 samples apart, and the list had a cycle at a T wave beside one at
    // the next complex.
    constexpr int32_t kRr = 75, kFirst = 200;
    std::vector<int32_t> apexes;
    for (int n = 0; n < 13; ++n) apexes.push_back(kFirst + n * kRr);
    const std::vector<int32_t> first12(apexes.begin(), apexes.end() - 1), last12(apexes.begin() + 1, apexes.end());
    SetFourLeadCandidates({first12, first12, last12, last12});
    CandidateTables& t = WA().lead_complexes;
    for (int lead = 1; lead <= 2; ++lead) {
        for (int k = 1; k <= 12; ++k) {
            t.LeadMainPeak[lead][k] = apexes[static_cast<std::size_t>(k - 1)] + 29;
            t.LeadPeakRightFoot[lead][k] = apexes[static_cast<std::size_t>(k)];
            t.LeadQrsOnset[lead][k] = t.LeadMainPeak[lead][k] - 20;
            t.LeadQrsEnd[lead][k] = t.LeadPeakRightFoot[lead][k] + 10;
            const bool tall = k <= 3 + lead;
            t.BeatHR[lead][k] = tall ? 120 : 100;
            t.BeatHS[lead][k] = tall ? 100 : 120;
        }
    }
    const std::vector<int32_t> cycles = BuildCycles();
    ASSERT_GE(cycles.size(), 11u);
    for (std::size_t c = 1; c < cycles.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(cycles[c] - cycles[c - 1], kRr);
    }
}

TEST(CycleList, OrphanCycleStandsAtTheBeatItsVotersShow) {
    // A fast rhythm of wide complexes at 75 samples.  The leading leads 1
    // and 2 miss the second beat (at 275); lead 4 sees it, and lead 3 shows,
    // beside its complexes of the other beats, a complex that runs from the
    // second beat's T wave (its peak, 29 samples after the beat) to the third
    // beat's S.  That complex is an orphan in a long gap with lead 4's vote;
    // the cycle it opens stood at the T wave, so that the beat's intervals
    // read 104 and 46 samples for one of 75 and 75.  A narrow orphan (a peak
    // of noise) keeps its own place.
    constexpr int32_t kRr = 75, kFirst = 200;
    std::vector<int32_t> beats, missed, withT;
    for (int n = 0; n < 13; ++n) {
        const int32_t at = kFirst + n * kRr;
        beats.push_back(at);
        if (n != 1) missed.push_back(at);
        withT.push_back(n == 1 ? at + 29 : at);
    }
    for (const bool spanning : {true, false}) {
        SCOPED_TRACE(spanning ? "spanning two beats" : "narrow");
        SetFourLeadCandidates({missed, missed, withT, beats});
        // Leads 3 and 4 are weak: the leading leads are 1 and 2.
        WA().refs.HR0[3] = 40;
        WA().refs.HR0[4] = 40;
        CandidateTables& t = WA().lead_complexes;
        if (spanning) t.LeadPeakRightFoot[3][2] = kFirst + 2 * kRr - 4;
        std::vector<int32_t> expected = beats;
        if (!spanning) expected[1] = kFirst + kRr + 29;
        EXPECT_EQ(BuildCycles(), expected);
        // The cycle takes lead 3's T wave and lead 4's complex of the beat.
        EXPECT_EQ(t.CandidateCycle[3][2], 2);
        EXPECT_EQ(t.CandidateCycle[4][2], 2);
    }
}
