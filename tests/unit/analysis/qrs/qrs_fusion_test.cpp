// Fusion of the QRS onset and end of a group cycle across its leads, on
// hand-filled point tables: agreeing leads, the two extremes close or apart,
// a far lead ignored, no reference lead, the reference search of the leading
// leads, single-lead groups, and the onset fused again on the isoline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kCycle = 2;
constexpr int32_t kPreviousEnd = 40;    // fused end of cycle 1
constexpr int32_t kUntouched = 777;     // fused values a routine must leave alone

// One lead of the group at the cycle; slot k holds lead k, ranked k.
struct LeadPoint {
    int32_t peak, onset, end;
    uint8_t cls = 0;
};

class QrsFusion : public ProcessStateTest {
protected:
    // A group of leads 1..n, ranked in slot order by both rankings, with the
    // given points at the cycle and the previous cycle's fused end.
    void Group(const std::vector<LeadPoint>& leads) {
        const auto n = static_cast<int16_t>(leads.size());
        ResetBeatTables(n);
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = 3;
        wa.beatpass.FusedQrsEnd[1][kCycle - 1] = kPreviousEnd;
        wa.beatpass.FusedQrsOnset[1][kCycle] = kUntouched;
        wa.beatpass.FusedQrsEnd[1][kCycle] = kUntouched;
        for (int16_t k = 1; k <= n; ++k) {
            const LeadPoint& p = leads[static_cast<std::size_t>(k - 1)];
            wa.ranking.LeadOrderByHS0[1][k] = static_cast<uint8_t>(k);
            wa.ranking.LeadProcessingOrder[1][k] = static_cast<uint8_t>(k);
            wa.lead_complexes.LeadMainPeak[k][kCycle] = p.peak;
            wa.lead_complexes.LeadQrsOnset[k][kCycle] = p.onset;
            wa.lead_complexes.LeadQrsEnd[k][kCycle] = p.end;
            wa.lead_complexes.LeadCycleClass[k][kCycle] = p.cls;
        }
    }
    int32_t Onset() const { return WA().beatpass.FusedQrsOnset[1][kCycle]; }
    int32_t End() const { return WA().beatpass.FusedQrsEnd[1][kCycle]; }
};

struct FusionCase {
    std::string name;
    std::vector<LeadPoint> leads;
    int32_t onset, end;  // expected fused values
};

}  // namespace

TEST_F(QrsFusion, OnsetAndEndAcrossTheLeads) {
    const std::vector<FusionCase> cases = {
        // Fewer than four leads count: the earliest onset and the latest end.
        {"three agreeing leads", {{110, 95, 120}, {110, 97, 124}, {111, 99, 122}}, 95, 124},
        // Four leads: the second extreme when it lies more than 5 samples from
        // the extreme, else the extreme itself.
        {"second earliest 6 after the earliest", {{110, 90, 120}, {110, 96, 120}, {110, 98, 120}, {110, 99, 120}}, 96, 120},
        {"second earliest 5 after the earliest", {{110, 91, 120}, {110, 96, 120}, {110, 98, 120}, {110, 99, 120}}, 91, 120},
        {"second latest 6 before the latest", {{110, 95, 130}, {110, 95, 124}, {110, 95, 122}, {110, 95, 121}}, 95, 124},
        {"second latest 5 before the latest", {{110, 95, 129}, {110, 95, 124}, {110, 95, 122}, {110, 95, 121}}, 95, 129},
        // Points 20 or more from the reference (the first lead) are ignored.
        {"onset 20 before the reference ignored", {{110, 100, 120}, {110, 80, 120}, {110, 101, 120}}, 100, 120},
        {"onset 19 before the reference counts", {{110, 100, 120}, {110, 81, 120}, {110, 101, 120}}, 81, 120},
        {"end 20 after the reference ignored", {{110, 100, 120}, {110, 100, 140}, {110, 100, 121}}, 100, 121},
        {"end 19 after the reference counts", {{110, 100, 120}, {110, 100, 139}, {110, 100, 121}}, 100, 139},
        // Unusable lead-cycles (class 4 and above, no main peak) never count,
        // however early or late.
        {"unusable leads ignored", {{110, 100, 120}, {110, 95, 130, 4}, {0, 90, 125}, {110, 101, 121, 3}}, 100, 121},
        // The reference search: the first usable lead among LeadQuorum6 leading
        // leads (three in a group of four).
        // The end's reference search stops at LeadQuorum6 leads: the end stays.
        {"group of four: third lead gives the reference onset", {{110, 60, 150, 5}, {110, 61, 150, 4}, {110, 100, 120}, {110, 102, 122}}, 100, kUntouched},
        // Onset 30 or more before the peak cannot be the reference; the next
        // leading lead gives it, and the early onset still counts once near it.
        {"onset 30 before its peak is no reference", {{130, 100, 140}, {110, 101, 121}, {110, 102, 122}}, 100, 140},
        // The end part has no extension in a group of four: both leading leads
        // end 50 or more after their peak, so the end stays.
        {"group of four: no reference end", {{110, 100, 160}, {110, 100, 165}, {110, 101, 120}, {110, 102, 121}}, 100, kUntouched},
        // No reference onset: neither point changes.
        {"no reference onset", {{140, 100, 120}, {140, 102, 122}, {140, 104, 124}}, kUntouched, kUntouched},
        {"onsets within 20 of the previous end", {{110, 60, 120}, {110, 58, 122}, {110, 59, 121}}, kUntouched, kUntouched},
        // A single lead takes its own onset and end while usable.
        {"single usable lead", {{110, 97, 123}}, 97, 123},
        {"single unusable lead", {{110, 97, 123, 4}}, kUntouched, kUntouched},
    };
    for (const FusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Group(c.leads);
        FusePointAcrossLeads(1, kCycle);
        EXPECT_EQ(Onset(), c.onset);
        EXPECT_EQ(End(), c.end);
    }
}

