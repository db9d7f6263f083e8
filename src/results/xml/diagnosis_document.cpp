// The XML diagnosis document: one ECG's interpretation as a flat list of
// coded items.
//
//   ROOT
//     About, Version
//     Items            I0, I1, ... each ID, Exists (absent findings only),
//                      Value, Code (not on the text items)
//       rhythm, rate, interval, QT and axis items  "1_2_1" .. "1_2_13"
//       coded finding items                        "2_1_1_1" .. "2_1_10_2"
//       text items                                 "991" .. "999"
//     RRIntervals, RRIntervals2 (when not empty), RRIntervals_previous (when
//     not empty and the answer names the earlier ECG: AnswerNamesEarlierEcg)
//
// A finding item computes a small state from the result codes (a code
// counts as present when it is one of the ten result codes); rhythm and QT
// items are written only when a rule decides them, the measurement items
// always.  Durations are written in whole milliseconds, rates per minute.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/rounding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/inference.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/string_helpers.h"
#include "results/code_lists/code_lists.h"
#include "results/json/json_answer.h"
#include "results/xml/xml_documents.h"
#include "results/xml/xml_items.h"
#include "results/xml/xml_tree.h"

namespace ecg {
namespace xml {

void ItemList::Add(std::string_view id, std::string_view value, std::string_view code) {
    XmlElement& item = Next(id);
    if (value == kAbsentValue) item.Add("Exists", "0");
    item.Add("Value", std::string(value));
    item.Add("Code", std::string(code));
}

void ItemList::AddText(std::string_view id, std::string value) { Next(id).Add("Value", std::move(value)); }

XmlElement& ItemList::Next(std::string_view id) {
    XmlElement& item = items_.Add("I" + std::to_string(next_++));
    item.Add("ID", std::string(id));
    return item;
}

void AddFinding(ItemList& items, std::string_view id, int state, std::initializer_list<FindingText> states) {
    for (const FindingText& s : states) {
        if (s.state == state) {
            items.Add(id, s.value, s.code);
            return;
        }
    }
    throw RangeError("finding item " + std::string(id) + ": state " + std::to_string(state) + " has no text");
}

std::string FixedText(long double value, int decimals, int precision) {
    int d = decimals;
    const long double a = std::fabs(value);
    if (precision > 0 && a >= 1 && std::isfinite(a)) {
        const int intDigits = static_cast<int>(FloatToStrPadded(0, 0, std::floor(a)).size());
        d = std::min(decimals, std::max(precision - intDigits, 0));
    }
    std::string s = FloatToStrPadded(0, d, value);
    if (!s.empty() && s.front() == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
    if (d < decimals) {
        if (d == 0) s += '.';
        s.append(static_cast<std::size_t>(decimals - d), '0');
    }
    return s;
}

}  // namespace xml

namespace {

using xml::FindingText;
using xml::FixedText;
using xml::ItemList;
using xml::XmlElement;
namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;

inline constexpr const char* kAboutText = "Автоматическая интерпретация ЭКГ: коды заключения";
inline constexpr const char* kVersionText = "ridadidivuzeruvivizuv ver";
inline constexpr int kResultCodes = 10;

// Significant digits of the whole-number items: rates, the axis, the rest.
inline constexpr int kRateDigits = 3;
inline constexpr int kAxisDigits = 4;
inline constexpr int kMeasureDigits = 5;
inline constexpr float kMsPerSecond = 1000.0f;
// The recording type whose heart rates are reported; other types give "-1".
inline constexpr int32_t kTwelveLeadType = 12;

// The rate items: samples per minute at 250 per second, for the mean RR.
inline constexpr float kSamplesPerMinute = 15000.0f;
// Regularity: an RR more than 10 % off the mean makes the rhythm irregular.
inline constexpr double kRegularUpper = 1.1;
inline constexpr double kRegularLower = 0.9;
// A cycle label that the rhythm tests leave out.
inline constexpr uint8_t kLeftOutCycle = 1;

// The statement codes that make the rhythm irregular, and the flutter code
// whose regularity its phrase decides.
inline constexpr int kIrregularCodes[] = {35, 87, 86, 109, 62, 37, 36, 94, 95, 99, 34, 93, 97, 111, 50, 96, 49, 51};
inline constexpr int kFlutterCode = kStatementAtrialFlutter;
// The phrase row and part of the regular form of flutter.
inline constexpr int kRegularFlutterPhraseRow = kPhraseFlutterForm;
inline constexpr int kRegularFlutterPhrasePart = 1;

struct ItemContext {
    const CodeListSource& source;
    bool Has(int code) const { return HasResultCode(source.conclusion, code); }
    template <typename... C>
    bool Any(C... codes) const {
        return (Has(codes) || ...);
    }
};

// "1_2_1": the rhythm's origin; the first rule that holds decides.  Returns
// whether the item was written.
bool AddRhythmItem(ItemList& items, const ItemContext& c) {
    struct Rule {
        bool holds;
        const char* value;
        const char* code;
    };
    const Rule rules[] = {
        {c.Any(kStatementSinusRhythm, kStatementSinusArrhythmia), "синусовый", "at0.90"},
        {c.Any(kStatementLowAtrialRhythm, kStatementAtrialRhythmEpisodes, kStatementAtrialTachycardiaWithBlock), "предсердный", "at0.91"},
        {c.Any(kStatementJunctionalRhythm, kStatementJunctionalEpisodes), "из АВ-соединения", "at0.92"},
        {HasVentricularRhythmOrigin(c.source) || c.Has(kStatementVentricularRhythmEpisodes), "идиовентрикулярный", "at0.93"},
        {c.Any(kStatementAtrialFibrillation, kStatementAtrialFlutter, kStatementAtrialFibrillationParoxysm), "фибрилляция предсердий", "at0.94"},
    };
    for (const Rule& r : rules) {
        if (r.holds) {
            items.Add("1_2_1", r.value, r.code);
            return true;
        }
    }
    return false;
}

// "1_2_2": -1 undecided, 0 regular, 1 irregular.
int RhythmRegularity(const ItemContext& c, bool rhythmWritten, float heartRate) {
    int state = -1;
    for (int code : kIrregularCodes)
        if (c.Has(code)) state = 1;
    if (c.Has(kFlutterCode))
        state = c.source.findings.PhraseFlags[kRegularFlutterPhraseRow][kRegularFlutterPhrasePart] != 0 ? 0 : 1;
    // Without a measured rate there is no mean RR to compare with.
    if (state >= 0 || !rhythmWritten || !(heartRate > 0)) return state;

    state = 0;
    const WorkArea& wa = WA();
    const float meanRr = kSamplesPerMinute / heartRate;  // samples
    const long double upper = Extended(kRegularUpper) * meanRr;
    const long double lower = Extended(kRegularLower) * meanRr;
    for (int cycle = 2; cycle <= wa.cycles.CycleCount[1]; ++cycle) {
        if (wa.final_stage.BeatLabels[1][cycle] == kLeftOutCycle || wa.final_stage.BeatLabels[1][cycle - 1] == kLeftOutCycle)
            continue;
        const int16_t rr = wa.beatpass.CycleRrIntervals[1][cycle - 1];  // the interval that ends at the cycle
        if (rr > upper || rr < lower) state = 1;
    }
    return state;
}

// "1_2_9": the expected value of the rate, from the RR in seconds.
int32_t ExpectedValue(float heartRate) {
    if (!(heartRate > 0)) return 0;
    const double rr = kSamplesPerMinute / heartRate;  // samples
    const double t = rr * 4 / 1000;                   // seconds
    return RoundHalfEven((0.09 * std::sqrt(t) - 0.02) * 1000);
}

// A duration in seconds as whole milliseconds.
std::string Milliseconds(float seconds) { return FixedText(seconds * kMsPerSecond, 0, kMeasureDigits); }

void AddMeasurementItems(ItemList& items, const ItemContext& c, const XmlDocumentRequest& request) {
    const Tpar& m = WA().meas.Measurements;
    const auto& r0 = m.Values[0];
    const float heartRate = r0[ef::kHeartRate];

    const bool rhythmWritten = AddRhythmItem(items, c);
    const int regularity = RhythmRegularity(c, rhythmWritten, heartRate);
    if (regularity >= 0)
        xml::AddFinding(items, "1_2_2", regularity, {{0, "правильный", "at0.96"}, {1, xml::kAbsentValue, "at0.97"}});

    const std::string meanRate = FixedText(heartRate, 0, kRateDigits);
    WriteLog("Ср.ЧСС=" + meanRate);
    const bool twelveLeads = TMyStringHelper::StrToInt(request.ecgTypeText) == kTwelveLeadType;
    items.Add("1_2_3", twelveLeads ? meanRate : "-1", "0");
    items.Add("1_2_3_1", twelveLeads ? FixedText(r0[ef::kLowestRate], 0, kRateDigits) : "-1", "0");
    items.Add("1_2_3_2", twelveLeads ? FixedText(r0[ef::kHighestRate], 0, kRateDigits) : "-1", "0");
    items.Add("1_2_4", Milliseconds(r0[ef::kPq]), "0");
    items.Add("1_2_5", Milliseconds(r0[ef::kQrs]), "0");
    items.Add("1_2_6", Milliseconds(r0[ef::kQt]), "0");

    // QT: the last rule that holds decides.
    int qt = -1;
    if (c.Has(kStatementLongQt)) qt = 0;
    if (c.Has(kStatementBorderlineLongQt)) qt = 1;
    if (c.Has(kStatementShortQt)) qt = 2;
    if (c.Has(kStatementBorderlineShortQt)) qt = 3;
    if (qt >= 0)
        xml::AddFinding(items, "1_2_7", qt,
                        {{0, "синдром удлинения QT", "at0.119"},
                         {1, "пограничное удлинение QT", "at0.120"},
                         {2, "синдром укорочения QT", "at0.121"},
                         {3, "пограничное укорочение QT", "at0.122"}});

    items.Add("1_2_8", Milliseconds(r0[ef::kQtc]), "0");
    items.Add("1_2_9", std::to_string(ExpectedValue(heartRate)), "?");

    const int16_t axisClass = m.EcgCodes[ec::kAxisClass];
    if (axisClass >= 1 && axisClass <= 7)
        xml::AddFinding(items, "1_2_10", axisClass,
                        {{4, "нормальное", "at0.100"},
                         {3, "вертикальное", "at0.101"},
                         {5, "горизонтальное", "at0.102"},
                         {6, "отклонение влево", "at0.103"},
                         {2, "отклонение вправо", "at0.104"},
                         {7, "резкое отклонение влево", "at0.105"},
                         {1, "резкое отклонение вправо", "at0.106"}});

    items.Add("1_2_11", Milliseconds(r0[ef::kPDuration]), "0");
    items.Add("1_2_12", FixedText(r0[ef::kSokolow], 0, kMeasureDigits), "0");
    items.Add("1_2_13", FixedText(r0[ef::kAxis], 0, kAxisDigits), "0");
}

// "998": the first result code (also 0), then each other code that is not 0.
std::string ResultCodeText(const Zaklu& conclusion) {
    std::string text = std::to_string(conclusion.Codes[1]);
    for (int slot = 2; slot <= kResultCodes; ++slot)
        if (conclusion.Codes[slot] != 0) text += " " + std::to_string(conclusion.Codes[slot]);
    return text;
}

void AddTextItems(ItemList& items, const CodeListSource& source, const XmlDocumentRequest& request) {
    items.AddText("991", CommonRecommendationBase64());
    items.AddText("992", BuildXmlItem992Text());
    items.AddText("993", BuildRohmineCodes(source));
    items.AddText("994", request.current.GetCommentText());
    items.AddText("995", BuildXmlItem995Text());
    items.AddText("996", MeasurementTablesXml());
    items.AddText("997", MainParamsXml());
    items.AddText("998", ResultCodeText(source.conclusion));
    items.AddText("999", BuildXmlItem999Text());
}

}  // namespace

void CreateDiagnXML(XmlDocumentRequest& request, TByteArray& result) {
    result.clear();
    WriteLog("CreateDiagnXML");

    XmlElement root{"ROOT", {}, {}};
    root.Add("About", kAboutText);
    root.Add("Version", kVersionText + std::to_string(kLibraryVersion));

    XmlElement itemsElement{"Items", {}, {}};
    const CodeListSource source = CurrentCodeListSource();
    std::string codes = "codes ";
    for (int slot = 1; slot <= kResultCodes; ++slot) codes += " " + std::to_string(source.conclusion.Codes[slot]);
    WriteLog(codes);

    ItemList items(itemsElement);
    const ItemContext context{source};
    AddMeasurementItems(items, context, request);
    xml::AddFindingItems(items, source);
    AddTextItems(items, source, request);
    root.children.push_back(std::move(itemsElement));

    root.Add("RRIntervals", GroupRrText(1));
    request.rrIntervals2Text = GroupRrText(2);
    if (!request.rrIntervals2Text.empty()) root.Add("RRIntervals2", request.rrIntervals2Text);
    if (AnswerNamesEarlierEcg() && !request.rrIntervalsPrevious.empty())
        root.Add("RRIntervals_previous", request.rrIntervalsPrevious);

    const std::string text = xml::WriteXmlDocument(root);
    result.assign(text.begin(), text.end());
}

}  // namespace ecg
