// Morphology classification of a complex against the leads' references, on
// hand-filled beat tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/beatpass/beat_classification.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kCycle = 5;
constexpr int16_t kCycles = 10;
// Reference beat of every lead; RefGroupWidth is its width.
const BeatShape kRef{100, 100, 40, 24, 8, 8};
// A complex deviating in every measure: amplitude and R height grade 3,
// width grade 3 with a widened peak.
const BeatShape kDeviant{205, 205, 40, 40, 12, 8};

// One group of `channels` leads, every complex of every lead like the
// reference, regular intervals of 200 samples.
void Prepare(int16_t channels, const std::vector<int16_t>& order = {}) {
    ResetBeatTables(channels, order);
    SetRegularRhythm(1, kCycles, 200);
    WorkArea& wa = WA();
    for (int k = 1; k <= channels; ++k) {
        const int16_t lead = LeadOfSlot(1, k);
        SetReferences(lead, kRef);
        for (int16_t c = 1; c <= kCycles; ++c) SetBeat(lead, c, kRef);
    }
    wa.refs.RefGroupWidth = kRef.width;
    wa.beatpass.BeatPassStage = 1;
}

// Intervals around the classified cycle.
void SetIntervals(int16_t before, int16_t after) {
    WA().beatpass.CycleRrIntervals[1][kCycle - 1] = before;
    WA().beatpass.CycleRrIntervals[1][kCycle] = after;
}

void MakePremature() { SetIntervals(150, 250); }  // first interval 0.75 of the mean

uint8_t Status(int16_t cycle = kCycle) { return WA().cycles.CycleStatus[1][cycle]; }

}  // namespace

TEST(ClassifyBeatMorphology, RhythmFlag) {
    struct Case {
        int16_t before, after;
        bool suspect;
    };
    const std::vector<Case> cases = {
        {200, 200, false}, {150, 250, true},  // first interval below 0.8
        {160, 400, true},                     // 0.8 then 2.0: short then long
        {160, 200, false},
        {160, 80, true},                      // the two together 1.2 of the mean
        {160, 110, false},                    // together 1.35
        {168, 212, true},                      // 0.84 then 1.06
        {170, 212, false},                     // 0.85 then 1.06; 1.06 is not above 1.1
        {178, 222, true},                      // 0.89 then 1.11
        {0, 100, false},                       // no interval before the cycle
        {100, 0, true},                        // 0.5 before, no interval after
    };
    for (const Case& c : cases) {
        Prepare(3);
        SetIntervals(c.before, c.after);
        EXPECT_EQ(GradeBeat(1, kCycle).rhythm_suspect, c.suspect) << c.before << "/" << c.after;
    }
}

// Grade of one member of the height family of lead 1 against its reference.
struct HeightCase {
    std::string name;
    int member;  // 0 amplitude, 1 R height, 2 S depth
    int32_t ref;
    int16_t x;
    bool premature;
    int16_t grade;
};

class HeightGrades : public ::testing::TestWithParam<HeightCase> {};

