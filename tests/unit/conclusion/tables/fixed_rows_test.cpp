// The rows the engine reads by number hold, in the compiled default set,
// what the engine takes them to be: the sentinel codes and thresholds their
// readers test, the rules their comments name, the statements their texts
// name; a row the default set does not use stays empty.  A renumbered row of
// the source shows up as a mismatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "conclusion/tables/fixed_rows.h"
#include "tables/table_compiler.h"
#include "tables/table_format.h"

using namespace ecg;
using nlohmann::json;

namespace {

// The fields a fixed row must have (numbers to 1e-4, arrays as a prefix); an
// empty object: the row is unused (beyond the file, or every field empty).
struct Meaning {
    // Key of the table in the folder description, which also opens each mismatch line.
    const char* file;
    // Compared with the row's "Number" field, not with its position in the file.
    int row;
    // Only the fields listed here are checked. Anything else a used row holds passes unnoticed,
    // while for an unused row every non-empty field counts.
    json fields;
};

// A coded-property sentinel: whole-ECG code `code` (property code + 15) has
// value `value`.
json Code(int code, int value) { return {{"Group", 1}, {"Property", code + 15}, {"Sense", 1}, {"Values", {value}}}; }
// A threshold row on measurement column `param`.
json Threshold(int param, int relation, double threshold) {
    // Threshold(kQrsColumn, kAtLeast, 0.12) asks for Param 28, Relation 4 and Threshold 0.12. An
    // integer limit such as 300 becomes a double here, which does no harm because Matches compares
    // numbers as doubles.
    return {{"Group", 1}, {"Param", param}, {"Relation", relation}, {"Threshold", threshold}};
}
// Checks a rule by group and comment alone, so its terms may change without a mismatch. Where a
// term matters to the check, as for kRuleCompleteLbbb, the fields are written out in full.
json Rule(const char* comment) { return {{"Group", 1}, {"Comment", comment}}; }
// An empty object, not null: Mismatches recognises an unused row by fields.empty().
const json kUnused = json::object();

// Whole-ECG codes of the measurement record the sentinels read.
constexpr int kVesEarlyCode = 24, kSvesClassCode = 17, kVesClassCode = 21, kSvesCouplingCode = 18;
constexpr int kAberrantClassCode = 26, kAberrantCouplingCode = 27, kAberrantEarlyCode = 29;
// Code adds 15 to these, so Code(kAvRatioCode, 2) asks for Property 49 with a Values list that
// begins with 2.
constexpr int kRateCategoryCode = 32, kAvRatioCode = 34;
// Measurement columns and relations of the threshold rows.
constexpr int kQrsColumn = 28, kEpisodeRateColumn = 35, kAxisColumn = 16, kHeartRateColumn = 31;
constexpr int kAbove = 3, kAtLeast = 4;

// The rows listed here must be exactly those of kFixedConditionRows, each once; the first test
// compares the two as sets. A fixed row added to or dropped from that list therefore needs the
// same change here, with kUnused if the default set leaves the row empty.
const std::vector<Meaning>& ConditionMeanings() {
    static const std::vector<Meaning> m = {
        {"us1.dta", kCodeDiagnosisCoronarySyndrome, kUnused},
        {"us1.dta", kCodeDiagnosisNegativeT, kUnused},
        {"us1.dta", kCodeNoInferiorReciprocity, kUnused},
        {"us1.dta", kCodeInfarctionHistory, kUnused},
        {"us1.dta", kCodeWidensLeadPairs, kUnused},
        {"us1.dta", kCodeVesInterpolated, Code(kVesEarlyCode, 4)},
        {"us1.dta", kCodeAberrantAsJunctional, kUnused},
        {"us1.dta", kCodeAberrantPairsDocument, Code(kAberrantClassCode, 5)},
        {"us1.dta", kCodeAberrantPolytopic, Code(kAberrantCouplingCode, 2)},
        {"us1.dta", kCodeAberrantOtherAsJunctional, kUnused},
        {"us1.dta", kCodeDiagnosisNotUrgent, kUnused},
        {"us1.dta", kCodeDiagnosisNonQInfarction, kUnused},
        {"us1.dta", kCodeAberrantSupraventricularEpisode, kUnused},
        {"us1.dta", kCodeSvesTrigeminy, Code(kSvesClassCode, 3)},
        {"us1.dta", kCodeSvesBigeminy, Code(kSvesClassCode, 4)},
        {"us1.dta", kCodeSvesPairs, Code(kSvesClassCode, 5)},
        {"us1.dta", kCodeVesTrigeminy, Code(kVesClassCode, 3)},
        {"us1.dta", kCodeVesBigeminy, Code(kVesClassCode, 4)},
        {"us1.dta", kCodeVesPairs, Code(kVesClassCode, 5)},
        {"us1.dta", kCodeSvesPolytopic, Code(kSvesCouplingCode, 2)},
        {"us1.dta", kCodeVesEarly, Code(kVesEarlyCode, 2)},
        {"us1.dta", kCodeAberrantTrigeminy, Code(kAberrantClassCode, 3)},
        {"us1.dta", kCodeAberrantBigeminy, Code(kAberrantClassCode, 4)},
        {"us1.dta", kCodeAberrantPairs, Code(kAberrantClassCode, 5)},
        {"us1.dta", kCodeAberrantEarly, Code(kAberrantEarlyCode, 3)},
        {"us1.dta", kCodeRateLow, Code(kRateCategoryCode, 2)},
        {"us1.dta", kCodeRateHigh, Code(kRateCategoryCode, 3)},
        {"us1.dta", kCodeAvTwoToOne, Code(kAvRatioCode, 2)},
        {"us1.dta", kCodeLateralTWithLvh, kUnused},
        {"us2.dta", kThresholdStTDetail, kUnused},
        {"us2.dta", kThresholdWideQrs, Threshold(kQrsColumn, kAtLeast, 0.12)},
        {"us2.dta", kThresholdAnteriorReciprocalT, kUnused},
        {"us2.dta", kThresholdOppositeAnterior, kUnused},
        {"us2.dta", kThresholdOppositeAnteroseptal, kUnused},
        {"us2.dta", kThresholdOppositeHighLateral, kUnused},
        {"us2.dta", 242, kUnused},
        {"us2.dta", 243, kUnused},
        {"us2.dta", kThresholdOppositeHighLateralPaired, kUnused},
        {"us2.dta", kThresholdOppositeAnteroseptalPaired, kUnused},
        {"us2.dta", kThresholdOppositeAnteriorPaired, kUnused},
        {"us2.dta", kThresholdFascicularWithScar, kUnused},
        {"us2.dta", kThresholdHighLateralReciprocity, kUnused},
        {"us2.dta", kThresholdOppositeApical, kUnused},
        {"us2.dta", kThresholdOppositeApicalPaired, kUnused},
        // The quality rows: a mean ventricular rate no heart reaches (one
        // short interval alone is no such rate).
        {"us2.dta", kThresholdQualityGroupsBC, Threshold(kHeartRateColumn, kAbove, 300)},
        {"us2.dta", kThresholdQualityGroupA, Threshold(kHeartRateColumn, kAbove, 300)},
        {"us2.dta", kThresholdLateralTWithLvh, kUnused},
        {"us2.dta", kThresholdFastEpisodeRate, Threshold(kEpisodeRateColumn, kAtLeast, 100)},
        {"us2.dta", kThresholdIncompleteAnteriorFascicular, Threshold(kAxisColumn, kAbove, -45)},
        {"us2.dta", kThresholdInjuryReciprocity, kUnused},
        {"us4.dta", kLeadPairPlusChestLeads, kUnused},
        {"us4.dta", 101, kUnused}, {"us4.dta", 102, kUnused}, {"us4.dta", 103, kUnused}, {"us4.dta", 104, kUnused},
        {"us4.dta", 105, kUnused}, {"us4.dta", 106, kUnused}, {"us4.dta", 107, kUnused}, {"us4.dta", 108, kUnused},
        {"us4.dta", 109, kUnused}, {"us4.dta", 110, kUnused},
        {"us4.dta", kLeadPairPlusV6First, kUnused},
        {"us4.dta", kLeadPairPlusV6Last, kUnused},
        {"us4.dta", kLeadPairPlusLeadsFromIII, kUnused},
        {"us5.dta", kRulesNeedingAvf[0], kUnused},
        {"us5.dta", kRulesNeedingAvf[1], kUnused},
        {"us5.dta", kRulesNeedingAvf[2], kUnused},
        {"us5.dta", kRulesNeedingAvf[3], kUnused},
        {"us5.dta", kRuleStrongLvhVoltage, kUnused},
        {"us5.dta", kRuleCompleteLbbb,
         {{"Group", 1}, {"Comment", "complete LBBB"}, {"TermKinds", {5}}, {"TermRows", {kRuleCompleteBlockWidth}}}},
        {"us5.dta", kRuleStElevationInjury, Rule("STEMI criteria met in contiguous leads")},
        {"us5.dta", kRuleAnteriorInfarctionAxis, kUnused},
        {"us5.dta", kRuleAcceleratedJunctional, kUnused},
        {"us5.dta", kRuleAtrialTachycardiaOther, kUnused},
        {"us5.dta", kRuleVesPolytopic, Rule("polytopic VES")},
        {"us5.dta", kRuleVesOther, kUnused},
        {"us5.dta", kRuleAcuteInfarction, Rule("acute stage of the infarction")},
        {"us5.dta", kRuleFastEpisode, Rule("episode rate of a tachycardia")},
        {"us5.dta", kRuleCompleteBlockWidth, Rule("QRS width of a complete bundle-branch block for the age")},
        {"us5.dta", kRuleInferiorReciprocityA, kUnused},
        {"us5.dta", kRuleAnteroseptalReciprocity, kUnused},
        {"us5.dta", kRuleAnteriorReciprocity, kUnused},
        {"us5.dta", kRuleInferiorReciprocityB, kUnused},
        {"us5.dta", kRuleEpisodeTachycardicBand, kUnused},
        {"us5.dta", kRuleEpisodeAcceleratedBand, kUnused},
        {"us5.dta", kRuleCoronarySyndromeWithoutSt, kUnused},
        {"us5.dta", kRuleNonQInfarction, kUnused},
        {"us5.dta", kRuleStrongLvhScore, kUnused},
        {"us5.dta", kRulePreexcitedFibrillation, Rule("pre-excited atrial fibrillation")},
        {"us6.dta", kCountHighChestAdviceA, kUnused},
        {"us6.dta", kCountHighChestAdviceB, kUnused},
        {"us6.dta", kCountStrongLvh, kUnused},
        {"ud5.dta", kChangeRuleNewConduction, kUnused},
        // No inferior scar (statement 13 on wall 2) now; one in the earlier ECG.
        {"ud10.dta", kChangeConditionNoInferiorScarNow,
         {{"StatementNumbers", {kStatementScarInfarction}}, {"Walls", {2}}, {"UseCurrent", 1}, {"UseStatus", 1},
          {"CombineMode", 0}}},
        {"ud10.dta", kChangeConditionInferiorScarBefore,
         {{"StatementNumbers", {kStatementScarInfarction}}, {"Walls", {2}}, {"UseCurrent", 0}, {"UseStatus", 1},
          {"CombineMode", 3}}},
    };
    return m;
}

// The phrase rows the engine reads: the infarction stage (subacute, then
// acute by the acute-stage rule), the flutter form (regular first) and the
// form of statement 45 (the wide-QRS tachycardia first, then the
// idioventricular escape).
const std::vector<Meaning>& PhraseMeanings() {
    // Kept apart from ConditionMeanings because the first test holds that list against
    // kFixedConditionRows, which would fail on additional us8.dta rows. Mismatches joins the two
    // lists. The order of Texts matters, since arrays are compared position by position, and
    // PrereqKinds and PrereqRows hold one inner list per text.
    static const std::vector<Meaning> m = {
        {"us8.dta", kPhraseInfarctionStage,
         {{"Texts", {"(подострая стадия)", "(острая стадия)"}},
          {"PrereqKinds", {{5}, {5}}},
          {"PrereqRows", {{kRuleAcuteInfarction}, {kRuleAcuteInfarction}}}}},
        {"us8.dta", kPhraseFlutterForm, {{"Texts", {"(правильная форма)", "(неправильная форма)"}}}},
        {"us8.dta", kPhraseVentricularRhythmForm, {{"Texts", {"с широкими комплексами QRS", "(идиовентрикулярный)"}}}},
    };
    return m;
}

// The statements of the default set by the text that says what they are;
// the others are left free.
const std::map<int, std::string>& StatementTexts() {
    // Texts are compared exactly, so a trailing space, as in "Депрессия сегмента ST ", is part of
    // the expected value. Every key must also be in kFixedStatements. A std::map keeps only one
    // entry per key, so a statement entered twice would lose one of its texts without any error.
    static const std::map<int, std::string> m = {
        {kStatementRightAtrialOverload, "Признаки увеличения правого предсердия"},
        {kStatementLeftPosteriorFascicularBlock, "Блокада задней ветви левой ножки пучка Гиса"},
        {kStatementLeftAnteriorFascicularBlock, "Блокада передней ветви левой ножки пучка Гиса"},
        {kStatementAvBlockFirstDegree, "АВ-блокада I степени"},
        {kStatementBorderlineLongQt, "Пограничное удлинение интервала QT"},
        {kStatementStDepression, "Депрессия сегмента ST "},
        {kStatementScarInfarction, "Рубцовые изменения миокарда "},
        {kStatementStElevation, "Подъём сегмента ST "},
        {kStatementNonspecificStT, "Неспецифические изменения сегмента ST и зубца Т"},
        {kStatementNegativeT, "Отрицательные зубцы Т "},
        {kStatementRightVentricularHypertrophy, "Гипертрофия правого желудочка"},
        {kStatementLeftAtrialOverload, "Признаки увеличения левого предсердия"},
        {kStatementLeftVentricularHypertrophy, "Гипертрофия левого желудочка"},
        {kStatementRightBundleBranchBlock, "блокада правой ножки пучка Гиса"},
        {kStatementLeftBundleBranchBlock, "блокада левой ножки пучка Гиса"},
        {kStatementEarlyRepolarisation, "Феномен ранней реполяризации желудочков"},
        {kStatementInfarction, "Инфаркт миокарда "},
        {kStatementTachycardia, "Синусовая тахикардия"},
        {kStatementBradycardia, "Синусовая брадикардия"},
        {kStatementVentricularExtrasystoles, "Желудочковая экстрасистолия"},
        {kStatementAtrialFibrillation, "Фибрилляция предсердий"},
        {kStatementSupraventricularExtrasystoles, "Наджелудочковая экстрасистолия"},
        {kStatementSinusArrhythmia, "Синусовая аритмия"},
        {kStatementLowAtrialRhythm, "Нижнепредсердный ритм"},
        {kStatementSinusRhythm, "Синусовый ритм"},
        {kStatementUndeterminedRhythm, "Ритм не определён"},
        {kStatementNonspecificIvcd, "Неспецифическое нарушение внутрижелудочковой проводимости"},
        {kStatementWanderingPacemaker, "Миграция водителя ритма"},
        {kStatementLowVoltageLimbLeads, "Низкий вольтаж QRS в отведениях от конечностей"},
        {kStatementAtrialTachycardiaWithBlock, "Предсердная тахикардия с АВ-блокадой"},
        {kStatementAvBlockMobitz2, "АВ-блокада II степени"},
        {kStatementSaBlockType2, "Синоатриальная блокада II степени"},
        {kStatementAvBlockMobitz1, "АВ-блокада II степени (Мобитц I)"},
        {kStatementCompleteAvBlock, "АВ-блокада III степени"},
        {kStatementAtrialFlutter, "Трепетание предсердий"},
        {kStatementDeepNegativeT, "Глубокие отрицательные зубцы Т "},
        {kStatementAdviceHighChestLeads, "Рекомендуется снять ЭКГ в высоких грудных отведениях"},
        {kStatementArmElectrodesReversed, "Возможно неправильное наложение электродов на руках"},
        {kStatementAtrialFibrillationParoxysm, "Пароксизм фибрилляции предсердий"},
        {kStatementAberrantExtrasystoles, "Наджелудочковая экстрасистолия с аберрантным проведением"},
        {kStatementSaBlockType1, "Синоатриальная блокада II степени I типа"},
        {kStatementBlockedAtrialExtrasystoles, "Блокированные предсердные экстрасистолы"},
        {kStatementLowVoltageChestLeads, "Низкий вольтаж QRS в грудных отведениях"},
        {kStatementAtrialTachycardia, "Предсердная тахикардия"},
        {kStatementVentricularRhythmEpisodes, "Эпизод желудочкового ритма"},
        {kStatementLongQt, "Удлинение интервала QT"},
        {kStatementShortQt, "Укорочение интервала QT"},
        {kStatementBorderlineShortQt, "Пограничное укорочение интервала QT"},
        {kStatementPause, "Пауза ритма "},
        {kStatementJunctionalRhythm, "Ритм из АВ-соединения"},
        {kStatementVentricularRhythm, "ритм"},  // with its form's phrases
        {kStatementAcuteInjury, "Острое повреждение миокарда с подъёмом сегмента ST "},
        {kStatementRepolarisationOther, "Высокие остроконечные зубцы Т"},
        {kStatementUnreadableRecording, "Запись непригодна для анализа, повторите регистрацию ЭКГ"},
        // The comparison's own statements.
        {kStatementChangeInfarction, "Впервые возникшие патологические зубцы Q"},
        {kStatementChangeStTWorseStrongC, "Субэпикардиальная ишемия миокарда"},
        {kStatementChangeRateA, "Впервые возникшая фибрилляция предсердий"},
        {kStatementChangeStTWorseStrongB, "Острое повреждение миокарда"},
        {kStatementChangeRepolarisationBetterA, "Улучшение процессов реполяризации"},
        {kStatementChangeOtherA, "Впервые возникшая АВ-блокада II-III степени"},
        {kStatementChangeStTWorseStrongA, "Субэндокардиальная ишемия миокарда"},
        {kStatementChangeOtherD, "Впервые возникшая блокада левой ножки пучка Гиса"},
        {kStatementChangeRateB, "Впервые возникшее трепетание предсердий"},
        {kStatementChangeOtherE, "Впервые возникшая АВ-блокада II степени (Мобитц I)"},
    };
    return m;
}

// Compares recursively and not symmetrically: the expected value comes first, and the actual one
// may hold more array elements.
bool Matches(const json& want, const json& have) {
    // Both sides are read as doubles, so the integer 300 equals 300.0. A stored 0.12005 still
    // passes for 0.12, but 0.1202 does not.
    if (want.is_number() && have.is_number()) return std::fabs(want.get<double>() - have.get<double>()) < 1e-4;
    if (want.is_array()) {
        // Expected {5} accepts {5, 3} but not an empty list. Nested lists such as PrereqRows
        // follow the same prefix rule at each level.
        if (!have.is_array() || have.size() < want.size()) return false;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!Matches(want[i], have[i])) return false;
        return true;
    }
    // Strings, booleans and values of differing types need plain equality, so a number never
    // matches a string.
    return want == have;
}

