// The series step over a list of synthetic recordings: the base ECG of each
// item, the comparison copies in the snapshots, channel 0 after a comparison
// with a base two items back, and the statistics carried past a refused item.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "service/full_param.h"
#include "service/process_context.h"
#include "service/processor.h"
#include "service/series_loop.h"
#include "service/series_step.h"
#include "support/channel_lines.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"
#include "support/table_writer.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

TByteArray Bytes(const std::string& s) { return TByteArray(s.begin(), s.end()); }

std::string Item(const std::string& date, int id, bool flat = false) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 72;
    o.noise_uv = 8.0;
    o.seed = 1;
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    if (flat)
        for (auto& lead : ecg.leads)
            for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<int16_t>(i % 3);  // no beats
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), date, id);
}

class SeriesStep : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        WriteMinimalTableSet(dir.path() / "us");
        ConclusionProcess().DataFolder = (dir.path() / "us").string() + "/";
    }
    // The items with their dates (days) and numbers, as a list request
    // gives them to the series loop.
    void List(const std::vector<std::pair<std::string, bool>>& items, const std::vector<double>& days) {
        auto& service = ServiceProcess();
        service.SeriesItemDates.clear();
        service.SeriesItemNumbers.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            proc.Items.push_back(Bytes(Item(items[i].first, static_cast<int>(i + 1), items[i].second)));
            service.SeriesItemDates.push_back(days[i]);
            service.SeriesItemNumbers.push_back(static_cast<int32_t>(i + 1));
        }
        proc.Snapshots.assign(items.size(), TDinamicParams{});
    }
    static long Total(const stat_rez& s) {
        long t = 0;
        for (int i = 1; i <= 127; ++i) t += s.stat_zakl[i];
        for (int r = 1; r <= 4; ++r)
            for (int k = 1; k <= 12; ++k) t += s.stat_pr2[r][k];
        for (int i = 1; i <= 4; ++i) t += s.stat_pr[i];
        return t;
    }
    ScopedWorkDir dir;
    TCGMProcessor proc;
};

}  // namespace

TEST_F(SeriesStep, BaseTwoBackPastARefusedItemWithStatisticsCarriedOver) {
    List({{"01.06.2024 09:00:00", false},
          {"02.06.2024 09:00:00", false},
          {"03.06.2024 09:00:00", true},
          {"20.07.2024 09:00:00", false}},
         {45444.375, 45445.375, 45446.375, 45493.375});
    // Item 0 comes restored with the statistics of the series before it, the
    // snapshot of an ECG that was evaluated (level 1).
    TDinamicParams restored;
    restored.dp_zu.Level = 1;
    restored.dp_oo.GroupLeadCount = 12;
    for (int s = 1; s <= 12; ++s) restored.dp_oo.LeadOrderList[s] = static_cast<int16_t>(s);
    restored.dp_stat_z.stat_zakl[5] = 3;
    restored.dp_stat_z.stat_lok[2][4] = 1;
    nlohmann::json item0 = nlohmann::json::parse(std::string(proc.Items[0].begin(), proc.Items[0].end()));
    item0["FullParam"] = nlohmann::json::parse(SnapshotToFullParam(restored).dump());
    proc.Items[0] = Bytes(item0.dump());
    fillDinamicParams(proc);

    EXPECT_EQ(proc.SeriesItemUsable, (std::vector<uint8_t>{1, 1, 0, 1}));
    EXPECT_EQ(proc.Snapshots[1].dp_base, 1);
    // Item 2 was refused: item 3 is compared with item 1, the nearest item
    // analysed before it, and among the analysed items 0, 1 and 3 its base
    // is item 0, two back, which has all its leads.
    EXPECT_EQ(proc.Snapshots[3].dp_base, 1);
    EXPECT_EQ(CA().carried.series.BaseEcgIndex, 0);
    EXPECT_EQ(proc.SeriesPreviousNumber, 1);
    // Channel 0 holds only the comparison with the base (the restored item
    // 0, whose snapshot holds no measurements: the axis line, no change).
    const std::vector<std::string> expected = {"8", "3", "            По сравнению с ЭКГ  N 1  от 1-6-24",
                                               "",  "0", "   Эл.о +58",
                                               "",  "1", " без динамики",
                                               "7", ""};
    EXPECT_EQ(ConclusionChannel0(), expected);
    // Channel 2 holds the recommendations of item 3 alone: no change against
    // item 1, the previous ECG it was compared with (never against the
    // refused item 2), nor against the base, grade 0.
    EXPECT_EQ(NonBlankLines(TAKTECG),
              (std::vector<std::string>{"3", "     По сравнению с предыдущей ЭКГ от 02.06.24 без динамики",
                                        "     По сравнению с базовой ЭКГ  от 01.06.24 без динамики", "9", "3",
                                        "Динамика ЭКГ не требует обращения к врачу-функционалисту"}));
    EXPECT_EQ(proc.Snapshots[3].dp_takt, 0);

    // The refused item holds no statistics; item 3 continues from item 1,
    // which continued from the restored item 0.  Items 1 and 3 are the same
    // recording, so each adds the same counts.
    EXPECT_EQ(proc.Snapshots[2].dp_stat_z, stat_rez{});
    const stat_rez& s0 = proc.Snapshots[0].dp_stat_z;
    const stat_rez& s1 = proc.Snapshots[1].dp_stat_z;
    const stat_rez& s3 = proc.Snapshots[3].dp_stat_z;
    EXPECT_EQ(s1.stat_zakl[5], 3);
    EXPECT_EQ(s3.stat_zakl[5], 3);
    EXPECT_EQ(s3.stat_lok[2][4], 1);
    EXPECT_EQ(Total(s3) - Total(s1), Total(s1) - Total(s0));
    // Two comparisons counted a grade: item 1 with item 0 the grade before
    // any composition (0), item 3 with item 1 the grade item 1's composition
    // left (0, written as 2).
    EXPECT_EQ(s3.stat_r_din[0], 1);
    EXPECT_EQ(s3.stat_r_din[2], 1);
    // The comparison copies: item 1 against its predecessor, nothing against
    // a separate base.
    EXPECT_EQ(proc.Snapshots[1].dp_rezdin_op, din_rez{});
    EXPECT_EQ(proc.Snapshots[3].dp_rezdin_op, CA().ecg.comparison.DynamicsResult);
}

