// The analysis driver and its stages: the conclusion lines of
// channel 0, the cleared measurement record, and the refusals of the beat
// pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/finish/final_stage.h"
#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;
using Lines = std::vector<std::string>;

namespace {

const std::string kTooFewComplexes = " Мало нормальных комплексов, ЭКГ не подлежит анализу ";

// Each test loads a synthetic recording into the shared work area, runs the whole driver once or
// more, and reads back the abort flag, the channel 0 lines and the measurement record.
class Driver : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // Phrases are loaded after the base set-up; a test that resets the process state itself
        // has to load them again before its next run.
        LoadPhrases();
    }
    static Lines Channel0() { return ConclusionChannel0(); }

    // Leaves junk in everything the driver clears.
    static void SoilResults() {
        // The junk values differ from whatever a cleared record holds, so a leftover shows. 123.25
        // is exact in a float, which lets the tests compare it with plain equality.
        WorkArea& wa = WA();
        wa.meas.Measurements.EcgNumber = 4711;
        wa.meas.Measurements.Values.Fill(123.25f);
        wa.meas.Measurements.LeadCodes.Fill(int16_t{77});
        wa.meas.Measurements.EcgCodes.Fill(int16_t{9});
    }

    // State of the record after a refusal. The number 4711 planted by SoilResults must survive, so
    // this check works only after that call.
    static void ExpectClearedResults() {
        const WorkArea& wa = WA();
        const Tpar& m = wa.meas.Measurements;
        EXPECT_EQ(m.EcgNumber, 4711);
        for (int row = 0; row <= 12; ++row)
            for (int f = 1; f <= 46; ++f) {
                // ASSERT ends this helper at the first wrong cell instead of reporting up to 598
                // of them; it does not end the calling test.
                ASSERT_EQ(m.Values[row][f], 0.0f);
            }
        for (int lead = 1; lead <= 12; ++lead)
            for (int c = 1; c <= 15; ++c) ASSERT_EQ(m.LeadCodes[lead][c], 0);
        for (int c = 1; c <= 34; ++c) {
            // Cleared does not mean zero for these codes: 7, 9, 11 to 14 and 17 to 34 go to 1,
            // while 1 to 6, 8, 10, 15 and 16 go to 0.
            const bool one = c == 7 || c == 9 || (c >= 11 && c <= 14) || c >= 17;
            EXPECT_EQ(m.EcgCodes[c], one ? 1 : 0) << "code " << c;
        }
    }
};

SyntheticEcg Regular(double rate = 75) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = rate;
    return GenerateSyntheticEcg(o);
}

// Beats only in V1 and V2: every other lead is flat.
SyntheticEcg BeatsInTwoLeads() {
    SyntheticEcgOptions o;
    o.lead_i = {};
    o.lead_ii = {};
    // The chest array counts from 0, so indices 2 to 5 are V3 to V6 and the first two keep their
    // beats.
    for (int v = 2; v < 6; ++v) o.chest[static_cast<std::size_t>(v)] = {};
    // Without this the emptied leads would still carry noise and not be flat.
    o.lead_in_noise_uv = 0;
    return GenerateSyntheticEcg(o);
}

}  // namespace

// An accepted ECG's record holds what this ECG's analysis wrote: nothing
// of the junk an earlier one left, the limit columns, the ECG number kept.
TEST_F(Driver, AcceptedEcgLeavesTheTrueMarkAndFreshResults) {
    LoadIntoWorkArea(Regular());
    SoilResults();
    WA().run.AbortFlag = 1;  // a refusal of the signal preparation is cleared
    RunInterpretation();
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(Channel0(), (Lines{"", "1", ""}));
    const Tpar& m = WA().meas.Measurements;
    EXPECT_EQ(m.EcgNumber, 4711);
    for (int row = 0; row <= 12; ++row)
        for (int f = 1; f <= 46; ++f) ASSERT_NE(m.Values[row][f], 123.25f) << "row " << row << " field " << f;
    // Starts at 1 because row 0 holds the values of the whole ECG, not of a lead.
    for (int lead = 1; lead <= 12; ++lead) {
        EXPECT_EQ(m.Values[lead][40], LeadLimitTable1()[lead]);
        // The second limit is stored with its sign reversed, unlike the first.
        EXPECT_EQ(m.Values[lead][41], -LeadLimitTable2()[lead]);
        for (int c = 1; c <= 15; ++c) ASSERT_NE(m.LeadCodes[lead][c], 77) << "lead " << lead << " code " << c;
    }
    EXPECT_GT(m.Values[0][28], 0.0f);  // QRS duration of the ECG
    EXPECT_GT(m.Values[0][29], 0.0f);  // QT of the ECG
    EXPECT_EQ(WA().cycles.CycleCount[1], 12);
}

