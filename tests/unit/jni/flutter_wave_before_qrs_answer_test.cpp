// A narrow flutter conducted 2:1 one of whose waves stands before every QRS
// at a steady distance, where the P wave of a sinus tachycardia would
// stand, and the next one half an RR earlier at the J point of the complex
// before: the rhythm reads as the flutter with its ratio, nothing urgent,
// and the wave at the J point makes no ST elevation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/regular_rhythm_recordings.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FlutterWaveBeforeQrsAnswer : public DefaultTablesTest {};

// Flutter conducted 2:1 through the default narrow QRS, the flutter waves
// `rate` per minute at `scale` times the generator's height, the start of a
// wave `av_s` before the conducted R apex.
SyntheticEcgOptions NarrowFlutter(uint32_t seed, int sample_rate, double rate, double scale, double av_s) {
    SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(seed), 2, scale, av_s);
    o.atrial.flutter_rate_per_min = rate;
    o.sample_rate = sample_rate;
    return o;
}

}  // namespace

// The flutter wave before each QRS was measured as a P wave (its amplitude
// sum outweighing the atrial waves), and at 260 per minute the next wave
// lies at the J point, at the edge of the stretch between the complexes,
// so that the march of the waves saw one wave per RR interval: read before
// as a sinus tachycardia, with an atrial enlargement and an acute inferior
// injury off the wave at the J point, level 7, urgent (or a sinus
// tachycardia alone).
TEST_F(FlutterWaveBeforeQrsAnswer, WaveBeforeEachComplexReadsFlutterNotSinus) {
    const std::vector<std::string> must = {"-Трепетание предсердий (правильная форма) с проведением 2:1"};
    const std::vector<std::string> none = {"Синусов", "повреждение", "подъём", "увеличения", "широкими"};
    const LinesCase cases[] = {
        {"260 per minute, wave 0.16 s before the R apex", NarrowFlutter(11, 250, 260, 1.0, 0.16), AllLeads(), must,
         none},
        {"260 per minute, another seed", NarrowFlutter(12, 250, 260, 1.0, 0.16), AllLeads(), must, none},
        {"260 per minute, a third seed", NarrowFlutter(13, 250, 260, 1.0, 0.16), AllLeads(), must, none},
        {"260 per minute at 500 per second", NarrowFlutter(11, 500, 260, 1.0, 0.16), AllLeads(), must, none},
        {"260 per minute at 500 per second, another seed", NarrowFlutter(12, 500, 260, 1.0, 0.16), AllLeads(), must,
         none},
        {"290 per minute, half height, wave 0.14 s before the R apex", NarrowFlutter(11, 250, 290, 0.5, 0.14),
         AllLeads(), must, none},
        {"290 per minute, half height, at 500 per second", NarrowFlutter(11, 500, 290, 0.5, 0.14), AllLeads(), must,
         none},
        {"300 per minute, half height, wave 0.13 s before the R apex", NarrowFlutter(11, 250, 300, 0.5, 0.13),
         AllLeads(), must, none},
        {"300 per minute, half height, at 500 per second", NarrowFlutter(11, 500, 300, 0.5, 0.13), AllLeads(), must,
         none},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], "5");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Sinus tachycardia at the ventricular rates of a 2:1 flutter, its P wave
// before each QRS at a short, a default and a long PQ (at the faster rates
// on the T wave before): half an RR before the P wave lies the ST segment
// or the T wave of the complex before, of another shape: no flutter is read.
TEST_F(FlutterWaveBeforeQrsAnswer, SinusTachycardiaIsNoFlutter) {
    for (int sample_rate : {250, 500}) {
        for (uint32_t seed : {11u, 12u}) {
            for (double bpm : {125.0, 135.0, 145.0, 155.0, 165.0, 175.0}) {
                for (double pq_s : {0.0, 0.12, 0.20}) {
                    SyntheticEcgOptions o = SinusAt(seed, bpm);
                    o.sample_rate = sample_rate;
                    o.pq_s = pq_s;
                    const std::string name = std::to_string(static_cast<int>(bpm)) + " per minute, PQ " +
                                             std::to_string(pq_s) + ", " + std::to_string(sample_rate) +
                                             " per second, seed " + std::to_string(seed);
                    SCOPED_TRACE(name);
                    AnswerWithLines({name.c_str(), o, AllLeads(), {}, {"Трепетание"}});
                }
            }
        }
    }
}
