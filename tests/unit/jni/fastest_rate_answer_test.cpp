// The urgent claims that rest on the fastest ventricular rate (fibrillation
// over an accessory pathway, a recording unreadable for its rate) read the
// rate of the statement's own rate text, which leaves out every interval
// into or out of an ectopic or excluded beat: one early beat, or a second
// detection inside one wide complex, makes no such claim.  A recording with
// an R wave of 1 mV is never unreadable by its fastest rate, and noise stays
// unreadable or refused.  Pre-excited fibrillation (a wide QRS of no
// bundle-branch block form) is urgent from a fastest rate of 240 per minute
// at any mean rate, and its secondary ST depression is no ischaemia.  A
// fibrillation through a bundle-branch block whose intervals spread in a
// narrow band at a fast mean rate reads its block, not the urgent line of a
// wide-complex tachycardia.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fast_rate_recordings.h"
#include "support/placed_beat_recordings.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FastestRateAnswer : public DefaultTablesTest {};

const std::string kFibrillation = "-Фибрилляция предсердий (тахисистолическая форма)";
const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
const std::string kRbbb = "-Полная блокада правой ножки пучка Гиса";
const std::string kStDepression = "Депрессия сегмента ST";

// The numbers of the "mainParameters" heart rate ("low-mean-high").
std::vector<long> HeartRateValues(const ordered_json& doc) {
    return NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-');
}

void ExpectLevel(const ordered_json& doc, const std::string& level) {
    EXPECT_EQ(doc["commonRec"]["code"], level);
    EXPECT_EQ(doc["decision"]["cito"], level == "7" ? "true" : "false");
}

}  // namespace

// Atrial fibrillation through a complete bundle-branch block at a mean of
// 130-150 per minute, one beat of 0.70 s placed at random RR intervals of
// 0.33-0.60 s and 0.33-0.47 s, each copy cut where the next begins: the
// fibrillation and its block are read, neither urgent nor over a pathway,
// every RR interval of the answer is one the recording holds (none below
// 0.2 s) and so is every heart rate of "mainParameters" (none above 300).
TEST_F(FastestRateAnswer, FibrillationWithBundleBranchBlockClaimsNoPathway) {
    struct Draw {
        bool left;
        uint32_t seed;
        double rr_max_s;
    };
    const Draw draws[] = {{true, 1, 0.60}, {true, 1, 0.47}, {true, 3, 0.60}, {true, 3, 0.47},
                          {true, 4, 0.60}, {true, 4, 0.47}, {false, 3, 0.60}, {false, 5, 0.47}};
    for (const Draw& d : draws) {
        SCOPED_TRACE(std::string(d.left ? "left" : "right") + " block, seed " + std::to_string(d.seed) + ", RR to " +
                     std::to_string(d.rr_max_s));
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(PlacedBeatsEdf(FibrillationWithBlock(d.left, 0.33, d.rr_max_s, d.seed)));
        ExpectLines(ConclusionLines(doc), {kFibrillation, d.left ? kLbbb : kRbbb},
                    {kAccessoryPathway, kUnreadable, kUndetermined});
        ExpectLevel(doc, "5");
        for (long rr : RrNumbers(doc["rrIntervals"].get<std::string>())) EXPECT_GE(rr, 200) << doc["rrIntervals"];
        for (long rate : HeartRateValues(doc)) EXPECT_LE(rate, 300) << doc["mainParameters"]["heartRate"];
    }
}

