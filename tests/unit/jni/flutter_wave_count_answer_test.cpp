// Flutter conducted 2:1, 3:1 or at a varying ratio reads as the flutter: the
// wave that stands before every QRS where a P wave would is no sinus P
// wave, and nothing is read off the flutter waves (no P-wave enlargement,
// AV block, QT, ST elevation, Q-wave scar or early repolarisation).  Sinus
// rhythms at the rates such a flutter conducts keep their reading.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/flutter_recordings.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kRegular3To1 = "-Трепетание предсердий (правильная форма) с проведением 3:1";
const std::string kIrregular = "-Трепетание предсердий (неправильная форма)";
const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS";

// What a reading of flutter waves taken for P waves, PQ, QT and ST names.
const std::vector<std::string> kFalseFindings = {"Ритм не определён",
    "Синусов", "АВ-блокада", "увеличения", "QT", "Рубцовые", "реполяризации", "повреждение", "подъём",
    "Предсердная тахикардия", "экстрасистолия", "Фибрилляция", kWide};

// Flutter waves of 0.25 mV in II and V1, 0.20-0.25 mV in V2 and V3, and
// small ones of 0.10 mV in II; millivolts of I, II, V1..V6.
const std::array<double, 8> kLargeFlutterWaves{0.05, -0.25, 0.25, 0.25, 0.20, 0.10, -0.10, -0.10};
const std::array<double, 8> kSmallFlutterWaves{0.02, -0.10, 0.08, 0.04, 0.03, 0.02, 0.02, 0.01};

class FlutterWaveCountAnswers : public DefaultTablesTest {};

// The atrial rate after `line` (the flutter line up to "ЧПС ") stands within
// a tenth of `rate` wherever the answer prints that line.
void ExpectAtrialRateNear(const ordered_json& doc, const std::string& line, double rate) {
    for (const std::string& text : ConclusionLines(doc)) {
        const std::size_t at = text.find(line);
        if (at == std::string::npos) continue;
        EXPECT_NEAR(std::stod(text.substr(at + line.size())), rate, 0.1 * rate) << text;
    }
}

}  // namespace

