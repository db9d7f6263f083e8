// Loading of the decision tables from a "us" folder: every file decoded as
// written, the row counts and their rounding, the stops at a missing or
// oversized file, "ust.dta", "uss.tmp" and "usd.tmp", the record of whether
// the tables are in force (whole records, the manifest, references within
// their tables), and what a second loading leaves of the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/checked.h"
#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "support/process_state.h"
#include "support/table_writer.h"
#include "support/tables_folder_test.h"
#include "support/temp_dir.h"
#include "support/unprivileged_user.h"
#include "tables/table_format.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::json;

namespace {

// Fixture shared by the tests below. The tables, the log and the data folder are process-wide
// state that outlives a single LoadDecisionTables call, so within one test a later loading sees
// what an earlier one left. A test that counts log lines after several loadings must clear the log
// between them, and one that wants to prove a field was rewritten must first give it a value the
// loading would not produce.
class TableLoading : public TablesFolderTest {
protected:
    // Returns the live tables by reference, not a snapshot: tests write marks through it before a
    // loading, and a reference kept across a second loading shows the second result.
    static LoadedDecisionTables& Tables() { return CA().tables; }
    // Loads the tables over marks that any file read would overwrite (the
    // tables in force, an order-list length of -1, statement 1 "unread");
    // the text of the loading's stop, empty when it did not stop.
    static std::string LoadOverMarks() {
        // A refused loading is expected to turn this 1 into 0, while the other two marks must
        // survive it. Together they tell "refused before any read" apart from "stopped half way".
        Tables().TablesInForce = 1;
        Tables().RuleListLength = -1;
        Tables().Statements[1].Text = "unread";
        try {
            LoadDecisionTables();
        } catch (const TableFileError& e) {
            // Only TableFileError becomes text here. A range error, as from a table with too many
            // rows, is not turned into a refusal, so a test cannot mistake one for the other.
            return e.what();
        }
        return {};
    }
    // Picks the error lines of the loading out of the whole log, in log order. The strings are
    // copies, so they stay valid after ClearLines. Nothing is removed from the log: two faulty
    // loadings without a clear between them give two lines.
    static std::vector<std::string> LoadusLines() {
        std::vector<std::string> found;
        for (const std::string& line : BaseProcess().MainLog->lines())
            if (line.find("ERROR loadus ") != std::string::npos) found.push_back(line);
        return found;
    }
    // n records of `record`'s size, row i with Number i and `fields`.
    static json Rows(int n, const json& fields = json::object()) {
        // The Number is not put in here, only `fields`, the same for every row;
        // EveryFileLoadsAsWritten reads Number 2 back from the second of two such rows. Starting
        // from an explicit array matters for n = 0, which must give an empty table and not a JSON
        // null, since a null in a change set leaves the file out.
        json rows = json::array();
        for (int i = 1; i <= n; ++i) rows.push_back(fields);
        return rows;
    }
};

// Goes through a vector so that a list of one number stays an array; a bare brace list handed to
// the JSON type can be taken as a plain value or as an object. Lists shorter than the field are
// allowed: Values given as 21, 7 reads back with Values[3] equal to 0.
json Ints(std::initializer_list<int> v) { return json(std::vector<int>(v)); }

// Round trip of every table file. The numbers differ from field to field where possible, so that a
// field read from a neighbour's offset shows up as a wrong value. Lists count from 0 in the JSON
// and from 1 in most loaded arrays: the first of Values, 21, is expected at Values[1].
TEST_F(TableLoading, EveryFileLoadsAsWritten) {
    // Starts from the complete minimal set and replaces entries, so a file that a later change to
    // this test forgets is still there and does not stop the loading.
    json set = MinimalTableSet();
    // The 12 after -7 is read as a row of "us7.dta". With only two statements written below, this
    // is the reference the single log line reports as entry 2, row 12.
    set["us0.dta"] = {{"Entries", Ints({-7, 12, 0})}};
    set["us1.dta"] = json::array({{{"Group", 15}, {"Mark", 2}, {"Property", 19}, {"Values", Ints({21, 7})},
                                   {"Sense", 2}, {"LeadMode", 6}, {"MinLeads", 3},
                                   {"ShownLeads", Ints({1, 2, 3})}, {"TestLeads", Ints({7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6})}}});
    // Both rows carry the same fields and the checks look at row 2, so a wrong record length would
    // shift the values read there.
    set["us2.dta"] = Rows(2, {{"Param", 46}, {"Relation", 5}, {"Threshold", 0.44}, {"Tolerance", -0.01},
                              {"LeadMode", 3}, {"TestLeads", Ints({12})}});
    set["us3.dta"] = json::array({{{"Params", Ints({28, 29})}, {"Operation", 2}, {"Relation", 1},
                                   {"Threshold", 2.5}, {"Tolerance", 0.125}, {"MinLeads", 4}}});
    // Row 1 holds nothing but its Number, and the values are checked in row 2. A loader that
    // stopped after one record or used a wrong stride would find zeros or shifted values.
    set["us4.dta"] = json::array({{{"Number", 1}}, {{"Params", Ints({5, 10})}, {"Operation", 4}, {"Relation", 3},
                                                     {"Threshold", 1.25}, {"Leads", Ints({0, 12})}}});
    // The third term has kind 5 and row 2, which is a reference to a second composite rule while
    // this file holds one. It is one of the far references that keep the set out of force.
    set["us5.dta"] = json::array({{{"TermKinds", Ints({1, 7, 5})}, {"TermRows", Ints({1, 1, 2})},
                                   {"TermNegated", Ints({0, 1})}, {"Combination", 5}, {"LeadMode", 10},
                                   {"TestLeads", Ints({3, 6, 11, 12})}, {"Comment", "Комментарий"},
                                   {"ExplanationLine", 15}}});
    // Term 3 has kind 10 and row 75, a dynamics condition, while "ud10.dta" below holds one row.
    // The kind 0 in the middle checks that an unused term does not move the ones after it.
    set["us6.dta"] = json::array({{{"MinTrue", 2}, {"Comment", "счёт"}, {"Wall", 10},
                                   {"TermKinds", Ints({9, 0, 10})}, {"TermRows", Ints({4, 0, 75})}}});
    // The empty first list leaves row 1 of TableRows zero and pushes the values to row 2, so the
    // 127 must arrive at TableRows[2][8]. Swapped indexes would put it elsewhere.
    set["usp.dta"] = {{"StatementOrder", Ints({3, 1, 2})}, {"TableRows", json::array({json::array(), Ints({0, 0, 0, 0, 0, 0, 0, 127})})}};
    // The exception arrays are filled at the cells [1][1] and [8][10], with empty lists between
    // them, so that an error in either stride is visible. The text begins and ends with a space,
    // and the loading has to keep both.
    json statement = {{"Text", " Синусовый ритм "}, {"Code", "1.1"}, {"Severity", 8}, {"StatementKind", 2},
                      {"WriteOption", 1}, {"Phrases", Ints({50, 0, 0, 1})}, {"CheckKinds", Ints({7})},
                      {"CheckRows", Ints({44})}, {"CheckFlags", Ints({1})}, {"BranchKinds", Ints({5, 6})},
                      {"BranchRows", Ints({1020, 110})}, {"BranchFlags", Ints({0, 1})}, {"BranchWalls", Ints({0, 7})},
                      {"ExceptionKinds", json::array({Ints({1}), json::array(), json::array(), json::array(), json::array(),
                                                      json::array(), json::array(), Ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 9})})},
                      {"ExceptionRows", json::array({Ints({230})})},
                      {"ExceptionFlags", json::array({json::array(), json::array(), json::array(), json::array(),
                                                      json::array(), json::array(), json::array(),
                                                      Ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 1})})},
                      {"DynamicsValues", Ints({1, 3})}, {"DynamicsValue3", 5}, {"DynamicsValue4", 17},
                      {"DynamicsValue5", 1}, {"AdviceValue1", 4}, {"TableIndex", 55}, {"AdviceValue2", 54},
                      {"TwoDigitCode", 30}, {"Category", 17}};
    // The second statement gives only its text. Reading that text and Number 2 back shows that the
    // long first record was consumed to its exact end.
    set["us7.dta"] = json::array({statement, {{"Text", "Второе"}}});
    set["ust.dta"] = json::array({"первая строка", "second"});
    set["us8.dta"] = json::array({{{"Spacing", 2}, {"PhraseBank", 1}, {"Texts", json::array({"с болью", " в покое"})},
                                   {"PrereqKinds", json::array({Ints({1, 0, 7}), Ints({10})})},
                                   {"PrereqRows", json::array({Ints({5, 0, 127}), Ints({75})})},
                                   {"PrereqStates", json::array({Ints({0, 2, 1}), Ints({1})})}}});
    set["ud0.dta"] = {{"Entries", Ints({-10, 3})}};
    // The dynamics files "ud5.dta" and "ud6.dta" get three and four rows against one row each in
    // "us5.dta" and "us6.dta", so a mix-up of the two banks would show in the counts.
    set["ud5.dta"] = Rows(3, {{"Combination", 2}});
    set["ud6.dta"] = Rows(4, {{"MinTrue", 1}});
    set["ud9.dta"] = Rows(5, {{"Group", 1}, {"Param", 31}, {"PreviousParam", 32}, {"Operation", 1}, {"Relation", 5},
                              {"Threshold", 10.0}, {"LeadMode", 0}});
    set["ud10.dta"] = json::array({{{"Mark", 1}, {"StatementNumbers", Ints({19, 57, 0, 0, 0, 0, 0, 0, 0, 3})},
                                    {"UseCurrent", 1}, {"UseStatus", 1}, {"CombineMode", 3}, {"Walls", Ints({1, 0, 3, 0, 0, 0, 7})}}});
    set["ud91.dta"] = Rows(4, {{"Text", "-Увеличилась "}, {"StatementList", Ints({2, 0, 0, 11})},
                               {"GateKinds", Ints({5, 0})}, {"GateRows", Ints({600, 0})}});
    json row_class = json::array();
    // Writes the row number into the first cell of each of the 52 rows, with fixed values in the
    // others. Row 7, for example, is {7, 2, 3} and {4, 5, 52}, so a row that is skipped or read
    // twice is found at once.
    for (int r = 1; r <= 52; ++r) row_class.push_back(json::array({Ints({r, 2, 3}), Ints({4, 5, 52})}));
    // SubRow begins with an empty list, so its 8 belongs to SubRow[2][1][2], while SubKind fills
    // both halves of its first row. The two arrays together pin down the order of the outer two
    // indexes.
    set["ud92.dta"] = {{"RowStatement", Ints({74, 0, 127})}, {"GateNegation", Ints({1})}, {"GateKind", Ints({5})},
                       {"GateRow", Ints({1020})}, {"RowClass", row_class},
                       {"SubKind", json::array({json::array({Ints({1, 2}), Ints({3, 4})})})},
                       {"SubRow", json::array({json::array(), json::array({Ints({0, 8})})})},
                       {"SubNegation", json::array({json::array({Ints({0, 1})})})}};
    WriteTableFiles(us(), set);

    LoadDecisionTables();
    // A reference to the live tables, taken after the loading; another loading later in this test
    // would change what it shows.
    const LoadedDecisionTables& t = Tables();
    // The far rows this set names (statement 12 of the order list, rule 2,
    // dynamics condition 75) keep it out of force; every file is loaded all
    // the same.
    EXPECT_EQ(t.TablesInForce, 0);
    // ASSERT rather than EXPECT, because the next check indexes element 0. Several references are
    // out of range, yet one line is logged and it names the one in the order list.
    ASSERT_EQ(LoadusLines().size(), 1u);
    EXPECT_NE(LoadusLines()[0].find("\"us0.dta\" entry 2 names row 12 of \"us7.dta\", which holds 2"),
              std::string::npos)
        << LoadusLines()[0];

    // Counters.
    const int16_t counts[] = {1, 2, 1, 2, 1, 1, 2, 1, 5, 1, 4};
    // Counters 1 to 8 belong to "us1.dta" to "us8.dta", and 9, 10 and 11 to "ud9.dta", "ud10.dta"
    // and "ud91.dta". The array holds the row counts written above, so counter 9 must be 5 and
    // counter 11 must be 4.
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(t.TableRowCounts[k], counts[k - 1]) << "counter " << k;
    // The rows of "ud5.dta" and "ud6.dta" are counted in an array of their own, under the same
    // indexes 5 and 6 that "us5.dta" and "us6.dta" use in TableRowCounts.
    EXPECT_EQ(t.DynamicsBankRowCounts[5], 3);
    EXPECT_EQ(t.DynamicsBankRowCounts[6], 4);
    EXPECT_EQ(t.RuleListLength, 1);
    EXPECT_EQ(t.CurrentRuleListLength, 1);

    EXPECT_EQ(t.RuleList.Entries[1], -7);
    EXPECT_EQ(t.RuleList.Entries[2], 12);
    EXPECT_EQ(t.DynamicsRuleList.Entries[1], -10);

    const Usl1& c = t.CodeConditions[1];
    EXPECT_EQ(c.Number, 1);
    EXPECT_EQ(c.Group, 15);
    EXPECT_EQ(c.Mark, 2);
    EXPECT_EQ(c.Property, 19);
    EXPECT_EQ(c.Values[1], 21);
    EXPECT_EQ(c.Values[2], 7);
    // Only two values were written; the third element has to be zero and not some byte of the
    // field that follows.
    EXPECT_EQ(c.Values[3], 0);
    EXPECT_EQ(c.Sense, 2);
    EXPECT_EQ(c.LeadMode, 6);
    EXPECT_EQ(c.MinLeads, 3);
    EXPECT_EQ(c.ShownLeads[3], 3);
    EXPECT_EQ(c.ShownLeads[4], 0);
    EXPECT_EQ(c.TestLeads[1], 7);
    EXPECT_EQ(c.TestLeads[12], 6);

    const Usl2& th = t.ThresholdConditions[2];
    EXPECT_EQ(th.Number, 2);
    EXPECT_EQ(th.Param, 46);
    EXPECT_EQ(th.Relation, 5);
    // Compared with float literals on purpose: 0.44 has no exact binary form, so the stored float
    // differs from the double 0.44 and a comparison without the suffix would fail.
    EXPECT_EQ(th.Threshold, 0.44f);
    EXPECT_EQ(th.Tolerance, -0.01f);
    EXPECT_EQ(th.LeadMode, 3);
    EXPECT_EQ(th.TestLeads[1], 12);

    const Usl3& a = t.ArithmeticConditions[1];
    EXPECT_EQ(a.Params[1], 28);
    EXPECT_EQ(a.Params[2], 29);
    EXPECT_EQ(a.Operation, 2);
    EXPECT_EQ(a.Relation, 1);
    EXPECT_EQ(a.Threshold, 2.5f);
    EXPECT_EQ(a.Tolerance, 0.125f);
    EXPECT_EQ(a.MinLeads, 4);

    const Usl4& il = t.InterLeadConditions[2];
    EXPECT_EQ(il.Number, 2);
    EXPECT_EQ(il.Params[2], 10);
    EXPECT_EQ(il.Operation, 4);
    EXPECT_EQ(il.Relation, 3);
    EXPECT_EQ(il.Threshold, 1.25f);
    // A 0 in front of a 12 checks that the first element is kept as a position even when it is
    // zero.
    EXPECT_EQ(il.Leads[1], 0);
    EXPECT_EQ(il.Leads[2], 12);

    const Usl5& r = t.CompositeRules[1];
    EXPECT_EQ(r.TermKinds[3], 5);
    EXPECT_EQ(r.TermRows[3], 2);
    EXPECT_EQ(r.TermNegated[2], 1);
    EXPECT_EQ(r.Combination, 5);
    EXPECT_EQ(r.LeadMode, 10);
    EXPECT_EQ(r.TestLeads[4], 12);
    EXPECT_EQ(r.Comment, "Комментарий");
    EXPECT_EQ(r.ExplanationLine, 15);  // the int32 at odd offset 261
    // The last of the three dynamics rules is checked, with its Number, which shows that the rows
    // were read one after another into the dynamics bank.
    EXPECT_EQ(t.DynamicsCompositeRules[3].Combination, 2);
    EXPECT_EQ(t.DynamicsCompositeRules[3].Number, 3);

    const Usl6& cr = t.CountRules[1];
    EXPECT_EQ(cr.MinTrue, 2);
    EXPECT_EQ(cr.Comment, "счёт");
    EXPECT_EQ(cr.Wall, 10);
    EXPECT_EQ(cr.TermKinds[3], 10);
    EXPECT_EQ(cr.TermRows[3], 75);
    EXPECT_EQ(t.DynamicsCountRules[4].MinTrue, 1);

    EXPECT_EQ(t.StatementTables.StatementOrder[1], 3);
    EXPECT_EQ(t.StatementTables.StatementOrder[3], 2);
    EXPECT_EQ(t.StatementTables.TableRows[2][8], 127);

    const Usl7& s = t.Statements[1];
    // Both outer spaces are part of the expected text, so the loading must not trim it.
    EXPECT_EQ(s.Text, " Синусовый ритм ");
    EXPECT_EQ(s.Code, "1.1");
    EXPECT_EQ(s.Severity, 8);
    EXPECT_EQ(s.StatementKind, 2);
    EXPECT_EQ(s.WriteOption, 1);
    EXPECT_EQ(s.Phrases[1], 50);
    EXPECT_EQ(s.Phrases[4], 1);
    EXPECT_EQ(s.CheckKinds[1], 7);
    EXPECT_EQ(s.CheckRows[1], 44);
    EXPECT_EQ(s.CheckFlags[1], 1);
    EXPECT_EQ(s.BranchKinds[2], 6);
    EXPECT_EQ(s.BranchRows[1], 1020);
    EXPECT_EQ(s.BranchFlags[2], 1);
    EXPECT_EQ(s.BranchWalls[2], 7);
    EXPECT_EQ(s.ExceptionKinds[1][1], 1);
    EXPECT_EQ(s.ExceptionKinds[8][10], 9);
    EXPECT_EQ(s.ExceptionRows[1][1], 230);
    EXPECT_EQ(s.ExceptionFlags[8][10], 1);
    // The flags' first seven lists are empty, so this cell must be 0 while [8][10] holds 1; a flat
    // copy of the given values into the start of the array would fail here.
    EXPECT_EQ(s.ExceptionFlags[1][1], 0);
    EXPECT_EQ(s.DynamicsValues[2], 3);
    EXPECT_EQ(s.DynamicsValue3, 5);
    EXPECT_EQ(s.DynamicsValue4, 17);
    EXPECT_EQ(s.DynamicsValue5, 1);
    EXPECT_EQ(s.AdviceValue1, 4);
    EXPECT_EQ(s.TableIndex, 55);
    EXPECT_EQ(s.AdviceValue2, 54);
    EXPECT_EQ(s.TwoDigitCode, 30);  // at 1227
    EXPECT_EQ(t.Statements[2].Text, "Второе");
    EXPECT_EQ(t.Statements[2].Number, 2);

    EXPECT_EQ(t.ExplanationLines[1], "первая строка");
    EXPECT_EQ(t.ExplanationLines[2], "second");
    // The file has two lines; the third must be an empty string.
    EXPECT_EQ(t.ExplanationLines[3], "");

    const Usl8& p = t.PhraseRecords[1];
    EXPECT_EQ(p.Spacing, 2);
    EXPECT_EQ(p.PhraseBank, 1);
    EXPECT_EQ(p.Texts[1], "с болью");
    EXPECT_EQ(p.Texts[2], " в покое");
    EXPECT_EQ(p.PrereqKinds[1][3], 7);
    EXPECT_EQ(p.PrereqKinds[2][1], 10);
    EXPECT_EQ(p.PrereqRows[1][3], 127);
    EXPECT_EQ(p.PrereqStates[1][2], 2);
    EXPECT_EQ(p.PrereqStates[2][1], 1);

    const Usl9& d = t.ComparisonConditions[5];
    EXPECT_EQ(d.Number, 5);
    EXPECT_EQ(d.Group, 1);
    EXPECT_EQ(d.Param, 31);
    EXPECT_EQ(d.PreviousParam, 32);
    EXPECT_EQ(d.Operation, 1);
    EXPECT_EQ(d.Relation, 5);
    EXPECT_EQ(d.Threshold, 10.0f);

    const Usl10& dc = t.DynamicsConditions[1];
    EXPECT_EQ(dc.Mark, 1);
    EXPECT_EQ(dc.StatementNumbers[2], 57);
    EXPECT_EQ(dc.StatementNumbers[10], 3);
    EXPECT_EQ(dc.UseCurrent, 1);
    EXPECT_EQ(dc.UseStatus, 1);
    EXPECT_EQ(dc.CombineMode, 3);
    EXPECT_EQ(dc.Walls[3], 3);
    EXPECT_EQ(dc.Walls[7], 7);

    const Usl91& u = t.Ud91Records[4];
    EXPECT_EQ(u.Number, 4);
    EXPECT_EQ(u.Text, "-Увеличилась ");
    EXPECT_EQ(u.StatementList[4], 11);
    EXPECT_EQ(u.GateKinds[1], 5);
    EXPECT_EQ(u.GateRows[1], 600);

    const Usl92& c92 = t.Ud92Record;
    EXPECT_EQ(c92.RowStatement[1], 74);
    EXPECT_EQ(c92.RowStatement[3], 127);
    EXPECT_EQ(c92.GateNegation[1], 1);
    EXPECT_EQ(c92.GateKind[1], 5);
    EXPECT_EQ(c92.GateRow[1], 1020);
    for (int row = 1; row <= 52; ++row) {
        // The last index of RowClass counts from 0, unlike the other arrays of this record. ASSERT
        // ends the test at the first bad row, since a wrong stride would otherwise report nearly
        // every one of the 52.
        ASSERT_EQ(c92.RowClass[row][1][0], row);
        ASSERT_EQ(c92.RowClass[row][1][2], 3);
        ASSERT_EQ(c92.RowClass[row][2][0], 4);
        ASSERT_EQ(c92.RowClass[row][2][2], 52);
    }
    // Here the last index counts from 1 again: {1, 2} was written for [1][1], so its second value
    // is at [1][1][2], and [1][2][1] is the first value of {3, 4}.
    EXPECT_EQ(c92.SubKind[1][1][2], 2);
    EXPECT_EQ(c92.SubKind[1][2][1], 3);
    EXPECT_EQ(c92.SubRow[2][1][2], 8);
    EXPECT_EQ(c92.SubNegation[1][1][2], 1);
}

