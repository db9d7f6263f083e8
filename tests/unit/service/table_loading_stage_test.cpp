// The standards initialisation around the table loading: a loading that
// stops writes one "ERROR loadus " line and the initialisation goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "support/process_state.h"
#include "support/table_writer.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::json;

namespace {

class StandardsInitialisation : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        ConclusionProcess().DataFolder = (dir.path() / "us").string();
    }
    static int LoadusLines() {
        int n = 0;
        for (const std::string& line : BaseProcess().MainLog->lines())
            n += line.find("ERROR loadus ") != std::string::npos;
        return n;
    }
    ScopedWorkDir dir;
};

TEST_F(StandardsInitialisation, OversizedTableIsLoggedOnceAndTheTablesAreNotInForce) {
    json rows = json::array();
    for (int i = 0; i < 231; ++i) rows.push_back(json::object());
    WriteMinimalTableSet(dir.path() / "us", {{"us1.dta", rows}});
    TCGMProcessor proc;
    EXPECT_NO_THROW(InitStandardECGORVEX(proc));
    EXPECT_EQ(LoadusLines(), 1);
    EXPECT_NE(BaseProcess().MainLog->lines().front().find("us1.dta"), std::string::npos)
        << BaseProcess().MainLog->lines().front();
    EXPECT_EQ(CA().tables.TablesInForce, 0);

    // The same folder with 230 rows: in force, nothing logged.
    rows.erase(rows.size() - 1);
    WriteMinimalTableSet(dir.path() / "us", {{"us1.dta", rows}});
    BaseProcess().MainLog->ClearLines();
    EXPECT_NO_THROW(InitStandardECGORVEX(proc));
    EXPECT_EQ(LoadusLines(), 0);
    EXPECT_EQ(CA().tables.TablesInForce, 1);
}

}  // namespace
