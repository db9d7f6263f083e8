// Close-coupled ventricular bigeminy: a ventricular beat 0.27 to 0.30 s
// after every sinus beat starts on the sinus T wave.  The recording is read
// as sinus rhythm with ventricular bigeminy, not urgent, and not refused
// for a lead whose sinus complexes went undelineated:
//   - the baseline slope from a sinus onset to the ectopic onset is that of
//     the T wave; where the baseline before the sinus beat lay flat it no
//     longer sets the sinus complex of the lead apart (aVR under deep
//     ectopic complexes in II, V5 and V6 under QS ectopic complexes);
//   - the T-wave end of each sinus cycle is estimated over the ectopic
//     complex, which closes the sinus cycle's delineation window inside it;
//     where the ectopic complex falls steeply from its start in a lead (a
//     superior axis: a deep negative complex in aVF), the sinus complex of
//     that lead runs level from its S wave into the window's end, and its
//     end is read there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class CloseCoupledBigeminyAnswer : public DefaultTablesTest {};

const std::string kSinus = "-Синусовый ритм с ЧСС ";
const std::string kVentricularBigeminy = "-Желудочковая экстрасистолия (бигеминия)";

// Forms of the ventricular complex; a superior axis draws deep S waves in
// II and aVF and the R wave in I.
enum class EctopicForm {
    kDefault,              // the generator's own: tall R in V1, inferior axis
    kRightBundleSuperior,  // tall R in V1, superior axis
    kLeftBundleSuperior,   // QS in V1..V3, tall R in V5 and V6, superior axis
    kApicalQs,             // the generator's own with QS in V4..V6
    kApicalQsSuperior,     // QS in II and V4..V6, rS in I, tall ectopic T waves
};

// Sinus beats every 60 / sinus_bpm seconds, each followed by a ventricular
// beat at coupling_s and a full compensatory pause.
SyntheticEcgOptions CloseCoupledBigeminy(int sample_rate, double sinus_bpm, double coupling_s, EctopicForm form,
                                         uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.sample_rate = sample_rate;
    o.beats = WithVentricularBeats(60.0 / sinus_bpm, coupling_s, 1, 1, 40);
    switch (form) {
        case EctopicForm::kDefault:
            break;
        case EctopicForm::kRightBundleSuperior:
            o.pvc.i = {0, 0, 0.90, -0.10, -0.35};
            o.pvc.ii = {0, 0, 0.20, -1.30, 0.45};
            break;
        case EctopicForm::kLeftBundleSuperior:
            o.pvc.i = {0, 0, 0.80, 0.0, -0.35};
            o.pvc.ii = {0, 0, 0.15, -1.20, 0.45};
            o.pvc.chest = {{{0, 0, 0.15, -1.50, 0.50},
                            {0, 0, 0.20, -1.80, 0.60},
                            {0, 0, 0.40, -1.40, 0.45},
                            {0, 0, 0.90, -0.60, -0.20},
                            {0, 0, 1.40, 0.0, -0.40},
                            {0, 0, 1.30, 0.0, -0.40}}};
            break;
        case EctopicForm::kApicalQs:
            o.pvc.chest[3] = {0, 0, 0.0, -1.20, 0.40};
            o.pvc.chest[4] = {0, 0, 0.0, -1.40, 0.45};
            o.pvc.chest[5] = {0, 0, 0.0, -1.20, 0.40};
            break;
        case EctopicForm::kApicalQsSuperior:
            o.pvc.i = {0, 0, 0.15, -0.90, 0.35};
            o.pvc.ii = {0, 0, 0.0, -1.30, 0.60};
            o.pvc.chest[3] = {0, 0, 0.0, -1.20, 0.70};
            o.pvc.chest[4] = {0, 0, 0.0, -1.40, 0.80};
            o.pvc.chest[5] = {0, 0, 0.0, -1.20, 0.70};
            break;
    }
    return o;
}

// A drawn close-coupled bigeminy and its name.
struct Draw {
    const char* name;
    SyntheticEcgOptions options;
};

