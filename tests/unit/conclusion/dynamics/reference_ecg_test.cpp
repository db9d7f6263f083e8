// The base ECG of a series item chosen from the snapshots of the items
// before it: lead coverage, consultation mark, comparison changes, the day
// gaps of the walk, the QRS-width rule and the items that may not be a base.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kQrs = tpar::ecg_field::kQrs;
constexpr int kRate = tpar::ecg_field::kHeartRate;

Otved Layout(const std::vector<int16_t>& leads, int16_t system = 1) {
    Otved o;
    o.GroupLeadCount = static_cast<int16_t>(leads.size());
    for (std::size_t i = 0; i < leads.size(); ++i) o.LeadOrderList[static_cast<long long>(i + 1)] = leads[i];
    o.LayoutMode = system;
    return o;
}

const std::vector<int16_t> kTwelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<int16_t> kNoV6 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A series of count items (the last one the current item), all with twelve
// leads, one day apart and usable; the current ECG has twelve leads and a
// heart rate of 80.
class ReferenceEcg : public ProcessStateTest {
protected:
    void Series(int count) {
        snaps.assign(static_cast<std::size_t>(count), TDinamicParams{});
        dates.assign(static_cast<std::size_t>(count), 0.0);
        usable.assign(static_cast<std::size_t>(count), 1);
        for (int k = 0; k < count; ++k) {
            snaps[static_cast<std::size_t>(k)].dp_oo = Layout(kTwelve);
            dates[static_cast<std::size_t>(k)] = 45000.0 + k;
        }
        for (int s = 1; s <= 12; ++s) WA().layout.LeadOrder[s] = static_cast<int16_t>(s);
        CA().carried.series.CurrentEcgLeadCount = 12;
        CA().carried.series.CurrentLeadSystem = 1;
        WA().meas.Measurements.Values[0][kRate] = 80;
    }
    TDinamicParams& Snap(int k) { return snaps[static_cast<std::size_t>(k)]; }
    int Select(int n) {
        SelectReferenceEcg(static_cast<int16_t>(n), Items());
        EXPECT_EQ(Snap(n).dp_base, CA().carried.series.BaseEcgIndex + 1);
        return CA().carried.series.BaseEcgIndex;
    }
    SeriesItems Items() { return SeriesItems{snaps, dates, usable}; }

    std::vector<TDinamicParams> snaps;
    std::vector<TDateTime> dates;
    std::vector<uint8_t> usable;
};

}  // namespace

TEST_F(ReferenceEcg, FirstComparisonTakesItemZeroWhateverItsLeads) {
    Series(2);
    Snap(0).dp_oo = Layout({1, 2, 3});
    EXPECT_EQ(Select(1), 0);
    EXPECT_EQ(Snap(1).dp_base, 1);
    EXPECT_EQ(CA().carried.series.PreviousCoversLeads, 0);
    EXPECT_EQ(CA().carried.series.BaseCoversLeads, 0);
}

TEST_F(ReferenceEcg, SecondComparisonTakesItemZeroOnlyWhenItCoversTheLeads) {
    Series(3);
    EXPECT_EQ(Select(2), 0);
    EXPECT_EQ(CA().carried.series.BaseCoversLeads, 1);
    Snap(0).dp_oo = Layout(kNoV6);
    EXPECT_EQ(Select(2), 1);
    EXPECT_EQ(Snap(2).dp_base, 2);
}

TEST_F(ReferenceEcg, ConsultedPrecedingItemIsTheBaseWhenItCovers) {
    Series(5);
    // Long gaps would make item 2 the base.
    for (int k = 0; k < 3; ++k) dates[static_cast<std::size_t>(k)] = 44000.0 + k;
    EXPECT_EQ(Select(4), 2);
    Snap(3).dp_consulting = 1;
    EXPECT_EQ(Select(4), 3);
    EXPECT_EQ(CA().carried.series.CandidateConsulting, 1);
    // Without all current leads its mark is not read.
    Snap(3).dp_oo = Layout(kNoV6);
    EXPECT_EQ(Select(4), 2);
}

TEST_F(ReferenceEcg, ConsultedCandidateInTheWalkIsTakenAtOnce) {
    Series(5);
    Snap(3).dp_rez_din.r_din = 7;
    Snap(2).dp_rez_din.r_din = 7;
    Snap(1).dp_consulting = 2;
    EXPECT_EQ(Select(4), 1);
}

