// The relabelling rules of the final stage on hand-filled cycle tables:
// premature cycles from the RR tests and from the migration marks, the
// ectopy sequence on tables without delineated leads or P waves (normal
// cycles between premature neighbours, conducted cycles in AV block,
// ventricular cycles of the averaged form, isolated cycles of a ventricular
// run, the censuses and codes, and the classes the extrasystole
// classifications leave), the codes of a record without ectopy; and the
// beat labels of every status.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "analysis/finish/final_stage_steps.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Statuses = std::vector<uint8_t>;

class EctopicRelabelling : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetRhythmLayout(12);
    }
    static Statuses StatusesOf(int16_t g = 1) {
        Statuses s;
        for (int c = 1; c <= WA().cycles.CycleCount[g]; ++c) s.push_back(WA().cycles.CycleStatus[g][c]);
        return s;
    }
    static auto& Codes() { return WA().meas.Measurements.EcgCodes; }
};

// ---------------------------------------------------------------------------
// Premature cycles from the RR tests.

TEST_F(EctopicRelabelling, PrematureCyclesFromTheRrTests) {
    struct Case {
        const char* what;
        uint8_t code;
        int16_t before, after;
        uint8_t expected;
    };
    // Cycle 3 of 5 against both means of 250.
    for (const Case& k : {Case{"code 5", 5, 250, 250, 1}, Case{"code 7", 7, 250, 250, 1},
                          Case{"code 1, early", 1, 170, 250, 1},
                          Case{"code 1 at 0.7 of the mean (just above it)", 1, 175, 250, 0},
                          Case{"code 1, early then long", 1, 210, 290, 1},
                          Case{"code 1, early then not long enough", 1, 210, 282, 0},
                          Case{"code 0", 0, 150, 250, 0}, Case{"code 6", 6, 150, 250, 0}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 250, k.before, k.after, 250, 250}, {0, 0, k.code, 0, 0});
        SetMeanRr(250);
        RelabelPrematureCycles();
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], k.expected) << k.what;
        EXPECT_EQ(WA().final_stage.AtrialEctopyCode, k.expected == 1 ? 2 : 0) << k.what;
    }
}

TEST_F(EctopicRelabelling, PrematureRrTestsAtTheEndsOfAGroup) {
    // The first cycle uses the stretch before it; the last cycle has no
    // following interval for the early-then-long test.
    SetGroupCycles(1, {0, 0, 0, 0}, {160, 250, 250, 210, 290}, {1, 0, 0, 1});
    SetMeanRr(250);
    RelabelPrematureCycles();
    EXPECT_EQ(StatusesOf(), (Statuses{1, 0, 0, 0}));

    // Only normal cycles are relabelled, and an early cycle must be early
    // against both means.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 4, 0, 0}, {250, 150, 180, 250, 250}, {0, 5, 1, 0});
    SetMeanRr(250);
    WA().cycles.MeanRrInterval = 280;  // 180 < 0.7 x 280, but not below 0.7 x 250
    RelabelPrematureCycles();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 4, 0, 0}));
}

TEST_F(EctopicRelabelling, PrematureCyclesFromTheMigrationMarks) {
    struct Case {
        int16_t mark;
        uint8_t code;
        int16_t before, after;
        uint8_t expected;
    };
    for (const Case& k : {Case{2, 1, 200, 250, 1}, Case{1, 1, 200, 250, 0}, Case{2, 0, 200, 250, 0},
                          Case{2, 1, 200, 240, 0},   // ratio exactly 1.2
                          Case{2, 1, 230, 300, 0}}) {  // not early against 0.9 of 250
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 250, k.before, k.after, 250, 250}, {0, 0, k.code, 0, 0});
        SetMeanRr(250);
        WA().migration.MigrationMark[1][3] = k.mark;
        RelabelFromMigrationMarks();
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], k.expected) << k.mark << " " << int(k.code) << " " << k.after;
    }
}

// ---------------------------------------------------------------------------
// The ectopy sequence.

