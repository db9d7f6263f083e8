// Fibrillation at a fast mean rate read on hand-set work areas: twelve leads
// whose main peaks follow the given intervals, no P wave in any cycle (the
// scoring totals all 0) and no atrial waves.  RR intervals of 84-116 samples
// (0.34-0.46 s) differ by at most 32 samples from one beat to the next and
// the shortest stays above 70 % of the longest, so the RR statistics do not
// mark the rhythm irregular; the beats' own intervals, uneven, do.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class FastIrregularFibrillation : public ProcessStateTest {};

// Positions from 100 on, one after each interval.
std::vector<int> At(const std::vector<int>& intervals) {
    std::vector<int> p = {100};
    for (int rr : intervals) p.push_back(p.back() + rr);
    return p;
}

// One group of twelve leads, every lead's main peaks at the positions.
void TwelveLeadPeaks(const std::vector<int>& peaks) {
    WorkArea& wa = WA();
    wa.layout.GroupCount = 1;
    wa.layout.ChannelsPerGroup = 12;
    wa.layout.LeadCount = 12;
    wa.cycles.CycleCount[1] = static_cast<int16_t>(peaks.size());
    for (int16_t lead = 1; lead <= 12; ++lead) {
        wa.layout.LeadOrder[lead] = lead;
        int c = 0;
        for (int p : peaks) wa.lead_complexes.LeadMainPeak[lead][++c] = p;
    }
}

}  // namespace

TEST_F(FastIrregularFibrillation, UnevenBeatsWithoutPWavesAtAFastMeanRate) {
    const std::vector<int> uneven = {105, 84, 116, 92, 110, 88, 101, 113, 95, 86, 108, 99};
    const std::vector<int> regular(12, 100);
    const std::vector<int> pairs = {86, 114, 86, 114, 86, 114, 86, 114, 86, 114, 86, 114};
    struct Case {
        const char* name;
        std::vector<int> intervals;
        int16_t mean_rr;
        uint8_t arrhythmia_mark;
        float pq;  // the PQ of the ECG, s
        uint8_t fibrillation;
        // Cycles with a flat stretch where a P wave would stand, and the
        // PQ spread: with such cycles and a spread PQ the scoring's
        // irregular rows decide, and the arrhythmia mark with them.
        int flat_cycles = 0;
        float wespq = 0.0f;
    };
    const Case cases[] = {
        {"uneven, mean RR 100, no PQ", uneven, 100, 1, 0.0f, 1},
        {"uneven, mean RR 150 (100 per minute)", uneven, 150, 1, 0.0f, 1},
        {"uneven, mean RR 151", uneven, 151, 1, 0.0f, 0},
        {"uneven, a PQ of 0.16 s", uneven, 100, 1, 0.16f, 0},
        {"uneven, no arrhythmia mark", uneven, 100, 0, 0.0f, 0},
        {"uneven, flat stretches, a spread PQ", uneven, 100, 1, 0.0f, 1, 1, 1.0f},
        {"uneven, flat stretches, a spread PQ, no arrhythmia mark", uneven, 100, 0, 0.0f, 0, 1, 1.0f},
        {"one interval", regular, 100, 1, 0.0f, 0},
        {"two intervals in turn", pairs, 100, 1, 0.0f, 0},
        {"four intervals only", {105, 84, 116, 92}, 100, 1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        TwelveLeadPeaks(At(c.intervals));
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = 1.0f;
        wa.patient.PatientAge = 40;
        wa.cycles.MeanRrInterval = c.mean_rr;
        wa.beatresults.NormalMeanRrInterval = c.mean_rr;
        wa.beatresults.RrIrregular = 0;
        wa.rhythm.ArrhythmiaMark = c.arrhythmia_mark;
        wa.rhythm_ctx.ci0 = 10;
        wa.pwave.dpq0 = c.pq;
        wa.pwave.wespq = c.wespq;
        PWaveScore score;
        score.Voln = c.flat_cycles;
        SetFlagsFromScoring(score, FibrillationByPWaves(score, 0), 0);
        EXPECT_EQ(wa.final_stage.RhythmFlags[tpar::rhythm_flag::kFibrillation], c.fibrillation);
    }
}