TEST_P(HeightGrades, ByRatioAndDistance) {
    const HeightCase& hc = GetParam();
    Prepare(3);
    if (hc.premature) MakePremature();
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    switch (hc.member) {
        case 0: wa.refs.RefBeatAmplitude[1] = hc.ref; t.BeatAmplitude[1][kCycle] = hc.x; break;
        case 1: wa.refs.HR0[1] = hc.ref; t.BeatHR[1][kCycle] = hc.x; break;
        default: wa.refs.HS0[1] = hc.ref; t.BeatHS[1][kCycle] = hc.x; break;
    }
    const BeatGrading k = GradeBeat(1, kCycle);
    const LeadGrades& g = k.grades[1];
    const int16_t grade = hc.member == 0 ? g.amplitude : hc.member == 1 ? g.r_height : g.s_depth;
    const int count = hc.member == 0 ? k.n.amplitude : hc.member == 1 ? k.n.r_height : k.n.s_depth;
    EXPECT_EQ(grade, hc.grade);
    // A grade-3 lead counts twice.
    EXPECT_EQ(count, hc.grade == 0 ? 0 : hc.grade == 3 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    ClassifyBeatMorphology, HeightGrades,
    ::testing::Values(
        HeightCase{"amp136", 0, 100, 136, false, 1}, HeightCase{"amp135", 0, 100, 135, false, 0},
        HeightCase{"amp160", 0, 100, 160, false, 1}, HeightCase{"amp161", 0, 100, 161, false, 2},
        HeightCase{"amp205", 0, 100, 205, false, 3}, HeightCase{"amp64", 0, 100, 64, false, 1},
        HeightCase{"amp65", 0, 100, 65, false, 0}, HeightCase{"amp40", 0, 100, 40, false, 2},
        HeightCase{"amp30", 0, 100, 30, false, 2}, HeightCase{"amp29", 0, 100, 29, false, 3},
        HeightCase{"r170", 1, 100, 170, false, 2}, HeightCase{"r159", 1, 100, 159, false, 1},
        HeightCase{"r131", 1, 100, 131, false, 0}, HeightCase{"r33of10Regular", 1, 10, 33, false, 0},
        HeightCase{"r33of10Premature", 1, 10, 33, true, 1}, HeightCase{"r36of10", 1, 10, 36, false, 1},
        HeightCase{"s40of100", 2, 100, 40, false, 2}, HeightCase{"s60of100", 2, 100, 60, false, 1},
        // No reference: the member is not graded.
        HeightCase{"rWithoutReference", 1, kNoReference, 500, true, 0},
        HeightCase{"sWithoutReference", 2, kNoReference, 500, true, 0},
        HeightCase{"ampWithoutReference", 0, 0, 500, true, 0}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return info.param.name; });

// Width grades against a reference width of 24 (group width 24) and 40 %
// widths of 8.
struct WidthCase {
    std::string name;
    int16_t width, peak_width40, trough_width40;
    int16_t width_grade, part_grade;
};

class WidthGrades : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthGrades, WidenedNarrowedAndPartWidths) {
    const WidthCase& wc = GetParam();
    Prepare(3);
    CandidateTables& t = WA().lead_complexes;
    t.BeatWidth[1][kCycle] = wc.width;
    t.BeatPeakWidth40[1][kCycle] = wc.peak_width40;
    t.BeatTroughWidth40[1][kCycle] = wc.trough_width40;
    const BeatGrading k = GradeBeat(1, kCycle);
    EXPECT_EQ(k.grades[1].width, wc.width_grade);
    EXPECT_EQ(k.grades[1].part_width, wc.part_grade);
    EXPECT_EQ(k.n.widening, wc.width_grade > 0 ? 1 : 0);
    EXPECT_EQ(k.n.narrowing, wc.width_grade < 0 ? 1 : 0);
    EXPECT_EQ(k.n.part_widening, wc.part_grade > 0 ? 1 : 0);  // one lead, however many widths
}