TEST_F(EctopicRelabelling, NormalCycleBetweenPrematureNeighbours) {
    // Cycle 3 comes early between a ventricular cycle and a supraventricular
    // one; cycle 1 and the last cycle are never relabelled.  The ventricular
    // cycles at the mean RR, of a form the vote could not judge, end with
    // the deviating form status 11 of the prematurity checks.
    SetGroupCycles(1, {0, 4, 0, 1, 0, 0, 4, 0}, {250}, {1, 0, 1, 0, 0, 0, 0, 1});
    SetMeanRr(250);
    RunEctopySequence();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 11, 1, 1, 0, 0, 11, 0}));

    // Early by the atrial interval, followed by a late cycle.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 5, 0, 0, 0}, {250, 250, 200, 300, 250, 250}, {0, 0, 0, 8, 0});
    SetMeanRr(250);
    WA().rhythm.AtrialWaveInterval = 250;  // 200 <= 0.8 x 250
    RunEctopySequence();
    EXPECT_EQ(WA().cycles.CycleStatus[1][3], 1);
}

TEST_F(EctopicRelabelling, ConductedCyclesOfCompleteAvBlockBecomeNormal) {
    // Cycle 2 after 250 > 0.8 x 200 is not early against the atrial
    // interval; cycle 4 after 150 is.
    SetGroupCycles(1, {0, 1, 0, 1, 0}, {250, 250, 250, 150, 250, 250});
    SetMeanRr(250);
    WA().rhythm.AtrialWaveInterval = 200;
    WA().final_stage.AtrialEctopyCode = 2;
    Codes()[6] = 6;
    RunEctopySequence();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 0, 1, 0}));
    // The census after the ventricular pass marks it, and the narrow-complex
    // classification leaves its class: one extrasystole.
    EXPECT_EQ(WA().final_stage.AtrialEctopyCode, 2);
    EXPECT_EQ(Codes()[17], 2);
}

TEST_F(EctopicRelabelling, QrsDurationsAndTheirNormalMean) {
    SetGroupCycles(1, {0, 4, 0, 0}, {250});
    SetMeanRr(250);
    for (int c = 1; c <= 4; ++c) WA().selection.CycleQrsDuration[1][c] = static_cast<int16_t>(c == 2 ? 40 : 20 + c);
    RunEctopySequence();
    const FinalStageState& fs = WA().final_stage;
    EXPECT_FLOAT_EQ(fs.CycleQrsSeconds[1][2], 0.16f);
    EXPECT_FLOAT_EQ(fs.CycleQrsSeconds[1][3], 0.092f);
    EXPECT_NEAR(fs.MeanNormalQrsSeconds, (21 + 23 + 24) / 3.0 / 250.0, 1e-7);
}

// Ventricular cycle 3 of five in a record whose normal QRS lasts 0.12 s:
// the polarity vote, with no lead to compare, finds it like the averaged
// cycle.
void WideNormalComplexes(const std::vector<int16_t>& rr) {
    SetGroupCycles(1, {0, 0, 4, 0, 0}, rr);
    SetMeanRr(250);
    WorkArea& wa = WA();
    for (int c = 1; c <= 5; ++c) wa.selection.CycleQrsDuration[1][c] = 30;
    wa.beatpass.VentricularEctopyCode = 1;
}

TEST_F(EctopicRelabelling, VentricularCycleOfTheAveragedFormIsSupraventricularWhenEarly) {
    WideNormalComplexes({250, 250, 200, 300, 250, 250});
    RunEctopySequence();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 1, 0, 0}));
    EXPECT_EQ(WA().final_stage.AtrialEctopyCode, 2);  // the class of one extrasystole
    EXPECT_EQ(WA().beatpass.VentricularEctopyCode, 0);
    // The pause after it (200 + 62 < 300) marks the rhythm irregular.
    EXPECT_EQ(WA().beatresults.RrIrregular, 1);
    EXPECT_EQ(Codes()[9], 3);

    // A short interval after it makes the next cycle early too.
    ResetProcessState();
    SetRhythmLayout(12);
    WideNormalComplexes({250, 250, 200, 180, 250, 250});
    RunEctopySequence();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 1, 1, 0}));

    ResetProcessState();
    SetRhythmLayout(12);
    WideNormalComplexes({250, 250, 200, 270, 250, 250});
    WA().beatpass.GroupMeanRrInterval[1] = 240;
    RunEctopySequence();
    EXPECT_EQ(WA().cycles.CycleStatus[1][3], 1);
}

