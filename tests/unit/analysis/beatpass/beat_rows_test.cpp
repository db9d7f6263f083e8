// The beat tables as parallel rows: the initial state of the beat pass and
// the three row moves, shown on tables filled with sentinels (every entry
// tells its table row, lead and beat), so that what moves, what stays and
// what is left stale beyond the count can be read off entry by entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kBeats = 6;        // beats of the group before a move
constexpr int kFilled = 10;      // entries 0..10 carry sentinels
constexpr int16_t kLeadA = 3;    // the group: leads III and V1 in slots 1 and 2
constexpr int16_t kLeadB = 7;
constexpr int16_t kOutside = 5;  // a lead of no group

// Sentinel of an entry: beat and lead recoverable, small enough for a byte.
int Sentinel(int lead, int beat) { return 16 * beat + lead; }

// Typed access to the per-lead tables through one signature.
struct LeadEntry {
    std::string name;
    std::function<long double(int, int)> get;
    std::function<void(int, int, int)> set;
    bool d, f, o;
};

template <typename Table>
LeadEntry Entry(const std::string& name, Table& table, bool d, bool f, bool o) {
    using T = typename std::remove_reference_t<decltype(table[1])>::value_type;
    return {name, [&table](int lead, int beat) { return static_cast<long double>(table[lead][beat]); },
            [&table](int lead, int beat, int v) { table[lead][beat] = static_cast<T>(v); }, d, f, o};
}

std::vector<LeadEntry> LeadTables() {
    CandidateTables& t = WA().lead_complexes;
    BeatPassTables& b = WA().beatpass;
    return {
        Entry("LeadMainPeak", t.LeadMainPeak, true, true, true),
        Entry("LeadPeakRightFoot", t.LeadPeakRightFoot, true, true, true),
        Entry("LeadQrsOnset", t.LeadQrsOnset, true, true, true),
        Entry("LeadPeakLeftFoot", t.LeadPeakLeftFoot, true, true, true),
        Entry("LeadQrsEnd", t.LeadQrsEnd, true, true, true),
        Entry("LeadEarlierQrsOnset", t.LeadEarlierQrsOnset, true, false, true),
        Entry("LeadEarlierLeftFoot", t.LeadEarlierLeftFoot, true, false, true),
        Entry("LeadQrsEndFirst", t.LeadQrsEndFirst, true, false, true),
        Entry("LeadQrsEndSecond", t.LeadQrsEndSecond, true, false, true),
        Entry("BeatAmplitude", t.BeatAmplitude, true, true, true),
        Entry("BeatQrsWidth", t.BeatWidth, true, true, true),
        Entry("BeatHR", t.BeatHR, true, true, true),
        Entry("BeatHS", t.BeatHS, true, true, true),
        Entry("BeatUpperWidth", t.BeatPeakWidth40, true, true, true),
        Entry("BeatLowerWidth", t.BeatTroughWidth40, true, true, true),
        Entry("LeadCycleClass", t.LeadCycleClass, true, true, true),
        Entry("LeadIsolineReference", b.LeadIsolineReference, false, false, true),
        Entry("LeadIsolineSlope", b.LeadIsolineSlope, false, false, true),
        Entry("LeadIsolineLength", b.LeadIsolineLength, false, false, true),
        Entry("PreQrsOffIsoline", b.BeatBaselineDisturbed, false, false, false),
    };
}

// The group tables of group 1 (beat from 1; the intervals also at 0).
struct GroupEntry {
    std::string name;
    std::function<long double(int)> get;
    std::function<void(int, int)> set;
    bool d, f, o;
    int first;  // lowest beat index of the table
};

template <typename Row>
GroupEntry Group(const std::string& name, Row& row, bool d, bool f, bool o, int first = 1) {
    using T = typename Row::value_type;
    return {name, [&row](int beat) { return static_cast<long double>(row[beat]); },
            [&row](int beat, int v) { row[beat] = static_cast<T>(v); }, d, f, o, first};
}