INSTANTIATE_TEST_SUITE_P(
    ClassifyBeatMorphology, WidthGrades,
    ::testing::Values(WidthCase{"w32", 32, 8, 8, 1, 0}, WidthCase{"w31", 31, 8, 8, 0, 0},
                      // Without a widened 40 % width a widened QRS stays at grade 1.
                      WidthCase{"w60NoPart", 60, 8, 8, 1, 0},
                      WidthCase{"w33Part", 33, 12, 8, 1, 1}, WidthCase{"w34Part", 34, 12, 8, 2, 1},
                      WidthCase{"w38Part", 38, 8, 12, 2, 1}, WidthCase{"w39Part", 39, 12, 12, 3, 2},
                      WidthCase{"peak11NotWidened", 24, 11, 8, 0, 0}, WidthCase{"w16", 16, 8, 8, -1, 0},
                      WidthCase{"w17", 17, 8, 8, 0, 0}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

TEST(ClassifyBeatMorphology, WidthGradingNeedsARepresentativeReferenceWidth) {
    Prepare(3);
    WorkArea& wa = WA();
    wa.lead_complexes.BeatWidth[1][kCycle] = 40;
    wa.refs.RefBeatScore[1] = 16;  // not above 0.7 x 24
    EXPECT_EQ(GradeBeat(1, kCycle).grades[1].width, 0);
    wa.refs.RefBeatScore[1] = 17;
    EXPECT_EQ(GradeBeat(1, kCycle).grades[1].width, 1);
}

TEST(ClassifyBeatMorphology, OneChannelWidensEarlierWithChangedHeights) {
    // Width 28 against 24: above 1.15 R and R + 2 but not 1.25 R; counts as
    // widened in a group of one channel when the heights changed too.
    for (int16_t channels : {1, 3}) {
        Prepare(channels);
        WA().lead_complexes.BeatWidth[1][kCycle] = 28;
        WA().lead_complexes.BeatAmplitude[1][kCycle] = 161;  // grade 2
        EXPECT_EQ(GradeBeat(1, kCycle).grades[1].width, channels == 1 ? 1 : 0) << channels;
    }
}

TEST(ClassifyBeatMorphology, LeadsWithoutAUsableComplexAreNotGraded) {
    struct Case {
        std::string name;
        int32_t main_peak;
        uint8_t lead_class;
        bool graded;
    };
    for (const Case& c : std::vector<Case>{{"noPeak", 0, 0, false},
                                            {"class4", 500, 4, false},
                                            {"class5", 500, 5, false},
                                            {"class3", 500, 3, true}}) {
        Prepare(3);
        WorkArea& wa = WA();
        SetBeat(2, kCycle, kDeviant);
        wa.lead_complexes.LeadMainPeak[2][kCycle] = c.main_peak;
        wa.lead_complexes.LeadCycleClass[2][kCycle] = c.lead_class;
        const BeatGrading k = GradeBeat(1, kCycle);
        EXPECT_EQ(k.grades[2].Any(), c.graded) << c.name;
        EXPECT_EQ(k.n.amplitude, c.graded ? 2 : 0) << c.name;
        EXPECT_EQ(k.n.severe, c.graded ? 1 : 0) << c.name;
        EXPECT_EQ(k.mean_width, c.graded ? 29 : 24) << c.name;  // (24 + 40 + 24) / 3 or (24 + 24) / 2
    }
}

TEST(ClassifyBeatMorphology, MeanWidthOfTheLeadsNearTheGroupWidth) {
    // Leads wider than 0.8 x 24 = 19.2 count; the mean rounds half to even.
    struct Case {
        std::vector<int16_t> widths;
        int16_t mean;
    };
    for (const Case& c : std::vector<Case>{{{24, 25, 19}, 24}, {{25, 26, 19}, 26}, {{19, 18, 10}, 0}}) {
        Prepare(3);
        for (int16_t lead = 1; lead <= 3; ++lead) WA().lead_complexes.BeatWidth[lead][kCycle] = c.widths[lead - 1];
        EXPECT_EQ(GradeBeat(1, kCycle).mean_width, c.mean);
    }
}

// Strong and mild patterns of one lead.
struct PatternCase {
    std::string name;
    BeatShape shape;
    bool premature;
    int strong, mild;
};

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, SortsTheLead) {
    const PatternCase& pc = GetParam();
    Prepare(3);
    if (pc.premature) MakePremature();
    SetBeat(1, kCycle, pc.shape);
    const BeatGrading k = GradeBeat(1, kCycle);
    EXPECT_EQ(k.n.strong, pc.strong);
    EXPECT_EQ(k.n.mild, pc.mild);
    EXPECT_EQ(k.n.strong_chest, 0);  // lead I is a limb lead
}

INSTANTIATE_TEST_SUITE_P(
    ClassifyBeatMorphology, Patterns,
    ::testing::Values(
        PatternCase{"unchanged", kRef, true, 0, 0},
        PatternCase{"heightsThree", BeatShape{205, 100, 40, 24, 8, 8}, false, 1, 0},
        PatternCase{"heightsTwoNarrowed", BeatShape{161, 100, 40, 16, 8, 8}, false, 1, 0},
        PatternCase{"heightsTwoAlone", BeatShape{161, 100, 40, 24, 8, 8}, false, 0, 0},
        PatternCase{"heightsTwoPremature", BeatShape{161, 100, 40, 24, 8, 8}, true, 1, 0},
        PatternCase{"rAndS", BeatShape{100, 159, 10, 24, 8, 8}, false, 0, 1},
        PatternCase{"oneHeightWidenedPremature", BeatShape{136, 100, 40, 32, 8, 8}, true, 1, 0},
        PatternCase{"oneHeightWidened", BeatShape{136, 100, 40, 32, 8, 8}, false, 0, 1},
        PatternCase{"widenedWithPart", BeatShape{100, 100, 40, 32, 12, 8}, false, 0, 1},
        PatternCase{"partOnly", BeatShape{100, 100, 40, 24, 12, 8}, false, 0, 0},
        PatternCase{"partOnlyPremature", BeatShape{100, 100, 40, 24, 12, 8}, true, 0, 1}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST(ClassifyBeatMorphology, OneChannelIgnoresAMildChangeInBusySurroundings) {
    for (int16_t activity : {100, 101}) {
        Prepare(1);
        SetBeat(1, kCycle, BeatShape{205, 100, 40, 24, 8, 8});
        WA().cycles.GroupBeatAmplitude[kCycle] = activity;
        const BeatGrading k = GradeBeat(1, kCycle);
        EXPECT_EQ(k.n.strong, activity > 100 ? 0 : 1) << activity;
        EXPECT_EQ(k.n.severe, 1) << activity;  // the grades stand
    }
}

TEST(ClassifyBeatMorphology, SevereLeadsCountAmplitudeRHeightAndWidthOnly) {
    Prepare(3);
    SetBeat(1, kCycle, BeatShape{100, 100, 120, 24, 8, 8});  // S depth grade 3
    SetBeat(2, kCycle, BeatShape{100, 205, 40, 24, 8, 8});   // R height grade 3
    EXPECT_EQ(GradeBeat(1, kCycle).n.severe, 1);
}

// ---------------------------------------------------------------------------
// Decisions in groups of six channels or more.

namespace {

void PrepareTwelve(const std::vector<int16_t>& deviant_leads) {
    Prepare(12);
    for (int16_t lead : deviant_leads) SetBeat(lead, kCycle, kDeviant);
}

}  // namespace

TEST(ClassifyBeatMorphology, DeviatingChestLeadsMakeAVentricularComplex) {
    PrepareTwelve({7, 8, 9, 10, 11, 12});
    MakePremature();
    ClassifyBeatMorphology(1, kCycle);
    EXPECT_EQ(Status(), kStatusVentricular);
    EXPECT_EQ(WA().beatpass.VentricularEctopyCode, 1);
    // The first loop marks no lead class.
    EXPECT_EQ(WA().lead_complexes.LeadCycleClass[7][kCycle], 0);
}

TEST(ClassifyBeatMorphology, WithoutAStrongChestLeadNoVentricularComplex) {
    PrepareTwelve({1, 2, 3, 4, 5, 6});
    MakePremature();
    ClassifyBeatMorphology(1, kCycle);
    EXPECT_EQ(Status(), kStatusNormal);
    EXPECT_EQ(WA().beatpass.VentricularEctopyCode, 0);
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(WA().lead_complexes.LeadCycleClass[lead][kCycle], 0);
}

TEST(ClassifyBeatMorphology, SecondLoopFollowUpOfSevereEarlyComplexes) {
    struct Case {
        std::string name;
        int16_t cycle;
        int16_t before, after;
        uint8_t ectopy_code;
        uint8_t status;
    };
    const std::vector<Case> cases = {
        {"earlyExcluded", kCycle, 100, 130, 0, kStatusExcluded},
        {"earlyVentricularAfterOthers", kCycle, 100, 130, 1, kStatusVentricular},
        {"notEarly", kCycle, 200, 200, 0, kStatusNormal},
        {"firstCycle", 1, 100, 130, 1, kStatusNormal},
        {"lastCycle", kCycles, 100, 130, 1, kStatusNormal},
    };
    for (const Case& c : cases) {
        Prepare(12);
        WorkArea& wa = WA();
        for (int16_t lead = 1; lead <= 6; ++lead) SetBeat(lead, c.cycle, kDeviant);
        wa.beatpass.CycleRrIntervals[1][c.cycle - 1] = c.before;
        wa.beatpass.CycleRrIntervals[1][c.cycle] = c.after;
        wa.beatpass.BeatPassStage = 2;
        wa.beatpass.VentricularEctopyCode = c.ectopy_code;
        ClassifyBeatMorphology(1, c.cycle);
        EXPECT_EQ(Status(c.cycle), c.status) << c.name;
        for (int16_t lead = 1; lead <= 12; ++lead)
            EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][c.cycle], lead <= 6 ? kLeadClassDeviating : 0) << c.name;
    }
}

TEST(ClassifyBeatMorphology, RepeatedLoopCountsEveryDeviation) {
    // Three chest leads with amplitude grade 1 and a widened QRS: three
    // amplitude and three widening leads pass only the repeated loop's sum.
    for (uint8_t reclass : {0, 1}) {
        PrepareTwelve({});
        for (int16_t lead : {7, 8, 9}) SetBeat(lead, kCycle, BeatShape{136, 100, 40, 32, 8, 8});
        MakePremature();
        WA().beatpass.BeatReclassPass = reclass;
        ClassifyBeatMorphology(1, kCycle);
        EXPECT_EQ(Status(), reclass == 1 ? kStatusVentricular : kStatusNormal) << int{reclass};
    }
}

// ---------------------------------------------------------------------------
// Decisions in groups of fewer than six channels.

TEST(ClassifyBeatMorphology, FewChannels) {
    struct Case {
        std::string name;
        std::vector<int16_t> deviant_leads;
        BeatShape shape;
        bool premature;
        uint8_t status;
    };
    const std::vector<Case> cases = {
        {"allDeviant", {1, 2, 3}, kDeviant, true, kStatusVentricular},
        {"oneMildLead", {1}, BeatShape{100, 159, 10, 24, 8, 8}, true, kStatusNormal},
        // Widened but regular, two strong leads of three: the heights decide.
        {"twoStrongRegular", {1, 2}, kDeviant, false, kStatusVentricular},
        // No widening and no premature timing: insignificant.
        {"tallButNarrow", {1, 2, 3}, BeatShape{205, 205, 40, 24, 8, 8}, false, kStatusNormal},
    };
    for (const Case& c : cases) {
        Prepare(3);
        for (int16_t lead : c.deviant_leads) SetBeat(lead, kCycle, c.shape);
        if (c.premature) MakePremature();
        ClassifyBeatMorphology(1, kCycle);
        EXPECT_EQ(Status(), c.status) << c.name;
        EXPECT_EQ(WA().beatpass.VentricularEctopyCode, c.status == kStatusVentricular ? 1 : 0) << c.name;
    }
}

TEST(ClassifyBeatMorphology, TwelveLeadsInGroupsOfFourNeedAStrongChestLead) {
    // Group 1 of three groups of four holds I, II, V1, V2.
    for (bool with_chest : {false, true}) {
        ResetBeatTablesThreeGroups();
        SetRegularRhythm(1, kCycles, 200);
        for (int16_t lead : {1, 2, 7, 8}) {
            SetReferences(lead, kRef);
            for (int16_t c = 1; c <= kCycles; ++c) SetBeat(lead, c, kRef);
        }
        WA().refs.RefGroupWidth = kRef.width;
        WA().beatpass.BeatPassStage = 1;
        SetBeat(1, kCycle, kDeviant);
        SetBeat(2, kCycle, kDeviant);
        if (with_chest) SetBeat(7, kCycle, kDeviant);
        MakePremature();
        ClassifyBeatMorphology(1, kCycle);
        EXPECT_EQ(Status(), with_chest ? kStatusVentricular : kStatusNormal) << with_chest;
    }
}

TEST(ClassifyBeatMorphology, FewChannelsSecondLoopFollowUp) {
    for (uint8_t code : {0, 1}) {
        Prepare(3);
        SetBeat(1, kCycle, BeatShape{205, 100, 40, 24, 8, 8});  // one strong lead, not widened: insignificant
        SetIntervals(100, 130);
        WA().beatpass.BeatPassStage = 2;
        WA().beatpass.VentricularEctopyCode = code;
        ClassifyBeatMorphology(1, kCycle);
        EXPECT_EQ(Status(), code == 1 ? kStatusVentricular : kStatusExcluded);
        EXPECT_EQ(WA().lead_complexes.LeadCycleClass[1][kCycle], kLeadClassDeviating);
        EXPECT_EQ(WA().lead_complexes.LeadCycleClass[2][kCycle], 0);
    }
}

TEST(ClassifyBeatMorphology, OneChannel) {
    struct Case {
        std::string name;
        BeatShape shape;
        int16_t before, after;
        int16_t activity;
        uint8_t stage, code;
        uint8_t status;
    };
    const std::vector<Case> cases = {
        // Amplitude grade 1 with a narrower QRS: a mild lead, too slight.
        {"slight", BeatShape{136, 100, 40, 16, 8, 8}, 100, 130, 0, 1, 0, kStatusNormal},
        // Amplitude grade 2 with a narrower QRS: strong, and not slight.
        {"amplitudeTwo", BeatShape{161, 100, 40, 16, 8, 8}, 100, 130, 0, 1, 0, kStatusVentricular},
        // Busy surroundings leave the lead unsorted when the timing does not
        // look premature (168 + 1 is early, yet neither interval is
        // premature); the second loop's follow-up never excludes in a group
        // of one channel...
        {"busyEarly", BeatShape{205, 100, 40, 24, 8, 8}, 168, 1, 101, 2, 0, kStatusNormal},
        // ... but gives status 4 once the ECG has shown ventricular complexes.
        {"busyEarlyAfterOthers", BeatShape{205, 100, 40, 24, 8, 8}, 168, 1, 101, 2, 1, kStatusVentricular},
    };
    for (const Case& c : cases) {
        Prepare(1);
        SetBeat(1, kCycle, c.shape);
        SetIntervals(c.before, c.after);
        WA().cycles.GroupBeatAmplitude[kCycle] = c.activity;
        WA().beatpass.BeatPassStage = c.stage;
        WA().beatpass.VentricularEctopyCode = c.code;
        ClassifyBeatMorphology(1, kCycle);
        EXPECT_EQ(Status(), c.status) << c.name;
        EXPECT_EQ(WA().lead_complexes.LeadCycleClass[1][kCycle], 0) << c.name;  // one channel: no lead class
    }
}

TEST(ClassifyBeatMorphology, FourChannelLayoutChecksInCombinedLeads) {
    // aVL, aVF, V2, V5: V5 has no complex in this cycle, aVF and V2 deviate
    // alike; the check in combined leads excludes the cycle.  With V4 in
    // place of V5 the same complex is of ventricular kind.
    for (int16_t last : {11, 10}) {
        Prepare(4, {5, 6, 8, last});
        SetBeat(6, kCycle, kDeviant);
        SetBeat(8, kCycle, kDeviant);
        WA().lead_complexes.LeadMainPeak[last][kCycle] = 0;
        WA().lead_complexes.BeatAmplitude[last][kCycle] = 0;
        SetIntervals(100, 130);
        ClassifyBeatMorphology(1, kCycle);
        EXPECT_EQ(Status(), last == 11 ? kStatusExcluded : kStatusVentricular) << last;
    }
}

TEST(ClassifyBeatMorphology, MeanRrOfZeroFormsNoRatio) {
    // Every RR ratio is then infinite: the complex does not look premature
    // and is not early, and the shape alone decides.
    PrepareTwelve({7, 8, 9, 10, 11, 12});
    SetIntervals(100, 130);
    WA().cycles.MeanRrInterval = 0;
    EXPECT_FALSE(GradeBeat(1, kCycle).rhythm_suspect);
    EXPECT_NO_THROW(ClassifyBeatMorphology(1, kCycle));
    EXPECT_EQ(Status(), kStatusVentricular);
}