// Atrial fibrillation through a complete bundle-branch block at a mean of
// 150 and 170 per minute whose RR intervals spread only 15 % about their
// mean (at 170 per minute 0.30-0.41 s, the shortest above 70 % of the
// longest), at 250, 500 and 1000 samples per second: the beats' intervals
// repeat no one or two values and no P wave leads them (in one draw the
// beat pass's extreme rates spread by less than 20 samples and the P waves
// are not scored).  Each draw read
// "-Тахикардический ритм с широкими комплексами QRS", urgent; it reads the
// fibrillation and its block, neither urgent nor over a pathway, with no RR
// interval below 0.2 s and no heart rate above 300.
TEST_F(FastestRateAnswer, FibrillationWithBlockInANarrowRrBandReadsItsBlock) {
    struct Draw {
        bool left;
        uint32_t seed;
        double bpm;
        int sample_rate;
    };
    const Draw draws[] = {{true, 2, 170, 500}, {true, 5, 170, 250}, {false, 7, 170, 500}, {true, 1, 170, 1000},
                          {true, 2, 150, 500}, {true, 6, 170, 500}};
    for (const Draw& d : draws) {
        SCOPED_TRACE(std::string(d.left ? "left" : "right") + " block, seed " + std::to_string(d.seed) + ", " +
                     std::to_string(static_cast<int>(d.bpm)) + " per minute at " + std::to_string(d.sample_rate));
        ResetProcessState();
        SyntheticEcgOptions o = WithFibrillation(d.left ? LeftBundleBranchBlock(d.seed) : RightBundleBranchBlock(d.seed),
                                                 60.0 / d.bpm, 0.15 * 60.0 / d.bpm);
        o.sample_rate = d.sample_rate;
        const ordered_json doc = Answer(o, AllLeads());
        ExpectLines(ConclusionLines(doc), {kFibrillation, d.left ? kLbbb : kRbbb},
                    {kAccessoryPathway, kUnreadable, kUndetermined, "широкими комплексами"});
        ExpectLevel(doc, "5");
        for (long rr : RrNumbers(doc["rrIntervals"].get<std::string>())) EXPECT_GE(rr, 200) << doc["rrIntervals"];
        for (long rate : HeartRateValues(doc)) EXPECT_LE(rate, 300) << doc["mainParameters"]["heartRate"];
    }
}

// Atrial fibrillation through a complete right bundle-branch block at a
// mean of 130 and 150 per minute, its RR intervals spread 25-40 % about
// their mean, at 500 and 1000 samples per second: the P search finds a PQ
// of 0.11-0.15 s and a clear P wave in up to three leads, while the P-wave
// scoring weighs more missing or changed P waves than clear ones.  Each
// draw read "-Синусовый ритм" with supraventricular extrasystoles; it reads
// the fibrillation and its block.
TEST_F(FastestRateAnswer, FibrillationWithRightBlockShowingAPqReadsFibrillation) {
    struct Draw {
        uint32_t seed;
        double bpm;
        double spread;
        int sample_rate;
    };
    const Draw draws[] = {{6, 130, 0.40, 1000}, {10, 150, 0.25, 500}, {12, 150, 0.40, 500}, {2, 150, 0.40, 1000}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + ", " + std::to_string(static_cast<int>(d.bpm)) +
                     " per minute at " + std::to_string(d.sample_rate));
        ResetProcessState();
        SyntheticEcgOptions o =
            WithFibrillation(RightBundleBranchBlock(d.seed), 60.0 / d.bpm, d.spread * 60.0 / d.bpm);
        o.sample_rate = d.sample_rate;
        const ordered_json doc = Answer(o, AllLeads());
        ExpectLines(ConclusionLines(doc), {kFibrillation, kRbbb},
                    {"Синусовый ритм", "Наджелудочковая экстрасистолия", kAccessoryPathway, "широкими комплексами"});
    }
}

// A low-voltage sinus rhythm (no R wave of 1 mV) with one premature beat
// 0.199 s after an R wave: the one interval gives the whole-ECG row a
// fastest rate above 300 per minute, which the rate text leaves out, and the
// recording is read, never asked to be repeated.
TEST_F(FastestRateAnswer, OneEarlyBeatNeverMakesALowVoltageRecordingUnreadable) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const LinesCase c{"low voltage, one early beat", LowVoltageSinusWithOneEarlyBeat(seed), AllLeads(),
                          {"-Синусовый ритм с ЧСС  90", "-Наджелудочковая экстрасистолия"},
                          {kUnreadable, kUndetermined}};
        const ordered_json doc = AnswerWithLines(c);
        const Tpar& m = WA().meas.Measurements;
        EXPECT_GT(m.Values[0][tpar::ecg_field::kHighestRate], 300.0f);
        EXPECT_LT(LargestR(m), 10.0f);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
        EXPECT_NE(doc["commonRec"]["code"], "8");
    }
}

