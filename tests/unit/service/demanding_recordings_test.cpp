// Whole analyses of generated 10-second, 12-lead recordings at 500 samples
// per second, sent as a request would send them (EDF in an item document,
// loaded and analysed by the runner), for four kinds of recording that push
// the stages to their limits: atrial flutter, ventricular bigeminy, tall T
// waves and heavy muscle noise.  Each case holds what the stages give, and
// where the answer departs from the drawn truth the comment names the
// signal-processing step that decides it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "records/tpar.h"
#include "service/analysis_runner.h"
#include "service/processor.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
namespace ef = tpar::ecg_field;
namespace lf = tpar::lead_field;
namespace ec = tpar::ecg_code;
namespace rf = tpar::rhythm_flag;

namespace {

constexpr int kRowII = 2;
constexpr int kRowV4 = 10;

SyntheticEcgOptions At500(double noise_uv = 8.0) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.noise_uv = noise_uv;
    return o;
}

// Flutter waves of `mv` millivolts (half the peak-to-peak swing) in II,
// three quarters of it in V1 and smaller waves in the other drawn leads.
SyntheticEcgOptions Flutter(double rate_per_min, int conduction, double mv, double av_s = 0.24) {
    SyntheticEcgOptions o = At500();
    o.atrial.rhythm = AtrialRhythm::kFlutter;
    o.atrial.flutter_rate_per_min = rate_per_min;
    o.atrial.conduction = {conduction};
    o.atrial.flutter_av_s = av_s;
    o.atrial.flutter_mv = {0.15 * mv, -mv, 0.75 * mv, 0.3 * mv, 0.2 * mv, 0.15 * mv, 0.15 * mv, 0.1 * mv};
    return o;
}

class DemandingRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
    }
    void Analyse(const SyntheticEcgOptions& options) {
        ecg_ = GenerateSyntheticEcg(options);
        const std::string item =
            nlohmann::json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg_)), "07.06.2024 10:15:00", 1)).dump();
        LoadECGDataORVEX(proc_, TByteArray(item.begin(), item.end()), *proc_.CurrentPatient);
        RunAnalysis(proc_);
    }
    static const Tpar& Rec() { return WA().meas.Measurements; }
    static int Cycles() { return WA().cycles.CycleCount[1]; }
    static bool ChannelZeroHas(const std::string& text) {
        for (const auto& line : TConclLogger::GetInstance().Lines(ONEECG))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    ScopedWorkDir dir_;
    TCGMProcessor proc_;
    SyntheticEcg ecg_;
};

// Flutter at 250..320 per minute conducted 2:1 or 4:1, with waves of 0.1
// to 0.2 mV in II, is regular flutter (class 12) with the atrial rate of
// the atrial-wave search.
TEST_F(DemandingRecordings, FlutterIsNamedRegularFlutter) {
    struct Case {
        double rate;
        int conduction;
        double mv;
        int cycles;
    } cases[] = {
        {300, 2, 0.20, 23}, {300, 4, 0.20, 12}, {300, 2, 0.10, 23}, {300, 4, 0.25, 12}, {250, 4, 0.20, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << "/min " << c.conduction << ":1, " << c.mv << " mV");
        Analyse(Flutter(c.rate, c.conduction, c.mv));
        ASSERT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(Cycles(), c.cycles);
        EXPECT_EQ(Rec().EcgCodes[ec::kRhythmClass], rf::kFlutterRegular);
        EXPECT_NEAR(Rec().Values[0][ef::kAtrialRate], c.rate, 0.06 * c.rate);
        EXPECT_NEAR(Rec().Values[0][ef::kHeartRate], c.rate / c.conduction, 1.0);
        EXPECT_LE(Rec().Values[0][ef::kQrs], 0.10f);
    }
}

// Fast flutter with small waves conducted at one ratio.  The atrial-wave
// decision takes flutter-like waves whose typical height stays below 15
// signal units (0.15 mV) for fibrillation once their rate passes 330 per
// minute, and any waves above 360 per minute in an adult: here the waves of
// 0.1 mV at 340 per minute measure 12 to 14 units at 333..349 per minute
// (2:1).  The beats repeat one interval, which no fibrillation does: the
// rhythm is a regular flutter (class 12) with the measured atrial rate.
// At 3:1 the waves march at one step from apex to apex between the blanked
// complexes, and the rate is read at the one they make.
TEST_F(DemandingRecordings, FastFlutterWithSmallWavesAtOneRatioIsRegularFlutter) {
    struct Case {
        int conduction;
        double av_s;
    } cases[] = {{2, 0.16}, {2, 0.20}, {3, 0.20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conduction << ":1, F to R " << c.av_s << " s");
        Analyse(Flutter(340, c.conduction, 0.10, c.av_s));
        ASSERT_EQ(WA().run.AbortFlag, 0);
        const int rate = WA().atrial.AtrialRate, height = WA().atrial.AtrialAmplitudeMax;
        if (c.conduction == 3) {
            EXPECT_NEAR(rate, 340, 0.06 * 340);
        } else {
            EXPECT_TRUE((rate > 330 && height < 15) || rate > 360) << rate << "/min, " << height << " units";
        }
        EXPECT_EQ(Rec().EcgCodes[ec::kRhythmClass], rf::kFlutterRegular);
        EXPECT_EQ(Rec().Values[0][ef::kAtrialRate], static_cast<float>(rate));
    }
}