TEST_F(Driver, TrueMarkFollowsEarlierLinesOfTheChannel) {
    LoadIntoWorkArea(Regular());
    // Written before the run, this text takes the place of the empty first entry seen on a fresh
    // channel; the driver appends its mark and does not wipe the channel.
    ConclWrite(ONEECG, "earlier");
    RunInterpretation();
    EXPECT_EQ(Channel0(), (Lines{"earlier", "1", ""}));
}

TEST_F(Driver, GroupWithTooFewCyclesIsRefusedWithTheBeatPassMessage) {
    LoadIntoWorkArea(BeatsInTwoLeads());
    SoilResults();
    RunInterpretation();
    EXPECT_EQ(WA().run.AbortFlag, 1);
    EXPECT_EQ(WA().cycles.CycleCount[1], 0);
    // The mark "1" is there even for a refused ECG: it comes before the beat pass message, and the
    // refusal adds "2" and its word after it.
    EXPECT_EQ(Channel0(), (Lines{"", "1", kTooFewComplexes, "2", "Отказ", ""}));
    ExpectClearedResults();
}

TEST_F(Driver, RecordWithoutComplexesInItsFirstTenSecondsIsRefusedWithoutMessage) {
    // Two ways to the same refusal in a 20 s record: the first R only at 10.3 s, or no more than
    // two beats starting at 0.5 s.
    for (const auto& [first_r, beats] : {std::pair{10.3, -1}, std::pair{0.5, 2}}) {
        SyntheticEcgOptions o;
        o.first_r_s = first_r;
        o.duration_s = 20;
        o.max_beats = beats;
        // Without the reset, the second case would start with the first one's lines still in
        // channel 0.
        ResetProcessState();
        LoadPhrases();
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        RunInterpretation();
        EXPECT_EQ(WA().run.AbortFlag, 1);
        EXPECT_EQ(Channel0(), (Lines{"", "1", "2", "Отказ", ""}));
    }
}

TEST_F(Driver, LayoutModeFourRefusesWithoutRefusalLines) {
    LoadIntoWorkArea(BeatsInTwoLeads());
    // Set after loading, since the load options carry a layout mode of their own. The beat pass
    // message stays in this mode; only "2" and the refusal word are dropped.
    WA().layout.LeadLayoutMode = kLayoutModeWithoutRefusalText;
    RunInterpretation();
    EXPECT_EQ(WA().run.AbortFlag, 1);
    EXPECT_EQ(Channel0(), (Lines{"", "1", kTooFewComplexes, ""}));
}

TEST_F(Driver, VerificationModeClearsTheDiagnosisCodes) {
    for (const bool verification : {true, false}) {
        WorkAreaLoadOptions lo;
        lo.verification = verification;
        LoadIntoWorkArea(Regular(), lo);
        Ishod& record = WA().patient.CorePatientRecord;
        // The codes go in between loading and the run, so a zero afterwards comes from the driver;
        // the pass without verification shows that it otherwise keeps 21 and 6.
        record.Set16(Ishod::kDiagnosisCode1, 21);
        record.Set16(Ishod::kDiagnosisCode2, 6);
        RunInterpretation();
        EXPECT_EQ(record.Get16(Ishod::kDiagnosisCode1), verification ? 0 : 21);
        EXPECT_EQ(record.Get16(Ishod::kDiagnosisCode2), verification ? 0 : 6);
    }
}

TEST_F(Driver, EveryGroupOfAGroupedLayoutIsDetected) {
    // Mode 0 is checked with 2 groups of 6 channels, mode 2 with 3 groups of 12; each group must
    // find the same 19 cycles.
    for (const auto& [mode, channels, groups] : {std::tuple<uint8_t, int16_t, int>{0, 6, 2}, {2, 12, 3}}) {
        WorkAreaLoadOptions lo;
        lo.layout_mode = mode;
        lo.channels_per_group = channels;
        LoadIntoWorkArea(Regular(120), lo);
        RunInterpretation();
        EXPECT_EQ(WA().run.AbortFlag, 0);
        for (int g = 1; g <= groups; ++g) EXPECT_EQ(WA().cycles.CycleCount[g], 19) << "group " << g;
    }
}
