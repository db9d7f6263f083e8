// The JSON answer document: byte-exact answers for fixture states (member
// order, layout, escapes), the presence rules of the conditional members,
// the two recommendations and the range errors that fail the answer.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "results/json/json_answer.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using OJson = nlohmann::ordered_json;
namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;

namespace {

// The anamnesis for the state that Prepare() sets: a man of 45, client type 1 and the rest 0.
// Numbers are written as strings, and the texts of the diagnoses repeat their codes, here "0".
const std::string kAnamnesis =
    "\"anamnesis\" : { \"gender\" : \"1\", \"age\" : \"45\", \"constitution\" : \"0\", \"systolic\" : \"0\", "
    "\"diastolic\" : \"0\", \"diagnoses\" : { \"code1\" : \"0\", \"text1\" : \"0\", \"code2\" : \"0\", "
    "\"text2\" : \"0\" }, \"clientType\" : \"1\" }";

// The intervals carry two decimals, so 0.1 becomes "0.10", while the Sokolow value keeps one. The
// "qtc(F)" of 0.41 is not among the values set in Prepare(); it is what Fridericia's formula
// gives: RR is 60 / 75 = 0.8 s, its cube root about 0.928, and 0.38 / 0.928 is 0.41.
const std::string kMainParameters =
    "\"mainParameters\" : { \"heartRate\" : { \"units\" : \"уд/мин\", \"value\" : \"75\", \"text\" : \"\" }, "
    "\"electricAxis\" : { \"units\" : \"°\", \"value\" : \"45\", \"text\" : \"нормальная\" }, "
    "\"indSoc\" : { \"units\" : \"\", \"value\" : \"25.3\" }, "
    "\"pq\" : { \"units\" : \"сек\", \"value\" : \"0.16\" }, "
    "\"p\" : { \"units\" : \"сек\", \"value\" : \"0.10\" }, "
    "\"qrs\" : { \"units\" : \"сек\", \"value\" : \"0.09\" }, "
    "\"qt\" : { \"units\" : \"сек\", \"value\" : \"0.38\" }, "
    "\"qtd\" : { \"units\" : \"сек\", \"value\" : \"0.42\" }, "
    "\"qtc\" : { \"units\" : \"сек\", \"value\" : \"0.42\" }, "
    "\"qtc(F)\" : { \"units\" : \"сек\", \"value\" : \"0.41\" }, "
    "\"sp\" : { \"units\" : \"\", \"value\" : \"-0\" } }";

// The table for an ECG without wave measurements: ten rows, each with twelve zeros, one per lead.
// A semicolon follows every entry, the last one too.
std::string ParametersTable() {
    std::string zeros;
    for (int lead = 1; lead <= 12; ++lead) zeros += "0;";
    std::string t = "\"parametersTable\" : { ";
    const char* const names[] = {"pPlus", "pMinus", "Q", "durationQ", "rHeigth", "r2Heigth", "s", "st", "tPlus", "tMinus"};
    for (const char* name : names) {
        // Compares the pointers, not the text. It is false for the first row alone, which
        // therefore gets no comma before it.
        if (name != names[0]) t += ", ";
        t += std::string("\"") + name + "\" : \"" + zeros + "\"";
    }
    return t + " }";
}

class AnswerDocument : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        Prepare();
    }
    // Kept apart from SetUp() because tests with a loop reset the process state for each case and
    // must then build the same ECG again.
    void Prepare() {
        // A fresh log for each preparation, so Logged() cannot find a line from an earlier case.
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
        ConclusionProcess().ClientType = 1;
        // A normal ECG of 12 leads at 75 per minute, three cycles in group 1,
        // of a man (the sex letter the import stores).
        current.AnalysisPatientRecord.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, "М");
        auto& wa = WA();
        wa.patient.PatientAge = 45;
        wa.layout.ChannelsPerGroup = 12;
        wa.mvalues.ReportedQtLimit = 0.42f;
        auto& r0 = wa.meas.Measurements.Values[0];
        r0[ef::kHeartRate] = 75;
        r0[ef::kLowestRate] = 70;
        r0[ef::kHighestRate] = 80;
        r0[ef::kAxis] = 45;
        r0[ef::kSokolow] = 25.3f;
        r0[ef::kPq] = 0.16f;
        r0[ef::kPDuration] = 0.1f;
        r0[ef::kQrs] = 0.09f;
        r0[ef::kQt] = 0.38f;
        r0[ef::kQtc] = 0.42f;
        wa.meas.Measurements.EcgCodes[ec::kAxisClass] = 4;
        // Onsets are in samples of 4 ms. The first RR value is counted from the start of the
        // group: 174 * 4 = 696, then (366 - 174) * 4 = 768 and (558 - 366) * 4 = 768, which is the
        // "696,768,768" expected below.
        wa.beatpass.FusedQrsOnset[1][1] = 174;
        wa.beatpass.FusedQrsOnset[1][2] = 366;
        wa.beatpass.FusedQrsOnset[1][3] = 558;
        wa.cycles.CycleCount[1] = 3;
        // The date alone does not make an earlier ECG. The dynamic members appear once a test
        // gives this record an id other than 0.
        previous.SetEcgDateTime(EncodeDate(2023, 11, 15));
    }

    static void Write(int channel, std::initializer_list<const char*> lines) {
        for (const char* line : lines) ConclWriteLn(channel, line);
    }
    static ConclusionResult& Result() { return CA().ecg.result; }

    // Builds the answer for the present state. It can be called several times in a test, each time
    // with a new request over the same records, and the outputs land in the fixture's fields.
    std::string Answer() {
        // The callback supplies the "FullParam" text. It also notes the heart rate in the work
        // area at the moment it runs, which lets a test check the order of the steps.
        AnswerRequest request{current, previous, rrPrevious, rr2, category, false, false, [this] {
                                  heartRateSeenBySnapshot = WA().beatresults.HeartRate;
                                  return RenderAnswerText(OJson{{"dp_takt", "0"}});
                              }};
        // A start value that is no JSON, so an answer that was not written makes the parsing or
        // the comparison fail.
        std::string answer = "untouched";
        CreateDiagnJSON(request, answer);
        return answer;
    }
    // Lists the top-level names in the order of the text. This needs ordered_json, because the
    // default json type would sort them by name.
    std::vector<std::string> Members() {
        std::vector<std::string> names;
        const OJson doc = OJson::parse(Answer());
        for (const auto& [name, value] : doc.items()) names.push_back(name);
        return names;
    }
    // Compares the end of each log line, so whatever the log puts before the message does not
    // matter. The length check keeps the start position from wrapping below zero.
    static bool Logged(const std::string& text) {
        for (const std::string& line : BaseProcess().MainLog->lines())
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }

    ScopedWorkDir dir;
    TPacientInfo current, previous;
    // rr2 is an output of the answer. It starts as "stale" to show that an ECG without a second
    // group clears it instead of leaving the old text.
    std::string rrPrevious, rr2 = "stale";
    // An output as well; -1 differs from the 0 expected for a normal ECG, so a missing assignment
    // is noticed.
    int32_t category = -1;
    // Stays at -1 if the snapshot callback does not run.
    int heartRateSeenBySnapshot = -1;
};

}  // namespace