// Rows of "us1.dta" by file size: the quotient rounded half to even, a
// partial last row read as far as the file goes and zero after it.
TEST_F(TableLoading, RowCountsRoundAndPartialRowIsZeroFilled) {
    // A first loading fills every field of four rows, so that anything a
    // later loading did not write would show.
    json full = Rows(4, {{"Group", 3}, {"Property", 5}, {"ShownLeads", Ints({1, 2, 3, 4, 5, 6, 16909060})},
                         {"TestLeads", Ints({1, 2})}});
    // Four records of 140 bytes, 560 in all. The cases below cut this same content, so a nonzero
    // value found beyond a case's rows can only come from this loading or from the bytes past the
    // counted rows.
    WriteMinimalTableSet(us(), {{"us1.dta", full}});
    LoadDecisionTables();
    ASSERT_EQ(Tables().TableRowCounts[1], 4);

    struct Case {
        std::size_t bytes;
        int16_t rows;
    };
    // The exact halves show the rounding to even: 350 / 140 = 2.5 gives 2, while 490 / 140 = 3.5
    // gives 4. Just below and above a half, 69 bytes give 0 rows and 71 give 1. A size of 0 and
    // one of 420, which is three records, are whole and leave the set in force.
    for (const Case c : {Case{350, 2}, Case{490, 4}, Case{0, 0}, Case{69, 0}, Case{71, 1}, Case{420, 3}}) {
        SCOPED_TRACE(c.bytes);
        WriteMinimalTableSet(us(), {{"us1.dta", {{"records", full}, {"truncate_to", c.bytes}}}});
        LoadDecisionTables();
        EXPECT_EQ(Tables().TableRowCounts[1], c.rows);
        // Only whole records put the set in force.
        EXPECT_EQ(Tables().TablesInForce, c.bytes % 140 == 0 ? 1 : 0);
        for (int i = 1; i <= 4; ++i) {
            const Usl1& row = Tables().CodeConditions[i];
            // Rows past the count must be zero even if the file has bytes for them. At 350 bytes
            // half of a third row is in the file, but the count is 2, so row 3 has to read as
            // empty.
            if (i > c.rows) {
                EXPECT_EQ(row.Number, 0) << "row " << i;
                EXPECT_EQ(row.TestLeads[1], 0) << "row " << i;
            }
        }
    }
    // 490 bytes: the fourth row holds only bytes 420..489, the first 70 of
    // its record: up to the first two bytes of ShownLeads [7].
    WriteMinimalTableSet(us(), {{"us1.dta", {{"records", full}, {"truncate_to", 490}}}});
    // Repeats the 490-byte case on its own because the loop looks only at rows beyond the count,
    // and here the partial row is inside it.
    LoadDecisionTables();
    const Usl1& partial = Tables().CodeConditions[4];
    EXPECT_EQ(partial.Number, 4);
    EXPECT_EQ(partial.Property, 5);
    EXPECT_EQ(partial.ShownLeads[6], 6);
    // The value written was 16909060, which is 0x01020304 and is stored lowest byte first as 04 03
    // 02 01. The file ends after 04 03, and with the missing two bytes taken as zero the number is
    // 0x0304.
    EXPECT_EQ(partial.ShownLeads[7], 0x0304);
    EXPECT_EQ(partial.ShownLeads[8], 0);
    EXPECT_EQ(partial.TestLeads[1], 0);
    // The row before the cut one is complete, so its last lead list must be untouched by the zero
    // filling.
    EXPECT_EQ(Tables().CodeConditions[3].TestLeads[2], 2);
}

