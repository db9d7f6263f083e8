// Flutter read from the atrial waves between the complexes, on hand-set
// work areas: the flutter rate band, the waves per beat, the heights the
// flutter rules weigh, the march of the waves through the cycle, the flags
// that keep their reading, and the regular and the irregular form; and 2:1
// flutter read from the wave before each complex repeating half an RR
// earlier.
#include <gtest/gtest.h>

#include <cmath>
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
    static constexpr int kBeats = 10;
    static constexpr int kQrsBefore = 10;  // fused QRS onset before the main peak, samples
    static constexpr int kQrsAfter = 12;   // fused QRS end after it

    // One group of twelve leads whose main peaks stand at the given
    // intervals (samples), repeated over ten beats, each with its fused QRS
    // span; the record ends one interval after the last beat.
    static void Beats(const std::vector<int>& rr) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 12;
        wa.layout.LeadCount = 12;
        for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
        wa.cycles.CycleCount[1] = kBeats;
        int at = 50;
        for (int c = 1; c <= kBeats; ++c) {
            for (int lead = 1; lead <= 12; ++lead) wa.lead_complexes.LeadMainPeak[lead][c] = at;
            wa.beatpass.FusedQrsOnset[1][c] = at - kQrsBefore;
            wa.beatpass.FusedQrsEnd[1][c] = at + kQrsAfter;
            at += rr[static_cast<std::size_t>(c - 1) % rr.size()];
        }
        wa.time.SampleCount = at;
    }
    // Flutter waves at `rate` per minute in `leads`: a sawtooth of 30 units
    // that falls fast and rises slowly, running through the whole record.
    static void DrawFlutter(int rate, const std::vector<int>& leads) {
        WorkArea& wa = WA();
        const double period = 15000.0 / rate;
        for (int lead : leads)
            for (int32_t t = 1; t <= wa.time.SampleCount; ++t) {
                const double phase = std::fmod(t / period, 1.0);
                const double v = phase < 0.25 ? -phase / 0.25 : -1.0 + (phase - 0.25) / 0.75;
                wa.sig.AnalysisSignal[lead][t] = static_cast<int16_t>(std::lround(30 * v));
            }
    }
    // The P and T waves of a sinus rhythm in `leads`: a P wave of 15 units
    // 40 samples before each main peak and a T wave of 30 units 70 samples
    // after it, the baseline flat between them.
    static void DrawSinusWaves(const std::vector<int>& leads) {
        WorkArea& wa = WA();
        for (int lead : leads)
            for (int32_t t = 1; t <= wa.time.SampleCount; ++t) {
                double v = 0;
                for (int c = 1; c <= kBeats; ++c) {
                    const double r = wa.lead_complexes.LeadMainPeak[lead][c];
                    v += 15 * std::exp(-std::pow((t - (r - 40)) / 6.0, 2)) +
                         30 * std::exp(-std::pow((t - (r + 70)) / 15.0, 2));
                }
                wa.sig.AnalysisSignal[lead][t] = static_cast<int16_t>(std::lround(v));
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
        DrawFlutter(c.rate, {2, 3});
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
    DrawFlutter(300, {2, 3});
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
        DrawFlutter(270, {2, 3});
        Waves(270, 90, 30, 20);
        Flag(set) = 1;
        Flag(rf::kAtrialTachycardia) = 1;
        ReadFlutterFromAtrialWaveCount();
        for (int f : {rf::kFibrillation, rf::kFlutterRegular, rf::kFlutterIrregular})
            EXPECT_EQ(Flag(f), f == set ? 1 : 0) << f;
        EXPECT_EQ(Flag(rf::kAtrialTachycardia), 1);
    }
}

