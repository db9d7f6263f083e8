// The XML diagnosis document: the byte-exact document of a fixture state
// (declaration, layout, item numbering, Exists, the text items, the RR
// elements), the escapes and the failures that leave the result empty, and
// the rhythm, rate, interval, QT and axis items.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/base64.h"
#include "records/patient_info.h"
#include "records/string_helpers.h"
#include "results/xml/xml_documents.h"
#include "results/xml/xml_tree.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/xml_document_items.h"

using namespace ecg;
using namespace ecg::test;
namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;

namespace {

class DiagnosisDocument : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
        ConclusionProcess().ClientType = 1;
        WA().layout.ChannelsPerGroup = 12;
    }

    std::string Document() {
        XmlDocumentRequest request{current, ecgType, rrPrevious, rr2};
        TByteArray bytes{'x'};
        CreateDiagnXML(request, bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<XmlDocItem> Items() { return ReadXmlDocItems(Document()); }

    static void Codes(std::initializer_list<int> codes) { CodeVector(codes); }
    static void CodeVector(const std::vector<int>& codes) {
        Zaklu& z = CA().ecg.result.CoreConclusion;
        z = Zaklu{};
        int slot = 1;
        for (int c : codes) z.Codes[slot++] = static_cast<uint8_t>(c);
    }
    static auto& Row0() { return WA().meas.Measurements.Values[0]; }
    static bool Logged(const std::string& text) {
        for (const std::string& line : BaseProcess().MainLog->lines())
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }

    ScopedWorkDir dir;
    TPacientInfo current;
    std::string ecgType = "12";
    std::string rrPrevious;
    std::string rr2 = "stale";
};

// One item as the writer lays it out at level 2.
std::string Item(int n, const std::string& id, const std::string& value, const char* code, bool exists = false) {
    const std::string tag = "I" + std::to_string(n);
    std::string s = "\n    <" + tag + ">\n      <ID>" + id + "</ID>";
    if (exists) s += "\n      <Exists>0</Exists>";
    s += "\n      <Value>" + value + "</Value>";
    if (code) s += "\n      <Code>" + std::string(code) + "</Code>";
    return s + "\n    </" + tag + ">";
}

}  // namespace

// No result code, every measurement 0, an empty channel: the rhythm, QT and
// axis items are left out, so the rate is item 0; every always-written
// finding stands in its absent state.
TEST_F(DiagnosisDocument, ByteExactForAnEmptyConclusion) {
    const std::string tables = MeasurementTablesXml();
    const std::string params = MainParamsXml();

    std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT>\n  <About>Автоматическая интерпретация ЭКГ: коды "
        "заключения</About>\n  <Version>ridadidivuzeruvivizuv ver20240607</Version>\n  <Items>";
    int n = 0;
    for (const char* id : {"1_2_3", "1_2_3_1", "1_2_3_2", "1_2_4", "1_2_5", "1_2_6", "1_2_8"}) expected += Item(n++, id, "0", "0");
    expected += Item(n++, "1_2_9", "0", "?");
    for (const char* id : {"1_2_11", "1_2_12", "1_2_13"}) expected += Item(n++, id, "0", "0");
    const std::pair<const char*, const char*> absent[] = {
        {"2_1_1_1", "at0002"}, {"2_1_1_2", "at0010"}, {"2_1_2_1", "at0003"}, {"2_1_2_2", "at0035"},
        {"2_1_2_3", "at0043"}, {"2_1_3_1", "at0002"}, {"2_1_3_2", "at0008"}, {"2_1_3_3", "at0014"},
        {"2_1_3_4", "at0039"}, {"2_1_3_5", "at0020"}, {"2_1_3_6", "at0023"}, {"2_1_3_7", "at0033"},
        {"2_1_3_8", "at0044"}, {"2_1_4", "at0056"},   {"2_1_4_10", "at0060"}, {"2_1_5", "at0002"},
        {"2_1_6", "at0008"},   {"2_1_7_1", "at0016"}, {"2_1_7_2", "at0018"}, {"2_1_7_3", "at0073"},
        {"2_1_8", "at0075"},   {"2_1_9_1", "at0045"}, {"2_1_9_3", "at0068"}, {"2_1_9_4", "at0058"},
    };
    for (const auto& [id, code] : absent) expected += Item(n++, id, "нет", code, true);
    expected += Item(n++, "991", TEncDecHelper::EncodeString(std::string(RecommendationTexts[0])), nullptr);
    expected += Item(n++, "992", "", nullptr);
    expected += Item(n++, "993", "", nullptr);
    expected += Item(n++, "994", "", nullptr);
    expected += Item(n++, "995", "", nullptr);
    expected += Item(n++, "996", tables, nullptr);
    expected += Item(n++, "997", params, nullptr);
    expected += Item(n++, "998", "0", nullptr);
    expected += Item(n++, "999", "", nullptr);
    expected += "\n  </Items>\n  <RRIntervals></RRIntervals>\n</ROOT>\n";

    EXPECT_EQ(Document(), expected);
    EXPECT_EQ(rr2, "") << "the second RR text is stored";
    EXPECT_TRUE(Logged("CreateDiagnXML"));
    EXPECT_TRUE(Logged("codes  0 0 0 0 0 0 0 0 0 0"));
    EXPECT_TRUE(Logged("Ср.ЧСС=0"));
}