TEST_F(AnswerDocument, NormalEcgWithoutEarlierEcg) {
    // The text stands under marker 2 and not as a statement under 1, so "abnormalities" stays
    // empty.
    Write(ONEECG, {"", "1", "", "2", " Норма ", "", "1"});
    Result().CoreConclusion.Level = 1;
    // The short comment comes back in capitals with its spaces kept, three before the word and one
    // after.
    current.SetCommentText("   Норма ");
    // No statement code is set, so "abnormalityCodes" is "0" and "EKCodes" is left out, while
    // "rohmineCodes" stays as an empty text. Without an earlier ECG there are no dynamic members.
    EXPECT_EQ(Answer(),
              "{ " + kAnamnesis + ", " + kMainParameters + ", " + ParametersTable() +
                  ", \"FullParam\" : { \"dp_takt\" : \"0\" }, "
                  "\"decision\" : { \"regRec\" : { \"code\" : \"\", \"text\" : \"\" }, "
                  "\"deliveryRec\" : { \"code\" : \"1\", \"text\" : \"\" }, \"abnormalities\" : {}, "
                  "\"exludedAbnormalities\" : {}, \"cito\" : \"false\" }, "
                  "\"commonRec\" : { \"code\" : \"1\", \"text\" : \"Вариант нормы \" }, "
                  "\"abnormalityCodes\" : \"0\", \"rohmineCodes\" : \"\", \"rrIntervals\" : \"696,768,768\", "
                  "\"shortComment\" : \"   НОРМА \" }");
    // The main parameters are built before the snapshot is written.
    EXPECT_EQ(heartRateSeenBySnapshot, 75);
    EXPECT_EQ(category, 0);
    EXPECT_EQ(rr2, "");
    // The codes are logged even when there are none, so the line ends right after the colon and
    // space.
    EXPECT_TRUE(Logged("rohmineCodes: "));
}