// Flutter at 270 per minute conducted 3:1 (90 per minute) at 1000 samples
// per second, one flutter wave 0.20-0.28 s before each R apex: read before
// as a sinus rhythm with a first-degree AV block, both atrial enlargements,
// a long QT, acute inferior injury (urgent) and an anteroseptal scar, or as
// an undetermined rhythm with the same findings; with small waves (0.10 mV
// in II) as a sinus rhythm with a first-degree AV block and a long QT.  And
// flutter at 300 per minute conducted 2, 4, 3, 2 and 4:1 in turn at 250 per
// second: irregular flutter, without a ratio.  Flutter at 300 per minute
// conducted 2:1 and 3:1 in turn (0.40 and 0.60 s), whose 2:1 beats leave
// room for one wave between the complexes: read before as a sinus
// tachycardia with supraventricular bigeminy, atrial enlargement and acute
// injury.  Flutter at 300 per minute conducted 3:1 and 4:1 in turn (0.60
// and 0.80 s, the shorter above 70 % of the longer) at 250, 500 and 1000
// per second: read before as the regular flutter.
TEST_F(FlutterWaveCountAnswers, FlutterSeveralWavesToABeatReadsFlutter) {
    std::vector<std::string> regular_not = kFalseFindings;
    regular_not.push_back(kIrregular);
    // A varying conduction has no one ratio.
    std::vector<std::string> irregular_not = kFalseFindings;
    irregular_not.push_back("с проведением");
    auto seeded = [](SyntheticEcgOptions o, uint32_t seed) {
        o.seed = seed;
        return o;
    };
    const LinesCase cases[] = {
        {"270 per minute 3:1, F to R 0.20 s", FlutterRecording(1000, 270, {3}, 0.20), AllLeads(), {kRegular3To1},
         regular_not, "5"},
        {"270 per minute 3:1, chest waves, F to R 0.24 s", FlutterRecording(1000, 270, {3}, 0.24, kChestFlutterWaves),
         AllLeads(), {kRegular3To1}, regular_not, "5"},
        {"270 per minute 3:1, chest waves, F to R 0.28 s", FlutterRecording(1000, 270, {3}, 0.28, kChestFlutterWaves),
         AllLeads(), {kRegular3To1}, regular_not, "5"},
        {"270 per minute 3:1, large waves, F to R 0.24 s", FlutterRecording(1000, 270, {3}, 0.24, kLargeFlutterWaves),
         AllLeads(), {kRegular3To1}, regular_not, "5"},
        {"270 per minute 3:1, small waves, F to R 0.16 s", FlutterRecording(1000, 270, {3}, 0.16, kSmallFlutterWaves),
         AllLeads(), {kRegular3To1}, regular_not, "5"},
        {"300 per minute at 2, 4, 3, 2, 4:1", FlutterRecording(250, 300, {2, 4, 3, 2, 4}, 0.20), AllLeads(),
         {kIrregular}, irregular_not, "5"},
        {"300 per minute at 2, 3:1, small waves",
         seeded(FlutterRecording(250, 300, {2, 3}, 0.20, kSmallFlutterWaves), 12), AllLeads(), {kIrregular},
         irregular_not, "5"},
        {"300 per minute at 2, 3:1, chest waves",
         seeded(FlutterRecording(250, 300, {2, 3}, 0.20, kChestFlutterWaves), 11), AllLeads(), {kIrregular},
         irregular_not, "5"},
        {"300 per minute at 2, 3:1, large waves, F to R 0.26 s",
         seeded(FlutterRecording(250, 300, {2, 3}, 0.26, kLargeFlutterWaves), 11), AllLeads(), {kIrregular},
         irregular_not, "5"},
        {"300 per minute at 3, 4:1, 250 per second", seeded(FlutterRecording(250, 300, {3, 4}, 0.24), 5), AllLeads(),
         {kIrregular}, irregular_not, "5"},
        {"300 per minute at 3, 4:1, 500 per second", seeded(FlutterRecording(500, 300, {3, 4}, 0.24), 9), AllLeads(),
         {kIrregular}, irregular_not, "5"},
        {"300 per minute at 3, 4:1, 1000 per second", seeded(FlutterRecording(1000, 300, {3, 4}, 0.24), 2),
         AllLeads(), {kIrregular}, irregular_not, "5"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter at 260 to 300 per minute conducted 3:1 with the chest waves at 0.7
// to 0.9 of their size, T waves 1.5 to 2 times the default height and 10 or
// 15 microvolts of noise: the atrial-wave search found the waves in one or
// two leads (the largest height 16 to 20, at three times the heart rate),
// below the summed height the flutter rules asked for, and the P search took
// the wave before each QRS for a P wave.  They were read as a sinus rhythm with a
// first-degree AV block, atrial enlargement, a long QT and an anteroseptal
// scar, one of them (270 per minute, seed 12) with acute inferior injury,
// level 7 and urgent; read now as the regular flutter 3:1.
TEST_F(FlutterWaveCountAnswers, FlutterThreeToOneBetweenTallTWavesReadsFlutter) {
    struct Case {
        const char* name;
        int sample_rate;
        double rate, wave_scale, t_scale, av_s;
        uint32_t seed = 11;
        double noise_uv = 10.0;
    };
    const Case cases[] = {
        {"260 per minute, waves 0.9, T twice, F to R 0.27 s, 250 per second", 250, 260, 0.9, 2.0, 0.27},
        {"270 per minute, waves 0.9, T twice, F to R 0.27 s, 500 per second", 500, 270, 0.9, 2.0, 0.27},
        {"270 per minute, waves 0.9, T 1.8 times, F to R 0.25 s, seed 12", 500, 270, 0.9, 1.8, 0.25, 12, 15.0},
        {"280 per minute, waves 0.8, T twice, F to R 0.05 s, 250 per second", 250, 280, 0.8, 2.0, 0.05},
        {"280 per minute, waves 0.7, T 1.5 times, F to R 0.27 s, 500 per second", 500, 280, 0.7, 1.5, 0.27},
        {"290 per minute, waves 0.8, T twice, F to R 0.05 s, 500 per second", 500, 290, 0.8, 2.0, 0.05},
        {"290 per minute, waves 0.7, T 1.5 times, F to R 0.05 s, 250 per second", 250, 290, 0.7, 1.5, 0.05},
        {"300 per minute, waves 0.9, T twice, F to R 0.05 s, 500 per second", 500, 300, 0.9, 2.0, 0.05},
    };
    std::vector<std::string> must_not = kFalseFindings;
    must_not.push_back(kIrregular);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<double, 8> waves = kChestFlutterWaves;
        for (double& mv : waves) mv *= c.wave_scale;
        SyntheticEcgOptions o = FlutterRecording(c.sample_rate, c.rate, {3}, c.av_s, waves);
        o.lead_i.t *= c.t_scale;
        o.lead_ii.t *= c.t_scale;
        for (WaveAmplitudes& lead : o.chest) lead.t *= c.t_scale;
        o.noise_uv = c.noise_uv;
        o.seed = c.seed;
        const ordered_json doc = AnswerWithLines({c.name, o, AllLeads(), {kRegular3To1}, must_not});
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter at 260 per minute conducted 2:1 (130 per minute) with the chest
// waves at 1.5 times their size, T waves twice the default height, a wave
// starting 0.16 s before each R apex: the atrial-wave search found the
// waves in one lead (a height of 16 or 17, at twice the heart rate), and the
// recording was read as a sinus tachycardia with both atrial enlargements
// and acute injury, level 7 and urgent.  Read now as the regular flutter 2:1.
TEST_F(FlutterWaveCountAnswers, FlutterTwoToOneAt260BetweenTallTWavesReadsFlutter) {
    std::vector<std::string> must_not = kFalseFindings;
    must_not.push_back(kIrregular);
    for (const int sample_rate : {250, 500, 1000}) {
        SCOPED_TRACE(sample_rate);
        std::array<double, 8> waves = kChestFlutterWaves;
        for (double& mv : waves) mv *= 1.5;
        SyntheticEcgOptions o = FlutterRecording(sample_rate, 260, {2}, 0.16, waves);
        o.lead_i.t *= 2.0;
        o.lead_ii.t *= 2.0;
        for (WaveAmplitudes& lead : o.chest) lead.t *= 2.0;
        o.noise_uv = 10.0;
        const ordered_json doc = AnswerWithLines({"flutter 2:1 at 260 per minute, tall T waves", o, AllLeads(),
                                                  {"-Трепетание предсердий (правильная форма) с проведением 2:1"},
                                                  must_not});
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter conducted 3:1 at 320 to 340 per minute (a wave starting 0.2 to
// 0.8 of the flutter interval before the R apex), and flutter 2:1 at 280
// and 300 per minute with waves twice the default at 250 per second.  The
// atrial-wave search counted, among the waves between two complexes, the
// tail of the wave that the blanked complex hides, its peak at the blank's
// edge: its interval to the next wave fell short of the march (31 to 38
// samples at 250 per second for a march of 45), and the typical interval,
// the mode of all intervals, fell among those or between them and the
// march.  Read before as flutter at 366 or 375 per minute (a rate the waves
// do not make), at 288 per minute without its ratio, as a sinus
// tachycardia with a possible flutter, or with acute inferior injury
// (level 7, urgent); the 2:1 flutter at 312 and 349 per minute without its
// ratio.  The rate is read from apex to apex and stands within a tenth of
// the drawn one, with the ratio.
TEST_F(FlutterWaveCountAnswers, FlutterCountsTheRateItsWavesMake) {
    enum class Waves { kDefault, kChest, kLarge, kTwiceDefault };
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate;
        int ratio;
        Waves waves;
        double av_s;  // a wave's start to the R apex
    };
    const Case cases[] = {
        {"330 per minute 3:1, large waves, 0.2 of the interval, 500 per second", 500, 12, 330, 3, Waves::kLarge,
         0.2 * 60.0 / 330},
        {"340 per minute 3:1, large waves, 0.6 of the interval, 1000 per second", 1000, 12, 340, 3, Waves::kLarge,
         0.6 * 60.0 / 340},
        {"330 per minute 3:1, chest waves, 0.8 of the interval, 250 per second", 250, 11, 330, 3, Waves::kChest,
         0.8 * 60.0 / 330},
        {"340 per minute 3:1, chest waves, 0.7 of the interval, 1000 per second", 1000, 12, 340, 3, Waves::kChest,
         0.7 * 60.0 / 340},
        {"320 per minute 3:1, chest waves, 0.8 of the interval, 250 per second", 250, 12, 320, 3, Waves::kChest,
         0.8 * 60.0 / 320},
        {"340 per minute 3:1, 0.8 of the interval, 1000 per second", 1000, 11, 340, 3, Waves::kDefault,
         0.8 * 60.0 / 340},
        {"300 per minute 2:1, waves twice the default, 0.23 s before the R apex, 250 per second", 250, 11, 300, 2,
         Waves::kTwiceDefault, 0.23},
        {"280 per minute 2:1, waves twice the default, 0.03 s before the R apex, 250 per second", 250, 13, 280, 2,
         Waves::kTwiceDefault, 0.03},
    };
    std::vector<std::string> must_not = kFalseFindings;
    must_not.push_back(kIrregular);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = FlutterRecording(c.sample_rate, c.rate, {c.ratio}, c.av_s);
        if (c.waves == Waves::kChest) o.atrial.flutter_mv = kChestFlutterWaves;
        if (c.waves == Waves::kLarge) o.atrial.flutter_mv = kLargeFlutterWaves;
        if (c.waves == Waves::kTwiceDefault) {
            for (double& mv : o.atrial.flutter_mv) mv *= 2.0;
        }
        o.seed = c.seed;
        const std::string line =
            "-Трепетание предсердий (правильная форма) с проведением " + std::to_string(c.ratio) + ":1 (ЧПС ";
        const ordered_json doc = AnswerWithLines({c.name, o, AllLeads(), {line}, must_not});
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        ExpectAtrialRateNear(doc, line, c.rate);
    }
}

// The same flutters stored in two lead groups of six, in three of four, and
// through II and V1 (or I and II): each lead's waves are searched in its own
// group, and the rate read from apex to apex, where the lead shows a march,
// stands within a tenth of the drawn one with the ratio.  Read before at
// 288 or 366 per minute, as a sinus tachycardia, or nearer the drawn rate
// but off it (326 to 357 per minute).
TEST_F(FlutterWaveCountAnswers, FlutterCountsTheRateItsWavesMakeInLeadGroupsAndThroughTwoLeads) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate;
        int ratio;
        double av_share;  // a wave's start to the R apex, a share of the interval
        const std::array<double, 8>* waves;  // null: the default, doubled with `doubled`
        bool doubled;
        LeadGroups groups;
        std::vector<int> leads;  // two leads stored alone; empty: all twelve in `groups`
    };
    constexpr LeadGroups kSix = LeadGroups::kTwoOfSix;
    constexpr LeadGroups kFour = LeadGroups::kThreeOfFour;
    constexpr LeadGroups kOne = LeadGroups::kOne;
    const Case cases[] = {
        {"330 3:1, large waves, 500/s, two groups of six", 500, 12, 330, 3, 0.2, &kLargeFlutterWaves, false, kSix, {}},
        {"330 3:1, large waves, 500/s, three groups of four", 500, 12, 330, 3, 0.2, &kLargeFlutterWaves, false, kFour,
         {}},
        {"330 3:1, large waves, 500/s, II and V1", 500, 12, 330, 3, 0.2, &kLargeFlutterWaves, false, kOne, {2, 7}},
        {"330 3:1, chest waves, 250/s, two groups of six", 250, 11, 330, 3, 0.8, &kChestFlutterWaves, false, kSix, {}},
        {"330 3:1, chest waves, 250/s, II and V1", 250, 11, 330, 3, 0.8, &kChestFlutterWaves, false, kOne, {2, 7}},
        {"320 3:1, chest waves, 250/s, three groups of four", 250, 12, 320, 3, 0.8, &kChestFlutterWaves, false, kFour,
         {}},
        {"320 3:1, chest waves, 250/s, II and V1", 250, 12, 320, 3, 0.8, &kChestFlutterWaves, false, kOne, {2, 7}},
        {"340 3:1, 1000/s, two groups of six", 1000, 11, 340, 3, 0.8, nullptr, false, kSix, {}},
        {"340 3:1, 1000/s, I and II", 1000, 11, 340, 3, 0.8, nullptr, false, kOne, {1, 2}},
        {"300 2:1, doubled waves, 250/s, three groups of four", 250, 11, 300, 2, 0.23 * 300 / 60, nullptr, true, kFour,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = FlutterRecording(c.sample_rate, c.rate, {c.ratio}, c.av_share * 60.0 / c.rate);
        if (c.waves != nullptr) o.atrial.flutter_mv = *c.waves;
        if (c.doubled) {
            for (double& mv : o.atrial.flutter_mv) mv *= 2.0;
        }
        o.seed = c.seed;
        const std::string line =
            "-Трепетание предсердий (правильная форма) с проведением " + std::to_string(c.ratio) + ":1 (ЧПС ";
        const std::vector<std::string> must_not = {kIrregular, kWide, "повреждение", "Синусов"};
        ordered_json doc;
        if (c.leads.empty()) {
            ResetProcessState();
            doc = AnswerToEdf(EdfInGroups(o, c.groups));
            ExpectLines(ConclusionLines(doc), {line}, must_not);
        } else {
            doc = AnswerWithLines({c.name, o, c.leads, {line}, must_not});
        }
        EXPECT_EQ(doc["decision"]["cito"], "false");
        ExpectAtrialRateNear(doc, line, c.rate);
    }
}

// Flutter conducted 2:1 at 250 to 310 per minute through II and V1, a wave
// starting 0.6 of the flutter interval before the R apex: both leads
// measured the complex 0.12 to 0.14 s, the limb of the wave rising from its
// end taken for a second R wave, and the recording was read as a
// tachycardia with wide QRS complexes (urgent).  The beats' complexes,
// fused over the two leads, are 0.08 s wide, as the twelve leads measure
// them: no wide complex is read, nor an urgent finding.  The same hearts
// in twelve leads and in two groups of six read the flutter with its
// ratio, and ventricular tachycardias through II and V1 or I and II keep
// the wide complexes.
TEST_F(FlutterWaveCountAnswers, FlutterTwoToOneThroughTwoLeadsIsNoWideQrsTachycardia) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate;
        bool large;  // kLargeFlutterWaves, else the default waves
    };
    const Case cases[] = {
        {"250 per minute, 250 per second", 250, 1, 250, false},
        {"250 per minute, large waves, 1000 per second", 1000, 1, 250, true},
        {"260 per minute, 1000 per second", 1000, 1, 260, false},
        {"270 per minute, 1000 per second", 1000, 3, 270, false},
        {"300 per minute, 500 per second", 500, 1, 300, false},
        {"310 per minute, 500 per second", 500, 3, 310, false},
    };
    const std::string flutter = "-Трепетание предсердий (правильная форма) с проведением 2:1 (ЧПС ";
    const std::vector<std::string> must_not = {kWide, "повреждение", "Синусов", "АВ-блокада"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = FlutterRecording(c.sample_rate, c.rate, {2}, 0.6 * 60.0 / c.rate);
        if (c.large) o.atrial.flutter_mv = kLargeFlutterWaves;
        o.seed = c.seed;
        const ordered_json doc = AnswerWithLines({c.name, o, {2, 7}, {}, must_not});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_LT(std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()), 0.12);
        for (const LeadGroups groups : {LeadGroups::kOne, LeadGroups::kTwoOfSix}) {
            ResetProcessState();
            const ordered_json twelve = AnswerToEdf(EdfInGroups(o, groups));
            ExpectLines(ConclusionLines(twelve), {flutter}, must_not);
            EXPECT_EQ(twelve["decision"]["cito"], "false");
        }
    }
    for (const int bpm : {140, 160}) {
        for (const std::vector<int>& leads : {std::vector<int>{2, 7}, std::vector<int>{1, 2}}) {
            SCOPED_TRACE(bpm);
            SyntheticEcgOptions o = VentricularTachycardiaAt(bpm);
            o.sample_rate = 500;
            const ordered_json doc = AnswerWithLines({"ventricular tachycardia", o, leads, {kWide}, {"Трепетание"}});
            EXPECT_EQ(doc["decision"]["cito"], "true");
        }
    }
}

// Flutter conducted 2:1 at 270 to 300 per minute through II and V1, large
// waves, a wave starting 0.3 of the flutter interval before the R apex.
// V1 shows the waves marching at the flutter interval, two a beat, most of
// them typical; but the complexes, fused with the wave on their tail, are
// 0.13 to 0.14 s wide, and in every second beat the wave between the
// complexes rises too little from the level the complex leaves to match
// the typical wave, so that fewer than half the beats hold a classified
// wave clear of the complexes: the waves were taken for the edges of wide
// complexes, V1 was left without atrial waves, and the recording read as a
// tachycardia with wide QRS complexes (urgent).  The edges of a complex
// stand its width apart and the rest of the RR after, so their peak
// intervals alternate; these waves follow one another at one interval, and
// read the flutter with its ratio.  The same hearts through I and II, in twelve leads, in
// two groups of six and in three groups of four read the flutter too;
// ventricular tachycardias at 180 to 220 per minute through II and V1 or I
// and II, whose complexes span about half their RR, keep the wide
// complexes, urgent.
TEST_F(FlutterWaveCountAnswers, FlutterTwoToOneThroughTwoLeadsMarchingAtOneIntervalIsNoEdgesOfWideComplexes) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate;
    };
    const Case cases[] = {
        {"270 per minute, 250 per second", 250, 2, 270},  {"280 per minute, 250 per second", 250, 3, 280},
        {"300 per minute, 250 per second", 250, 2, 300},  {"300 per minute, 500 per second", 500, 1, 300},
        {"280 per minute, 1000 per second", 1000, 1, 280}, {"300 per minute, 1000 per second", 1000, 3, 300},
    };
    const std::string flutter = "-Трепетание предсердий (правильная форма) с проведением 2:1 (ЧПС ";
    const std::vector<std::string> must_not = {kWide, "повреждение", "Синусов", "АВ-блокада"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = FlutterRecording(c.sample_rate, c.rate, {2}, 0.3 * 60.0 / c.rate);
        o.atrial.flutter_mv = kLargeFlutterWaves;
        o.seed = c.seed;
        for (const std::vector<int>& leads : {std::vector<int>{2, 7}, std::vector<int>{1, 2}}) {
            const ordered_json doc = AnswerWithLines({c.name, o, leads, {flutter}, must_not});
            EXPECT_EQ(doc["decision"]["cito"], "false");
            EXPECT_LT(std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()), 0.12);
            ExpectAtrialRateNear(doc, flutter, c.rate);
        }
        for (const LeadGroups groups : {LeadGroups::kOne, LeadGroups::kTwoOfSix, LeadGroups::kThreeOfFour}) {
            ResetProcessState();
            const ordered_json twelve = AnswerToEdf(EdfInGroups(o, groups));
            ExpectLines(ConclusionLines(twelve), {flutter}, must_not);
            EXPECT_EQ(twelve["decision"]["cito"], "false");
        }
    }
    for (const int sample_rate : {250, 500, 1000}) {
        for (const int bpm : {180, 200, 220}) {
            for (const std::vector<int>& leads : {std::vector<int>{2, 7}, std::vector<int>{1, 2}}) {
                SCOPED_TRACE(std::to_string(bpm) + " per minute at " + std::to_string(sample_rate));
                SyntheticEcgOptions o = VentricularTachycardiaAt(bpm);
                o.sample_rate = sample_rate;
                const ordered_json doc =
                    AnswerWithLines({"ventricular tachycardia", o, leads, {kWide}, {"Трепетание"}});
                EXPECT_EQ(doc["decision"]["cito"], "true");
            }
        }
    }
}