// Checks both sides of the capacity of "us1.dta": 230 rows fill it exactly and load in force, one
// more stops the loading with a range error, and tables read earlier keep what they got.
TEST_F(TableLoading, TableAtCapacityLoadsOneMoreRowStopsTheLoading) {
    WriteMinimalTableSet(us(), {{"us1.dta", Rows(230, {{"Property", 3}})}});
    LoadDecisionTables();
    EXPECT_EQ(Tables().TableRowCounts[1], 230);
    EXPECT_EQ(Tables().CodeConditions[230].Number, 230);
    EXPECT_EQ(Tables().TablesInForce, 1);

    // 231 rows: rows 1..230 read, then the range error; "us2.dta" onwards
    // keep what they held.
    ResetProcessState();
    // The reset discards the process state that the fixture had prepared, so the log and the data
    // folder have to be set again before LoadDecisionTables can be called.
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    ConclusionProcess().DataFolder = us().string();
    // Marks in tables read after "us1.dta". The files written next hold 7 and 5 in these places,
    // so a 99 that survives proves that the loading did not go on to them.
    Tables().ThresholdConditions[1].Param = 99;
    Tables().Ud92Record.RowStatement[1] = 99;
    // Property is 4 here and was 3 in the first set, which lets the check on row 230 tell this
    // loading's rows from earlier ones.
    WriteMinimalTableSet(us(), {{"us1.dta", Rows(231, {{"Property", 4}})},
                                {"us2.dta", Rows(1, {{"Param", 7}})},
                                {"ud92.dta", {{"RowStatement", Ints({5})}}}});
    try {
        LoadDecisionTables();
        // FAIL returns from the test without throwing, so the handler below is not involved.
        // Without this line a loading that accepted 231 rows would go on to the checks with no
        // word about the missing stop.
        FAIL() << "231 rows must stop the loading";
    } catch (const RangeError& e) {
        EXPECT_NE(std::string(e.what()).find("us1.dta"), std::string::npos) << e.what();
    }
    // Row 230 holds the new value: the rows that fit are read before the error is raised, and they
    // are not rolled back.
    EXPECT_EQ(Tables().CodeConditions[230].Property, 4);
    EXPECT_EQ(Tables().ThresholdConditions[1].Param, 99);
    EXPECT_EQ(Tables().Ud92Record.RowStatement[1], 99);
    // Half-replaced tables must not be used, so a loading that ends in an exception has to leave
    // this at 0.
    EXPECT_EQ(Tables().TablesInForce, 0);
}

// Takes files of different shapes: order list, condition rows, plain text, dynamics conditions and
// the single-record change table. Each must stop the loading on its own, with an error that names
// it.
TEST_F(TableLoading, MissingFileStopsTheLoadingAndNamesIt) {
    for (const char* name : {"us0.dta", "us4.dta", "ust.dta", "ud10.dta", "ud92.dta"}) {
        SCOPED_TRACE(name);
        // A null in the change set leaves the file out and also takes away one written in an
        // earlier round. Each round therefore lacks exactly the file it names, the others being
        // written anew.
        WriteMinimalTableSet(us(), {{name, nullptr}});
        try {
            LoadDecisionTables();
            FAIL() << "a missing table must stop the loading";
        } catch (const TableFileError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        EXPECT_EQ(Tables().TablesInForce, 0);
    }
}

// Feeds raw bytes to the reader of "ust.dta" and compares all the lines kept, so both the decoding
// of a line and the clearing of lines left by a longer file are covered.
TEST_F(TableLoading, ExplanationLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;  // lines 1.. as loaded; the rest empty
    };
    std::vector<std::string> twenty;
    std::string twenty_bytes;
    // Builds a file of twenty lines, of which only the first fifteen go into the expected list.
    // The same bytes serve as the full file loaded before each case.
    for (int i = 1; i <= 20; ++i) {
        twenty_bytes += "line " + std::to_string(i) + "\n";
        if (i <= 15) twenty.push_back("line " + std::to_string(i));
    }
    const Case cases[] = {
        {"three lines", "a\nb\nc\n", {"a", "b", "c"}},
        {"twenty lines keep fifteen", twenty_bytes, twenty},
        {"no final line break", "a\nb", {"a", "b"}},
        {"CR LF line ends", "one\r\ntwo\r\n", {"one", "two"}},
        {"Windows-1251 line", "\xcd\xee\xf0\xec\xe0\n\xd0\xb0\n", {"Норма", "а"}},
        {"byte-order mark", "\xEF\xBB\xBFx\n", {"x"}},
        {"empty lines count", "\n\nz\n", {"", "", "z"}},
        {"empty file", "", {}},
    };
    // A full file first, so that what a shorter one leaves would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets up a complete folder with an empty "ust.dta"; the streams below then write the
        // exact bytes of the case, including ones that are not valid UTF-8.
        WriteMinimalTableSet(us(), {{"ust.dta", {{"raw_hex", ""}}}});
        {
            // The unnamed stream is destroyed at the end of the statement, which flushes and
            // closes the file before the loading opens it. The same holds for the other unnamed
            // streams in these tests.
            std::ofstream(us() / "ust.dta", std::ios::binary) << twenty_bytes;
        }
        LoadDecisionTables();
        {
            std::ofstream(us() / "ust.dta", std::ios::binary | std::ios::trunc) << c.bytes;
        }
        // Second loading, over fifteen filled lines. For the empty file, all fifteen have to
        // become empty again.
        LoadDecisionTables();
        for (int k = 1; k <= kExplanationLines; ++k) {
            // Lines past the case's list are expected to be empty, not merely left unchecked;
            // c.lines counts from 0 and the loaded lines from 1.
            const std::string expected = k <= static_cast<int>(c.lines.size()) ? c.lines[k - 1] : "";
            EXPECT_EQ(Tables().ExplanationLines[k], expected) << "line " << k;
        }
    }
}

