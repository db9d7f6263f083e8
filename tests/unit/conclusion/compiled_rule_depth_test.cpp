// Rule chains that the table compiler accepts stay within the engine's rule
// stack when the ECG is concluded and the statement above them is written
// and explained; one rule more, which the compiler refuses under an
// explained statement, runs the stack over and the ECG is refused.  A rule
// over the companion leads that the compiler refuses under a whole-ECG rule
// fails every ECG.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/inference.h"
#include "conclusion/process_context.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/tables/decision_tables.h"
#include "support/channel_lines.h"
#include "support/process_state.h"
#include "support/table_folder_load.h"
#include "support/table_writer.h"
#include "support/temp_dir.h"
#include "tables/table_compiler.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::json;

namespace {

// Statement 41 on rule "sinus", which holds with a PQ of 0.10 s or more and
// rule r1; each r(k) holds with that PQ and r(k+1), the last with the PQ
// alone.  `in` is the lead mode of r1..rn ("rule_lead": decided afresh in
// the rule's lead; nullptr: read by their stored result, decided earlier in
// the order list).  `negated`: each r(k) names r(k+1) negated, so the rules
// hold by turns from the last one up, and "sinus" names r1 negated where r1
// fails; the statement's leads follow no negated term, its explanation
// follows them all.
json Chain(int nested, const char* in, bool explained, bool negated = false) {
    json source = json::parse(R"({
      "Usl2": [ { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": "0.10 s" } ],
      "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Code": "СР", "Severity": 1,
                  "Branches": [ { "term": "@sinus" } ] } ],
      "StatementOrder": [41],
      "ust": ["Пояснение"],
      "Tests": [ { "statement": 41, "name": "PQ 0.16 s", "expect": "present", "ecg": { "PQ": "0.16 s" } },
                 { "statement": 41, "name": "PQ 0.08 s", "expect": "absent", "ecg": { "PQ": "0.08 s" } } ]
    })");
    const bool r1_holds = !negated || nested % 2 == 1;
    json rules = json::array({{{"id", "sinus"}, {"Terms", {"@pq_ok", r1_holds ? "@r1" : "!@r1"}}}});
    json listed = json::array();
    for (int k = nested; k >= 1; --k) {
        json rule = {{"id", "r" + std::to_string(k)}, {"Terms", json::array({"@pq_ok"})}};
        if (k < nested) rule["Terms"].push_back((negated ? "!@r" : "@r") + std::to_string(k + 1));
        if (in != nullptr) rule["in"] = in;
        else listed.push_back("@r" + std::to_string(k));
        rules.push_back(rule);
    }
    listed.push_back("@sinus");
    source["Usl5"] = rules;
    source["us0"] = json::array({{{"kind", 5}, {"rows", listed}}, {{"kind", 7}, {"rows", {41}}}});
    source["Usl7"][0]["WriteOption"] = explained ? "explain" : "plain";
    return source;
}

class CompiledRuleDepth : public ProcessStateTest {
protected:
    // Concludes one twelve-lead ECG whose PQ makes every rule of the chain
    // hold, with the tables of `description`; channel 0 after it.
    std::vector<std::string> Conclude(const json& description, const json& vector) {
        const std::filesystem::path us = dir.path() / "us";
        std::filesystem::remove_all(us);
        WriteTableFiles(us, description);
        LoadTwelveLeadTablesFrom(us.string());
        EXPECT_EQ(CA().tables.TablesInForce, 1);
        for (const json& c : vector["values"])
            WA().meas.Measurements.Values[c[0].get<int>()][c[1].get<int>()] = c[2].get<float>();
        InferConclusion();
        return NonBlankLines(ONEECG);
    }

    ScopedWorkDir dir;
};

bool Holds(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(CompiledRuleDepth, AcceptedChainsExplainedAnswerWithinTheStack) {
    struct Case {
        int nested;  // the longest chain the compiler accepts under an explained statement
        const char* in;
        bool negated;  // the explanation alone goes down the chain
    };
    const Case cases[] = {{15, "rule_lead", false}, {15, nullptr, false}, {15, "rule_lead", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nested) + " " + (c.in == nullptr ? "stored" : c.in) +
                     (c.negated ? ", negated" : ""));
        const auto set = table_compiler::Compile(Chain(c.nested, c.in, true, c.negated));
        const json& holding = set.tests.at(0);
        ASSERT_EQ(holding["expect"], "present");
        const std::vector<std::string> lines = Conclude(set.description, holding);
        EXPECT_EQ(CA().ecg.rules.StackOverflowed, 0);
        EXPECT_FALSE(Holds(lines, kRuleStackOverflowLine));
        EXPECT_FALSE(Holds(lines, "Отказ"));
        EXPECT_TRUE(Holds(lines, "Синусовый ритм")) << "the statement is written";
        EXPECT_TRUE(Holds(lines, "PQ")) << "and explained down to the last rule's condition";

        // One rule more compiles only while the statement is not explained;
        // explained, it runs the stack over at its bottom.
        EXPECT_THROW(table_compiler::Compile(Chain(c.nested + 1, c.in, true, c.negated)), table_compiler::CompileError);
        auto deeper = table_compiler::Compile(Chain(c.nested + 1, c.in, false, c.negated));
        for (json& statement : deeper.description["us7.dta"])
            if (statement.value("Number", 0) == 41) statement["WriteOption"] = 1;
        const std::vector<std::string> refused = Conclude(deeper.description, deeper.tests.at(0));
        EXPECT_EQ(CA().ecg.rules.StackOverflowed, 1);
        EXPECT_TRUE(Holds(refused, kRuleStackOverflowLine));
        EXPECT_TRUE(Holds(refused, "Отказ"));
    }
}

// A rule over the companion leads nested in a rule decided in lead I is
// decided over III and aVF.  Decided over the whole ECG, lead 0, whose
// companion leads are looked up in a table of leads 1..12, it is a range
// error for every ECG: the compiler refuses that set, and the same tables
// written past it refuse the ECG.
TEST_F(CompiledRuleDepth, RuleOverCompanionLeadsOfTheWholeEcgIsARangeError) {
    json source = Chain(1, "companions", false);
    source["Usl5"][0]["in"] = {{"first", {"I"}}};
    const auto set = table_compiler::Compile(source);
    ASSERT_EQ(set.tests.at(0)["expect"], "present");
    const std::vector<std::string> lines = Conclude(set.description, set.tests.at(0));
    EXPECT_TRUE(Holds(lines, "Синусовый ритм"));
    EXPECT_FALSE(Holds(lines, "Отказ"));

    source["Usl5"][0].erase("in");
    EXPECT_THROW(table_compiler::Compile(source), table_compiler::CompileError);
    json whole_ecg = set.description;
    for (json& rule : whole_ecg["us5.dta"])
        if (rule.value("Number", 0) == 1) rule["LeadMode"] = 0;
    try {
        Conclude(whole_ecg, set.tests.at(0));
        FAIL() << "concluded";
    } catch (const RangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error: index 0 outside 1..12");
    }
}

}  // namespace