// Gaussian noise of 150 to 400 microvolts on twelve leads, five draws each:
// refused (level 0) or asked to be repeated (statement 124, level 8) with no
// line of a finding.  One draw of 150 microvolts measures neither a QRS
// duration nor a QT, its largest R is 0.13 mV and its fastest rate 283 per
// minute: unreadable for the complex it lacks, whatever its rate.
TEST_F(FastestRateAnswer, NoiseStaysUnreadableOrRefused) {
    for (double uv : {150.0, 250.0, 350.0, 400.0})
        for (uint32_t seed = 11; seed <= 15; ++seed) {
            SCOPED_TRACE(std::to_string(uv) + " uV, seed " + std::to_string(seed));
            ResetProcessState();
            const ordered_json doc = Answer(NoiseOnly(seed, uv), AllLeads());
            const std::string level = doc["commonRec"]["code"];
            EXPECT_TRUE(level == "0" || level == "8") << level << Joined(ConclusionLines(doc));
            if (level == "8") {
                EXPECT_EQ(ConclusionLines(doc), std::vector<std::string>{});
                EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
            }
            EXPECT_EQ(doc["decision"]["cito"], "false");
        }
}

// Pre-excited fibrillation (a QRS stretched 1.9 times with a delta slur, no
// bundle-branch block form) reads the pathway phrase, urgent, at a mean of
// about 170 per minute (shortest RR 0.24 s), at about 210 whose QT is not
// measured, and at 255; its ST depression is not read as ischaemia.
// Fibrillation with a typical right block at 170 and a left one at 110 per
// minute, and a narrow one at about 200, keep their reading at level 5.
TEST_F(FastestRateAnswer, PreexcitedFibrillationIsUrgentAtAnyMeanRate) {
    const LinesCase cases[] = {
        {"pre-excited at 170 per minute", PreexcitedFibrillationAt(170), AllLeads(), {kFibrillation, kAccessoryPathway},
         {kUnreadable, kStDepression, "Синусов"}, "7"},
        {"pre-excited at 210 per minute, QT not measured", PreexcitedFibrillationAt(210), AllLeads(),
         {kFibrillation, kAccessoryPathway}, {kUnreadable, kStDepression, "Синусов"}, "7"},
        {"pre-excited at 255 per minute", PreexcitedFibrillation(), AllLeads(), {kFibrillation, kAccessoryPathway},
         {kUnreadable, kStDepression, "Синусов"}, "7"},
        {"right bundle-branch block at 170 per minute", WithFibrillation(RightBundleBranchBlock(53), 60.0 / 170, 0.09),
         AllLeads(), {kFibrillation, kRbbb}, {kAccessoryPathway, kUnreadable}, "5"},
        {"left bundle-branch block at 110 per minute", WithFibrillation(LeftBundleBranchBlock(54), 60.0 / 110, 0.12),
         AllLeads(), {kFibrillation, kLbbb}, {kAccessoryPathway, kUnreadable}, "5"},
        {"narrow at about 200 per minute", WithFibrillation(PlainRecording(55), 60.0 / 215, 0.07), AllLeads(),
         {kFibrillation}, {kAccessoryPathway, kUnreadable}, "5"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        ExpectLevel(doc, c.level);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
    }
    ResetProcessState();
    Answer(PreexcitedFibrillationAt(210), AllLeads());
    EXPECT_EQ(WA().meas.Measurements.Values[0][tpar::ecg_field::kQt], 0.0f);
}