TEST_F(DiagnosisDocument, EscapesInValueTexts) {
    current.SetCommentText("A<B&C>D\rE\nF");
    const auto item = FindXmlDocItem(Items(), "994");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value, "A&lt;B&amp;C&gt;D&#xD;E\nF");
}

TEST_F(DiagnosisDocument, FailuresLeaveTheResultEmpty) {
    XmlDocumentRequest request{current, ecgType, rrPrevious, rr2};
    TByteArray bytes{'x'};
    // A character XML text cannot carry.
    current.SetCommentText(std::string("A\x01", 2));
    try {
        CreateDiagnXML(request, bytes);
        ADD_FAILURE() << "no failure";
    } catch (const xml::XmlCharacterError& e) {
        EXPECT_STREQ(e.what(), "Illegal character");
    }
    EXPECT_TRUE(bytes.empty());
    // A recording type that is not a decimal integer.
    current.SetCommentText("");
    ecgType = "12a";
    bytes = {'x'};
    EXPECT_THROW(CreateDiagnXML(request, bytes), ConvertError);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(DiagnosisDocument, TextItemsInTheirOrderWithTheCodes) {
    Codes({41, 7, 0, 0, 12});
    CA().ecg.result.CoreConclusion.Level = 3;
    current.SetCommentText("41,7,12");
    ConclWriteLn(ONEECG, "A");
    const std::vector<XmlDocItem> items = Items();
    ASSERT_GE(items.size(), 9u);
    const std::vector<XmlDocItem> text(items.end() - 9, items.end());
    const char* const ids[] = {"991", "992", "993", "994", "995", "996", "997", "998", "999"};
    for (std::size_t k = 0; k < text.size(); ++k) {
        EXPECT_EQ(text[k].id, ids[k]);
        EXPECT_FALSE(text[k].code) << ids[k];
        EXPECT_FALSE(text[k].exists) << ids[k];
    }
    EXPECT_EQ(TEncDecHelper::DecodeToString(text[0].value), std::string(RecommendationTexts[3]));
    EXPECT_EQ(text[3].value, "41,7,12");
    EXPECT_EQ(text[7].value, "41 7 12");
    EXPECT_EQ(TEncDecHelper::DecodeToString(text[8].value), "\r\nA");
    EXPECT_TRUE(Logged("codes  41 7 0 0 12 0 0 0 0 0"));
    // Items are numbered without gaps.
    for (std::size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k].number, static_cast<int>(k));
}

TEST_F(DiagnosisDocument, RrElements) {
    auto& wa = WA();
    wa.beatpass.FusedQrsOnset[1][1] = 174;
    wa.beatpass.FusedQrsOnset[1][2] = 366;
    wa.cycles.CycleCount[1] = 2;
    std::string doc = Document();
    EXPECT_NE(doc.find("</Items>\n  <RRIntervals>696,768</RRIntervals>\n</ROOT>\n"), std::string::npos) << doc;

    wa.beatpass.FusedQrsOnset[2][1] = 100;
    wa.cycles.CycleCount[2] = 1;
    rrPrevious = "800,900";
    doc = Document();
    EXPECT_NE(doc.find("<RRIntervals>696,768</RRIntervals>\n  <RRIntervals2>400</RRIntervals2>\n  "
                       "<RRIntervals_previous>800,900</RRIntervals_previous>\n</ROOT>\n"),
              std::string::npos)
        << doc;
    EXPECT_EQ(rr2, "400");

    // A refused reported ECG names no earlier ECG: no earlier RR text,
    // unless its refused conclusion reports a comparison (the rate change of
    // a paced rhythm), which names the ECG it was compared with.
    struct Refusal {
        const char* name;
        bool analysis, compared, names;
    } refusals[] = {
        {"analysis refused", true, false, false},
        {"analysis refused, a comparison left from before", true, true, false},
        {"conclusion refused", false, false, false},
        {"conclusion refused, its comparison standing", false, true, true},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        wa.run.AbortFlag = c.analysis ? 1 : 0;
        CA().ecg.result.ConclusionRefused = c.analysis ? 0 : 1;
        CA().ecg.result.ComparisonRan = c.compared ? 1 : 0;
        doc = Document();
        EXPECT_EQ(doc.find("<RRIntervals_previous>800,900</RRIntervals_previous>") != std::string::npos, c.names)
            << doc;
    }
}