// A sinus recording of a man of 50 at 72 per minute, 500 samples per second,
// 20 microvolts of noise.
SyntheticEcgOptions SinusOfAComparison(uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 72;
    o.pq_s = 0.16;
    o.qrs_scale = 0.95;
    o.frontal_axis_deg = 60.0;
    o.noise_uv = 20.0;
    o.seed = seed;
    return o;
}

// `o` with a right bundle-branch block: rSR' in V1 and V2, a deep broad S
// in I, V5 and V6, the QRS stretched 1.45 times.
SyntheticEcgOptions WithRightBlock(SyntheticEcgOptions o) {
    o.qrs_scale = 1.45;
    o.frontal_axis_deg.reset();
    o.lead_i = {0.08, -0.02, 0.75, -0.50, 0.20};
    o.lead_ii = {0.15, -0.04, 0.90, -0.40, 0.30};
    o.chest[0] = {0.06, 0.00, 0.25, -0.60, -0.25};
    o.chest[0].r2 = 0.90;
    o.chest[1] = {0.06, 0.00, 0.35, -0.80, -0.15};
    o.chest[1].r2 = 0.70;
    o.chest[4] = {0.06, -0.04, 0.80, -0.70, 0.30};
    o.chest[5] = {0.05, -0.03, 0.50, -0.70, 0.25};
    return o;
}

