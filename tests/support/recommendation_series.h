// A series of snapshots and decision tables for the recommendations of a
// series item, built the way the series step leaves them: the snapshots of
// the items before the current one, the two comparison records, the base
// item, the lead coverage, and tables written by the test table writer and
// loaded as the library loads them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/datetime.h"
#include "conclusion/dynamics/dynamics.h"
#include "records/series_snapshot.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace ecg::test {

// Its members are public so that the set-up of a table of cases can reach
// them from the case's own function.
class RecommendationSeries : public ProcessStateTest {
public:
    void SetUp() override;

    // Statement s with its text, to which further fields may be added.
    nlohmann::json& Statement(int s, const std::string& text);
    // Entry e of the statement lists of "usp.dta".
    void List(int e, const std::vector<int>& statements);
    // Change row k on statement s.
    void ChangeRow(int k, int s);
    // Overload row k with its text and its statements.
    void OverloadRow(int k, const std::string& text, const std::vector<int>& statements);
    // Writes and loads the tables described so far.
    void LoadTables();

    // Items 0..count-1, the last one the current item n; item k recorded
    // `days[k]` days after 1 March 2024 (one day apart when not given).  The
    // base is the previous item, both cover the leads, both comparisons have
    // class 0, the conclusion level is 1.
    void Series(int count, const std::vector<int>& days = {});
    TDinamicParams& Snap(int k);
    static din_rez& A();  // the comparison with the base item
    static din_rez& B();  // the comparison with the previous item
    static void Base(int k);
    // Composes the recommendations of the current item; the non-blank lines
    // of channel 2.
    std::vector<std::string> Compose();
    int n = 0;

    std::vector<TDinamicParams> snaps;
    std::vector<TDateTime> dates;
    std::vector<uint8_t> usable;

private:
    ScopedWorkDir dir_;
    nlohmann::json statements_;
    nlohmann::json usp_;
    nlohmann::json ud92_;
    nlohmann::json ud91_;
};

}  // namespace ecg::test
