// Leads whose cycles show a P wave clearly and consistently, cycle after
// cycle, and the P size of their averaged cycles.
//
// A lead enters when its averaged P wave is large enough against the
// atrial waves found in it (the chest leads V2..V5 of a group of six or more
// leads only with a tall P or a PQ that leaves room before the QRS).  Its
// cycles are then sorted: a clear P wave (like the averaged one, at the
// averaged PQ) counts for the lead, a missing, small or displaced one and
// a P wave that the P search found as a run of similar waves count against
// it.  Sizes are millimetres, durations seconds.
#include <cmath>

#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

struct LeadCounts {
    int examined = 0;  // T
    int clear = 0;     // A: cycles with a clear, stable P wave
    int shape = 0;     // B: sum of the P shape codes
    int unclear = 0;   // N: cycles without a clear P wave
};

bool IsChestV2ToV5(int16_t lead) { return lead >= 8 && lead <= 11; }

bool LeadEnters(int16_t lead) {
    const WorkArea& wa = WA();
    const auto& m = wa.meas.Measurements.Values;
    const int cpg = wa.layout.ChannelsPerGroup;
    if (IsChestV2ToV5(lead) && cpg >= 6) {
        const bool room = m[lead][lead_field::kPq] > 0.0f &&
                          (static_cast<Real>(m[0][ecg_field::kQt]) + m[lead][lead_field::kPq]) * 250 + 60 <
                              wa.cycles.MeanRrInterval;
        if (!(m[lead][lead_field::kPPositive] >= 1.5f || room)) return false;
    }
    const Real p_size = m[lead][lead_field::kP];
    return (p_size >= Extended(0.4) && 2.0 * wa.atrial.AtrialWaveAmplitude[lead] / 10.0 < p_size) ||
           (p_size > Extended(0.2) && cpg == 1);
}

// Whether cycle c of group g is examined in the lead.
bool CycleExamined(int g, int c, int16_t lead) {
    const WorkArea& wa = WA();
    const uint8_t st = wa.cycles.CycleStatus[g][c];
    const int rr = wa.beatpass.CycleRrIntervals[g][c - 1];
    const Real long_enough = Extended(0.8) * wa.cycles.MeanRrInterval;
    if (!(st == 0 || (st != 3 && rr > long_enough && rr > 120))) return false;
    if (wa.points.DelineationFailed[lead][c] != 0) return false;
    const uint8_t prev = wa.cycles.CycleStatus[g][c - 1];
    if ((prev == 4 || prev == 5 || prev == 10) && !(rr >= long_enough)) return false;
    return true;
}

void CountCycles(int g, int16_t lead, LeadCounts& n) {
    using namespace cycle_field;
    const WorkArea& wa = WA();
    const auto& m = wa.meas.Measurements.Values;
    const auto& cm = wa.points.CycleMeasures[lead];
    const auto& f0 = cm[0];
    const int cpg = wa.layout.ChannelsPerGroup;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    const Real p_sum = static_cast<Real>(m[lead][lead_field::kPPositive]) + m[lead][lead_field::kPNegative];
    for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        if (!CycleExamined(g, c, lead)) continue;
        ++n.examined;
        const auto& f = cm[c];
        const int code9 = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPShape];
        const int32_t mc = wa.migration.MigrationClass[lead][c];
        const Real d = std::fabs(static_cast<Real>(f[kPPositive]) - m[lead][lead_field::kPPositive]) +
                       std::fabs(static_cast<Real>(f[kPNegative]) - m[lead][lead_field::kPNegative]);
        const int rr = wa.beatpass.CycleRrIntervals[g][c - 1];
        // T-P stretch before the cycle: its RR less the previous QT.
        const Real tp = static_cast<Real>(rr) / 250 - cm[c - 1][kQt];
        const Real pq_shift = std::fabs(static_cast<Real>(f[kPq]) - f0[kPq]);
        const Real t_size = static_cast<Real>(f[kTPositive]) + f[kTNegative];
        if (cpg > 1) {
            if (code9 > 0) {
                n.shape += code9;
            } else if (f[kP] < Extended(0.4) || (f[kP] < 0.5f && f[kPDuration] == 0.0f)) {
                ++n.unclear;
            } else if (f[kPq] > f0[kPq] + Extended(0.1) && f[kPq] > Extended(0.28) && f[kPq] > tp - Extended(0.08) &&
                       4 * static_cast<Real>(f[kP]) < t_size) {
                ++n.unclear;  // a long PQ reaching back into the T wave
            } else if ((mc == -1 || mc == 0 || mc == 5) &&
                       static_cast<Real>(f[kPPositive]) + f[kPNegative] > Extended(0.4) &&
                       (f[kPDuration] > Extended(0.04) || mean_rr > 250) && pq_shift < Extended(0.06) &&
                       (f[kPq] <= tp - Extended(0.08) || f[kPAngle] > 40.0f || 4 * static_cast<Real>(f[kP]) > t_size)) {
                ++n.clear;
            } else if ((d > 0.5 * p_sum || d > Extended(1.1)) && (rr < 250 || pq_shift > Extended(0.06))) {
                ++n.unclear;
            }
        } else {
            if (code9 > 0) n.shape += code9;
            const bool unclear = mc == 4 || code9 > 2 || (code9 == 2 && f[kPPositive] < Extended(0.7)) ||
                                 (d > Extended(0.7) * p_sum && d >= Extended(0.6)) || d > 2.0 ||
                                 pq_shift > Extended(0.08) || f[kPq] < Extended(0.06) ||
                                 (mc != 0 && f[kPPositive] < Extended(0.15));
            if (unclear) {
                ++n.unclear;
            } else if (f[kP] > Extended(0.03) * wa.noise.InterbeatSwing[lead][c] && f[kPPositive] > Extended(0.15) &&
                       f[kPq] > Extended(0.06) && pq_shift < Extended(0.06)) {
                ++n.clear;
            }
        }
    }
}

bool LeadCounted(const LeadCounts& n) {
    const Real rlf = WA().time.RecordLengthFactor;
    const int against = n.unclear + n.shape;
    return (n.clear > rlf && n.clear > Extended(0.4) * n.examined && 2.5 * n.shape <= n.clear &&
            against < Extended(0.85) * n.clear && n.clear > against + rlf) ||
           (against <= rlf && n.clear > 3 * rlf + against);
}

}  // namespace

void CountAtrialWaveLeads() {
    WorkArea& wa = WA();
    RhythmState& r = wa.rhythm;
    r.Amerc = 0;
    r.AmercPSum = 0.0f;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            if (!LeadEnters(lead)) continue;
            LeadCounts n;
            CountCycles(g, lead, n);
            if (!LeadCounted(n)) continue;
            r.Amerc = ToByte(r.Amerc + 1);
            r.AmercPSum += wa.meas.Measurements.Values[lead][lead_field::kP];
        }
    }
}

}  // namespace ecg