TEST_F(AnswerDocument, ComparedWithAnEarlierEcg) {
    // An id other than 0 is what brings the dynamic members into the answer.
    previous.SetEcgId(3);
    rrPrevious = "800,800";
    // The second group gives 100 * 4 = 400 and (300 - 100) * 4 = 800, the "400,800" of
    // "rrIntervals2".
    WA().beatpass.FusedQrsOnset[2][1] = 100;
    WA().beatpass.FusedQrsOnset[2][2] = 300;
    WA().cycles.CycleCount[2] = 2;
    // The earlier ECG's "1"; a statement whose explanation carries a quotation
    // mark, a backslash, a tab, a "/" and Cyrillic; the comparison block; the
    // closing lines.
    Write(ONEECG, {"1", "1", "-Инфаркт ", "0", " Q в V5\t\"глубокий\" \\ 1/2 ", "8", "3",
                   "            По сравнению с ЭКГ  3   от 15-11-23", "0", " ЧСС +12", "1", "-Отмеч. появление X ",
                   "7", "3", "9", "10", "3", "-Показать врачу  "});
    // The part before 9 becomes the numbered strings, with marker 3 as the font of "A". The part
    // after it becomes the recommendation comment, with font 14 and text "R".
    Write(TAKTECG, {"3", "A", "9", "14", "R"});
    auto& r = Result();
    r.CoreConclusion.Level = 5;
    // With row 644 at 1 and wall 5 set below, 27 gives 10.4.1 and 10.3.2 and the two-digit 29. 61
    // adds to neither list; it supplies the "regRec" advice.
    r.CoreConclusion.Codes[1] = 27;
    r.CoreConclusion.Codes[2] = 61;
    r.DynamicsRecommendationCode = 4;
    // With the comparison marked as run, "dynamicRec" takes the text of its code; otherwise the
    // text would stay empty.
    r.ComparisonRan = 1;
    CA().ecg.findings.FindingFlags.V5[644] = 1;
    CA().ecg.statements.StatementLocalisation[27][5] = 1;
    current.SetCommentText("27,61");
    // The rate line comes before any statement of the comparison block, so it is filed under a
    // first abnormality named by a single space. The statement after it becomes number 2 and has
    // no explanation lines. The "По сравнению" heading is not listed; number and date are taken
    // from the earlier record.
    const std::string dynamic =
        "{ \"ecgheader\" : { \"num\" : \"3\", \"date\" : \"15-11-23\" }, \"abnormalities\" : { "
        "\"abnormality1\" : \" \", \"text1\" : { \"subtext0\" : \"ЧСС +12\" }, "
        "\"abnormality2\" : \"-Отмеч. появление X\", \"text2\" : {} }, \"cito\" : \"false\", \"dynamicCode\" : \"4\" }";
    // In the explanation the quotation mark, backslash and tab are escaped, while "/" and Cyrillic
    // stay as they are. The closing "-Показать врачу  " supplies the "deliveryRec" text, without
    // its dash and trailing spaces. Level 5 outranks dynamics code 4 in "commonRec".
    EXPECT_EQ(Answer(),
              "{ " + kAnamnesis + ", " + kMainParameters + ", " + ParametersTable() +
                  ", \"FullParam\" : { \"dp_takt\" : \"0\" }, "
                  "\"decision\" : { \"regRec\" : { \"code\" : \"61\", \"text\" : \"Снимите правые грудные отведения\" }, "
                  "\"deliveryRec\" : { \"code\" : \"5\", \"text\" : \"Показать врачу\" }, "
                  "\"abnormalities\" : { \"abnormality1\" : \"-Инфаркт\", "
                  "\"text1\" : { \"subtext0\" : \"Q в V5\\t\\\"глубокий\\\" \\\\ 1/2\" } }, "
                  "\"exludedAbnormalities\" : {}, \"cito\" : \"false\" }, "
                  "\"dynamicDecision\" : " + dynamic + ", \"dynamicDecisionwithBaseECG\" : " + dynamic +
                  ", \"dynamicDecisionwitSeriesECG\" : { \"cito\" : \"false\", \"dynamicCode\" : \"4\", "
                  "\"recomendationComment\" : { \"font\" : \"14\", \"text\" : \"R\" }, "
                  "\"strings1\" : { \"font1\" : 3, \"text1\" : \"A\" }, \"strings2\" : {} }, "
                  "\"dynamicRec\" : { \"code\" : \"4\", \"text\" : \"Отправьте ЭКГ врачу-функционалисту в дневное время\" }, "
                  "\"commonRec\" : { \"code\" : \"5\", \"text\" : \"Обратиться к врачу в течении 1-2 дней\" }, "
                  "\"abnormalityCodes\" : \"27,61\", \"EKCodes\" : \"10.4.1,10.3.2\", \"rohmineCodes\" : \"29\", "
                  "\"rrIntervals\" : \"696,768,768\", \"rrIntervals_previous\" : \"800,800\", "
                  "\"rrIntervals2\" : \"400,800\", \"shortComment\" : \"27,61\" }");
    // The caller's string receives the same text as the "rrIntervals2" member.
    EXPECT_EQ(rr2, "400,800");
    EXPECT_TRUE(Logged("rohmineCodes: 29"));
}