// The draw reads its sinus rhythm and the ventricular bigeminy, none of
// `forbidden`, at `level` where one is given, without a refusal or " Cito".
void ExpectSinusAndBigeminy(const Draw& draw, std::vector<std::string> forbidden, const char* level) {
    SCOPED_TRACE(draw.name);
    const LinesCase lines{draw.name, draw.options, AllLeads(), {kSinus, kVentricularBigeminy}, std::move(forbidden),
                          level};
    const ordered_json doc = AnswerWithLines(lines);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

}  // namespace

// Each but the last was refused: "Трудно разобраться с отв.AVR" (every
// sinus cycle of aVR set apart by its steep slope onto the ectopic onset),
// the same in V6 and V5, and "Трудно разобраться с отв.AVF" (every sinus
// cycle of aVF failed at its QRS end); the averaged cycle of the ectopic
// complexes alone came out flat.  The last reads as it did.
TEST_F(CloseCoupledBigeminyAnswer, SinusRhythmAndBigeminyAreRead) {
    const Draw cases[] = {
        {"1000 per second, sinus 72 per minute, coupling 0.30 s, apical QS, superior axis",
         CloseCoupledBigeminy(1000, 72, 0.30, EctopicForm::kApicalQsSuperior, 1)},
        {"250 per second, sinus 72 per minute, coupling 0.30 s, apical QS, superior axis",
         CloseCoupledBigeminy(250, 72, 0.30, EctopicForm::kApicalQsSuperior, 1)},
        {"500 per second, sinus 72 per minute, coupling 0.29 s, apical QS",
         CloseCoupledBigeminy(500, 72, 0.29, EctopicForm::kApicalQs, 1)},
        {"250 per second, sinus 76 per minute, coupling 0.27 s, apical QS",
         CloseCoupledBigeminy(250, 76, 0.27, EctopicForm::kApicalQs, 1)},
        {"1000 per second, sinus 76 per minute, coupling 0.27 s, left-bundle form, superior axis",
         CloseCoupledBigeminy(1000, 76, 0.27, EctopicForm::kLeftBundleSuperior, 1)},
        {"500 per second, sinus 72 per minute, coupling 0.27 s, right-bundle form, superior axis",
         CloseCoupledBigeminy(500, 72, 0.27, EctopicForm::kRightBundleSuperior, 3)},
        {"1000 per second, sinus 72 per minute, coupling 0.30 s",
         CloseCoupledBigeminy(1000, 72, 0.30, EctopicForm::kDefault, 1)},
    };
    for (const Draw& c : cases)
        ExpectSinusAndBigeminy(c,
                               {"Мало нормальных", "Трудно разобраться", kUndetermined, "Фибрилляция", "Трепетание",
                                "аберрантным", "Острое повреждение", "Тахикардический ритм"},
                               "3");
}

// Each read "-Острое повреждение миокарда с подъёмом сегмента ST  нижней
// обл.", cito, with no ST elevation drawn.  The delineation window of every
// sinus cycle closes inside the ectopic complex; the isoline drawn from the
// PQ segment to the window's end on the ectopic upstroke tilted by up to 1.4
// units per sample, and pivoted between the QRS end and the T apex it lay
// 0.1 to 0.3 mV below the J point of the sinus complexes in II, III and aVF.
TEST_F(CloseCoupledBigeminyAnswer, NoStElevationOffTheSinusCycles) {
    const Draw cases[] = {
        {"1000 per second, sinus 60 per minute, coupling 0.26 s, apical QS",
         CloseCoupledBigeminy(1000, 60, 0.26, EctopicForm::kApicalQs, 2)},
        {"500 per second, sinus 60 per minute, coupling 0.26 s, apical QS",
         CloseCoupledBigeminy(500, 60, 0.26, EctopicForm::kApicalQs, 3)},
        {"500 per second, sinus 64 per minute, coupling 0.26 s",
         CloseCoupledBigeminy(500, 64, 0.26, EctopicForm::kDefault, 3)},
        {"250 per second, sinus 60 per minute, coupling 0.26 s, apical QS",
         CloseCoupledBigeminy(250, 60, 0.26, EctopicForm::kApicalQs, 2)},
        {"250 per second, sinus 65 per minute, coupling 0.27 s, apical QS",
         CloseCoupledBigeminy(250, 65, 0.27, EctopicForm::kApicalQs, 1)},
        {"250 per second, sinus 63 per minute, coupling 0.28 s, apical QS",
         CloseCoupledBigeminy(250, 63, 0.28, EctopicForm::kApicalQs, 1)},
    };
    for (const Draw& c : cases)
        ExpectSinusAndBigeminy(c,
                               {"Острое повреждение", "подъёмом сегмента ST", "Реципрокные", "Мало нормальных",
                                "Трудно разобраться", kUndetermined, "Фибрилляция", "аберрантным",
                                "Тахикардический ритм"},
                               nullptr);
}

