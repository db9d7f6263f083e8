/*
 * Prepares the work area for rules that read cycle tables: SetRhythmLayout runs the analysis's own
 * set-up routines, then SetGroupCycles and SetMeanRr write cycles and mean intervals. The means
 * are not derived from the cycles' intervals, so the caller has to keep the two consistent.
 */
#include "support/rhythm_tables.h"

#include <algorithm>

#include "analysis/prepare/lead_layout.h"
#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::test {

void SetRhythmLayout(int16_t channels, bool three_groups) {
    WorkArea& wa = WA();
    // Mode, channels and lead order are stored before SetupLeadLayout, which takes no arguments.
    // With three groups `channels` is ignored.
    wa.layout.LeadLayoutMode = three_groups ? 2 : 5;
    wa.layout.ChannelsPerGroup = three_groups ? int16_t{4} : channels;
    for (int slot = 1; slot <= 12; ++slot) wa.layout.LeadOrder[slot] = static_cast<int16_t>(slot);
    SetupLeadLayout();
    wa.time.SampleCount = 2500;
    wa.time.LoadedSampleCount = 2500;
    wa.time.InputSampleRate = 250;
    SetupAnalysisParameters();
    ClearMeasurementRecord(wa.meas.Measurements);
}

void SetGroupCycles(int16_t group, const std::vector<uint8_t>& statuses, const std::vector<int16_t>& rr,
                    const std::vector<uint8_t>& codes) {
    WorkArea& wa = WA();
    const int n = static_cast<int>(statuses.size());
    wa.cycles.CycleCount[group] = static_cast<int16_t>(n);
    for (int c = 0; c <= n; ++c) {
        // `rr` must not be empty, or size() - 1 wraps around. With {200, 150} and three cycles,
        // RR[0] is 200 and RR[1..3] are 150.
        const std::size_t i = std::min(static_cast<std::size_t>(c), rr.size() - 1);
        wa.beatpass.CycleRrIntervals[group][c] = rr[i];
    }
    for (int c = 1; c <= n; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        wa.cycles.CycleStatus[group][c] = statuses[i];
        wa.beatpass.CycleRhythmCode[group][c] = i < codes.size() ? codes[i] : uint8_t{0};
        // Anchors stand 250 samples apart whatever `rr` says.
        wa.points.CycleReference[group][c] = 250 * c;
    }
}

void SetMeanRr(int16_t rr) {
    WorkArea& wa = WA();
    wa.cycles.MeanRrInterval = rr;
    wa.beatresults.NormalMeanRrInterval = rr;
    for (int g = 1; g <= 3; ++g) wa.beatpass.GroupMeanRrInterval[g] = rr;
    wa.beatresults.HeartRate = static_cast<int16_t>(RoundHalfEven(15000.0 / rr));
    wa.beatresults.MeanRrHeartRate = wa.beatresults.HeartRate;
}

}  // namespace ecg::test
