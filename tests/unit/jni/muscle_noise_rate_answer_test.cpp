// The heart rates of a rhythm under skeletal-muscle noise of 0.3 to 0.45 mV
// are those of its beats.  A regular sinus rhythm (75 and 100 per minute)
// and a left bundle-branch block at 75 per minute keep one rate: no sinus
// arrhythmia and no fastest rate read off the noise.  A real sinus
// arrhythmia keeps its rate range, extrasystoles the fast rate of their
// coupling, a fibrillation its range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseRateAnswer : public DefaultTablesTest {};

const std::string kArrhythmia = "Синусовая аритмия";

// The numbers of the "mainParameters" heart rate ("low-mean-high", or one
// rate).
std::vector<long> HeartRateValues(const ordered_json& doc) {
    return NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-');
}

// The rates a conclusion line names after "ЧСС" ("73 -  83 - 172"); none
// where it names no rate.
std::vector<long> LineRates(const std::string& line) {
    const std::size_t from = line.find("ЧСС");
    if (from == std::string::npos) return {};
    const std::size_t to = line.find("уд/мин", from);
    std::vector<long> rates;
    long value = -1;
    for (std::size_t i = from; i < to && i < line.size(); ++i) {
        const char ch = line[i];
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : 10 * value) + (ch - '0');
        } else if (value >= 0) {
            rates.push_back(value);
            value = -1;
        }
    }
    if (value >= 0) rates.push_back(value);
    return rates;
}

}  // namespace