TEST_F(ReferenceEcg, ComparisonChangeTakesTheNewestCoveringCandidate) {
    Series(5);
    // Every candidate has a high comparison class: without a change nothing
    // is taken in the walk and the item two back is the last resort.
    for (int k = 0; k < 5; ++k) Snap(k).dp_rez_din.r_din = 7;
    Snap(2).dp_oo = Layout(kNoV6);
    EXPECT_EQ(Select(4), 4 - 1);  // item 2 does not cover: the preceding item
    CA().carried.series.DynamicsResultB.sm_bl_ma = 2;
    EXPECT_EQ(Select(4), 1);
    // The change seen by the preceding item's own comparison counts as well.
    CA().carried.series.DynamicsResultB.sm_bl_ma = 0;
    Snap(3).dp_rez_din.sm_bl_ma = 3;
    EXPECT_EQ(Select(4), 1);
}

TEST_F(ReferenceEcg, ComparisonChangeRespectsTheQrsWidthRule) {
    Series(5);
    for (int k = 0; k < 5; ++k) Snap(k).dp_rez_din.r_din = 7;
    Snap(2).dp_oo = Layout(kNoV6);
    CA().carried.series.DynamicsResultB.sm_bl_ma = 2;
    // Widened since the preceding item: no candidate of the walk is allowed.
    CA().ecg.findings.FindingFlags.V7[24] = 4;
    WA().meas.Measurements.Values[0][kQrs] = 0.13f;
    WA().meas.PreviousMeasurements.Values[0][kQrs] = 0.09f;
    EXPECT_EQ(QrsWidthAllowsBase(), 0);
    EXPECT_EQ(Select(4), 3);
}

TEST_F(ReferenceEcg, SameDayCandidatesAreNeverTakenInTheWalk) {
    struct Case {
        double item1_day;
        int base;
    };
    // Item 1 on the current item's day (0.5 day before, rounding to 0) or
    // one day before is passed over; three days before it is taken.
    for (const Case c : {Case{100.5, 0}, Case{100.0, 0}, Case{98.0, 1}}) {
        Series(4);
        dates = {45000.0, 45000.0 + c.item1_day, 45000.0 + 100.9, 45000.0 + 101.0};
        Snap(1).dp_rez_din.r_din = 2;
        Snap(2).dp_rez_din.r_din = 2;
        EXPECT_EQ(Select(3), c.base) << c.item1_day;
    }
}

TEST_F(ReferenceEcg, PrecedingItemLongAgoIsTheFallbackWithoutExaminingCandidates) {
    struct Case {
        float rate;
        int base;
    };
    // Item 2 is 60 days before the current item; at a rate of 80 it is the
    // fallback and the walk stops before item 1, whose mark would otherwise
    // be read (and is out of range).  Outside 45 < rate < 125 the walk runs
    // and item 1, with a low comparison class, is taken.
    for (const Case c : {Case{80, 2}, Case{124, 2}, Case{125, 1}, Case{45, 1}}) {
        Series(4);
        dates = {44000.0, 44100.0, 45000.0, 45060.0};
        Snap(1).dp_consulting = c.base == 2 ? 300 : 0;
        Snap(2).dp_rez_din.r_din = 3;
        WA().meas.Measurements.Values[0][kRate] = c.rate;
        EXPECT_EQ(Select(3), c.base) << c.rate;
    }
}

TEST_F(ReferenceEcg, LowClassOrLongGapsChooseTheCandidate) {
    struct Case {
        const char* name;
        std::vector<double> days;  // days of items 0..4 (4 the current one)
        uint8_t r_din;             // comparison class stored with item 2
        int base;
    };
    const std::vector<Case> cases = {
        {"class below 4", {0, 90, 95, 99, 100}, 3, 2},
        {"class 5, item before three weeks back", {0, 79, 95, 99, 100}, 5, 2},
        // Not taken, but the walk's fallback once nothing else is.
        {"class 5, item before recent", {0, 90, 95, 99, 100}, 5, 2},
        {"high class, long gaps", {0, 60, 80, 99, 100}, 7, 2},
        // Item 2 too recent; item 1, three back, by the short gaps.
        {"high class, short gaps three back", {80, 88, 95, 99, 100}, 7, 1},
        // Nothing taken and no fallback: the item two back, which covers.
        {"high class, recent", {90, 92, 95, 99, 100}, 7, 2},
    };
    for (const auto& c : cases) {
        Series(5);
        for (int k = 0; k < 5; ++k) dates[static_cast<std::size_t>(k)] = 45000.0 + c.days[static_cast<std::size_t>(k)];
        for (int k = 0; k < 5; ++k) Snap(k).dp_rez_din.r_din = 7;
        Snap(2).dp_rez_din.r_din = c.r_din;
        // Item 3 does not cover: no consultation mark or fallback from it.
        Snap(3).dp_oo = Layout(kNoV6);
        EXPECT_EQ(Select(4), c.base) << c.name;
    }
}