// A missing flags file is no fault, unlike a missing table: the loading creates it empty, readable
// and writable by its owner only, and the set goes into force without an error line.
TEST_F(TableLoading, MissingFlagsFileIsCreatedForTheOwnerAlone) {
    for (const char* name : {"uss.tmp", "usd.tmp"}) {
        SCOPED_TRACE(name);
        WriteMinimalTableSet(us(), {{name, nullptr}});
        LoadDecisionTables();
        struct stat st {};
        // Looks at the name itself, without following a link, so the regular-file check below
        // cannot be met by a link to some other file.
        ASSERT_EQ(::lstat((us() / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        // 0600 gives the group and others no access at all. Only the nine permission bits are
        // compared.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(Tables().TablesInForce, 1);
        EXPECT_TRUE(LoadusLines().empty());

        // The next loading finds it, reads nothing and leaves it as it is.
        LoadDecisionTables();
        EXPECT_EQ(std::filesystem::file_size(us() / name), 0u);
        EXPECT_EQ(Tables().TablesInForce, 1);
    }
}

// An ordinary create follows a link whose target is missing and makes the target. Here the loading
// must do neither that nor write to an existing target, and a link in place of the scratch file
// must not keep the set out of force.
TEST_F(TableLoading, FlagsNameThatIsALinkIsLeftAlone) {
    for (const char* name : {"uss.tmp", "usd.tmp"}) {
        SCOPED_TRACE(name);
        WriteMinimalTableSet(us(), {{name, nullptr}});
        // The target lies outside the tables folder and does not exist yet, so anything made
        // through the link is easy to notice.
        const auto target = dir.path() / (std::string("elsewhere-") + name);
        std::filesystem::create_symlink(target, us() / name);
        LoadDecisionTables();
        EXPECT_TRUE(std::filesystem::is_symlink(us() / name));
        EXPECT_FALSE(std::filesystem::exists(target)) << "nothing may be created through the link";
        EXPECT_EQ(Tables().TablesInForce, 1);

        // A link to an existing file: neither written nor cut.
        { std::ofstream(target, std::ios::binary) << "keep"; }
        LoadDecisionTables();
        // Four known bytes show both kinds of damage: an open that truncates would leave the file
        // empty, and a write would change the text.
        EXPECT_EQ(ReadFile(target), "keep");
        // Takes the link away, so that the next round writes its set into a folder where this name
        // is free and not a way to the target.
        std::filesystem::remove(us() / name);
    }
}

// A finding-flag file is scratch: one of a partial record is read as far as
// it goes and never keeps the set out of force.
TEST_F(TableLoading, PartialFlagsFileIsNoFault) {
    // Two bytes and one byte, given in hex. The same shortfall in a table file would log an error
    // and leave the set out of force.
    WriteMinimalTableSet(us(), {{"uss.tmp", {{"raw_hex", "0101"}}}, {"usd.tmp", {{"raw_hex", "01"}}}});
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);
    EXPECT_TRUE(LoadusLines().empty());
}

// Gives the loading flags from both files and from memory, and expects a completely cleared state
// afterwards. What is in the flags files therefore has no effect on the findings once a loading is
// complete.
TEST_F(TableLoading, CompleteLoadingLeavesEveryFlagCleared) {
    json flags = {{"V1", Ints({1, 2})}, {"V5", Ints({3})}, {"V7", Ints({5, 4})},
                  {"PhraseFlags", json::array({Ints({1, 1})})}, {"V9", Ints({1})}, {"V10", Ints({1})}};
    WriteMinimalTableSet(us(), {{"uss.tmp", flags}, {"usd.tmp", flags}});
    // These two are set directly in memory, not through a file, to check that the loading clears
    // the neighbouring arrays as well as the flags themselves.
    CA().ecg.findings.ComparisonConditionLeads[1][1] = 3;
    CA().ecg.statements.StatementLocalisation[1][1] = 1;
    LoadDecisionTables();
    // Compares the whole structure with a value-initialised one, so a flag in any of its fields
    // would fail the check, not just those named above.
    EXPECT_TRUE(CA().ecg.findings.FindingFlags == Sled{}) << "flags of \"uss.tmp\"/\"usd.tmp\" survived";
    EXPECT_EQ(CA().ecg.statements.StatementLocalisation[1][1], 0);
    EXPECT_EQ(CA().ecg.findings.ComparisonConditionLeads[1][1], 0);
    EXPECT_EQ(CA().ecg.findings.DynamicsBank, 0);
    // The order list in use is expected to be that of a single ECG again, with the dynamics bank
    // off, so that a conclusion started right after a loading begins there.
    EXPECT_EQ(Tables().RuleListPtr, kSingleEcgRuleList);
    EXPECT_EQ(Tables().TablesInForce, 1);
}

// The first set is larger in rows, list entries and text lines than the second. Whatever the
// second does not supply has to be empty, otherwise old rules or texts would mix with the new
// tables.
TEST_F(TableLoading, SmallerSecondLoadingKeepsNothingOfTheFirst) {
    json first = MinimalTableSet();
    first["us0.dta"] = {{"Entries", Ints({5, 6, 7})}};
    first["us5.dta"] = Rows(3, {{"Comment", "old"}, {"ExplanationLine", 2}});
    first["us7.dta"] = Rows(3, {{"Text", "old"}, {"TwoDigitCode", 9}});
    first["ud92.dta"] = {{"RowStatement", Ints({1, 2, 3})}};
    first["ust.dta"] = json::array({"1", "2", "3", "4"});
    WriteTableFiles(us(), first);
    LoadDecisionTables();
    ASSERT_EQ(Tables().TableRowCounts[5], 3);

    // Only "us5.dta" is given, so the other files go back to their minimal content and are shorter
    // than in the first set too.
    WriteMinimalTableSet(us(), {{"us5.dta", Rows(1, {{"Comment", "new"}})}});
    LoadDecisionTables();
    EXPECT_EQ(Tables().TableRowCounts[5], 1);
    EXPECT_EQ(Tables().CompositeRules[1].Comment, "new");
    // Row 1 exists in both sets. Its ExplanationLine was 2 and is not given now, so a loader that
    // overwrote only the given fields would leave the 2.
    EXPECT_EQ(Tables().CompositeRules[1].ExplanationLine, 0);
    EXPECT_EQ(Tables().CompositeRules[2].Comment, "");
    EXPECT_EQ(Tables().CompositeRules[3].Number, 0);
    EXPECT_EQ(Tables().TableRowCounts[7], 1);
    EXPECT_EQ(Tables().Statements[2].Text, "");
    EXPECT_EQ(Tables().Statements[1].TwoDigitCode, 0);
    // The first list had 7 at this place.
    EXPECT_EQ(Tables().RuleList.Entries[3], 0);
    EXPECT_EQ(Tables().Ud92Record.RowStatement[2], 0);
    EXPECT_EQ(Tables().ExplanationLines[2], "");
}

// These sets are complete and readable, but no statement could come out of them. The loading does
// not throw; it finishes, leaves the tables out of force and logs one line naming the table at
// fault.
TEST_F(TableLoading, TablesWithoutAConclusionAreNotInForce) {
    struct Case {
        const char* name;
        json change;
        const char* named;
    };
    // An empty object writes a record whose fields are zero, while an empty array writes no
    // record. The first case has two statements with a code but no text, which counts as having
    // none.
    const Case cases[] = {
        {"no statement text", {{"us7.dta", Rows(2, {{"Code", "1"}})}}, "us7.dta"},
        {"no statements", {{"us7.dta", json::array()}}, "us7.dta"},
        {"empty order list", {{"us0.dta", json::object()}}, "us0.dta"},
        {"empty statement order", {{"usp.dta", json::object()}}, "usp.dta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // LoadusLines searches the whole log, so without this the exact count of one line would
        // fail from the second case on.
        BaseProcess().MainLog->ClearLines();
        WriteMinimalTableSet(us(), c.change);
        LoadDecisionTables();
        EXPECT_EQ(Tables().TablesInForce, 0);
        const auto lines = LoadusLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
    // Every file empty: all three are named in the one line.
    BaseProcess().MainLog->ClearLines();
    MakeTableFolder(us());
    for (const char* name : {"us0.dta", "usp.dta", "us7.dta", "ust.dta"}) {
        // Truncation leaves the file in place with no bytes; a missing file would throw instead of
        // being logged.
        std::ofstream(us() / name, std::ios::trunc);
    }
    LoadDecisionTables();
    const auto lines = LoadusLines();
    ASSERT_EQ(lines.size(), 1u);
    // "ust.dta" is emptied as well but not looked for, since these three are what a conclusion
    // cannot do without.
    for (const char* name : {"us0.dta", "usp.dta", "us7.dta"}) EXPECT_NE(lines[0].find(name), std::string::npos);
}

TEST_F(TableLoading, OversizedTextLengthStopsTheLoading) {
    // Length byte 81 in the Text field of a statement (capacity 80).
    std::vector<uint8_t> record = EncodeRecord("Usl7", {{"Number", 1}, {"Text", "x"}});
    // Byte 4 follows the four bytes of Number and holds the length of Text. The encoder is not
    // asked for such a text; the byte is patched afterwards so that the rest of the record stays
    // well formed.
    record[4] = 81;
    std::string hex;
    for (uint8_t b : record) {
        static const char* d = "0123456789abcdef";
        // High half first, then low half: 81 is 0x51 and becomes "51". Two digits for each byte
        // are what the raw_hex form takes.
        hex += d[b >> 4];
        hex += d[b & 15];
    }
    WriteMinimalTableSet(us(), {{"us7.dta", {{"raw_hex", hex}}}});
    // A length beyond the field is a range error like an overfull table, not a set that loads and
    // stays out of force, because the text cannot be read within its field.
    EXPECT_THROW(LoadDecisionTables(), RangeError);
    EXPECT_EQ(Tables().TablesInForce, 0);
}

// A table file must hold whole records; a one-record table file at least
// its record.  Anything else is read as before but keeps the set out of
// force, with the one "ERROR loadus " line naming the file.
TEST_F(TableLoading, PartialRecordsKeepTheSetOutOfForce) {
    struct Case {
        const char* name;
        json change;
        const char* named;
    };
    // A usable statement, so that the case with "us7.dta" fails on its size alone and not on a
    // missing text.
    const json statement = {{"Text", " Норма "}, {"Code", "1"}, {"Severity", 1}};
    // A statement record is 1235 bytes, so 1234 is one short. A rule record is 265 bytes, and 265
    // + 132 = 397 leaves the second one about half done. For the statement order, 5252 is one byte
    // too many: truncate_to can also lengthen a file. The last two cases hold no bytes, which is a
    // fault only for tables that consist of a single record.
    const Case cases[] = {
        {"a condition table cut inside its fourth row", {{"us1.dta", {{"records", Rows(4)}, {"truncate_to", 490}}}},
         "\"us1.dta\" holds 490 bytes, not a whole number of 140-byte records"},
        {"the statements one byte short", {{"us7.dta", {{"records", json::array({statement})}, {"truncate_to", 1234}}}},
         "\"us7.dta\" holds 1234 bytes"},
        {"a dynamics rule and a half", {{"ud5.dta", {{"records", Rows(2)}, {"truncate_to", 265 + 132}}}},
         "\"ud5.dta\" holds 397 bytes"},
        {"the statement order one byte long", {{"usp.dta", {{"records", {{"StatementOrder", Ints({1})}}}, {"truncate_to", 5252}}}},
         "\"usp.dta\" holds 5252 bytes"},
        {"an emptied change table", {{"ud92.dta", {{"raw_hex", ""}}}}, "\"ud92.dta\" holds no record"},
        {"an emptied dynamics order list", {{"ud0.dta", {{"raw_hex", ""}}}}, "\"ud0.dta\" holds no record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseProcess().MainLog->ClearLines();
        WriteMinimalTableSet(us(), c.change);
        LoadDecisionTables();
        EXPECT_EQ(Tables().TablesInForce, 0);
        // Loading goes through to the end in all these cases; the fault is told only by the flag
        // and by this one line.
        const auto lines = LoadusLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
    // Whole records of any count, an empty table and two records of a
    // one-record file are no fault.
    for (const json& change : {json{{"us1.dta", Rows(3)}}, json{{"us2.dta", json::array()}},
                               json{{"ud92.dta", {{"records", json::object()}, {"truncate_to", 2 * 4576}}}}}) {
        // Cut to 60 characters because the dump of a change with many rows would flood a failure
        // message.
        SCOPED_TRACE(change.dump().substr(0, 60));
        BaseProcess().MainLog->ClearLines();
        WriteMinimalTableSet(us(), change);
        LoadDecisionTables();
        EXPECT_EQ(Tables().TablesInForce, 1);
        EXPECT_TRUE(LoadusLines().empty());
    }
}

// Like the fixture's LoadusLines but for any text, which also reaches lines that are not errors,
// such as the one about an unverified set. It returns copies in log order and searches everything
// logged since the last clear.
std::vector<std::string> LinesWith(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : BaseProcess().MainLog->lines())
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

// A set without a manifest loads as it always did, with one log line per
// loading saying it is unverified; one with a manifest that fits loads
// without that line.
TEST_F(TableLoading, ManifestIsOptionalAndItsAbsenceIsLogged) {
    WriteMinimalTableSet(us());
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);
    EXPECT_EQ(LinesWith("unverified").size(), 1u);
    EXPECT_TRUE(LoadusLines().empty());
    LoadDecisionTables();
    // The log is not cleared between the two loadings, so the count grows from 1 to 2. A notice
    // given only once per process would stay at 1.
    EXPECT_EQ(LinesWith("unverified").size(), 2u) << "one line per loading";

    BaseProcess().MainLog->ClearLines();
    // Records the files as they are at this moment, so it has to run after they are written; a
    // file changed later no longer fits.
    table_format::WriteManifest(us());
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);
    EXPECT_TRUE(LinesWith("unverified").empty());
    EXPECT_TRUE(LoadusLines().empty());
}

// Any change to a file the manifest lists, or to the manifest, keeps the set
// out of force, and the log line names the file.
TEST_F(TableLoading, ManifestMismatchKeepsTheSetOutOfForce) {
    // Changes the lowest bit of one byte and keeps the file length, so only the hash can tell. Use
    // of at() makes an offset beyond the file throw instead of leaving it quietly undamaged.
    auto flip_byte = [](const std::filesystem::path& p, std::size_t at) {
        std::string bytes = ReadFile(p);
        bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x01);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    };
    auto append = [](const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::app) << text;
    };
    // The space after the name makes the match exact for the first word of a line. getline strips
    // the line end, so it is put back on each line kept.
    auto drop_line = [](const std::filesystem::path& p, const std::string& name) {
        std::istringstream in(ReadFile(p));
        std::string kept, line;
        while (std::getline(in, line))
            if (line.rfind(name + " ", 0) != 0) kept += line + "\n";
        std::ofstream(p, std::ios::binary | std::ios::trunc) << kept;
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        const char* named;
    };
    // A change of length is reported by the byte counts and a change of equal length by the
    // SHA-256. Byte 6 of "us7.dta" lies inside the text of the first statement, after Number and
    // the length byte, so the record still decodes. The intact manifest has 18 lines, one for each
    // table file, which makes the appended line number 19.
    const Case cases[] = {
        {"one flipped byte of a statement text", [&](const auto& us) { flip_byte(us / "us7.dta", 6); },
         "\"us7.dta\" differs from its SHA-256 in the manifest"},
        {"one flipped byte of the change table", [&](const auto& us) { flip_byte(us / "ud92.dta", 4000); },
         "\"ud92.dta\" differs"},
        {"an explanation line added", [&](const auto& us) { append(us / "ust.dta", "x\n"); },
         "\"ust.dta\" holds"},
        {"a table emptied", [](const auto& us) { std::ofstream(us / "us7.dta", std::ios::trunc); },
         "\"us7.dta\" holds 0 bytes, the manifest lists 1235"},
        {"a file left out of the manifest", [&](const auto& us) { drop_line(us / "manifest.txt", "us3.dta"); },
         "\"us3.dta\" is not in \"manifest.txt\""},
        {"a damaged manifest line", [&](const auto& us) { append(us / "manifest.txt", "us1.dta 0 xyz\n"); },
         "\"manifest.txt\" line 19"},
        {"a manifest that is a folder",
         [](const auto& us) {
             // With a folder under this name the manifest exists but cannot be read as a file.
             // That must count as a fault and not as a set without a manifest, which would load in
             // force.
             std::filesystem::remove(us / "manifest.txt");
             std::filesystem::create_directory(us / "manifest.txt");
         },
         "manifest.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each round from nothing, because the last kind of damage leaves a folder where
        // the next manifest would be written.
        std::filesystem::remove_all(us());
        WriteMinimalTableSet(us());
        // The order matters: files, then manifest, then damage. A manifest written after the
        // damage would describe the damaged file and fit.
        table_format::WriteManifest(us());
        c.damage(us());
        // Cleared just before the loading, so that the single line expected below belongs to this
        // case.
        BaseProcess().MainLog->ClearLines();
        LoadDecisionTables();
        EXPECT_EQ(Tables().TablesInForce, 0);
        const auto lines = LoadusLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
}

// A file verified once is remembered by its bytes: a later loading of the
// same bytes skips the hash, and a byte flipped later is still found.
TEST_F(TableLoading, RememberedVerificationNeverHidesALaterChange) {
    // Loads one set twice and then changes a byte in it. The memory of verified files may save
    // work on the second loading, but must not let the third accept content that was not verified.
    WriteMinimalTableSet(us());
    table_format::WriteManifest(us());
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);
    std::set<std::string> digests;  // files of equal content are one entry
    for (const std::string& name : table_format::ManifestFiles()) {
        const std::string bytes = ReadFile(us() / name);
        // The same digest the loading uses as its key, computed here from the file's bytes, so the
        // expected number of entries does not depend on how many minimal files happen to be
        // identical.
        digests.insert(table_format::Sha256Hex(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
    EXPECT_EQ(ConclusionProcess().VerifiedTableFiles.size(), digests.size());
    const std::string written = ReadFile(us() / "us7.dta");
    const auto us7 = ConclusionProcess().VerifiedTableFiles.find(
        table_format::Sha256Hex(std::vector<uint8_t>(written.begin(), written.end())));
    ASSERT_NE(us7, ConclusionProcess().VerifiedTableFiles.end());
    // The entry keeps the bytes and not just the fact of a match: 1235 is the whole one-statement
    // file. A later loading can so compare content instead of relying on a name, size or time.
    EXPECT_EQ(us7->second.size(), 1235u) << "the verified bytes themselves";
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);

    std::string bytes = ReadFile(us() / "us7.dta");
    // Same length and same name, one bit different, after two loadings that found the file good.
    bytes.at(6) = static_cast<char>(bytes.at(6) ^ 0x01);
    std::ofstream(us() / "us7.dta", std::ios::binary | std::ios::trunc) << bytes;
    BaseProcess().MainLog->ClearLines();
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 0);
    const auto lines = LoadusLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"us7.dta\" differs from its SHA-256 in the manifest"), std::string::npos) << lines[0];
}

// A write through a shared mapping of a page already dirty leaves the
// file's times as they were (on tmpfs every such write does): a severity
// byte changed so after the set was verified, seconds after it was
// installed, is found by the next loading of the same process.
TEST_F(TableLoading, AByteChangedThroughASharedMappingIsFound) {
    // On tmpfs where the machine has one, else beside the other tests.
    struct TmpfsFolder {
        // mkdtemp replaces the six X characters in place, so the string must be writable. It is
        // declared before `made`, whose initialiser uses it; members are initialised in the order
        // of declaration.
        std::string path = "/dev/shm/cardio-XXXXXX";
        bool made = std::filesystem::is_directory("/dev/shm") && ::mkdtemp(path.data()) != nullptr;
        ~TmpfsFolder() {
            // The error code form does not throw, which a destructor must not do during unwinding.
            // The folder is removed only if this object made it, even when an ASSERT leaves the
            // test early.
            std::error_code ec;
            if (made) std::filesystem::remove_all(path, ec);
        }
    } tmpfs;
    const std::filesystem::path folder = (tmpfs.made ? std::filesystem::path(tmpfs.path) : dir.path()) / "us";
    // Points the loading at this folder instead of the fixture's own, which the other tests use.
    ConclusionProcess().DataFolder = folder.string();
    const json statement = {{"Text", " Норма "}, {"Code", "1"}, {"Severity", 7}};
    WriteMinimalTableSet(folder, {{"us7.dta", json::array({statement})}});
    table_format::WriteManifest(folder);

    // Opened for reading and writing because a shared mapping with write access needs both. The
    // mapping stays valid after the descriptor is closed.
    const int fd = ::open((folder / "us7.dta").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, 1235, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    // Volatile, so that the compiler keeps the store of a 7 over a 7 below; that store has no
    // visible effect in the program but is what makes the page dirty.
    volatile uint8_t* record = static_cast<uint8_t*>(mapped);
    constexpr std::size_t kSeverityByte = 229;
    // Confirms the offset against the severity written above before the test relies on it; a
    // changed record layout would fail here and not further down.
    ASSERT_EQ(record[kSeverityByte], 7);
    record[kSeverityByte] = 7;  // the page is dirty from here on
    // Puts seconds between the last ordinary write and the loading, so that a rule based on the
    // file being recently changed would not catch what follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));

    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);
    EXPECT_EQ(Tables().Statements[1].Severity, 7);
    // No write call is made, and with the page already dirty the file's times may stay as they
    // are. Only a comparison of the content can find this change.
    record[kSeverityByte] = 1;
    BaseProcess().MainLog->ClearLines();
    LoadDecisionTables();
    ::munmap(mapped, 1235);
    EXPECT_EQ(Tables().TablesInForce, 0);
    const auto lines = LoadusLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"us7.dta\" differs from its SHA-256 in the manifest"), std::string::npos) << lines[0];
}