// Flutter conducted 3:1 is regular flutter wherever the flutter waves stand
// against the QRS.  When one of them takes the place of a P wave before
// every QRS (flutter wave start to R apex 0.16 to 0.20 s here, up to 0.24 s
// at 300 per minute), the P-wave search of the averaged cycle finds that P
// wave in several leads, and the atrial-wave decision, which weighs the
// atrial waves only while those leads' P waves add up to less than a fifth
// of the atrial amplitude sum (in mm against signal units), sets no flutter
// flag.  The atrial waves it measured stand three to a beat, which no P
// wave does, and the rhythm is read as the flutter from their count.
TEST_F(DemandingRecordings, FlutterConductedThreeToOneDependsOnTheWaveBeforeTheQrs) {
    struct Case {
        double rate, av_s;
        bool p_waves_found;  // the wave before the QRS taken for a P wave
    } cases[] = {
        {280, 0.20, true}, {300, 0.24, true}, {320, 0.20, true}, {280, 0.24, false}, {300, 0.28, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << "/min, F to R " << c.av_s << " s");
        Analyse(Flutter(c.rate, 3, 0.20, c.av_s));
        ASSERT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(Rec().EcgCodes[ec::kRhythmClass], rf::kFlutterRegular);
        EXPECT_NEAR(Rec().Values[0][ef::kHeartRate], c.rate / 3, 1.0);
        EXPECT_EQ(Rec().EcgCodes[ec::kConductionRatio], 3);
        if (c.p_waves_found) {
            EXPECT_GE(WA().rhythm.Amerc, 3);
            EXPECT_GE(10.0f * WA().rhythm.AmercPSum, 2.0f * WA().atrial.AtrialAmplitudeSum);
        }
    }
}

// Ventricular bigeminy (sinus beats 0.857 s apart, a ventricular beat 0.45
// to 0.5 s after each, a full compensatory pause): the recording is
// analysed, every beat is counted and the ventricular class is "every second
// cycle ventricular" (code 21 = 4).  No QT is measured: a normal cycle
// counts for the QT only when the cycle after it is normal too or comes
// more than 0.6 s later, and here every normal cycle is followed by a
// ventricular one 0.45 to 0.5 s later.
TEST_F(DemandingRecordings, BigeminyIsAnalysedAndNamed) {
    for (double coupling : {0.45, 0.48, 0.50}) {
        SCOPED_TRACE(testing::Message() << "coupling " << coupling);
        SyntheticEcgOptions o = At500();
        o.beats = WithVentricularBeats(0.857, coupling, 1, 1, 40);
        o.first_r_s = 0.4;
        Analyse(o);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        EXPECT_FALSE(ChannelZeroHas(" Мало нормальных комплексов в отведении "));
        EXPECT_EQ(Cycles(), ecg_.conducted_count());
        EXPECT_EQ(Rec().EcgCodes[ec::kVentricularClass], 4);
        EXPECT_NEAR(Rec().Values[0][ef::kHeartRate], ecg_.known.heart_rate_bpm, 1.0);
        EXPECT_EQ(Rec().Values[0][ef::kQt], 0.0f);
    }
}

// Tall T waves of 1.5 to 1.9 mV in V2..V4 (the QRS normal) are not taken
// for beats: one cycle per beat and no ventricular ectopy.
TEST_F(DemandingRecordings, TallTWavesInV2ToV4AreNotBeats) {
    for (double t_mv : {1.5, 1.7, 1.9}) {
        for (double rate : {60.0, 70.0, 80.0}) {
            SCOPED_TRACE(testing::Message() << "T " << t_mv << " mV at " << rate << "/min");
            SyntheticEcgOptions o = At500();
            o.heart_rate_bpm = rate;
            for (int v : {1, 2, 3}) o.chest[static_cast<std::size_t>(v)].t = t_mv;
            Analyse(o);
            ASSERT_EQ(WA().run.AbortFlag, 0);
            EXPECT_EQ(Cycles(), ecg_.conducted_count());
            EXPECT_NEAR(Rec().Values[0][ef::kHeartRate], rate, 1.0);
            EXPECT_EQ(Rec().EcgCodes[ec::kVentricularClass], 1);
            EXPECT_EQ(Rec().EcgCodes[ec::kVentricularEarly], 1);
        }
    }
}

