#include "support/table_writer.h"

#include <string_view>

#include "base/text_encoding.h"
#include "tables/table_format.h"

namespace ecg::test {
namespace {

// Record texts in the library's own Windows-1251 form ("?" for what the code
// page cannot hold); explanation lines as the UTF-8 they are given in.
const table_format::TextForms& WriterForms() {
    static const table_format::TextForms forms{
        [](std::string_view text) { return Utf8ToCp1251(text); },
        [](std::string_view text) { return std::string(text); }};
    return forms;
}

}  // namespace

std::vector<uint8_t> EncodeRecord(const std::string& record, const nlohmann::json& fields) {
    return table_format::EncodeRecord(record, fields, WriterForms());
}

std::string RecordOfFile(const std::string& name) { return table_format::RecordOfFile(name); }

void WriteTableFiles(const std::filesystem::path& us, const nlohmann::json& description) {
    table_format::WriteTableFiles(us, description, WriterForms());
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
