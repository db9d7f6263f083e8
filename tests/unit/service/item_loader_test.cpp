#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/process_context.h"
#include "records/base64.h"
#include "service/json_fields.h"
#include "service/process_context.h"
#include "service/processor.h"
#include "support/edf_builder.h"
#include "support/temp_dir.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

std::vector<uint8_t> Edf(int channels, const std::string& recording = "G") {
    EdfFile f = TwelveLeadEdf(250, 10);
    f.signals.resize(static_cast<std::size_t>(channels));
    f.recording = recording;
    return BuildEdf(f);
}

TByteArray Item(const std::vector<uint8_t>& edf, const std::function<void(nlohmann::json&)>& edit = nullptr) {
    nlohmann::json item = {{"InputDateTime", "07.06.2024 10:15:00"},
                           {"Description", "d"},
                           {"PrintFrom", "1"},
                           {"Type", "3"},
                           {"Data", TEncDecHelper::EncodeBytes(edf)}};
    if (edit) edit(item);
    const std::string s = item.dump();
    return TByteArray(s.begin(), s.end());
}

class ItemLoader : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
    }
    ScopedWorkDir dir;
    TCGMProcessor proc;
};

}  // namespace

TEST_F(ItemLoader, PacemakerSwitchTakesExactlyTheText1) {
    struct Case { const char* name; nlohmann::json ivr; bool present; const char* text; bool paced; } cases[] = {
        {"absent", nullptr, false, "0", false}, {"\"1\"", "1", true, "1", true},   {"\"0\"", "0", true, "0", false},
        {"\"2\"", "2", true, "2", false},       {"\"true\"", "true", true, "true", false}, {"number 1", 1, true, "1", true},
    };
    for (const auto& c : cases) {
        WA().run.PacemakerMode = 1;
        LoadECGDataORVEX(proc, Item(Edf(12), [&](nlohmann::json& j) { if (c.present) j["ivr"] = c.ivr; }),
                         *proc.CurrentPatient);
        EXPECT_EQ(proc.IvrText, c.text) << c.name;
        EXPECT_EQ(WA().run.PacemakerMode, c.paced ? 1 : 0) << c.name;
        EXPECT_EQ(proc.CurrentPatient->AnalysisPatientRecord.DiagnosisCode1(), c.paced ? 21 : 0) << c.name;
    }
}

TEST_F(ItemLoader, LeadGroupsAndLayoutModes) {
    struct Case {
        const char* name;
        int channels;
        const char* recording;
        int is_group;  // -1: member absent
        int group_mode, channel_mode, layout_mode, leads_per_group;
    } cases[] = {
        {"12 channels, one group", 12, "G", -1, 1, 8, 0, 12},
        {"IsGroup 1 on 12 channels", 12, "G", 1, 2, 8, 0, 6},
        {"IsGroup 2 behaves like 0", 12, "G", 2, 1, 8, 0, 12},
        {"three groups", 12, "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)", -1, 3, 8, 2, 4},
        {"three groups, IsGroup 1", 12, "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)", 1, 2, 8, 0, 6},
        {"6 channels", 6, "G", -1, 1, 6, 1, 6},
        {"3 channels", 3, "G", -1, 1, 3, 5, 3},
        {"1 channel", 1, "G", -1, 1, 1, 5, 1},
        // Leads left out: one group by channel count, never the mode before.
        {"11 channels", 11, "G", -1, 1, 11, 0, 11},
        {"5 channels", 5, "G", -1, 1, 5, 0, 5},
    };
    for (const auto& c : cases) {
        WA().layout.LeadLayoutMode = 9;
        LoadECGDataORVEX(proc, Item(Edf(c.channels, c.recording), [&](nlohmann::json& j) {
                             if (c.is_group >= 0) j["IsGroup"] = c.is_group;
                         }), *proc.CurrentPatient);
        EXPECT_EQ(proc.GroupMode, c.group_mode) << c.name;
        EXPECT_EQ(proc.ChannelMode, c.channel_mode) << c.name;
        EXPECT_EQ(WA().layout.LeadLayoutMode, c.layout_mode) << c.name;
        EXPECT_EQ(proc.CurrentPatient->LeadLayout.GroupLeadCount, c.leads_per_group) << c.name;
        // A slot beyond the recording's channels holds no lead, whatever the
        // recording loaded before left in the patient object.
        for (int slot = 1; slot <= 12; ++slot) {
            const int16_t lead = slot <= c.channels ? proc.CurrentPatient->ChannelLeadCodes[slot] : int16_t{0};
            EXPECT_EQ(WA().layout.LeadOrder[slot], lead) << c.name << " slot " << slot;
            EXPECT_EQ(proc.CurrentPatient->LeadLayout.LeadOrderList[slot], lead) << c.name << " slot " << slot;
        }
    }
    LoadECGDataORVEX(proc, Item(Edf(12, "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)")), *proc.CurrentPatient);
    EXPECT_EQ(WA().layout.GroupCount, 3);
    EXPECT_EQ(WA().layout.ChannelsPerGroup, 4);
    EXPECT_EQ(proc.CurrentPatient->LeadLayout.LayoutMode, 8);
}