// Tall T waves in five chest leads or more are beats.  The R-peak detection
// judges a candidate 66 samples (264 ms) after the previous peak as a
// complex near its predecessor: the steepest drop of a T wave of 1.2 mV or
// more (65 units or more over 5 to 10 samples) at an amplitude above the
// previous complex's over 1.4 spares it the too-small and too-wide tests,
// and it is accepted as a complex (above 160 units outright, otherwise for
// lying more than 50 samples after the previous peak).  With such a
// candidate in enough leads (V2..V6) the cycle list opens a cycle for every
// T wave; with V2..V4 alone it opens none.  The beat pass gives these cycles the
// ventricular status, and its removal sweeps take out only excluded beats
// and only in groups of fewer than 6 leads: in one group of 12 leads every
// T wave stays a cycle, the rate doubles and the ectopy codes follow.
TEST_F(DemandingRecordings, TallTWavesInV2ToV6AreBeats) {
    for (double t_mv : {1.2, 1.5, 1.9}) {
        SCOPED_TRACE(testing::Message() << "T " << t_mv << " mV");
        SyntheticEcgOptions o = At500();
        o.heart_rate_bpm = 70;
        for (int v : {1, 2, 3, 4, 5}) o.chest[static_cast<std::size_t>(v)].t = t_mv;
        Analyse(o);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_EQ(Cycles(), 2 * ecg_.conducted_count());
        for (int c = 2; c <= Cycles(); c += 2) EXPECT_EQ(WA().cycles.CycleStatus[1][c], 4) << "cycle " << c;
        EXPECT_EQ(Rec().EcgCodes[ec::kVentricularClass], 4);
    }
    // At 1.1 mV the steepest drop stays below 65 units: one cycle per beat.
    SyntheticEcgOptions o = At500();
    o.heart_rate_bpm = 70;
    for (int v : {1, 2, 3, 4, 5}) o.chest[static_cast<std::size_t>(v)].t = 1.1;
    Analyse(o);
    EXPECT_EQ(Cycles(), ecg_.conducted_count());
    // At 1.17 mV with 20 microvolts of noise the steepest drop of the T wave
    // lies at 64 or 65 units: three T waves become cycles (14 for 11 beats),
    // and the ectopy codes name several ventricular beats, interpolated ones.
    o.noise_uv = 20;
    for (int v : {1, 2, 3, 4, 5}) o.chest[static_cast<std::size_t>(v)].t = 1.17;
    Analyse(o);
    ASSERT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(Cycles(), ecg_.conducted_count() + 3);
    EXPECT_EQ(Rec().EcgCodes[ec::kVentricularClass], 6);
    EXPECT_EQ(Rec().EcgCodes[ec::kVentricularEarly], 4);
}

// A baseline wander of 1.5 mV at 0.5 Hz is refused.  With these noise
// draws the averaged cycle of lead I fails (tolerated: lead I never
// refuses), and then that of II fails with neither R nor S in its summary
// cycle: the lead results refuse the recording as flat in II.  (Other
// draws are refused earlier, for too few normal complexes.)
TEST_F(DemandingRecordings, BaselineWanderIsRefusedAsAFlatLeadII) {
    for (uint32_t seed : {4u, 6u, 7u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SyntheticEcgOptions o = At500();
        o.heart_rate_bpm = 70;
        o.wander_uv = 1500;
        o.wander_hz = 0.5;
        o.seed = seed;
        Analyse(o);
        EXPECT_EQ(WA().run.AbortFlag, 1);
        EXPECT_TRUE(ChannelZeroHas("Трудно разобраться с отв.II"));
        EXPECT_EQ(Rec().LeadCodes[1][tpar::lead_code::kComplexType], tpar::lead_code::kSmallComplex);
        EXPECT_EQ(Rec().LeadCodes[kRowII][tpar::lead_code::kComplexType], 0);
    }
}

// Muscle noise.  Up to about 30 microvolts (RMS) the R waves are measured
// within a few per cent.  From about 35 microvolts the complex restoration
// takes each complex for a disturbed one (the residuals of the smoothing
// scatter by more than 24 signal units over the 15 samples before the
// complex) and leaves it smoothed, and the noise-dependent smoothing of the
// lead follows; the R waves read from such complexes stand 12 to 22 % low,
// and take their height from the unsmoothed input averaged over the cycles:
// within a few per cent again.
TEST_F(DemandingRecordings, MuscleNoiseKeepsTheRWavesPastTheSmoothingLimit) {
    const double r_ii = 12.0, r_v4 = 14.0;  // mm, the drawn waves
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SyntheticEcgOptions quiet = At500(25.0);
        quiet.seed = seed;
        Analyse(quiet);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        EXPECT_NEAR(Rec().Values[kRowII][lf::kR], r_ii, 0.04 * r_ii);
        EXPECT_NEAR(Rec().Values[kRowV4][lf::kR], r_v4, 0.04 * r_v4);

        SyntheticEcgOptions noisy = At500(50.0);
        noisy.seed = seed;
        Analyse(noisy);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(Cycles(), ecg_.conducted_count());
        for (auto [row, drawn] : {std::pair{kRowII, r_ii}, std::pair{kRowV4, r_v4}})
            EXPECT_NEAR(Rec().Values[row][lf::kR], drawn, 0.06 * drawn) << "row " << row;
    }
}

}  // namespace