TEST_F(SeriesStep, IndexOutsideTheSeriesOnlyClearsChannelTwo) {
    List({{"01.06.2024 09:00:00", false}}, {45444.375});
    CA().carried.SeriesEcgCount = 1;
    ConclWriteLn(TAKTECG, "9");
    ConclWriteLn(ONEECG, "kept");
    ProcessSeriesItem(1, proc);
    ProcessSeriesItem(-1, proc);
    EXPECT_TRUE(TConclLogger::GetInstance().Lines(TAKTECG).size() <= 1);
    EXPECT_EQ(ConclusionChannel0().front(), "kept");
    EXPECT_EQ(proc.Snapshots[0].dp_cikl[1], 0);
}

// Channel 2 holds the recommendations of the last item that reached the
// series step in this item's own processing only: a last item that is
// refused, or restored from its stored snapshot, shows none of the item
// before it.
TEST_F(SeriesStep, ChannelTwoHoldsNothingOfAnEarlierItem) {
    struct Case {
        const char* name;
        bool flat;
        bool restored;
    } cases[] = {{"refused last item", true, false},
                 {"restored last item", false, true},
                 {"analysed last item: its own recommendations", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        proc.Items.clear();
        List({{"01.06.2024 09:00:00", false}, {"02.06.2024 09:00:00", false}, {"03.06.2024 09:00:00", c.flat}},
             {45444.375, 45445.375, 45446.375});
        if (c.restored) {
            TDinamicParams restored;
            restored.dp_oo.GroupLeadCount = 12;
            nlohmann::json item2 = nlohmann::json::parse(std::string(proc.Items[2].begin(), proc.Items[2].end()));
            item2["FullParam"] = nlohmann::json::parse(SnapshotToFullParam(restored).dump());
            proc.Items[2] = Bytes(item2.dump());
        }
        fillDinamicParams(proc);
        ASSERT_EQ(proc.SeriesItemUsable[1], 1);
        EXPECT_EQ(NonBlankLines(TAKTECG).empty(), c.flat || c.restored);
    }
}

// Without an earlier item that was analysed, an item is compared with none:
// no base ECG, no recommendation and no line calling it unchanged.
TEST_F(SeriesStep, NoComparisonWhenEveryEarlierItemWasRefused) {
    List({{"01.06.2024 09:00:00", true}, {"02.06.2024 09:00:00", true}, {"03.06.2024 09:00:00", false}},
         {45444.375, 45445.375, 45446.375});
    fillDinamicParams(proc);
    EXPECT_EQ(proc.SeriesItemUsable, (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(proc.SeriesItemRefused, (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_EQ(CA().carried.DynamicsMode, 0);
    EXPECT_EQ(proc.PreviousPatient->EcgId, 0);
    const TDinamicParams& s = proc.Snapshots[2];
    EXPECT_EQ(s.dp_base, 0);
    EXPECT_EQ(s.dp_takt, 0);
    EXPECT_EQ(s.dp_zu_din, Zaklu{});
    EXPECT_EQ(s.dp_rez_din, din_rez{});
    EXPECT_EQ(NonBlankLines(TAKTECG), std::vector<std::string>{});
    for (const auto& line : ConclusionChannel0()) EXPECT_EQ(line.find("без динамики"), std::string::npos) << line;
    EXPECT_EQ(AnswerEarlierItem(proc), nullptr);
}

// A refused first item is left out of the series the base ECG is chosen
// from, so the base is chosen by its place among the analysed items; the
// snapshot names it by its place in the list.  Items 2 and 3 (list indexes
// 1 and 2) both have item 2 as their base, never the refused item 1.
TEST_F(SeriesStep, BaseNamedByItsListNumberPastARefusedFirstItem) {
    List({{"01.06.2024 09:00:00", true},
          {"02.06.2024 09:00:00", false},
          {"03.06.2024 09:00:00", false},
          {"04.06.2024 09:00:00", false}},
         {45444.375, 45445.375, 45446.375, 45447.375});
    fillDinamicParams(proc);
    ASSERT_EQ(proc.SeriesItemUsable, (std::vector<uint8_t>{0, 1, 1, 1}));
    EXPECT_EQ(proc.Snapshots[0].dp_base, 0);
    EXPECT_EQ(proc.Snapshots[1].dp_base, 0);
    EXPECT_EQ(proc.Snapshots[2].dp_base, 2);
    EXPECT_EQ(proc.Snapshots[3].dp_base, 2);
    EXPECT_EQ(CA().carried.series.BaseEcgIndex, 1);
}
