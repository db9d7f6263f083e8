// Beats of several kinds through the whole preparation: each rhythm is
// written as EDF, imported through the item loader, prepared, and detected
// by the beat pass, which must find one cycle per conducted beat (at its R
// apex) and none for a P wave that is not conducted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/prepare/signal_preparation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "service/processor.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"
#include "support/synthetic_rhythms.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct RhythmAtRate {
    NamedRhythm rhythm;
    int rate;
};

std::vector<RhythmAtRate> AllCases() {
    std::vector<RhythmAtRate> cases;
    for (int rate : {250, 500, 1000})
        for (const NamedRhythm& r : DetectionRhythms(rate)) cases.push_back({r, rate});
    return cases;
}

TByteArray Item(const SyntheticEcg& ecg) {
    nlohmann::ordered_json item =
        nlohmann::ordered_json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", 1));
    item["debug"] = false;
    const std::string text = item.dump();
    return TByteArray(text.begin(), text.end());
}

class RhythmDetection : public ProcessStateTest, public ::testing::WithParamInterface<RhythmAtRate> {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

// Positions at 250 per second of the conducted beats' R apexes and of the
// blocked P waves' peaks.
std::vector<int> At250(const std::vector<int>& samples, int rate) {
    std::vector<int> out;
    for (int s : samples) out.push_back(ecg::test::At250(s, rate));
    return out;
}

TEST_P(RhythmDetection, OneCyclePerConductedBeat) {
    const RhythmAtRate& c = GetParam();
    const SyntheticEcg ecg = GenerateSyntheticEcg(c.rhythm.options);
    TCGMProcessor proc;
    LoadECGDataORVEX(proc, Item(ecg), *proc.CurrentPatient);
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    PrepareGroupBeats();
    ASSERT_EQ(wa.run.AbortFlag, 0);

    const std::vector<int> r = At250(ecg.r_peaks(), c.rate);
    std::vector<int> blocked;
    for (const BeatAnnotation& b : ecg.beats)
        if (!b.conducted()) blocked.push_back(ecg::test::At250(b.p_peak, c.rate));
    ASSERT_GE(r.size(), 6u);

    std::vector<int> cycles;
    for (int k = 1; k <= wa.cycles.CycleCount[1]; ++k) cycles.push_back(wa.cycles.CyclePosition[k]);
    EXPECT_EQ(cycles.size(), r.size());
    // Each conducted beat has its cycle within 40 ms (ventricular complexes
    // are wide: their main peak need not be the R apex of the model).
    for (int apex : r) {
        int nearest = 1 << 20;
        for (int p : cycles) nearest = std::abs(p - apex) < std::abs(nearest) ? p - apex : nearest;
        EXPECT_LE(std::abs(nearest), 10) << "beat at " << apex;
    }
    // No cycle stands near a blocked P wave.
    for (int p : blocked)
        for (int pos : cycles) EXPECT_GT(std::abs(pos - p), 25) << "cycle at " << pos << " on a blocked P at " << p;
}

INSTANTIATE_TEST_SUITE_P(Rhythms, RhythmDetection, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<RhythmAtRate>& info) {
                             return info.param.rhythm.name + "_at" + std::to_string(info.param.rate);
                         });

}  // namespace
