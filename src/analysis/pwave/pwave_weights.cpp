// P-wave weight of every group cycle: how strongly the leads of the group
// show a P wave where the cycle's PQ puts it.
//
// Each lead but aVR adds its total P amplitude (mm) above its noise
// allowance (NoiseLevel / 20), less a penalty for a doubtful P shape, scaled
// by 1 - 20 D for a lead PQ that lies D seconds from the cycle's PQ (a lead
// 50 ms or more away adds nothing).  Leads that failed the delineation, have
// a PQ of 50 ms or less, or a P of 0.31 mm or less add nothing either.
// Excluded cycles and cycles without an anchor are not written.
#include <cmath>
#include <cstdint>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

void ComputePWaveWeights() {
    WorkArea& wa = WA();
    const DelineationTables& t = wa.points;
    PWaveState& pw = wa.pwave;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (t.CycleReference[g][c] <= 0 || wa.cycles.CycleStatus[g][c] == kExcludedCycle) continue;
            float w = 0.0f;
            for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t l = LeadOfSlot(g, k);
                if (l == kLeadAVR || t.DelineationFailed[l][c] != 0) continue;
                const auto& f = t.CycleMeasures[l][c];
                const float pq = f[cycle_field::kPq];
                if (!(static_cast<long double>(pq) > Extended(0.05))) continue;
                const float p = f[cycle_field::kP];
                const double noise = NoiseAllowance(l);
                if (!(static_cast<long double>(p) > Extended(0.31)) || !(static_cast<double>(p) > noise)) continue;
                const float a = ReducedPAmplitude(p, noise, t.LeadCycleShapeCodes[l][c][cycle_code::kPShape]);
                if (!(a > 0.0f)) continue;
                const float d = std::fabs(pq - pw.CyclePq[g][c]);
                if (!(static_cast<long double>(d) <= Extended(0.05))) continue;
                const float factor = 1.0f - 20.0f * d;
                w = w + factor * a;
            }
            pw.PWaveWeight[g][c] = w;
        }
    }
}

}  // namespace ecg
