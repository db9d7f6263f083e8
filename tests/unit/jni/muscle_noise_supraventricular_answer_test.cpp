// Skeletal-muscle noise over a heart's complexes makes no supraventricular
// extrasystole.  Its peaks between the beats are detected as early
// complexes, and the noise moves the onset of a beat by some tens of
// milliseconds: the RR tests took a peak, the beat after it or a beat so
// moved for an early supraventricular beat, and a peak measured wide, with
// a noise excursion before it read as an atrial wave, for one conducted
// with aberration.  A noise peak shows no complex of the heart's and stands
// within one step of the beats; a moved beat keeps the dominant complex and,
// on its main peaks, its step.  A supraventricular extrasystole under the
// same noise shows the dominant complex early, the beat after it late.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseSupraventricularAnswer : public DefaultTablesTest {};

// The rhythm of `o` (its heart rate) drawn beat by beat over 9.6 s with
// supraventricular extrasystoles of `kind` (kPac: the normal QRS after an
// early P wave; kAberrant: the normal form widened), each coupled at 0.65
// of the sinus interval: single ones at the fourth and ninth beats, or a
// pair at the fourth and fifth; the beat after each single one and after
// the pair follows at 1.2 sinus intervals.
SyntheticEcgOptions WithExtrasystoles(SyntheticEcgOptions o, BeatKind kind, bool pair) {
    const double step = 60.0 / o.heart_rate_bpm;
    const auto count = static_cast<std::size_t>(std::lround(9.6 / step));
    std::vector<BeatPlan> beats(count, BeatPlan{BeatKind::kNormal, step});
    const std::vector<std::size_t> at = pair ? std::vector<std::size_t>{3, 4} : std::vector<std::size_t>{3, 8};
    for (std::size_t e : at) beats[e] = BeatPlan{kind, 0.65 * step};
    if (!pair) beats[at.front() + 1].rr_s = 1.2 * step;
    beats[at.back() + 1].rr_s = 1.2 * step;
    o.beats = beats;
    return o;
}

}  // namespace