TEST_F(EctopicRelabelling, VentricularCycleOfTheAveragedFormNotEarlyIsExcludedOrNormal) {
    // Not early against 0.9 of the group mean: excluded, not aberrant.
    WideNormalComplexes({250, 250, 230, 250, 250, 250});
    RunEctopySequence();
    EXPECT_EQ(WA().cycles.CycleStatus[1][3], 3);

    // The first cycle of a group, early: aberrant, then normal, as no
    // interval before it shows it early.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {4, 0, 0, 0, 0}, {200, 250});
    SetMeanRr(250);
    for (int c = 1; c <= 5; ++c) WA().selection.CycleQrsDuration[1][c] = 30;
    WA().beatpass.VentricularEctopyCode = 1;
    RunEctopySequence();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 0, 0, 0}));
}

TEST_F(EctopicRelabelling, VentricularCyclesStayWhenTheNormalQrsIsNarrow) {
    WideNormalComplexes({250, 250, 200, 300, 250, 250});
    for (int c = 1; c <= 5; ++c) WA().selection.CycleQrsDuration[1][c] = 24;  // 0.096 s
    RunEctopySequence();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 4, 0, 0}));
    EXPECT_EQ(WA().beatpass.VentricularEctopyCode, 2);
}

TEST_F(EctopicRelabelling, IsolatedCycleOfAVentricularRunFallsBack) {
    struct Case {
        Statuses in, out;
        uint8_t ventricular;  // the class of the ventricular extrasystoles
    };
    // Three ventricular-kind cycles in a row are a ventricular episode, whose
    // cycles all take the run status and stay in it.
    for (const Case& k : {Case{{0, 4, 6, 4, 0}, {0, 6, 6, 6, 0}, 0}, Case{{0, 5, 6, 0, 0}, {0, 5, 4, 0, 0}, 2},
                          Case{{0, 0, 6, 0, 0}, {0, 0, 4, 0, 0}, 2}, Case{{6, 6, 6, 0, 0}, {6, 6, 6, 0, 0}, 0},
                          Case{{0, 0, 0, 6, 6}, {0, 0, 0, 4, 4}, 5}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        // Cycles 2 and 4 come early (200 after 250 and before 250 or 300),
        // so that the prematurity checks keep a ventricular cycle there.
        SetGroupCycles(1, k.in, {250, 200, 250, 200, 300, 250});
        SetMeanRr(250);
        RunEctopySequence();
        EXPECT_EQ(StatusesOf(), k.out);
        EXPECT_EQ(WA().beatpass.VentricularEctopyCode, k.ventricular);
    }
}

TEST_F(EctopicRelabelling, EpisodeFlagsOfARunGoWithoutARun) {
    WorkArea& wa = WA();
    SetGroupCycles(1, {0, 0, 0, 0}, {250});
    SetMeanRr(250);
    wa.final_stage.EpisodeFlags[5] = 1;
    wa.final_stage.EpisodeFlags[6] = 1;
    wa.final_stage.EpisodeFlags[2] = 1;
    RunEctopySequence();
    EXPECT_EQ(wa.final_stage.EpisodeFlags[5], 0);
    EXPECT_EQ(wa.final_stage.EpisodeFlags[6], 0);
    EXPECT_EQ(Codes()[8], 2);  // the highest remaining flag among 1..6
}

TEST_F(EctopicRelabelling, ExtrasystoleCodesAreResetAndEpisodeClassesCounted) {
    SetGroupCycles(1, {0, 8, 0, 7, 0}, {250});
    SetMeanRr(250);
    for (int k = 21; k <= 25; ++k) Codes()[k] = 3;
    RunEctopySequence();
    for (int k = 21; k <= 25; ++k) EXPECT_EQ(Codes()[k], 1) << "code " << k;
    EXPECT_EQ(Codes()[31], 2);  // the last episode-class cycle (status 7) decides
}

TEST_F(EctopicRelabelling, EpisodeClassFromTheFormOfTheWideAtypicalCycles) {
    struct Case {
        uint8_t form_class;
        int flag;
        int16_t code31;
    };
    for (const Case& k : {Case{3, 0, 3}, Case{1, 0, 1}, Case{4, 6, 1}, Case{4, 11, 1}, Case{4, 2, 4}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 0, 0}, {250});
        SetMeanRr(250);
        WA().selection.CycleDeviationClass = k.form_class;
        WA().final_stage.RhythmFlags[k.flag] = 1;
        RunEctopySequence();
        EXPECT_EQ(Codes()[31], k.code31) << int(k.form_class) << " " << k.flag;
    }
}