// An order list, a statement branch or a rule term that names a row beyond
// its table's loaded count keeps the set out of force: an emptied table
// otherwise reads as findings that never hold.
TEST_F(TableLoading, ReferencesBeyondTheirTablesKeepTheSetOutOfForce) {
    const json statement = {{"Text", " Норма "}, {"Code", "1"}, {"Severity", 1}};
    // Makes a one-row "us7.dta" whose first branch has this kind and row. In the cases below kind
    // 2 leads to "us2.dta" and kind 4 to "us4.dta". The statement is copied first, so the cases do
    // not affect each other.
    auto statement_on = [&statement](int kind, int row) {
        json s = statement;
        s["BranchKinds"] = Ints({kind});
        s["BranchRows"] = Ints({row});
        return json::array({s});
    };
    // One rule whose single term names row 1 of "us1.dta". It is used twice: with that table
    // empty, and with the row present.
    const json rule_on_code_row = json::array({{{"TermKinds", Ints({1})}, {"TermRows", Ints({1})}}});
    // Takes the row by value and merges the fields into it, replacing those of the same name; the
    // original stays as it was for the next case.
    auto with = [](json row, const json& fields) {
        row.update(fields);
        return row;
    };
    struct Case {
        const char* name;
        json change;
        const char* named;  // nullptr: the set is in force
    };
    // Most faults have a neighbour that is just good. Row 3 of a table that holds 2 is refused and
    // row 2 is accepted; row 0 is refused too, as rows count from 1. A statement that no order
    // list names is not followed, so its bad branch does no harm. Phrases of PhraseBank 1 and
    // gates of the change table are looked up in "ud5.dta" and "ud6.dta", where others of the same
    // kinds use "us5.dta" and "us6.dta".
    const Case cases[] = {
        {"a rule term into an emptied condition table",
         {{"us0.dta", {{"Entries", Ints({1, -7, 1})}}}, {"us5.dta", rule_on_code_row}},
         "\"us5.dta\" row 1 term 1 names row 1 of \"us1.dta\", which holds 0"},
        {"the same rule with its condition row", {{"us0.dta", {{"Entries", Ints({1, -7, 1})}}}, {"us5.dta", rule_on_code_row},
                                                  {"us1.dta", Rows(1)}},
         nullptr},
        {"a statement branch past the threshold rows", {{"us7.dta", statement_on(2, 3)}, {"us2.dta", Rows(2)}},
         "\"us7.dta\" row 1 branch 1 names row 3 of \"us2.dta\", which holds 2"},
        {"a statement branch on row 0", {{"us7.dta", statement_on(4, 0)}, {"us4.dta", Rows(1)}},
         "names row 0 of \"us4.dta\""},
        {"a branch on the last threshold row", {{"us7.dta", statement_on(2, 2)}, {"us2.dta", Rows(2)}}, nullptr},
        {"a branch of a statement no order list names", {{"us7.dta", statement_on(2, 3)}, {"us0.dta", {{"Entries", Ints({-7})}}}},
         nullptr},
        {"an order-list entry past the statements", {{"us0.dta", {{"Entries", Ints({-7, 1, 2})}}}},
         "\"us0.dta\" entry 3 names row 2 of \"us7.dta\", which holds 1"},
        {"a dynamics order-list entry past its rules", {{"ud0.dta", {{"Entries", Ints({4})}}}, {"ud5.dta", Rows(3)}},
         "\"ud0.dta\" entry 1 names row 4 of \"ud5.dta\", which holds 3"},
        {"a count rule term past the dynamics conditions",
         {{"us6.dta", json::array({{{"MinTrue", 1}, {"TermKinds", Ints({0, 10})}, {"TermRows", Ints({0, 2})}}})},
          {"ud10.dta", Rows(1)}},
         "\"us6.dta\" row 1 term 2 names row 2 of \"ud10.dta\", which holds 1"},
        {"a phrase term names no finding",
         {{"us5.dta", json::array({{{"TermKinds", Ints({8})}, {"TermRows", Ints({40})}}})}}, nullptr},
        // Every other kind of term: exceptions, checks, phrase prerequisites
        // and the comparison's gates and sub-conditions.
        {"an exception past the dynamics conditions",
         {{"us7.dta", json::array({with(statement_on(2, 1)[0], {{"ExceptionKinds", json::array({Ints({1, 10})})},
                                                               {"ExceptionRows", json::array({Ints({1, 2})})}})})},
          {"us2.dta", Rows(1)}, {"us1.dta", Rows(1)}, {"ud10.dta", Rows(1)}},
         "\"us7.dta\" row 1 branch 1 exception 2 names row 2 of \"ud10.dta\", which holds 1"},
        {"the same exception with its row",
         {{"us7.dta", json::array({with(statement_on(2, 1)[0], {{"ExceptionKinds", json::array({Ints({1, 10})})},
                                                               {"ExceptionRows", json::array({Ints({1, 2})})}})})},
          {"us2.dta", Rows(1)}, {"us1.dta", Rows(1)}, {"ud10.dta", Rows(2)}},
         nullptr},
        {"a check past the statements",
         {{"us7.dta", json::array({with(statement, {{"CheckKinds", Ints({7})}, {"CheckRows", Ints({3})}})})}},
         "\"us7.dta\" row 1 check 1 names row 3 of \"us7.dta\", which holds 1"},
        {"a phrase prerequisite past the rules",
         {{"us8.dta", json::array({{{"Spacing", 1}, {"Texts", {"(фраза)"}}, {"PrereqKinds", json::array({Ints({0, 5})})},
                                    {"PrereqRows", json::array({Ints({0, 4})})}}})}},
         "\"us8.dta\" row 1 phrase 1 prerequisite 2 names row 4 of \"us5.dta\", which holds 0"},
        {"a comparison phrase prerequisite past the dynamics rules",
         {{"us8.dta", json::array({{{"Spacing", 1}, {"PhraseBank", 1}, {"Texts", {"", "(фраза)"}},
                                    {"PrereqKinds", json::array({Ints({5}), Ints({5})})},
                                    {"PrereqRows", json::array({Ints({1}), Ints({1})})}}})},
          {"us5.dta", Rows(1)}},
         "\"us8.dta\" row 1 phrase 2 prerequisite 1 names row 1 of \"ud5.dta\", which holds 0"},
        {"a class gate past the comparison conditions",
         {{"us7.dta", json::array({with(statement, {{"StatementKind", 2}, {"DynamicsValue3", 9}, {"DynamicsValue4", 5}})})},
          {"ud9.dta", Rows(1)}},
         "\"us7.dta\" row 1 class gate names row 5 of \"ud9.dta\", which holds 1"},
        {"a change-row gate past the dynamics count rules",
         {{"ud92.dta", {{"RowStatement", Ints({1})}, {"GateKind", Ints({6})}, {"GateRow", Ints({2})}}}},
         "\"ud92.dta\" change row 1 gate names row 2 of \"ud6.dta\", which holds 0"},
        {"a change-row sub-condition past the coded conditions",
         {{"ud92.dta", {{"RowStatement", Ints({1})}, {"SubKind", json::array({json::array({Ints({0, 1})})})},
                        {"SubRow", json::array({json::array({Ints({0, 3})})})}}}},
         "\"ud92.dta\" change row 1 side 1 sub-condition 2 names row 3 of \"us1.dta\", which holds 0"},
        {"a change-row sub-condition of the second side past the coded conditions",
         {{"ud92.dta", {{"RowStatement", Ints({1})}, {"SubKind", json::array({json::array({Ints({0}), Ints({0, 1})})})},
                        {"SubRow", json::array({json::array({Ints({0}), Ints({0, 3})})})}}}},
         "\"ud92.dta\" change row 1 side 2 sub-condition 2 names row 3 of \"us1.dta\", which holds 0"},
        {"an increase gate past the thresholds",
         {{"ud91.dta", json::array({{{"Text", "рост"}, {"GateKinds", Ints({2})}, {"GateRows", Ints({9})}}})}},
         "\"ud91.dta\" row 1 gate 1 names row 9 of \"us2.dta\", which holds 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A clean folder for each case, so that a table filled for one case cannot satisfy a
        // reference in the next.
        std::filesystem::remove_all(us());
        WriteMinimalTableSet(us(), c.change);
        BaseProcess().MainLog->ClearLines();
        LoadDecisionTables();
        const auto lines = LoadusLines();
        if (c.named == nullptr) {
            EXPECT_EQ(Tables().TablesInForce, 1);
            // The streamed text is evaluated only if the check fails, that is when the list is not
            // empty, so front() is not called on an empty list.
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        EXPECT_EQ(Tables().TablesInForce, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
}

// A line of "ust.dta" longer than an explanation line holds is cut at 255
// characters, and one log line per loading names the lines cut.
TEST_F(TableLoading, LongExplanationLinesAreCutAndLoggedOnce) {
    // Built letter by letter because each takes two bytes in UTF-8: 300 letters are 600 bytes. The
    // limit counts characters, so the 255 that are kept take 510 bytes, and a cut by bytes would
    // give a different text.
    std::string cyrillic_300;
    for (int i = 0; i < 300; ++i) cyrillic_300 += "ж";
    std::string cyrillic_255;
    for (int i = 0; i < 255; ++i) cyrillic_255 += "ж";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        const char* logged;  // nullptr: nothing logged
    };
    const Case cases[] = {
        {"a megabyte without line ends", std::string(1 << 20, 'x'), {std::string(255, 'x')}, "line 1 cut"},
        {"a Windows-1251 line of 300 letters", std::string(300, '\xe6') + "\n", {cyrillic_255}, "line 1 cut"},
        {"a UTF-8 line of 300 letters", "a\n" + cyrillic_300 + "\r\nb\n", {"a", cyrillic_255, "b"}, "line 2 cut"},
        {"two long lines, one log line", std::string(256, 'y') + "\nz\n" + std::string(400, 'w'),
         {std::string(255, 'y'), "z", std::string(255, 'w')}, "line 1, 3 cut to its 255 characters"},
        {"255 letters stay whole", cyrillic_255 + "\n", {cyrillic_255}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteMinimalTableSet(us());
        { std::ofstream(us() / "ust.dta", std::ios::binary | std::ios::trunc) << c.bytes; }
        BaseProcess().MainLog->ClearLines();
        LoadDecisionTables();
        // Cutting explanation text is reported but is not a fault of the set.
        EXPECT_EQ(Tables().TablesInForce, 1);
        for (int k = 1; k <= kExplanationLines; ++k) {
            const std::string expected = k <= static_cast<int>(c.lines.size()) ? c.lines[k - 1] : "";
            EXPECT_EQ(Tables().ExplanationLines[k], expected) << "line " << k;
        }
        const auto lines = LinesWith("\"ust.dta\"");
        // With nothing cut, the file must not be mentioned in the log at all.
        if (c.logged == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
    }
}

}  // namespace

// A base-flags name planted as a link or a folder is refused with a log line.
TEST_F(TableLoading, BaseFlagsNameThatIsNoFileIsLogged) {
    // Two rounds, a dangling link and then a folder, under the name of the flags file. Both must
    // be left unread, with a log line saying so, while the tables still go into force.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "link");
        BaseProcess().MainLog->ClearLines();
        WriteMinimalTableSet(us(), {{"uss.tmp", nullptr}});
        // Clears the name whatever it is, since the second round finds the link of the first.
        // remove_all takes away a link itself and does not follow it.
        std::filesystem::remove_all(us() / "uss.tmp");
        if (folder)
            std::filesystem::create_directory(us() / "uss.tmp");
        else
            std::filesystem::create_symlink(dir.path() / "elsewhere.bin", us() / "uss.tmp");
        LoadDecisionTables();
        // A reference to the log's own list, taken after the loading so that it includes this
        // loading's lines.
        const std::vector<std::string>& lines = BaseProcess().MainLog->lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("uss.tmp is not a regular file: left alone, not read") != std::string::npos;
        }));
        EXPECT_EQ(Tables().TablesInForce, 1);
    }
}