// A beat without a fused QRS onset stands at its own group's RR interval
// after the beat before it: each group's text reads its own intervals.
TEST_F(AnswerDocument, EachGroupsRrTextReadsItsOwnIntervals) {
    auto& bp = WA().beatpass;
    bp.FusedQrsOnset[1][2] = 0;
    bp.CycleRrIntervals[1][1] = 40;
    bp.CycleRrIntervals[2][1] = 150;
    bp.FusedQrsOnset[2][1] = 100;
    bp.FusedQrsOnset[2][2] = 0;
    bp.FusedQrsOnset[2][3] = 500;
    WA().cycles.CycleCount[2] = 3;
    const OJson doc = OJson::parse(Answer());
    // Beat 2 has no onset, so it is placed 40 samples after beat 1: 40 * 4 = 160, at sample 174 +
    // 40 = 214. Beat 3 is then measured from there, (558 - 214) * 4 = 1376.
    EXPECT_EQ(doc["rrIntervals"], "696,160,1376");
    // The same steps with the second group's interval of 150: 100 * 4 = 400, 150 * 4 = 600, and
    // (500 - 250) * 4 = 1000. With the first group's 40 the last two would read 160 and 1440.
    EXPECT_EQ(doc["rrIntervals2"], "400,600,1000");
}