TEST_F(DiagnosisDocument, RatesAndIntervals) {
    auto& r0 = Row0();
    r0[ef::kHeartRate] = 72.5f;
    r0[ef::kLowestRate] = 60.4f;
    r0[ef::kHighestRate] = 88.6f;
    r0[ef::kPq] = 0.162f;
    r0[ef::kQrs] = 0.094f;
    r0[ef::kQt] = 0.386f;
    r0[ef::kQtc] = 0.4215f;
    r0[ef::kPDuration] = 0.1f;
    r0[ef::kSokolow] = 25.5f;
    r0[ef::kAxis] = -30.5f;
    std::vector<XmlDocItem> items = Items();
    const auto value = [&](const char* id) { return FindXmlDocItem(items, id).value_or(XmlDocItem{}).value; };
    // Whole numbers, an exact half to the even neighbour.
    EXPECT_EQ(value("1_2_3"), "72");
    EXPECT_EQ(value("1_2_3_1"), "60");
    EXPECT_EQ(value("1_2_3_2"), "89");
    EXPECT_EQ(value("1_2_4"), "162");
    EXPECT_EQ(value("1_2_5"), "94");
    EXPECT_EQ(value("1_2_6"), "386");
    EXPECT_EQ(value("1_2_8"), "422");
    EXPECT_EQ(value("1_2_11"), "100");
    EXPECT_EQ(value("1_2_12"), "26");
    EXPECT_EQ(value("1_2_13"), "-30");
    // RR = 15000 / 72.5 samples = 0.8276 s: (0.09 x sqrt(0.8276) - 0.02) x 1000 = 61.9.
    EXPECT_EQ(value("1_2_9"), "62");
    EXPECT_TRUE(Logged("Ср.ЧСС=72"));

    // Any other recording type reports no rates.
    ecgType = "3";
    items = Items();
    for (const char* id : {"1_2_3", "1_2_3_1", "1_2_3_2"}) EXPECT_EQ(value(id), "-1") << id;
}

TEST_F(DiagnosisDocument, RhythmQtAndAxisItems) {
    struct Case {
        std::vector<int> codes;
        const char* id;
        const char* value;  // nullptr: the item is left out
        const char* code;
    };
    const Case cases[] = {
        // The first rule that holds decides the rhythm.
        {{41, 35}, "1_2_1", "синусовый", "at0.90"},
        {{62}, "1_2_1", "из АВ-соединения", "at0.92"},
        {{110}, "1_2_1", "идиовентрикулярный", "at0.93"},
        {{87}, "1_2_1", "фибрилляция предсердий", "at0.94"},
        {{}, "1_2_1", nullptr, nullptr},
        // 35 makes the rhythm irregular.
        {{41, 35}, "1_2_2", "нет", "at0.97"},
        // The last QT rule that holds decides.
        {{115, 117}, "1_2_7", "пограничное укорочение QT", "at0.122"},
        {{10, 115}, "1_2_7", "пограничное удлинение QT", "at0.120"},
        {{41}, "1_2_7", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + std::string(" ") + testing::PrintToString(c.codes));
        CodeVector(c.codes);
        const auto item = FindXmlDocItem(Items(), c.id);
        if (!c.value) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value, c.value);
        EXPECT_EQ(item->code.value_or(""), c.code);
        EXPECT_EQ(item->exists.has_value(), std::string(c.value) == "нет");
    }

    // Axis classes 1..7 name the axis; 0 and 8 leave the item out.
    const std::pair<int, const char*> axis[] = {{4, "нормальное"},          {3, "вертикальное"},
                                                {5, "горизонтальное"},      {6, "отклонение влево"},
                                                {2, "отклонение вправо"},    {7, "резкое отклонение влево"},
                                                {1, "резкое отклонение вправо"}};
    for (const auto& [cls, text] : axis) {
        WA().meas.Measurements.EcgCodes[ec::kAxisClass] = static_cast<int16_t>(cls);
        EXPECT_EQ(FindXmlDocItem(Items(), "1_2_10").value_or(XmlDocItem{}).value, text) << cls;
    }
    for (int cls : {0, 8}) {
        WA().meas.Measurements.EcgCodes[ec::kAxisClass] = static_cast<int16_t>(cls);
        EXPECT_FALSE(FindXmlDocItem(Items(), "1_2_10")) << cls;
    }
}

