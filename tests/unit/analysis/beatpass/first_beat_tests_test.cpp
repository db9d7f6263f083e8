// First-beat tests of a group on hand-filled beat tables: which first beats
// are excluded or dropped, the single-precision ratios at their limits, the
// refusal for a small reference beat, and the lower bound of the drop loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
using Lines = std::vector<std::string>;

namespace {

const std::string kTooFewComplexes = " Мало нормальных комплексов, ЭКГ не подлежит анализу ";

struct FirstBeat {
    const char* name;
    int16_t channels;
    int16_t mean, rr1, rr2;  // group mean RR and the first two intervals
    int32_t leading_peak;    // main peak of beat 1 in the leading lead (slot 1)
    int others;              // further leads (slots 2..) with an odd first complex
    int32_t other_peak;
    int16_t other_width;     // their width (every other complex: 24)
    int status;              // status of beat 1 afterwards
    int count;               // beats afterwards (8 before)
};

class FirstBeatTests : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }

    // A group of the channels (lead k in slot k, ranked in slot order) with
    // `beats` complexes 100 samples apart (main peak 100 x c, width 24,
    // amplitude 100 unless given), regular intervals of `mean`.
    static void Group(int16_t channels, int16_t beats, int16_t mean, int16_t leading_amplitude = 100) {
        ResetBeatTables(channels);
        WorkArea& wa = WA();
        for (int16_t k = 1; k <= channels; ++k) {
            BeatShape shape;
            if (k == 1) shape.amplitude = leading_amplitude;
            for (int16_t c = 1; c <= beats; ++c) SetBeat(k, c, shape);
            wa.ranking.LeadOrderByHS0[1][k] = static_cast<uint8_t>(k);
        }
        SetRegularRhythm(1, beats, mean);
    }

    static void Run(const FirstBeat& k) {
        Group(k.channels, 8, k.mean);
        WorkArea& wa = WA();
        wa.beatpass.CycleRrIntervals[1][1] = k.rr1;
        wa.beatpass.CycleRrIntervals[1][2] = k.rr2;
        wa.lead_complexes.LeadMainPeak[1][1] = k.leading_peak;
        for (int j = 2; j <= 1 + k.others; ++j) {
            wa.lead_complexes.LeadMainPeak[j][1] = k.other_peak;
            wa.lead_complexes.BeatWidth[j][1] = k.other_width;
        }
        if (k.channels == 1) wa.lead_complexes.BeatWidth[1][1] = k.other_width;
        TestFirstBeats(1);
    }
};

}  // namespace

