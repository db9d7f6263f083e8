// Lead layout and analysis parameters of one ECG.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"

using namespace ecg;

namespace {

// Copies the 1-based lead slots into a 0-based array, so slot 1 lands at index 0 and a whole order
// can be compared with one EXPECT_EQ.
std::array<int, 12> LeadOrder() {
    std::array<int, 12> order{};
    for (int slot = 1; slot <= 12; ++slot) order[static_cast<std::size_t>(slot - 1)] = WA().layout.LeadOrder[slot];
    return order;
}

// Element 0 of a name field holds its length and the characters start at element 1. Only that many
// characters are read, so whatever lies behind the name has no influence on the comparison.
std::string LeadName(int lead) {
    const ShortLeadName& f = WA().layout.LeadNames[lead];
    std::string s;
    for (int i = 1; i <= f[0]; ++i) s += static_cast<char>(f[i]);
    return s;
}

// Puts only the inputs in place; the caller still has to run SetupLeadLayout. The order is preset
// to 12 down to 1, which differs from the identity in every slot, so a test can tell an order that
// was written from one that was left alone.
void SetLayout(uint8_t mode, int16_t channels) {
    WA().layout.LeadLayoutMode = mode;
    WA().layout.ChannelsPerGroup = channels;
    for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = static_cast<int16_t>(13 - slot);
}

}  // namespace

// The first two fields are inputs, the rest is expected after the call. The channel count appears
// twice because a mode may replace it: mode 2 turns both 12 and 6 into 4. In every row groups
// times channels_after gives leads, for example 2 x 6 = 12 and 3 x 4 = 12.
struct LayoutCase {
    uint8_t mode;
    int16_t channels;
    std::array<int, 12> order;
    int16_t groups;
    uint8_t leads;
    int16_t channels_after;
};

class LeadLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// The lead codes in CurrentLeadSetup also influence the order, and this test does not set them.
// The row with mode 0 and three channels gets the identity only while that setup names no leads of
// its own.
TEST_P(LeadLayoutTable, SetsOrderGroupsAndCounts) {
    const LayoutCase& c = GetParam();
    SetLayout(c.mode, c.channels);
    SetupLeadLayout();
    EXPECT_EQ(LeadOrder(), c.order);
    EXPECT_EQ(WA().layout.GroupCount, c.groups);
    EXPECT_EQ(WA().layout.LeadCount, c.leads);
    EXPECT_EQ(WA().layout.LayoutLeadCount, c.leads);
    EXPECT_EQ(WA().layout.ChannelsPerGroup, c.channels_after);
}

