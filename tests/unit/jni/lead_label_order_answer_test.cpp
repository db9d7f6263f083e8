// Short requests of synthetic 12-lead recordings against the default tables,
// each sent twice: in the standard order and stored chest leads first
// (V1..V6, then I..aVF), every signal under its own label.  The labels place
// the signals, so both answers are the same byte for byte: the normal
// recording reads as normal, the anterior injury names the anterior wall.
// The same holds for labels in the other forms devices write, and the eight
// independent leads alone answer the twelve-lead conclusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"
#include "records/edf_import.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/process_state.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

// The recording as an item, its signals in the standard order or chest leads
// first; each signal keeps its samples and its label, or takes the label
// `relabel` gives its lead (1 I .. 12 V6).
std::string Item(const SyntheticEcgOptions& o, bool chest_first, std::string (*relabel)(int lead) = nullptr) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    if (relabel)
        for (int lead = 1; lead <= 12; ++lead) f.signals[static_cast<std::size_t>(lead - 1)].label = relabel(lead);
    if (chest_first) std::rotate(f.signals.begin(), f.signals.begin() + 6, f.signals.end());
    return ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1);
}

const char* const kLeadNames[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};

// The recording's signals of the leads `stored` (1 I .. 12 V6) as an item,
// in that order and in the lead groups of `recording`; each signal keeps its
// label, or takes the one `relabel` gives its lead.
std::string ItemOfLeads(const SyntheticEcgOptions& o, const std::vector<int>& stored,
                        std::string (*relabel)(int lead) = nullptr, const char* recording = "G") {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    std::vector<EdfSignal> kept;
    for (const int lead : stored) {
        kept.push_back(f.signals.at(static_cast<std::size_t>(lead - 1)));
        if (relabel) kept.back().label = relabel(lead);
    }
    f.signals = std::move(kept);
    f.recording = recording;
    return ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1);
}

std::string Short(const std::string& item) {
    return ProcessShortRequest(TByteArray(item.begin(), item.end())).value_or("");
}