// A sinus rhythm at 75 and 100 per minute and a left bundle-branch block at
// 75 per minute under muscle noise of 0.3 to 0.45 mV read the sinus rhythm
// and no extrasystole, not urgent.  The draws read supraventricular
// extrasystoles, single, in pairs, in a bigeminy, most of them "with
// aberrant conduction (early)": noise peaks, small beside the dominant
// complex or of another direction, standing between two beats one step
// apart; beats after a noise peak, or at the start of the record, their
// onset moved early by the noise while their main peaks keep the step; a
// beat whose complex the noise deformed, standing one step from the beats
// on either side; a noise peak after the last beat.
TEST_F(MuscleNoiseSupraventricularAnswer, RhythmUnderMuscleNoiseMakesNoSupraventricularExtrasystole) {
    const NoisyDraw cases[] = {
        {"sinus 75, 300 uV, noise 13", SinusAt(27, 75), 300, 0.5, 13},
        {"sinus 75, 450 uV, noise 2", SinusAt(7, 75), 450, 0.5, 2},
        {"sinus 75, 400 uV, noise 15 (bigeminy)", SinusAt(7, 75), 400, 0.5, 15},
        {"sinus 75, 350 uV, chest as limbs, noise 11", SinusAt(7, 75), 350, 1.0, 11},
        {"sinus 75, 350 uV, chest as limbs, noise 13 (pairs)", SinusAt(27, 75), 350, 1.0, 13},
        {"sinus 75, 450 uV, chest as limbs, noise 21", SinusAt(27, 75), 450, 1.0, 21},
        {"sinus 75, 400 uV, chest as limbs, noise 26 (after the last beat)", SinusAt(7, 75), 400, 1.0, 26},
        {"sinus 100, 350 uV, noise 18", SinusAt(7, 100), 350, 0.5, 18},
        {"sinus 100, 300 uV, noise 22 (pairs)", SinusAt(27, 100), 300, 0.5, 22},
        {"sinus 100, 400 uV, noise 16", SinusAt(27, 100), 400, 0.5, 16},
        {"sinus 100, 350 uV, chest as limbs, noise 21", SinusAt(27, 100), 350, 1.0, 21},
        {"sinus 100, 450 uV, chest as limbs, noise 22", SinusAt(7, 100), 450, 1.0, 22},
        {"LBBB 75, 450 uV, noise 6 (pairs)", Lbbb75(7), 450, 0.5, 6},
        {"LBBB 75, 400 uV, noise 22", Lbbb75(27), 400, 0.5, 22},
        {"LBBB 75, 400 uV, noise 29", Lbbb75(27), 400, 0.5, 29},
        {"LBBB 75, 400 uV, chest as limbs, noise 5", Lbbb75(7), 400, 1.0, 5},
        {"LBBB 75, 450 uV, chest as limbs, noise 10", Lbbb75(7), 450, 1.0, 10},
        {"LBBB 75, 350 uV, chest as limbs, noise 2 (the first beat)", Lbbb75(27), 350, 1.0, 2},
        {"LBBB 75, 450 uV, chest as limbs, noise 7 (a deformed beat)", Lbbb75(27), 450, 1.0, 7}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусов"}, {"экстрасистол", "Эпизод", "Фибрилляция", "Ритм не определён"});
        const std::string level = doc["commonRec"]["code"];
        EXPECT_TRUE(level != "6" && level != "7") << level << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// Supraventricular extrasystoles under muscle noise of 0.3 to 0.45 mV keep
// their reading: single ones of the normal QRS or widened, a pair, at 75
// and 100 per minute and through a left bundle-branch block.  They show
// the dominant complex at 0.65 of the step after the beat before them.
TEST_F(MuscleNoiseSupraventricularAnswer, SupraventricularExtrasystolesUnderMuscleNoiseAreRead) {
    struct Case {
        NoisyDraw draw;
        const char* line;
    };
    const Case cases[] = {
        {{"single, 75, 350 uV, noise 8", WithExtrasystoles(SinusAt(7, 75), BeatKind::kPac, false), 350, 0.5, 8},
         "-Наджелудочковая экстрасистолия"},
        {{"single, 75, 450 uV, noise 6", WithExtrasystoles(SinusAt(7, 75), BeatKind::kPac, false), 450, 0.5, 6},
         "-Наджелудочковая экстрасистолия"},
        {{"single, 75, 400 uV, chest as limbs, noise 6", WithExtrasystoles(SinusAt(7, 75), BeatKind::kPac, false),
          400, 1.0, 6},
         "-Наджелудочковая экстрасистолия"},
        {{"widened, 75, 350 uV, noise 8", WithExtrasystoles(SinusAt(7, 75), BeatKind::kAberrant, false), 350, 0.5,
          8},
         "-Наджелудочковая экстрасистолия"},
        {{"pair, 75, 450 uV, noise 8", WithExtrasystoles(SinusAt(7, 75), BeatKind::kPac, true), 450, 0.5, 8},
         "-Наджелудочковая экстрасистолия (парные)"},
        {{"pair, 75, 350 uV, chest as limbs, noise 3", WithExtrasystoles(SinusAt(7, 75), BeatKind::kPac, true), 350,
          1.0, 3},
         "-Наджелудочковая экстрасистолия (парные)"},
        {{"single, 100, 300 uV, noise 4", WithExtrasystoles(SinusAt(7, 100), BeatKind::kPac, false), 300, 0.5, 4},
         "-Наджелудочковая экстрасистолия"},
        {{"widened, 100, 350 uV, noise 4", WithExtrasystoles(SinusAt(27, 100), BeatKind::kAberrant, false), 350, 0.5,
          4},
         "-Наджелудочковая экстрасистолия"},
        {{"LBBB 75, single, 400 uV, noise 6", WithExtrasystoles(Lbbb75(27), BeatKind::kPac, false), 400, 0.5, 6},
         "-Наджелудочковая экстрасистолия"},
        {{"LBBB 75, single, 350 uV, noise 6", WithExtrasystoles(Lbbb75(7), BeatKind::kPac, false), 350, 0.5, 6},
         "-Наджелудочковая экстрасистолия"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусов", c.line}, {"Фибрилляция"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}
