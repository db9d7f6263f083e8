// The beat pass: it clears the beat-pass tables, detects the R peaks of every
// lead group on the prepared signal, and refuses an ECG with a group of fewer
// than three cycles.  It grades no beat.
#include "analysis/analysis_stages.h"
#include "analysis/beats/r_peak_detection.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"

namespace ecg {
namespace {

constexpr int kMinCycles = 3;

void ClearBeatPassTables() {
    WorkArea& wa = WA();
    wa.beatpass.VentricularEctopyCode = 0;
    wa.cycles.MeanRrInterval = 0;
    for (int g = 1; g <= kMaxGroups; ++g)
        for (int c = 1; c <= kMaxCycles; ++c) wa.cycles.CycleStatus[g][c] = 0;
    for (int lead = 1; lead <= kLeadCount; ++lead)
        for (int c = 1; c <= kMaxCycles; ++c) wa.cand.LeadCycleClass[lead][c] = 0;
    wa.beatpass.BeatBaselineDisturbed.Fill(uint8_t{0});
    wa.beatpass.LeadIsolineSlope.Fill(kNoSlope);
}

}  // namespace

void PrepareGroupBeats() {
    WorkArea& wa = WA();
    ClearBeatPassTables();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        DetectRPeaks(kBeatPass, g);
        if (wa.run.AbortFlag) return;
        if (wa.cycles.CycleCount[g] < kMinCycles) {
            ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
            wa.run.AbortFlag = 1;
            return;
        }
    }
}

}  // namespace ecg