TEST_F(QrsFusion, GroupOfSixSearchesOnlyThreeLeadingLeadsForTheReference) {
    // LeadQuorum6 is 3 for six leads: a usable fourth lead does not help.
    Group({{110, 100, 120, 4}, {110, 100, 120, 4}, {110, 100, 120, 4}, {110, 100, 120}, {110, 100, 120}, {110, 100, 120}});
    FusePointAcrossLeads(1, kCycle);
    EXPECT_EQ(Onset(), kUntouched);
    EXPECT_EQ(End(), kUntouched);
}

// Eight leads: LeadQuorum6 is 4, so lead 1 has three other leading leads.
// Lead 1's onset (125, 15 before its peak) lies at the latest of their
// peaks (120, 122, 125); their onsets lie 34-35 samples before their peaks
// and cannot be the reference.  The previous fused end is 40.  The onsets of
// the other leads (45, 70, 71, 100) show which reference was taken: from
// 86 the fused onset is 70, from 93 it is 86, from 124 or 125 the lead's own.
TEST_F(QrsFusion, ALeadingLeadPastThePeaksOfTheOthers) {
    struct Case {
        const char* name;
        int32_t onset1;             // lead 1's onset
        int32_t onset2, onset3, onset4;
        uint8_t cls4;
        int32_t fused;
    };
    const Case cases[] = {
        // The late lead is passed over for the first other leading lead
        // after the previous end, however early before its peak.
        {"onset at the latest other peak", 125, 86, 88, 90, 0, 70},
        {"onset a sample before the latest other peak", 124, 86, 88, 90, 0, 124},
        {"only two other usable leading leads", 125, 86, 88, 90, 4, 125},
        // Another leading lead that qualifies (93, 29 before its peak) is
        // the reference before any fallback.
        {"another leading lead qualifies", 125, 86, 93, 90, 0, 86},
        // The fallback needs an onset more than 20 samples after the
        // previous end: lead 2's onset at 60 is passed over for lead 3's.
        {"fallback onset 20 after the previous end", 125, 60, 88, 90, 0, 70},
        {"fallback onset 21 after the previous end", 125, 61, 88, 90, 0, 61},
        // No other leading lead after the previous end: the late lead.
        {"no fallback", 125, 60, 58, 59, 0, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group({{140, c.onset1, 150},
               {120, c.onset2, 150},
               {122, c.onset3, 150},
               {125, c.onset4, 150, c.cls4},
               {120, 45, 150},
               {120, 70, 150},
               {120, 71, 150},
               {120, 100, 150}});
        ASSERT_EQ(WA().params.LeadQuorum6, 4);
        FusePointAcrossLeads(1, kCycle);
        EXPECT_EQ(Onset(), c.fused);
    }
}

TEST_F(QrsFusion, FirstCycleNeedsNoPreviousEnd) {
    Group({{30, 22, 45}, {30, 23, 44}, {30, 21, 46}});
    WorkArea& wa = WA();
    for (int16_t k = 1; k <= 3; ++k) {
        wa.lead_complexes.LeadMainPeak[k][1] = wa.lead_complexes.LeadMainPeak[k][kCycle];
        wa.lead_complexes.LeadQrsOnset[k][1] = wa.lead_complexes.LeadQrsOnset[k][kCycle];
        wa.lead_complexes.LeadQrsEnd[k][1] = wa.lead_complexes.LeadQrsEnd[k][kCycle];
    }
    FusePointAcrossLeads(1, 1);
    EXPECT_EQ(wa.beatpass.FusedQrsOnset[1][1], 21);
    EXPECT_EQ(wa.beatpass.FusedQrsEnd[1][1], 46);
}

namespace {

// The lead's isoline line at the cycle: flat signal at `level` through the
// reference, with the onset sample `offset` units off the line.
void IsolineLine(int16_t lead, int16_t level, int16_t offset) {
    WorkArea& wa = WA();
    const int32_t onset = wa.lead_complexes.LeadQrsOnset[lead][kCycle];
    for (int32_t x = 50; x <= onset; ++x) wa.sig.AnalysisSignal[lead][x] = level;
    wa.sig.AnalysisSignal[lead][onset] = static_cast<int16_t>(level + offset);
    wa.beatpass.LeadIsolineReference[lead][kCycle] = 60;
    wa.beatpass.LeadIsolineLength[lead][kCycle] = 20;
    wa.beatpass.LeadIsolineSlope[lead][kCycle] = 0.0f;
}

}  // namespace

TEST_F(QrsFusion, OnsetOnTheIsolineAdmitsOnlyOnsetsNearTheirLine) {
    // Four leads ranked in processing order; lead 1 has the earliest onset.
    Group({{110, 90, 120}, {110, 96, 120}, {110, 98, 120}, {110, 99, 120}});
    IsolineLine(1, 30, 15);  // 15 units off: not admitted
    IsolineLine(2, 30, -14); // within 15: admitted
    // Leads 3 and 4 have no line: admitted.
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    // Three admitted leads: the earliest of them.
    EXPECT_EQ(Onset(), 96);
    EXPECT_EQ(End(), kUntouched);

    IsolineLine(1, 30, 14);  // now within reach: four leads, 6 apart
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), 96);

    // A slope of -100 means no line: the far lead is admitted again.
    IsolineLine(1, 30, 40);
    WA().beatpass.LeadIsolineSlope[1][kCycle] = -100.0f;
    WA().lead_complexes.LeadQrsOnset[2][kCycle] = 95;
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), 90);
}

