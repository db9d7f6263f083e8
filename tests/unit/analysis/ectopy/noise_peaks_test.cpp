// The ectopic cycles under muscle noise over the complexes, on hand-set
// work areas: one group of three leads, each cycle a triangular complex of
// its own heights in the three leads about its main peak.  A supraventricular
// cycle that shows the dominant complex on time is a beat, one that does not
// and stands between two beats one step apart a noise peak, one of a
// deformed complex where a beat is due the beat; a ventricular cycle keeps
// its kind where its complex is its own and large enough (between two beats
// one step apart, an extrasystole's), and a run is an episode where three
// of its cycles show complexes of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// One cycle: its main peak after the one before (samples at 250 per
// second), its complex's heights in the three leads and its status.
struct Cycle {
    int32_t after;
    std::vector<int16_t> heights;
    uint8_t status;
};

const std::vector<int16_t> kDominant = {100, 60, -40};

Cycle Beat(int32_t after = 200) { return {after, kDominant, rhythm::kNormal}; }

class NoisePeaks : public ProcessStateTest {
protected:
    // The cycles in one group of three noisy leads, each complex spanning
    // 6 samples either side of its main peak.
    static void Draw(const std::vector<Cycle>& cycles) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 3;
        wa.layout.LeadCount = 3;
        for (int k = 1; k <= 3; ++k) {
            wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
            wa.noise.NoiseLevel[k] = 8;
        }
        wa.cycles.CycleCount[1] = static_cast<int16_t>(cycles.size());
        int32_t at = 50;
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            const Cycle& y = cycles[i];
            const auto c = static_cast<int16_t>(i + 1);
            if (i > 0) at += y.after;
            wa.cycles.CycleStatus[1][c] = y.status;
            wa.beatpass.FusedQrsOnset[1][c] = at - 6;
            wa.beatpass.FusedQrsEnd[1][c] = at + 6;
            wa.beatpass.CycleRrIntervals[1][c] = static_cast<int16_t>(y.after);
            for (int k = 1; k <= 3; ++k) {
                wa.lead_complexes.LeadMainPeak[k][c] = at;
                const int h = y.heights[static_cast<std::size_t>(k - 1)];
                for (int d = -4; d <= 4; ++d)
                    wa.sig.AnalysisSignal[k][at + d] = static_cast<int16_t>(h * (4 - std::abs(d)) / 4);
            }
        }
        wa.time.SampleCount = at + 200;
    }
    static uint8_t Status(int c) { return WA().cycles.CycleStatus[1][c]; }
};

}  // namespace

