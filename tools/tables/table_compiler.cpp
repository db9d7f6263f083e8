/*
 * Turns the symbolic JSON source of the decision tables into the numeric record description that
 * the table writer encodes. Source sections become rows, rows get their numbers, and then their
 * symbols, units and references are lowered to numeric fields. The lowered rows are assembled per
 * file, and a series of checks walks the result the way the engine would. The stages share the row
 * list, the id index, the per-file index and the error list. Numbering has to finish before
 * lowering, because a term may name a row that stands later in the source. Errors are mostly
 * collected rather than thrown one by one, so a failed compile reports many problems together.
 */
#include "tables/table_compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/tables/fixed_rows.h"
#include "tables/table_format.h"

namespace ecg::table_compiler {
namespace {

using nlohmann::json;

// The heading carries the count and each message follows on its own line, indented by two blanks.
// Two errors give "the table source has 2 error(s):" and two indented lines, so what() alone is
// enough for a caller that just prints the exception.
std::string JoinErrors(const std::vector<std::string>& errors) {
    std::string s = "the table source has " + std::to_string(errors.size()) + " error(s):";
    for (const auto& e : errors) s += "\n  " + e;
    return s;
}

// ---------------------------------------------------------------------------
// The tables, their files, capacities and the rows the engine reads by number.

struct TableInfo {
    // The file name is the key under which the rows of this table are kept in byFile_ and in the
    // description. A record name such as Usl5 cannot serve as that key, because two files share
    // it.
    const char* file;
    const char* record;
    int kind;  // reference kind, 0 for tables that are not term kinds
    // Highest row number the file may hold; numbers run from 1 to this value inclusive. Number()
    // refuses explicit numbers above it and stops automatic numbering there.
    int capacity;
    // Set for the tables of the comparison with an earlier ECG. Resolve() compares it with the
    // bank of the referring row for kinds 5 and 6, which exist once per bank.
    bool dynamics;
};

// Kinds 5 and 6 appear twice, once per bank, so a kind alone does not identify a file;
// FileOfKind() needs the bank as well. The list is built at the first call and stays alive, which
// lets TableOfFile() hand out references to its entries. BuildFiles() walks it to produce the
// record tables, so a new record file needs an entry here.
const std::vector<TableInfo>& Tables() {
    static const std::vector<TableInfo> t = {
        {"us1.dta", "Usl1", 1, 230, false},  {"us2.dta", "Usl2", 2, 460, false},
        {"us3.dta", "Usl3", 3, 150, false},  {"us4.dta", "Usl4", 4, 140, false},
        {"us5.dta", "Usl5", 5, 1020, false}, {"us6.dta", "Usl6", 6, 110, false},
        {"us7.dta", "Usl7", 7, 127, false},  {"us8.dta", "Usl8", 8, 50, false},
        {"ud5.dta", "Usl5", 5, 1020, true},  {"ud6.dta", "Usl6", 6, 110, true},
        {"ud9.dta", "Usl9", 9, 120, true},   {"ud10.dta", "Usl10", 10, 75, true},
        {"ud91.dta", "Usl91", 0, 4, true}};
    return t;
}

// A plain search over the thirteen record tables. The names come from the section list in
// CollectRows(), so an unknown one is a mismatch between that list and Tables() and not an error
// of the source; hence logic_error instead of an entry in the error list. Files without numbered
// records, such as us0.dta or ust.dta, have no entry and must not be passed.
const TableInfo& TableOfFile(const std::string& file) {
    for (const auto& t : Tables())
        if (file == t.file) return t;
    throw std::logic_error("no table " + file);
}

// The file of reference kind k in a bank (kinds 1-4, 7 and 8 have one file;
// 5 and 6 one per bank; 9 and 10 only the dynamics file).
std::string FileOfKind(int k, bool dynamics) {
    // The bank changes the answer for kinds 5 and 6 alone: kind 5 gives us5.dta or ud5.dta, while
    // kind 2 gives us2.dta whichever bank asks. A caller may therefore pass the bank of the
    // referring row without first looking at the kind.
    switch (k) {
    case 1: return "us1.dta";
    case 2: return "us2.dta";
    case 3: return "us3.dta";
    case 4: return "us4.dta";
    case 5: return dynamics ? "ud5.dta" : "us5.dta";
    case 6: return dynamics ? "ud6.dta" : "us6.dta";
    case 7: return "us7.dta";
    case 8: return "us8.dta";
    case 9: return "ud9.dta";
    case 10: return "ud10.dta";
    }
    return "";
}

// Rows that the engine reads by their number: "auto" numbering leaves them to
// rows that say what they are.
const std::set<int>& FixedRows(const std::string& file) {
    // The ranges are inclusive at both ends and are expanded once into one set per file: a range
    // from 3 to 5 reserves 3, 4 and 5, and several ranges of the same file add up. Number()
    // consults the set for automatic numbers only, so an explicit "n" may still claim a fixed row.
    static const std::map<std::string, std::set<int>> fixed = [] {
        std::map<std::string, std::set<int>> m;
        for (const FixedConditionRows& rows : kFixedConditionRows)
            for (int r = rows.first; r <= rows.last; ++r) m[rows.file].insert(r);
        return m;
    }();
    // Gives files without fixed rows something to return by reference; a temporary set would be
    // gone by the time the caller reads it.
    static const std::set<int> none;
    const auto it = fixed.find(file);
    return it == fixed.end() ? none : it->second;
}

// ---------------------------------------------------------------------------
// Symbols of the measurement record.

enum class Dim { Amplitude, Duration, Angle, Rate, Age, Plain };

// Ties the name used in the source to the column number in the record and to the dimension that
// decides which units a threshold on that column may have.
struct Column {
    const char* symbol;
    int number;
    Dim dim;
};

// The entries must stay in number order without gaps: callers fetch the entry of column c as
// Columns()[c - 1]. With "QRS" at number 28, the dimension is read at index 27. Inserting an entry
// in the middle would silently give the later columns the wrong dimension. The limit of 46 is
// repeated in ColumnNumber() and in the dimension lookups.
const std::vector<Column>& Columns() {
    static const std::vector<Column> c = {
        {"P+", 1, Dim::Amplitude},         {"P-", 2, Dim::Amplitude},        {"P", 3, Dim::Amplitude},
        {"Q", 4, Dim::Amplitude},          {"R1", 5, Dim::Amplitude},        {"R2", 6, Dim::Amplitude},
        {"R", 7, Dim::Amplitude},          {"S1", 8, Dim::Amplitude},        {"S2", 9, Dim::Amplitude},
        {"S", 10, Dim::Amplitude},         {"STT", 11, Dim::Amplitude},      {"ST", 12, Dim::Amplitude},
        {"T+", 13, Dim::Amplitude},        {"T-", 14, Dim::Amplitude},       {"age", 15, Dim::Age},
        {"axis", 16, Dim::Angle},          {"P_angle", 17, Dim::Angle},      {"T_angle", 18, Dim::Angle},
        {"ST_angle", 19, Dim::Angle},      {"ST_convexity", 20, Dim::Plain}, {"T_symmetry", 21, Dim::Plain},
        {"RS_time", 22, Dim::Duration},    {"VAT", 23, Dim::Duration},       {"Pdur", 24, Dim::Duration},
        {"PQ", 25, Dim::Duration},         {"Qdur", 26, Dim::Duration},      {"Sdur", 27, Dim::Duration},
        {"QRS", 28, Dim::Duration},        {"QT", 29, Dim::Duration},        {"S_width", 30, Dim::Duration},
        {"HR", 31, Dim::Rate},             {"HRmin", 32, Dim::Rate},         {"HRmax", 33, Dim::Rate},
        {"days", 34, Dim::Plain},          {"ep_rate", 35, Dim::Rate},       {"atrial_rate", 36, Dim::Rate},
        {"PQmin", 37, Dim::Duration},      {"PQmax", 38, Dim::Duration},     {"sokolow", 39, Dim::Amplitude},
        {"ST_lim_up", 40, Dim::Amplitude}, {"ST_lim_down", 41, Dim::Amplitude}, {"T_net", 42, Dim::Amplitude},
        {"AF_amp", 43, Dim::Amplitude},    {"noise", 44, Dim::Amplitude},    {"RS_amp", 45, Dim::Amplitude},
        {"QTc", 46, Dim::Duration}};
    return c;
}

// Columns written in the whole-ECG row, in lead rows, and the extras of
// lead rows 1 and 2 (rates and the QT limit).
const std::set<int>& WholeEcgColumns() {
    // This set is not the complement of LeadColumn(): 24, 25, 28, 29 and 44 belong to both, so
    // "QRS" can be tested over the whole ECG or in leads, while "axis" (16) is limited to the
    // whole-ECG row. Conditions of lead mode 0 are checked against this set.
    static const std::set<int> s = {15, 16, 24, 25, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 44, 46};
    return s;
}
// False for 15, 16, 31 to 39 and 46, and for 0. Callers skip column 0 before asking, since 0 means
// the column name has already been reported.
bool LeadColumn(int c) { return (c >= 1 && c <= 14) || (c >= 17 && c <= 30) || (c >= 40 && c <= 45); }
// Used for two-row conditions, which name their rows one by one: "HR" (31) in lead II passes
// there. Conditions with a lead quantifier do not consult it, so "HR" over a list of leads is
// refused even if the list is just lead II.
bool LeadRowExtra(int row, int c) { return (row == 1 || row == 2) && (c == 31 || c == 32 || c == 33 || c == 35 || c == 46); }

// The numbering carries meaning: 1 to 15 are codes of a lead, those from 16 on belong to the whole
// ECG. LowerCondition() uses the boundary to refuse a lead property over the whole ECG, and
// LowerVector() subtracts 15 from the whole-ECG ones, so "ecg.sex" (16) becomes code 1 in a test
// vector.
const std::map<std::string, int>& Properties() {
    static const std::map<std::string, int> p = {
        {"lead.P_type", 1},         {"lead.preexcitation", 2},      {"lead.R_class", 3},
        {"lead.S_class", 4},        {"lead.T_type", 5},             {"lead.QRS_shape", 6},
        {"lead.P_char", 7},         {"lead.complex_type", 8},       {"lead.P_shape", 9},
        {"lead.P_angle_class", 10}, {"lead.T_angle_class", 11},     {"lead.ST_shape", 12},
        {"lead.ST_convexity", 13},  {"lead.ST_T_pattern", 14},      {"lead.T_symmetry", 15},
        {"ecg.sex", 16},            {"ecg.axis_class", 17},         {"ecg.bp_class", 18},
        {"ecg.diagnosis1", 19},     {"ecg.diagnosis2", 20},         {"ecg.rhythm_class", 21},
        {"ecg.escape", 22},         {"ecg.episode", 23},            {"ecg.rr_regularity", 24},
        {"ecg.position", 25},       {"ecg.alternans", 26},          {"ecg.low_voltage", 27},
        {"ecg.medication", 28},     {"ecg.pq_instability", 29},     {"ecg.transition_zone", 30},
        {"ecg.constitution", 31},   {"ecg.sves_class", 32},         {"ecg.sves_coupling", 33},
        {"ecg.sves_early", 34},     {"ecg.sv_escape", 35},          {"ecg.ves_class", 36},
        {"ecg.ves_coupling", 37},   {"ecg.ves_polymorphic", 38},    {"ecg.ves_early", 39},
        {"ecg.late_ventricular", 40}, {"ecg.aberrant_class", 41},   {"ecg.aberrant_coupling", 42},
        {"ecg.aberrant_polymorphic", 43}, {"ecg.aberrant_early", 44}, {"ecg.late_aberrant", 45},
        {"ecg.transient_qrs", 46},  {"ecg.hr_category", 47},        {"ecg.ventricular_ectopy", 48},
        {"ecg.av_ratio", 49},
        // Not a code of the measurement record: the beat pass's mark of a
        // fast rhythm of alike wide complexes, 2 marked, 1 not.
        {"ecg.fast_wide_rhythm", kPropertyFastWideRhythm},
        // Nor this: a heart's complexes repeating under muscle noise over
        // them, 2 where they do, 1 not.
        {"ecg.complexes_under_noise", kPropertyComplexesUnderNoise}};
    return p;
}

// Named values of the coded properties that have them.
const std::map<int, std::map<std::string, int>>& PropertyValues() {
    // Keyed by property number. A property without an entry takes integer values only. The value
    // "none" of property 21 is 0, which a test vector accepts but a condition refuses, because a
    // value below 1 ends the value list of the record.
    static const std::map<int, std::map<std::string, int>> v = {
        {1, {{"none", 1}, {"positive", 2}, {"negative", 3}, {"biphasic", 4}}},
        {5, {{"positive", 2}, {"deep_negative", 3}, {"biphasic", 4}, {"flat", 7}, {"negative", 10}}},
        {16, {{"male", 1}, {"female", 2}}},
        {21, {{"none", 0},           {"arrhythmia", 1},      {"migration?", 2},      {"flutter?", 3},
              {"wandering", 4},      {"transient_AVB", 5},   {"complete_AVB", 6},    {"SA_block", 7},
              {"AVB_Mobitz_II", 8},  {"AF", 9},              {"AVB_Mobitz_I", 10},   {"SA_Wenckebach", 11},
              {"flutter_regular", 12}, {"flutter_irregular", 13}, {"atrial_tachycardia", 14},
              {"blocked_atrial_ES", 15}}},
        {47, {{"normal", 1}, {"low", 2}, {"high", 3}}},
        {kPropertyFastWideRhythm,
         {{"not_marked", kFastWideRhythmNotMarked}, {"marked", kFastWideRhythmMarked}}},
        {kPropertyComplexesUnderNoise, {{"none", kComplexesUnderNoiseNot}, {"repeating", kComplexesUnderNoise}}}};
    return v;
}

const std::map<std::string, int>& LeadNumbers() {
    // Numbers start at 1 because row 0 stands for the whole ECG; LowerVector() and the two-row
    // conditions depend on that.
    static const std::map<std::string, int> l = {{"I", 1},   {"II", 2},  {"III", 3}, {"aVR", 4}, {"aVL", 5},  {"aVF", 6},
                                                 {"V1", 7},  {"V2", 8},  {"V3", 9},  {"V4", 10}, {"V5", 11}, {"V6", 12}};
    return l;
}

const std::map<std::string, std::vector<int>>& LeadGroups() {
    // The order inside a group is kept when LeadList() expands it and matters for the "first"
    // quantifier: {"first": ["@lateral"]} begins with 11, which is V5, and not with lead I.
    static const std::map<std::string, std::vector<int>> g = {
        {"@limb", {1, 2, 3, 4, 5, 6}},   {"@chest", {7, 8, 9, 10, 11, 12}}, {"@inferior", {2, 3, 6}},
        {"@lateral", {11, 12, 1}},       {"@high_lateral", {1, 5}},         {"@anteroseptal", {7, 8, 9}},
        {"@anterior", {9, 10}},          {"@all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
    return g;
}

const std::map<std::string, int>& Walls() {
    // Wall numbers run from 1 to 7, leaving 0 free to mean "no wall" in the branch records;
    // CheckNesting() tests for exactly that.
    static const std::map<std::string, int> w = {{"anterior", 1}, {"inferior", 2}, {"anteroseptal", 3}, {"apical", 4},
                                                 {"lateral", 5},  {"high_lateral", 6}, {"posterior", 7}};
    return w;
}

// ---------------------------------------------------------------------------
// One alphabet per word.  A word is a run of letters, digits, hyphens and
// apostrophes; it may be Latin ("ST", "QRS", "V1-V2") or Cyrillic
// ("АВ-блокада"), never both: a Latin "T" or "AV" inside a Russian word looks
// the same on the page but breaks searches and the comparison of texts.

enum class Script { None, Latin, Cyrillic, Other };

// The code point at `i` of a UTF-8 text and its length (1 for a byte that
// does not start a valid sequence).
std::pair<char32_t, std::size_t> CodePointAt(const std::string& s, std::size_t i) {
    // Read as unsigned, since plain char may be signed: the lead byte 0xD0 of a Cyrillic letter
    // would then be negative and pass the ASCII test below.
    const auto b = static_cast<unsigned char>(s[i]);
    // The length is tested before the byte is read, so a sequence cut off at the end of the text
    // falls through to the one-byte return instead of reading past the string.
    auto cont = [&](std::size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (b < 0x80) return {b, 1};
    // Five bits of the lead byte and six of the next. Cyrillic "Т" is D0 A2: 0x10 shifted by six
    // is 0x400, plus 0x22 gives U+0422, inside the Cyrillic range of ScriptOf().
    if ((b & 0xE0) == 0xC0 && cont(1))
        return {static_cast<char32_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)), 2};
    // The typographic apostrophe is E2 80 99: 2 shifted by twelve, 0 shifted by six and 0x19 give
    // U+2019, which ScriptOf() counts as part of a word.
    if ((b & 0xF0) == 0xE0 && cont(1) && cont(2))
        return {static_cast<char32_t>(((b & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                                      (static_cast<unsigned char>(s[i + 2]) & 0x3F)),
                3};
    // Reached by stray continuation bytes, broken sequences and the lead bytes of four-byte
    // sequences. The byte's own value lies between 0x80 and 0xFF, which ScriptOf() classifies as
    // Other, so it separates words and the scan moves on by one byte and cannot stall.
    return {b, 1};
}

// None and Other differ in what they do to a word: digits, hyphens and apostrophes continue it
// without choosing an alphabet, whereas Other ends it. Accented Latin letters fall under Other, so
// they split a word.
Script ScriptOf(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return Script::Latin;
    if (c >= 0x0400 && c <= 0x04FF) return Script::Cyrillic;
    if ((c >= U'0' && c <= U'9') || c == U'-' || c == U'\'' || c == 0x2019) return Script::None;
    return Script::Other;
}

}  // namespace

// Returns the offending words in text order, repeats included. The scan keeps the start of the
// current word and two flags for the alphabets met in it. "ST-сегмент" is one word, since the
// hyphen does not end it, and is returned; "ST сегмент" is two words of one alphabet each and
// gives nothing. It stands outside the unnamed namespace so that other translation units can call
// it.
std::vector<std::string> MixedAlphabetWords(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    bool latin = false, cyrillic = false;
    auto close = [&](std::size_t end) {
        // Positions are byte offsets and the cut falls on character boundaries, because the scan
        // advances by whole sequences.
        if (latin && cyrillic) out.push_back(text.substr(start, end - start));
        latin = cyrillic = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, n] = CodePointAt(text, i);
        const Script k = ScriptOf(c);
        if (k == Script::Other) {
            // The word ends before the separator and the next starts after it. Two separators in a
            // row close an empty word, which has no flag set and adds nothing.
            close(i);
            start = i + n;
        } else {
            latin = latin || k == Script::Latin;
            cyrillic = cyrillic || k == Script::Cyrillic;
        }
        i += n;
    }
    // The last word has no separator behind it, so it must be closed here or a mixed word at the
    // end of a text would go unnoticed.
    close(text.size());
    return out;
}

namespace {

// ---------------------------------------------------------------------------
// The compiler's state.

struct Row {
    std::string file;
    // Stays 0 when no valid number could be given. Run() does not lower such a row and Number()
    // leaves it out of the indexes.
    int n = 0;
    // Optional; an empty id is not entered in ids_, so the row can be referred to by number only.
    std::string id;
    json src;    // the source object
    json raw;    // its lowered fields
    // Marks a row whose stored result is read after the conclusion. It does not go into the
    // record; it only drives CheckSentinels() and CheckListedSentinels().
    bool sentinel = false;
};

struct Ref {
    int kind = 0;
    int row = 0;
    // Set by a leading "!" in the term text. Kind and row still name the plain row; it is the
    // caller that has to store the negation.
    bool negated = false;
};

class Compiler {
public:
    explicit Compiler(const json& source) : src_(source) {}
    CompiledSet Run();

private:
    // Only records the message; control returns to the caller, which must leave its data in a
    // state that later stages can index without checking again.
    void Error(const std::string& where, const std::string& what) { errors_.push_back(where + ": " + what); }
    void Warn(const std::string& where, const std::string& what) { warnings_.push_back(where + ": " + what); }
    // Gives messages such as "Usl2 us2.dta row 15 (some_id)"; the parentheses are left out for a
    // row without an id. Used once the row has a number, otherwise the text would show row 0.
    static std::string Where(const Row& r) {
        return std::string(TableOfFile(r.file).record) + " " + r.file + " row " + std::to_string(r.n) +
               (r.id.empty() ? "" : " (" + r.id + ")");
    }

    void CollectRows();
    void Number();
    void Lower(Row& r);
    void LowerCondition(Row& r, json& raw, json& s);
    void LowerRule(Row& r, json& raw, json& s);
    void LowerCountRule(Row& r, json& raw, json& s);
    void LowerStatement(Row& r, json& raw, json& s);
    void LowerPhrase(Row& r, json& raw, json& s);
    void LowerComparison(Row& r, json& raw, json& s);
    void LowerChangeLines(Row& r, json& raw, json& s);
    void LowerLeads(Row& r, json& raw, json& s, bool rule);
    int ColumnNumber(const std::string& where, const json& c);
    std::pair<int, int> OperationAndRelation(const std::string& where, json& s);
    std::optional<float> Quantity(const std::string& where, const json& v, Dim dim, bool coefficient);
    std::optional<Ref> Resolve(const std::string& where, const json& term, bool dynamics, bool negation_allowed);
    std::vector<int> LeadList(const std::string& where, const json& v);
    int RowNumber(const std::string& where, const json& v, int kind, bool dynamics);
    json OrderList(const std::string& section, bool dynamics);
    void BuildFiles();
    void CheckOrder(const std::string& section, bool dynamics);
    void CheckSentinels();
    void CheckStatementOrder();
    void CheckStatementTables();
    void CheckComparisonStatements();
    void CheckFixedPhrases();
    void CheckListedSentinels();
    void CheckOneAlphabetPerWord();
    void CheckNesting();
    void CheckCompanionsOfTheWholeEcg();
    void CheckExplanationLineLengths();
    json LowerVector(const std::string& where, const json& v);
    json LowerStatuses(const std::string& where, const json& v);
    json Tests();

    // A reference and not a copy, so the source document must outlive the compiler object.
    // Compile() meets this by constructing and running it in one expression.
    const json& src_;
    // Number() stores pointers to these elements in byFile_. After that the vector must not grow,
    // shrink or be reordered, or the pointers would dangle.
    std::vector<Row> rows_;
    std::map<std::string, std::pair<std::string, int>> ids_;  // id -> (file, number)
    // File name to row number to row. The inner map is ordered, which lets BuildFiles() take its
    // last key as the row count. Lookups through operator[] create an empty entry for a file
    // without rows, which is harmless because BuildFiles() goes by Tables() and not by this map.
    std::map<std::string, std::map<int, Row*>> byFile_;
    json description_ = json::object();
    // File name to the numbers of the filler rows that BuildFiles() put into gaps; it ends up
    // under "padding" in the map.
    json padded_ = json::object();
    std::vector<std::string> errors_, warnings_;
};

void Compiler::CollectRows() {
    // Each section with its standard file and, where the record has a second bank, its dynamics
    // file. Usl9, Usl10 and Usl91 exist for the comparison alone, so their one file stands first
    // and their records need no "bank".
    static const std::map<std::string, std::pair<std::string, std::string>> sections = {
        {"Usl1", {"us1.dta", ""}}, {"Usl2", {"us2.dta", ""}}, {"Usl3", {"us3.dta", ""}},
        {"Usl4", {"us4.dta", ""}}, {"Usl5", {"us5.dta", "ud5.dta"}}, {"Usl6", {"us6.dta", "ud6.dta"}},
        {"Usl7", {"us7.dta", ""}}, {"Usl8", {"us8.dta", ""}}, {"Usl9", {"ud9.dta", ""}},
        {"Usl10", {"ud10.dta", ""}}, {"Usl91", {"ud91.dta", ""}}};
    // Sections that other stages read. They are listed here just to be accepted, so that a
    // misspelled section name is reported instead of its rows silently missing from the tables.
    static const std::set<std::string> others = {"us0", "ud0", "StatementOrder", "TableRows", "Usl92", "ust",
                                                 "Tests", "Baselines"};
    for (const auto& [name, value] : src_.items()) {
        const auto it = sections.find(name);
        if (it == sections.end()) {
            if (!others.count(name)) Error("source", "unknown section \"" + name + "\"");
            continue;
        }
        if (!value.is_array()) {
            Error(name, "a section of records is an array");
            continue;
        }
        for (const json& obj : value) {
            // A wrong entry is reported and skipped, so the remaining records of the section are
            // still compiled and checked.
            if (!obj.is_object()) {
                Error(name, "a record is an object: " + obj.dump());
                continue;
            }
            Row r;
            r.src = obj;
            r.file = it->second.first;
            if (obj.contains("bank")) {
                // "dynamics" is valid for Usl5 and Usl6 only, the sections with a second file. For
                // another section it falls to the error below and the row keeps its standard file,
                // which lets its other mistakes be reported too. "single" is accepted as the
                // spelled-out default.
                if (obj["bank"] == "dynamics" && !it->second.second.empty()) {
                    r.file = it->second.second;
                } else if (obj["bank"] != "single") {
                    Error(name, "bank " + obj["bank"].dump() + " is neither \"single\" nor \"dynamics\" here");
                }
            }
            if (obj.contains("id")) r.id = obj["id"].get<std::string>();
            r.sentinel = obj.value("sentinel", false);
            rows_.push_back(std::move(r));
        }
    }
}

// Works in three passes: explicit numbers first, then automatic ones in source order, then the
// indexes. Automatic numbers have to wait, or one could take a number that a later record claims.
// In a file without fixed rows, an explicit 2 and two automatic records give 2, 1 and 3. Since an
// automatic number depends on the rows around it, references should use ids.
void Compiler::Number() {
    std::map<std::string, std::set<int>> used;
    for (Row& r : rows_) {
        // A record without "n" is numbered as if it said "auto".
        const json& n = r.src.contains("n") ? r.src["n"] : json("auto");
        if (n.is_number_integer()) {
            r.n = n.get<int>();
            const TableInfo& t = TableOfFile(r.file);
            if (r.n < 1 || r.n > t.capacity) {
                Error(std::string(t.record) + " " + r.file, "row number " + std::to_string(r.n) + " outside 1.." +
                                                               std::to_string(t.capacity));
                // Back to 0, so the row is left out of the later passes and cannot be stored
                // beyond the capacity of its file.
                r.n = 0;
                continue;
            }
            // Both rows keep the number and the later one wins in byFile_. That does no harm to
            // the output, as the recorded error stops the compile at the end.
            if (!used[r.file].insert(r.n).second) Error(Where(r), "row number used twice");
        } else if (n != "auto") {
            Error(std::string(r.file), "\"n\" is a row number or \"auto\": " + n.dump());
        }
    }
    for (Row& r : rows_) {
        // The second half keeps a row whose explicit number was out of range from getting an
        // automatic one. A row whose "n" is neither an integer nor "auto" has been reported, but
        // is still numbered here so that its content gets checked.
        if (r.n != 0 || (r.src.contains("n") && r.src["n"].is_number_integer())) continue;
        const TableInfo& t = TableOfFile(r.file);
        // Searches from 1 for each record, so the lowest free number is taken and gaps between
        // explicit numbers are filled. Fixed rows count as occupied even if no record defines
        // them.
        int k = 1;
        while (k <= t.capacity && (used[r.file].count(k) || FixedRows(r.file).count(k))) ++k;
        if (k > t.capacity) {
            Error(std::string(t.record) + " " + r.file, "no free row number left (capacity " +
                                                            std::to_string(t.capacity) + ")");
            continue;
        }
        r.n = k;
        used[r.file].insert(k);
    }
    // Runs last because it stores addresses and final numbers. The loop variable must be a
    // reference: the address of a copy would be invalid after the step.
    for (Row& r : rows_) {
        if (r.n == 0) continue;
        byFile_[r.file][r.n] = &r;
        if (r.id.empty()) continue;
        // A repeated id is reported at its second use and then points to the later row, so
        // references to it still resolve and do not add follow-on errors.
        if (ids_.count(r.id)) Error(Where(r), "id \"" + r.id + "\" used twice");
        ids_[r.id] = {r.file, r.n};
    }
}

// Converts a threshold to the unit of the record: millimetres for amplitudes, seconds for
// durations. "coefficient" marks a factor k, which has no unit. An empty result means that an
// error has been recorded; callers then leave the field out of the record.
std::optional<float> Compiler::Quantity(const std::string& where, const json& v, Dim dim, bool coefficient) {
    if (v.is_number()) {
        // Amplitudes and durations can be written in two units each, so a bare number would be
        // ambiguous. Callers substitute the number 0 for a missing threshold, so a missing one is
        // refused here on such columns, while on a rate, angle, age or plain column it simply
        // means 0.
        if (!coefficient && (dim == Dim::Amplitude || dim == Dim::Duration)) {
            Error(where, "bare number " + v.dump() + " on an " +
                             (dim == Dim::Amplitude ? std::string("amplitude") : std::string("duration")) +
                             " column: give a unit (mm, mV, s, ms)");
            return std::nullopt;
        }
        return v.get<float>();
    }
    if (!v.is_string()) {
        Error(where, "a threshold is a number or a quantity text: " + v.dump());
        return std::nullopt;
    }
    const std::string s = v.get<std::string>();
    std::istringstream in(s);
    // The classic locale fixes the point as the decimal sign. With a global locale that uses a
    // comma, "0.12 s" would otherwise be read as 0.
    in.imbue(std::locale::classic());
    double x = 0;
    std::string unit;
    if (!(in >> x)) {
        Error(where, "no number in \"" + s + "\"");
        return std::nullopt;
    }
    in >> unit;
    // One number and one unit are the whole grammar; "1 mm wide" is refused because of the third
    // word.
    std::string rest;
    if (in >> rest) {
        Error(where, "unexpected \"" + rest + "\" in \"" + s + "\"");
        return std::nullopt;
    }
    // Any text is refused for a coefficient, even one that holds a number alone, such as "2". A
    // coefficient has to be a JSON number.
    if (coefficient) {
        Error(where, "a coefficient has no unit: \"" + s + "\"");
        return std::nullopt;
    }
    // A unit, the dimension it belongs to, and the factor that takes a value in that unit to the
    // unit of the record.
    struct U {
        const char* name;
        Dim dim;
        double factor;
    };
    // 0.1 mV becomes 1 mm. There is no unit for plain columns, so their thresholds must be JSON
    // numbers and a text on them fails whatever it says.
    static const U units[] = {{"mm", Dim::Amplitude, 1.0},  {"mV", Dim::Amplitude, 10.0}, {"s", Dim::Duration, 1.0},
                              {"ms", Dim::Duration, 0.001}, {"deg", Dim::Angle, 1.0},     {"/min", Dim::Rate, 1.0},
                              {"years", Dim::Age, 1.0}};
    for (const U& u : units) {
        if (unit != u.name) continue;
        // The unit is known but belongs to another dimension, such as "120 ms" on an R amplitude.
        // Reporting it here stops the value from being taken over with the wrong scale.
        if (u.dim != dim) {
            Error(where, "unit \"" + unit + "\" does not fit the column");
            return std::nullopt;
        }
        // Scaled in double and rounded once to single precision, so that
        // "120 ms" is the single nearest 0.12.
        return static_cast<float>(u.factor == 0.001 ? x / 1000.0 : x * u.factor);
    }
    // Also reached by a text without a unit, such as "5", because no entry of the list matches an
    // empty unit.
    Error(where, "unknown unit \"" + unit + "\" in \"" + s + "\"");
    return std::nullopt;
}

// Takes numbers 1 to 12, lead names and groups, in any mixture. Groups are expanded in place, and
// order and repeats are kept: ["II", "@inferior"] gives 2, 2, 3, 6. Wrong entries are reported and
// left out, so the result may be shorter than the source list.
std::vector<int> Compiler::LeadList(const std::string& where, const json& v) {
    std::vector<int> leads;
    if (!v.is_array()) {
        Error(where, "a lead list is an array: " + v.dump());
        return leads;
    }
    for (const json& l : v) {
        if (l.is_number_integer() && l.get<int>() >= 1 && l.get<int>() <= 12) {
            leads.push_back(l.get<int>());
        } else if (l.is_string() && LeadNumbers().count(l.get<std::string>())) {
            leads.push_back(LeadNumbers().at(l.get<std::string>()));
        } else if (l.is_string() && LeadGroups().count(l.get<std::string>())) {
            for (int x : LeadGroups().at(l.get<std::string>())) leads.push_back(x);
        } else {
            Error(where, "not a lead: " + l.dump());
        }
    }
    // Counted after expansion and with repeats, so "@all" together with one more lead is already
    // too long.
    if (leads.size() > 12) Error(where, "more than 12 leads");
    return leads;
}

// Lead quantifier: "in" and "shown".
//   "ecg" (the default)          lead mode 0, the whole ECG's row
//   "rule_lead"                  1, in the lead of the rule that reads it
//   {"first": [leads]}           2, the first listed lead
//   {"all": [leads]}             4, every listed lead
//   {"min": m, "of": [leads]}    6, at least m of the listed leads
//   {"most_of": [leads]}         11, more than half of the listed leads that
//                                the recording holds (on twelve leads
//                                {"most_of": ["@all"]} is {"min": 7, ...},
//                                through two leads both of them); with
//                                "min": m, and at least m of them
//   "pairs", "companions"        9, 10, composite rules only (with "of")
// "shown": [leads] the leads the explanations name, the tested ones by
// default.
void Compiler::LowerLeads(Row& r, json& raw, json& s, bool rule) {
    const std::string where = Where(r);
    // A condition without "in" is about the whole ECG. That is why a lead column or lead property
    // without a quantifier ends in an error of the caller.
    json in = s.contains("in") ? s["in"] : json("ecg");
    // A handled key must be erased from the working copy: Lower() copies the keys that remain into
    // the record under their own names, and "in" is no field of it.
    s.erase("in");
    std::vector<int> test;
    int mode = 0, min = 0;
    if (in == "ecg") {
        mode = 0;
    } else if (in == "rule_lead") {
        mode = 1;
    } else if (in == "pairs" || in == "companions") {
        // After the error the mode is still set, so the rest of the row is checked. The list under
        // "of" is optional here, and the test for an empty list further down does not include
        // these two modes.
        if (!rule) Error(where, in.dump() + " is a quantifier of composite rules only");
        mode = in == "pairs" ? 9 : 10;
        if (s.contains("of")) test = LeadList(where, s["of"]);
        s.erase("of");
    } else if (in.is_object() && in.contains("first")) {
        mode = 2;
        test = LeadList(where, in["first"]);
    } else if (in.is_object() && in.contains("all")) {
        mode = 4;
        test = LeadList(where, in["all"]);
    } else if (in.is_object() && in.contains("most_of")) {
        // More than half of the listed leads that the recording holds, and
        // at least "min" of them where it is given.
        mode = 11;
        test = LeadList(where, in["most_of"]);
        min = in.contains("min") ? in["min"].get<int>() : 0;
        // Here 0 is allowed and means that no minimum applies beyond the majority. A minimum above
        // the length of the list could not be reached.
        if (min < 0 || min > static_cast<int>(test.size()))
            Error(where, "minimum lead count " + std::to_string(min) + " outside 0.." + std::to_string(test.size()));
    } else if (in.is_object() && in.contains("min") && in.contains("of")) {
        mode = 6;
        min = in["min"].get<int>();
        test = LeadList(where, in["of"]);
        // Unlike with "most_of", the minimum must be at least 1, since a count of 0 would hold for
        // any leads. {"min": 2, "of": ["@inferior"]} becomes mode 6, MinLeads 2 and TestLeads 2,
        // 3, 6.
        if (min < 1 || min > static_cast<int>(test.size()))
            Error(where, "minimum lead count " + std::to_string(min) + " outside 1.." + std::to_string(test.size()));
    } else {
        Error(where, "unknown quantifier " + in.dump());
    }
    if ((mode == 2 || mode == 4 || mode == 6 || mode == 11) && test.empty()) Error(where, "a quantifier over no lead");
    std::vector<int> shown = test;
    if (s.contains("shown")) shown = LeadList(where, s["shown"]);
    s.erase("shown");
    // The four fields are written even when empty or 0. Callers read LeadMode straight back from
    // the record to check their columns against it.
    raw["LeadMode"] = mode;
    raw["MinLeads"] = min;
    raw["TestLeads"] = test;
    raw["ShownLeads"] = shown;
}

// Turns a term text into kind and row. The parts are taken off from the left: first "!", then an
// optional kind before "@", then the id; without "@" the text must be a prefix and a row number.
// "!r5:@x" becomes negated, expected kind 5 and id x. It needs the finished indexes of Number().
// An empty result means the error is already recorded.
std::optional<Ref> Compiler::Resolve(const std::string& where, const json& term, bool dynamics, bool negation_allowed) {
    if (!term.is_string()) {
        Error(where, "a term is a text (\"@id\", \"c2:15\", \"s7:41\"): " + term.dump());
        return std::nullopt;
    }
    std::string t = term.get<std::string>();
    Ref ref;
    if (!t.empty() && t[0] == '!') {
        if (!negation_allowed) {
            Error(where, "term " + t + " cannot be negated here");
            return std::nullopt;
        }
        ref.negated = true;
        t = t.substr(1);
    }
    // "r5:@id": an id with the kind it must have.
    int expected = 0;
    // The cut keeps the "@", so the rest goes through the same id lookup as a plain "@id". The
    // stated kind is compared after the lookup and guards against an id that has moved to another
    // table.
    if (const auto at = t.find(":@"); at != std::string::npos) {
        static const std::map<std::string, int> kinds = {{"c1", 1}, {"c2", 2}, {"c3", 3}, {"c4", 4}, {"r5", 5},
                                                         {"k6", 6}, {"s7", 7}, {"d9", 9}, {"d10", 10}};
        const auto k = kinds.find(t.substr(0, at));
        if (k == kinds.end()) {
            Error(where, "not a term: \"" + t + "\"");
            return std::nullopt;
        }
        expected = k->second;
        t = t.substr(at + 1);
    }
    if (!t.empty() && t[0] == '@') {
        const auto it = ids_.find(t.substr(1));
        if (it == ids_.end()) {
            Error(where, "unresolved row " + t);
            return std::nullopt;
        }
        const TableInfo& info = TableOfFile(it->second.first);
        // Change lines (kind 0) and phrases (kind 8) have ids but no truth value that a rule could
        // read.
        if (info.kind == 0 || info.kind == 8) {
            Error(where, t + " is not a term");
            return std::nullopt;
        }
        // The two banks number their rules separately. A record stores just kind and row, so a
        // reference across banks would be read as whatever rule has that number in the reader's
        // own bank.
        if ((info.kind == 5 || info.kind == 6) && info.dynamics != dynamics) {
            Error(where, t + " is a rule of the other bank");
            return std::nullopt;
        }
        if (expected != 0 && expected != info.kind) {
            Error(where, t + " is of kind " + std::to_string(info.kind) + ", not " + std::to_string(expected));
            return std::nullopt;
        }
        ref.kind = info.kind;
        ref.row = it->second.second;
        // Kinds 9 and 10 need the earlier ECG, which a conclusion on a single ECG does not have.
        if (!dynamics && (ref.kind == 9 || ref.kind == 10)) {
            Error(where, t + " compares with the earlier ECG: only the comparison's rules, statements and phrases read it");
            return std::nullopt;
        }
        return ref;
    }
    static const std::map<std::string, int> prefixes = {{"c1", 1}, {"c2", 2}, {"c3", 3}, {"c4", 4}, {"r5", 5},
                                                        {"k6", 6}, {"s7", 7}, {"d9", 9}, {"d10", 10}};
    // A text without a colon is treated like one with an unknown prefix. The test comes first
    // because the position is used for the cut.
    const auto colon = t.find(':');
    const auto p = colon == std::string::npos ? prefixes.end() : prefixes.find(t.substr(0, colon));
    if (p == prefixes.end()) {
        Error(where, "not a term: \"" + term.get<std::string>() + "\"");
        return std::nullopt;
    }
    char* end = nullptr;
    const long n = std::strtol(t.c_str() + colon + 1, &end, 10);
    // The whole rest must be a number: "c2:15x" stops before the end, and "c2:" gives 0. Both are
    // refused.
    if (*end != 0 || n < 1) {
        Error(where, "not a row number in \"" + t + "\"");
        return std::nullopt;
    }
    ref.kind = p->second;
    ref.row = static_cast<int>(n);
    if (!dynamics && ref.kind >= 9) {
        Error(where, t + " compares with the earlier ECG: only the comparison's rules, statements and phrases read it");
        return std::nullopt;
    }
    const std::string file = FileOfKind(ref.kind, dynamics || ref.kind >= 9);
    // Ids exist by construction, but a number may name a row that nobody defined. That includes
    // gaps which BuildFiles() fills later: a term must not refer to a filler row.
    if (!byFile_[file].count(ref.row)) {
        Error(where, "unresolved row " + t + " (no row " + std::to_string(n) + " in " + file + ")");
        return std::nullopt;
    }
    return ref;
}

// Accepts a symbol or its number. After an error the result is 0, and callers skip their row and
// column checks for 0, so that one unknown name does not cause a chain of further messages.
int Compiler::ColumnNumber(const std::string& where, const json& c) {
    if (c.is_string())
        for (const Column& col : Columns())
            if (c == col.symbol) return col.number;
    if (c.is_number_integer() && c.get<int>() >= 1 && c.get<int>() <= 46) return c.get<int>();
    Error(where, "not a measurement column: " + c.dump());
    return 0;
}

// Operation and relation of a two-value row.  The evaluator turns the
// relations "<" and "<=" of the difference into "B exceeds A by more than
// (at least) the threshold"; the source says so as "B-A" with ">" or ">=".
std::pair<int, int> Compiler::OperationAndRelation(const std::string& where, json& s) {
    static const std::map<std::string, int> relations = {{"<", 1}, {"<=", 2}, {">", 3}, {">=", 4}, {"|diff|>=", 5}};
    static const std::map<std::string, int> operations = {{"A-B", 1}, {"A-B/k", 2}, {"A+B", 3}, {"A-B*k", 4}};
    // A missing field becomes null, which matches no text and is shown as "null" in the message.
    const json rel = s.value("Relation", json());
    const json op = s.value("Operation", json());
    s.erase("Relation");
    s.erase("Operation");
    int relation = 0, operation = 0;
    if (rel.is_string() && relations.count(rel.get<std::string>())) relation = relations.at(rel.get<std::string>());
    else Error(where, "Relation " + rel.dump() + " is not one of < <= > >= |diff|>=");
    if (op == "B-A") {
        operation = 1;
        // Moves ">" (3) to 1 and ">=" (4) to 2, the codes of "<" and "<=", which the evaluator
        // reads as B exceeding A. The direct spelling with "A-B" is refused below because it would
        // look like an ordinary comparison.
        if (relation == 3 || relation == 4) relation -= 2;
        else Error(where, "\"B-A\" takes the relation \">\" or \">=\"");
    } else if (op == "A-B" && (relation == 1 || relation == 2)) {
        Error(where, "\"A-B\" with \"<\" or \"<=\" is read as B exceeding A: write \"B-A\" with \">\" or \">=\"");
    } else if (op.is_string() && operations.count(op.get<std::string>())) {
        operation = operations.at(op.get<std::string>());
    } else {
        Error(where, "Operation " + op.dump() + " is not one of A-B B-A A-B/k A+B A-B*k");
    }
    return {operation, relation};
}

// Serves four records: coded properties (Usl1), one value (Usl2), two values of one row (Usl3) and
// two values of two rows (Usl4), each ending with its own return. "s" is a working copy from which
// handled keys are erased, and "raw" receives the numeric fields. Cross checks between column and
// row come after the lead lowering, since they depend on its mode.
void Compiler::LowerCondition(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    const std::string record = TableOfFile(r.file).record;
    raw["Group"] = 1;
    if (s.contains("group")) {
        // 15 for the group "earlier"; any other text keeps the default group 1.
        raw["Group"] = s["group"] == "earlier" ? 15 : 1;
        s.erase("group");
    }
    if (record == "Usl1") {
        int prop = 0;
        const json p = s.value("Property", json());
        if (p.is_number_integer()) prop = p.get<int>();
        else if (p.is_string() && Properties().count(p.get<std::string>())) prop = Properties().at(p.get<std::string>());
        // Names and numbers are both accepted and pass the same range test. A name that is not
        // found leaves 0 and fails here too, with the original text in the message.
        if (prop < 1 || prop > kLastCodedProperty)
            Error(where, "Property " + p.dump() + " is not a coded property 1.." + std::to_string(kLastCodedProperty));
        raw["Property"] = prop;
        s.erase("Property");
        std::vector<int> values;
        for (const json& v : s.value("Values", json::array())) {
            if (v.is_number_integer()) {
                // Numbers are taken as they are, names need an entry for this property: "AF" under
                // property 21 becomes 9. The same name under a property without named values is an
                // error.
                values.push_back(v.get<int>());
            } else if (v.is_string() && PropertyValues().count(prop) && PropertyValues().at(prop).count(v.get<std::string>())) {
                values.push_back(PropertyValues().at(prop).at(v.get<std::string>()));
            } else {
                Error(where, "value " + v.dump() + " is not a value of property " + std::to_string(prop));
            }
        }
        // The record has room for four values, and a condition without one would have nothing to
        // compare with.
        if (values.empty() || values.size() > 4) Error(where, "1 to 4 values");
        for (int v : values)
            if (v < 1) Error(where, "value " + std::to_string(v) + " below 1 ends the value list");
        raw["Values"] = values;
        s.erase("Values");
        static const std::map<std::string, int> senses = {{"is", 1}, {"not", 2}, {"one_of", 3}};
        const json sense = s.value("Sense", json("is"));
        if (sense.is_string() && senses.count(sense.get<std::string>())) raw["Sense"] = senses.at(sense.get<std::string>());
        else Error(where, "Sense " + sense.dump() + " is not \"is\", \"not\" or \"one_of\"");
        s.erase("Sense");
        LowerLeads(r, raw, s, false);
        // The first fifteen properties are codes of a lead, so a lead quantifier is required.
        // Since the default is the whole ECG, simply forgetting "in" leads here.
        if (prop <= 15 && raw["LeadMode"] == 0)
            Error(where, "per-lead property " + std::to_string(prop) + " over the whole ECG reads lead I");
        return;
    }
    // Value conditions.
    auto column = [&](const json& c) { return ColumnNumber(where, c); };
    auto dimOf = [](int c) { return c >= 1 && c <= 46 ? Columns()[c - 1].dim : Dim::Plain; };
    if (record == "Usl2") {
        static const std::map<std::string, int> relations = {{"<", 1}, {"<=", 2}, {">", 3}, {">=", 4}, {"|diff|>=", 5}};
        const json rel = s.value("Relation", json());
        if (rel.is_string() && relations.count(rel.get<std::string>())) raw["Relation"] = relations.at(rel.get<std::string>());
        else Error(where, "Relation " + rel.dump() + " is not one of < <= > >= |diff|>=");
        s.erase("Relation");
        const int param = column(s.value("Param", json()));
        s.erase("Param");
        raw["Param"] = param;
        // On an error the field is left out, which is acceptable only because the recorded error
        // prevents any output.
        if (auto t = Quantity(where, s.value("Threshold", json(0)), dimOf(param), false)) raw["Threshold"] = *t;
        s.erase("Threshold");
        if (s.contains("Tolerance")) {
            if (auto t = Quantity(where, s["Tolerance"], dimOf(param), false)) raw["Tolerance"] = *t;
            s.erase("Tolerance");
        }
        LowerLeads(r, raw, s, false);
        const int mode = raw["LeadMode"];
        // Both directions are checked, because a value that is not written would be compared all
        // the same. "R" (7) without "in" fails the first test, "axis" (16) over leads the second.
        // Column 0 was reported before and is skipped.
        if (param != 0 && mode == 0 && !WholeEcgColumns().count(param))
            Error(where, "column " + std::to_string(param) + " is never written in the whole-ECG row");
        if (param != 0 && mode != 0 && !LeadColumn(param))
            Error(where, "column " + std::to_string(param) + " is never written in the lead rows");
        return;
    }
    // Two values: Usl3 (same row) and Usl4 (two rows).
    std::vector<int> params;
    for (const json& c : s.value("Params", json::array())) params.push_back(column(c));
    if (params.size() != 2) Error(where, "two Params");
    // Forces exactly two entries after a wrong count has been reported, so the accesses to
    // params[0] and params[1] below stay inside the vector.
    params.resize(2, 0);
    raw["Params"] = params;
    s.erase("Params");
    const auto [operation, relation] = OperationAndRelation(where, s);
    raw["Operation"] = operation;
    raw["Relation"] = relation;
    // For "A-B/k" and "A-B*k" the threshold field carries the factor k, so it must be a bare
    // number; for the other operations it is a quantity in the unit of the columns.
    const bool coefficient = operation == 2 || operation == 4;
    if (auto t = Quantity(where, s.value("Threshold", json(0)), dimOf(params[0]), coefficient)) {
        raw["Threshold"] = *t;
        // The factor is a divisor here. Since a missing threshold counts as 0, a quotient without
        // one is refused as well.
        if (operation == 2 && *t == 0.0f) Error(where, "a quotient with a coefficient of 0");
    }
    s.erase("Threshold");
    if (s.contains("Tolerance")) {
        // The tolerance is a quantity even where the threshold is a factor, so on an amplitude or
        // a duration it needs its unit. The first column sets the dimension.
        if (auto t = Quantity(where, s["Tolerance"], dimOf(params[0]), false)) raw["Tolerance"] = *t;
        s.erase("Tolerance");
    }
    if (record == "Usl3") {
        LowerLeads(r, raw, s, false);
        const int mode = raw["LeadMode"];
        for (int c : params) {
            if (c != 0 && mode == 0 && !WholeEcgColumns().count(c))
                Error(where, "column " + std::to_string(c) + " is never written in the whole-ECG row");
            if (c != 0 && mode != 0 && !LeadColumn(c))
                Error(where, "column " + std::to_string(c) + " is never written in the lead rows");
        }
        return;
    }
    // The entries are row numbers: 0 for "ecg", otherwise the lead. There is no quantifier in this
    // record, and each value comes from its own row.
    std::vector<int> leads;
    for (const json& l : s.value("Leads", json::array())) {
        if (l == "ecg") leads.push_back(0);
        else {
            const auto one = LeadList(where, json::array({l}));
            leads.push_back(one.empty() ? 0 : one[0]);
        }
    }
    if (leads.size() != 2) Error(where, "two Leads (\"ecg\" or a lead)");
    // As with the columns, the length is forced to two after the error so that the loop below can
    // index both lists.
    leads.resize(2, 0);
    raw["Leads"] = leads;
    s.erase("Leads");
    for (int i = 0; i < 2; ++i) {
        const int c = params[i], row = leads[i];
        if (c == 0) continue;
        if (row == 0 && !WholeEcgColumns().count(c))
            Error(where, "column " + std::to_string(c) + " is never written in the whole-ECG row");
        // Rows 1 and 2 carry some extra columns beside the lead values, so "HR" in lead II is
        // accepted while "HR" in V1 is not.
        if (row != 0 && !LeadColumn(c) && !LeadRowExtra(row, c))
            Error(where, "column " + std::to_string(c) + " is never written in lead row " + std::to_string(row));
    }
    // The engine treats these row numbers with arithmetic of their own, so an ordinary condition
    // placed there would not be computed as written. It is a warning and not an error, because the
    // placement can be intended; "special" is read from the source object and does not enter the
    // record.
    const bool special = r.n == kLeadPairPlusChestLeads || (r.n >= kLeadPairWidenedFirst && r.n <= kLeadPairWidenedLast) ||
                         (r.n >= kLeadPairPlusV6First && r.n <= kLeadPairPlusLeadsFromIII);
    if (special && !r.src.value("special", false))
        Warn(where, "row number with its own arithmetic; say \"special\": true if meant");
}

// Lowers a composite rule of up to five terms. "!" reads a term as its opposite and "?" reads a
// term that shows nothing as false. Kind, row and reading of a term go into three parallel lists
// at the same index, so they must be extended together. The bank of the file decides which bank's
// rules the terms may name.
void Compiler::LowerRule(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    const bool dyn = TableOfFile(r.file).dynamics;
    std::vector<int> kinds, rowsv, neg;
    const json terms = s.value("Terms", json::array());
    if (terms.size() > 5) Error(where, "more than 5 terms");
    for (const json& t : terms) {
        // "?term": a finding that shows nothing (a recording without the
        // leads it needs) reads as not holding in this rule.
        json plain = t;
        // The two marks exclude each other: behind "?" negation is not allowed, so "?!c2:4" is
        // refused, and "!?c2:4" fails because "?c2" is no known prefix.
        bool unshown_false = false;
        if (t.is_string() && t.get<std::string>().rfind('?', 0) == 0) {
            unshown_false = true;
            plain = t.get<std::string>().substr(1);
        }
        if (auto ref = Resolve(where, plain, dyn, !unshown_false)) {
            if (ref->kind == 8) Error(where, "a phrase is not a rule term");
            kinds.push_back(ref->kind);
            rowsv.push_back(ref->row);
            // Three readings share this field: negated, unshown reads as false, and 0 for a plain
            // term. CheckNesting() looks at it again when it follows the leads of a rule.
            neg.push_back(ref->negated ? rule_rows::kNegatedTerm : unshown_false ? rule_rows::kUnshownReadsFalse : 0);
        }
    }
    s.erase("Terms");
    raw["TermKinds"] = kinds;
    raw["TermRows"] = rowsv;
    raw["TermNegated"] = neg;
    static const std::map<std::string, int> combinations = {{"and_silent", 0}, {"and_first", 1}, {"or", 2},
                                                            {"and", 3},        {"or_silent", 4}, {"first", 5}};
    // A rule without a combination is "and", code 3. The checks further down use the same 3 as
    // their default when they read the field back.
    const json c = s.value("Combination", json("and"));
    if (c.is_string() && combinations.count(c.get<std::string>())) raw["Combination"] = combinations.at(c.get<std::string>());
    else Error(where, "Combination " + c.dump() + " unknown");
    s.erase("Combination");
    raw["Group"] = 1;
    // The last argument permits the quantifiers "pairs" and "companions", which no other kind of
    // row may use.
    LowerLeads(r, raw, s, true);
    if (s.contains("ExplanationLine")) {
        // Taken over unchecked at this point. BuildFiles() compares it with the number of
        // explanation lines once these are known.
        raw["ExplanationLine"] = s["ExplanationLine"];
        s.erase("ExplanationLine");
    }
}

// Lowers a rule that holds when enough of its terms do. Terms cannot be negated here, and the
// record gets no list of readings as composite rules do.
void Compiler::LowerCountRule(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    const bool dyn = TableOfFile(r.file).dynamics;
    std::vector<int> kinds, rowsv;
    const json terms = s.value("Terms", json::array());
    if (terms.size() > 16) Error(where, "more than 16 terms");
    for (const json& t : terms)
        if (auto ref = Resolve(where, t, dyn, false)) {
            kinds.push_back(ref->kind);
            rowsv.push_back(ref->row);
        }
    s.erase("Terms");
    raw["TermKinds"] = kinds;
    raw["TermRows"] = rowsv;
    const int min = s.value("MinTrue", 0);
    // A missing MinTrue counts as 0 and is refused. The comparison uses the terms that resolved,
    // so an unresolved term can bring a second message: MinTrue 3 with three terms, one of them
    // unknown, reports both.
    if (min < 1 || min > 15 || min > static_cast<int>(kinds.size()))
        Error(where, "MinTrue " + std::to_string(min) + " outside 1..15 or above the number of terms");
    raw["MinTrue"] = min;
    s.erase("MinTrue");
    if (s.contains("wall")) {
        raw["Wall"] = Walls().count(s["wall"].get<std::string>()) ? Walls().at(s["wall"].get<std::string>()) : 0;
        s.erase("wall");
    }
}

// Lowers a conclusion statement: its phrases, up to eight branches with up to ten exceptions each,
// and up to fifteen checks. The statement kind decides the bank in which terms are looked up.
// Severity, TwoDigitCode and the texts are just checked here and stay in the working copy, from
// which Lower() copies them.
void Compiler::LowerStatement(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    const bool dyn = s.value("StatementKind", json("ordinary")) == "dynamics";
    static const std::map<std::string, int> kinds = {{"ordinary", 0}, {"at_most_possible", 1}, {"dynamics", 2}};
    const json k = s.value("StatementKind", json("ordinary"));
    if (k.is_string() && kinds.count(k.get<std::string>())) raw["StatementKind"] = kinds.at(k.get<std::string>());
    else Error(where, "StatementKind " + k.dump() + " unknown");
    s.erase("StatementKind");
    const json w = s.value("WriteOption", json("plain"));
    if (w == "explain") raw["WriteOption"] = 1;
    else if (w != "plain") Error(where, "WriteOption is \"explain\" or \"plain\"");
    s.erase("WriteOption");
    const int sev = s.value("Severity", 0);
    if (sev < 1 || sev > 8) Error(where, "Severity " + std::to_string(sev) + " outside 1..8");
    std::vector<int> phrases;
    for (const json& p : s.value("Phrases", json::array())) {
        const int n = p.is_string() ? RowNumber(where, p, 8, false) : p.get<int>();
        // The range and existence test has to come first: the next branch follows the pointer
        // stored for this row.
        if (n < 1 || n > 50 || !byFile_["us8.dta"].count(n)) {
            Error(where, "phrase row " + p.dump() + " not defined");
        } else if ((byFile_["us8.dta"][n]->src.value("PhraseBank", 0) == 1) != dyn) {
            // Phrase flags are evaluated with the conclusion of their bank only.
            Error(where, "phrase row " + std::to_string(n) + " belongs to the other bank (PhraseBank)");
        }
        phrases.push_back(n);
    }
    if (phrases.size() > 4) Error(where, "more than 4 phrases");
    raw["Phrases"] = phrases;
    s.erase("Phrases");

    const json branches = s.value("Branches", json::array());
    if (branches.size() > 8) Error(where, "more than 8 branches");
    // One entry per branch in the first four lists; the three exception lists hold one inner list
    // per branch. Index b means the same branch in all seven, and CheckOrder() and CheckNesting()
    // rely on that.
    json bk = json::array(), br = json::array(), bf = json::array(), bw = json::array();
    json ek = json::array(), er = json::array(), ef = json::array();
    for (const json& b : branches) {
        int kind = 0, row = 0;
        if (auto ref = Resolve(where, b.value("term", json()), dyn, false)) {
            // Branches must rest on conditions or rules. Exceptions and checks have no such limit,
            // so they can name another statement, for example to withdraw this one when the other
            // holds.
            if (ref->kind == 7) Error(where, "a statement is not a branch term");
            kind = ref->kind;
            row = ref->row;
        }
        // Pushed even when the term failed, with 0 for kind and row, so that the flag and wall
        // lists stay aligned.
        bk.push_back(kind);
        br.push_back(row);
        bf.push_back(b.value("possible", false) ? 1 : 0);
        int wall = 0;
        if (b.contains("wall")) {
            const std::string wn = b["wall"].get<std::string>();
            if (Walls().count(wn)) wall = Walls().at(wn);
            else Error(where, "unknown wall \"" + wn + "\"");
        }
        bw.push_back(wall);
        json k2 = json::array(), r2 = json::array(), f2 = json::array();
        const json exc = b.value("exceptions", json::array());
        if (exc.size() > 10) Error(where, "more than 10 exceptions on a branch");
        for (const json& e : exc) {
            if (auto ref = Resolve(where, e.value("term", json()), dyn, false)) {
                k2.push_back(ref->kind);
                r2.push_back(ref->row);
            } else {
                k2.push_back(0);
                r2.push_back(0);
            }
            // Without an effect an exception cancels its branch (flag 0); "weaken" is stored as 1.
            const json eff = e.value("effect", json("cancel"));
            if (eff != "cancel" && eff != "weaken") Error(where, "an exception cancels or weakens");
            f2.push_back(eff == "weaken" ? 1 : 0);
        }
        ek.push_back(k2);
        er.push_back(r2);
        ef.push_back(f2);
    }
    s.erase("Branches");
    raw["BranchKinds"] = bk;
    raw["BranchRows"] = br;
    raw["BranchFlags"] = bf;
    raw["BranchWalls"] = bw;
    raw["ExceptionKinds"] = ek;
    raw["ExceptionRows"] = er;
    raw["ExceptionFlags"] = ef;
    json ck = json::array(), cr = json::array(), cf = json::array();
    const json checks = s.value("Checks", json::array());
    if (checks.size() > 15) Error(where, "more than 15 checks");
    for (const json& c : checks) {
        if (auto ref = Resolve(where, c.value("term", json()), dyn, false)) {
            ck.push_back(ref->kind);
            cr.push_back(ref->row);
        } else {
            ck.push_back(0);
            cr.push_back(0);
        }
        // Checks use the same 0 and 1, but the default is called "exclude", and they belong to the
        // statement as a whole instead of to one branch.
        const json eff = c.value("effect", json("exclude"));
        if (eff != "exclude" && eff != "weaken") Error(where, "a check excludes or weakens");
        cf.push_back(eff == "weaken" ? 1 : 0);
    }
    s.erase("Checks");
    raw["CheckKinds"] = ck;
    raw["CheckRows"] = cr;
    raw["CheckFlags"] = cf;
    const int two = s.value("TwoDigitCode", 0);
    if (two < 0 || two > 30) Error(where, "TwoDigitCode outside 0..30");
    if (r.n == kStatementPause) {
        const std::string text = s.value("Text", std::string());
        // Warned about and not corrected, since the text belongs to the source.
        if (text.empty() || text.back() != ' ') Warn(where, "the text of the pause statement should end with a blank");
    }
}

// Resolves a reference where the kind is given by the place and not by the text. A number is
// returned without looking whether the row exists, which is left to the caller; an id must lie in
// the file of this kind and bank. 0 means an error has been recorded, and callers test for it to
// avoid reporting the same row twice.
int Compiler::RowNumber(const std::string& where, const json& v, int kind, bool dynamics) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string() && v.get<std::string>().size() > 1 && v.get<std::string>()[0] == '@') {
        const auto it = ids_.find(v.get<std::string>().substr(1));
        if (it != ids_.end() && it->second.first == FileOfKind(kind, dynamics)) return it->second.second;
    }
    Error(where, "unresolved row " + v.dump() + " of kind " + std::to_string(kind));
    return 0;
}

// Lowers a row of up to two alternative phrases, each with up to three prerequisites. PhraseBank
// selects the bank for the terms, and LowerStatement() later compares it with the bank of the
// statements that use the row. Spacing and PhraseBank are read but not erased, so they reach the
// record under their own names.
void Compiler::LowerPhrase(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    const int spacing = s.value("Spacing", 0);
    if (spacing != 1 && spacing != 2) Warn(where, "Spacing " + std::to_string(spacing) + ": the phrase is never written");
    const bool dyn = s.value("PhraseBank", 0) == 1;
    json kinds = json::array(), rowsv = json::array(), states = json::array();
    const json pre = s.value("Prerequisites", json::array());
    if (pre.size() > 2) Error(where, "two phrases at most");
    for (const json& list : pre) {
        json k = json::array(), rr = json::array(), st = json::array();
        if (list.size() > 3) Error(where, "three prerequisites per phrase at most");
        for (const json& p : list) {
            std::string t = p.get<std::string>();
            // The "!" is taken off here and stored as state 1, while Resolve() is told to refuse
            // negation; a doubled "!" is therefore an error. "!r5:644" becomes kind 5, row 644,
            // state 1, the form that CheckFixedPhrases() looks for.
            const bool must_not = !t.empty() && t[0] == '!';
            if (auto ref = Resolve(where, json(must_not ? t.substr(1) : t), dyn, false)) {
                k.push_back(ref->kind);
                rr.push_back(ref->row);
                st.push_back(must_not ? 1 : 0);
            }
        }
        kinds.push_back(k);
        rowsv.push_back(rr);
        states.push_back(st);
    }
    s.erase("Prerequisites");
    raw["PrereqKinds"] = kinds;
    raw["PrereqRows"] = rowsv;
    raw["PrereqStates"] = states;
}

// A current-versus-earlier condition (Usl9): a column of the current ECG
// ("A") against the same or another column of the earlier one ("B").
// Statement conditions (Usl10): a relation over up to five statements of
// the current or the earlier ECG, optionally only where they are localised
// in the listed walls.
void Compiler::LowerComparison(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    if (TableOfFile(r.file).record == std::string("Usl9")) {
        raw["Group"] = 1;
        const int param = ColumnNumber(where, s.value("Param", json()));
        raw["Param"] = param;
        s.erase("Param");
        // Stays 0 when the source names no second column, in which case the same column is taken
        // from both ECGs.
        int previous = 0;
        if (s.contains("PreviousParam")) {
            previous = ColumnNumber(where, s["PreviousParam"]);
            s.erase("PreviousParam");
        }
        raw["PreviousParam"] = previous;
        const auto [operation, relation] = OperationAndRelation(where, s);
        raw["Operation"] = operation;
        raw["Relation"] = relation;
        const bool coefficient = operation == 2 || operation == 4;
        // The unit follows the column of the current ECG, also where another column is read from
        // the earlier one.
        const Dim dim = param >= 1 && param <= 46 ? Columns()[param - 1].dim : Dim::Plain;
        if (auto t = Quantity(where, s.value("Threshold", json(0)), dim, coefficient)) {
            raw["Threshold"] = *t;
            if (operation == 2 && *t == 0.0f) Error(where, "a quotient with a coefficient of 0");
        }
        s.erase("Threshold");
        if (s.contains("Tolerance")) {
            if (auto t = Quantity(where, s["Tolerance"], dim, false)) raw["Tolerance"] = *t;
            s.erase("Tolerance");
        }
        LowerLeads(r, raw, s, false);
        const int mode = raw["LeadMode"];
        // Both columns are checked against the same lead mode, since the quantifier applies to the
        // current and the earlier ECG alike. 0 is either an unknown name or the absent second
        // column.
        for (int c : {param, previous}) {
            if (c == 0) continue;
            if (mode == 0 && !WholeEcgColumns().count(c))
                Error(where, "column " + std::to_string(c) + " is never written in the whole-ECG row");
            if (mode != 0 && !LeadColumn(c))
                Error(where, "column " + std::to_string(c) + " is never written in the lead rows");
        }
        return;
    }
    // Usl10.
    std::vector<int> statements;
    for (const json& v : s.value("Statements", json::array())) {
        // Statements are looked up in us7.dta even though this condition belongs to the
        // comparison: there is one statement file for both banks.
        const int n = RowNumber(where, v, 7, false);
        if (n != 0 && !byFile_["us7.dta"].count(n)) Error(where, "unresolved statement " + v.dump());
        statements.push_back(n);
    }
    s.erase("Statements");
    if (statements.empty() || statements.size() > 5) Error(where, "1 to 5 statements (only five are read)");
    raw["StatementNumbers"] = statements;
    const json ecg = s.value("ecg", json("current"));
    if (ecg != "current" && ecg != "earlier") Error(where, "\"ecg\" is \"current\" or \"earlier\"");
    raw["UseCurrent"] = ecg == "current" ? 1 : 0;
    s.erase("ecg");
    // The codes 0 to 3 are the whole range of valid relations. BuildFiles() depends on that when
    // it gives filler rows of this table the relation 4.
    static const std::map<std::string, int> relations = {
        {"none_present", 0}, {"some_definite", 1}, {"none_definite", 2}, {"some_present", 3}};
    const json rel = s.value("Relation", json());
    if (rel.is_string() && relations.count(rel.get<std::string>())) raw["CombineMode"] = relations.at(rel.get<std::string>());
    else Error(where, "Relation " + rel.dump() + " is not none_present, some_definite, none_definite or some_present");
    s.erase("Relation");
    if (s.contains("walls")) {
        std::vector<int> walls;
        for (const json& w : s["walls"]) {
            if (w.is_string() && Walls().count(w.get<std::string>())) walls.push_back(Walls().at(w.get<std::string>()));
            else Error(where, "unknown wall " + w.dump());
        }
        if (walls.empty() || walls.size() > 7) Error(where, "1 to 7 walls");
        raw["Walls"] = walls;
        // Set only together with a list of walls; without it the condition applies wherever the
        // statement is localised.
        raw["UseStatus"] = 1;
        s.erase("walls");
    }
}

// The increase and decrease lines of a chamber (Usl91): the line's text,
// the statements it follows, and a gate term for each direction (no gate:
// that line is never written).
void Compiler::LowerChangeLines(Row& r, json& raw, json& s) {
    const std::string where = Where(r);
    std::vector<int> statements;
    for (const json& v : s.value("Statements", json::array())) {
        const int n = RowNumber(where, v, 7, false);
        if (n != 0 && !byFile_["us7.dta"].count(n)) Error(where, "unresolved statement " + v.dump());
        statements.push_back(n);
    }
    s.erase("Statements");
    if (statements.empty() || statements.size() > 4) Error(where, "1 to 4 statements");
    raw["StatementList"] = statements;
    // Index 0 is the increase line and index 1 the decrease line; kind 0 means that this direction
    // has no gate.
    std::vector<int> kinds(2, 0), rowsv(2, 0);
    const json gates = s.value("Gates", json::object());
    s.erase("Gates");
    for (const auto& [side, term] : gates.items()) {
        const int m = side == "increase" ? 0 : side == "decrease" ? 1 : -1;
        if (m < 0) {
            Error(where, "a gate is \"increase\" or \"decrease\", not \"" + side + "\"");
            continue;
        }
        // Resolved in the dynamics bank without regard to anything in the source, since these
        // lines belong to the comparison and may read kinds 9 and 10.
        if (auto ref = Resolve(where, term, true, false)) {
            if (ref->kind == 4) Error(where, "an inter-lead condition reads 0 as a gate of these lines");
            kinds[m] = ref->kind;
            rowsv[m] = ref->row;
        }
    }
    if (kinds[0] == 0 && kinds[1] == 0) Warn(where, "no gate: neither line is ever written");
    raw["GateKinds"] = kinds;
    raw["GateRows"] = rowsv;
}

// Keys of a source object that are not record fields.
const std::set<std::string>& MetaKeys() {
    // These keys serve the compiler or the reader of the source. Lower() skips them, otherwise
    // they would be handed to the encoder as record fields. A new descriptive key in the source
    // has to be added here.
    static const std::set<std::string> k = {"n", "id", "source", "note", "fixed", "meaning", "sentinel",
                                            "special", "bank", "tier",
                                            "class"};
    return k;
}

// Lowers one row. The handler for its record moves symbolic keys from the copy "s" into "raw";
// whatever it leaves is taken as a raw field of the record. A new symbolic key must therefore be
// erased by its handler. The result is stored even after errors, because the later checks read it.
void Compiler::Lower(Row& r) {
    json s = r.src;
    json raw = json::object();
    const std::string record = TableOfFile(r.file).record;
    if (record == "Usl1" || record == "Usl2" || record == "Usl3" || record == "Usl4") LowerCondition(r, raw, s);
    else if (record == "Usl5") LowerRule(r, raw, s);
    else if (record == "Usl6") LowerCountRule(r, raw, s);
    else if (record == "Usl7") LowerStatement(r, raw, s);
    else if (record == "Usl8") LowerPhrase(r, raw, s);
    else if (record == "Usl9" || record == "Usl10") LowerComparison(r, raw, s);
    else LowerChangeLines(r, raw, s);
    // This also lets a source set a record field directly by its own name. Such a field replaces a
    // lowered one of the same name.
    for (const auto& [key, value] : s.items()) {
        if (MetaKeys().count(key)) continue;
        raw[key] = value;  // a raw field of the record
    }
    // Written after the copied fields, so the number given by Number() holds whatever the source
    // object contains.
    raw["Number"] = r.n;
    try {
        // A trial run whose bytes are thrown away. BuildFiles() encodes whole files later, but
        // only here can the message name the row at fault.
        table_format::EncodeRecord(record, raw);
    } catch (const std::invalid_argument& e) {
        Error(Where(r), e.what());
    }
    r.raw = raw;
}

// Flattens the blocks of an order section into one list in which a negative entry switches the
// kind for the numbers after it: a block of kind 7 with rows 12 and 14 gives -7, 12, 14. A missing
// section gives an object without "Entries", which the checks take as nothing to do.
json Compiler::OrderList(const std::string& section, bool dynamics) {
    json entries = json::array();
    if (!src_.contains(section)) return json::object();
    for (const json& block : src_[section]) {
        const int kind = block.value("kind", 0);
        // Kinds 1 to 7, 9 and 10 can be listed. Phrases (8) cannot; their flags are evaluated
        // together with the conclusion.
        if (kind != 5 && kind != 6 && kind != 7 && kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 9 &&
            kind != 10) {
            Error(section, "order-list kind " + std::to_string(kind) + " unknown");
            continue;
        }
        entries.push_back(-kind);
        for (const json& v : block.value("rows", json::array())) {
            const int n = RowNumber(section, v, kind, dynamics);
            const std::string file = FileOfKind(kind, dynamics);
            if (n != 0 && !byFile_[file].count(n)) Error(section, "unresolved row " + v.dump() + " of " + file);
            entries.push_back(n);
        }
    }
    // The walk starts with kind 5: a leading "-5" is implied, but written.
    if (entries.size() > 1499) Error(section, "more than 1499 order-list entries");
    return json{{"Entries", entries}};
}

// Replays the order list as the engine walks it and keeps the set of rows already evaluated. It
// reports listed rows that make no sense in the list and warns where a row reads a stored result
// too early. With the list -5, 3, 8, a rule 3 that reads the stored result of rule 8 is warned
// about; with 8 before 3 it is not.
void Compiler::CheckOrder(const std::string& section, bool dynamics) {
    const json list = description_[section == "us0" ? "us0.dta" : "ud0.dta"];
    if (!list.contains("Entries")) return;
    std::set<std::pair<int, int>> seen;
    int kind = 5;
    for (const json& e : list["Entries"]) {
        const int v = e.get<int>();
        if (v < 0) {
            kind = -v;
            continue;
        }
        const std::string file = FileOfKind(kind, dynamics);
        const auto it = byFile_[file].find(v);
        // OrderList() has already reported a row that does not exist, so it is passed over in
        // silence.
        if (it == byFile_[file].end()) continue;
        const Row& r = *it->second;
        if (kind == 5 && r.raw.value("TermKinds", json::array()).empty())
            Error(section, "listed rule " + std::to_string(v) + " of " + file + " has no term (an empty rule is true)");
        if (kind == 7) {
            const int sk = r.raw.value("StatementKind", 0);
            if ((sk == 2) != dynamics) Error(section, "statement " + std::to_string(v) + " listed in the wrong order list");
        }
        // Terms of kinds 5, 6, 7 read stored results: they must come earlier.
        auto needs = [&](int k, int n, const char* what) {
            // Conditions of the other kinds keep no stored result that an order could spoil.
            if (k != 5 && k != 6 && k != 7) return;
            if (k == 5) {
                const auto nested = byFile_[FileOfKind(5, dynamics)].find(n);
                if (nested != byFile_[FileOfKind(5, dynamics)].end()) {
                    // A nested rule of the rule's lead or of companion leads
                    // is evaluated in place.
                    const int mode = nested->second->raw.value("LeadMode", 0);
                    // The exception applies to a rule inside a rule only. A statement or count
                    // rule that names the same rule reads its stored result and still needs it
                    // evaluated earlier.
                    if (kind == 5 && (mode == 1 || mode == 10)) return;
                }
            }
            // A warning, because reading 0 is defined behaviour and may be tolerated.
            if (!seen.count({k, n}))
                Warn(section, std::string(what) + " " + std::to_string(v) + " of kind " + std::to_string(kind) +
                                  " reads kind " + std::to_string(k) + " row " + std::to_string(n) +
                                  " before it is evaluated (reads 0)");
        };
        const json& raw = r.raw;
        for (const char* f : {"TermKinds", "BranchKinds", "CheckKinds"}) {
            if (!raw.contains(f)) continue;
            // Derives the name of the partner list, so "BranchKinds" leads to "BranchRows"; the
            // two are parallel by construction.
            const std::string rows = std::string(f).replace(std::string(f).find("Kinds"), 5, "Rows");
            for (std::size_t i = 0; i < raw[f].size(); ++i) needs(raw[f][i], raw[rows][i], "row");
        }
        if (raw.contains("ExceptionKinds"))
            for (std::size_t b = 0; b < raw["ExceptionKinds"].size(); ++b)
                for (std::size_t i = 0; i < raw["ExceptionKinds"][b].size(); ++i)
                    needs(raw["ExceptionKinds"][b][i], raw["ExceptionRows"][b][i], "statement");
        // Entered after its own terms were checked, so a row that reads its own stored result is
        // warned about as well.
        seen.insert({kind, v});
    }
}

// Rows that hold a result other parts of the engine read after the
// conclusion: explaining a branch clears every flag it prints, so they must
// never be reachable from a branch of a statement that is explained.
void Compiler::CheckSentinels() {
    for (auto& entry : byFile_["us7.dta"]) {
        // A plain reference, not a structured binding: the walk below
        // captures it, which not every compiler allows of a binding.
        auto& st = entry.second;
        // Statements that are not explained print no reasons and so clear no flags; their branches
        // may rest on sentinels.
        if (st->raw.value("WriteOption", 0) != 1) continue;
        const bool dyn = st->raw.value("StatementKind", 0) == 2;
        std::set<std::pair<int, int>> visited;
        std::function<void(int, int, const std::string&)> walk = [&](int kind, int row, const std::string& path) {
            // Keeps the walk finite when rules name each other in a circle, and avoids repeated
            // messages for a rule reached by several ways. The set is new for each statement, so
            // every statement concerned is named.
            if (!visited.insert({kind, row}).second) return;
            const std::string file = FileOfKind(kind, dyn);
            const auto it = byFile_[file].find(row);
            if (it == byFile_[file].end()) return;
            const Row& r = *it->second;
            const std::string here = path + " -> " + file + " " + std::to_string(row);
            // The path in the message runs from the branch through the rules in between, which
            // shows the place where the reference can be removed.
            if (r.sentinel) Error(Where(*st), "sentinel row " + Where(r) + " under an explained branch (" + here + ")");
            // Only composite and count rules have terms to follow; other kinds end the walk.
            if (kind == 5 || kind == 6)
                for (std::size_t i = 0; i < r.raw.value("TermKinds", json::array()).size(); ++i)
                    walk(r.raw["TermKinds"][i], r.raw["TermRows"][i], here);
        };
        const json& raw = st->raw;
        for (std::size_t i = 0; i < raw.value("BranchKinds", json::array()).size(); ++i)
            walk(raw["BranchKinds"][i], raw["BranchRows"][i], "branch " + std::to_string(i + 1));
    }
    // The modes above 5 that the compiler can produce are 6, 9, 10 and 11. Those readers compare
    // the result with exactly 1, which a count of leads need not be.
    for (Row& r : rows_)
        if (r.sentinel && r.raw.value("LeadMode", 0) > 5)
            Error(Where(r), "a sentinel read as \"= 1\" cannot count leads (lead mode above 5)");
}

// Related-statement entries named by statements must exist.
void Compiler::CheckStatementTables() {
    // Entry numbers start at 1 and 0 means none. BuildFiles() fills the list up to the highest
    // entry with empty lists: if the source defines entry 3 alone, the list has three elements,
    // and a statement that names 2 (empty) or 4 (beyond the end) is refused.
    const json rows = description_["usp.dta"].value("TableRows", json::array());
    for (auto& [n, st] : byFile_["us7.dta"]) {
        for (const char* field : {"TableIndex", "AdviceValue2"}) {
            const int e = st->raw.value(field, 0);
            if (e == 0) continue;
            if (e < 0 || e > 55) Error(Where(*st), std::string(field) + " " + std::to_string(e) + " outside 0..55");
            else if (e > static_cast<int>(rows.size()) || rows[e - 1].empty())
                Error(Where(*st), std::string(field) + " " + std::to_string(e) + " names an empty TableRows entry");
        }
    }
}

// Statements of the comparison at the engine's positions of the coded
// findings: the series recommendations count the earlier occurrences of a
// conduction finding (108, 101, 77, 119) through its related statements
// (AdviceValue2), and those of an infarction or repolarisation finding
// (20, 72, 66, 79, 80, 84, 74, 68, 85, 75) by wall through its two-digit
// code; without them the recommendation reads " Ошибка".  Statement 74 is
// decided by the walls of the current ECG's wall statements: each of its
// branches needs a wall.
void Compiler::CheckComparisonStatements() {
    // The numbers are positions that the engine knows, so they cannot be derived from the tables.
    // Moving one of these statements to another row means changing these sets together with the
    // engine.
    static const std::set<int> related = {108, 101, 77, 119};
    static const std::set<int> walled = {20, 72, 66, 79, 80, 84, 74, 68, 85, 75};
    for (auto& [n, st] : byFile_["us7.dta"]) {
        const json& raw = st->raw;
        // A statement without branches cannot be reached, and the same number with another
        // statement kind is not a finding of the comparison; neither needs the extra fields.
        if (raw.value("StatementKind", 0) != 2 || raw.value("BranchKinds", json::array()).empty()) continue;
        if (related.count(n) && raw.value("AdviceValue2", 0) == 0)
            Error(Where(*st), "a conduction finding of the comparison needs its related statements (AdviceValue2)");
        if (walled.count(n) && raw.value("TwoDigitCode", 0) == 0)
            Error(Where(*st), "a wall finding of the comparison needs a two-digit code (its count by wall)");
        if (n == 74)
            for (const json& w : raw["BranchWalls"])
                if (w.get<int>() < 1 || w.get<int>() > 7) Error(Where(*st), "every branch of statement 74 needs a wall");
    }
}

// Phrase rows that other parts read by number: row 8 is the stage of the
// infarction (its second phrase is forced on as the acute stage, so it must
// be the one of the acute-stage sentinel 644), row 31 the flutter form (its
// first phrase is read as "the flutter is regular").
void Compiler::CheckFixedPhrases() {
    // Tells whether one of the prerequisites of a phrase satisfies the test. The phrase is counted
    // from 1, as in the messages, and a row with fewer phrases gives false. Further prerequisites
    // beside the matching one are allowed.
    auto prerequisite = [](const Row& r, int phrase, const std::function<bool(int, int, int)>& match) {
        const json& raw = r.raw;
        if (!raw.contains("PrereqKinds") || static_cast<int>(raw["PrereqKinds"].size()) < phrase) return false;
        for (std::size_t c = 0; c < raw["PrereqKinds"][phrase - 1].size(); ++c)
            if (match(raw["PrereqKinds"][phrase - 1][c], raw["PrereqRows"][phrase - 1][c], raw["PrereqStates"][phrase - 1][c]))
                return true;
        return false;
    };
    // The rule applies only if the row is defined; a source without it passes.
    if (const auto it = byFile_["us8.dta"].find(kPhraseInfarctionStage); it != byFile_["us8.dta"].end()) {
        const Row& r = *it->second;
        // State 0 demands that the rule holds and state 1 that it does not. The two phrases must
        // rest on the same rule with opposite states, otherwise forcing the second phrase would
        // not mean the acute stage.
        const bool acute = prerequisite(r, 2, [](int k, int n, int st) { return k == 5 && n == kRuleAcuteInfarction && st == 0; });
        const bool subacute = prerequisite(r, 1, [](int k, int n, int st) { return k == 5 && n == kRuleAcuteInfarction && st == 1; });
        if (!acute || !subacute)
            Error(Where(r), "phrase row 8 is the infarction stage: phrase 1 needs \"!r5:644\", phrase 2 (acute) \"r5:644\"");
    }
    if (const auto it = byFile_["us8.dta"].find(kPhraseFlutterForm); it != byFile_["us8.dta"].end()) {
        const Row& r = *it->second;
        const bool regular = prerequisite(r, 1, [this](int k, int n, int st) {
            // The row must exist before its record is read; the prerequisite is checked by
            // content, since the condition may sit at any row number of us1.dta.
            if (k != 1 || st != 0 || !byFile_["us1.dta"].count(n)) return false;
            const json& c = byFile_["us1.dta"][n]->raw;
            // Property 21 is the rhythm class and 12 its value "flutter_regular". The sense must
            // be "is" and the value must stand alone: a list that adds another rhythm would make
            // the phrase true for more than a regular flutter.
            return c.value("Property", 0) == 21 && c.value("Sense", 0) == 1 && c.value("Values", json::array()) == json::array({12});
        });
        if (!regular) Error(Where(r), "phrase row 31 is the flutter form: phrase 1 needs the regular-flutter rhythm class");
    }
}

// Composite-rule sentinels are evaluated only when the order list names them.
void Compiler::CheckListedSentinels() {
    // Only the order list of the single-ECG bank and its rules are considered. The walk starts
    // with kind 5, as the engine does, so numbers before the first switch are rules.
    std::set<int> listed;
    int kind = 5;
    for (const json& e : description_["us0.dta"].value("Entries", json::array())) {
        const int v = e.get<int>();
        if (v < 0) kind = -v;
        else if (kind == 5) listed.insert(v);
    }
    for (auto& [n, r] : byFile_["us5.dta"])
        if (r->sentinel && !listed.count(n)) Error(Where(*r), "a sentinel rule that us0 does not list is never evaluated");
}

// The engine's rule stack, counted as the engine fills it.  Every walk
// starts on an empty stack (the rule list empties it before each rule, a
// statement is written on an empty stack) and takes one level for each term
// it follows, until that term is done:
//   evaluation    a rule's terms of kind 5, up to its first term of no kind
//                 (the first term alone for "first"); the nested rule is
//                 decided afresh term by term when its lead mode is 1 (the
//                 rule's own lead) or 10 (the companion leads), else its
//                 stored result is read;
//   leads         the leads behind a statement's branch, for a statement
//                 that is explained or localised to walls, and behind a
//                 branch of a wall (handed with its wall to another
//                 statement when statements are merged): every term of a
//                 rule but a negated one (the first alone for "and_first"),
//                 every term of a count rule, nested rules and count rules
//                 followed whatever their lead mode;
//   explanation   of an explained statement's branch or a branch of a
//                 wall: a rule with a replacement line follows nothing;
//                 else its first term ("and_first", "first") or every term,
//                 a nested rule of lead mode 1 decided afresh once more and
//                 then explained, a count rule explained term by term.
// Rules that nest each other afresh in a cycle never end; so do rules that
// a statement's leads or explanation follow in a cycle.  A walk deeper than
// the stack refuses every ECG that reaches its bottom.
void Compiler::CheckNesting() {
    // The first three are the walks described above. kTerm is a term that uses one level while it
    // is looked at but leads no further.
    enum Walk { kEvaluation, kLeads, kExplanation, kTerm };
    // One position of a walk. The walk belongs to the key because the same rule can have different
    // depths when it is evaluated, searched for leads or explained.
    struct Step {
        Walk walk;
        int kind;
        int row;
        // Needed for the maps and the set below; equality is needed for finding the start of a
        // cycle in the path.
        bool operator<(const Step& o) const {
            return std::tie(walk, kind, row) < std::tie(o.walk, o.kind, o.row);
        }
        bool operator==(const Step& o) const { return walk == o.walk && kind == o.kind && row == o.row; }
    };
    // Stands for a walk without end. Depths are capped at this value, so adding levels above a
    // cycle cannot overflow, and it lies far above any real depth.
    constexpr int kEndless = 1 << 20;
    // The same limit of 15 lines that BuildFiles() sets for the explanation texts.
    constexpr int kReplacementLines = 15;
    for (const bool dynamics : {false, true}) {
        // These references stay valid although step_text() may add entries to byFile_, because
        // inserting into a std::map does not move the others.
        const auto& rules = byFile_[FileOfKind(5, dynamics)];
        const auto& counts = byFile_[FileOfKind(6, dynamics)];
        auto rule_of = [&](int kind, int row) -> const Row* {
            const auto& table = kind == 5 ? rules : counts;
            const auto it = table.find(row);
            // A missing row counts as a leaf. Terms were checked when they were lowered, so this
            // covers rows that already carry an error.
            return it == table.end() ? nullptr : it->second;
        };
        auto mode_of = [](const Row& r) { return r.raw.value("LeadMode", 0); };
        // The steps one step takes, each one level of the stack.
        auto steps = [&](const Step& s) {
            std::vector<Step> out;
            if (s.walk == kTerm || (s.kind != 5 && s.kind != 6)) return out;
            const Row* r = rule_of(s.kind, s.row);
            if (r == nullptr) return out;
            const json kinds = r->raw.value("TermKinds", json::array());
            const json rows = r->raw.value("TermRows", json::array());
            const json negated = r->raw.value("TermNegated", json::array());
            const int combination = r->raw.value("Combination", 3);
            for (std::size_t i = 0; i < kinds.size() && i < rows.size(); ++i) {
                const int kind = kinds[i].get<int>();
                const int row = rows[i].get<int>();
                if (s.walk == kEvaluation) {
                    // Evaluation ends at the first term of no kind, while the other two walks pass
                    // over it and go on.
                    if (kind < 1) break;
                    if (kind == 5) {
                        const Row* nested = rule_of(5, row);
                        // A rule decided afresh is followed into its own terms. Any other nested
                        // rule costs one level for reading its stored result and is not entered.
                        const bool afresh = nested != nullptr && (mode_of(*nested) == 1 || mode_of(*nested) == 10);
                        out.push_back({afresh ? kEvaluation : kTerm, 5, row});
                    }
                    if (combination == 5) break;
                    continue;
                }
                if (kind == 0) continue;
                if (s.walk == kLeads) {
                    // The leads of an "and_first" rule come from its first term alone, so the
                    // later terms cannot add depth.
                    if (s.kind == 5 && combination == 1 && i > 0) break;
                    if (s.kind == 5 && i < negated.size() && negated[i].get<int>() == 1) continue;
                    out.push_back({(kind == 5 || kind == 6) ? kLeads : kTerm, kind, row});
                    continue;
                }
                // The explanation.
                if (s.kind == 5) {
                    // A rule with a replacement line prints that line in place of its reasons, so
                    // none of its terms is followed.
                    const int line = r->raw.value("ExplanationLine", 0);
                    if (line >= 1 && line <= kReplacementLines) break;
                }
                if (kind == 5 && s.kind == 5) {
                    const Row* nested = rule_of(5, row);
                    // Such a rule is walked twice, first evaluated again and then explained. Both
                    // steps are entered, since either may be the deeper one.
                    if (nested != nullptr && mode_of(*nested) == 1) out.push_back({kEvaluation, 5, row});
                }
                out.push_back({(kind == 5 || kind == 6) ? kExplanation : kTerm, kind, row});
                // The first term alone is explained for "and_first" and "first". The break stands
                // behind the push so that this term still counts.
                if (s.kind == 5 && (combination == 1 || combination == 5)) break;
            }
            return out;
        };
        auto step_text = [&](const Step& s) {
            std::string text = std::to_string(s.kind) + "." + std::to_string(s.row);
            const std::string file = FileOfKind(s.kind, dynamics);
            const auto it = byFile_[file].find(s.row);
            if (it != byFile_[file].end() && !it->second->id.empty()) text += " (" + it->second->id + ")";
            return text;
        };

        // Levels each step takes at most below it, with the step of its
        // deepest walk; the first cycle met, step by step.
        std::map<Step, int> levels;
        std::map<Step, Step> deepest_next;
        std::set<Step> on_path;
        std::vector<Step> path;
        std::vector<Step> cycle;
        // Depth-first search: the depth of a step is one more than the deepest of the steps it
        // takes, and 0 for a leaf. If rule 3 nests rule 4 afresh and rule 4 reads one stored rule,
        // the leaf has 0, rule 4 has 1 and rule 3 has 2. On the way it remembers the deepest next
        // step for the messages and records the first cycle.
        std::function<int(const Step&)> depth = [&](const Step& s) {
            if (const auto it = levels.find(s); it != levels.end()) return it->second;
            // The step is still open higher up in the same walk, so it leads back to itself. The
            // cycle is the part of the path from there on, with the step repeated at the end to
            // close the chain in the message. Just the first one is kept.
            if (on_path.count(s) != 0) {
                if (cycle.empty()) {
                    cycle.assign(std::find(path.begin(), path.end(), s), path.end());
                    cycle.push_back(s);
                }
                return kEndless;
            }
            on_path.insert(s);
            path.push_back(s);
            int most = 0;
            for (const Step& next : steps(s)) {
                const int d = std::min(kEndless, 1 + depth(next));
                // Strictly greater, so of several equally deep steps the first one is named.
                if (d > most) {
                    most = d;
                    deepest_next[s] = next;
                }
            }
            path.pop_back();
            on_path.erase(s);
            levels[s] = most;
            return most;
        };
        // Follows the remembered steps down to the leaf. With a cycle this would not end, so it is
        // called only after the cycle tests have come out empty.
        auto deepest_walk = [&](Step s) {
            std::vector<Step> walk = {s};
            while (deepest_next.count(walk.back()) != 0) walk.push_back(deepest_next.at(walk.back()));
            return walk;
        };
        auto walk_text = [&](const std::vector<Step>& walk, bool numbers_only) {
            std::string text;
            for (const Step& s : walk) {
                const Row* r = rule_of(s.kind, s.row);
                text += text.empty() ? "" : " -> ";
                text += numbers_only ? std::to_string(s.row) + (r == nullptr || r->id.empty() ? "" : " (" + r->id + ")")
                                     : step_text(s);
            }
            return text;
        };

        // The evaluation: a cycle of rules decided afresh, else the
        // deepest rule of the bank.
        bool cycle_found = false;
        for (const auto& [n, r] : rules) {
            // The result is not used here; the call fills the table of depths that the loop
            // further down reads.
            depth({kEvaluation, 5, n});
            if (cycle.empty()) continue;
            std::string text;
            for (std::size_t i = 0; i < cycle.size(); ++i)
                text += (i == 0 ? "" : " -> ") + std::to_string(cycle[i].row) +
                        (rule_of(5, cycle[i].row)->id.empty() ? "" : " (" + rule_of(5, cycle[i].row)->id + ")");
            Error(Where(*rule_of(5, cycle.back().row)), "rules nest each other in a cycle: " + text);
            cycle_found = true;
            break;
        }
        // The depths mean nothing once a cycle exists, so the other tests are skipped for this
        // bank. The other bank is still examined.
        if (cycle_found) continue;
        // Row numbers start at 1, so 0 can mean that no rule is too deep. Only the deepest rule is
        // reported; among equals it is the one with the lowest number, since the map is walked in
        // order.
        int top = 0;
        for (const auto& [n, r] : rules)
            if (levels[{kEvaluation, 5, n}] > kRuleStackLevels &&
                (top == 0 || levels[{kEvaluation, 5, n}] > levels[{kEvaluation, 5, top}]))
                top = n;
        if (top != 0) {
            const Step first{kEvaluation, 5, top};
            Error(Where(*rules.at(top)), "rules nest each other " + std::to_string(levels[first]) + " deep, more than the " +
                                             std::to_string(kRuleStackLevels) +
                                             " levels of the rule stack: " + walk_text(deepest_walk(first), true));
            continue;
        }

        // The leads and explanation of the statements written with this
        // bank in force: those of their own bank, and those of the closing
        // class, which are written after the comparison too.
        const Row* worst = nullptr;
        Step worst_step{};
        int worst_levels = 0;
        for (const auto& [c, st] : byFile_["us7.dta"]) {
            const json& raw = st->raw;
            const bool own_bank = (raw.value("StatementKind", 0) == kStatementKindDynamics) == dynamics;
            // Statements of the closing class pass this test in both rounds and are therefore
            // measured against the rules of either bank.
            if (!own_bank && raw.value("Severity", 0) != kClosingStatementClass) continue;
            const bool explained = raw.value("WriteOption", 0) == 1;
            const bool localised = std::find(std::begin(kWallLocalisedStatements), std::end(kWallLocalisedStatements),
                                             c) != std::end(kWallLocalisedStatements);
            const json kinds = raw.value("BranchKinds", json::array());
            const json rows = raw.value("BranchRows", json::array());
            const json walls = raw.value("BranchWalls", json::array());
            for (std::size_t i = 0; i < kinds.size() && i < rows.size(); ++i) {
                const int kind = kinds[i].get<int>();
                if (kind != 5 && kind != 6) continue;
                // A branch of a wall may be handed with its wall to another
                // statement, which may be explained.
                const bool handed = i < walls.size() && walls[i].get<int>() != 0;
                std::vector<Step> walks;
                // An explained branch is walked for its leads and for its explanation, and so is
                // one that carries a wall. A statement that is just localised to walls needs its
                // leads alone.
                if (explained || localised || handed) walks.push_back({kLeads, kind, rows[i].get<int>()});
                if (explained || handed) walks.push_back({kExplanation, kind, rows[i].get<int>()});
                for (const Step& s : walks) {
                    const int d = depth(s);
                    if (!cycle.empty()) {
                        std::vector<Step> shown = cycle;
                        Error(Where(*st), "its leads or explanation follow rules that name each other in a cycle: " +
                                              walk_text(shown, false));
                        // Leaves the innermost loop only. The two tests behind the loops end the
                        // others, so one cycle is reported once per bank.
                        break;
                    }
                    // Compared with the worst so far, so that a single statement with the greatest
                    // depth is reported and not each one above the limit.
                    if (d > kRuleStackLevels && d > worst_levels) {
                        worst = st;
                        worst_step = s;
                        worst_levels = d;
                    }
                }
                if (!cycle.empty()) break;
            }
            if (!cycle.empty()) break;
        }
        if (cycle.empty() && worst != nullptr)
            Error(Where(*worst), std::string(worst_step.walk == kLeads ? "its leads" : "its explanation") +
                                     " follow rules " + std::to_string(worst_levels) + " deep, more than the " +
                                     std::to_string(kRuleStackLevels) +
                                     " levels of the rule stack: " + walk_text(deepest_walk(worst_step), false));
    }
}

// A nested rule of lead mode 10 is decided over the companion leads of the
// lead its rule is decided in.  The order list decides a rule of lead mode 0
// or 1 (and one of lead mode 2 over no lead) in lead 0, the whole ECG, and a
// nested rule of lead mode 1 in the lead of its rule; the whole ECG has no
// companion leads, and looking them up for lead 0 is a range error that
// refuses every ECG reaching the term.  Followed as the evaluation follows
// the terms: up to the first term of no kind, the first term alone for
// "first".
void Compiler::CheckCompanionsOfTheWholeEcg() {
    // Names for the lead modes of LowerLeads() and for the combination "first" of LowerRule(), as
    // far as this check needs them.
    constexpr int kRuleLeadMode = 1;
    constexpr int kOneLeadMode = 2;
    constexpr int kCompanionMode = 10;
    constexpr int kFirstTerm = 5;
    for (const bool dynamics : {false, true}) {
        const auto& rules = byFile_[FileOfKind(5, dynamics)];
        auto rule_of = [&](int row) -> const Row* {
            const auto it = rules.find(row);
            return it == rules.end() ? nullptr : it->second;
        };
        auto name_of = [](const Row& r) { return std::to_string(r.n) + (r.id.empty() ? "" : " (" + r.id + ")"); };
        // The order list decides these rules in lead 0.
        auto in_lead_zero = [](const Row& r) {
            // Modes 0 and 1 lie below kOneLeadMode. With mode 2 the lead is the first of the list,
            // and an empty list leaves lead 0.
            const int mode = r.raw.value("LeadMode", 0);
            const json leads = r.raw.value("TestLeads", json::array());
            return mode < kOneLeadMode || (mode == kOneLeadMode && (leads.empty() || leads[0].get<int>() == 0));
        };
        // Lives for the whole bank: a rule nested in several listed rules has the same fault each
        // time but is reported once, with the first path found.
        std::set<std::pair<int, int>> refused;  // (rule, term)
        // Cleared for each listed rule. Within one walk it stops circular nesting, so this check
        // ends even where CheckNesting() has reported a cycle.
        std::set<int> followed;
        std::vector<const Row*> path;
        std::function<void(const Row&)> follow = [&](const Row& r) {
            if (!followed.insert(r.n).second) return;
            path.push_back(&r);
            const json kinds = r.raw.value("TermKinds", json::array());
            const json rows = r.raw.value("TermRows", json::array());
            for (std::size_t i = 0; i < kinds.size() && i < rows.size(); ++i) {
                const int kind = kinds[i].get<int>();
                if (kind < 1) break;
                const Row* nested = kind == 5 ? rule_of(rows[i].get<int>()) : nullptr;
                const int mode = nested == nullptr ? 0 : nested->raw.value("LeadMode", 0);
                // A rule in the lead of its reader inherits lead 0, so its own terms must be
                // looked at as well. Rules of the remaining modes choose their leads themselves
                // and end the walk.
                if (mode == kRuleLeadMode) {
                    follow(*nested);
                } else if (mode == kCompanionMode && refused.insert({r.n, static_cast<int>(i) + 1}).second) {
                    const json terms = r.src.value("Terms", json::array());
                    // The message quotes the source text of the term if the source and the lowered
                    // list have the same length. Otherwise a term was dropped during lowering, the
                    // positions no longer match, and kind and number are shown instead.
                    const std::string term = terms.size() == kinds.size() && terms[i].is_string()
                                                 ? terms[i].get<std::string>()
                                                 : "5." + name_of(*nested);
                    std::string walk;
                    for (const Row* p : path) walk += (walk.empty() ? "" : " -> ") + name_of(*p);
                    Error(Where(r), "term " + std::to_string(i + 1) + " (" + term +
                                        ") nests a rule over the companion leads of the rule's lead, and this rule "
                                        "is decided over the whole ECG (lead 0), which has none: every ECG that "
                                        "reaches the term is refused (" +
                                        (dynamics ? "ud0" : "us0") + ": " + walk + ")");
                }
                if (r.raw.value("Combination", 3) == kFirstTerm) break;
            }
            // Taken off on leaving the rule, so the path in a later message holds only the rules
            // that are still open.
            path.pop_back();
        };
        int kind = 5;
        for (const json& e : description_[dynamics ? "ud0.dta" : "us0.dta"].value("Entries", json::array())) {
            const int v = e.get<int>();
            if (v == 0) break;  // the end of the list
            if (v < 0) kind = -v;
            // Of the listed rows only composite rules are followed; a negative entry merely
            // switches the kind.
            if (v < 0 || kind != 5) continue;
            const Row* r = rule_of(v);
            if (r == nullptr || !in_lead_zero(*r)) continue;
            followed.clear();
            follow(*r);
        }
    }
}

// An explanation line holds at most 255 characters (a longer one would be
// cut when the tables are loaded).
void Compiler::CheckExplanationLineLengths() {
    constexpr std::size_t kLineLength = 255;
    const json ust = src_.value("ust", json::array());
    for (std::size_t k = 0; k < ust.size(); ++k) {
        if (!ust[k].is_string()) continue;
        try {
            // Measured after the conversion because the limit is in bytes of the one-byte
            // encoding: 200 Cyrillic letters count as 200 here, though they take 400 bytes in
            // UTF-8.
            const std::size_t n = table_format::Utf8ToCp1251Strict(ust[k].get<std::string>()).size();
            if (n > kLineLength)
                Error("ust", "line " + std::to_string(k + 1) + " has " + std::to_string(n) + " characters, more than the " +
                                 std::to_string(kLineLength) + " an explanation line holds");
        } catch (const std::invalid_argument&) {
            // named by the conversion check of the files
        }
    }
}

// Compares two lists: the evaluation order of us0 and the writing order. A statement evaluated but
// not written is a warning, since its result may still serve as a term; one that is written twice
// or does not exist is an error.
void Compiler::CheckStatementOrder() {
    const json order = description_["usp.dta"].value("StatementOrder", json::array());
    std::set<int> inOrder;
    for (const json& s : order)
        if (!inOrder.insert(s.get<int>()).second) Error("StatementOrder", "statement " + s.dump() + " twice");
    const json list = description_["us0.dta"].value("Entries", json::array());
    int kind = 5;
    for (const json& e : list) {
        const int v = e.get<int>();
        if (v < 0) kind = -v;
        else if (kind == 7 && !inOrder.count(v))
            Warn("us0", "statement " + std::to_string(v) + " is evaluated but never written (not in StatementOrder)");
    }
    for (const json& s : order)
        if (!byFile_["us7.dta"].count(s.get<int>()))
            Error("StatementOrder", "unresolved statement " + s.dump());
}

// Assembles the description of each output file from the lowered rows and from the sections that
// are not records. It ends by encoding the files on trial. The checks that follow read the
// description, so this has to run before them and after every row has been lowered.
void Compiler::BuildFiles() {
    for (const TableInfo& t : Tables()) {
        json rows = json::array();
        const auto& defined = byFile_[t.file];
        // The highest number in use sets the length, as the position of a record in the file is
        // its number. Rows 1 and 3 give three records, the second a filler, and 2 is noted in the
        // padding list.
        const int count = defined.empty() ? 0 : defined.rbegin()->first;
        json pads = json::array();
        for (int n = 1; n <= count; ++n) {
            const auto it = defined.find(n);
            if (it != defined.end()) {
                rows.push_back(it->second->raw);
                continue;
            }
            pads.push_back(n);
            // A filler carries just its number unless its table needs more. For the two tables
            // below an otherwise empty record would not read as false.
            json pad = {{"Number", n}};
            if (std::string(t.record) == "Usl4") {
                // Always false: 0 < 0 on the heart rate of the whole-ECG row.
                pad["Params"] = {31, 31};
                pad["Operation"] = 1;
                pad["Relation"] = 1;
                pad["Leads"] = {0, 0};
            }
            // An empty statement condition holds ("none present"): a
            // relation outside 0..3 makes the padding row false.
            if (std::string(t.record) == "Usl10") pad["CombineMode"] = 4;
            rows.push_back(pad);
        }
        if (!pads.empty()) padded_[t.file] = pads;
        description_[t.file] = rows;
    }
    // Order lists need the per-file index to resolve ids, and the checks expect the key "Entries"
    // under these file names.
    description_["us0.dta"] = OrderList("us0", false);
    description_["ud0.dta"] = OrderList("ud0", true);
    json usp = json::object();
    json order = json::array();
    for (const json& s : src_.value("StatementOrder", json::array())) order.push_back(RowNumber("StatementOrder", s, 7, false));
    if (order.size() > 127) Error("StatementOrder", "more than 127 statements");
    usp["StatementOrder"] = order;
    if (src_.contains("TableRows")) {
        json tr = json::array();
        // JSON object keys come in text order, so "10" arrives before "2". The list is therefore
        // lengthened on demand and each entry is stored by its index, not appended.
        for (const auto& [entry, list] : src_["TableRows"].items()) {
            const int e = std::atoi(entry.c_str());
            if (e < 1 || e > 55) {
                Error("TableRows", "entry " + entry + " outside 1..55");
                continue;
            }
            while (static_cast<int>(tr.size()) < e) tr.push_back(json::array());
            json l = json::array();
            for (const json& s : list) l.push_back(RowNumber("TableRows", s, 7, false));
            tr[e - 1] = l;
        }
        usp["TableRows"] = tr;
    }
    description_["usp.dta"] = usp;
    json u92 = json::object();
    if (src_.contains("Usl92")) {
        // The first four fields hold one number per change row, the other four a list per row. The
        // fill value further down has to follow that difference.
        static const char* fields[] = {"RowStatement", "GateNegation", "GateKind", "GateRow",
                                       "RowClass", "SubKind", "SubRow", "SubNegation"};
        for (const char* f : fields) u92[f] = json::array();
        for (const json& row : src_["Usl92"].value("Rows", json::array())) {
            const int r = row.value("n", 0);
            if (r < 1 || r > 52) {
                Error("Usl92", "change row " + std::to_string(r) + " outside 1..52");
                continue;
            }
            for (const char* f : fields) {
                if (!row.contains(f)) continue;
                // Brings the column up to row r, so rows left out of the source get 0 or an empty
                // list. With r = 3 and an empty column, three elements are added and index 2 is
                // then overwritten.
                while (static_cast<int>(u92[f].size()) < r)
                    u92[f].push_back(std::string(f) == "RowStatement" || std::string(f) == "GateNegation" ||
                                             std::string(f) == "GateKind" || std::string(f) == "GateRow"
                                         ? json(0)
                                         : json::array());
                json v = row[f];
                // Only this field can be written as "@id"; the others are taken over as raw
                // numbers.
                if (std::string(f) == "RowStatement") v = RowNumber("Usl92", v, 7, false);
                u92[f][r - 1] = v;
            }
        }
        // A field that no row mentions is removed altogether instead of being passed on as an
        // empty list.
        for (const char* f : fields)
            if (u92[f].empty()) u92.erase(f);
    }
    description_["ud92.dta"] = u92;
    json ust = src_.value("ust", json::array());
    if (ust.size() > 15) Error("ust", "more than 15 explanation lines");
    for (const json& l : ust) {
        // Converted on trial, line by line, so that a character the encoding lacks is reported for
        // its line.
        try {
            table_format::Utf8ToCp1251Strict(l.get<std::string>());
        } catch (const std::invalid_argument& e) {
            Error("ust", e.what());
        }
    }
    description_["ust.dta"] = ust;
    // These two files have no source; an empty description leaves their content to the writer.
    description_["uss.tmp"] = json::object();
    description_["usd.tmp"] = json::object();
    // The files as wholes must be encodable too. ust.dta is left out because its lines were tested
    // one by one above and would be reported twice.
    for (const auto& [name, value] : description_.items()) {
        if (name == "ust.dta") continue;
        try {
            table_format::FileBytes(name, value);
        } catch (const std::invalid_argument& e) {
            Error(name, e.what());
        }
    }
    // Explanation lines that rules name must exist.
    for (const std::string file : {"us5.dta", "ud5.dta"})
        for (auto& [n, r] : byFile_[file]) {
            const int line = r->raw.value("ExplanationLine", 0);
            if (line != 0 && (line < 1 || line > static_cast<int>(ust.size())))
                Error(Where(*r), "explanation line " + std::to_string(line) + " does not exist");
        }
}

// A measurement vector of the statement tests: whole-ECG values ("ecg"),
// lead values ("leads": {"V1": {...}}), whole-ECG codes ("codes") and lead
// codes ("lead_codes"), in the units and names of the conditions.
json Compiler::LowerVector(const std::string& where, const json& v) {
    // "values" holds row, column and number; "ecg_codes" code and value; "lead_codes" lead,
    // property and value. An "ecg" value "HR": 70 becomes 0, 31, 70, and "R": "0.5 mV" in V1
    // becomes 7, 7, 5. Keys other than the four sections are ignored, so Tests() can pass a whole
    // test object.
    json out = {{"values", json::array()}, {"ecg_codes", json::array()}, {"lead_codes", json::array()}};
    // Uses the same symbols and unit rules as the conditions, so a test states a value just as the
    // rule under test states its threshold.
    auto value = [&](int row, const std::string& symbol, const json& q) {
        const int c = ColumnNumber(where, json(symbol));
        if (c == 0) return;
        if (auto x = Quantity(where, q, Columns()[c - 1].dim, false)) out["values"].push_back({row, c, *x});
    };
    auto code = [&](const std::string& name, const json& q) -> std::optional<std::pair<int, int>> {
        const auto p = Properties().find(name);
        if (p == Properties().end()) {
            Error(where, "not a coded property: " + name);
            return std::nullopt;
        }
        int x = 0;
        if (q.is_number_integer()) x = q.get<int>();
        else if (q.is_string() && PropertyValues().count(p->second) && PropertyValues().at(p->second).count(q.get<std::string>()))
            x = PropertyValues().at(p->second).at(q.get<std::string>());
        else Error(where, "value " + q.dump() + " is not a value of " + name);
        return std::pair{p->second, x};
    };
    // Returns 0 for an unknown lead. The loops below must skip it, because row 0 would enter the
    // values into the whole-ECG row.
    auto lead = [&](const std::string& name) {
        const auto l = LeadNumbers().find(name);
        if (l == LeadNumbers().end()) Error(where, "not a lead: " + name);
        return l == LeadNumbers().end() ? 0 : l->second;
    };
    const json ecg = v.value("ecg", json::object()), leads = v.value("leads", json::object());
    const json codes = v.value("codes", json::object()), lead_codes = v.value("lead_codes", json::object());
    for (const auto& [k, q] : ecg.items()) value(0, k, q);
    for (const auto& [l, fields] : leads.items()) {
        const int n = lead(l);
        if (n != 0)
            for (const auto& [k, q] : fields.items()) value(n, k, q);
    }
    for (const auto& [k, q] : codes.items())
        if (auto c = code(k, q)) {
            if (c->first <= 15) Error(where, k + " is a lead code");
            else out["ecg_codes"].push_back({c->first - 15, c->second});
        }
    for (const auto& [l, fields] : lead_codes.items()) {
        const int n = lead(l);
        for (const auto& [k, q] : fields.items())
            if (auto c = code(k, q); c && n != 0) {
                if (c->first > 15) Error(where, k + " is a whole-ECG code");
                else out["lead_codes"].push_back({n, c->first, c->second});
            }
    }
    return out;
}

// The statements of one ECG of a comparison vector: statement number ->
// the walls it is definite in (status 5; no wall: 4), "present" (4),
// "possible" (2), {"possible": [walls]} (3) or {"absorbed": [walls]} (1:
// absent, its walls moved to the statement that took it in, as the engine's
// merges leave statement 14 beside 52).
json Compiler::LowerStatuses(const std::string& where, const json& v) {
    // Each statement gives number, status and walls. {"20": ["inferior", "apical"]} becomes 20, 5
    // and walls 2 and 4; {"14": {"absorbed": ["anterior"]}} becomes 14, 1 and wall 1.
    json out = json::array();
    if (!v.is_object()) {
        Error(where, "the statements of an ECG are an object: statement -> walls or status");
        return out;
    }
    auto walls = [&](const json& list) {
        json w = json::array();
        if (!list.is_array()) {
            Error(where, "walls are a list: " + list.dump());
            return w;
        }
        for (const json& name : list) {
            if (name.is_string() && Walls().count(name.get<std::string>())) w.push_back(Walls().at(name.get<std::string>()));
            else Error(where, "unknown wall " + name.dump());
        }
        return w;
    };
    for (const auto& [key, value] : v.items()) {
        char* end = nullptr;
        const long n = std::strtol(key.c_str(), &end, 10);
        // JSON keys are texts, so the number must be parsed, and the whole key must be consumed.
        // The statement must exist in us7.dta.
        if (key.empty() || *end != 0 || !byFile_["us7.dta"].count(static_cast<int>(n))) {
            Error(where, "unresolved statement " + key);
            continue;
        }
        if (value == "present") {
            out.push_back({n, 4, json::array()});
        } else if (value == "possible") {
            out.push_back({n, 2, json::array()});
        } else if (value.is_object() && value.size() == 1 && value.contains("possible")) {
            out.push_back({n, 3, walls(value["possible"])});
        } else if (value.is_object() && value.size() == 1 && value.contains("absorbed")) {
            out.push_back({n, 1, walls(value["absorbed"])});
        } else if (value.is_array()) {
            const json w = walls(value);
            // An empty list says that the statement is definite without a place, which is the same
            // status 4 as "present".
            out.push_back({n, w.empty() ? 4 : 5, w});
        } else {
            Error(where, "statement " + key + ": walls, \"present\", \"possible\", {\"possible\": walls} or {\"absorbed\": walls}");
        }
    }
    return out;
}

// The statement tests: each vector (a named baseline and its changes) with
// the status it must give its statement.  Every statement with a branch
// needs one vector that establishes it and one that does not.
json Compiler::Tests() {
    json out = json::array();
    // A source without this section compiles without tests, and the demand for a positive and a
    // negative vector is then not made either.
    if (!src_.contains("Tests")) return out;
    std::map<std::string, json> baselines;
    const json named = src_.value("Baselines", json::object());
    // Baselines are lowered once and before the tests, so an error in one is reported a single
    // time under its own name and not with each test that uses it.
    for (const auto& [name, v] : named.items()) baselines[name] = LowerVector("baseline " + name, v);
    std::map<int, std::set<std::string>> seen;
    int k = 0;
    for (const json& t : src_["Tests"]) {
        const std::string where = "test " + std::to_string(++k) + " " + t.value("name", std::string());
        const int n = t.value("statement", 0);
        if (!byFile_["us7.dta"].count(n)) {
            Error(where, "unresolved statement " + std::to_string(n));
            continue;
        }
        const std::string expect = t.value("expect", std::string());
        if (expect != "present" && expect != "possible" && expect != "absent") {
            Error(where, "expect is \"present\", \"possible\" or \"absent\"");
            continue;
        }
        json vector = json{{"values", json::array()}, {"ecg_codes", json::array()}, {"lead_codes", json::array()}};
        if (t.contains("base")) {
            const auto b = baselines.find(t["base"].get<std::string>());
            if (b == baselines.end()) Error(where, "no baseline " + t["base"].dump());
            else vector = b->second;
        }
        const json change = LowerVector(where, t);
        // The changes are appended behind the entries of the baseline and do not replace them.
        // Where both set the same value, the vector contains both, with the change later in the
        // list.
        for (const char* f : {"values", "ecg_codes", "lead_codes"})
            for (const json& e : change[f]) vector[f].push_back(e);
        vector["name"] = t.value("name", std::string());
        vector["statement"] = n;
        vector["expect"] = expect;
        if (t.contains("phrase")) vector["phrase"] = t["phrase"];
        // A statement of the comparison is tested on the statements of two
        // ECGs; the others on the measurements of one.
        const bool comparison = byFile_["us7.dta"][n]->raw.value("StatementKind", 0) == 2;
        // The two sides must agree: a comparison statement needs "now" or "before", and another
        // statement must have neither. One of the two is enough; the missing one counts as an ECG
        // without statements.
        if (comparison != (t.contains("now") || t.contains("before")))
            Error(where, comparison ? "a statement of the comparison is tested with \"now\" and \"before\""
                                    : "\"now\" and \"before\" test a statement of the comparison only");
        if (comparison) {
            vector["now"] = LowerStatuses(where + " now", t.value("now", json::object()));
            vector["before"] = LowerStatuses(where + " before", t.value("before", json::object()));
            if (t.contains("walls")) {
                json w = json::array();
                for (const json& name : t["walls"]) {
                    if (name.is_string() && Walls().count(name.get<std::string>()))
                        w.push_back(Walls().at(name.get<std::string>()));
                    else Error(where, "unknown wall " + name.dump());
                }
                vector["walls"] = w;
            }
        }
        out.push_back(vector);
        // "possible" counts as established, so a statement is covered by one vector with "present"
        // or "possible" and one with "absent".
        seen[n].insert(expect == "absent" ? "negative" : "positive");
    }
    for (auto& [n, st] : byFile_["us7.dta"]) {
        // A statement without branches cannot be established by a vector, so none is demanded.
        if (st->raw.value("BranchKinds", json::array()).empty()) continue;
        for (const char* side : {"positive", "negative"})
            if (!seen[n].count(side))
                Error(Where(*st), std::string("no ") + side + " test vector (a statement with branches needs both)");
    }
    return out;
}

// Every text of the compiled files (statement texts and codes, phrases,
// increase and decrease lines, change lines, comments, explanation lines).
void Compiler::CheckOneAlphabetPerWord() {
    // Descends through arrays and objects and builds up the place on the way, as in "us7.dta[12]
    // Text". Array positions are counted from 1 to match row numbers. Only values are tested, not
    // the field names.
    std::function<void(const std::string&, const json&)> walk = [&](const std::string& where, const json& v) {
        if (v.is_string()) {
            for (const std::string& w : MixedAlphabetWords(v.get<std::string>()))
                Error(where, "the word \"" + w + "\" mixes Latin and Cyrillic letters");
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) walk(where + "[" + std::to_string(i + 1) + "]", v[i]);
        } else if (v.is_object()) {
            for (const auto& [k, x] : v.items()) walk(where + " " + k, x);
        }
    };
    for (const auto& [file, value] : description_.items()) walk(file, value);
}

// Runs the stages in their required order: collect, number, lower, build, check. Each check only
// reads what the stages before it have stored. The tests are lowered before the error list is
// examined, so their errors appear together with the others. Nothing is returned if an error was
// recorded, and the warnings are then dropped as well.
CompiledSet Compiler::Run() {
    // The one error that ends the run at once, since no later stage could work without an object.
    if (!src_.is_object()) throw CompileError({"the source is a JSON object"});
    CollectRows();
    Number();
    for (Row& r : rows_)
        if (r.n != 0) Lower(r);
    BuildFiles();
    CheckOrder("us0", false);
    CheckOrder("ud0", true);
    CheckStatementOrder();
    CheckStatementTables();
    CheckComparisonStatements();
    CheckFixedPhrases();
    CheckListedSentinels();
    CheckSentinels();
    CheckOneAlphabetPerWord();
    CheckNesting();
    CheckCompanionsOfTheWholeEcg();
    CheckExplanationLineLengths();
    json tests = Tests();
    if (!errors_.empty()) throw CompileError(errors_);
    CompiledSet out;
    out.description = description_;
    out.map = json::object();
    // The map lets a reader go from an id to the file and number it received, which for automatic
    // numbers cannot be seen in the source.
    for (const auto& [id, where] : ids_) out.map["ids"][id] = {{"file", where.first}, {"n", where.second}};
    out.map["padding"] = padded_;
    out.warnings = warnings_;
    out.tests = tests;
    return out;
}

}  // namespace