TEST_F(QrsFusion, OnsetOnTheIsolineReachesTwelveSamplesBeforeTheReference) {
    Group({{110, 100, 120}, {110, 89, 120}, {110, 88, 120}});
    // LeadQuorum6 is 2 for three leads: the first try takes lead 1.
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), 89);
}

TEST_F(QrsFusion, OnsetOnTheIsolineSecondTryForSmallGroups) {
    // Two leads: LeadQuorum6 is 1, so the first try is empty and the second
    // takes any lead whose onset follows the previous fused end, even 30 or
    // more before its peak.
    Group({{150, 100, 160}, {150, 104, 160}});
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), 100);

    // A single lead counts whatever its class.
    Group({{110, 97, 123, 5}});
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), 97);
    EXPECT_EQ(End(), kUntouched);

    // An onset at or before the previous fused end gives no reference.
    Group({{110, kPreviousEnd, 123}, {110, kPreviousEnd - 1, 123}});
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), kUntouched);
}

TEST_F(QrsFusion, OnsetOnTheIsolinePassesOverALateQsReference) {
    // Five leads: LeadQuorum6 is 3, the first try searches leads 1 and 2.
    // Lead 1 is a QS complex whose onset stands at its peak (114); the leads
    // that begin the complex do so at 100-103.
    const std::vector<LeadPoint> leads = {
        {114, 114, 150}, {120, 108, 150}, {130, 100, 150}, {130, 101, 150}, {130, 103, 150}};
    struct Case {
        int32_t beat_pass_onset;
        int32_t onset;
    };
    // 12 samples or more after the beat pass's fused onset the QS lead is
    // passed over and lead 2 (108) is the reference: all five count, the
    // earliest two agree.  11 after it the QS lead stays the reference and
    // only 103, 108 and 114 lie within its reach of 12.
    for (const Case& c : {Case{102, 100}, Case{90, 100}, Case{103, 103}, Case{0, 103}}) {
        SCOPED_TRACE("beat pass onset " + std::to_string(c.beat_pass_onset));
        Group(leads);
        WA().beatpass.FusedQrsOnset[1][kCycle] = c.beat_pass_onset;
        FusePointAcrossLeadsOnIsoline(1, kCycle);
        EXPECT_EQ(Onset(), c.onset);
    }

    // No other leading lead qualifies (lead 2's onset 30 before its peak):
    // the QS lead is the reference as before.
    Group({{114, 114, 150}, {138, 108, 150}, {130, 100, 150}, {130, 101, 150}, {130, 103, 150}});
    WA().beatpass.FusedQrsOnset[1][kCycle] = 100;
    FusePointAcrossLeadsOnIsoline(1, kCycle);
    EXPECT_EQ(Onset(), 103);
}