TEST_F(FirstBeatTests, ExclusionAndDropOfTheFirstBeat) {
    const FirstBeat cases[] = {
        // Two leads cut by the start, ratio A about 0.7: dropped below 130.
        {"two early leads, interval 120: dropped", 6, 172, 120, 172, 150, 2, 30, 24, 0, 7},
        {"two early leads, interval 130: excluded, kept", 6, 172, 130, 172, 150, 2, 30, 24, 3, 8},
        // One suspicious lead suffices in a single-lead group only.
        {"one lead, wide early complex", 1, 172, 140, 172, 100, 0, 0, 31, 3, 8},
        {"six leads, one wide early complex", 6, 172, 140, 172, 150, 1, 100, 31, 0, 8},
        {"six leads, two wide early complexes", 6, 172, 140, 172, 150, 2, 100, 31, 3, 8},
        {"six leads, two early complexes 1.25 x the reference", 6, 172, 140, 172, 150, 2, 100, 30, 0, 8},
        {"six leads, two very wide complexes before 112", 6, 172, 140, 172, 150, 2, 110, 39, 3, 8},
        {"six leads, two complexes of 38 before 112", 6, 172, 140, 172, 150, 2, 110, 38, 0, 8},
        // A leading main peak before sample 21 excludes the beat by itself.
        {"leading peak at 20", 6, 172, 200, 172, 20, 0, 0, 24, 3, 8},
        {"leading peak at 21", 6, 172, 200, 172, 21, 0, 0, 24, 0, 8},
        // Ratios in single precision against the extended constants.
        {"88 / 100 = 0.8799999952 starts the lead count", 6, 100, 88, 100, 150, 2, 30, 24, 3, 8},
        {"89 / 100 does not", 6, 100, 89, 100, 150, 2, 30, 24, 0, 8},
        {"85 / 100 = 0.8500000238 is not below 0.85: kept", 6, 100, 85, 100, 150, 2, 30, 24, 3, 8},
        {"84 / 100: dropped", 6, 100, 84, 100, 150, 2, 30, 24, 0, 7},
        {"106 / 100 = 1.0599999428 with a peak before 31", 6, 100, 106, 0, 25, 0, 0, 24, 3, 8},
        {"107 / 100 with a peak before 31", 6, 100, 107, 0, 25, 0, 0, 24, 0, 8},
        // Without a second interval ratio B is 1.0.
        {"no second interval: only ratio A counts", 6, 100, 100, 0, 150, 2, 30, 24, 0, 8},
        {"second interval 150: ratio B counts", 6, 100, 100, 150, 150, 2, 30, 24, 3, 8},
        // A group mean of 0 leaves ratio A infinite, below no limit (1.0
        // in its place would exclude the beat by the peak before 31).
        {"group mean 0", 6, 0, 100, 0, 25, 0, 0, 24, 0, 8},
    };
    for (const FirstBeat& k : cases) {
        ResetProcessState();
        LoadPhrases();
        Run(k);
        const WorkArea& wa = WA();
        EXPECT_EQ(wa.run.AbortFlag, 0) << k.name;
        EXPECT_EQ(wa.cycles.CycleStatus[1][1], k.status) << k.name;
        EXPECT_EQ(wa.cycles.CycleCount[1], k.count) << k.name;
    }
}

TEST_F(FirstBeatTests, DroppedBeatLeavesTheNewFirstStretchFromTheLeadingPeak) {
    Run({"", 6, 172, 120, 172, 150, 2, 30, 24, 0, 7});
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.cycles.CycleCount[1], 7);
    EXPECT_EQ(wa.lead_complexes.LeadMainPeak[1][1], 200);  // the old second beat
    EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][0], 200 - 20);
    EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][1], 172);
}

TEST_F(FirstBeatTests, SmallReferenceBeatOfTheLeadingLeadRefuses) {
    for (const auto& [amplitude, refused] : {std::pair<int16_t, bool>{17, true}, {18, false}}) {
        ResetProcessState();
        LoadPhrases();
        Group(6, 8, 100, amplitude);
        TestFirstBeats(1);
        EXPECT_EQ(WA().refs.RefBeatAmplitude[1], amplitude);
        EXPECT_EQ(WA().run.AbortFlag, refused ? 1 : 0) << amplitude;
        EXPECT_EQ(ConclusionChannel0(), (refused ? Lines{kTooFewComplexes, ""} : Lines{})) << amplitude;
        EXPECT_EQ(WA().cycles.CycleStatus[1][1], 0);
    }
}

TEST_F(FirstBeatTests, DropThatWouldLeaveTwoBeatsRefusesInstead) {
    for (const auto& [beats, refused] : {std::pair<int16_t, bool>{3, true}, {4, false}}) {
        ResetProcessState();
        LoadPhrases();
        Group(6, beats, 172);
        WorkArea& wa = WA();
        wa.beatpass.CycleRrIntervals[1][1] = 120;
        for (int lead = 2; lead <= 3; ++lead) wa.lead_complexes.LeadMainPeak[lead][1] = 30;
        TestFirstBeats(1);
        EXPECT_EQ(wa.run.AbortFlag, refused ? 1 : 0) << beats;
        EXPECT_EQ(wa.cycles.CycleCount[1], refused ? beats : beats - 1) << beats;
        EXPECT_EQ(ConclusionChannel0(), (refused ? Lines{kTooFewComplexes, ""} : Lines{})) << beats;
    }
}
