// Aberrant cycles: supraventricular extrasystoles conducted with a wide or
// deformed complex.
//
// DetectAberrantCycles looks at the premature cycles that carry a
// ventricular status (4, or 10 when the cycle came early) and gives them
// status 5 when an atrial wave can be seen ahead of them.  For every lead
// group, in order:
//   1. the candidates: cycles 2..n of status 4, and of status 10 whose
//      coupling interval is clearly shorter than the interval after them;
//   2. the smallest morphology total of the candidate against the group's
//      aberrant cycles found so far (how much it resembles them);
//   3. the T-wave test: a candidate that starts right at the end of the
//      preceding T wave, early, after a normal or supraventricular cycle,
//      is aberrant when that T wave differs from the lead's averaged T wave
//      as an atrial wave riding on it makes it differ, in enough leads (a
//      T wave the candidate cuts short is left unjudged where most T waves
//      of the group are cut short too);
//   4. the P-wave test: else, a candidate with a P wave of its own and a
//      plausible PQ in several leads that agree on it is aberrant;
//   5. the return pass (with argument 0, after a relabelling in this call):
//      the first plainly ventricular cycle of the group is the template,
//      and every aberrant cycle of its form goes back to status 4.
// RR[k] is the interval from the QRS onset of cycle k to that of cycle
// k + 1 (samples at 250 per second), so RR[c - 1] ends at cycle c.
// Amplitudes are millimetres, durations seconds, the T slope angle degrees.
#include <cmath>

#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/reference_cycles.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;

namespace {

constexpr int16_t kEarlyByTWave = 3;
// Total of a candidate that resembles no aberrant cycle.
constexpr int16_t kNoResemblance = 10000;
constexpr uint8_t kRelabelled = 2;  // AberrantEctopyCode after a relabelling

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
int16_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }
float Measure(int lead, int c, int field) { return WA().points.CycleMeasures[lead][c][field]; }
float Averaged(int lead, int field) { return WA().meas.Measurements.Values[lead][field]; }

bool IsCandidate(int g, int c) {
    const uint8_t s = Status(g, c);
    return s == kVentricular || (s == kVentricularKind && Rr(g, c - 1) < Extended(0.85) * Rr(g, c));
}

// The smallest total against the aberrant cycles of the group that the
// candidate deviates from in few enough leads.
int16_t ResemblanceToAberrantCycles(int g, int c) {
    WorkArea& wa = WA();
    int16_t best = kNoResemblance;
    for (int k = 2; k <= wa.cycles.CycleCount[g]; ++k) {
        if (Status(g, k) != kAberrant) continue;
        StoreReferenceDeflections(g, k);
        int16_t total = 0, deviating = 0, similar = 0;
        CompareCycleMorphology(static_cast<int16_t>(g), static_cast<int16_t>(c), static_cast<int16_t>(k), total,
                               deviating, similar);
        if (deviating <= wa.params.LeadQuorum4 && total < best) best = total;
    }
    return best;
}

// Whether the T wave of the previous cycle in this lead is deformed as an
// atrial wave on it deforms it: taller or less negative than the averaged
// T wave, steeper, or humped; or deeper than it.  d1 is the rise of T+, d2
// the fall of T-, s the averaged T size (mm).
bool TWaveDeformed(int lead, int prev, float d1, float d2, float s) {
    const float both = d1 + d2;
    const float angle = Measure(lead, prev, cycle_field::kTAngle);
    return d1 > Extended(2.0) ||
           (d1 > Extended(0.5) && both > Extended(1.2) && both > 0.5f * s) ||
           (d1 > Extended(0.7) && d2 < Extended(0.4) && d1 > Extended(0.8) * s) ||
           (d1 > Extended(0.7) && both > 2.0f * s) ||
           (d1 > Extended(0.7) &&
            ((angle > 2.0f * Averaged(lead, lead_field::kTAngle) && angle > 90.0f) ||
             WA().points.THumpPosition[lead][prev] > 0)) ||
           d2 < Extended(-2.0) || (d2 < Extended(-1.1) && both < 0.5f * (-s));
}

