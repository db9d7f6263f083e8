// A narrow flutter conducted 2:1 whose waves stand two to an RR interval,
// each of them next to a complex, reads as the flutter with its ratio: no
// sinus rhythm off the wave before each QRS, nothing urgent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/flutter_recordings.h"
#include "support/reading_cases.h"
#include "support/regular_rhythm_recordings.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FlutterTwoToOneAnswer : public DefaultTablesTest {};

// Flutter conducted 2:1 through the default narrow QRS, the flutter waves
// `rate` per minute at `scale` times the generator's height (0.10 mV in II
// at half), the start of a wave `av_s` before the conducted R apex.
SyntheticEcgOptions LowFlutter(double rate, double scale, double av_s) {
    SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(11), 2, scale, av_s);
    o.atrial.flutter_rate_per_min = rate;
    return o;
}

double AnswerQrs(const ordered_json& doc) { return std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()); }

}  // namespace

// Low flutter waves (0.08 to 0.12 mV in II) at 295 to 300 per minute, one
// of them 0.14 to 0.15 s before each R apex: every wave the atrial-wave
// search cut out of a lead borders a blanked complex, so none had a span of
// its own, and the lead was rejected for waves of irregular span although
// their peaks followed one another at one interval.  Read before as a sinus
// tachycardia at 150 per minute (with a left atrial enlargement), or as a
// flutter without its ratio at an atrial rate of 263 or 333 per minute.
TEST_F(FlutterTwoToOneAnswer, WavesBesideEveryComplexReadFlutterWithItsRatio) {
    const std::string two_to_one = "-Трепетание предсердий (правильная форма) с проведением 2:1";
    // What a reading of the flutter waves as P waves of a sinus or junctional
    // rhythm, or of the widened complexes, would name.
    const std::vector<std::string> none = {"Синусов",     "АВ-соединения", "увеличения", "повреждение",
                                           "подъём",      "широкими",      kUndetermined};
    const LinesCase cases[] = {
        {"300 per minute, half height, wave 0.14 s before the R apex", LowFlutter(300, 0.5, 0.14), AllLeads(),
         {two_to_one + " (ЧПС 300 уд/мин. )"}, none},
        {"300 per minute, 0.6 of the height, wave 0.14 s before the R apex", LowFlutter(300, 0.6, 0.14), AllLeads(),
         {two_to_one + " (ЧПС 300 уд/мин. )"}, none},
        {"300 per minute, half height, wave 0.15 s before the R apex", LowFlutter(300, 0.5, 0.15), AllLeads(),
         {two_to_one}, none},
        {"295 per minute, 0.4 of the height, wave 0.15 s before the R apex", LowFlutter(295, 0.4, 0.15), AllLeads(),
         {two_to_one}, none},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], "5");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_LT(AnswerQrs(doc), 0.11);
    }
}

// Flutter conducted 2:1 throughout at 280 to 340 per minute, whose beats
// repeat one interval, but one cycle of which the rhythm analysis took for
// a supraventricular premature beat (the detection's jitter): read before
// as an irregular flutter without its ratio.
TEST_F(FlutterTwoToOneAnswer, BeatsOfOneIntervalReadTheRegularFormWithItsRatio) {
    auto options = [](uint32_t seed, int sample_rate, double rate, double av_s) {
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(seed), 2, 1.0, av_s);
        o.atrial.flutter_rate_per_min = rate;
        o.sample_rate = sample_rate;
        return o;
    };
    const std::vector<std::string> must = {"-Трепетание предсердий (правильная форма) с проведением 2:1"};
    const std::vector<std::string> none = {"неправильная форма", "Синусов", "АВ-соединения", "повреждение",
                                           "подъём"};
    const LinesCase cases[] = {
        {"340 per minute, wave 0.24 s before the R apex", options(11, 250, 340, 0.24), AllLeads(), must, none},
        {"280 per minute, wave 0.28 s before the R apex", options(13, 250, 280, 0.28), AllLeads(), must, none},
        {"320 per minute at 500 per second", options(12, 500, 320, 0.24), AllLeads(), must, none},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], "5");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter conducted 2:1 at 290 and 300 per minute through I and II, a wave
// starting 0.45 or 0.5 of a flutter cycle before each R apex.  The onset
// walk of III, aVF and II finds the wave standing before the complex in
// most cycles, and the P-wave search may settle on a flutter wave 0.07 to
// 0.08 s before the QRS, a PQ the recorded leads keep in a flutter: the
// answer added "-Феномен WPW" to the flutter.  A flutter wave is no delta
// wave.
TEST_F(FlutterTwoToOneAnswer, WaveBeforeTheComplexThroughIAndIIReadsNoPreExcitation) {
    struct Case {
        const char* name;
        int sample_rate;
        double rate, share;
        uint32_t seed;
    };
    const Case cases[] = {
        {"290 per minute at 250 per second, wave 0.45 of a cycle before the R apex", 250, 290, 0.45, 1},
        {"290 per minute at 500 per second, wave 0.45 of a cycle before the R apex", 500, 290, 0.45, 2},
        {"290 per minute at 500 per second, wave 0.5 of a cycle before the R apex", 500, 290, 0.50, 1},
        {"300 per minute at 250 per second, wave 0.45 of a cycle before the R apex", 250, 300, 0.45, 1},
        {"300 per minute at 1000 per second, wave 0.45 of a cycle before the R apex", 1000, 300, 0.45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = FlutterRecording(c.sample_rate, c.rate, {2}, c.share * 60.0 / c.rate);
        o.seed = c.seed;
        AnswerWithLines({c.name, o, {1, 2}, {"Трепетание предсердий"}, {"WPW"}});
    }
}