// A strictly regular rhythm under the noise, read as a sinus arrhythmia:
// the onset walk of a complex stops at a noise excursion before it, so
// that the onsets, the fiducial of the RR intervals, move by some tens of
// milliseconds (a spread of 0.12 s and more) while the main peaks keep one
// interval; noise peaks detected between the beats split an interval into
// two short ones (fastest rates of 170 to 290 per minute in the rate text),
// and, set aside only after the rhythm analysis read its rates, still gave
// the whole ECG's row a rate range and a heart rate a tenth too high (a
// sinus tachycardia at 100 per minute).  Each reads the sinus rhythm at its
// drawn rate, one rate.
TEST_F(MuscleNoiseRateAnswer, RegularRhythmReadsNoSinusArrhythmia) {
    struct Case {
        NoisyDraw draw;
        const char* line;  // the rhythm line
        const char* rate;  // the heart rate of "mainParameters"
    };
    const Case cases[] = {
        {{"sinus 75, 300 uV, one noise peak set aside", SinusAt(7, 75), 300, 0.5, 5}, "-Синусовый ритм с ЧСС  75 уд/мин.",
         "75"},
        {{"sinus 75, 350 uV, onsets moved", SinusAt(7, 75), 350, 0.5, 18}, "-Синусовый ритм с ЧСС  75 уд/мин.", "75"},
        {{"sinus 75, 400 uV, a noise peak kept as a beat", SinusAt(7, 75), 400, 0.5, 24},
         "-Синусовый ритм с ЧСС  75 уд/мин.", "75"},
        {{"sinus 75, 450 uV, chest as limbs, four noise peaks", SinusAt(7, 75), 450, 1.0, 22},
         "-Синусовый ритм с ЧСС  75 уд/мин.", "75"},
        {{"sinus 75, 450 uV, noise 20", SinusAt(27, 75), 450, 0.5, 20}, "-Синусовый ритм с ЧСС  75 уд/мин.", "75"},
        {{"sinus 100, 450 uV, chest as limbs, noise 15", SinusAt(7, 100), 450, 1.0, 15},
         "-Синусовый ритм с ЧСС 100 уд/мин.", "100"},
        {{"sinus 100, 400 uV, chest as limbs, noise 2", SinusAt(27, 100), 400, 1.0, 2},
         "-Синусовый ритм с ЧСС 100 уд/мин.", "100"},
        {{"sinus 100, 350 uV, chest as limbs, noise 21", SinusAt(7, 100), 350, 1.0, 21},
         "-Синусовый ритм с ЧСС 100 уд/мин.", "100"},
        {{"LBBB 75, 450 uV, noise 23", Lbbb75(7), 450, 0.5, 23}, "-Синусовый ритм с ЧСС  75 уд/мин.", "75"},
        {{"LBBB 75, 400 uV, chest as limbs, noise 20", Lbbb75(27), 400, 1.0, 20}, "-Синусовый ритм с ЧСС  75 уд/мин.",
         "75"},
        {{"LBBB 75, 450 uV, noise 6", Lbbb75(27), 450, 0.5, 6}, "-Синусовый ритм с ЧСС  75 уд/мин.", "75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {c.line}, {kArrhythmia, "Синусовая тахикардия"});
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], c.rate);
        const Tpar& m = WA().meas.Measurements;
        EXPECT_EQ(m.Values[0][tpar::ecg_field::kLowestRate], m.Values[0][tpar::ecg_field::kHighestRate]);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A regular rhythm at 75 per minute under the noise whose rate text or
// rhythm line showed a fastest rate of 165 to 290 per minute, taken from a
// noise peak detected between two beats: no rate of the answer or of the
// whole ECG's row is above 100 per minute.  (The lines the noise leaves
// otherwise are not read here.)
TEST_F(MuscleNoiseRateAnswer, NoisePeakGivesNoFastestRate) {
    const NoisyDraw cases[] = {{"sinus 75, 400 uV, chest as limbs, noise 3", SinusAt(7, 75), 400, 1.0, 3},
                               {"sinus 75, 400 uV, chest as limbs, noise 2", SinusAt(7, 75), 400, 1.0, 2},
                               {"sinus 75, 450 uV, noise 26", SinusAt(7, 75), 450, 0.5, 26},
                               {"sinus 75, 450 uV, chest as limbs, noise 7", SinusAt(7, 75), 450, 1.0, 7},
                               {"sinus 75, 450 uV, noise 15", SinusAt(7, 75), 450, 0.5, 15},
                               {"LBBB 75, 450 uV, noise 9", Lbbb75(27), 450, 0.5, 9},
                               {"LBBB 75, 450 uV, noise 1", Lbbb75(27), 450, 0.5, 1},
                               {"LBBB 75, 400 uV, noise 6", Lbbb75(7), 400, 0.5, 6}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        for (long rate : HeartRateValues(doc)) EXPECT_LE(rate, 100) << doc["mainParameters"]["heartRate"];
        for (const std::string& line : ConclusionLines(doc))
            for (long rate : LineRates(line)) EXPECT_LE(rate, 100) << line;
        const Tpar& m = WA().meas.Measurements;
        for (int row = 0; row <= 1; ++row) EXPECT_LE(m.Values[row][tpar::ecg_field::kHighestRate], 100.0f) << row;
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A real sinus arrhythmia under the same noise (RR 0.85..1.00, 0.72..0.88
// and 0.92..1.06 s) keeps its reading and its rate range: its beats repeat
// no one interval on any lead's peaks.
TEST_F(MuscleNoiseRateAnswer, SinusArrhythmiaUnderNoiseIsRead) {
    const std::vector<double> rr_85_100 = {0.86, 0.90, 0.94, 0.98, 1.00, 0.96, 0.92, 0.88, 0.85};
    const std::vector<double> rr_72_88 = {0.72, 0.76, 0.80, 0.84, 0.88, 0.84, 0.80, 0.76};
    const std::vector<double> rr_92_106 = {0.94, 0.98, 1.02, 1.06, 1.02, 0.98, 0.94, 0.92};
    const NoisyDraw cases[] = {{"RR 0.85..1.00 s, 300 uV, noise 1", WithRr(45, rr_85_100), 300, 0.5, 1},
                               {"RR 0.85..1.00 s, 300 uV, noise 4", WithRr(45, rr_85_100), 300, 0.5, 4},
                               {"RR 0.85..1.00 s, 350 uV, noise 3", WithRr(45, rr_85_100), 350, 0.5, 3},
                               {"RR 0.72..0.88 s, 300 uV, noise 3", WithRr(46, rr_72_88), 300, 0.5, 3},
                               {"RR 0.72..0.88 s, 450 uV, noise 1", WithRr(46, rr_72_88), 450, 0.5, 1},
                               {"RR 0.92..1.06 s, 300 uV, noise 1", WithRr(49, rr_92_106), 300, 0.5, 1},
                               {"RR 0.92..1.06 s, 400 uV, noise 4", WithRr(49, rr_92_106), 400, 0.5, 4}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        ExpectLines(ConclusionLines(doc), {"-Синусовая аритмия с ЧСС "}, {"-Синусовый ритм", "Фибрилляция"});
        const std::vector<long> rates = HeartRateValues(doc);
        ASSERT_EQ(rates.size(), 3u) << doc["mainParameters"]["heartRate"];
        EXPECT_LT(rates.front(), rates.back());
        EXPECT_GE(RrVariation(WA().meas.Measurements), 0.12f);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// Extrasystoles under the same noise keep the fast rate that two beats make:
// atrial ones 0.45 and 0.5 s after a sinus beat (133 and 120 per minute) in
// the whole ECG's row, interpolated ventricular ones 0.4 s (150 per minute)
// in the row and, where the beat reads as supraventricular, in the rate
// text.  The interpolated beat stands between two sinus beats that keep
// their step, as a noise peak does, but its complex is larger than theirs.
TEST_F(MuscleNoiseRateAnswer, ExtrasystolesUnderNoiseKeepTheirFastRate) {
    struct Case {
        NoisyDraw draw;
        float fastest;  // the lowest highest rate of the whole ECG's row
        bool in_text;   // the rate text holds it too
    };
    const Case cases[] = {
        {{"atrial at 0.5 s, 300 uV, noise 1", AtrialExtrasystoles(41, 0.5), 300, 0.5, 1}, 115, false},
        {{"atrial at 0.5 s, 400 uV, noise 3", AtrialExtrasystoles(41, 0.5), 400, 0.5, 3}, 115, false},
        {{"atrial at 0.45 s, 300 uV, noise 3", AtrialExtrasystoles(42, 0.45), 300, 0.5, 3}, 125, false},
        {{"interpolated ventricular, 300 uV, noise 1", InterpolatedVentricularExtrasystoles(43), 300, 0.5, 1}, 140,
         false},
        {{"interpolated ventricular, 350 uV, noise 1", InterpolatedVentricularExtrasystoles(43), 350, 0.5, 1}, 140,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм", "экстрасистолия"}, {"Фибрилляция"});
        EXPECT_GE(WA().meas.Measurements.Values[0][tpar::ecg_field::kHighestRate], c.fastest);
        if (c.in_text) {
            EXPECT_GE(HeartRateValues(doc).back(), static_cast<long>(c.fastest)) << doc["mainParameters"]["heartRate"];
        }
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// Atrial fibrillation at about 90 per minute under the same noise stays a
// fibrillation with its rate range.
TEST_F(MuscleNoiseRateAnswer, FibrillationUnderNoiseKeepsItsRange) {
    const NoisyDraw cases[] = {
        {"300 uV, noise 1", WithFibrillation(SinusAt(7, 90), 0.65, 0.25), 300, 0.5, 1},
        {"350 uV, chest as limbs, noise 9", WithFibrillation(SinusAt(7, 90), 0.65, 0.25), 350, 1.0, 9},
        {"400 uV, noise 3", WithFibrillation(SinusAt(27, 90), 0.65, 0.25), 400, 0.5, 3},
        {"450 uV, chest as limbs, noise 17", WithFibrillation(SinusAt(27, 90), 0.65, 0.25), 450, 1.0, 17}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        ExpectLines(ConclusionLines(doc), {"-Фибрилляция предсердий"}, {"Синусов"});
        const std::vector<long> rates = HeartRateValues(doc);
        ASSERT_EQ(rates.size(), 3u) << doc["mainParameters"]["heartRate"];
        EXPECT_LT(rates.front(), rates.back());
    }
}

// A left bundle-branch block at 75 per minute under the noise whose wide
// complexes are set aside in some beats (every second or third beat): the
// beats set aside keep their place among the rhythm's, so that no chain
// steps over them at twice the interval; the rhythm reads 75 per minute,
// no bradycardia.
TEST_F(MuscleNoiseRateAnswer, BeatsSetAsideKeepTheRhythmsInterval) {
    const NoisyDraw cases[] = {{"300 uV, noise 12", Lbbb75(7), 300, 0.5, 12},
                               {"350 uV, noise 17", Lbbb75(7), 350, 0.5, 17},
                               {"350 uV, noise 28", Lbbb75(7), 350, 0.5, 28},
                               {"350 uV, chest as limbs, noise 22", Lbbb75(7), 350, 1.0, 22},
                               {"400 uV, chest as limbs, noise 25", Lbbb75(7), 400, 1.0, 25}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм с ЧСС  7"}, {"брадикардия", kArrhythmia});
        for (long rate : HeartRateValues(doc)) {
            EXPECT_GE(rate, 70) << doc["mainParameters"]["heartRate"];
            EXPECT_LE(rate, 80) << doc["mainParameters"]["heartRate"];
        }
    }
}

// A regular rhythm at 100 per minute under the noise in which one complex
// was detected twice, the second detection's main peak at or before the
// first's in every lead: the lead's peak series ended there, no lead showed
// the chain of the beats among the extra detections, and the noise peaks
// between the beats gave "-Синусовая аритмия с ЧСС  97 - 110 - 238" and a
// sinus tachycardia.  The twice-detected complex stands off the chain: one
// rate, the sinus rhythm.
TEST_F(MuscleNoiseRateAnswer, AComplexDetectedTwiceLeavesTheChainOfBeats) {
    const NoisyDraw draw{"sinus 100, 400 uV, chest as limbs, noise 10", SinusAt(7, 100), 400, 1.0, 10};
    const ordered_json doc = AnswerUnderNoise(draw);
    const std::vector<std::string> lines = ConclusionLines(doc);
    ExpectLines(lines, {"-Синусовый ритм с ЧСС 100 уд/мин."}, {"аритмия", "тахикардия", "Фибрилляция"});
    const std::vector<long> rates = HeartRateValues(doc);
    ASSERT_EQ(rates.size(), 1u) << doc["mainParameters"]["heartRate"];
    EXPECT_EQ(rates.front(), 100);
    EXPECT_TRUE(MuscleNoiseOverComplexes());
}

// Light muscle noise (0.05 to 0.1 mV per limb electrode) moves the QRS
// onsets a sample or two, and the onset of a fast wide complex moves from
// one lead's to another's: the first and last onsets of the run, which the
// mean RR comes down to, moved the rate of a ventricular tachycardia by one
// or two per minute, and the extremes of a sinus rhythm's intervals around
// an extrasystole gave it a rate range ("74 - 75 - 76").  The intervals are
// read on the beats' main peaks: the noisy draw answers the lines of the
// same draw without noise.
TEST_F(MuscleNoiseRateAnswer, LightNoiseKeepsTheRateOfTheLine) {
    SyntheticEcgOptions extrasystole = SinusAt(11, 75);
    for (int k = 1; k <= 13; ++k)
        extrasystole.beats.push_back(
            BeatPlan{k == 6 ? BeatKind::kPvc : BeatKind::kNormal, k == 6 ? 0.5 : k == 7 ? 1.1 : 0.8});
    extrasystole.sample_rate = 500;
    const NoisyDraw cases[] = {
        {"VT 160 at 250/s, 0.05 mV, noise 1 (161)", VentricularTachycardiaWithoutPWaves(160, 250, 7), LeadIUv(0.05), 0.6, 1},
        {"VT 160 at 500/s, 0.05 mV, noise 1 (159)", VentricularTachycardiaWithoutPWaves(160, 500, 7), LeadIUv(0.05), 0.6, 1},
        {"VT 140 at 250/s, 0.1 mV, noise 1 (141)", VentricularTachycardiaWithoutPWaves(140, 250, 7), LeadIUv(0.1), 0.6, 1},
        {"left bundle form VT 200 at 250/s, 0.05 mV, noise 3 (201)", LeftBundleFormVentricularTachycardia(200, 85, 250),
         LeadIUv(0.05), 0.6, 3},
        {"sinus 75 with an extrasystole at 500/s, 0.05 mV, noise 8 (74 - 75 - 76)", extrasystole, LeadIUv(0.05), 0.6, 8},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAnswerOfTheCleanDraw(c);
    }
}

// A left bundle-branch block at 125 per minute: the leads of its wide
// complex begin it at two distances from their main peaks, and the
// consensus onset of a beat fell now in the early set, now in the late one,
// so that the clean draw read 124 or 126 per minute off its first and last
// onsets while light noise (0.05 to 0.1 mV), whose intervals are read on
// the main peaks, read 125.  The beats repeat one interval on their peaks:
// the clean draw reads its drawn rate, and the noisy one its lines.
TEST_F(MuscleNoiseRateAnswer, BundleBranchBlockReadsItsRateOnThePeaks) {
    auto lbbb125 = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(seed);
        o.heart_rate_bpm = 125;
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"250/s, 0.05 mV, noise 4 (clean 124)", lbbb125(44, 250), LeadIUv(0.05), 0.6, 4},
        {"500/s, 0.1 mV, noise 5 (clean 124)", lbbb125(5, 500), LeadIUv(0.1), 0.6, 5},
        {"1000/s, 0.05 mV, noise 2 (clean 124)", lbbb125(7, 1000), LeadIUv(0.05), 0.6, 2},
        {"1000/s, 0.1 mV, noise 8 (clean 126)", lbbb125(21, 1000), LeadIUv(0.1), 0.6, 8},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        NoisyDraw clean = c;
        clean.uv = 0;
        const ordered_json doc = AnswerUnderNoise(clean);
        ExpectLines(ConclusionLines(doc),
                    {"-Синусовый ритм с ЧСС 125 уд/мин.", "-Полная блокада левой ножки пучка Гиса"}, {kArrhythmia});
        EXPECT_EQ(HeartRateValues(doc), std::vector<long>{125}) << doc["mainParameters"]["heartRate"];
        ExpectAnswerOfTheCleanDraw(c);
    }
}

// Atrial flutter at 300 per minute conducted 2:1, 3:1 and 4:1 (with a right
// bundle-branch block) under light muscle noise of 0.05 to 0.1 mV keeps the
// atrial rate it reads without the noise, 300 per minute.  The rate was that
// of one wave's peak interval, the typical one: the noise moves each flutter
// wave's peak by a sample or more, and the line read 294, 306 or 312 per
// minute, a sample or two off the 50-sample period at 250 per second.
TEST_F(MuscleNoiseRateAnswer, FlutterUnderLightNoiseKeepsItsAtrialRate) {
    auto at = [](SyntheticEcgOptions o, int rate) {
        o.sample_rate = rate;
        return o;
    };
    struct FlutterDraw {
        NoisyDraw draw;
        const char* line;
    };
    const FlutterDraw cases[] = {
        {{"2:1, 250/s, 0.05 mV, noise 1", at(WithFlutter(PlainRecording(11), 2), 250), LeadIUv(0.05), 0.6, 1},
         "-Трепетание предсердий (правильная форма) с проведением 2:1 (ЧПС 300 уд/мин. ) с ЧСС 150 уд/мин."},
        {{"2:1, 500/s, 0.05 mV, noise 3", at(WithFlutter(PlainRecording(11), 2), 500), LeadIUv(0.05), 0.6, 3},
         "-Трепетание предсердий (правильная форма) с проведением 2:1 (ЧПС 300 уд/мин. ) с ЧСС 150 уд/мин."},
        {{"3:1, 250/s, 0.1 mV, noise 3", at(WithFlutter(PlainRecording(11), 3), 250), LeadIUv(0.1), 0.6, 3},
         "-Трепетание предсердий (правильная форма) с проведением 3:1 (ЧПС 300 уд/мин. ) с ЧСС 100 уд/мин."},
        {{"4:1 with RBBB, 250/s, 0.05 mV, noise 3", at(WithFlutter(RightBundleBranchBlock(11), 4), 250),
          LeadIUv(0.05), 0.6, 3},
         "-Трепетание предсердий (правильная форма) с проведением 4:1 (ЧПС 300 уд/мин. ) с ЧСС  75 уд/мин."}};
    for (const FlutterDraw& c : cases) {
        SCOPED_TRACE(c.draw.name);
        ExpectLines(ConclusionLines(AnswerUnderNoise(c.draw)), {c.line}, {});
    }
}

namespace {

// A sinus rhythm at `bpm` per minute drawn at `sample_rate` per second.
SyntheticEcgOptions SinusDrawnAt(uint32_t seed, double bpm, int sample_rate) {
    SyntheticEcgOptions o = SinusAt(seed, bpm);
    o.sample_rate = sample_rate;
    return o;
}

}  // namespace

// A regular sinus rhythm under noise of 0.4 and 0.45 mV per limb electrode
// (566 and 636 microvolts in lead I), whose P waves the noise hides: the
// noise peaks detected between the beats split their intervals unevenly, no
// lead's main peaks repeat one interval, and the heart rate was the mean of
// all detections, "59-100-227", "60-123-246", 136 and "72-116-192" per
// minute (a sinus tachycardia beside the rhythm line in the last).  The
// beats of the repeating complex joined over the noise peaks between them
// keep the rhythm's interval, within a fifth in two of three stretches: the
// heart rate is theirs, one rate, and no tachycardia or arrhythmia is read.
TEST_F(MuscleNoiseRateAnswer, HeavyNoiseGivesTheBeatsRate) {
    struct Case {
        NoisyDraw draw;
        long rate;  // the drawn rate, per minute
    };
    const Case cases[] = {
        {{"sinus 60, 250/s, 0.4 mV, noise 262", SinusDrawnAt(202, 60, 250), LeadIUv(0.4), 0.6, 262}, 60},
        {{"sinus 60, 250/s, 0.45 mV, noise 261", SinusDrawnAt(201, 60, 250), LeadIUv(0.45), 0.6, 261}, 60},
        {{"sinus 90, 250/s, 0.4 mV, noise 292", SinusDrawnAt(202, 90, 250), LeadIUv(0.4), 0.6, 292}, 90},
        {{"sinus 75, 500/s, 0.45 mV, noise 277", SinusDrawnAt(202, 75, 500), LeadIUv(0.45), 0.6, 277}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<long> rates = HeartRateValues(doc);
        ASSERT_EQ(rates.size(), 1u) << doc["mainParameters"]["heartRate"];
        EXPECT_NEAR(rates[0], c.rate, 0.05 * c.rate) << doc["mainParameters"]["heartRate"];
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {kArrhythmia, "Синусовая тахикардия"});
        for (const std::string& line : lines)
            for (long rate : LineRates(line)) EXPECT_NEAR(rate, c.rate, 0.05 * c.rate) << line;
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}