// Whether the next cycle starts at or before the end of cycle k's T wave:
// that T wave is cut short, its end only estimated over the next complex.
bool TCutShort(int g, int k) {
    const int32_t next_onset = WA().beatpass.FusedQrsOnset[g][k + 1];
    return next_onset > 0 && next_onset <= WA().twave.TEnd[g][k];
}

// Whether most normal or supraventricular cycles of the group have their T
// wave cut short by the next complex, as in a close-coupled bigeminy: the
// lead's averaged T wave then is one of cut T waves too, and a cut T wave
// set against it differs by where the next complex's upstroke closed its
// window, from cycle to cycle, with no atrial wave on it.
bool MostTWavesCutShort(int g) {
    int cut = 0, cycles = 0;
    for (int k = 1; k < WA().cycles.CycleCount[g]; ++k) {
        if (Status(g, k) != kNormal && Status(g, k) != kSupraventricular) continue;
        ++cycles;
        if (TCutShort(g, k)) ++cut;
    }
    return 2 * cut > cycles;
}

// The T-wave test of candidate c with resemblance total s_min; true when
// the cycle was relabelled.  A T wave cut short by the candidate is not
// judged where most T waves of the group are cut short.
bool AtrialWaveInPrecedingT(int g, int c, int16_t s_min) {
    WorkArea& wa = WA();
    const int32_t onset = wa.beatpass.FusedQrsOnset[g][c];
    const uint8_t prev_status = Status(g, c - 1);
    if (TCutShort(g, c - 1) && MostTWavesCutShort(g)) return false;
    if (!(onset > 0 && static_cast<long long>(onset) - wa.twave.TEnd[g][c - 1] < 26 &&
          Rr(g, c - 1) < Extended(0.9) * wa.cycles.MeanRrInterval &&
          (prev_status == kNormal || prev_status == kSupraventricular)))
        return false;
    int16_t flagged = 0;
    float sum = 0.0f;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (wa.lead_complexes.LeadCycleClass[lead][c - 1] != 0) continue;
        const float d1 = Measure(lead, c - 1, cycle_field::kTPositive) - Averaged(lead, lead_field::kTPositive);
        const float d2 = Averaged(lead, lead_field::kTNegative) - Measure(lead, c - 1, cycle_field::kTNegative);
        const float s = Averaged(lead, lead_field::kTPositive) + Averaged(lead, lead_field::kTNegative);
        if (!TWaveDeformed(lead, c - 1, d1, d2, s)) continue;
        flagged = ToInt16(flagged + 1);
        sum += std::fabs(d1 + d2);
    }
    const bool relabel = (flagged >= 2 && sum > Extended(2.3)) ||
                         (flagged >= 1 && sum > Extended(1.8) &&
                          (wa.layout.ChannelsPerGroup <= 4 || s_min < wa.params.LeadQuorumReal));
    if (!relabel) return false;
    Status(g, c) = kAberrant;
    wa.final_stage.AberrantEctopyCode = kRelabelled;
    wa.meas.Measurements.EcgCodes[ecg_code::kAberrantEarly] = kEarlyByTWave;
    return true;
}

// Leads that show P waves well: with six leads or more per group the limb
// leads, V1 and V6.
bool TakesPart(int lead) {
    return WA().layout.ChannelsPerGroup < 6 || lead <= 7 || lead == 12;
}

// A P wave of its own in the lead: above 0.4 mm with a PQ above 0.08 s,
// not wider than max_duration unless its slope is positive.
bool HasOwnP(int lead, int c, double max_duration) {
    return Measure(lead, c, cycle_field::kP) > Extended(0.4) && Measure(lead, c, cycle_field::kPq) > Extended(0.08) &&
           (Measure(lead, c, cycle_field::kPDuration) <= Extended(max_duration) ||
            Measure(lead, c, cycle_field::kPAngle) > 0.0f);
}

