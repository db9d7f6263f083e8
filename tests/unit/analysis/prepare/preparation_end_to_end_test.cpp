// From an EDF payload to the beat pass: synthetic recordings at 250, 500 and
// 1000 samples per second, with and without pacing spikes, are imported into
// a patient object through the item loader, prepared, and detected again by
// the beat pass with one cycle per generated beat.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/prepare/signal_preparation.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "records/base64.h"
#include "service/processor.h"
#include "support/synthetic_edf.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct Case {
    const char* name;
    int rate;
    bool paced;
    double mains_uv;
    double seconds = 10.0;
    double heart_rate = 70.0;
    double wander_uv = 0.0;
};

SyntheticEcg Generate(const Case& c) {
    SyntheticEcgOptions o;
    o.sample_rate = c.rate;
    o.duration_s = c.seconds;
    o.heart_rate_bpm = c.heart_rate;
    o.wander_uv = c.wander_uv;
    o.noise_uv = 5.0;
    o.mains_uv = c.mains_uv;
    o.seed = static_cast<uint32_t>(c.rate + (c.paced ? 1 : 0));
    if (c.paced) {
        o.pacing = true;
        o.pacing_width_s = 0.008;  // two samples at 250 per second
        o.qrs_scale = 1.5;         // paced complexes are wide
    }
    return GenerateSyntheticEcg(o);
}

TByteArray Item(const SyntheticEcg& ecg, bool paced) {
    nlohmann::ordered_json item =
        nlohmann::ordered_json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", 1));
    if (paced) item["ivr"] = "1";
    item["debug"] = false;
    const std::string text = item.dump();
    return TByteArray(text.begin(), text.end());
}

class EndToEnd : public ProcessStateTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

TEST_P(EndToEnd, PreparedSignalGivesOneCyclePerBeat) {
    const Case& c = GetParam();
    const SyntheticEcg ecg = Generate(c);
    TCGMProcessor proc;
    LoadECGDataORVEX(proc, Item(ecg, c.paced), *proc.CurrentPatient);
    ASSERT_EQ(proc.CurrentPatient->SignalSampleRate, c.rate);

    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(wa.run.PacemakerMode, c.paced ? 1 : 0);
    const int at250 = static_cast<int>(c.seconds * 250);
    EXPECT_EQ(wa.time.SampleCount, at250);
    EXPECT_EQ(wa.time.InputSampleRate, c.rate == 250 ? 250 : 500);
    EXPECT_FALSE(wa.prep.InterpolatedInput);
    if (c.paced) {
        EXPECT_EQ(wa.spikes.GroupSpikeCount[1], static_cast<int>(ecg.beats.size()));
    }

    // The prepared signal went back to the patient object.
    const int prepared = c.rate == 250 ? at250 : 2 * at250;
    for (int lead = 1; lead <= 12; ++lead)
        for (int n = 1; n <= prepared; n += 97)
            ASSERT_EQ((*proc.CurrentPatient->PreparedSignal)[lead][n], wa.sig.GroupSignalCopy[lead][n]);

    wa.run.AbortFlag = 0;
    PrepareGroupBeats();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(wa.cycles.CycleCount[1], static_cast<int>(ecg.beats.size()));
}

INSTANTIATE_TEST_SUITE_P(Rates, EndToEnd,
                         ::testing::Values(Case{"at250", 250, false, 0}, Case{"at500", 500, false, 0},
                                           Case{"at1000", 1000, false, 0}, Case{"at500mains", 500, false, 30},
                                           Case{"paced250", 250, true, 30}, Case{"paced500", 500, true, 30},
                                           Case{"paced1000", 1000, true, 0},
                                           // Ordinary recordings of every length the import keeps.
                                           Case{"long250", 250, false, 0, 60.0, 95.0, 300.0},
                                           Case{"long500", 500, false, 20, 60.0, 48.0},
                                           Case{"long1000", 1000, false, 0, 30.0, 150.0, 500.0},
                                           Case{"short500", 500, false, 0, 3.0, 70.0},
                                           Case{"pacedlong500", 500, true, 0, 60.0, 60.0}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A 500-per-second EDF without a complete data record never reaches the
// preparation: the import refuses it.  The preparation of what such an item
// would leave (no samples, pacemaker on) ends with a refusal.
TEST(EndToEndEmpty, FiveHundredWithoutRecordsEnds) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.duration_s = 0.5;  // less than one 1-second record
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    TCGMProcessor proc;
    EXPECT_ANY_THROW(LoadECGDataORVEX(proc, Item(ecg, true), *proc.CurrentPatient));

    TPacientInfo& p = *proc.CurrentPatient;
    p.SignalSampleRate = 500;
    p.SignalSeconds = 0;
    p.ImportedSampleCount = 0;
    p.LeadLayout.GroupLeadCount = 12;
    WA().layout.LeadLayoutMode = 0;
    WA().run.PacemakerMode = 1;
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    EXPECT_EQ(WA().time.SampleCount, 0);
    EXPECT_EQ(WA().run.AbortFlag, 1);
}

}  // namespace