// Waves counted at a flutter rate are no flutter unless they march through
// the cycle at one interval in two leads or more: the P and T waves of a
// sinus rhythm, flat baseline between them, and flutter waves in one lead
// alone are not read.
TEST_F(FlutterWaveCount, WavesMustMarchInTwoLeads) {
    struct Case {
        std::string name;
        std::vector<int> flutter_leads, sinus_leads;
        bool flutter;
    };
    const Case cases[] = {
        {"flutter waves in II and III", {2, 3}, {}, true},
        {"flutter waves in II, P and T waves in III", {2}, {3}, false},
        {"P and T waves in II, III and V1", {}, {2, 3, 7}, false},
        {"flutter waves in V1 and V2, P and T waves in II", {7, 8}, {2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Beats({200});
        DrawFlutter(300, c.flutter_leads);
        DrawSinusWaves(c.sinus_leads);
        Waves(300, 75, 30, 20);
        ReadFlutterFromAtrialWaveCount();
        EXPECT_EQ(Flag(rf::kFlutterRegular), c.flutter ? 1 : 0);
    }
}

// Waves that march at the atrial interval between the complexes but start
// again after each complex, so that those of successive stretches stand
// three and a half intervals apart (the P and T waves of a sinus rhythm
// keep the RR interval, not the atrial one), are no flutter.
TEST_F(FlutterWaveCount, WavesMustKeepInStepAcrossTheComplexes) {
    struct Case {
        std::string name;
        bool restarted;
        bool flutter;
    };
    const Case cases[] = {
        {"flutter waves running through the complexes", false, true},
        {"waves starting again after each complex", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Beats({175});
        WorkArea& wa = WA();
        DrawFlutter(300, {2, 3, 7});
        if (c.restarted) {
            for (int lead : {2, 3, 7})
                for (int cycle = 1; cycle < kBeats; ++cycle) {
                    const int32_t start = wa.beatpass.FusedQrsEnd[1][cycle];
                    for (int32_t t = start; t < wa.beatpass.FusedQrsOnset[1][cycle + 1]; ++t) {
                        const double phase = std::fmod((t - start) / 50.0, 1.0);
                        const double v = phase < 0.25 ? -phase / 0.25 : -1.0 + (phase - 0.25) / 0.75;
                        wa.sig.AnalysisSignal[lead][t] = static_cast<int16_t>(std::lround(30 * v));
                    }
                }
        }
        Waves(300, 86, 30, 20);
        ReadFlutterFromAtrialWaveCount();
        EXPECT_EQ(Flag(rf::kFlutterRegular), c.flutter ? 1 : 0);
    }
}

// 2:1 flutter read from the stretch before each QRS onset repeating half an
// RR earlier: in three leads or more, the two stretches differing by at most
// a quarter of their summed squares, over beats that repeat one interval,
// at an atrial rate of 250 to 350 per minute and a heart rate of half of
// that.  The flutter clears the atrial tachycardia read before it.
TEST_F(FlutterWaveCount, TwoToOneFlutterRepeatsTheWaveBeforeEachComplex) {
    struct Case {
        std::string name;
        std::vector<int> rr;  // samples
        int atrial_rate;      // of the waves drawn, per minute
        std::vector<int> leads;
        double twin_height;  // of the waves outside the half RR before each onset
        int heart_rate;
        bool flutter;
    };
    const Case cases[] = {
        {"in II, III and V1 at 150 per minute", {100}, 300, {2, 3, 7}, 1.0, 150, true},
        {"in II and III alone", {100}, 300, {2, 3}, 1.0, 150, false},
        {"beats at 100, 150 and 200 samples", {100, 150, 200}, 600, {2, 3, 7}, 1.0, 150, false},
        {"the waves half an RR earlier half as high", {100}, 300, {2, 3, 7}, 0.5, 150, true},
        {"the waves half an RR earlier 0.4 as high", {100}, 300, {2, 3, 7}, 0.4, 150, false},
        {"at a heart rate of 175", {100}, 300, {2, 3, 7}, 1.0, 175, true},
        {"at a heart rate of 176", {100}, 300, {2, 3, 7}, 1.0, 176, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Beats(c.rr);
        WorkArea& wa = WA();
        // Waves of 30 units, sine-shaped (the straight rise of a sawtooth
        // leaves nothing once the stretch's line is removed).
        const double period = 15000.0 / c.atrial_rate;
        for (int lead : c.leads)
            for (int32_t t = 1; t <= wa.time.SampleCount; ++t) {
                bool near = false;
                for (int cycle = 2; cycle <= kBeats; ++cycle) {
                    const int32_t onset = wa.beatpass.FusedQrsOnset[1][cycle];
                    near = near || (t >= onset - 50 && t < onset);
                }
                const double height = near ? 30.0 : 30.0 * c.twin_height;
                wa.sig.AnalysisSignal[lead][t] =
                    static_cast<int16_t>(std::lround(height * std::sin(2.0 * 3.14159265358979 * t / period)));
            }
        Waves(300, c.heart_rate, 30, 20);
        Flag(rf::kAtrialTachycardia) = 1;
        ReadTwoToOneFlutterFromWaveRepeat();
        EXPECT_EQ(Flag(rf::kFlutterRegular), c.flutter ? 1 : 0);
        EXPECT_EQ(Flag(rf::kAtrialTachycardia), c.flutter ? 0 : 1);
    }
}
