// Atrial activity outside the P wave, seen across the leads.
//
// AgreeExtraWavesAcrossLeads decides, for every group cycle, whether an
// extra atrial-like wave in the T-P interval, or a hump on the T wave, is
// seen in enough leads at once, and keeps one group position and one summed
// height (mm) of each.  Two waves of two leads coincide when they lie less
// than 17 samples apart.  The P-wave analysis and the rhythm analysis read
// the group tables.
//
// ScreenPEnergyAndFlutterHumps sums the P amplitudes of the leads into the
// P energy of the ECG, and in fast rhythms looks in each lead without
// detected atrial waves for T humps that recur where the second atrial wave
// of a flutter would fall, half an RR after the P wave.
#include <cstdlib>

#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

// Two waves of two leads closer than this are one wave (samples).
constexpr int kCoincidence = 17;
// An extra wave this close to where the cycle's own PQ puts the P onset is
// the P wave itself (samples).
constexpr int kOwnPWaveDistance = 20;
// Leads that show extra waves well enough to call them: I, II, III, aVR, aVL,
// aVF, V1 and V6; with fewer than six channels per group every lead.
bool ShowsExtraWaves(int16_t lead) {
    return lead <= 7 || lead == 12 || WA().layout.ChannelsPerGroup < 6;
}

// Signal units to millimetres, in double precision.
double Mm(int32_t units) { return static_cast<double>(units) / 10.0; }

// Partner leads of `lead` in group g, in group order: every other lead of
// the group; a single-channel group's lead is its own partner.
template <typename Visit>
void ForEachPartner(int g, int16_t lead, Visit visit) {
    const int cpg = WA().layout.ChannelsPerGroup;
    for (int k = 1; k <= cpg; ++k) {
        const int16_t l2 = LeadOfSlot(g, k);
        if (l2 != lead || cpg == 1) visit(l2);
    }
}

// The extra atrial-like wave of the cycle: census (with the T-P search for
// leads that have none yet), the lead whose wave most leads share, and the
// quorum.  Returns whether the quorum rejected the wave.
bool AgreeExtraWave(int g, int c) {
    WorkArea& wa = WA();
    DelineationTables& t = wa.points;
    FinalStageState& fs = wa.final_stage;
    const int cpg = wa.layout.ChannelsPerGroup;

    int n = 0;
    for (int k = 1; k <= cpg; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (!ShowsExtraWaves(lead)) continue;
        if (t.ExtraWavePosition[lead][c] == 0 && c > 1) FindTpPeak(ToInt16(g), ToInt16(c), lead);
        if (t.ExtraWavePosition[lead][c] > 0) ++n;
    }

    int best = 0;
    int unclear = 0;  // leads with a large P and no T hump before it
    if (n > 0) {
        for (int k = 1; k <= cpg; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            if (!ShowsExtraWaves(lead)) continue;
            const int32_t pos = t.ExtraWavePosition[lead][c];
            if (pos > 0) {
                int shared = 0;
                float h = static_cast<float>(Mm(t.ExtraWaveHeight[lead][c]));
                ForEachPartner(g, lead, [&](int16_t l2) {
                    if (std::llabs(static_cast<long long>(pos) - t.ExtraWavePosition[l2][c]) < kCoincidence) {
                        ++shared;
                        h = static_cast<float>(h + Mm(t.ExtraWaveHeight[l2][c]));
                    } else if (c > 1 &&
                               std::llabs(static_cast<long long>(pos) - t.THumpPosition[l2][c - 1]) < kCoincidence) {
                        // A T hump of the previous cycle at the same place:
                        // its own height counts.
                        ++shared;
                        h = static_cast<float>(h + Mm(t.THumpHeight[l2][c - 1]));
                    }
                });
                if (shared > best || fs.GroupExtraWaveHeight[g][c] < h) {
                    best = shared;
                    fs.GroupExtraWaveHeight[g][c] = h;
                    fs.GroupExtraWavePosition[g][c] = pos;
                }
            } else if (c > 1 && t.THumpPosition[lead][c - 1] == 0 &&
                       static_cast<long double>(t.CycleMeasures[lead][c][cycle_field::kP]) > Extended(1.3)) {
                ++unclear;
            }
        }
    }

    const int quorum = wa.params.LeadQuorum2;
    if (best < quorum || (best == quorum && unclear > quorum)) {
        // The summed height stays; the wave has no position any more.
        fs.GroupExtraWavePosition[g][c] = 0;
        return true;
    }
    return false;
}

// After a rejection: single-lead extra waves that lie where the P wave of
// the cycle's own (long) PQ begins are that P wave.
void DropExtraWavesAtOwnPWave(int g, int c) {
    WorkArea& wa = WA();
    const float pq = wa.pwave.CyclePq[g][c];
    if (!(static_cast<long double>(pq) > static_cast<long double>(wa.pwave.dpq0) + Extended(0.2))) return;
    const long long p_onset =
        static_cast<long long>(wa.points.CycleReference[g][c]) - RoundHalfEven(static_cast<double>(pq) * 250.0);
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        int32_t& pos = wa.points.ExtraWavePosition[lead][c];
        if (pos > 0 && std::llabs(p_onset - pos) < kOwnPWaveDistance) pos = 0;
    }
}

