// Flutter conducted 2:1, 3:1 or at a varying ratio reads as the flutter: the
// wave that stands before every QRS where a P wave would is no sinus P
// wave, and nothing is read off the flutter waves (no P-wave enlargement,
// AV block, QT, ST elevation, Q-wave scar or early repolarisation).  Sinus
// rhythms at the rates such a flutter conducts keep their reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/flutter_recordings.h"
#include "support/reading_cases.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kRegular3To1 = "-Трепетание предсердий (правильная форма) с проведением 3:1";
const std::string kRegular2To1 = "-Трепетание предсердий (правильная форма) с проведением 2:1";
const std::string kIrregular = "-Трепетание предсердий (неправильная форма)";
const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS";

// What a reading of flutter waves taken for P waves, PQ, QT and ST names.
const std::vector<std::string> kFalseFindings = {
    "Синусов", "АВ-блокада", "увеличения", "QT", "Рубцовые", "реполяризации", "повреждение", "подъём",
    "Предсердная тахикардия", "экстрасистолия", "Фибрилляция", kWide};

class FlutterWaveCountAnswers : public DefaultTablesTest {};

}  // namespace

// Flutter at 270 per minute conducted 3:1 (90 per minute) at 1000 samples
// per second, one flutter wave 0.20-0.28 s before each R apex: read before
// as a sinus rhythm with a first-degree AV block, both atrial enlargements,
// a long QT, acute inferior injury (urgent) and an anteroseptal scar.
// Flutter at 260 per minute conducted 2:1 (130 per minute), a wave 0.16 s
// before each R apex: read before as a sinus rhythm with a possible flutter,
// both atrial enlargements and acute inferior injury, urgent.  And flutter
// at 300 per minute conducted 2, 4, 3, 2 and 4:1 in turn at 250 per second,
// irregular flutter, named before with the 3:1 ratio of its mean rates.
TEST_F(FlutterWaveCountAnswers, FlutterSeveralWavesToABeatReadsFlutter) {
    std::vector<std::string> regular_not = kFalseFindings;
    regular_not.push_back(kIrregular);
    // A varying conduction has no one ratio.
    std::vector<std::string> irregular_not = kFalseFindings;
    irregular_not.push_back("с проведением");
    const LinesCase cases[] = {
        {"270 per minute 3:1, F to R 0.20 s", FlutterRecording(1000, 270, {3}, 0.20), AllLeads(), {kRegular3To1},
         regular_not, "5"},
        {"270 per minute 3:1, chest waves, F to R 0.24 s", FlutterRecording(1000, 270, {3}, 0.24, kChestFlutterWaves),
         AllLeads(), {kRegular3To1}, regular_not, "5"},
        {"270 per minute 3:1, chest waves, F to R 0.28 s", FlutterRecording(1000, 270, {3}, 0.28, kChestFlutterWaves),
         AllLeads(), {kRegular3To1}, regular_not, "5"},
        {"260 per minute 2:1, F to R 0.16 s", FlutterRecording(500, 260, {2}, 0.16), AllLeads(), {kRegular2To1},
         regular_not, "5"},
        {"300 per minute at 2, 4, 3, 2, 4:1", FlutterRecording(250, 300, {2, 4, 3, 2, 4}, 0.20), AllLeads(),
         {kIrregular}, irregular_not, "5"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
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