TEST_F(ReferenceEcg, QrsWidthAllowsBase) {
    struct Case {
        const char* name;
        std::vector<int> now;     // established statements now
        std::vector<int> before;  // established statements before
        float qrs_now, qrs_before;
        uint8_t allows;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}, 0.09f, 0.09f, 1},
        {"widened, earlier narrower", {24}, {}, 0.13f, 0.09f, 0},
        {"widened, earlier within the margin", {25}, {}, 0.12f, 0.11f, 1},
        {"wide both times", {44}, {24}, 0.14f, 0.09f, 1},
        {"narrowed, earlier wider", {}, {25}, 0.09f, 0.14f, 0},
        {"narrowed, earlier within the margin", {}, {25}, 0.09f, 0.10f, 1},
        {"statement 7 before with a wide complex", {}, {7}, 0.09f, 0.14f, 0},
        // 0.13 s stored as a single lies just below the decimal 0.13.
        {"statement 7 before at the stored 0.13 s", {}, {7}, 0.09f, 0.13f, 1},
        {"statement 7 before with a narrower complex", {}, {7}, 0.09f, 0.12f, 1},
        {"atrial statement gone", {}, {35}, 0.09f, 0.09f, 0},
        {"atrial statement kept", {55}, {35}, 0.09f, 0.09f, 1},
        {"atrial statement new", {55}, {}, 0.09f, 0.09f, 1},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        for (int s : c.now) CA().ecg.findings.FindingFlags.V7[s] = 2;
        for (int s : c.before) CA().carried.PreviousStatementResults.Status[s] = 4;
        WA().meas.Measurements.Values[0][kQrs] = c.qrs_now;
        WA().meas.PreviousMeasurements.Values[0][kQrs] = c.qrs_before;
        EXPECT_EQ(QrsWidthAllowsBase(), c.allows) << c.name;
    }
}

TEST_F(ReferenceEcg, LeadSixOfTheSplitLeadSystem) {
    struct Case {
        int16_t candidate_system, current_system;
        uint8_t covers;
    };
    for (const Case c : {Case{6, 6, 1}, Case{1, 1, 1}, Case{6, 1, 0}, Case{1, 6, 0}}) {
        Series(2);
        Snap(0).dp_oo = Layout(kTwelve, c.candidate_system);
        CA().carried.series.CurrentLeadSystem = static_cast<uint8_t>(c.current_system);
        LoadCandidate(0, Items());
        EXPECT_EQ(CA().carried.series.CandidateCoversLeads, c.covers) << c.candidate_system << c.current_system;
        EXPECT_EQ(CA().carried.series.CandidateLeadPresent[13], c.candidate_system == 6 ? 1 : 0);
    }
}

TEST_F(ReferenceEcg, RefusedItemIsNeverTheBase) {
    // Item 1 would be taken for its long gaps; refused, the walk goes on to
    // item 0.
    Series(4);
    dates = {44000.0, 44500.0, 45000.0, 45001.0};
    for (int k = 0; k < 4; ++k) Snap(k).dp_rez_din.r_din = 7;
    Snap(1).dp_rez_din.r_din = 3;  // read for item 1, and kept for item 0
    EXPECT_EQ(Select(3), 1);
    usable[1] = 0;
    EXPECT_EQ(Select(3), 0);

    // A refused item 0 of a second comparison: the preceding item.
    Series(3);
    usable[0] = 0;
    EXPECT_EQ(Select(2), 1);

    // The last resort falls on a refused preceding item: the nearest usable
    // item before it is taken even without all leads.
    Series(4);
    Snap(0).dp_oo = Layout(kNoV6);
    usable[1] = 0;
    usable[2] = 0;
    EXPECT_EQ(Select(3), 0);
    EXPECT_EQ(CA().carried.series.BaseCoversLeads, 0);
}

TEST_F(ReferenceEcg, DaysBetweenEcgsRoundsHalfToEvenIntoSixteenBits) {
    Series(4);
    dates = {45000.0, 45002.5, 45003.5, 45000.0 + 40000.0};
    const SeriesItems items = Items();
    EXPECT_EQ(DaysBetweenEcgs(0, 1, items), 2);
    EXPECT_EQ(DaysBetweenEcgs(0, 2, items), 4);
    EXPECT_EQ(DaysBetweenEcgs(2, 0, items), -4);
    EXPECT_THROW(DaysBetweenEcgs(0, 3, items), RangeError);
    EXPECT_THROW(DaysBetweenEcgs(0, 4, items), RangeError);
}

TEST_F(ReferenceEcg, OutOfRangeLayoutOrMarkIsARangeError) {
    Series(2);
    Snap(0).dp_oo.LeadOrderList[3] = 14;
    EXPECT_THROW(Select(1), RangeError);
    Series(2);
    Snap(0).dp_consulting = 256;
    EXPECT_THROW(Select(1), RangeError);
}
