// P-P intervals: the characteristic P duration of the ECG, the P time mark
// of every cycle, the intervals between the marks of consecutive cycles, the
// representative interval MeanPP and the shortest confirmed interval MinPP.
//
// AnalysePPIntervals runs, in this order:
//   - the characteristic P lead: among the leads with enough characteristic
//     cycles and a P phase of 0.8 mm or more, the one with the longest P
//     duration at a comparable height, or a clearly higher P, never a
//     noisier lead; its P duration becomes CharacteristicP;
//   - without such a lead, the P duration weighted by the characteristic
//     cycles and P height of the leads with a plain P wave;
//   - in both, under broadband noise, no lead whose averaged P is narrow
//     at a fifth of its height while its P duration reads 0.12 s or more;
//   - the P mark of every cycle, 10 samples after its P onset, and the P-P
//     intervals;
//   - MeanPP, the interval with the least total absolute deviation from all
//     intervals;
//   - MinPP, the mean of a short normal interval and its closest partner.
// Leads V2..V5 take no part in the P duration in groups of six or more
// leads (their P waves run into the preceding T waves).
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis/measurement/measurement_operations.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

// Leads V2..V5.
constexpr int16_t kFirstInnerChestLead = 8, kLastInnerChestLead = 11;
constexpr int kChestRuleChannels = 6;
// The P mark lies this many samples after the P onset.
constexpr int32_t kMarkAfterOnset = 10;
// A short interval is confirmed by a partner closer than this, samples.
constexpr int kPartnerDistance = 50;
constexpr int kNoPartner = 1000;

bool TakesPartInPDuration(int16_t lead) {
    return !(WA().layout.ChannelsPerGroup >= kChestRuleChannels && lead >= kFirstInnerChestLead &&
             lead <= kLastInnerChestLead);
}

template <typename Visit>
void ForEachLeadWithGroup(Visit visit) {
    const WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) visit(g, LeadOfSlot(g, k));
}

// Under broadband noise a lead whose averaged P is narrow at a fifth of its
// height holds no P of 0.12 s: a duration that long rests on the single
// cycles whose P onset and end the noise moved, and stands for no P
// duration of the ECG.  The duration is compared as the tables read it, in
// single precision (a stored 0.12 s lies just below its extended value).
bool NoiseStretchedPDuration(int16_t lead, float duration) {
    return PDurationOfAveragedCycle(lead) && duration >= 0.12f;
}

bool EnoughCharacteristicCycles(int g, int16_t lead) {
    const PWaveState& pw = WA().pwave;
    return pw.CharCycleCount[lead] > Extended(0.3) * pw.SelectedCycleCount[g];
}

// The lead whose P duration stands for the ECG; false when none qualifies.
bool ChooseCharacteristicPLead() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const auto& rows = wa.meas.Measurements.Values;
    const auto& noise = wa.noise.NoiseLevel;
    pw.CharacteristicP = 0.0f;
    int16_t best = 0;
    float amax = 0.0f;
    ForEachLeadWithGroup([&](int g, int16_t l) {
        if (!TakesPartInPDuration(l) || !EnoughCharacteristicCycles(g, l)) return;
        const auto& r = rows[l];
        const bool tall = Extended(0.8) <= pw.Ap1[l] || Extended(0.8) <= pw.Ap2[l] ||
                          Extended(0.8) <= r[lead_field::kPPositive] || Extended(0.8) <= r[lead_field::kPNegative];
        if (!tall) return;
        const float duration = r[lead_field::kPDuration], height = r[lead_field::kP];
        if (NoiseStretchedPDuration(l, duration)) return;
        bool take = best == 0;
        if (!take) {
            const bool quieter = noise[l] <= noise[best];
            take = (duration > pw.CharacteristicP && height > amax / Extended(1.3) && quieter) ||
                   (height > Extended(1.3) * amax && quieter);
        }
        if (!take) return;
        best = l;
        pw.CharacteristicP = duration;
        amax = height;
    });
    return best != 0;
}