TEST_F(AnswerDocument, PresenceOfTheConditionalMembers) {
    const std::vector<std::string> always_first = {"anamnesis", "mainParameters", "parametersTable", "FullParam",
                                                   "decision"};
    const std::vector<std::string> dynamic = {"dynamicDecision", "dynamicDecisionwithBaseECG",
                                              "dynamicDecisionwitSeriesECG", "dynamicRec"};
    // Joins the name lists in the given order; the order counts, since Members() is compared as a
    // sequence.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // No earlier ECG, nothing optional: the refusal shape.
    WA().cycles.CycleCount[1] = 0;
    EXPECT_EQ(Members(), join({always_first, {"commonRec", "abnormalityCodes", "rohmineCodes", "rrIntervals"}}));
    // With no cycles the text is empty, yet the member itself remains, unlike "rrIntervals2",
    // which is dropped when empty.
    EXPECT_EQ(OJson::parse(Answer())["rrIntervals"], "");

    // An earlier ECG that was refused: the dynamic members all the same, read
    // from channels holding none of their lines.
    previous.SetEcgId(7);
    const OJson doc = OJson::parse(Answer());
    EXPECT_EQ(Members(), join({always_first, dynamic, {"commonRec", "abnormalityCodes", "rohmineCodes", "rrIntervals"}}));
    EXPECT_EQ(doc["dynamicDecision"]["abnormalities"], OJson::object());
    // Without any lines in channel 2 the comment falls back to font 3 and an empty text.
    EXPECT_EQ(RenderAnswerText(doc["dynamicDecisionwitSeriesECG"]["recomendationComment"]),
              "{ \"font\" : \"3\", \"text\" : \"\" }");
    // No comparison ran, so code 0 has no text here. After a comparison the same code reads "Без
    // динамики".
    EXPECT_EQ(RenderAnswerText(doc["dynamicRec"]), "{ \"code\" : \"0\", \"text\" : \"\" }");

    // Every optional text present.
    CA().ecg.result.CoreConclusion.Codes[1] = 27;
    CA().ecg.findings.FindingFlags.V5[644] = 1;
    rrPrevious = "800";
    WA().beatpass.FusedQrsOnset[2][1] = 100;
    WA().cycles.CycleCount[2] = 1;
    current.SetCommentText("27");
    EXPECT_EQ(Members(), join({always_first, dynamic,
                               {"commonRec", "abnormalityCodes", "EKCodes", "rohmineCodes", "rrIntervals",
                                "rrIntervals_previous", "rrIntervals2", "shortComment"}}));
}