// Nine beats 200 samples apart about cycle 5 under test; the beat after it
// follows at the interval given.
TEST_F(NoisePeaks, SupraventricularCyclesOnTimeBetweenBeatsOrWhereABeatIsDue) {
    const std::vector<int16_t> small = {20, -30, 10};  // no heart's complex
    const std::vector<int16_t> deformed = {20, 80, 40};
    struct Case {
        std::string name;
        Cycle cycle;
        int32_t after;  // the beat after it
        uint8_t status;
    };
    const Case cases[] = {
        {"the dominant complex at 0.90 of the step", {180, kDominant, rhythm::kSupraventricular}, 220,
         rhythm::kNormal},
        {"the dominant complex at 0.85 of the step", {170, kDominant, rhythm::kSupraventricular}, 240,
         rhythm::kSupraventricular},
        {"a small complex between beats 1.18 steps apart", {100, small, rhythm::kSupraventricular}, 136,
         rhythm::kExcluded},
        {"a small complex between beats 1.22 steps apart", {100, small, rhythm::kSupraventricular}, 144,
         rhythm::kSupraventricular},
        {"a deformed complex a step from the beats either side", {200, deformed, rhythm::kAberrant}, 200,
         rhythm::kNormal},
        {"a deformed complex a step after the beat before, 0.7 before the next", {200, deformed, rhythm::kAberrant},
         140, rhythm::kAberrant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        std::vector<Cycle> cycles = {Beat(), Beat(), Beat(), Beat(), c.cycle, Beat(c.after), Beat(), Beat(), Beat(),
                                     Beat()};
        Draw(cycles);
        SetAsideNoisePeaksAmongSupraventricularCycles();
        EXPECT_EQ(Status(5), c.status);
        for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(Status(k), rhythm::kNormal) << k;
    }
}

// A single ventricular cycle of a complex unlike the dominant one keeps its
// kind at 0.9 of the dominant complex's size, a cycle of a couplet at half
// of it.
TEST_F(NoisePeaks, VentricularCyclesKeepTheirKindAtTheSizeOfABeat) {
    const std::vector<int16_t> own_95 = {-40, 95, 60}, own_70 = {-28, 70, 42};
    struct Case {
        std::string name;
        std::vector<std::vector<int16_t>> cycles;  // ventricular cycles in a row
        uint8_t status;
    };
    const Case cases[] = {
        {"a single one at 0.95 of the size", {own_95}, rhythm::kVentricular},
        {"a single one at 0.7 of the size", {own_70}, rhythm::kExcluded},
        {"a couplet at 0.7 of the size", {own_70, own_70}, rhythm::kVentricular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        std::vector<Cycle> cycles = {Beat(), Beat(), Beat(), Beat()};
        for (const auto& h : c.cycles) cycles.push_back({120, h, rhythm::kVentricular});
        for (int k = 0; k < 4; ++k) cycles.push_back(Beat(k == 0 ? 280 : 200));
        Draw(cycles);
        SetAsideNoisePeaksAmongVentricularCycles();
        for (std::size_t k = 0; k < c.cycles.size(); ++k) EXPECT_EQ(Status(5 + static_cast<int>(k)), c.status) << k;
    }
}

// Ventricular cycles among beats 200 samples apart: one where a beat is due
// is that beat, deformed; one between two beats one step apart is a noise
// peak unless its complex is an extrasystole's (an interpolated one); one
// followed by a pause, or where the beat is due right after an
// extrasystole, keeps its kind.
TEST_F(NoisePeaks, VentricularCyclesBetweenBeatsOrWhereABeatIsDue) {
    const std::vector<int16_t> small = {20, -30, 10}, own_95 = {-40, 95, 60};
    const std::vector<int16_t> deformed = {20, 80, 40};  // 0.74 of the size, unlike the dominant complex
    struct Case {
        std::string name;
        std::vector<Cycle> between;  // the cycles after the fourth beat and before the next
        int32_t after;               // the beat after them
        bool without_vector;         // the first of them has no lead vector
        std::vector<uint8_t> status;
    };
    const Cycle peak{100, small, rhythm::kVentricular}, extrasystole{100, own_95, rhythm::kVentricular};
    const Case cases[] = {
        {"a small complex between beats one step apart", {peak}, 100, false, {rhythm::kExcluded}},
        {"no lead vector between beats one step apart", {peak}, 100, true, {rhythm::kExcluded}},
        {"an interpolated extrasystole", {extrasystole}, 100, false, {rhythm::kVentricular}},
        {"a small complex followed by a pause", {peak}, 300, false, {rhythm::kVentricular}},
        {"a deformed complex where a beat is due", {{200, deformed, rhythm::kVentricular}}, 200, false,
         {rhythm::kNormal}},
        {"a deformed complex due right after an extrasystole",
         {extrasystole, {100, deformed, rhythm::kVentricular}},
         200,
         false,
         {rhythm::kVentricular, rhythm::kVentricular}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        std::vector<Cycle> cycles = {Beat(), Beat(), Beat(), Beat()};
        cycles.insert(cycles.end(), c.between.begin(), c.between.end());
        for (int k = 0; k < 4; ++k) cycles.push_back(Beat(k == 0 ? c.after : 200));
        Draw(cycles);
        if (c.without_vector) WA().beatpass.FusedQrsOnset[1][5] = 0;
        SetAsideNoisePeaksAmongVentricularCyclesBetweenBeats();
        for (std::size_t k = 0; k < c.status.size(); ++k) EXPECT_EQ(Status(5 + static_cast<int>(k)), c.status[k]) << k;
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(Status(k), rhythm::kNormal) << k;
    }
}

// A run of three ventricular cycles under the noise is an episode where all
// three show a complex of their own; with one of the dominant complex's it
// is none.
TEST_F(NoisePeaks, AVentricularRunUnderNoiseNeedsThreeOwnComplexes) {
    const std::vector<int16_t> own = {-40, 95, 60};
    struct Case {
        std::string name;
        std::vector<std::vector<int16_t>> run;
        bool episode;
    };
    const Case cases[] = {
        {"three own complexes", {own, own, own}, true},
        {"two own complexes and a beat's", {own, kDominant, own}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        std::vector<Cycle> cycles = {Beat(), Beat(), Beat(), Beat()};
        for (const auto& h : c.run) cycles.push_back({100, h, rhythm::kVentricular});
        for (int k = 0; k < 4; ++k) cycles.push_back(Beat(k == 0 ? 300 : 200));
        Draw(cycles);
        FindVentricularEpisode();
        EXPECT_EQ(WA().meas.Measurements.Values[0][tpar::ecg_field::kEpisodeRate] > 0.0f, c.episode);
    }
}
