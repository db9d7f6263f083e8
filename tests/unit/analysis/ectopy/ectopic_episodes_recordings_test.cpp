// Ventricular and supraventricular episodes in whole synthetic recordings:
// the interpretation of the generated ECG runs to its end, and the episode
// flags, statuses, rates and the episode code are read afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Statuses = std::vector<uint8_t>;

class EctopicEpisodeRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // Thirteen beats at 0.8 s with beats 6..9 replaced.
    static void Interpret(BeatKind kind, const std::vector<double>& rr_s) {
        SyntheticEcgOptions o;
        o.beats.assign(13, BeatPlan{});
        for (int i = 0; i < 4; ++i) o.beats[static_cast<std::size_t>(5 + i)] = {kind, rr_s[static_cast<std::size_t>(i)]};
        o.beats[9] = {BeatKind::kNormal, 1.0};
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        WA().patient.PatientAge = 40;
        RunInterpretation();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_EQ(WA().cycles.CycleCount[1], 13);
    }
    static Statuses StatusesOf() {
        Statuses s;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) s.push_back(WA().cycles.CycleStatus[1][c]);
        return s;
    }
    static bool Flag(int k) { return WA().final_stage.EpisodeFlags[k] != 0; }
};

TEST_F(EctopicEpisodeRecordings, FourVentricularBeatsAt83Samples) {
    // Coupling and intervals of 0.332 s (83 samples; as detected 77, 85, 79,
    // 83): the rate comes from the second-shortest interval, 83.
    Interpret(BeatKind::kPvc, {0.332, 0.332, 0.332, 0.332});
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 0, 0, 0, 6, 6, 6, 6, 0, 0, 0, 0}));
    EXPECT_TRUE(Flag(6));
    for (int k : {1, 4, 5, 7, 8, 9}) EXPECT_FALSE(Flag(k)) << k;
    const Tpar& rec = WA().meas.Measurements;
    EXPECT_EQ(rec.Values[0][35], 181.0f);
    EXPECT_EQ(rec.EcgCodes[8], 6);
}

TEST_F(EctopicEpisodeRecordings, SupraventricularRunAt100To140Samples) {
    // Four early narrow beats, the last three 100, 120 and 140 samples
    // after the one before.
    Interpret(BeatKind::kPac, {0.44, 0.40, 0.48, 0.56});
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(Flag(1));
    const Tpar& rec = WA().meas.Measurements;
    EXPECT_EQ(rec.Values[0][35], 125.0f);
    EXPECT_EQ(rec.Values[1][35], 107.0f);
    EXPECT_EQ(rec.Values[2][35], 150.0f);
    EXPECT_EQ(rec.EcgCodes[8], 1);
}

}  // namespace
