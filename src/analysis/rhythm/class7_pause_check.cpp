// The pause check of rhythm class 7 (sinoauricular block): a pause whose
// preceding T wave is deformed hides a blocked atrial extrasystole in that
// T wave, and the class becomes 15.  Steps:
//   1. with a coupling code, the mean of a premature cycle's coupling
//      interval plus the pause after it;
//   2. a pause much longer than the mean RR (or than that pair) ends the
//      check: it is a true sinus pause;
//   3. for each pause after a normal cycle: the leads whose T wave in that
//      cycle departs from the averaged T wave; enough of them, by a large
//      enough sum, set flag 15 and class 15.
// Intervals are samples at 250 per second; T heights millimetres.
#include <algorithm>

#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

int16_t Rr(int g, int i) { return WA().beatpass.CycleRrIntervals[g][i]; }

// Mean of a premature cycle's coupling interval plus its pause (0 = none).
int32_t MeanCouplingPair() {
    WorkArea& wa = WA();
    const auto& codes = wa.meas.Measurements.EcgCodes;
    if (!(codes[ecg_code::kSupraventricularEarly] == 3 || codes[ecg_code::kAberrantEarly] == 3)) return 0;
    int32_t pair = 0, k = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            const uint8_t s = wa.cycles.CycleStatus[g][c];
            if ((s == kSupraventricular || s == kAberrant) && Rr(g, c) > wa.cycles.MeanRrInterval) {
                pair = AddInt32(pair, Rr(g, c - 1) + Rr(g, c));
                ++k;
            }
        }
    return k > 0 ? RoundHalfEven(static_cast<double>(pair) / k) : 0;
}

// How far the T wave of the lead in the cycle departs from the averaged T
// wave (millimetres), and whether that departure counts as a deformation.
bool TDeformed(int16_t lead, int cycle, float& d) {
    WorkArea& wa = WA();
    const auto& m = wa.points.CycleMeasures[lead][cycle];
    const auto& row = wa.meas.Measurements.Values[lead];
    d = std::max(m[cycle_field::kTPositive] - row[lead_field::kTPositive],
                 m[cycle_field::kTNegative] - row[lead_field::kTNegative]);
    if (d > Extended(2.0)) return true;
    if (!(d > Extended(0.7))) return false;
    return (2.0f * row[lead_field::kTAngle] < m[cycle_field::kTAngle] && m[cycle_field::kTAngle] > Extended(90.0)) ||
           wa.points.THumpPosition[lead][cycle] > 0 ||
           (d > Extended(0.3) * row[lead_field::kTPositive] && d > Extended(0.3) * row[lead_field::kTNegative]);
}

}  // namespace

void CheckClass7Pause() {
    WorkArea& wa = WA();
    auto& codes = wa.meas.Measurements.EcgCodes;
    if (codes[ecg_code::kRhythmClass] != kSinoauricularBlock) return;
    const int32_t pair = MeanCouplingPair();
    const long double mean = wa.cycles.MeanRrInterval;

    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c)
            if (wa.beatpass.CycleRhythmCode[g][c] == 6 &&
                (Rr(g, c - 1) > Extended(2.1) * mean || (pair > 0 && Rr(g, c - 1) > Extended(1.15) * pair)))
                return;

    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            const int16_t rr = Rr(g, c - 1);
            if (!(IsLateCode(wa.beatpass.CycleRhythmCode[g][c]) && wa.cycles.CycleStatus[g][c - 1] == kNormal &&
                  ((pair > 0 && rr > Extended(0.9) * pair && rr < Extended(1.1) * pair) ||
                   rr > 1.75f * static_cast<float>(wa.cycles.MeanRrInterval))))
                continue;
            int32_t count = 0;
            float sum = 0.0f;
            for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t lead = LeadOfSlot(g, k);
                if (wa.lead_complexes.LeadCycleClass[lead][c - 1] != 0) continue;
                float d = 0.0f;
                if (TDeformed(lead, c - 1, d)) {
                    ++count;
                    sum += d;
                }
            }
            if ((count > 1 && sum > Extended(2.6)) ||
                (wa.layout.ChannelsPerGroup <= 4 && count > 0 && sum > Extended(1.6))) {
                wa.final_stage.RhythmFlags[kBlockedAtrialExtrasystoles] = 1;
                codes[ecg_code::kRhythmClass] = kBlockedAtrialExtrasystoles;
            }
        }
}

}  // namespace ecg
