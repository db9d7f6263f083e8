#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "records/patient_info.h"
#include "records/tpar.h"
#include "service/full_param.h"
#include "service/process_context.h"
#include "service/processor.h"
#include "service/series_loop.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

TByteArray Bytes(const std::string& s) { return TByteArray(s.begin(), s.end()); }

std::string SyntheticItem(double rate, uint32_t seed, const std::string& date, int id) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = rate;
    o.noise_uv = 8.0;
    o.seed = seed;
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))), date, id);
}

// The same recording with its EDF changed by `change` before it is written.
std::string ChangedItem(const std::function<void(EdfFile&)>& change, const std::string& date, int id) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 72;
    o.noise_uv = 8.0;
    o.seed = 1;
    EdfFile edf = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    change(edf);
    return ItemDocument(BuildEdf(edf), date, id);
}

// A recording whose samples cannot be scaled: an empty digital range
// (minimum equal to maximum).
void Unscalable(EdfFile& edf) {
    for (EdfSignal& signal : edf.signals) signal.digital_min = signal.digital_max;
}
// Lead I alone.
void OneLead(EdfFile& edf) { edf.signals.resize(1); }

class SeriesLoop : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
    }
    ScopedWorkDir dir;
};

}  // namespace

TEST_F(SeriesLoop, ItemWithFullParamIsRestoredNotAnalysed) {
    TDinamicParams sent;
    sent.dp_tpr.Values[0][1] = 0.092f;
    sent.dp_tpr.Values[3][46] = -12.345678f;
    sent.dp_zu.Level = 3;
    sent.dp_zu.Codes[1] = 17;
    sent.dp_cikl[1] = 11;
    sent.dp_oo.GroupLeadCount = 12;
    sent.dp_consulting = 4;
    sent.dp_base = 1;
    sent.dp_x6[1][5] = 1234;
    nlohmann::json item0 = nlohmann::json::parse(SyntheticItem(70, 1, "01.06.2024 09:00:00", 1));
    item0["FullParam"] = nlohmann::json::parse(SnapshotToFullParam(sent).dump());

    TCGMProcessor proc;
    proc.Items = {Bytes(item0.dump()), Bytes(SyntheticItem(80, 2, "07.06.2024 10:15:00", 2))};
    proc.Snapshots.assign(2, TDinamicParams{});
    ServiceProcess().SeriesItemDates = {45444.375, 45450.427083};
    ServiceProcess().SeriesItemNumbers = {1, 2};
    fillDinamicParams(proc);

    const TDinamicParams& got = proc.Snapshots[0];
    EXPECT_EQ(got.dp_tpr, sent.dp_tpr);
    EXPECT_EQ(got.dp_zu, sent.dp_zu);
    EXPECT_EQ(got.dp_cikl, sent.dp_cikl);
    EXPECT_EQ(got.dp_oo, sent.dp_oo);
    EXPECT_EQ(got.dp_x6, sent.dp_x6);
    EXPECT_EQ(got.dp_consulting, 4);
    EXPECT_EQ(got.dp_base, 1);
    EXPECT_EQ(CA().carried.SeriesEcgCount, 2);
    // Item 1 was analysed: its layout went into its snapshot.
    EXPECT_EQ(proc.Snapshots[1].dp_oo.GroupLeadCount, 12);
    const auto& lines = BaseProcess().MainLog->lines();
    // Item 0 is never analysed: item 1 is, with item 0 as its earlier ECG,
    // once by the loop and once more by its series step.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.ends_with(" start processing"); }),
              2);
    EXPECT_EQ(proc.SeriesItemUsable, (std::vector<uint8_t>{1, 1}));
    for (const auto& l : lines) EXPECT_EQ(l.find("ERROR fillDinamicParams"), std::string::npos) << l;
}

// An item that cannot be loaded is logged with its reason and taken as
// refused; the loop itself returns normally.
TEST_F(SeriesLoop, AFailingItemIsLoggedAndTakenAsRefused) {
    TCGMProcessor proc;
    proc.Items = {Bytes(R"({"InputDateTime":"01.06.2024 09:00:00","Description":"d","PrintFrom":"1","Type":"3"})")};
    proc.Snapshots.assign(1, TDinamicParams{});
    EXPECT_NO_THROW(fillDinamicParams(proc));
    bool logged = false;
    for (const auto& l : BaseProcess().MainLog->lines()) logged |= l.find("ERROR fillDinamicParams JSON member \"Data\" not found") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(proc.SeriesItemRefused, std::vector<uint8_t>{1});
    EXPECT_EQ(AnswerEarlierItem(proc), nullptr);
}