namespace {

// A user other than the process's and root: its uid owns what another user
// of the machine could plant.
constexpr uid_t kOtherUser = 54321;

// Closes a descriptor the test holds open.
struct FileHandleForTest {
    // Owned by this object from construction on; -1 stands for an open that failed.
    int fd;
    explicit FileHandleForTest(int f) : fd(f) {}
    // Not copyable, because two copies would close the same descriptor number twice, and by then
    // the number could belong to another file.
    FileHandleForTest(const FileHandleForTest&) = delete;
    FileHandleForTest& operator=(const FileHandleForTest&) = delete;
    ~FileHandleForTest() {
        // Skips the close when the open failed, so the object can be made first and the descriptor
        // checked afterwards.
        if (fd >= 0) ::close(fd);
    }
};

// Changes a link itself and not what it points to, which the cases about links rely on. It gives
// the same number as user and group and normally needs root. A failed ASSERT leaves only this
// helper, not the test that called it.
void Chown(const std::filesystem::path& p, uid_t uid) { ASSERT_EQ(::lchown(p.c_str(), uid, uid), 0) << p; }
// Sets the exact mode, whatever the umask is, and follows links, so it is meant for files and
// folders themselves.
void Chmod(const std::filesystem::path& p, mode_t mode) { ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p; }

}  // namespace