std::vector<GroupEntry> GroupTables(bool single_lead) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    return {
        Group("CycleRrIntervals", b.CycleRrIntervals[1], true, true, true, 0),
        Group("CycleStatus", wa.cycles.CycleStatus[1], true, true, true),
        Group("FusedQrsOnset", b.FusedQrsOnset[1], true, false, true),
        Group("FusedQrsEnd", b.FusedQrsEnd[1], true, false, true),
        Group("CycleRhythmCode", b.CycleRhythmCode[1], false, false, true),
        Group("GroupBeatAmplitude", wa.cycles.GroupBeatAmplitude, true, single_lead, false),
    };
}

class BeatRows : public ProcessStateTest {
protected:
    // A group of the given leads with kBeats beats, every entry 0..kFilled of
    // every table (and of the lead outside the group) set to its sentinel.
    void Fill(const std::vector<int16_t>& leads) {
        ResetBeatTables(static_cast<int16_t>(leads.size()), leads);
        single_ = leads.size() == 1;
        WA().cycles.CycleCount[1] = kBeats;
        for (int lead : {kLeadA, kLeadB, kOutside})
            for (auto& t : LeadTables())
                for (int beat = 0; beat <= kFilled; ++beat) t.set(lead, beat, Sentinel(lead, beat));
        for (auto& t : GroupTables(single_))
            for (int beat = t.first; beat <= kFilled; ++beat) t.set(beat, Sentinel(0, beat));
        for (int k = 1; k <= static_cast<int>(leads.size()); ++k)
            WA().ranking.LeadOrderByHS0[1][k] = static_cast<uint8_t>(leads[static_cast<std::size_t>(k - 1)]);
        WA().beatpass.GroupMeanRrInterval[1] = 16;
    }

    // Entry `beat` of every table after a move: `source(beat)` gives the beat
    // whose sentinel it must hold when the table moves, itself otherwise.
    void Expect(const std::string& move, bool LeadEntry::*moves_lead, bool GroupEntry::*moves_group,
                const std::function<int(int)>& source, const std::vector<std::string>& rewritten = {}) {
        auto skip = [&](const std::string& name, int beat) {
            for (const auto& r : rewritten)
                if (r == name + "[" + std::to_string(beat) + "]") return true;
            return false;
        };
        for (auto& t : LeadTables())
            for (int lead : {kLeadA, kLeadB, kOutside}) {
                const bool in_group = lead == kLeadA || (lead == kLeadB && !single_);
                for (int beat = 0; beat <= kFilled; ++beat) {
                    const int from = in_group && t.*moves_lead ? source(beat) : beat;
                    EXPECT_EQ(t.get(lead, beat), Sentinel(lead, from))
                        << move << ": " << t.name << "[" << lead << "][" << beat << "]";
                }
            }
        for (auto& t : GroupTables(single_))
            for (int beat = t.first; beat <= kFilled; ++beat) {
                if (skip(t.name, beat)) continue;
                const int from = t.*moves_group ? source(beat) : beat;
                EXPECT_EQ(t.get(beat), Sentinel(0, from)) << move << ": " << t.name << "[" << beat << "]";
            }
    }

    bool single_ = false;
};

}  // namespace

TEST_F(BeatRows, DeleteMovesSixteenLeadTablesAndTheGroupRowsDown) {
    Fill({kLeadA, kLeadB});
    DeleteGroupBeat(1, 2);
    // Beats 2..5 take 3..6; entry 6 keeps the stale old last beat.
    Expect("delete", &LeadEntry::d, &GroupEntry::d, [](int b) { return b >= 2 && b <= 5 ? b + 1 : b; },
           {"CycleRrIntervals[1]", "FusedQrsOnset[6]"});
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.cycles.CycleCount[1], 5);
    // The gap between beats 1 and 3 by the main peaks of the leading lead.
    EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][1], Sentinel(kLeadA, 3) - Sentinel(kLeadA, 1));
    EXPECT_EQ(wa.beatpass.FusedQrsOnset[1][6], 0);
}

