#include "support/table_writer.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

#include "base/text_encoding.h"

namespace ecg::test {
namespace {

enum class Kind { Int, Single, Byte, Text };

// One field of a record: where it starts, what one element is, and the
// dimensions of an array field (empty for a single element).
struct Field {
    const char* name;
    int offset;
    Kind kind;
    std::vector<int> dims = {};
    int capacity = 0;  // texts: characters after the length byte
};

struct RecordLayout {
    int size;
    std::vector<Field> fields;
};

constexpr int kTex = 80, kTex10 = 10, kTex40 = 40;

Field I(const char* n, int off, std::vector<int> dims = {}) { return {n, off, Kind::Int, std::move(dims)}; }
Field F(const char* n, int off) { return {n, off, Kind::Single}; }
Field B(const char* n, int off, std::vector<int> dims = {}) { return {n, off, Kind::Byte, std::move(dims)}; }
Field T(const char* n, int off, int cap, std::vector<int> dims = {}) { return {n, off, Kind::Text, std::move(dims), cap}; }

// The record layouts of the file format, typed apart from the library's
// decoder.
const std::map<std::string, RecordLayout>& Layouts() {
    static const std::map<std::string, RecordLayout> layouts = {
        {"Usl0", {6000, {I("Entries", 0, {1500})}}},
        {"Usl1",
         {140,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Property", 12), I("Values", 16, {4}), I("Sense", 32),
           I("LeadMode", 36), I("MinLeads", 40), I("ShownLeads", 44, {12}), I("TestLeads", 92, {12})}}},
        {"Usl2",
         {132,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Param", 12), I("Relation", 16), F("Threshold", 20),
           F("Tolerance", 24), I("LeadMode", 28), I("MinLeads", 32), I("ShownLeads", 36, {12}),
           I("TestLeads", 84, {12})}}},
        {"Usl3",
         {140,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Params", 12, {2}), I("Operation", 20), I("Relation", 24),
           F("Threshold", 28), F("Tolerance", 32), I("LeadMode", 36), I("MinLeads", 40), I("ShownLeads", 44, {12}),
           I("TestLeads", 92, {12})}}},
        {"Usl4",
         {44,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Params", 12, {2}), I("Operation", 20), I("Relation", 24),
           F("Threshold", 28), F("Tolerance", 32), I("Leads", 36, {2})}}},
        {"Usl5",
         {265,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("TermKinds", 12, {5}), I("TermRows", 32, {5}),
           I("TermNegated", 52, {5}), I("Combination", 72), I("LeadMode", 76), I("MinLeads", 80),
           I("ShownLeads", 84, {12}), I("TestLeads", 132, {12}), T("Comment", 180, kTex), I("ExplanationLine", 261)}}},
        {"Usl6",
         {225,
          {I("Number", 0), I("MinTrue", 4), I("Mark", 8), T("Comment", 12, kTex), I("Wall", 93),
           I("TermKinds", 97, {16}), I("TermRows", 161, {16})}}},
        {"Usl7",
         {1235,
          {I("Number", 0), T("Text", 4, kTex), T("Code", 85, kTex10), T("Text2", 96, kTex), T("Code2", 177, kTex10),
           T("Text3", 188, kTex40), B("Severity", 229), B("StatementKind", 230), B("WriteOption", 231),
           B("Phrases", 232, {4}), I("CheckKinds", 236, {15}), I("CheckRows", 296, {15}), B("CheckFlags", 356, {15}),
           I("BranchKinds", 371, {8}), I("BranchRows", 403, {8}), B("BranchFlags", 435, {8}),
           I("BranchWalls", 443, {8}), I("ExceptionKinds", 475, {8, 10}), I("ExceptionRows", 795, {8, 10}),
           B("ExceptionFlags", 1115, {8, 10}), I("DynamicsValues", 1195, {2}), I("DynamicsValue3", 1203),
           I("DynamicsValue4", 1207), I("DynamicsValue5", 1211), I("AdviceValue1", 1215), I("TableIndex", 1219),
           I("AdviceValue2", 1223), I("TwoDigitCode", 1227), I("Category", 1231)}}},
        {"Usl8",
         {248,
          {I("Number", 0), I("Spacing", 4), I("PhraseBank", 8), T("Texts", 12, kTex40, {2}),
           T("Texts2", 94, kTex40, {2}), I("PrereqKinds", 176, {2, 3}), I("PrereqRows", 200, {2, 3}),
           I("PrereqStates", 224, {2, 3})}}},
        {"Usl9",
         {140,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Param", 12), I("PreviousParam", 16), I("Operation", 20),
           I("Relation", 24), F("Threshold", 28), F("Tolerance", 32), I("LeadMode", 36), I("MinLeads", 40),
           I("ShownLeads", 44, {12}), I("TestLeads", 92, {12})}}},
        {"Usl10",
         {82,
          {I("Number", 0), I("Mark", 4), I("StatementNumbers", 8, {10}), B("UseCurrent", 48), B("UseStatus", 49),
           I("CombineMode", 50), I("Walls", 54, {7})}}},
        {"Usl91",
         {198,
          {I("Number", 0), T("Text", 4, kTex), T("Text2", 85, kTex), I("StatementList", 166, {4}),
           I("GateKinds", 182, {2}), I("GateRows", 190, {2})}}},
        {"Usl92",
         {4576,
          {I("RowStatement", 0, {52}), I("GateNegation", 208, {52}), I("GateKind", 416, {52}),
           I("GateRow", 624, {52}),
           // [r][a][0..2]: the JSON array of a side starts at index 0.
           I("RowClass", 832, {52, 2, 3}), I("SubKind", 2080, {52, 2, 2}), I("SubRow", 2912, {52, 2, 2}),
           I("SubNegation", 3744, {52, 2, 2})}}},
        {"Uslp",
         {5251,
          {I("StatementOrder", 0, {127}), T("EntryTexts", 508, kTex40, {55}), I("EntryValues", 2763, {55}),
           I("TableRows", 2983, {55, 8}), I("StatementValues", 4743, {127})}}},
        {"Sled",
         {2532,
          {B("V1", 0, {230}), B("V2", 230, {460}), B("V3", 690, {150}), B("V4", 840, {140}), B("V5", 980, {1020}),
           B("V6", 2000, {110}), B("V7", 2110, {127}), B("PhraseFlags", 2237, {50, 2}), B("V9", 2337, {120}),
           B("V10", 2457, {75})}}},
    };
    return layouts;
}

