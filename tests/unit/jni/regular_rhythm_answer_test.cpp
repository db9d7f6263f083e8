// Fibrillation is an irregularity of the beats: a rhythm whose beats repeat
// one interval is read as flutter where its waves are measured, as the
// wide-QRS tachycardia where its complexes are wide, never as fibrillation,
// and its rate text shows one rate; a recording of one or two leads reads no
// fibrillation from beats that repeat two intervals.  Irregular rhythms keep
// their fibrillation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/regular_rhythm_recordings.h"
#include "support/request_answers.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kFibrillation = "Фибрилляция";
const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";
const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
const std::string kRateText = "с ЧСС ";

// The rate text of the line that opens with `statement`: what follows "с ЧСС ".
std::string RateTextOf(const std::vector<std::string>& lines, const std::string& statement) {
    for (const std::string& l : lines) {
        if (l.rfind(statement, 0) != 0) continue;
        const std::size_t at = l.find(kRateText);
        return at == std::string::npos ? std::string() : l.substr(at + kRateText.size());
    }
    return std::string();
}

class RegularRhythmAnswers : public DefaultTablesTest {};

}  // namespace

// Flutter at a fixed conduction ratio, its RR intervals constant: through a
// left bundle-branch block whose QRS onsets the flutter waves move (the
// fiducial intervals spread from 0.34 to 0.46 s), and through a narrow QRS
// with waves small enough for the atrial-wave decision to take them for
// fibrillation waves.  Each reads one rate, also where the fiducials' spread
// showed three before; the flutter through the block reads flutter with the
// block, not urgent.
TEST_F(RegularRhythmAnswers, StrictlyRegularRhythmIsNeverFibrillation) {
    struct Case {
        LinesCase lines;
        std::string rhythm;  // the line whose rate text shows one rate
    };
    const Case cases[] = {
        {{"flutter 2:1 at 150 per minute, left bundle-branch block", FlutterTwoToOneWithLbbb(), AllLeads(),
          {"-Трепетание предсердий (правильная форма) с проведением 2:1", kLbbb},
          {kWide, kFibrillation, "Синусов", kUndetermined}, "5"},
         "-Трепетание предсердий"},
        {{"flutter 2:1 at 150 per minute, narrow QRS, small waves", FlutterTwoToOneWithSmallWaves(), AllLeads(),
          {"-Трепетание предсердий (правильная форма) с проведением 2:1"}, {kFibrillation, kUndetermined}, "5"},
         "-Трепетание предсердий"},
        {{"flutter 4:1 at 75 per minute, narrow QRS, small waves", FlutterFourToOneWithSmallWaves(), AllLeads(),
          {"-Трепетание предсердий (правильная форма) с проведением 4:1"}, {kFibrillation, kUndetermined}, "5"},
         "-Трепетание предсердий"},
        // Read as flutter or as the wide-QRS tachycardia before, with a
        // rate text of 142 - 150 - 160 and 144 - 150 - 156.
        {{"flutter 2:1 at 150 per minute, narrow QRS", FlutterTwoToOne(), AllLeads(),
          {"-Трепетание предсердий (правильная форма) с проведением 2:1"}, {kFibrillation, kUndetermined}, "5"},
         "-Трепетание предсердий"},
        {{"flutter 2:1 at 150 per minute, left bundle-branch block, default waves",
          WithFlutter(LeftBundleBranchBlock(11), 2), AllLeads(),
          {"-Трепетание предсердий (правильная форма) с проведением 2:1", kLbbb},
          {kWide, kFibrillation, "Синусов", kUndetermined}, "5"},
         "-Трепетание предсердий"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.name);
        const ordered_json doc = AnswerWithLines(c.lines);
        const auto lines = ConclusionLines(doc);
        EXPECT_EQ(doc["commonRec"]["code"], c.lines.level);
        EXPECT_EQ(doc["decision"]["cito"], std::string(c.lines.level) == "7" ? "true" : "false");
        const std::string rate = RateTextOf(lines, c.rhythm);
        EXPECT_FALSE(rate.empty()) << Joined(lines);
        EXPECT_EQ(rate.find(" - "), std::string::npos) << rate;
    }
}