std::string Abnormalities(const ordered_json& doc) {
    std::string lines;
    for (const auto& [key, value] : doc["decision"]["abnormalities"].items())
        if (key.rfind("abnormality", 0) == 0) lines += value.get<std::string>() + "\n";
    return lines;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The abnormality lines of a recording read right: the common advice
// `common`, no hypertrophy and no inferior wall (what reading the chest
// leads as limb leads gives), and the finding, or the rhythm alone when
// `finding` is "".
void ExpectReading(const ordered_json& doc, const std::string& lines, const char* common, const char* finding) {
    EXPECT_EQ(doc["commonRec"]["text"], common) << lines;
    EXPECT_EQ(lines.find("Гипертрофия"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("нижн"), std::string::npos) << lines;
    if (*finding == '\0')
        EXPECT_EQ(Count(lines, "\n"), 1u) << lines;  // the rhythm only
    else
        EXPECT_NE(lines.find(finding), std::string::npos) << lines;
}

class LeadLabelOrderAnswer : public DefaultTablesTest {
protected:
    std::string Log() const { return ReadFile(LogPath()); }
    std::filesystem::path LogPath() const { return dir_.path() / "log" / "vuzodarovaza.log"; }
    // The answer to `item` and the log lines its request wrote.
    std::pair<std::string, std::string> AnswerAndLog(const std::string& item) {
        if (std::filesystem::exists(LogPath())) std::filesystem::resize_file(LogPath(), 0);
        std::string answer = Short(item);
        return {std::move(answer), Log()};
    }
};

}  // namespace

TEST_F(LeadLabelOrderAnswer, ChestFirstRecordingAnswersLikeTheStandardOrder) {
    const std::string kReordered = "EDF leads stored in another order than their positions";
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        const char* common;   // commonRec text
        const char* finding;  // an abnormality line holds it; "" for none beyond the rhythm
    } cases[] = {
        {"normal", PlainRecording(), "Вариант нормы ", ""},
        {"anterior ST elevation", AnteriorStElevation(), "Срочно обратиться к врачу ",
         "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t logged = Count(Log(), kReordered);
        const std::string standard = Short(Item(c.options, false));
        EXPECT_EQ(Count(Log(), kReordered), logged);
        const std::string chest_first = Short(Item(c.options, true));
        ASSERT_FALSE(chest_first.empty());
        EXPECT_EQ(chest_first, standard);

        const ordered_json doc = ordered_json::parse(chest_first);
        const std::string lines = Abnormalities(doc);
        ExpectReading(doc, lines, c.common, c.finding);
        // One log line for the reordered request.
        EXPECT_EQ(Count(Log(), kReordered), logged + 1);
    }
}

// The chest-first recording under the label forms devices write answers as
// the standard one, byte for byte.
TEST_F(LeadLabelOrderAnswer, LabelFormsPlaceAChestFirstRecording) {
    const std::string standard = Short(Item(AnteriorStElevation(), false));
    ASSERT_FALSE(standard.empty());
    struct Case {
        const char* name;
        std::string (*label)(int lead);
    } cases[] = {
        {"v1", [](int lead) {
             std::string s = kLeadNames[lead - 1];
             for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
             return s;
         }},
        {"Lead V1", [](int lead) { return std::string("Lead ") + kLeadNames[lead - 1]; }},
        {"ECG V1-REF", [](int lead) { return std::string("ECG ") + kLeadNames[lead - 1] + "-REF"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Short(Item(AnteriorStElevation(), true, c.label)), standard);
    }
}

// A chest-first recording labelled "ECG V1" .. "ECG aVF" with one label that
// names no lead, or a lead another label names too, answers as the standard
// order, byte for byte: that signal is read at the lead left.  So do
// chest-first files whose every label runs its word into the lead or joins
// it with "_" ("ECGV1", "EKGV1", "Lead_V1"), and one whose II and III are
// labelled "ECGII" and "ECGIII".  One log line lists the signals placed by
// order.
TEST_F(LeadLabelOrderAnswer, OddLabelsPlaceAChestFirstRecording) {
    const std::string kByOrder = "placed by order at the leads left: ";
    const std::string standard = Short(Item(AnteriorStElevation(), false));
    ASSERT_FALSE(standard.empty());
    struct Case {
        const char* name;
        std::string (*label)(int lead);
        const char* by_order;  // the signals listed on the log line; "" for no line
    } cases[] = {
        {"\"ECG 10\" for V4",
         [](int lead) { return lead == 10 ? std::string("ECG 10") : std::string("ECG ") + kLeadNames[lead - 1]; },
         "signal 4 \"ECG 10\" as V4"},
        {"\"ECG 7\" for V1",
         [](int lead) { return lead == 7 ? std::string("ECG 7") : std::string("ECG ") + kLeadNames[lead - 1]; },
         "signal 1 \"ECG 7\" as V1"},
        {"\"ch2\" for II",
         [](int lead) { return lead == 2 ? std::string("ch2") : std::string("ECG ") + kLeadNames[lead - 1]; },
         "signal 8 \"ch2\" as II"},
        {"\"MLII\" for II",
         [](int lead) { return lead == 2 ? std::string("MLII") : std::string("ECG ") + kLeadNames[lead - 1]; }, ""},
        {"a second \"ECG I \" for II",
         [](int lead) { return std::string("ECG ") + kLeadNames[lead == 2 ? 0 : lead - 1] + " "; },
         "signal 7 \"ECG I\" as I, signal 8 \"ECG I\" as II"},
        {"ECGV1", [](int lead) { return std::string("ECG") + kLeadNames[lead - 1]; }, ""},
        {"EKGV1", [](int lead) { return std::string("EKG") + kLeadNames[lead - 1]; }, ""},
        {"Lead_V1", [](int lead) { return std::string("Lead_") + kLeadNames[lead - 1]; }, ""},
        {"ECGII, ECGIII",
         [](int lead) { return std::string(lead == 2 || lead == 3 ? "ECG" : "ECG ") + kLeadNames[lead - 1]; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t logged = Count(Log(), kByOrder);
        const std::string answer = Short(Item(AnteriorStElevation(), true, c.label));
        EXPECT_EQ(answer, standard);
        const ordered_json doc = ordered_json::parse(answer.empty() ? "{}" : answer);
        ExpectReading(doc, Abnormalities(doc), "Срочно обратиться к врачу ",
                      "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн.");
        const std::string log = Log();
        EXPECT_EQ(Count(log, kByOrder), logged + (*c.by_order ? 1 : 0));
        if (*c.by_order) {
            EXPECT_NE(log.find(kByOrder + c.by_order + ";"), std::string::npos);
        }
    }
}

// The eight independent leads of the same recordings (I, II and V1..V6,
// shuffled; III, aVR, aVL and aVF left for the import to derive) answer the
// twelve-lead conclusion: the normal recording normal, the anterior injury
// level 7 naming the anterior wall.  One log line says the leads were
// derived.
TEST_F(LeadLabelOrderAnswer, EightLeadRecordingAnswersTheTwelveLeadConclusion) {
    const std::string kDerived = "III, aVR, aVL and aVF derived from I and II";
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        const char* common;   // commonRec text
        const char* level;    // commonRec code
        const char* finding;  // an abnormality line holds it; "" for none beyond the rhythm
    } cases[] = {
        {"normal", PlainRecording(), "Вариант нормы ", "1", ""},
        {"anterior ST elevation", AnteriorStElevation(), "Срочно обратиться к врачу ", "7",
         "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json twelve = ordered_json::parse(Short(Item(c.options, false)));
        const std::size_t logged = Count(Log(), kDerived);
        const std::string item =
            ItemDocument(EdfOfLeads(c.options, {9, 1, 12, 7, 2, 10, 8, 11}), "07.06.2024 10:15:00", 1);
        const std::string answer = Short(item);
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(Count(Log(), kDerived), logged + 1);

        const ordered_json doc = ordered_json::parse(answer);
        const std::string lines = Abnormalities(doc);
        EXPECT_EQ(lines, Abnormalities(twelve));
        EXPECT_EQ(doc["commonRec"], twelve["commonRec"]);
        EXPECT_EQ(doc["commonRec"]["code"], c.level) << lines;
        ExpectReading(doc, lines, c.common, c.finding);
    }
}

// The same stored chest leads first with one of the eight labelled as no
// lead ("ECG 8" on V2, "ch2" on II): that signal is read at the lead of
// its position in that order, and the answer is the twelve-lead conclusion.
TEST_F(LeadLabelOrderAnswer, EightLeadRecordingWithAnOddLabelAnswersTheTwelveLeadConclusion) {
    const std::string kByOrder = "placed by order at the leads left: ";
    const ordered_json twelve = ordered_json::parse(Short(Item(AnteriorStElevation(), false)));
    const std::vector<int> stored = {7, 8, 9, 10, 11, 12, 1, 2};
    for (const auto& [odd, label] : {std::pair{8, "ECG 8"}, std::pair{2, "ch2"}}) {
        SCOPED_TRACE(label);
        EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(AnteriorStElevation()));
        std::vector<EdfSignal> kept;
        for (const int lead : stored) {
            kept.push_back(f.signals.at(static_cast<std::size_t>(lead - 1)));
            if (lead == odd) kept.back().label = label;
        }
        f.signals = std::move(kept);
        const std::size_t logged = Count(Log(), kByOrder);
        const std::string answer = Short(ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(Count(Log(), kByOrder), logged + 1);
        const ordered_json doc = ordered_json::parse(answer);
        EXPECT_EQ(Abnormalities(doc), Abnormalities(twelve));
        EXPECT_EQ(doc["commonRec"], twelve["commonRec"]);
        ExpectReading(doc, Abnormalities(doc), "Срочно обратиться к врачу ",
                      "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн.");
    }
}

// Labels in a form of their own, with no type word and blank before the
// lead, lose nothing to the format's four-byte shortening: I, II and III
// labelled in the notation of Einthoven ("D I", "DIII") or behind a two-byte
// sign and a blank ("µ II" names no lead, never I) in the standard order,
// and a chest-first file labelled with the Cyrillic word in UTF-8
// ("ЭКГ V1"), answer as the standard file, byte for byte.
TEST_F(LeadLabelOrderAnswer, LabelsInAFormOfTheirOwnAnswerAsTheirLeads) {
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::string (*label)(int lead);
    } cases[] = {
        {"D I, D II, D III", AllLeads(),
         [](int lead) { return lead <= 3 ? std::string("D ") + kLeadNames[lead - 1] : LeadLabel(lead); }},
        {"DI, DII, DIII", AllLeads(),
         [](int lead) { return lead <= 3 ? std::string("D") + kLeadNames[lead - 1] : LeadLabel(lead); }},
        {"\u00b5 I, \u00b5 II, \u00b5 III", AllLeads(),
         [](int lead) { return lead <= 3 ? std::string("\xc2\xb5 ") + kLeadNames[lead - 1] : LeadLabel(lead); }},
        {"UTF-8 Cyrillic word, chest leads first", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         [](int lead) { return std::string("\xd0\xad\xd0\x9a\xd0\x93 ") + kLeadNames[lead - 1]; }},
    };
    for (const auto& [recording, options] :
         {std::pair{"left bundle-branch block", LeftBundleBranchBlock()}, std::pair{"anterior ST elevation", AnteriorStElevation()}}) {
        SCOPED_TRACE(recording);
        const std::string standard = Short(Item(options, false));
        ASSERT_FALSE(standard.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Short(ItemOfLeads(options, c.stored, c.label)), standard);
        }
    }
}

// Twelve or eight signals of which some labels name no lead the reader
// takes: a signal placed by no label is read at the lead of its position
// only in the known order every placed signal follows.  A file in the
// format's two-group order under a one-group recording field, "ch3" and
// "ch6" at the V1 and aVR positions, answers as the standard file, those two
// read at V1 and aVR and named so on the log line.  Otherwise the signal is
// left out and the recording answers as the file of the leads placed alone
// (the rhythm-only reading of fewer leads, level 8), one log line naming
// each signal left out with its label: eight signals I, II, III, V1-V5 with
// III labelled "ch3"; a twelve-lead file stored in an order of its own
// with "ch4" and "ch6"; the eight independent leads shuffled with "ECG V2R"
// for V2.  Eight signals placed at other leads than I, II and V1-V6 ("DIII"
// for III) are read as those eight leads.
TEST_F(LeadLabelOrderAnswer, SignalsNoLabelPlacesFollowTheOrderOfThePlacedOnes) {
    const std::string kLeftOut = "EDF signals left out, ";
    const std::string kByOrder = "placed by order at the leads left: ";
    const std::vector<int> kTwoGroupOrder = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
    const std::vector<int> kOwnOrder = {3, 12, 1, 8, 10, 5, 7, 2, 9, 4, 6, 11};
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        std::vector<int> stored;
        std::string (*label)(int lead);
        std::vector<int> placed;  // the leads read, in lead order; all twelve for the standard answer
        std::string listed;       // the signals the log line lists after its opening
        const std::string* line;  // that opening
    } cases[] = {
        {"two-group order, \"ch3\" at V1 and \"ch6\" at aVR", AnteriorStElevation(), kTwoGroupOrder,
         [](int lead) { return lead == 7 ? std::string("ch3") : lead == 4 ? std::string("ch6") : LeadLabel(lead); },
         AllLeads(), "signal 4 \"ch3\" as V1, signal 7 \"ch6\" as AVR; ", &kByOrder},
        {"eight signals, \"ch3\" for III", LeftBundleBranchBlock(), {1, 2, 3, 7, 8, 9, 10, 11},
         [](int lead) { return lead == 3 ? std::string("ch3") : LeadLabel(lead); }, {1, 2, 7, 8, 9, 10, 11},
         "signal 3 \"ch3\" (its label names no lead", &kLeftOut},
        {"twelve in an order of their own, \"ch4\" and \"ch6\"", LeftBundleBranchBlock(), kOwnOrder,
         [](int lead) { return lead == 10 ? std::string("ch4") : lead == 5 ? std::string("ch6") : LeadLabel(lead); },
         {1, 2, 3, 4, 6, 7, 8, 9, 11, 12}, "signal 5 \"ch4\" (its label names no lead, its position that of no lead left in a known order the "
         "others follow), signal 6 \"ch6\" (its label names no lead", &kLeftOut},
        {"eight shuffled, \"ECG V2R\" for V2", AnteriorStElevation(), {9, 1, 12, 7, 2, 10, 8, 11},
         [](int lead) { return lead == 8 ? std::string("ECG V2R") : LeadLabel(lead); }, {1, 2, 7, 9, 10, 11, 12},
         "signal 7 \"ECG V2R\" (its label names a chest lead at another position than V1-V6", &kLeftOut},
        {"eight signals, \"DIII\" for III", LeftBundleBranchBlock(), {1, 2, 3, 7, 8, 9, 10, 11},
         [](int lead) { return lead == 3 ? std::string("DIII") : LeadLabel(lead); }, {1, 2, 3, 7, 8, 9, 10, 11}, "",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [answer, log] = AnswerAndLog(ItemOfLeads(c.options, c.stored, c.label));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(answer, Short(ItemOfLeads(c.options, c.placed)));
        if (c.placed.size() < 12) {
            // Fewer leads holding I and II are read with them (the limb
            // leads they lack derived): never normal.
            EXPECT_EQ(answer.find("НОРМА"), std::string::npos) << answer;
        }
        if (c.line != nullptr) {
            EXPECT_EQ(Count(log, *c.line), 1u) << log;
            EXPECT_NE(log.find(*c.line), std::string::npos) << log;
            const std::size_t at = log.find(*c.line);
            if (at != std::string::npos) {
                EXPECT_NE(log.find(c.listed, at), std::string::npos) << log;
            }
        }
        EXPECT_EQ(Count(log, kLeftOut), c.line == &kLeftOut ? 1u : 0u) << log;
    }
}

// Every placement by position writes one log line naming the stored labels:
// a chest-first file labelled "ch0" .. "ch11" is read by position, as
// specified, and the line lists each signal with the lead its position
// gives; so does the same file in two lead groups.
TEST_F(LeadLabelOrderAnswer, PlacementByPositionIsLogged) {
    const std::string kPositions = "EDF labels that name no lead; the positions are used, placing ";
    const auto ch = [](int lead) {
        static const std::vector<int> kChestFirst = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
        const auto at = std::find(kChestFirst.begin(), kChestFirst.end(), lead) - kChestFirst.begin();
        return "ch" + std::to_string(at);
    };
    struct Case {
        const char* name;
        const char* recording;
        std::string listed;  // the start of the list of signals
    } cases[] = {
        {"one group", "G", "signal 1 \"ch0\" as I, signal 2 \"ch1\" as II, signal 3 \"ch2\" as III, "
                           "signal 4 \"ch3\" as AVR"},
        {"two groups", "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)",
         "signal 1 \"ch0\" as I, signal 2 \"ch1\" as II, signal 3 \"ch2\" as III, signal 4 \"ch3\" as V1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [answer, log] =
            AnswerAndLog(ItemOfLeads(AnteriorStElevation(), {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, ch, c.recording));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(Count(log, kPositions), 1u) << log;
        const std::size_t at = log.find(kPositions + c.listed);
        EXPECT_NE(at, std::string::npos) << log;
        if (at != std::string::npos) {
            EXPECT_NE(log.find("(stored: ch0, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9, ch10, ch11)", at),
                      std::string::npos)
                << log;
        }
    }
}

// The forms devices join the type word and the lead with, or add a
// reference or unit to, place a chest-first anterior injury as its labels
// say: each answers as the standard file, byte for byte.
TEST_F(LeadLabelOrderAnswer, JoinedAndSuffixedLabelFormsAnswerAsTheStandardLabels) {
    const std::string standard = Short(Item(AnteriorStElevation(), false));
    ASSERT_FALSE(standard.empty());
    struct Case {
        const char* before;  // written before the lead's name
        const char* after;   // written after it
    } cases[] = {
        {"ECG:", ""},      {"ECG.", ""},         {"ECG/", ""},          {"EKG:", ""},
        {"ECG\xa0", ""},   {"ECG\xc2\xa0", ""},  {"ECG -", ""},         {"ECG--", ""},
        {"ECG ", "/Ref"},  {"ECG ", " (mV)"},    {"ecg_", "(mV)"},      {"ECG ", " Ref"},
    };
    static const Case* current = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "V1" + c.after);
        current = &c;
        const auto label = [](int lead) { return current->before + std::string(kLeadNames[lead - 1]) + current->after; };
        EXPECT_EQ(Short(Item(AnteriorStElevation(), true, label)), standard);
    }
}

// Eight signals I, II, V1-V5 with lead III stored last as "MLIII" or
// "Lead 3": the odd signal is read as III, never as V6 (the position it
// stands at in the order I, II, V1-V6), and the recording answers as the
// same eight leads stored in lead order under the standard labels.
TEST_F(LeadLabelOrderAnswer, ModifiedOrNumberedLimbLeadLastIsReadAsItsLead) {
    const std::vector<int> stored = {1, 2, 7, 8, 9, 10, 11, 3};
    const std::string control = Short(ItemOfLeads(LeftBundleBranchBlock(), {1, 2, 3, 7, 8, 9, 10, 11}));
    ASSERT_FALSE(control.empty());
    for (const char* label : {"MLIII", "Lead 3"}) {
        SCOPED_TRACE(label);
        static const char* odd = nullptr;
        odd = label;
        const auto [answer, log] = AnswerAndLog(
            ItemOfLeads(LeftBundleBranchBlock(), stored, [](int lead) { return lead == 3 ? std::string(odd) : LeadLabel(lead); }));
        EXPECT_EQ(answer, control);
        EXPECT_EQ(log.find("derived from I and II"), std::string::npos) << log;
        EXPECT_NE(log.find("signal 8 \"" + std::string(label) + "\" as III"), std::string::npos) << log;
    }
}

namespace {

// The standard twelve of `o` with other signals beside them: a respiration
// trace, a right-sided lead, annotation signals.
struct Extra {
    const char* label;     // "EDF Annotations" for an annotation signal
    std::size_t position;  // where it is inserted, in order
    int per_record;        // samples per record; 0 for the leads' own
};

std::string ItemWithExtras(const SyntheticEcgOptions& o, const std::vector<Extra>& extras) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    for (const Extra& e : extras) {
        const int per_record = e.per_record != 0 ? e.per_record : f.signals[0].samples_per_record;
        if (std::string(e.label) == "EDF Annotations")
            InsertAnnotationSignal(f, e.position, per_record);
        else
            InsertOtherSignal(f, e.position, e.label, per_record);
    }
    return ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1);
}

}  // namespace