int ElementSize(const Field& f) {
    switch (f.kind) {
    case Kind::Int:
    case Kind::Single: return 4;
    case Kind::Byte: return 1;
    case Kind::Text: return f.capacity + 1;
    }
    return 0;
}

[[noreturn]] void Refuse(const Field& f, const std::string& why) {
    throw std::invalid_argument(std::string("field ") + f.name + ": " + why);
}

void PutElement(std::vector<uint8_t>& out, const Field& f, int at, const nlohmann::json& v) {
    switch (f.kind) {
    case Kind::Int: {
        if (!v.is_number_integer()) Refuse(f, "not an integer: " + v.dump());
        const long long x = v.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) Refuse(f, "outside 32 bits: " + v.dump());
        const auto u = static_cast<uint32_t>(static_cast<int32_t>(x));
        for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(u >> (8 * b));
        break;
    }
    case Kind::Single: {
        if (!v.is_number()) Refuse(f, "not a number: " + v.dump());
        const auto u = std::bit_cast<uint32_t>(v.get<float>());
        for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(u >> (8 * b));
        break;
    }
    case Kind::Byte: {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255)
            Refuse(f, "not a byte: " + v.dump());
        out[at] = static_cast<uint8_t>(v.get<int>());
        break;
    }
    case Kind::Text: {
        if (!v.is_string()) Refuse(f, "not a text: " + v.dump());
        const std::string cp = Utf8ToCp1251(v.get<std::string>());
        if (static_cast<int>(cp.size()) > f.capacity) Refuse(f, "longer than " + std::to_string(f.capacity));
        out[at] = static_cast<uint8_t>(cp.size());
        for (std::size_t i = 0; i < cp.size(); ++i) out[at + 1 + i] = static_cast<uint8_t>(cp[i]);
        break;
    }
    }
}

// Element `flat` onwards of an array field from a (nested) JSON array.
void PutArray(std::vector<uint8_t>& out, const Field& f, const nlohmann::json& v, std::size_t depth, int flat) {
    if (depth == f.dims.size()) {
        PutElement(out, f, f.offset + flat * ElementSize(f), v);
        return;
    }
    if (!v.is_array()) Refuse(f, "not an array at depth " + std::to_string(depth));
    if (static_cast<int>(v.size()) > f.dims[depth]) Refuse(f, "more than " + std::to_string(f.dims[depth]) + " elements");
    int stride = 1;
    for (std::size_t d = depth + 1; d < f.dims.size(); ++d) stride *= f.dims[d];
    for (std::size_t i = 0; i < v.size(); ++i) PutArray(out, f, v[i], depth + 1, flat + static_cast<int>(i) * stride);
}

