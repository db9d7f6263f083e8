// Ordinary recordings that once ended in the error result, each as the
// smallest request that showed it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "conclusion/conclusion_area.h"
#include "records/base64.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr const char* kThreeGroups = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)";

// A 10 s, 250-per-second recording of the first `channels` leads, one lead
// group unless `recording` names three or the item says "IsGroup" 1.
TByteArray Item(int channels, const std::string& recording, int id, bool is_group = false) {
    SyntheticEcgOptions o;
    o.noise_uv = 5.0;
    o.seed = static_cast<uint32_t>(channels + id);
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    f.signals.resize(static_cast<std::size_t>(channels));
    f.recording = recording;
    nlohmann::ordered_json item = nlohmann::ordered_json::parse(
        ItemDocument(BuildEdf(f), id == 1 ? "01.06.2024 09:00:00" : "07.06.2024 10:15:00", id));
    item["debug"] = false;
    if (is_group) item["IsGroup"] = 1;
    const std::string text = item.dump();
    return TByteArray(text.begin(), text.end());
}

class Robustness : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        MakeTableFolder(dir.path() / "us");
    }

    // One request; the error result is a StageError.
    void Process(const TByteArray& current, const TByteArray* earlier) {
        TCGMProcessor proc;
        std::string answer;
        ProcessECG(proc, answer, current, earlier);
        EXPECT_FALSE(answer.empty());
    }

    ScopedWorkDir dir;
};

}  // namespace

// An earlier ECG of 5, 7, 9, 10 or 11 channels (one group; leads left out of
// a 12-lead recording) is laid out by its own channel count, whatever lead
// layout the current item or an earlier request left: laid out as three
// groups of four, its missing channels named lead 0 in the beat pass.  (Its
// five channels I..aVL gain aVF, derived from I and II after the beat pass:
// six leads.)
TEST_F(Robustness, EarlierEcgWithFewerChannelsBesideAThreeGroupEcg) {
    for (int channels : {5, 11}) {
        SCOPED_TRACE(channels);
        const int leads = channels == 5 ? 6 : channels;
        const TByteArray earlier = Item(channels, "G", 1);
        // The current ECG in three lead groups.
        EXPECT_NO_THROW(Process(Item(12, kThreeGroups, 2), &earlier));
        EXPECT_EQ(WA().earlier.PreviousLeadCount, leads);
        // Two ECGs of that channel count after a request with three groups.
        EXPECT_NO_THROW(Process(Item(12, kThreeGroups, 2), nullptr));
        EXPECT_NO_THROW(Process(Item(channels, "G", 2), &earlier));
        EXPECT_EQ(WA().earlier.PreviousLeadCount, leads);
    }
}

// An earlier ECG of two lead groups of six ("IsGroup" 1) with leads left
// out: the slots of its layout that no channel fills keep the layout's own
// lead (a lead without samples) in the beat pass, as they do for the same
// recording as the current ECG, instead of lead number 0.
TEST_F(Robustness, EarlierTwoGroupEcgWithLeadsLeftOut) {
    for (int channels : {3, 11}) {
        SCOPED_TRACE(channels);
        const TByteArray earlier = Item(channels, "G", 1, true);
        EXPECT_NO_THROW(Process(Item(12, "G", 2), &earlier));
        // A lead the measurement relies on without samples (V6 of the
        // eleven), or a second group without any recorded lead (whose cycles
        // show no P wave to examine), refuses the earlier ECG; the comparison
        // is dropped.
        EXPECT_EQ(CA().carried.DynamicsMode, 0);
        // The same recording as the current ECG.
        EXPECT_NO_THROW(Process(Item(channels, "G", 2, true), nullptr));
    }
}

// Rail-to-rail bursts in every RR interval of II, V2 and V5 (from the lower
// rail to the upper one, as a loose electrode gives between the beats), at
// several distances before the R apex: the P-wave search and the T-wave
// search meet them, and the request is answered, not failed.
TEST_F(Robustness, RailToRailBurstsBetweenTheBeats) {
    for (int before : {20, 35, 50, 65, 80, 95}) {
        for (int width : {3, 8, 16}) {
            SCOPED_TRACE(testing::Message() << "burst " << before << " samples before the R apex, width " << width);
            SyntheticEcgOptions o;
            o.noise_uv = 5.0;
            o.seed = 7;
            SyntheticEcg ecg = GenerateSyntheticEcg(o);
            for (int r : ecg.r_peaks()) {
                const int at = r - before;
                if (at - width < 0) continue;
                for (int lead : {kLeadII, kLeadV2, kLeadV5}) {
                    for (int x = at - width; x < at; ++x) ecg.leads[static_cast<std::size_t>(lead)][static_cast<std::size_t>(x)] = -32767;
                    for (int x = at; x < at + width; ++x) ecg.leads[static_cast<std::size_t>(lead)][static_cast<std::size_t>(x)] = 32767;
                }
            }
            nlohmann::ordered_json item =
                nlohmann::ordered_json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", 2));
            item["debug"] = false;
            const std::string text = item.dump();
            EXPECT_NO_THROW(Process(TByteArray(text.begin(), text.end()), nullptr));
        }
    }
}
