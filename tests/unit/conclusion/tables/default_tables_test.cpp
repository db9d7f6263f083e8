// The default table set compiled by the build: the library loads it with the
// tables in force, statements, order lists, phrases and explanation lines as
// the source gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class DefaultTables : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, us(), std::filesystem::copy_options::recursive);
        ConclusionProcess().DataFolder = us().string();
    }
    std::filesystem::path us() const { return dir.path() / "us"; }
    ScopedWorkDir dir;
};

TEST_F(DefaultTables, LoadWithTheTablesInForce) {
    LoadDecisionTables();
    const LoadedDecisionTables& t = CA().tables;
    EXPECT_EQ(t.TablesInForce, 1);
    for (const std::string& line : BaseProcess().MainLog->lines()) EXPECT_EQ(line.find("ERROR loadus "), std::string::npos) << line;

    // Statements at their fixed numbers, with the texts and classes of the source.
    EXPECT_EQ(t.TableRowCounts[7], 127);
    EXPECT_EQ(t.Statements[41].Text, "Синусовый ритм");
    EXPECT_EQ(t.Statements[41].Severity, 1);
    EXPECT_EQ(t.Statements[24].Text, "блокада правой ножки пучка Гиса");
    EXPECT_EQ(t.Statements[24].Severity, 3);
    EXPECT_EQ(t.Statements[24].TwoDigitCode, 22);
    EXPECT_EQ(t.Statements[120].Text, "Пауза ритма ");
    EXPECT_EQ(t.Statements[78].Text, "") << "78 stays free";

    // The output order starts with the rhythm and ends with the advice.
    EXPECT_EQ(t.StatementTables.StatementOrder[1], 41);
    EXPECT_EQ(t.StatementTables.StatementOrder[37], 60);
    EXPECT_EQ(t.StatementTables.StatementOrder[38], 0);

    // Phrases and the explanation lines in their Windows-1251 round trip.
    EXPECT_EQ(t.PhraseRecords[1].Texts[1], "Полная");
    EXPECT_EQ(t.PhraseRecords[1].Texts[2], "Неполная");
    EXPECT_EQ(t.PhraseRecords[31].Texts[1], "(правильная форма)");
    EXPECT_EQ(t.ExplanationLines[2], "Индекс Соколова-Лайона >= 35 мм");

    // The order list begins with the composite rules and holds the statements.
    EXPECT_EQ(t.RuleList.Entries[1], -5);
    bool statement_41 = false;
    for (int i = 1, kind = 5; i <= 1500 && t.RuleList.Entries[i] != 0; ++i) {
        if (t.RuleList.Entries[i] < 0) kind = -t.RuleList.Entries[i];
        else if (kind == 7 && t.RuleList.Entries[i] == 41) statement_41 = true;
    }
    EXPECT_TRUE(statement_41);
}

}  // namespace