bool IsTableFile(const std::string& name) {
    static const char* tables[] = {"us1.dta", "us2.dta", "us3.dta", "us4.dta",  "us5.dta",  "us6.dta",
                                   "us7.dta", "us8.dta", "ud5.dta", "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta"};
    for (const char* t : tables)
        if (name == t) return true;
    return false;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<uint8_t> FileBytes(const std::string& name, const nlohmann::json& v) {
    if (v.is_object() && v.contains("raw_hex")) return FromHex(v["raw_hex"].get<std::string>());
    if (name == "ust.dta") {
        std::string text;
        for (const auto& line : v) text += line.get<std::string>() + "\n";
        return {text.begin(), text.end()};
    }
    const std::string record = RecordOfFile(name);
    const bool table = IsTableFile(name);
    const bool wrapped = v.is_object() && v.contains("records");
    const nlohmann::json& body = wrapped ? v["records"] : v;
    std::vector<uint8_t> out;
    if (table) {
        int number = 1;
        for (const auto& rec : body) {
            nlohmann::json r = rec;
            if (!r.contains("Number")) r["Number"] = number;
            const auto bytes = EncodeRecord(record, r);
            out.insert(out.end(), bytes.begin(), bytes.end());
            ++number;
        }
    } else {
        out = EncodeRecord(record, body);
    }
    if (wrapped && v.contains("truncate_to")) out.resize(v["truncate_to"].get<std::size_t>(), 0);
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeRecord(const std::string& record, const nlohmann::json& fields) {
    const auto it = Layouts().find(record);
    if (it == Layouts().end()) throw std::invalid_argument("unknown record " + record);
    const RecordLayout& layout = it->second;
    std::vector<uint8_t> out(static_cast<std::size_t>(layout.size), 0);
    if (!fields.is_object()) throw std::invalid_argument(record + ": a record is a JSON object");
    for (const auto& [name, value] : fields.items()) {
        const Field* field = nullptr;
        for (const Field& f : layout.fields)
            if (name == f.name) field = &f;
        if (!field) throw std::invalid_argument(record + ": unknown field " + name);
        PutArray(out, *field, value, 0, 0);
    }
    return out;
}

std::string RecordOfFile(const std::string& name) {
    static const std::map<std::string, std::string> records = {
        {"us0.dta", "Usl0"}, {"ud0.dta", "Usl0"},   {"us1.dta", "Usl1"},  {"us2.dta", "Usl2"},
        {"us3.dta", "Usl3"}, {"us4.dta", "Usl4"},   {"us5.dta", "Usl5"},  {"ud5.dta", "Usl5"},
        {"us6.dta", "Usl6"}, {"ud6.dta", "Usl6"},   {"us7.dta", "Usl7"},  {"us8.dta", "Usl8"},
        {"usp.dta", "Uslp"}, {"ud9.dta", "Usl9"},   {"ud10.dta", "Usl10"}, {"ud91.dta", "Usl91"},
        {"ud92.dta", "Usl92"}, {"uss.tmp", "Sled"}, {"usd.tmp", "Sled"}};
    const auto it = records.find(name);
    if (it == records.end()) throw std::invalid_argument("not a decision-table file: " + name);
    return it->second;
}

void WriteTableFiles(const std::filesystem::path& us, const nlohmann::json& description) {
    std::filesystem::create_directories(us);
    for (const auto& [name, value] : description.items()) {
        if (name == "absent") {
            for (const auto& a : value) std::filesystem::remove(us / a.get<std::string>());
            continue;
        }
        const std::vector<uint8_t> bytes = FileBytes(name, value);
        std::ofstream out(us / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + (us / name).string());
    }
}

nlohmann::json MinimalTableSet() {
    using nlohmann::json;
    json set = json::object();
    for (const char* table : {"us1.dta", "us2.dta", "us3.dta", "us4.dta", "us5.dta", "us6.dta", "us8.dta", "ud5.dta",
                              "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta"})
        set[table] = json::array();
    for (const char* single : {"ud0.dta", "ud92.dta", "uss.tmp", "usd.tmp"}) set[single] = json::object();
    json order_list = json::object();
    order_list["Entries"] = json::array({-7, 1});  // statement 1, the one statement
    set["us0.dta"] = order_list;
    json statement_order = json::object();
    statement_order["StatementOrder"] = json::array({1});
    set["usp.dta"] = statement_order;
    json statement = json::object();
    statement["Text"] = " Норма ";
    statement["Code"] = "1";
    statement["Severity"] = 1;
    set["us7.dta"] = json::array();
    set["us7.dta"].push_back(statement);
    set["ust.dta"] = json::array();
    set["ust.dta"].push_back("Пояснение");
    return set;
}

void WriteMinimalTableSet(const std::filesystem::path& us, const nlohmann::json& changes) {
    nlohmann::json set = MinimalTableSet();
    nlohmann::json absent = nlohmann::json::array();
    for (const auto& [name, value] : changes.items()) {
        if (value.is_null()) {
            set.erase(name);
            absent.push_back(name);
        } else {
            set[name] = value;
        }
    }
    set["absent"] = absent;
    WriteTableFiles(us, set);
}

}  // namespace ecg::test