// The tables folder, each file read from it and every link on the way must
// be of the process's user or root and writable by nobody else; otherwise
// the loading stops naming the path and its owner, nothing is read into the
// tables and nothing is created in the folder, whichever file it is (the
// folder and every file are checked before any file is read).  A file
// writable by others names its mode and the change that mends it.  Owners
// other than the process's user can only be given by root; those cases are
// left out of a run by another user.
TEST_F(TableLoading, FolderFilesAndLinksOfAnotherWriterAreNotUsed) {
    // Each round writes a good set here and then makes `us` from it by a move or a link. The name
    // the loading is given can so be checked apart from the folder it leads to.
    const std::filesystem::path other = dir.path() / "other";
    struct Case {
        const char* name;
        bool needs_root;
        std::function<void()> plant;  // after the set was written to `other`, `us` missing
        const char* named;            // nullptr: in force
    };
    auto link_us = [&] { std::filesystem::create_directory_symlink(other, us()); };
    // The first two cases are the controls that must load: the real folder, and a link of this
    // user to it. The next five differ only in a write bit for the group or others, in the folder
    // or in one file, flags files included. The rest change one owner and need root. In each
    // refused case the rest of the set is good, so the path named must be the one that was
    // changed.
    const Case cases[] = {
        {"the folder itself", false, [&] { std::filesystem::rename(other, us()); }, nullptr},
        {"a link of this user to the folder", false, link_us, nullptr},
        {"a folder writable by others", false,
         [&] {
             Chmod(other, 0777);
             link_us();
         },
         "/other\" (owned by user "},
        {"a folder writable by its group", false,
         [&] {
             Chmod(other, 0770);
             std::filesystem::rename(other, us());
         },
         "/us\" (owned by user "},
        {"a table file writable by others", false,
         [&] {
             Chmod(other / "us7.dta", 0666);
             link_us();
         },
         "/us7.dta\" (owned by user "},
        {"the last table file writable by its group", false,
         [&] {
             Chmod(other / "ud10.dta", 0664);
             link_us();
         },
         "/ud10.dta\" (owned by user "},
        {"a flags file writable by its group", false,
         [&] {
             // The content of a flags file never puts a set out of force, but its permissions are
             // checked like those of a table.
             Chmod(other / "usd.tmp", 0620);
             link_us();
         },
         "/usd.tmp\" (owned by user "},
        {"a planted link to a folder of another user", true,
         [&] {
             Chown(other, kOtherUser);
             link_us();
             Chown(us(), kOtherUser);
         },
         "/us\" is a link owned by user 54321"},
        {"a link of another user to a folder of this user", true,
         [&] {
             // The folder and the files are of this user and only the link is not. Whoever owns
             // the link could point it elsewhere later, so it is refused by itself.
             link_us();
             Chown(us(), kOtherUser);
         },
         "/us\" is a link owned by user 54321"},
        {"a link of another user further on the way", true,
         [&] {
             // Two links in a row, `us` to `hop` to the folder, where only the middle one has a
             // foreign owner. A check of just the first link or just the final folder would miss
             // it.
             std::filesystem::create_directory_symlink(other, dir.path() / "hop");
             Chown(dir.path() / "hop", kOtherUser);
             std::filesystem::create_directory_symlink(dir.path() / "hop", us());
         },
         "/hop\" is a link owned by user 54321"},
        {"a folder of another user", true,
         [&] {
             Chown(other, kOtherUser);
             std::filesystem::rename(other, us());
         },
         "/us\" is owned by user 54321"},
        {"a table file of another user", true,
         [&] {
             Chown(other / "us1.dta", kOtherUser);
             link_us();
         },
         "/us1.dta\" is owned by user 54321"},
        {"a table file that is a link of another user", true,
         [&] {
             // The file keeps its owner and content and is only moved out of the folder; what is
             // foreign is the link left in its place.
             std::filesystem::rename(other / "us5.dta", dir.path() / "us5.dta");
             std::filesystem::create_symlink(dir.path() / "us5.dta", other / "us5.dta");
             Chown(other / "us5.dta", kOtherUser);
             link_us();
         },
         "/us5.dta\" is a link owned by user 54321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the ownership cannot be given away, so these cases are passed over and the
        // others still run.
        if (c.needs_root && ::geteuid() != 0) continue;
        std::filesystem::remove_all(us());
        // Also clears what single cases put beside the folder, the link `hop` and the moved
        // "us5.dta", which would otherwise be in the way of the next round.
        std::filesystem::remove_all(other);
        std::filesystem::remove_all(dir.path() / "hop");
        std::filesystem::remove_all(dir.path() / "us5.dta");
        // One flags file is left out on purpose. The loading creates it when it uses the folder,
        // so its presence or absence afterwards tells whether anything was created.
        WriteMinimalTableSet(other, {{"uss.tmp", nullptr}});
        // Sets a mode that passes, before the case changes anything, so that a round fails only
        // because of what it plants.
        Chmod(other, 0755);
        c.plant();
        BaseProcess().MainLog->ClearLines();
        const std::string refusal = LoadOverMarks();
        // Follows a link, so this is the folder as the loading sees it whenever `us` leads to one.
        const std::filesystem::path folder = std::filesystem::is_directory(us()) ? us() : other;
        if (c.named == nullptr) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(Tables().TablesInForce, 1);
            EXPECT_TRUE(std::filesystem::exists(folder / "uss.tmp"));
            continue;
        }
        // The mark was 1, so the 0 comes from the refusal itself: an earlier set in force does not
        // stay so when a new loading is turned away.
        EXPECT_EQ(Tables().TablesInForce, 0);
        EXPECT_EQ(refusal.rfind("decision tables not in force: \"", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
        // Asks about the name itself; a plain exists() would also report false for a dangling link
        // put there.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "uss.tmp")))
            << "nothing is created in a folder that is not used";
        EXPECT_EQ(Tables().RuleListLength, -1) << "nothing is read into the tables";
        EXPECT_EQ(Tables().Statements[1].Text, "unread") << "nothing is read into the tables";
        if (refusal.find("is writable by its group or others") != std::string::npos) {
            EXPECT_NE(refusal.find("(mode 0"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("chmod go-w"), std::string::npos) << refusal;
            // A file is named with its ending followed by the closing quote. If neither kind of
            // file name appears, the refusal is about the folder, whose advised mode is 0755
            // instead of the 0644 for files.
            const bool folder_named = refusal.find(".dta\"") == std::string::npos &&
                                      refusal.find(".tmp\"") == std::string::npos;
            EXPECT_NE(refusal.find(folder_named ? "0755 for the folder" : "0644 for a file"), std::string::npos)
                << refusal;
        }
        EXPECT_TRUE(LoadusLines().empty()) << "the request logs the refusal once";
    }
}

// A file of the set whose name exists but which cannot be opened as the
// loading opens it stops the loading before anything is read into the tables
// or created in the folder, naming its path, its owner and its mode (of the
// name itself: a link is not followed).  Root opens a file whatever its
// mode, so in a run as root the cases of a mode that keeps this user out run
// as an unprivileged user; a socket and a link loop cannot be opened by
// anyone.
TEST_F(TableLoading, FileOfTheSetThatCannotBeOpenedRefusesTheSetBeforeAnyRead) {
    struct Case {
        const char* name;
        bool opened_by_root;  // root could open it: a case for a user whom file modes bind
        const char* file;
        std::function<void(const std::filesystem::path&)> plant;  // the path of `file` in `us`
        const char* owner_prefix;
        int err;
    };
    // Mode 0000 on a file of this user: owner and write bits raise no objection, so the failure
    // comes from the opening alone.
    auto unreadable = [](const std::filesystem::path& p) { Chmod(p, 0000); };
    auto socket_in_place = [](const std::filesystem::path& p) {
        // The name must be free, since binding a socket does not replace an existing file.
        std::filesystem::remove(p);
        // Bound under its path relative to the working folder, well within
        // the length a socket address holds.
        const std::string relative = std::filesystem::relative(p).string();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, which keeps a zero byte after the path in the zeroed address.
        ASSERT_LT(relative.size(), sizeof address.sun_path);
        std::copy(relative.begin(), relative.end(), address.sun_path);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << relative;
        ::close(fd);
        // Gives the socket the mode of an ordinary table file, so that it is refused because it
        // cannot be opened and not because of a write bit left by the umask.
        Chmod(p, 0644);
    };
    auto link_to_itself = [](const std::filesystem::path& p) {
        std::filesystem::remove(p);
        // The target is the bare file name, which resolves in the link's own folder and so leads
        // back to the link; following it ends with ELOOP.
        std::filesystem::create_symlink(p.filename(), p);
    };
    auto dangling_link = [](const std::filesystem::path& p) {
        std::filesystem::remove(p);
        // The name "gone.dta" is not there, so the opening fails with ENOENT although the name in
        // the folder exists. The refusal must speak of the link, not of a missing table.
        std::filesystem::create_symlink("gone.dta", p);
    };
    // Each case pairs a kind of file with the system error its opening gives: EACCES for no
    // permission, ENXIO for a socket, ELOOP for a loop and ENOENT for a link to nothing. The
    // manifest and the flags files may be absent, but if present and unreadable they stop the
    // loading like a table.
    const Case cases[] = {
        {"a table file of this user that nobody may read", true, "us3.dta", unreadable, "\" (owned by user ",
         EACCES},
        {"the last table file, unreadable", true, "ud92.dta", unreadable, "\" (owned by user ", EACCES},
        {"the manifest, unreadable", true, "manifest.txt", unreadable, "\" (owned by user ", EACCES},
        {"a flags file that is a regular file nobody may read", true, "uss.tmp", unreadable,
         "\" (owned by user ", EACCES},
        {"a table file that is a socket", false, "us3.dta", socket_in_place, "\" (owned by user ", ENXIO},
        {"a table file that is a link to itself", false, "us2.dta", link_to_itself, "\" (a link owned by user ",
         ELOOP},
        {"a table file that is a link to nothing", false, "ud0.dta", dangling_link,
         "\" (a link owned by user ", ENOENT},
    };
    // The case in the tables folder `us`, which the loading reads.
    auto refuses = [&](const Case& c, const std::filesystem::path& us) {
        ConclusionProcess().DataFolder = us.string();
        std::filesystem::remove_all(us);
        // Leaves out "usd.tmp", so that a loading that got as far as creating files would be
        // noticed.
        WriteMinimalTableSet(us, {{"usd.tmp", nullptr}});
        // Written in every case, because one of them makes the manifest itself unreadable.
        table_format::WriteManifest(us);
        Chmod(us, 0755);
        c.plant(us / c.file);
        const std::string refusal = LoadOverMarks();
        // Read from the name itself and after the loading, so for a link the mode expected in the
        // message is the link's own, not that of a target.
        struct stat named {};
        ASSERT_EQ(::lstat((us / c.file).c_str(), &named), 0);
        // Four octal digits and the closing zero fit, as the mask 07777 allows no more than
        // "7777". A file of mode 0000 is expected as "0000".
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(named.st_mode & 07777));
        // The user is asked for here and not once for the whole test, because this may run as the
        // unprivileged user, who has then also written the files.
        const std::string expected = "decision tables not in force: \"" + (us / c.file).string() + c.owner_prefix +
                                     std::to_string(::geteuid());
        EXPECT_EQ(refusal.rfind(expected, 0), 0u) << refusal;
        EXPECT_NE(refusal.find(std::string(", mode ") + mode + ") cannot be opened: " + std::strerror(c.err)),
                  std::string::npos)
            << refusal;
        EXPECT_EQ(Tables().TablesInForce, 0);
        EXPECT_EQ(Tables().RuleListLength, -1) << "nothing is read into the tables";
        EXPECT_EQ(Tables().Statements[1].Text, "unread") << "nothing is read into the tables";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(us / "usd.tmp")))
            << "nothing is created in a folder that is not used";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.opened_by_root) {
            // No user can open these, so they run directly in the fixture's folder.
            refuses(c, us());
            continue;
        }
        // Runs the case as a user whom file modes bind, in a working folder handed to it, since
        // root would open an unreadable file and the loading would not be refused.
        RunWithFileModesBinding(dir.path(), [&](const std::filesystem::path& work) { refuses(c, work / "us"); });
    }
}