// A labelled standard 12-lead file with signals beside the twelve leads
// (a respiration trace at its own rate, a right-sided lead, a second
// annotation signal; up to fifteen signals) answers as the twelve leads
// alone, byte for byte, sent alone and as the reported item of a list; one
// log line names every signal left out.
TEST_F(LeadLabelOrderAnswer, SignalsBesideTheTwelveLeadsAreLeftOut) {
    const std::string kLeftOut = "EDF signals left out, read as no lead: ";
    struct Case {
        const char* name;
        std::vector<Extra> extras;
        std::string listed;  // the signals the log line lists
    } cases[] = {
        {"\"Resp\" last, 50 per second", {{"Resp", 12, 50}},
         "signal 13 \"Resp\" (its label names none of the twelve leads)"},
        {"\"ECG V4R\" among the chest leads", {{"ECG V4R", 9, 0}},
         "signal 10 \"ECG V4R\" (its label names a chest lead at another position than V1-V6, read as none of "
         "the twelve)"},
        {"a second annotation signal", {{"EDF Annotations", 12, 60}, {"EDF Annotations", 3, 60}}, ""},
        {"fifteen signals", {{"Resp", 0, 25}, {"ECG V4R", 13, 0}, {"EDF Annotations", 14, 60}},
         "signal 1 \"Resp\" (its label names none of the twelve leads), signal 14 \"ECG V4R\" (its label names a "
         "chest lead at another position than V1-V6, read as none of the twelve)"},
    };
    for (const auto& [recording, options] :
         {std::pair{"anterior ST elevation", AnteriorStElevation()}, std::pair{"left bundle-branch block", LeftBundleBranchBlock()}}) {
        SCOPED_TRACE(recording);
        const std::string standard = Short(Item(options, false));
        ASSERT_FALSE(standard.empty());
        const std::string earlier =
            ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(PlainRecording()))), "01.06.2024 09:00:00", 7);
        const std::string listed_standard = ListAnswer({earlier, Item(options, false)});
        ASSERT_FALSE(listed_standard.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string item = ItemWithExtras(options, c.extras);
            const auto [answer, log] = AnswerAndLog(item);
            EXPECT_EQ(answer, standard);
            EXPECT_EQ(Count(log, kLeftOut), c.listed.empty() ? 0u : 1u) << log;
            if (!c.listed.empty()) {
                EXPECT_NE(log.find(kLeftOut + c.listed + " (stored: "), std::string::npos) << log;
            }
            EXPECT_EQ(ListAnswer({earlier, item}), listed_standard);
        }
    }
}