// A refused reported ECG was compared with nothing: with an earlier ECG in
// the request, its comparison objects carry an empty header and the answer
// no earlier RR text, whether its analysis or its conclusion was refused.
// A refused conclusion that still reports a comparison (the rate change of
// a paced rhythm) names the ECG it was compared with.
TEST_F(AnswerDocument, RefusedReportedEcgNamesNoEarlierEcgUnlessItReportsAComparison) {
    struct Case {
        const char* name;
        // The earlier ECG is named when the analysis was not aborted and the conclusion was either
        // not refused or still compared. An aborted analysis wins over a comparison flag left at
        // 1, as the third case shows.
        uint8_t abort, refused, compared;
        bool names;
    } cases[] = {
        {"concluded and compared", 0, 0, 1, true},
        {"analysis refused", 1, 0, 0, false},
        {"analysis refused, a comparison left from before", 1, 0, 1, false},
        {"conclusion refused", 0, 1, 0, false},
        {"conclusion refused, its comparison standing", 0, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        // The reset cleared the log, the phrases and the measurements, which the answer needs
        // again.
        Prepare();
        previous.SetEcgId(3);
        rrPrevious = "800,800";
        WA().run.AbortFlag = c.abort;
        Result().ConclusionRefused = c.refused;
        Result().ComparisonRan = c.compared;
        const OJson doc = OJson::parse(Answer());
        // When no ECG is named, "ecgheader" stays in the answer as an empty object; the member is
        // not dropped.
        const OJson header = c.names ? OJson::parse(R"({"num":"3","date":"15-11-23"})") : OJson::object();
        EXPECT_EQ(doc["dynamicDecision"]["ecgheader"], header);
        EXPECT_EQ(doc["dynamicDecisionwithBaseECG"]["ecgheader"], header);
        // The earlier RR text follows the same rule as the header, although the request carries
        // "800,800" in every case.
        EXPECT_EQ(doc.contains("rrIntervals_previous"), c.names);
    }
}

TEST_F(AnswerDocument, RecommendationsByEarlierEcgComparisonAndCodes) {
    // Where a comparison ran and the level is below 8, the expected "commonRec" is the larger of
    // level and dynamics code: 2 with 7 gives 7, and 7 with 2 stays 7. Level 8 stands outside this
    // order, so dynamics code 4 replaces it.
    struct Case {
        const char* name;
        bool earlier, compared;
        uint8_t level, dynamics;
        const char* common;
        // nullptr means that the member must be absent, which is the case without an earlier ECG.
        const char* dynamicRec;
    } cases[] = {
        {"level 1 alone", false, false, 1, 0, "{ \"code\" : \"1\", \"text\" : \"Вариант нормы \" }", nullptr},
        {"refused ECG", false, false, 0, 0, "{ \"code\" : \"0\", \"text\" : \"Отказ \" }", nullptr},
        {"level 8", false, false, 8, 0, "{ \"code\" : \"8\", \"text\" : \"Рекомендация по доснятию \" }", nullptr},
        {"no comparison for the reported ECG", true, false, 3, 0,
         "{ \"code\" : \"3\", \"text\" : \"Не существенная патология. При наличии жалоб обратиться к врачу\" }",
         "{ \"code\" : \"0\", \"text\" : \"\" }"},
        {"comparison without a dynamics code", true, true, 1, 0,
         "{ \"code\" : \"1\", \"text\" : \"Вариант нормы \" }", "{ \"code\" : \"0\", \"text\" : \"Без динамики\" }"},
        {"urgent dynamics", true, true, 2, 7, "{ \"code\" : \"7\", \"text\" : \"Срочно обратиться к врачу \" }",
         "{ \"code\" : \"7\", \"text\" : \"СРОЧНО отправьте ЭКГ врачу-функционалисту\" }"},
        // An improvement alone keeps the level's advice.
        {"improvement beside level 5", true, true, 5, 1,
         "{ \"code\" : \"5\", \"text\" : \"Обратиться к врачу в течении 1-2 дней\" }",
         "{ \"code\" : \"1\", \"text\" : \"Отмечается улучшение\" }"},
        // A minor change never lowers the advice of the ECG's own findings.
        {"minor change beside level 7", true, true, 7, 2, "{ \"code\" : \"7\", \"text\" : \"Срочно обратиться к врачу \" }",
         "{ \"code\" : \"2\", \"text\" : \"Динамика ЭКГ не требует обращения к врачу-функционалисту\" }"},
        // Level 8 (a recording of fewer leads) gives way to a change only:
        // no change or an improvement alone keeps the advice to record again.
        {"no change beside level 8", true, true, 8, 0,
         "{ \"code\" : \"8\", \"text\" : \"Рекомендация по доснятию \" }",
         "{ \"code\" : \"0\", \"text\" : \"Без динамики\" }"},
        {"improvement beside level 8", true, true, 8, 1,
         "{ \"code\" : \"8\", \"text\" : \"Рекомендация по доснятию \" }",
         "{ \"code\" : \"1\", \"text\" : \"Отмечается улучшение\" }"},
        {"change beside level 8", true, true, 8, 4,
         "{ \"code\" : \"4\", \"text\" : \"Обратиться к врачу в ближайшее время\" }",
         "{ \"code\" : \"4\", \"text\" : \"Отправьте ЭКГ врачу-функционалисту в дневное время\" }"},
        {"Latin c of code 6", true, true, 2, 6,
         "{ \"code\" : \"6\", \"text\" : \"Обратиться к врачу в течении 1-2 дней, но при наличии жалоб -срочно\" }",
         "{ \"code\" : \"6\", \"text\" : \"c" "рочно, иначе в дневное время отправьте ЭКГ врачу-функционалисту\" }"},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        Prepare();
        // The record belongs to the fixture and not to the process state, so the id is written in
        // both cases; otherwise the 2 of an earlier case could remain.
        previous.SetEcgId(c.earlier ? 2 : 0);
        Result().CoreConclusion.Level = c.level;
        Result().DynamicsRecommendationCode = c.dynamics;
        Result().ComparisonRan = c.compared ? 1 : 0;
        const OJson doc = OJson::parse(Answer());
        // Compared as rendered text, which checks the member order and the spacing along with the
        // values.
        EXPECT_EQ(RenderAnswerText(doc["commonRec"]), c.common) << c.name;
        if (c.dynamicRec)
            EXPECT_EQ(RenderAnswerText(doc["dynamicRec"]), c.dynamicRec) << c.name;
        else
            EXPECT_FALSE(doc.contains("dynamicRec")) << c.name;
        // The flag follows the level of the ECG's own findings. In the urgent dynamics case
        // "commonRec" is 7, but the level is 2, so "cito" stays "false".
        EXPECT_EQ(doc["decision"]["cito"], c.level == 7 ? "true" : "false") << c.name;
    }
}

// "gender" is the sex the analysis used: the letter of the record it read,
// "М" a man and any other a woman, whatever the patient record says.
TEST_F(AnswerDocument, GenderIsTheSexTheAnalysisUsed) {
    // The two sources contradict each other in the second and third case, and the letter wins both
    // times. An empty letter counts as a woman.
    struct Case {
        const char* analysed;
        TSex patient_record;
        const char* gender;
    } cases[] = {
        {"М", sMale, "1"},
        {"Ж", sMale, "0"},
        {"М", sFemale, "1"},
        {"", sMale, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analysed);
        // The letter and the sex are both overwritten for each case, so the loop needs no reset.
        current.AnalysisPatientRecord.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, c.analysed);
        current.SetSex(c.patient_record);
        EXPECT_EQ(OJson::parse(Answer())["anamnesis"]["gender"], c.gender);
    }
}