// One or two leads whose beats repeat: a ventricular bigeminy as aVR alone
// (the coupling interval and the pause in turn, or, where the ectopic beats
// are found at their QRS in some and at their T wave in others, pairs of
// intervals that sum to the sinus interval), and a sinus rhythm at 70
// per minute as I and II whose every third complex the detection of II
// misses (the complexes of I fill them).  Neither is read as fibrillation.
// Ectopic complexes as deep as the sinus ones that start on the end of the
// sinus T wave are found at their QRS, not at their T wave, so the bigeminy
// is read.
TEST_F(RegularRhythmAnswers, RepeatingBeatsOfOneOrTwoLeadsAreNoFibrillation) {
    const LinesCase cases[] = {
        {"ventricular bigeminy as aVR alone", VentricularBigeminy(35), {4},
         {kUndetermined, "-Желудочковая экстрасистолия (бигеминия)", kLimited}, {kFibrillation}, "3"},
        {"ventricular bigeminy at 80 per minute as aVR alone, tall ectopic T waves", VentricularBigeminyWithTallT(), {4},
         {kUndetermined, "-Желудочковая экстрасистолия", kLimited}, {kFibrillation}, "3"},
        {"ventricular bigeminy at 80 per minute as aVR alone, deep ectopic complexes on the sinus T",
         VentricularBigeminyWithDeepEctopicQrs(), {4},
         {kUndetermined, "-Желудочковая экстрасистолия (бигеминия)", kLimited}, {kFibrillation}, "3"},
        {"sinus rhythm at 70 per minute, axis +157 degrees, as I and II", RightAxisSinusAt70(), {1, 2},
         {"-Синусовый ритм", kWithoutChestLeads}, {kFibrillation, "Пауза"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        if (c.level != nullptr) {
            EXPECT_EQ(doc["commonRec"]["code"], c.level);
        }
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Irregular rhythms keep their reading: fibrillation through a right
// bundle-branch block at about 170 per minute and through a left one at
// about 110 (fibrillation and the block, not urgent, no pathway phrase),
// fibrillation read on one or two leads, and flutter 4:1 at 70 per minute,
// whose regular beats read flutter as before.
TEST_F(RegularRhythmAnswers, IrregularRhythmsKeepTheirFibrillation) {
    const std::string kTachysystolic = "-Фибрилляция предсердий (тахисистолическая форма) с ЧСС ";
    const std::string kNormosystolic = "-Фибрилляция предсердий (нормосистолическая форма) с ЧСС ";
    const LinesCase cases[] = {
        {"fibrillation, right bundle-branch block, about 170 per minute", FibrillationWithRbbbAt170(), AllLeads(),
         {kTachysystolic, "-Полная блокада правой ножки пучка Гиса"}, {kAccessoryPathway, kWide}, "5"},
        {"fibrillation, left bundle-branch block, about 110 per minute", FibrillationWithLbbbAt110(), AllLeads(),
         {kTachysystolic, "-Полная блокада левой ножки пучка Гиса"}, {kAccessoryPathway, kWide}, "5"},
        {"fibrillation as II alone", WithFibrillation(PlainRecording(11), 0.75, 0.25), {2},
         {kNormosystolic, kLimited}, {}, "5"},
        {"fibrillation as I and II", WithFibrillation(PlainRecording(12), 0.75, 0.25), {1, 2},
         {kNormosystolic, kWithoutChestLeads}, {}, "5"},
        {"fibrillation as aVR alone", WithFibrillation(PlainRecording(13), 0.75, 0.25), {4},
         {kNormosystolic, kLimited}, {}, "5"},
        {"flutter 4:1 at 70 per minute", FlutterFourToOneAt70(), AllLeads(),
         {"-Трепетание предсердий (правильная форма) с проведением 4:1"}, {kFibrillation}, "5"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}