namespace {

// A sinus bradycardia at 38 per minute (a statement of class 3).
SyntheticEcgOptions SlowSinus() { return SinusAt(34, 38); }

// Atrial flutter at 300 per minute conducted 2:1, its waves of 0.3 mV
// largest in II, III, aVF and V1 (read as flutter off the twelve leads).
SyntheticEcgOptions LargeWaveFlutterTwoToOne() {
    SyntheticEcgOptions o = WithFlutter(PlainRecording(40), 2);
    const double mv = 0.3;
    o.atrial.flutter_mv = {0.15 * mv, -mv, 0.75 * mv, 0.3 * mv, 0.2 * mv, 0.15 * mv, 0.15 * mv, 0.1 * mv};
    return o;
}

// A sinus rhythm whose P wave is inverted in V1, as V1 often shows it:
// read as lead II, V1's trace would name an atrial rhythm of its own.
SyntheticEcgOptions SinusWithNegativePInV1() {
    SyntheticEcgOptions o = PlainRecording(38);
    o.chest[0].p = -0.10;
    return o;
}

// The rhythm statements of an answer: the lines that name a rhythm, a
// bradycardia or tachycardia or a flutter, each up to its rates (the atrial
// and ventricular rates of a few leads differ from the twelve's by a few
// beats).
std::vector<std::string> RhythmLines(const ordered_json& doc) {
    std::vector<std::string> out;
    for (const auto& [key, value] : doc["decision"]["abnormalities"].items()) {
        if (key.rfind("abnormality", 0) != 0) continue;
        const std::string line = value.get<std::string>();
        if (line.rfind("-", 0) != 0) continue;  // the line on the fewer leads
        if (line.find("итм") != std::string::npos || line.find("кардия") != std::string::npos ||
            line.find("репетание") != std::string::npos)
            out.push_back(line.substr(0, std::min(line.find(" с ЧСС"), line.find(" (ЧПС"))));
    }
    return out;
}

}  // namespace