TEST_F(AnswerDocument, AnamnesisFromThePatientRecord) {
    current.AnalysisPatientRecord.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, "Ж");
    current.SetSystolic(130);
    current.SetDiastolic(85);
    current.SetConstitution(2);
    // There is no wording for a diagnosis code: 21 appears as "code1" and again, as digits, in
    // "text1".
    current.SetDiagnosisCode1(21);
    current.SetDiagnosisCode2(4);
    // The age is read from the work area, so it is set there and not on the patient record like
    // the values above.
    WA().patient.PatientAge = 71;
    EXPECT_EQ(RenderAnswerText(OJson::parse(Answer())["anamnesis"]),
              "{ \"gender\" : \"0\", \"age\" : \"71\", \"constitution\" : \"2\", \"systolic\" : \"130\", "
              "\"diastolic\" : \"85\", \"diagnoses\" : { \"code1\" : \"21\", \"text1\" : \"21\", \"code2\" : \"4\", "
              "\"text2\" : \"4\" }, \"clientType\" : \"1\" }");
}

TEST_F(AnswerDocument, AbnormalityCodesText) {
    // The first slot is written even when it is 0, and later zeros are skipped: {0, 26, 0, 5}
    // gives "0,26,5". An empty conclusion therefore reads "0". The last case fills all ten slots.
    struct Case {
        std::vector<int> codes;
        const char* text;
    } cases[] = {
        {{}, "0"},
        {{41, 26}, "41,26"},
        {{0, 26, 0, 5}, "0,26,5"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 127}, "1,2,3,4,5,6,7,8,9,127"},
    };
    for (const auto& c : cases) {
        Zaklu z;
        // The slots count from 1, so the first code of the vector goes to slot 1.
        for (std::size_t k = 0; k < c.codes.size(); ++k) z.Codes[static_cast<long long>(k) + 1] = static_cast<uint8_t>(c.codes[k]);
        EXPECT_EQ(AbnormalityCodesText(z), c.text);
    }
}

TEST_F(AnswerDocument, CodesOutsideTheTextTablesFailTheAnswer) {
    std::string answer = "kept";
    // Level 8 is the last one with a text, so 9 lies just outside the table.
    Result().CoreConclusion.Level = 9;
    // Built by hand instead of through Answer(), because the string must still be readable after
    // the throw.
    AnswerRequest request{current, previous, rrPrevious, rr2,
                          category, false, false, [] { return RenderAnswerText(OJson::object()); }};
    EXPECT_THROW(CreateDiagnJSON(request, answer), RangeError);
    // A failed answer leaves the caller's string as it was, so no partly written document can be
    // taken for a result.
    EXPECT_EQ(answer, "kept");

    // Back to a valid level, so that the second throw can come from the dynamics code alone.
    Result().CoreConclusion.Level = 1;
    // The dynamics text is looked up only for an ECG compared with an earlier one, so both the id
    // and the comparison mark are needed to reach code 8, the first beyond the table's last entry,
    // 7.
    previous.SetEcgId(2);
    Result().ComparisonRan = 1;
    Result().DynamicsRecommendationCode = 8;
    EXPECT_THROW(CreateDiagnJSON(request, answer), RangeError);
    EXPECT_EQ(answer, "kept");
}
