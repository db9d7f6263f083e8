// Flutter read from the count of atrial waves between the complexes, on
// hand-set work areas: the flutter rate band, the waves per beat, the
// heights the flutter rules weigh, the flags that keep their reading, and
// the regular and the irregular form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
namespace rf = tpar::rhythm_flag;

namespace {

class FlutterWaveCount : public ProcessStateTest {
protected:
    // One group of twelve leads whose main peaks stand at the given
    // intervals (samples), repeated over ten beats.
    static void Beats(const std::vector<int>& rr) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 12;
        wa.layout.LeadCount = 12;
        for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
        constexpr int kBeats = 10;
        wa.cycles.CycleCount[1] = kBeats;
        int at = 50;
        for (int c = 1; c <= kBeats; ++c) {
            for (int lead = 1; lead <= 12; ++lead) wa.lead_complexes.LeadMainPeak[lead][c] = at;
            at += rr[static_cast<std::size_t>(c - 1) % rr.size()];
        }
    }
    static void Waves(int rate, int heart_rate, int sum, int max) {
        WorkArea& wa = WA();
        wa.atrial.AtrialRate = static_cast<int16_t>(rate);
        wa.beatresults.HeartRate = static_cast<int16_t>(heart_rate);
        wa.atrial.AtrialAmplitudeSum = sum;
        wa.atrial.AtrialAmplitudeMax = max;
    }
    static uint8_t& Flag(int f) { return WA().final_stage.RhythmFlags[f]; }
};

}  // namespace

TEST_F(FlutterWaveCount, RateBandWavesPerBeatAndHeights) {
    struct Case {
        std::string name;
        int rate, heart_rate, sum, max;
        bool flutter;
    };
    const Case cases[] = {
        {"270 per minute at 90: 3:1", 270, 90, 30, 20, true},
        {"250 per minute at 90", 250, 90, 30, 20, true},
        {"249 per minute at 83: below the flutter rate", 249, 83, 30, 20, false},
        {"350 per minute at 120", 350, 120, 30, 20, true},
        {"351 per minute at 117: above it", 351, 117, 30, 20, false},
        {"300 per minute at 150: 2:1", 300, 150, 30, 20, true},
        {"270 per minute at 142: 1.9 waves a beat", 270, 142, 30, 20, true},
        {"270 per minute at 143: fewer", 270, 143, 30, 20, false},
        {"no heart rate", 270, 0, 30, 20, false},
        {"summed height 5", 270, 90, 5, 20, true},
        {"summed height 4: not weighed", 270, 90, 4, 20, false},
        {"largest height 10", 270, 90, 30, 10, true},
        {"largest height 9: fibrillation-like waves", 270, 90, 30, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Beats({167});
        Waves(c.rate, c.heart_rate, c.sum, c.max);
        Flag(rf::kAtrialTachycardia) = 1;
        ReadFlutterFromAtrialWaveCount();
        EXPECT_EQ(Flag(rf::kFlutterRegular), c.flutter ? 1 : 0);
        EXPECT_EQ(Flag(rf::kFlutterIrregular), 0);
        EXPECT_EQ(Flag(rf::kAtrialTachycardia), c.flutter ? 0 : 1);
    }
}

// Beats at a varying ratio make the irregular form; a fibrillation or a
// flutter the decision set keeps its reading.
TEST_F(FlutterWaveCount, FormAndTheFlagsThatStand) {
    ResetProcessState();
    Beats({100, 200, 150, 100, 200});
    Waves(300, 100, 30, 20);
    Flag(rf::kPossibleFlutter) = 1;
    ReadFlutterFromAtrialWaveCount();
    EXPECT_EQ(Flag(rf::kFlutterIrregular), 1);
    EXPECT_EQ(Flag(rf::kFlutterRegular), 0);
    EXPECT_EQ(Flag(rf::kPossibleFlutter), 0);

    for (int set : {rf::kFibrillation, rf::kFlutterRegular, rf::kFlutterIrregular}) {
        SCOPED_TRACE(set);
        ResetProcessState();
        Beats({167});
        Waves(270, 90, 30, 20);
        Flag(set) = 1;
        Flag(rf::kAtrialTachycardia) = 1;
        ReadFlutterFromAtrialWaveCount();
        for (int f : {rf::kFibrillation, rf::kFlutterRegular, rf::kFlutterIrregular})
            EXPECT_EQ(Flag(f), f == set ? 1 : 0) << f;
        EXPECT_EQ(Flag(rf::kAtrialTachycardia), 1);
    }
}