void WeighPDurationOfPlainLeads() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const auto& rows = wa.meas.Measurements.Values;
    const float least_cycles = 2.0f * wa.time.RecordLengthFactor;
    float s = 0.0f, t = 0.0f;
    ForEachLeadWithGroup([&](int g, int16_t l) {
        if (!TakesPartInPDuration(l) || !EnoughCharacteristicCycles(g, l)) return;
        if (!(pw.CharCycleCount[l] >= least_cycles)) return;
        if (!(Extended(0.4) <= pw.Ap1[l] || Extended(0.4) <= pw.Ap2[l])) return;
        const float duration = rows[l][lead_field::kPDuration];
        if (!(Extended(0.05) < duration && duration < Extended(0.17)) || NoiseStretchedPDuration(l, duration)) return;
        const float d = static_cast<float>(pw.CharCycleCount[l]) * rows[l][lead_field::kP];
        s += d;
        t += d * duration;
    });
    if (s > 0.0f) pw.CharacteristicP = t / s;
}

void MarkPWaves() {
    WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    PacemakerMigration& mig = wa.migration;
    const float strong = 6.0f * wa.params.LeadShareFactor;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        for (int c = 1; c <= n; ++c) {
            const int32_t onset = wa.points.CycleReference[g][c];
            if (pw.PWaveWeight[g][c] > strong && onset > 0) {
                const float pq_samples = 250.0f * pw.CyclePq[g][c];
                mig.PPosition[g][c] = AddInt32(SubInt32(onset, RoundHalfEven(pq_samples)), kMarkAfterOnset);
            } else if (wa.points.GroupPoint1[g][c] > 0) {
                mig.PPosition[g][c] = AddInt32(wa.points.GroupPoint1[g][c], kMarkAfterOnset);
            }
        }
        for (int c = 1; c < n; ++c) {
            if (mig.PPosition[g][c] > 0 && mig.PPosition[g][c + 1] > 0)
                mig.PPInterval[g][c] = ToInt16(static_cast<long long>(mig.PPosition[g][c + 1]) - mig.PPosition[g][c]);
        }
    }
}

template <typename Visit>
void ForEachInterval(Visit visit) {
    const WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) visit(g, c, wa.migration.PPInterval[g][c]);
}

void ChooseMeanPP() {
    PacemakerMigration& mig = WA().migration;
    int32_t best = 0;
    ForEachInterval([&](int, int, int16_t p) {
        if (p <= 0) return;
        int32_t d = 0;
        ForEachInterval([&](int, int, int16_t q) {
            if (q > 0) d = AddInt32(d, std::abs(p - q));
        });
        if (mig.MeanPP == 0 || d < best) {
            mig.MeanPP = p;
            best = d;
        }
    });
}

void ChooseMinPP() {
    const WorkArea& wa = WA();
    PacemakerMigration& mig = WA().migration;
    mig.MinPP = mig.MeanPP;
    ForEachInterval([&](int g, int c, int16_t p) {
        if (wa.cycles.CycleStatus[g][c] != kStatusNormal || !(p > 0 && p < mig.MinPP)) return;
        int e = kNoPartner;
        ForEachInterval([&](int g2, int c2, int16_t q) {
            if ((g2 == g && c2 == c) || wa.cycles.CycleStatus[g2][c2] != kStatusNormal || q <= 0) return;
            const int distance = std::abs(q - p);
            if (distance < kPartnerDistance && distance < e) {
                mig.MinPP = ToInt16(RoundHalfEven((static_cast<double>(q) + p) / 2.0));
                e = distance;
            }
        });
    });
}

}  // namespace

void AnalysePPIntervals() {
    if (!ChooseCharacteristicPLead()) WeighPDurationOfPlainLeads();
    MarkPWaves();
    ChooseMeanPP();
    ChooseMinPP();
}

}  // namespace ecg
