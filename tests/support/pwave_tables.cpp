/*
 * Writes the layout, the cycle timing and the P values straight into the global work area, without
 * running any stage of the analysis. SetPWaveLayout goes first, because WriteAnnotatedPWaves loops
 * over the groups, channels, cycle counts and anchors it leaves there; SetLeadP writes a single
 * lead cycle on its own. Nothing here clears the work area, so a table entry that is not written
 * keeps its earlier value.
 */
#include "support/pwave_tables.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::test {

// `channels` must lie in 1..12, since it indexes the 12-entry threshold tables, and `spacing` must
// not be 0, since the heart rate divides by it.
void SetPWaveLayout(int groups, int channels, int cycles, int spacing) {
    // Lead-count thresholds by channels per group (1..12).
    static constexpr std::array<int16_t, 12> kQuorum2{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    static constexpr std::array<int16_t, 12> kQuorum6{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    static constexpr std::array<float, 12> kShare{0.1f, 0.2f, 0.3f, 0.5f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    WorkArea& wa = WA();
    wa.layout.GroupCount = static_cast<int16_t>(groups);
    wa.layout.ChannelsPerGroup = static_cast<int16_t>(channels);
    for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
    // More than one group counts as 12 leads whatever `channels` says, which fits 3 groups of 4.
    wa.layout.LeadCount = static_cast<uint8_t>(groups > 1 ? 12 : channels);
    wa.layout.LayoutLeadCount = wa.layout.LeadCount;
    const auto i = static_cast<std::size_t>(channels - 1);
    wa.params.LeadQuorum2 = kQuorum2[i];
    wa.params.LeadQuorum6 = kQuorum6[i];
    wa.params.LeadShareFactor = kShare[i];
    wa.time.SampleCount = 2500;
    wa.time.RecordLengthFactor = 1.0f;
    wa.qtnorms.ExpectedQtSamples = 100;
    wa.cycles.MeanRrInterval = static_cast<int16_t>(spacing);
    // 15000 is 60 seconds at 250 samples per second, so a spacing of 200 gives 75 per minute.
    wa.beatresults.HeartRate = static_cast<int16_t>(RoundHalfEven(15000.0 / spacing));
    for (int g = 1; g <= groups; ++g) {
        wa.cycles.CycleCount[g] = static_cast<int16_t>(cycles);
        // Starts at 0 because interval c - 1 is the one that ends at cycle c.
        for (int c = 0; c <= cycles; ++c) wa.beatpass.CycleRrIntervals[g][c] = static_cast<int16_t>(spacing);
        for (int c = 1; c <= cycles; ++c) {
            wa.points.CycleReference[g][c] = spacing * c;
            wa.beatpass.FusedQrsOnset[g][c] = spacing * c;
            wa.selection.AveragingCandidate[g][c] = 1;
        }
    }
}

void SetLeadP(int lead, int cycle, float positive, float negative, float pq, uint8_t shape_code) {
    auto& f = WA().points.CycleMeasures[lead][cycle];
    f[1] = positive;
    f[2] = negative;
    // Both phases are magnitudes, so the sum is the full height: 1.0 up and 0.5 down give 1.5.
    f[3] = positive + negative;
    f[25] = pq;
    WA().points.LeadCycleShapeCodes[lead][cycle][9] = shape_code;
}

void WriteAnnotatedPWaves(const SyntheticEcg& ecg) {
    WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const int32_t ref = wa.points.CycleReference[g][c];
            if (ref <= 0) continue;
            const BeatAnnotation* beat = nullptr;
            // Two conducted beats could both match only with QRS onsets at most 20 samples (80 ms)
            // apart.
            for (const BeatAnnotation& b : ecg.beats)
                if (b.conducted() && std::abs(b.qrs_onset - ref) <= 10) beat = &b;
            // A P onset of 0 stands for a beat without a P wave; the cycle then keeps its earlier
            // values.
            if (beat == nullptr || beat->p_onset == 0) continue;
            wa.points.GroupPoint1[g][c] = beat->p_onset;
            wa.points.GroupPoint5[g][c] = beat->p_end;
            for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t lead = LeadOfSlot(g, k);
                const WaveMark& p = beat->leads[static_cast<std::size_t>(lead - 1)].p;
                if (!p.present()) continue;
                // At 10 mm per mV, -0.05 mV becomes a negative phase of 0.5 mm and a positive
                // phase of 0.
                const float mm = static_cast<float>(p.mv * 10.0);
                auto& f = wa.points.CycleMeasures[lead][c];
                f[1] = mm > 0 ? mm : 0.0f;
                f[2] = mm < 0 ? -mm : 0.0f;
                f[3] = f[1] + f[2];
                f[24] = static_cast<float>((p.end - p.onset) / 250.0);
                // Measured to the anchor, not to the beat's own QRS onset: anchor 500 and P onset
                // 460 give 0.16 s.
                f[25] = static_cast<float>((ref - p.onset) / 250.0);
                wa.points.LeadCycleShapeCodes[lead][c][9] = 1;
            }
        }
    }
}

}  // namespace ecg::test