// The P-wave test of candidate c: relabels it when the best-supported P
// wave (its amplitude times those of the leads that agree on its PQ) is
// strong enough and its PQ short enough for a conducted beat.
void OwnPWave(int g, int c) {
    WorkArea& wa = WA();
    const long double m = wa.cycles.MeanRrInterval;
    if (Rr(g, c - 1) < wa.qtnorms.ExpectedQtSamples + 20) return;
    const int32_t p1_prev = wa.points.GroupPoint1[g][c - 1], p1 = wa.points.GroupPoint1[g][c];
    if (p1_prev > 0 && p1 > 0 && static_cast<long long>(p1) - p1_prev >= Extended(1.05) * m) return;
    int32_t t_end = 0;
    if (wa.points.GroupPoint20[g][c - 1] > 0)
        t_end = wa.points.GroupPoint20[g][c - 1];
    else if (wa.points.GroupPoint18[g][c - 1] > 0)
        t_end = wa.points.GroupPoint18[g][c - 1];
    if (static_cast<long long>(wa.points.CycleReference[g][c]) - t_end < 20) return;

    const int channels = wa.layout.ChannelsPerGroup;
    float wes = 0.0f, pq = 0.0f;
    for (int k = 1; k <= channels; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (!TakesPart(lead)) continue;
        const int32_t onset = wa.lead_complexes.LeadQrsOnset[lead][c];
        if (Status(g, c - 1) != kExcluded && t_end > 0 && onset > 0 && onset < static_cast<long long>(t_end) + 25)
            continue;
        if (!HasOwnP(lead, c, 0.12)) continue;
        const float own_pq = Measure(lead, c, cycle_field::kPq);
        float w = 0.0f;
        for (int j = 1; j <= channels; ++j) {
            const int16_t partner = LeadOfSlot(g, j);
            if (!TakesPart(partner) || (partner == lead && channels != 1)) continue;
            if (!HasOwnP(partner, c, 0.1)) continue;
            if (!(std::fabs(own_pq - Measure(partner, c, cycle_field::kPq)) <= Extended(0.04))) continue;
            w += Measure(lead, c, cycle_field::kP) * Measure(partner, c, cycle_field::kP);
        }
        if (w > wes) {
            wes = w;
            pq = own_pq;
        }
    }
    if (wes > Extended(0.2) * wa.params.LeadQuorum1 + Extended(0.4) && pq < Extended(0.28)) {
        Status(g, c) = kAberrant;
        wa.final_stage.AberrantEctopyCode = kRelabelled;
    }
}

// Aberrant cycles of the form of the group's first plainly ventricular
// cycle go back to status 4.
void ReturnVentricularForms(int g) {
    WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    int reference = 0;
    for (int r = 1; r <= n - 1; ++r)
        if (Status(g, r) == kVentricular && Rr(g, r - 1) > 80) {
            reference = r;
            break;
        }
    if (reference == 0) return;
    StoreReferenceDeflections(g, reference);
    for (int c = 2; c <= n; ++c) {
        if (Status(g, c) != kAberrant) continue;
        int16_t total = 0, deviating = 0, similar = 0;
        CompareCycleMorphology(static_cast<int16_t>(g), static_cast<int16_t>(c), static_cast<int16_t>(reference),
                               total, deviating, similar);
        if (deviating < wa.params.LeadQuorum4 || total < wa.params.LeadQuorumReal) {
            Status(g, c) = kVentricular;
            wa.final_stage.AberrantReturnFlag = 1;
        }
    }
}

}  // namespace

void DetectAberrantCycles(uint8_t return_pass) {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    fs.AberrantEctopyCode = 0;
    fs.AberrantReturnFlag = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!IsCandidate(g, c)) continue;
            const int16_t s_min = ResemblanceToAberrantCycles(g, c);
            if (AtrialWaveInPrecedingT(g, c, s_min)) continue;
            OwnPWave(g, c);
        }
        // The mark is kept over the groups: a relabelling in an earlier group
        // lets the return pass run in the later ones too.
        if (return_pass == 0 && fs.AberrantEctopyCode > 0) ReturnVentricularForms(g);
    }
}

}  // namespace ecg
