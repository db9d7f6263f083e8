// Short requests of twelve-signal files that hold chest leads at other
// positions than V1..V6, and of labelled twelve-lead files beside which a
// signal left out carries header fields no lead is read with, against the
// default tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/other_chest_leads.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

constexpr const char* kRecorded = "07.06.2024 10:15:00";

// Left ventricular hypertrophy by voltage: S in V1 of 1.6 mV and R in V5 of
// 2.4 mV (a Sokolow-Lyon index of 40 mm).
SyntheticEcgOptions LeftVentricularHypertrophy() {
    SyntheticEcgOptions o = PlainRecording(12);
    o.chest[0].s = -1.6;
    o.chest[4].r = 2.4;
    return o;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class LeftOutSignalsAnswer : public DefaultTablesTest {
protected:
    std::filesystem::path LogPath() const { return dir_.path() / "log" / "vuzodarovaza.log"; }
    // The answer to the file as an item and the log lines its request wrote.
    std::pair<std::string, std::string> AnswerAndLog(const std::vector<uint8_t>& edf) {
        if (std::filesystem::exists(LogPath())) std::filesystem::resize_file(LogPath(), 0);
        std::string answer = ShortAnswer(ItemDocument(edf, kRecorded, 1));
        return {std::move(answer), ReadFile(LogPath())};
    }
};

}  // namespace

// A left ventricular hypertrophy recorded with right-sided leads V3R..V6R in
// the slots of V3..V6, or posterior leads V7..V9 in those of V4..V6: those
// signals are left out (one log line names them and why), never read as
// V3..V6, so no "НОРМА" is read off them; the recording answers as its
// leads placed alone, read with those leads: the rhythm and the line naming
// the chest leads not read, level 8 (the hypertrophy's voltage needs V5 and
// V6).  The twelve standard leads of the same recording read the
// hypertrophy.
TEST_F(LeftOutSignalsAnswer, RightSidedAndPosteriorLeadsAreNeverReadAsTheTwelve) {
    const std::string kLeftOut = "EDF signals left out, read as no lead: ";
    const std::string kWhy =
        "(its label names a chest lead at another position than V1-V6, read as none of the twelve)";
    const SyntheticEcgOptions lvh = LeftVentricularHypertrophy();
    const ordered_json twelve =
        ordered_json::parse(ShortAnswer(ItemDocument(EdfOfLeads(lvh, AllLeads()), kRecorded, 1)));
    ASSERT_TRUE(Holds(ConclusionLines(twelve), "Гипертрофия левого желудочка")) << Joined(ConclusionLines(twelve));
    struct Case {
        const char* name;
        SyntheticEcgOptions other;
        std::size_t first;
        std::vector<std::string> labels;
        std::vector<int> placed;
        const char* line;  // the line on the chest leads not read
    } cases[] = {
        {"right-sided V3R-V6R", AsRightSidedLeads(lvh), 8, {"ECG V3R", "ECG V4R", "ECG V5R", "ECG V6R"},
         {1, 2, 3, 4, 5, 6, 7, 8}, "Заключение сформировано без отведений V3-V6 (менее 12 отведений)"},
        {"posterior V7-V9", AsPosteriorLeads(lvh), 9, {"ECG V7", "ECG V8", "ECG V9"}, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         "Заключение сформировано без отведений V4-V6 (менее 12 отведений)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [answer, log] = AnswerAndLog(EdfWithOtherPositions(lvh, c.other, c.first, c.labels));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(answer.find("НОРМА"), std::string::npos) << answer;
        const ordered_json doc = ordered_json::parse(answer);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(doc["commonRec"]["code"], "8") << Joined(lines);
        EXPECT_TRUE(Holds(lines, c.line)) << Joined(lines);
        EXPECT_FALSE(Holds(lines, "Гипертрофия")) << Joined(lines);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);  // the rhythm and the line on the fewer leads
        EXPECT_EQ(answer, ShortAnswer(ItemDocument(EdfOfLeads(lvh, c.placed), kRecorded, 1)));
        EXPECT_EQ(Count(log, kLeftOut), 1u) << log;
        std::string listed;
        for (std::size_t k = 0; k < c.labels.size(); ++k)
            listed += (k == 0 ? "signal " : ", signal ") + std::to_string(c.first + k + 1) + " \"" + c.labels[k] +
                      "\" " + kWhy;
        EXPECT_NE(log.find(kLeftOut + listed + " (stored: "), std::string::npos) << log;
    }
}

// A labelled twelve-lead file of the hypertrophy with a thirteenth signal
// left out ("Resp", or an annotation signal) whose ranges are no number or
// lie outside 32 bits, or which stores no samples: the twelve leads answer
// as the twelve-lead file alone, byte for byte, and one log line names each
// field not read, with its signal.
TEST_F(LeftOutSignalsAnswer, OddFieldsOfASignalLeftOutLeaveTheTwelveLeadsRead) {
    const std::string kNotRead = "EDF header fields of signals left out not read";
    const EdfFile control = SyntheticEcgToEdf(GenerateSyntheticEcg(LeftVentricularHypertrophy()));
    const std::string standard = ShortAnswer(ItemDocument(BuildEdf(control), kRecorded, 1));
    ASSERT_NE(standard.find("Гипертрофия левого желудочка"), std::string::npos);
    struct Case {
        const char* name;
        bool annotation;
        int samples_per_record;
        void (*edit)(EdfSignal& s);
        const char* listed;  // the fields the line names; "" for no line
    } cases[] = {
        {"\"Resp\", a physical minimum of -1E20", false, 25, [](EdfSignal& s) { s.physical_min = "-1E20"; },
         "signal 13 \"Resp\" physical minimum \"-1E20\""},
        {"\"Resp\", text in the digital maximum", false, 25, [](EdfSignal& s) { s.digital_max = "abc"; },
         "signal 13 \"Resp\" digital maximum \"abc\""},
        {"\"Resp\" of no samples", false, 0, [](EdfSignal&) {}, ""},
        {"annotations, a digital minimum of -1E20", true, 60, [](EdfSignal& s) { s.digital_min = "-1E20"; },
         "signal 13 \"EDF Annotations\" digital minimum \"-1E20\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = control;
        if (c.annotation)
            InsertAnnotationSignal(f, 12, c.samples_per_record);
        else
            InsertOtherSignal(f, 12, "Resp", c.samples_per_record);
        c.edit(f.signals[12]);
        const auto [answer, log] = AnswerAndLog(BuildEdf(f));
        EXPECT_EQ(answer, standard);
        EXPECT_EQ(Count(log, kNotRead), *c.listed ? 1u : 0u) << log;
        if (*c.listed) {
            EXPECT_NE(log.find(c.listed), std::string::npos) << log;
        }
    }
}