constexpr std::array<int, 12> kIdentity{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Must stay equal to the order SetLayout writes, as it stands for a lead order that
// SetupLeadLayout did not touch.
constexpr std::array<int, 12> kAsLoaded{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

INSTANTIATE_TEST_SUITE_P(
    Modes, LeadLayoutTable,
    ::testing::Values(
        // Six channels by channel count: two groups of six, all twelve leads.
        LayoutCase{0, 6, {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12}, 2, 12, 6},
        LayoutCase{0, 12, kIdentity, 1, 12, 12},
        LayoutCase{0, 3, kIdentity, 1, 3, 3},
        // Six channels as one group in channel order.
        LayoutCase{1, 6, kIdentity, 1, 6, 6},
        LayoutCase{1, 1, kIdentity, 1, 1, 1},
        // Three groups of four whatever the channel count said.
        LayoutCase{2, 12, {1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12}, 3, 12, 4},
        LayoutCase{2, 6, {1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12}, 3, 12, 4},
        // Any other mode keeps the order as loaded.
        LayoutCase{5, 8, kAsLoaded, 1, 8, 8}));

// The channels of one group of fewer than twelve leads are analysed as the
// leads their codes name, in the order of their leads, the slots after them
// holding the leads not recorded; codes 1..n, a code repeated or outside
// 1..12, twelve channels, or a slot filled after the group (a recording in
// groups) keep the identity order.
TEST(LeadLayout, OneGroupOfFewerLeadsTakesTheLeadsItsChannelsName) {
    // An empty own list means the codes are not usable as a lead selection, and the identity is
    // expected. A filled list is sorted by lead: codes 11, 2, 7 give 2, 7, 11 in slots 1 to 3,
    // then the unused leads 1, 3, 4 and so on in rising order. Codes 3, 1, 2 are accepted too, but
    // sorting them ends in the identity anyway.
    struct Case {
        const char* name;
        std::vector<int16_t> codes;  // lead codes of slots 1.. (the rest 0)
        int16_t channels;
        std::vector<int16_t> own;    // OwnChannelLeads
        std::array<int, 12> order;   // LeadOrder after the one-group layout
    } cases[] = {
        {"II, V1, V5", {2, 7, 11}, 3, {2, 7, 11}, {2, 7, 11, 1, 3, 4, 5, 6, 8, 9, 10, 12}},
        {"V5, II, V1 as stored", {11, 2, 7}, 3, {2, 7, 11}, {2, 7, 11, 1, 3, 4, 5, 6, 8, 9, 10, 12}},
        {"ten, I and II left out", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 10, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}},
        {"III, I, II", {3, 1, 2}, 3, {1, 2, 3}, kIdentity},
        {"a lead twice", {2, 2, 7}, 3, {}, kIdentity},
        {"a code of 0", {2, 0, 7}, 3, {}, kIdentity},
        {"a slot after the group filled", {1, 2, 3, 7, 8, 9}, 3, {}, kIdentity},
        {"twelve", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 12, {}, kIdentity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new setup for each case keeps codes of a longer earlier case from remaining in the
        // later slots, where a filled slot after the group would change the result. The list is
        // 1-based, hence k + 1.
        Otved setup;
        for (std::size_t k = 0; k < c.codes.size(); ++k) setup.LeadOrderList[static_cast<int>(k) + 1] = c.codes[k];
        EXPECT_EQ(OwnChannelLeads(setup, c.channels), c.own);
        WA().prep.CurrentLeadSetup = setup;
        SetLayout(kLayoutByChannelCount, c.channels);
        SetupLeadLayout();
        EXPECT_EQ(LeadOrder(), c.order);
        EXPECT_EQ(WA().layout.LeadCount, c.channels);
        // Calling SetLayout again restores the descending order, so the second check cannot pass
        // on what the first layout mode left behind. Both modes have to reach the same order.
        SetLayout(kLayoutOneGroup, c.channels);
        SetupLeadLayout();
        EXPECT_EQ(LeadOrder(), c.order);
    }
    // The work area is shared between tests; codes left here would change the order that other
    // layout tests expect.
    WA().prep.CurrentLeadSetup = Otved{};
}

TEST(LeadLayout, LeadNamesAreShortCapitalFields) {
    SetLayout(1, 12);
    SetupLeadLayout();
    const std::array<std::string, 12> expected{"I", "II", "III", "AVR", "AVL", "AVF",
                                               "V1", "V2", "V3", "V4", "V5", "V6"};
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(LeadName(lead), expected[static_cast<std::size_t>(lead - 1)]);
    EXPECT_EQ(WA().layout.LeadNames[4][0], 3);  // length byte
}

// ---------------------------------------------------------------------------

struct QuorumRow {
    // The quorums stand in the order LeadQuorum1 to LeadQuorum8, matching the array the test
    // collects. The two float values are compared exactly, not within a tolerance.
    int16_t channels;
    std::array<int16_t, 8> quorums;
    float real, share;
};

class LeadQuorumTable : public ::testing::TestWithParam<QuorumRow> {};

TEST_P(LeadQuorumTable, ThresholdsFollowChannelsPerGroup) {
    const QuorumRow& r = GetParam();
    WA().layout.ChannelsPerGroup = r.channels;
    // Lead count and sample count stay fixed so that the channel count alone selects the row.
    WA().layout.LeadCount = 12;
    WA().time.SampleCount = 2500;
    SetupAnalysisParameters();
    const AnalysisParameters& p = WA().params;
    const std::array<int16_t, 8> got{p.LeadQuorum1, p.LeadQuorum2, p.LeadQuorum3, p.LeadQuorum4,
                                     p.LeadQuorum5, p.LeadQuorum6, p.LeadQuorum7, p.LeadQuorum8};
    EXPECT_EQ(got, r.quorums);
    EXPECT_EQ(p.LeadQuorumReal, r.real);
    EXPECT_EQ(p.LeadShareFactor, r.share);
}

// The thresholds are not a fixed share of the channels. LeadQuorum8, for instance, asks for all
// channels up to three, then for one less: 3 of 4, 5 of 6, 7 of 8, 11 of 12.
INSTANTIATE_TEST_SUITE_P(Channels, LeadQuorumTable,
                         ::testing::Values(QuorumRow{1, {0, 0, 0, 1, 1, 1, 1, 1}, 0.7f, 0.1f},
                                           QuorumRow{2, {0, 0, 0, 1, 1, 1, 2, 2}, 1.5f, 0.2f},
                                           QuorumRow{3, {1, 0, 1, 1, 1, 2, 2, 3}, 2.0f, 0.3f},
                                           QuorumRow{4, {1, 0, 1, 1, 2, 2, 3, 3}, 3.0f, 0.5f},
                                           QuorumRow{6, {2, 1, 2, 2, 3, 3, 4, 5}, 5.0f, 1.0f},
                                           QuorumRow{8, {2, 1, 2, 2, 3, 4, 6, 7}, 7.0f, 1.0f},
                                           QuorumRow{12, {3, 1, 2, 3, 4, 6, 10, 11}, 11.0f, 1.0f}));

// The first call with six channels and six leads supplies known values; the second, with 13 and 0,
// must leave them standing. The expected 5 is LeadQuorum8 for six channels, and 10 is the first
// atrial limit for six leads.
TEST(AnalysisParameters, ChannelCountOutsideTheTablesKeepsThePreviousThresholds) {
    WA().layout.ChannelsPerGroup = 6;
    WA().layout.LeadCount = 6;
    WA().time.SampleCount = 2500;
    SetupAnalysisParameters();
    WA().layout.ChannelsPerGroup = 13;
    WA().layout.LeadCount = 0;
    SetupAnalysisParameters();
    EXPECT_EQ(WA().params.LeadQuorum8, 5);
    EXPECT_EQ(WA().params.AtrialSumLimit1, 10);
}

struct AtrialRow {
    int16_t channels;
    uint8_t leads;
    int16_t l1, l2, l3;
};

class AtrialLimitTable : public ::testing::TestWithParam<AtrialRow> {};

// Twelve leads give 20, 25, 35 with four or six channels per group, but eight channels give 13,
// 17, 23 whether the lead count is 12 or 8. A change to the lead count alone therefore does not
// always move the limits.
TEST_P(AtrialLimitTable, LimitsFollowLeadCountExceptWithEightChannels) {
    const AtrialRow& r = GetParam();
    WA().layout.ChannelsPerGroup = r.channels;
    WA().layout.LeadCount = r.leads;
    WA().time.SampleCount = 2500;
    SetupAnalysisParameters();
    EXPECT_EQ(WA().params.AtrialSumLimit1, r.l1);
    EXPECT_EQ(WA().params.AtrialSumLimit2, r.l2);
    EXPECT_EQ(WA().params.AtrialSumLimit3, r.l3);
}

INSTANTIATE_TEST_SUITE_P(Leads, AtrialLimitTable,
                         ::testing::Values(AtrialRow{1, 1, 4, 5, 6}, AtrialRow{6, 12, 20, 25, 35},
                                           AtrialRow{4, 12, 20, 25, 35}, AtrialRow{6, 6, 10, 13, 18},
                                           AtrialRow{8, 12, 13, 17, 23}, AtrialRow{8, 8, 13, 17, 23}));

// The expected values follow from the capped length: start is the larger of it and 2500, end is
// start + 200, and the factor is the capped length divided by 2500. So 17500 samples become 15000
// with factor 6, while 1500 samples give 0.6 but still place the averaged cycle at 2500.
struct LengthRow {
    int32_t samples;
    int32_t capped, start, end;
    float factor;
};

class RecordLengthTable : public ::testing::TestWithParam<LengthRow> {};

TEST_P(RecordLengthTable, CapAndAveragedCyclePlace) {
    const LengthRow& r = GetParam();
    WA().layout.ChannelsPerGroup = 12;
    WA().layout.LeadCount = 12;
    WA().time.SampleCount = r.samples;
    SetupAnalysisParameters();
    EXPECT_EQ(WA().time.SampleCount, r.capped);
    EXPECT_EQ(WA().time.AveragedCycleStart, r.start);
    EXPECT_EQ(WA().time.AveragedCycleEnd, r.end);
    EXPECT_FLOAT_EQ(WA().time.RecordLengthFactor, r.factor);
}

INSTANTIATE_TEST_SUITE_P(Samples, RecordLengthTable,
                         ::testing::Values(LengthRow{17500, 15000, 15000, 15200, 6.0f},  // 70 s cut to 60 s
                                           LengthRow{15000, 15000, 15000, 15200, 6.0f},
                                           LengthRow{2501, 2501, 2501, 2701, 1.0004f},
                                           LengthRow{2500, 2500, 2500, 2700, 1.0f},
                                           LengthRow{1500, 1500, 2500, 2700, 0.6f},  // 6 s kept
                                           LengthRow{0, 0, 2500, 2700, 0.0f}));

// The rows sit on the limits: day count 91 is cleared while 90 stays, and a negative day count is
// kept as it is. Constitution 3 and -1 both become 0, while 2 stays.
TEST(AnalysisParameters, ResetsRunSwitchesAndSanitisesThePatientRecord) {
    struct Row {
        int16_t day, constitution, day_after, constitution_after;
    };
    for (const Row r : {Row{91, 3, 0, 0}, Row{90, 2, 90, 2}, Row{-5, -1, -5, 0}, Row{0, 0, 0, 0}}) {
        WorkArea& wa = WA();
        wa.patient.CorePatientRecord.Set16(Ishod::kDayCount, r.day);
        wa.patient.CorePatientRecord.Set16(Ishod::kConstitution, r.constitution);
        // The switches get non-zero values first, since a reset to 0 would not show otherwise.
        // TableTraceLevel is the one expected to come out as 1.
        wa.run.AbortFlag = 1;
        wa.params.TraceBeats = 3;
        wa.params.TableLoadError = 7;
        wa.params.SaveFindingSnapshots = 1;
        SetupAnalysisParameters();
        EXPECT_EQ(wa.patient.CorePatientRecord.Get16(Ishod::kDayCount), r.day_after);
        EXPECT_EQ(wa.patient.CorePatientRecord.Get16(Ishod::kConstitution), r.constitution_after);
        EXPECT_EQ(wa.run.AbortFlag, 0);
        EXPECT_EQ(wa.params.TraceBeats, 0);
        EXPECT_EQ(wa.params.TableLoadError, 0);
        EXPECT_EQ(wa.params.TableTraceLevel, 1);
        EXPECT_EQ(wa.params.SaveFindingSnapshots, 0);
    }
}

// One matching code in any of the four places is enough: 6, 7 and 12 set the flag in the rows
// here. The last row fills all four places with other codes, among them the direct neighbours 5, 8
// and 13, and must give 0.
TEST(AnalysisParameters, DiagnosisGroupFlagFromOwnOrCarriedCodes) {
    struct Row {
        int16_t d1, d2, carried1, carried2;
        uint8_t flag;
    };
    for (const Row r : {Row{0, 0, 0, 0, 0}, Row{6, 0, 0, 0, 1}, Row{0, 7, 0, 0, 1}, Row{0, 0, 12, 0, 1},
                        Row{0, 0, 0, 6, 1}, Row{21, 5, 8, 13, 0}}) {
        WorkArea& wa = WA();
        wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode1, r.d1);
        wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode2, r.d2);
        wa.patient.CarriedDiagnosisCode1 = r.carried1;
        wa.patient.CarriedDiagnosisCode2 = r.carried2;
        SetupAnalysisParameters();
        EXPECT_EQ(wa.params.DiagnosisGroupFlag, r.flag);
    }
    // Clears the codes from the shared work area so that they do not carry over into later tests.
    WA().patient = PatientInputs{};
}

// The 7 and 8 are markers: without a pacemaker the call must leave the windows alone rather than
// reset them. The second call then has to overwrite both with the persistent pacing settings.
TEST(AnalysisParameters, PacingWindowsComeFromThePacingSettingsOnlyWithAPacemaker) {
    WorkArea& wa = WA();
    wa.params.SpikeWindow1 = 7;
    wa.params.SpikeWindow2 = 8;
    wa.run.PacemakerMode = 0;
    SetupAnalysisParameters();
    EXPECT_EQ(wa.params.SpikeWindow1, 7);
    wa.run.PacemakerMode = 1;
    SetupAnalysisParameters();
    EXPECT_EQ(wa.params.SpikeWindow1, wa.persistent_detection.PacingSetting1);
    EXPECT_EQ(wa.params.SpikeWindow2, wa.persistent_detection.PacingSetting2);
    // The mode lives in the shared work area, so it is switched off again for the tests that
    // follow.
    wa.run.PacemakerMode = 0;
}