TEST_F(BeatRows, DropFirstMovesTheDetectedTablesOnly) {
    for (const bool single : {false, true}) {
        ResetProcessState();
        Fill(single ? std::vector<int16_t>{kLeadA} : std::vector<int16_t>{kLeadA, kLeadB});
        DropFirstGroupBeat(1, kLeadA);
        // Beats 1..5 take 2..6 in the twelve detected tables, the intervals
        // and the statuses; GroupBeatAmplitude moves in a single-lead group.
        Expect(single ? "drop first, one lead" : "drop first", &LeadEntry::f, &GroupEntry::f,
               [](int b) { return b >= 1 && b <= 5 ? b + 1 : b; }, {"CycleRrIntervals[0]"});
        EXPECT_EQ(WA().cycles.CycleCount[1], 5);
        // The new first main peak less the 20-sample margin: 16 x 2 + 3 - 20.
        EXPECT_EQ(WA().beatpass.CycleRrIntervals[1][0], Sentinel(kLeadA, 2) - 20);
    }
}

TEST_F(BeatRows, OpenSlotMovesNineteenLeadTablesAndFiveGroupRowsUp) {
    Fill({kLeadA, kLeadB});
    WA().cycles.CycleCount[1] = kBeats + 1;
    OpenGroupBeatSlot(1, 3);
    // Beats 4..7 take 3..6; slot 3 keeps its values for the caller.
    Expect("open slot", &LeadEntry::o, &GroupEntry::o, [](int b) { return b >= 4 && b <= 7 ? b - 1 : b; });
}

TEST_F(BeatRows, DeletingTheLastOrTheFirstBeat) {
    Fill({kLeadA, kLeadB});
    DeleteGroupBeat(1, kBeats);
    // Nothing moves; the interval runs to the deleted beat, still in its slot.
    EXPECT_EQ(WA().cycles.CycleCount[1], kBeats - 1);
    EXPECT_EQ(WA().beatpass.CycleRrIntervals[1][kBeats - 1], 16);
    EXPECT_EQ(WA().lead_complexes.LeadMainPeak[kLeadA][kBeats], Sentinel(kLeadA, kBeats));
    EXPECT_EQ(WA().beatpass.FusedQrsOnset[1][kBeats], 0);

    ResetProcessState();
    Fill({kLeadA, kLeadB});
    DeleteGroupBeat(1, 1);
    EXPECT_EQ(WA().beatpass.CycleRrIntervals[1][0], Sentinel(kLeadA, 2));  // the new first main peak itself
}

TEST_F(BeatRows, GapWithoutALeadingPeakIsMeasuredInTheNextLeadElseJoined) {
    struct Case {
        const char* name;
        bool lead_a_peak, lead_b_peak;
        int expected;
    };
    // Deleting beat 3: the gap runs from beat 2 to the old beat 4.
    for (const Case& k : {Case{"leading lead", true, true, 40 - 20},
                          Case{"next lead", false, true, 41 - 21},
                          Case{"joined intervals", false, false, 100 + 120}}) {
        ResetProcessState();
        Fill({kLeadA, kLeadB});
        CandidateTables& t = WA().lead_complexes;
        for (int beat = 1; beat <= kBeats; ++beat) {
            t.LeadMainPeak[kLeadA][beat] = 10 * beat;
            t.LeadMainPeak[kLeadB][beat] = 10 * beat + 1;
        }
        if (!k.lead_a_peak) t.LeadMainPeak[kLeadA][4] = 0;
        if (!k.lead_b_peak) t.LeadMainPeak[kLeadB][2] = 0;
        WA().beatpass.CycleRrIntervals[1][2] = 100;
        WA().beatpass.CycleRrIntervals[1][3] = 120;
        DeleteGroupBeat(1, 3);
        EXPECT_EQ(WA().beatpass.CycleRrIntervals[1][2], k.expected) << k.name;
    }
}

TEST_F(BeatRows, BeatOutsideTheGroupIsARangeError) {
    Fill({kLeadA, kLeadB});
    EXPECT_THROW(DeleteGroupBeat(1, 0), RangeError);
    EXPECT_THROW(DeleteGroupBeat(1, kBeats + 1), RangeError);
    EXPECT_EQ(WA().cycles.CycleCount[1], kBeats);
}

TEST_F(BeatRows, DroppedFirstStretchShorterThanTheMeanShareIsNone) {
    // New first main peak 120: stretch 100 against 0.93 x mean.
    for (const auto& [mean, expected] : {std::pair{107, 100}, std::pair{108, 0}}) {
        ResetProcessState();
        Fill({kLeadA, kLeadB});
        WA().lead_complexes.LeadMainPeak[kLeadA][2] = 120;
        WA().beatpass.GroupMeanRrInterval[1] = static_cast<int16_t>(mean);
        DropFirstGroupBeat(1, kLeadA);
        EXPECT_EQ(WA().beatpass.CycleRrIntervals[1][0], expected) << mean;
    }
}