// Signals left out of a twelve-lead file, and a file of fewer signals each
// labelled with a lead of its own, leave every placed signal its own lead:
// the rhythm is read off the leads as they are, never off another lead's
// trace read under a lower number.  Each answer holds its control's rhythm
// lines (the twelve-lead file in the standard order), its "cito" and its
// level (8 where the control's is 1, as for any recording of fewer leads):
// aVR stored first with "ch1" and "ch2" for I and II, or for II and III, of
// a sinus bradycardia at 38 per minute (no low atrial rhythm read off aVR
// as II); the eight signals III, aVR, aVL, aVF, V1-V4 of an atrial flutter
// (neither a ventricular nor a junctional rhythm); three signals II, V1, V5
// of a sinus rhythm whose P is inverted in V1 (read off II, not off V1 as
// II).  A recording without lead I is never taken for an interpolated one.
TEST_F(LeadLabelOrderAnswer, PlacedLeadsKeepTheirOwnNumbers) {
    const std::vector<int> kAvrFirst = {4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        std::vector<int> stored;
        std::string (*label)(int lead);
        std::string placed;              // the leads the log line names as read
        std::vector<const char*> never;  // no line holds any of them
    } cases[] = {
        {"aVR first, \"ch1\" and \"ch2\" for I and II", SlowSinus(), kAvrFirst,
         [](int lead) { return lead <= 2 ? "ch" + std::to_string(lead) : LeadLabel(lead); },
         "(III, AVR, AVL, AVF, V1, V2, V3, V4, V5, V6)", {"Нижнепредсердный"}},
        {"aVR first, \"ch1\" and \"ch2\" for II and III", SlowSinus(), kAvrFirst,
         [](int lead) { return lead == 2 || lead == 3 ? "ch" + std::to_string(lead - 1) : LeadLabel(lead); },
         "(I, AVR, AVL, AVF, V1, V2, V3, V4, V5, V6)", {"Нижнепредсердный"}},
        {"eight signals III, aVR, aVL, aVF, V1-V4", LargeWaveFlutterTwoToOne(), {3, 4, 5, 6, 7, 8, 9, 10}, nullptr,
         "(III, AVR, AVL, AVF, V1, V2, V3, V4)", {"Желудочковый", "АВ-соединения"}},
        {"three signals II, V1, V5", SinusWithNegativePInV1(), {2, 7, 11}, nullptr, "(II, V1, V5)",
         {"Нижнепредсердный"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json control = ordered_json::parse(Short(Item(c.options, false)));
        const auto [answer, log] = AnswerAndLog(ItemOfLeads(c.options, c.stored, c.label));
        ASSERT_FALSE(answer.empty());
        const ordered_json doc = ordered_json::parse(answer);
        const std::string lines = Abnormalities(doc);
        for (const char* never : c.never) EXPECT_EQ(lines.find(never), std::string::npos) << lines;
        EXPECT_EQ(RhythmLines(doc), RhythmLines(control)) << lines << "control:\n" << Abnormalities(control);
        // A rhythm of class 2 or more keeps its level; below, fewer leads
        // read level 8.
        EXPECT_EQ(doc["commonRec"]["code"], control["commonRec"]["code"] == "1" ? "8" : control["commonRec"]["code"])
            << lines;
        EXPECT_EQ(doc["decision"]["cito"], control["decision"]["cito"]) << lines;
        // One line names every placed signal with the lead it is read as.
        const std::size_t line = log.find("each signal under its own lead:");
        ASSERT_NE(line, std::string::npos) << log;
        const std::string placement = log.substr(line, log.find('\n', line) - line);
        for (const std::string& lead : SplitByCharSet(c.placed.substr(1, c.placed.size() - 2), ',')) {
            const std::string name = lead.substr(lead.find_first_not_of(' '));
            EXPECT_TRUE(placement.find("\" as " + name + ",") != std::string::npos ||
                        placement.find("\" as " + name + " (") != std::string::npos)
                << name << " in " << placement;
        }
        // A lead I not recorded is no interpolated recording.
        EXPECT_EQ(log.find("Roh=true"), std::string::npos) << log;
    }
}