TEST_F(EctopicRelabelling, LowRhythmClassYieldsToAnEctopicEpisode) {
    struct Case {
        int episode_flag;
        int16_t code17, cls, expected;
    };
    for (const Case& k : {Case{4, 1, 1, 0}, Case{3, 1, 1, 1}, Case{0, 2, 3, 0}, Case{4, 1, 6, 6}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 0, 0}, {250});
        SetMeanRr(250);
        if (k.episode_flag > 0) WA().final_stage.EpisodeFlags[k.episode_flag] = 1;
        Codes()[17] = k.code17;
        Codes()[6] = k.cls;
        RunEctopySequence();
        EXPECT_EQ(Codes()[6], k.expected) << k.episode_flag << " " << k.code17 << " " << k.cls;
    }
}

// ---------------------------------------------------------------------------
// Codes of a record without ectopy.

TEST_F(EctopicRelabelling, CodesWithoutEctopy) {
    Codes()[25] = 2;
    Codes()[30] = 2;
    Codes()[7] = 3;
    Codes()[20] = 4;
    SetCodesWithoutEctopy();
    EXPECT_EQ(Codes()[21], 2);
    EXPECT_EQ(Codes()[26], 2);
    for (int k : {25, 30, 7, 20}) EXPECT_EQ(Codes()[k], 1) << "code " << k;

    // Not in the block classes, and not with ectopy marks.
    for (int16_t cls : {5, 6, 7, 8, 10, 11, 0}) {
        ResetProcessState();
        SetRhythmLayout(12);
        Codes()[6] = cls;
        Codes()[20] = 4;
        if (cls == 0) WA().final_stage.AberrantEctopyCode = 1;
        SetCodesWithoutEctopy();
        EXPECT_EQ(Codes()[20], 4) << "class " << cls;
    }
    ResetProcessState();
    SetRhythmLayout(12);
    Codes()[6] = 9;
    Codes()[20] = 4;
    SetCodesWithoutEctopy();
    EXPECT_EQ(Codes()[20], 1);
}

// ---------------------------------------------------------------------------
// Beat labels.

TEST_F(EctopicRelabelling, BeatLabelOfEveryStatus) {
    struct Case {
        uint8_t status, label, sub_label;
    };
    const std::vector<Case> cases = {{0, 0, 0}, {1, 3, 0}, {2, 3, 0}, {3, 1, 0}, {4, 2, 0},  {5, 5, 0}, {6, 2, 0},
                                     {7, 9, 2}, {8, 9, 1}, {9, 9, 3}, {10, 2, 0}, {11, 9, 4}, {12, 0, 0}};
    for (const Case& k : cases) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, k.status, 0}, {250}, {0, 1, 0});
        MapCycleLabels();
        // A status-0 or status-12 cycle after a normal one takes the label of
        // its rhythm code (1: label 4).
        const bool by_code = k.status == 0 || k.status == 12;
        EXPECT_EQ(WA().final_stage.BeatLabels[1][2], by_code ? 4 : k.label) << "status " << int(k.status);
        EXPECT_EQ(WA().final_stage.BeatSubLabels[1][2], k.sub_label) << "status " << int(k.status);
    }
}

TEST_F(EctopicRelabelling, RhythmCodeLabelsNeverTheFirstCycleNorAfterASupraventricularOne) {
    WorkArea& wa = WA();
    SetGroupCycles(1, {0, 0, 1, 0, 4, 0, 6, 0, 0, 0, 0}, {250}, {1, 6, 0, 5, 0, 8, 0, 7, 6, 2, 3});
    wa.final_stage.BeatLabels[1][50] = 7;  // a slot past the cycles is cleared
    wa.final_stage.BeatLabels[2][1] = 7;   // a group past the group count is not touched
    MapCycleLabels();
    std::vector<int> labels;
    for (int c = 1; c <= 11; ++c) labels.push_back(wa.final_stage.BeatLabels[1][c]);
    EXPECT_EQ(labels, (std::vector<int>{0, 6, 3, 0, 2, 4, 2, 4, 6, 0, 0}));
    EXPECT_EQ(wa.final_stage.BeatLabels[1][50], 0);
    EXPECT_EQ(wa.final_stage.BeatLabels[2][1], 7);
}

}  // namespace