// An item that cannot be loaded is taken as refused: the series goes on past
// it, and the items after it are compared with the item before it.
TEST_F(SeriesLoop, UnloadableItemIsTakenAsRefused) {
    TCGMProcessor proc;
    proc.Items = {Bytes(SyntheticItem(70, 1, "01.06.2024 09:00:00", 1)),
                  Bytes(ChangedItem(Unscalable, "02.06.2024 09:00:00", 2)),
                  Bytes(SyntheticItem(80, 2, "03.06.2024 09:00:00", 3))};
    proc.Snapshots.assign(3, TDinamicParams{});
    ServiceProcess().SeriesItemDates = {45444.375, 45445.375, 45446.375};
    ServiceProcess().SeriesItemNumbers = {1, 2, 3};
    fillDinamicParams(proc);

    EXPECT_EQ(proc.SeriesItemUsable, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(proc.SeriesItemRefused, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(proc.Snapshots[2].dp_base, 1);  // item 0
    EXPECT_EQ(proc.PreviousPatient->EcgId, 1);
    EXPECT_EQ(AnswerEarlierItem(proc), &proc.Items[0]);
    int refused_lines = 0;
    for (const auto& l : BaseProcess().MainLog->lines())
        if (l.find("ERROR fillDinamicParams ") != std::string::npos) {
            EXPECT_NE(l.find("(item 2 is taken as refused)"), std::string::npos) << l;
            ++refused_lines;
        }
    EXPECT_EQ(refused_lines, 1);
}

// The layout of an item holds its own leads only: a one-lead item after a
// twelve-lead one keeps no lead number of the earlier recording, as when it
// is loaded alone.
TEST_F(SeriesLoop, LayoutHoldsOnlyTheItemsOwnLeads) {
    const std::string one_lead = ChangedItem(OneLead, "02.06.2024 09:00:00", 2);
    TCGMProcessor alone;
    LoadECGDataORVEX(alone, Bytes(one_lead), *alone.CurrentPatient);

    TCGMProcessor proc;
    proc.Items = {Bytes(SyntheticItem(70, 1, "01.06.2024 09:00:00", 1)), Bytes(one_lead)};
    proc.Snapshots.assign(2, TDinamicParams{});
    ServiceProcess().SeriesItemDates = {45444.375, 45445.375};
    ServiceProcess().SeriesItemNumbers = {1, 2};
    fillDinamicParams(proc);

    const Otved& layout = proc.Snapshots[1].dp_oo;
    EXPECT_EQ(layout.GroupLeadCount, 1);
    EXPECT_EQ(layout.LeadOrderList[1], 1);
    for (int slot = 2; slot <= 12; ++slot) EXPECT_EQ(layout.LeadOrderList[slot], 0) << slot;
    EXPECT_EQ(layout, alone.CurrentPatient->LeadLayout);
    EXPECT_EQ(proc.Snapshots[0].dp_oo.LeadOrderList[12], 12);
}

// An item sent back with a stored snapshot: one of level 0 records a
// refusal and counts as refused, unless its measurements carry the
// pacemaker diagnosis: a paced ECG is left unevaluated at level 0 too, and
// counts as a paced item, which a paced item after it is compared with.
TEST_F(SeriesLoop, RestoredSnapshotOfLevelZeroIsRefusedUnlessPaced) {
    struct Case {
        const char* name;
        bool paced;
        uint8_t level;
        std::vector<uint8_t> usable, refused, paced_items;
        bool compared;
    } cases[] = {
        {"refusal", false, 0, {0, 1}, {1, 0}, {0, 1}, false},
        {"paced", true, 0, {1, 1}, {0, 0}, {1, 1}, true},
        {"concluded", false, 3, {1, 1}, {0, 0}, {0, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        TDinamicParams sent;
        sent.dp_zu.Level = c.level;
        sent.dp_oo.GroupLeadCount = 12;
        if (c.paced) sent.dp_tpr.EcgCodes[tpar::ecg_code::kDiagnosis1] = Ishod::kPacemakerDiagnosis;
        nlohmann::json item0 = nlohmann::json::parse(SyntheticItem(70, 1, "01.06.2024 09:00:00", 1));
        item0["FullParam"] = nlohmann::json::parse(SnapshotToFullParam(sent).dump());
        nlohmann::json item1 = nlohmann::json::parse(SyntheticItem(80, 2, "07.06.2024 10:15:00", 2));
        item1["ivr"] = "1";

        TCGMProcessor proc;
        proc.Items = {Bytes(item0.dump()), Bytes(item1.dump())};
        proc.Snapshots.assign(2, TDinamicParams{});
        ServiceProcess().SeriesItemDates = {45444.375, 45450.427083};
        ServiceProcess().SeriesItemNumbers = {1, 2};
        fillDinamicParams(proc);

        EXPECT_EQ(proc.SeriesItemUsable, c.usable);
        EXPECT_EQ(proc.SeriesItemRefused, c.refused);
        EXPECT_EQ(proc.SeriesItemPaced, c.paced_items);
        EXPECT_EQ(AnswerEarlierItem(proc), c.compared ? &proc.Items[0] : nullptr);
    }
}
