// Recordings of two leads whose one lead shows small complexes that its own
// detection finds only in part: every beat the other lead clearly shows is
// read, so a sinus rhythm keeps its rate and gains no extrasystole, and real
// extrasystoles and runs stay read.  The same recording on twelve leads and
// on one lead are the controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/regular_rhythm_recordings.h"
#include "support/request_answers.h"
#include "support/two_lead_recordings.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kSinusAt70 = "-Синусовый ритм с ЧСС  70 уд/мин.";
const std::string kBradycardia = "брадикардия";
const std::string kExtrasystole = "экстрасистол";
const std::string kFibrillation = "Фибрилляция";
const std::string kVentricularBigeminy = "-Желудочковая экстрасистолия (бигеминия)";
const std::string kRightAxis = "-Отклонение электрической оси сердца вправо";

class TwoLeadBeatsAnswer : public DefaultTablesTest {};

}  // namespace

// The sinus rhythm at 70 per minute with a right axis (QS 1.2 mV in I, a QRS
// of 0.16 mV in II that the detection of II finds in 7 or 8 of the 11 beats)
// through II and a lead of large complexes: all 11 beats make cycles, and
// the answer is the rhythm line at 70 per minute and the rhythm-only line
// (I and II, whose other limb leads are derived once the beats are found:
// the right axis and the line on the chest leads not read), nothing else
// (before: 49 per minute, a bradycardia and a supraventricular bigeminy from
// the beats lost out of every three).
TEST_F(TwoLeadBeatsAnswer, SinusRhythmWithOneLeadOfSmallComplexesKeepsEveryBeat) {
    const SyntheticEcgOptions o = RightAxisSinusAt70();
    const int beats = static_cast<int>(GenerateSyntheticEcg(o).beats.size());
    const std::vector<std::vector<int>> pairs = {{1, 2}, {2, 3}, {2, 6}, {2, 11}};
    for (const std::vector<int>& leads : pairs) {
        SCOPED_TRACE(std::to_string(leads[0]) + " and " + std::to_string(leads[1]));
        const ordered_json doc = Answer(o, leads);
        EXPECT_EQ(WA().cycles.CycleCount[1], beats);
        const bool limb = leads == std::vector<int>{1, 2};
        const std::vector<std::string> limb_lines = {kSinusAt70, kRightAxis, kWithoutChestLeads};
        const std::vector<std::string> rhythm_lines = {kSinusAt70, kLimited};
        EXPECT_EQ(ConclusionLines(doc), limb ? limb_lines : rhythm_lines);
        EXPECT_EQ(doc["commonRec"]["code"], limb ? "2" : "8");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Sinus rhythm at 75 per minute, 13 beats, read through I and II with three
// bumps of electrode motion (20 to 80 ms, 1 to 1.5 mV, upward or downward)
// in diastole of one lead only: no bump opens a beat, whether it is larger
// than the lead's R waves (I) or of their size (II), nor in the limb leads
// derived from I and II; the answer is the rhythm line at 75 per minute and
// the line on the chest leads not read, nothing else (before: up to 15
// beats, supraventricular or ventricular extrasystoles).
TEST_F(TwoLeadBeatsAnswer, MotionBumpsInOneLeadOpenNoBeat) {
    SyntheticEcgOptions o = SinusAt(11, 75);
    o.first_r_s = 0.22;
    o.end_margin_s = 0.15;
    const int beats = static_cast<int>(GenerateSyntheticEcg(o).beats.size());
    ASSERT_EQ(beats, 13);
    struct Case {
        int lead;
        double width_s, mv;
    };
    const Case cases[] = {{kLeadI, 0.02, 1.0},  {kLeadI, 0.05, 1.5},  {kLeadI, 0.08, -1.0}, {kLeadII, 0.02, 1.5},
                          {kLeadII, 0.04, 1.0}, {kLeadII, 0.06, 1.5}, {kLeadII, 0.08, 1.0}, {kLeadII, 0.06, -1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lead == kLeadI ? "I" : "II") + ", " + std::to_string(c.width_s) + " s, " +
                     std::to_string(c.mv) + " mV");
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(TwoLeadsWithMotionBumps(
            o, c.lead, {{2, 0.50, c.width_s, c.mv}, {6, 0.45, c.width_s, c.mv}, {9, 0.55, c.width_s, c.mv}}));
        EXPECT_EQ(WA().cycles.CycleCount[1], beats);
        EXPECT_EQ(ConclusionLines(doc),
                  (std::vector<std::string>{"-Синусовый ритм с ЧСС  75 уд/мин.", kWithoutChestLeads}));
        EXPECT_EQ(doc["commonRec"]["code"], "8");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// The same recording on twelve leads (the rhythm and the right axis), on I
// alone (the rhythm-only reading), and on II alone: none reads a
// bradycardia, an extrasystole or fibrillation.
TEST_F(TwoLeadBeatsAnswer, SameRecordingOnTwelveAndOnOneLead) {
    const LinesCase cases[] = {
        {"twelve leads", RightAxisSinusAt70(), AllLeads(), {kSinusAt70, "-Отклонение электрической оси сердца вправо"},
         {kBradycardia, kExtrasystole, kFibrillation}, "2"},
        {"I alone", RightAxisSinusAt70(), {1}, {kSinusAt70, kLimited}, {kBradycardia, kExtrasystole, kFibrillation},
         "8"},
        {"II alone", RightAxisSinusAt70(), {2}, {}, {kBradycardia, kExtrasystole, kFibrillation}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        if (c.level != nullptr) {
            EXPECT_EQ(doc["commonRec"]["code"], c.level);
        }
    }
}

// Two leads with real extrasystoles keep them: the ventricular or the
// supraventricular early beats of the right-axis recording through I and II
// (before: refused, or read as fibrillation), a ventricular bigeminy through
// I and II and through III and aVR (before: 33 per minute, the bigeminy
// lost), the run of three ventricular beats at 162 per minute through II and
// III (before: read as a pair); the wide escape rhythm of a complete block,
// whose inverted T wave in III is as deep as its QRS is tall, gains no
// extrasystole.
TEST_F(TwoLeadBeatsAnswer, TwoLeadsKeepTheirExtrasystoles) {
    const LinesCase cases[] = {
        {"right axis, two ventricular extrasystoles, I and II", RightAxisWithTwoEarlyBeats(BeatKind::kPvc), {1, 2},
         {"-Синусовый ритм с ЧСС  75 уд/мин.", "-Желудочковая экстрасистолия", kWithoutChestLeads},
         {kFibrillation, "Наджелудочковая", "Мало нормальных"}, "3"},
        {"right axis, two supraventricular extrasystoles, I and II", RightAxisWithTwoEarlyBeats(BeatKind::kPac),
         {1, 2}, {"-Синусовый ритм с ЧСС  75 уд/мин.", "-Наджелудочковая экстрасистолия", kWithoutChestLeads},
         {kFibrillation, "Желудочковая"}, "2"},
        {"ventricular bigeminy, I and II", VentricularBigeminy(36), {1, 2},
         {"-Синусовый ритм с ЧСС  67 уд/мин.", kVentricularBigeminy, kWithoutChestLeads}, {kFibrillation, kBradycardia}, "3"},
        {"ventricular bigeminy, III and aVR", VentricularBigeminy(35), {3, 4},
         {"-Синусовый ритм с ЧСС  67 уд/мин.", kVentricularBigeminy, kLimited}, {kFibrillation, kBradycardia}, "3"},
        {"ventricular ectopy with a run of three, II and III", VentricularEctopyWithOneShortPair(), {2, 3},
         {"-Желудочковая экстрасистолия", "-Эпизод желудочкового ритма (пробежка неустойчивой желудочковой тахикардии)",
          kLimited},
         {kFibrillation}, "6"},
        {"complete block, wide escape, II and III", CompleteBlockWideEscape(), {2, 3},
         {"-Желудочковый ритм (идиовентрикулярный) с ЧСС  34 уд/мин.", "-АВ-блокада III степени", kLimited},
         {kExtrasystole}, "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
    }
}