// The T hump of the cycle: the lead whose hump most leads share (an extra
// wave of the next cycle at the same place counts).  No quorum.
void AgreeTHump(int g, int c) {
    WorkArea& wa = WA();
    DelineationTables& t = wa.points;
    FinalStageState& fs = wa.final_stage;
    const int cycles = wa.cycles.CycleCount[g];
    int best = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        const int32_t pos = t.THumpPosition[lead][c];
        if (pos <= 0) continue;
        int shared = 0;
        float h = static_cast<float>(Mm(t.THumpHeight[lead][c]));
        ForEachPartner(g, lead, [&](int16_t l2) {
            if (std::llabs(static_cast<long long>(pos) - t.THumpPosition[l2][c]) < kCoincidence) {
                ++shared;
                h = static_cast<float>(h + Mm(t.THumpHeight[l2][c]));
            } else if (c < cycles &&
                       std::llabs(static_cast<long long>(pos) - t.ExtraWavePosition[l2][c + 1]) < kCoincidence) {
                // The next cycle's extra wave at the same place: its own
                // height counts.
                ++shared;
                h = static_cast<float>(h + Mm(t.ExtraWaveHeight[l2][c + 1]));
            }
        });
        if (shared > best || fs.GroupTHumpHeight[g][c] < h) {
            best = shared;
            fs.GroupTHumpEnd[g][c] = t.THumpEnd[lead][c];
            fs.GroupTHumpHeight[g][c] = h;
        }
    }
}

}  // namespace

void AgreeExtraWavesAcrossLeads() {
    WorkArea& wa = WA();
    // The P-wave analysis forms the PQ of the ECG and of its cycles later in
    // this stage; what an earlier ECG left there must not decide here.
    wa.pwave.dpq0 = 0.0f;
    wa.pwave.CyclePq.Fill(0.0f);
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (AgreeExtraWave(g, c)) DropExtraWavesAtOwnPWave(g, c);
            if (wa.selection.GroupTHump[g][c] > 0) AgreeTHump(g, c);
        }
    }
}

void ScreenPEnergyAndFlutterHumps() {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    const auto& rows = wa.meas.Measurements.Values;
    const DelineationTables& t = wa.points;
    AtrialWaveResults& atrial = wa.atrial;
    const int16_t heart_rate = wa.beatresults.HeartRate;
    fs.P_energ = 0.0f;
    fs.PEnergyClearLeads = 0.0f;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            // Summed field by field in single precision, left to right.
            fs.P_energ = fs.P_energ + rows[lead][lead_field::kPPositive] + rows[lead][lead_field::kPNegative];
            if (atrial.AtrialWaveAmplitude[lead] != 0) continue;

            int total = 0, humps = 0, placed = 0;
            // Half the RR after a P apex: where a second atrial wave falls.
            const int32_t half = RoundHalfEven(static_cast<float>(wa.cycles.MeanRrInterval) * 0.5f);
            if (heart_rate > 110) {
                for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
                    ++total;
                    const int hump = std::abs(static_cast<int>(t.THumpHeight[lead][c]));
                    const auto& f = t.CycleMeasures[lead][c];
                    if (hump < 5 || !(0.5f * f[cycle_field::kP] < static_cast<float>(hump))) continue;
                    ++humps;
                    if (!(static_cast<long double>(f[cycle_field::kPPositive]) > Extended(0.4))) continue;
                    const long long pos = t.THumpPosition[lead][c];
                    const long long p3 = t.LeadCyclePoints[lead][c][3];
                    const long long p4 = t.LeadCyclePoints[lead][c][4];
                    if (p3 > 0 && p3 + half - 10 < pos && pos < p3 + half + 10)
                        ++placed;
                    else if (p4 > 0 && p4 + half - 10 < pos && pos < p4 + half + 10)
                        ++placed;
                }
            }
            if (static_cast<long double>(humps) <= Extended(0.3) * total) {
                fs.PEnergyClearLeads =
                    fs.PEnergyClearLeads + rows[lead][lead_field::kPPositive] + rows[lead][lead_field::kPNegative];
            } else if ((atrial.AtrialRate > 0 && static_cast<float>(humps) > 0.5f * static_cast<float>(total)) ||
                       static_cast<float>(placed) > 0.5f * static_cast<float>(total)) {
                // Flutter waves riding on the T waves of this lead.
                const float size = 10.0f * t.CycleMeasures[lead][0][cycle_field::kP];
                atrial.AtrialAmplitudeSum = ToInt16(atrial.AtrialAmplitudeSum + RoundHalfEven(size));
                if (atrial.AtrialRate == 0) atrial.AtrialRate = ToInt16(2 * heart_rate);
                fs.RhythmFlags[rhythm_flag::kPossibleFlutter] = 1;
            }
        }
    }
}

}  // namespace ecg