// The joined text goes to the base class for what(), while the separate messages are kept for
// callers that want them one by one.
CompileError::CompileError(const std::vector<std::string>& errors) : std::runtime_error(JoinErrors(errors)), errors_(errors) {}

// Parses one source text in which comments are allowed. A syntax error is turned into a
// CompileError with a single message that begins with the given name, so callers have one type of
// exception for faults of the source.
json ParseSourceText(const std::string& text, const std::string& name) {
    try {
        return json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        throw CompileError({name + ": " + e.what()});
    }
}

// Merges the .jsonc files of a folder into one object of sections. A section must be complete in
// one file; splitting it over two is an error, not a merge. Errors of this kind are gathered over
// all files, but a syntax error leaves immediately through ParseSourceText().
json ReadSourceFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jsonc") files.push_back(entry.path());
    // A directory is listed in no specified order. Sorting makes the order of messages the same on
    // each run and machine.
    std::sort(files.begin(), files.end());
    json source = json::object();
    std::vector<std::string> errors;
    for (const auto& f : files) {
        // Opened in binary mode so that the parser sees the bytes as they are on every platform.
        std::ifstream in(f, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const json part = ParseSourceText(text, f.filename().string());
        if (!part.is_object()) {
            errors.push_back(f.filename().string() + ": not a JSON object");
            continue;
        }
        for (const auto& [name, value] : part.items()) {
            if (source.contains(name)) errors.push_back(f.filename().string() + ": section \"" + name + "\" given twice");
            // After a duplicate the later section replaces the earlier one, which has no effect on
            // the output because the error ends the reading below.
            source[name] = value;
        }
    }
    const auto lines_file = folder / "explanations.txt";
    // The file is optional. Each of its lines becomes one explanation line, so its line number is
    // the number that rules refer to, and an empty line must stay in place to keep the numbers of
    // the following ones.
    if (std::filesystem::exists(lines_file)) {
        std::ifstream in(lines_file, std::ios::binary);
        json lines = json::array();
        std::string line;
        while (std::getline(in, line)) {
            // In binary mode the carriage return of a Windows line end stays in the text; without
            // this it would become the last character of the explanation.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        source["ust"] = lines;
    }
    if (!errors.empty()) throw CompileError(errors);
    return source;
}

// The temporary compiler lives until the end of the expression, long enough for its reference to
// the source. Each call starts with fresh state, so compilations do not influence one another.
CompiledSet Compile(const json& source) { return Compiler(source).Run(); }

}  // namespace ecg::table_compiler