// Says whether a field counts as not filled in. Mismatches uses it for the fields of unused rows
// and for expected values that a row leaves out.
bool Empty(const json& v) {
    // Exactly 0, without the tolerance of Matches: a small nonzero threshold still marks a row as
    // used.
    if (v.is_number()) return v.get<double>() == 0;
    // Only the size counts, so a list holding a single 0 is not empty.
    if (v.is_string() || v.is_array() || v.is_object()) return v.empty();
    return v.is_null() || v == false;
}

// Row n of a file of a folder description, or null when the file is shorter.
json RowOf(const json& description, const std::string& file, int n) {
    // at() throws when the description lacks the file altogether, so a missing table ends the test
    // with an exception and not with a mismatch line. A row without "Number" counts as number 0.
    for (const json& row : description.at(file))
        if (row.value("Number", 0) == n) return row;
    // Converts to a JSON null, which callers must test with is_null() before they read any field.
    return nullptr;
}

// Every way the fixed rows of `description` differ from what the engine
// takes them to be, one line each.
std::vector<std::string> Mismatches(const json& description) {
    // Differences are collected and not asserted, because RenumberedRowIsFound needs them to occur
    // and looks through the lines.
    std::vector<std::string> out;
    // A copy, so that appending the phrase rows leaves the shared static list, which the first
    // test also reads, unchanged.
    std::vector<Meaning> meanings = ConditionMeanings();
    // Both iterators come from the same static vector, since PhraseMeanings returns a reference;
    // returning by value would make them belong to two different temporaries.
    meanings.insert(meanings.end(), PhraseMeanings().begin(), PhraseMeanings().end());
    for (const Meaning& m : meanings) {
        // The expected strings in RenumberedRowIsFound begin with this text, as in "us1.dta row
        // 178: ", so a change of wording must be made there too.
        const std::string where = std::string(m.file) + " row " + std::to_string(m.row);
        const json row = RowOf(description, m.file, m.row);
        // An unused row may be absent or present with nothing but its number and empty fields.
        // Each filled field gives a line of its own.
        if (m.fields.empty()) {
            if (row.is_null()) continue;
            for (const auto& [key, value] : row.items())
                if (key != "Number" && !Empty(value)) out.push_back(where + ": should be unused, has " + key);
            continue;
        }
        // A row with a meaning has to exist. Without the continue, the loop below would add a line
        // for nearly every field of the missing row.
        if (row.is_null()) {
            out.push_back(where + ": missing");
            continue;
        }
        // A field that is present goes through Matches. An absent one passes only if the expected
        // value is the number 0, like UseCurrent of kChangeConditionInferiorScarBefore; an absent
        // text or list is reported as "absent".
        for (const auto& [key, value] : m.fields.items())  // a field left out of a row is 0
            if (row.contains(key) ? !Matches(value, row[key]) : !(value.is_number() && Empty(value)))
                out.push_back(where + ": " + key + " is " + (row.contains(key) ? row[key].dump() : "absent") +
                              ", not " + value.dump());
    }
    // Runs over kFixedStatements and not over StatementTexts, so that statements without an
    // expected text are checked too.
    for (int s : kFixedStatements) {
        const json row = RowOf(description, "us7.dta", s);
        // A missing row and a row without "Text" are treated alike, as having no text.
        const std::string text = row.is_null() ? "" : row.value("Text", "");
        const auto it = StatementTexts().find(s);
        // A fixed statement that StatementTexts does not list must have no text in the default
        // set; giving it one there means adding it to that map as well.
        const std::string want = it == StatementTexts().end() ? "" : it->second;
        if (text != want) out.push_back("statement " + std::to_string(s) + ": \"" + text + "\", not \"" + want + "\"");
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// The source tables, which RenumberedRowIsFound compiles in memory.
// CompiledDefaultSetHoldsWhatTheEngineReads instead reads the finished folder at
// CARDIO_DEFAULT_TABLES.
const std::filesystem::path kSource = std::filesystem::path(CARDIO_SOURCE_DIR) / "tables" / "src";

TEST(FixedRows, EveryFixedRowHasItsMeaningAndNoOtherRowHasOne) {
    // One meaning for each row the compiler keeps from auto numbering, and
    // for no other row.
    std::set<std::pair<std::string, int>> fixed, described;
    // The ranges include both ends. insert().second is false when two ranges share a row, so
    // overlapping entries fail here.
    for (const FixedConditionRows& r : kFixedConditionRows)
        for (int n = r.first; n <= r.last; ++n) EXPECT_TRUE(fixed.insert({r.file, n}).second) << r.file << " " << n;
    // Fails on a row described twice, which the set comparison below could not show because a set
    // drops duplicates.
    for (const Meaning& m : ConditionMeanings())
        EXPECT_TRUE(described.insert({m.file, m.row}).second) << m.file << " " << m.row;
    // Equality works both ways: it fails for a fixed row without a meaning and for a meaning on a
    // row that is not fixed.
    EXPECT_EQ(fixed, described);

    // Statements: each named once; the texts only of named statements.
    const std::set<int> statements(std::begin(kFixedStatements), std::end(kFixedStatements));
    // The set is smaller than the array as soon as one statement number occurs twice.
    EXPECT_EQ(statements.size(), std::size(kFixedStatements));
    // Mismatches looks up only the numbers in kFixedStatements, so a text under any other number
    // would never be compared. This line catches such an entry.
    for (const auto& [s, text] : StatementTexts()) EXPECT_TRUE(statements.count(s)) << s << " " << text;
}

TEST(FixedRows, CompiledDefaultSetHoldsWhatTheEngineReads) {
    // Checks the table set as it lies in the folder, without compiling anything, so it also
    // notices a folder that no longer agrees with the meanings above.
    const json description = table_format::ReadTableFolder(CARDIO_DEFAULT_TABLES);
    const std::vector<std::string> mismatches = Mismatches(description);
    EXPECT_TRUE(mismatches.empty()) << Joined(mismatches);
}

// A copy of the default source with one fixed row moved to another number
// (the references to it following), or two statements swapped: the check
// names the row.
TEST(FixedRows, RenumberedRowIsFound) {
    struct Case {
        // Key of the section in the source JSON, such as "Usl5", whose compiled counterpart is
        // us5.dta.
        const char* section;
        // The row's number in the unedited source. The expected line repeats it as a literal, so
        // renumbering a constant means changing that string too.
        int from;
        int to;              // a free number, or a row of the section to swap with
        // Empty for the statement swap, which turns off the rewriting of references: that case is
        // recognised by the statement's text alone.
        const char* prefix;  // how the source refers to a row of the section
        std::string expected;  // start of a mismatch line
    };
    // The first four cases move a row to a number outside the fixed rows, so its old number no
    // longer holds the meaning. The last one exchanges tachycardia and bradycardia, where both
    // rows still exist but carry each other's text.
    const Case cases[] = {
        {"Usl1", kCodeAvTwoToOne, 200, "c1:", "us1.dta row 178: "},
        {"Usl1", kCodeRateLow, 201, "c1:", "us1.dta row 168: "},
        {"Usl2", kThresholdWideQrs, 450, "c2:", "us2.dta row 15: "},
        {"Usl5", kRuleCompleteBlockWidth, 1002, "r5:", "us5.dta row 722: "},
        {"Usl7", kStatementTachycardia, kStatementBradycardia, "", "statement 28: "},
    };
    // Read once; each case edits its own copy, so no edit carries over into the next.
    const json source = table_compiler::ReadSourceFolder(kSource);
    // The unedited source must give no mismatch at all, otherwise a line found below might not
    // come from the edit. ASSERT stops the test here in that case.
    ASSERT_TRUE(Mismatches(table_format::NormaliseDescription(table_compiler::Compile(source).description)).empty());
    for (const Case& c : cases) {
        json edited = source;
        // Counts the rows that carried the old number, so that a case which edits nothing, or more
        // than one row, is caught.
        int moved = 0;
        for (json& row : edited.at(c.section)) {
            // A row without "n" yields null, which equals neither number, so it is left alone.
            if (row.value("n", json()) == json(c.from)) {
                row["n"] = c.to;
                ++moved;
            } else if (row.value("n", json()) == json(c.to)) {
                // Does the other half of a swap. Because this is an else branch in a single pass,
                // a row just given the new number is not turned back. With a free target number no
                // row gets here.
                row["n"] = c.from;
            }
        }
        // Stops when the old number is absent or repeated, since the result of the compilation
        // would then prove nothing about the move.
        ASSERT_EQ(moved, 1) << c.section << " " << c.from;
        // These lists hold bare numbers without the "r5:" prefix, so the text replacement below
        // cannot reach them. Only lists of kind 5 are touched; the same number in a list of
        // another kind is left as it is.
        if (std::string(c.section) == "Usl5")  // the order list names composite rules by number
            for (json& list : edited.at("us0"))
                if (list.value("kind", 0) == 5)
                    for (json& row : list.at("rows"))
                        if (row == json(c.from)) row = c.to;
        if (*c.prefix != '\0') {
            // The lookahead stops the match at the end of the number: without it, moving row 15
            // would also change the start of a reference like c2:150.
            const std::regex reference(std::string(c.prefix) + std::to_string(c.from) + "(?![0-9])");
            // Replacing in the dumped text reaches references at any depth, also inside longer
            // strings, without knowledge of the fields that hold them. The result is parsed again
            // because Compile takes JSON.
            edited = json::parse(std::regex_replace(edited.dump(), reference, c.prefix + std::to_string(c.to)));
        }
        // Takes the same path as the check of the unedited source, compiling and then normalising,
        // so the edit is the only difference between the two results.
        const std::vector<std::string> mismatches =
            Mismatches(table_format::NormaliseDescription(table_compiler::Compile(edited).description));
        // rfind at position 0 tests for a prefix, so any complaint about the expected row will do,
        // whether it is missing or has a wrong field. Further lines are allowed: the swap also
        // reports the bradycardia statement, and moving the block-width rule changes the TermRows
        // that kRuleCompleteLbbb is checked for.
        EXPECT_TRUE(std::any_of(mismatches.begin(), mismatches.end(),
                                [&](const std::string& m) { return m.rfind(c.expected, 0) == 0; }))
            << c.section << " " << c.from << ":\n"
            << Joined(mismatches);
    }
}

}  // namespace