// The folder the checks reached must be the folder opened.  A descriptor's
// name under /proc reads as the path it had, but opens the folder itself: a
// removed folder reads as "<path> (deleted)", and a folder planted under that
// name holds a whole set.  The checks follow the name to the planted folder,
// the opening reaches the removed one; the loading stops before anything of
// either is read.
TEST_F(TableLoading, FolderOtherThanTheOneCheckedIsNotUsed) {
    const std::filesystem::path removed = dir.path() / "gone";
    std::filesystem::create_directory(removed);
    Chmod(removed, 0755);
    // This descriptor keeps the folder alive after its name is removed below, and its entry under
    // /proc is the path given to the loading.
    FileHandleForTest held(::open(removed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(held.fd, 0);
    std::filesystem::remove(removed);
    // Exactly the text the link under /proc shows for the removed folder. A check that resolves
    // the link by its text therefore arrives at this folder, while opening the link arrives at the
    // removed one.
    const std::filesystem::path planted = dir.path() / "gone (deleted)";
    WriteMinimalTableSet(planted, {{"uss.tmp", nullptr}});
    Chmod(planted, 0755);
    const std::string named = "/proc/self/fd/" + std::to_string(held.fd);
    // readlink adds no closing zero, so the buffer is zeroed and one byte is held back. If the
    // text is not the planted path, the situation cannot be built on this system and the test is
    // skipped.
    char target[4096] = {};
    if (::readlink(named.c_str(), target, sizeof target - 1) <= 0 || planted.string() != target)
        GTEST_SKIP() << "descriptor names read otherwise here: " << target;

    ConclusionProcess().DataFolder = named;
    // The same kind of marks as in LoadOverMarks: the first must be cleared by the refusal and the
    // second must survive it.
    Tables().TablesInForce = 1;
    Tables().RuleListLength = -1;
    std::string refusal;
    try {
        LoadDecisionTables();
    } catch (const TableFileError& e) {
        refusal = e.what();
    }
    EXPECT_EQ(Tables().TablesInForce, 0);
    EXPECT_EQ(Tables().RuleListLength, -1) << "nothing is read into the tables";
    // The message names the path that was configured, not the one it resolved to, and says the two
    // did not agree.
    EXPECT_NE(refusal.find("\"" + named + "\" changed while it was opened"), std::string::npos) << refusal;
    // The planted set lacks "uss.tmp" on purpose; it would have been created if the loading had
    // gone on in that folder.
    EXPECT_FALSE(std::filesystem::exists(planted / "uss.tmp"));
}

// A set written under a umask that lets the group write (the default of many
// users) has its folder 0755 and its files 0644 all the same, even in a
// folder made beforehand under that umask, and loads in force.
TEST_F(TableLoading, SetWrittenUnderAGroupWritableUmaskLoads) {
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could otherwise leave the test with the changed value still set.
    const mode_t before = ::umask(002);
    // Made in advance, so that its mode starts as 0775 under this umask. The writer has to correct
    // an existing folder, not just create a new one properly.
    std::filesystem::create_directory(us());
    WriteMinimalTableSet(us());
    table_format::WriteManifest(us());
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(us().c_str(), &st), 0);
    // Includes the special bits in the comparison, so the mode must be 0755 and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    for (const auto& file : std::filesystem::directory_iterator(us())) {
        ASSERT_EQ(::stat(file.path().c_str(), &st), 0);
        // Covers whatever the folder holds, the manifest and the flags files too. A file simply
        // created under this umask would be 0664, which the loading refuses.
        EXPECT_EQ(st.st_mode & 07777, 0644u) << file.path();
    }
    LoadDecisionTables();
    EXPECT_EQ(Tables().TablesInForce, 1);
    // Again front() is evaluated only on failure, when there is a line to show.
    EXPECT_TRUE(LoadusLines().empty()) << LoadusLines().front();
}