SyntheticEcgOptions Sampled(SyntheticEcgOptions o, int sample_rate, double noise_uv) {
    o.sample_rate = sample_rate;
    o.noise_uv = noise_uv;
    return o;
}

// Sinus rhythms with a right bundle-branch block at 72 to 100 per minute
// whose atrial-wave search measures waves at 288 to 306 per minute, three
// or four a beat, 0.10 to 0.13 mV high, as a flutter's would be: their P and
// T waves do not march through the cycle at one interval, and the rhythm
// stays sinus.  Sinus rhythms without the block keep their reading too.
TEST_F(FlutterWaveCountAnswers, SinusWithRightBundleBranchBlockIsNoFlutter) {
    const std::vector<std::string> must = {"-Синусовый ритм", "блокада правой ножки пучка Гиса"};
    const LinesCase cases[] = {
        {"72 per minute, seed 102", WithRightBlock(SinusOfAComparison(102)), AllLeads(), must, {"Трепетание"}},
        {"72 per minute, seed 105", WithRightBlock(SinusOfAComparison(105)), AllLeads(), must, {"Трепетание"}},
        {"72 per minute, seed 109", WithRightBlock(SinusOfAComparison(109)), AllLeads(), must, {"Трепетание"}},
        {"72 per minute, seed 110", WithRightBlock(SinusOfAComparison(110)), AllLeads(), must, {"Трепетание"}},
        {"75 per minute", WithRightBlock(Sampled(SinusAt(31, 75), 500, 15)), AllLeads(), must, {"Трепетание"}},
        {"100 per minute at 250 per second", WithRightBlock(Sampled(SinusAt(32, 100), 250, 15)), AllLeads(), must,
         {"Трепетание"}},
        {"100 per minute, 40 microvolts of noise", WithRightBlock(Sampled(SinusAt(33, 100), 500, 40)), AllLeads(),
         must, {"Трепетание"}},
        {"no block, seed 105", SinusOfAComparison(105), AllLeads(), {"-Синусовый ритм"}, {"Трепетание"}},
        {"no block, seed 107", SinusOfAComparison(107), AllLeads(), {"-Синусовый ритм"}, {"Трепетание"}},
        {"no block, seed 108", SinusOfAComparison(108), AllLeads(), {"-Синусовый ритм"}, {"Трепетание"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerWithLines(c);
    }
}

// Sinus rhythms at 95 to 125 per minute, whose P and T waves an atrial-wave
// search could count at up to twice the heart rate: sinus, never flutter.
TEST_F(FlutterWaveCountAnswers, SinusRhythmIsNoFlutter) {
    for (double bpm : {95.0, 110.0, 125.0}) {
        SCOPED_TRACE(bpm);
        const LinesCase c{"sinus", SinusAt(22, bpm), AllLeads(), {"-Синусовый ритм"}, {"Трепетание"}};
        AnswerWithLines(c);
    }
}

// Sinus tachycardias at 126 and 130 per minute whose inferior T waves are
// inverted (-0.1 to -0.3 mV in II).  The atrial-wave search of aVF cut each
// RR interval into two waves, the P wave and the fall from the J point into
// the T wave, at about twice the heart rate (238 to 263 per minute), none of
// them typical and their peaks a shorter and a longer interval apart: read
// before as flutter 2:1 ("-Трепетание предсердий (правильная форма) с
// проведением 2:1") or as a possible flutter beside the sinus rhythm.  No
// flutter is read, the inverted T waves are, and the heart rate is the
// drawn one.
TEST_F(FlutterWaveCountAnswers, SinusTachycardiaWithInvertedInferiorTWavesIsNoFlutter) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double bpm, t_ii, t_i;
    };
    const Case cases[] = {
        {"126 per minute, T -0.3 mV in II, 500 per second", 500, 11, 126, -0.30, 0.20},
        {"126 per minute, T -0.2 mV in II, flat in I, 250 per second", 250, 13, 126, -0.20, 0.05},
        {"126 per minute, T -0.2 mV in II, flat in I, 1000 per second", 1000, 13, 126, -0.20, 0.05},
        {"130 per minute, T -0.2 mV in II, flat in I, 500 per second", 500, 12, 130, -0.20, 0.05},
        {"130 per minute, T -0.1 mV in II, 250 per second", 250, 11, 130, -0.10, 0.20},
        {"130 per minute, T -0.3 mV in II, 1000 per second", 1000, 13, 130, -0.30, 0.20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusAt(c.seed, c.bpm);
        o.sample_rate = c.sample_rate;
        o.lead_ii.t = c.t_ii;
        o.lead_i.t = c.t_i;
        const ordered_json doc =
            AnswerWithLines({c.name, o, AllLeads(), {"-Отрицательные зубцы Т  нижней обл."}, {"Трепетание"}});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        for (const long rate : NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-'))
            EXPECT_NEAR(rate, c.bpm, 2);
    }
}