// An inferior injury drawn into the sinus complexes (ST raised 0.18 mV in
// II, depressed 0.09 mV in I) still reads as one beside close-coupled
// bigeminy and beside single extrasystoles: the line the ST level of a
// close-coupled sinus cycle stands on is its own baseline.
TEST_F(CloseCoupledBigeminyAnswer, DrawnInferiorInjuryIsRead) {
    struct Case {
        const char* name;
        int sample_rate;
        double coupling_s;
        int every;
    };
    const Case cases[] = {
        {"1000 per second, bigeminy at 0.27 s", 1000, 0.27, 1},
        {"500 per second, bigeminy at 0.27 s", 500, 0.27, 1},
        {"250 per second, bigeminy at 0.27 s", 250, 0.27, 1},
        {"500 per second, every fourth beat at 0.45 s", 500, 0.45, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = PlainRecording(11);
        o.sample_rate = c.sample_rate;
        o.lead_i.st = -0.09;
        o.lead_ii.st = 0.18;
        o.lead_ii.t = 0.45;
        o.beats = WithVentricularBeats(60.0 / 72, c.coupling_s, c.every, 1, 40);
        const LinesCase lines{c.name,
                              o,
                              AllLeads(),
                              {kSinus, "-Желудочковая экстрасистолия", "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл."},
                              {"Мало нормальных", "Трудно разобраться", kUndetermined, "Фибрилляция",
                               "Тахикардический ритм"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Each read a supraventricular extrasystole with aberrant conduction beside
// the ventricular one: a sinus cycle whose T wave the ventricular beat cuts
// short measured its T unlike the averaged T wave (in II negative 2 to 3 mm
// where a positive T is drawn), and the ventricular beat after it was taken
// for one conducted from an atrial wave riding on that T wave.
TEST_F(CloseCoupledBigeminyAnswer, EveryCloseCoupledBeatStaysVentricularAtASlowSinusRate) {
    const Draw cases[] = {
        {"250 per second, sinus 55 per minute, coupling 0.28 s", CloseCoupledBigeminy(250, 55, 0.28, EctopicForm::kDefault, 1)},
        {"250 per second, sinus 60 per minute, coupling 0.28 s", CloseCoupledBigeminy(250, 60, 0.28, EctopicForm::kDefault, 1)},
        {"500 per second, sinus 55 per minute, coupling 0.30 s", CloseCoupledBigeminy(500, 55, 0.30, EctopicForm::kDefault, 1)},
        {"500 per second, sinus 60 per minute, coupling 0.28 s", CloseCoupledBigeminy(500, 60, 0.28, EctopicForm::kDefault, 1)},
        {"1000 per second, sinus 55 per minute, coupling 0.28 s", CloseCoupledBigeminy(1000, 55, 0.28, EctopicForm::kDefault, 1)},
        {"1000 per second, sinus 60 per minute, coupling 0.30 s", CloseCoupledBigeminy(1000, 60, 0.30, EctopicForm::kDefault, 1)},
    };
    for (const Draw& c : cases)
        ExpectSinusAndBigeminy(c,
                               {"аберрантным", "Мало нормальных", "Трудно разобраться", kUndetermined, "Фибрилляция",
                                "Тахикардический ритм"},
                               nullptr);
}