// "1_2_2" from the RR intervals of lead group 1 when no code decides it.
TEST_F(DiagnosisDocument, RegularityFromTheIntervals) {
    Codes({41});
    Row0()[ef::kHeartRate] = 75;  // mean RR 200 samples: regular within 180..220
    auto& wa = WA();
    wa.cycles.CycleCount[1] = 4;
    const auto state = [&] { return FindXmlDocItem(Items(), "1_2_2").value_or(XmlDocItem{}).value; };
    for (int c = 1; c <= 3; ++c) wa.beatpass.CycleRrIntervals[1][c] = 200;
    EXPECT_EQ(state(), "правильный");
    wa.beatpass.CycleRrIntervals[1][2] = 221;
    EXPECT_EQ(state(), "нет");
    wa.beatpass.CycleRrIntervals[1][2] = 179;
    EXPECT_EQ(state(), "нет");
    // The interval ends at cycle 3: a label 1 on cycle 2 or 3 leaves it out.
    wa.final_stage.BeatLabels[1][3] = 1;
    EXPECT_EQ(state(), "правильный");
    wa.final_stage.BeatLabels[1][3] = 0;
    wa.final_stage.BeatLabels[1][2] = 1;
    EXPECT_EQ(state(), "правильный");
    // Every beat labelled 1: no interval is tested.
    for (int c = 1; c <= 4; ++c) wa.final_stage.BeatLabels[1][c] = 1;
    wa.beatpass.CycleRrIntervals[1][1] = 500;
    EXPECT_EQ(state(), "правильный");
    // Without a rate no mean RR exists: undecided, the item is left out.
    Row0()[ef::kHeartRate] = 0;
    EXPECT_FALSE(FindXmlDocItem(Items(), "1_2_2"));
    // Without a written rhythm item neither.
    Row0()[ef::kHeartRate] = 75;
    Codes({});
    EXPECT_FALSE(FindXmlDocItem(Items(), "1_2_2"));
}

TEST_F(DiagnosisDocument, FlutterRegularityFromItsPhrase) {
    Codes({55, 35});
    EXPECT_EQ(FindXmlDocItem(Items(), "1_2_2").value_or(XmlDocItem{}).value, "нет");
    CA().ecg.findings.FindingFlags.PhraseFlags[31][1] = 1;
    EXPECT_EQ(FindXmlDocItem(Items(), "1_2_2").value_or(XmlDocItem{}).value, "правильный");
}

// The rhythm's origin: statement 45 is idioventricular as the escape of
// complete AV block (or where its form row is not set); as a wide-QRS
// tachycardia it names no origin and the item is left out.
TEST_F(DiagnosisDocument, WideQrsTachycardiaNamesNoOrigin) {
    const std::pair<int, const char*> cases[] = {{0, "идиовентрикулярный"}, {2, "идиовентрикулярный"}, {1, nullptr}};
    for (const auto& [phrase, value] : cases) {
        SCOPED_TRACE("form phrase " + std::to_string(phrase));
        ClearFindingFlags();
        Codes({45});
        if (phrase != 0) CA().ecg.findings.FindingFlags.PhraseFlags[kPhraseVentricularRhythmForm][phrase] = 1;
        const auto item = FindXmlDocItem(Items(), "1_2_1");
        EXPECT_EQ(item.has_value(), value != nullptr);
        if (item && value) {
            EXPECT_EQ(item->value, value);
        }
    }
}

// Flutter's regularity comes from the phrase flag of the ECG's own walk,
// also after a comparison has switched to the dynamics bank, which clears the
// phrase flags.
TEST_F(DiagnosisDocument, FlutterRegularityIsTheEcgsOwnAfterAComparison) {
    struct Case {
        bool compared;
        uint8_t regular_flag;
        const char* value;
    } cases[] = {
        {false, 1, "правильный"}, {true, 1, "правильный"}, {false, 0, "нет"}, {true, 0, "нет"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compared ? "compared" : "single") + " flag " + std::to_string(c.regular_flag));
        ClearFindingFlags();
        Codes({55});
        CA().ecg.findings.FindingFlags.PhraseFlags[31][1] = c.regular_flag;
        if (c.compared) ClearDynamicsFindingFlags();
        EXPECT_EQ(FindXmlDocItem(Items(), "1_2_2").value_or(XmlDocItem{}).value, c.value);
    }
}