TEST_F(BeatRows, InitialStateClearsTheEcgsGroupsAndAllLeads) {
    ResetBeatTablesThreeGroups();
    WorkArea& wa = WA();
    wa.layout.GroupCount = 2;  // group 3 is left as it is
    for (int lead = 1; lead <= 12; ++lead)
        for (int beat = 0; beat <= kMaxCycles; ++beat) {
            wa.lead_complexes.LeadCycleClass[lead][beat] = 5;
            wa.lead_complexes.LeadMainPeak[lead][beat] = 77;
            wa.lead_complexes.LeadQrsEndSecond[lead][beat] = 77;
            wa.lead_complexes.BeatAmplitude[lead][beat] = 77;
            wa.beatpass.LeadIsolineReference[lead][beat] = 77;
            wa.beatpass.LeadIsolineSlope[lead][beat] = 0.5f;
            wa.beatpass.LeadIsolineLength[lead][beat] = 10;
            wa.beatpass.BeatBaselineDisturbed[lead][beat] = 1;
        }
    for (int g = 1; g <= 3; ++g) {
        wa.cycles.CycleCount[g] = 9;
        wa.cycles.CycleStatus[g][300] = 4;
        wa.beatpass.CycleRrIntervals[g][0] = 9;
        wa.beatpass.CycleRhythmCode[g][1] = 6;
        wa.beatpass.FusedQrsEnd[g][2] = 9;
        wa.beatpass.GroupMeanRrInterval[g] = 9;
        wa.ranking.LeadProcessingOrder[g][12] = 9;
    }
    wa.beatresults.MaxHeartRate = 80;
    wa.beatresults.HeartRate = 80;
    wa.beatresults.RrIrregular = 1;
    wa.beatpass.VentricularEctopyCode = 1;
    wa.cycles.MeanRrInterval = 200;

    ResetBeatPassState();
    for (int lead = 1; lead <= 12; ++lead) {
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][0], 5) << lead;  // the averaged cycle's class stays
        for (int beat : {0, 1, 300}) {
            if (beat > 0) {
                EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][beat], 0);
            }
            EXPECT_EQ(wa.lead_complexes.LeadMainPeak[lead][beat], 0);
            EXPECT_EQ(wa.lead_complexes.LeadQrsEndSecond[lead][beat], 0);
            EXPECT_EQ(wa.lead_complexes.BeatAmplitude[lead][beat], 77);  // the detection's own
            EXPECT_EQ(wa.beatpass.LeadIsolineReference[lead][beat], 0);
            EXPECT_EQ(wa.beatpass.LeadIsolineSlope[lead][beat], -100.0f);
            EXPECT_EQ(wa.beatpass.LeadIsolineLength[lead][beat], 0);
            EXPECT_EQ(wa.beatpass.BeatBaselineDisturbed[lead][beat], 0);
        }
    }
    for (int g = 1; g <= 3; ++g) {
        const int left = g == 3 ? 9 : 0;
        EXPECT_EQ(wa.cycles.CycleCount[g], left) << g;
        EXPECT_EQ(wa.cycles.CycleStatus[g][300], g == 3 ? 4 : 0) << g;
        EXPECT_EQ(wa.beatpass.CycleRrIntervals[g][0], left) << g;
        EXPECT_EQ(wa.beatpass.CycleRhythmCode[g][1], g == 3 ? 6 : 0) << g;
        EXPECT_EQ(wa.beatpass.FusedQrsEnd[g][2], left) << g;
        EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[g], left) << g;
        EXPECT_EQ(wa.ranking.LeadProcessingOrder[g][12], left) << g;
    }
    EXPECT_EQ(wa.beatresults.MaxHeartRate, 1000);
    EXPECT_EQ(wa.beatresults.HeartRate, 0);
    EXPECT_EQ(wa.beatresults.RrIrregular, 0);
    EXPECT_EQ(wa.beatpass.VentricularEctopyCode, 0);
    EXPECT_EQ(wa.cycles.MeanRrInterval, 0);
}