TEST_F(ItemLoader, DescriptiveMembersIdAndVerification) {
    LoadECGDataORVEX(proc, Item(Edf(12), [](nlohmann::json& j) {
                         j["TypeOrigin"] = "7";
                         j["Id"] = 0;
                         j["Poverka"] = true;
                         j["debug"] = false;
                     }), *proc.CurrentPatient);
    EXPECT_EQ(proc.EcgTypeText, "7");
    EXPECT_EQ(proc.CurrentPatient->EcgId, 0);
    EXPECT_EQ(WA().run.VerificationMode, 1);
    EXPECT_FALSE(proc.DebugLog);
    LoadECGDataORVEX(proc, Item(Edf(12), [](nlohmann::json& j) { j["TypeOrigin"] = ""; }), *proc.CurrentPatient);
    EXPECT_EQ(proc.EcgTypeText, "3");
    EXPECT_EQ(proc.CurrentPatient->EcgId, 1);
    EXPECT_EQ(WA().run.VerificationMode, 0);
    EXPECT_THROW(LoadECGDataORVEX(proc, Item(Edf(12), [](nlohmann::json& j) { j["Id"] = -1; }), *proc.CurrentPatient),
                 JsonMemberError);
    for (const char* required : {"InputDateTime", "Description", "PrintFrom", "Type", "Data"}) {
        try {
            LoadECGDataORVEX(proc, Item(Edf(12), [&](nlohmann::json& j) { j.erase(required); }), *proc.CurrentPatient);
            FAIL() << required;
        } catch (const JsonMemberError& e) {
            EXPECT_NE(std::string(e.what()).find(required), std::string::npos) << e.what();
        }
    }
}

TEST_F(ItemLoader, EarlierItemReadsOnlyItsMembersButSetsTheSameLayout) {
    LoadPreviousECGData(proc, Item(Edf(12), [](nlohmann::json& j) {
                            j.erase("Description");
                            j["IsGroup"] = 1;
                            j["ivr"] = "1";
                        }), *proc.PreviousPatient);
    EXPECT_EQ(proc.GroupMode, 2);
    EXPECT_EQ(proc.PreviousPatient->LeadLayout.GroupLeadCount, 6);
    EXPECT_EQ(proc.PreviousPatient->LeadGroupCount, 1);  // as the recording gave it
    EXPECT_EQ(WA().run.PacemakerMode, 1);
    EXPECT_EQ(proc.CurrentPatient->LeadLayout.LayoutMode, 1);
}

TEST(ItemDates, FixedFormatsAndTheSeriesDateText) {
    TCGMProcessor proc;
    const std::string item = R"({"InputDateTime":"07.06.2024 10:15:00"})";
    const TDateTime t = ReadInputDateTime(proc, TByteArray(item.begin(), item.end()));
    EXPECT_DOUBLE_EQ(t, EncodeDate(2024, 6, 7) + EncodeTime(10, 15, 0, 0));
    ServiceProcess().SeriesItemDates = {t};
    EXPECT_EQ(FormatItemDate(0), "07.06.24");
    EXPECT_THROW(FormatItemDate(1), RangeError);
}
