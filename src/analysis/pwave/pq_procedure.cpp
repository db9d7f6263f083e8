// The PQ of the ECG (dpq0, seconds; 0 = no measurable PQ) and its weight
// wespq, the revised PQ and P weight of every cycle, and the PQ range of the
// strong cycles into row 0 of Measurements ("PQmin", "PQmax").  An ECG of at
// most four leads with weak P evidence and mostly unusable cycles is
// refused.  The steps are listed in pq_procedure.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/measurement/averaged_p_edge.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/pwave/pwave.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

constexpr int32_t kWideQrs = 30;          // samples: 0.12 s
constexpr int kRepresentativeCycle = 0;    // cycle index of the leads' representative values
constexpr int16_t kLeadII = 2;
// The beats after the pauses of early beats that show their P wave at the
// ECG's PQ: the least count, and the spread of their PQ about dpq0, seconds.
constexpr int kLeastLedPauses = 3;
constexpr double kPauseBeatPqSpread = 0.03;
// An upright P wave: its positive phase more than twice the negative one.
constexpr float kUprightPShare = 2.0f;
// Samples (some 0.05 s, half the span over which a wave found is judged the T
// wave's) by which a P wave's onset stands before that wave's to be
// another wave.
constexpr int kSameWaveReach = 13;
// Seconds by which the shortest PQ of the leads chosen over several lead
// groups stands below the next for its lead to be dropped.
constexpr double kLonePqGap = 0.01;

// Visits the leads of all groups in slot order.
template <typename Visit>
void ForEachLead(Visit visit) {
    const WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) visit(LeadOfSlot(g, k));
}

// Leads wanted for the PQ.
int WantedLeadCount() {
    const int n = WA().layout.LeadCount;
    if (n <= 3) return n;
    if (n <= 6) return 3;
    if (n == 12) return 6;
    return RoundHalfEven(static_cast<double>(static_cast<Real>(n) * Extended(0.55)));
}

// A cycle that takes part in the final weight and the PQ range.
bool StrongCandidate(int g, int c) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    return wa.cycles.CycleStatus[g][c] < kExcludedCycle && pw.CycleInWork[g][c] > 0 &&
           static_cast<Real>(pw.CyclePq[g][c]) > Extended(0.06);
}

// A strong candidate that reads a PQ of its own for the PQ range: above
// half the second largest weight `m2`, its P wave no noise excursion taken
// in the T-P stretch (two such excursions of the noise over a light tremor
// would stand beyond the second extremes and read a varying PQ).
bool RangeCandidate(int g, int c, float m2) {
    return StrongCandidate(g, c) && WA().pwave.PWaveWeight[g][c] > 0.5f * m2 && !EarlierWaveWithinNoise(g, c);
}

// Final weight of the cycles whose PQ lies within 0.05 s of dpq0; returns
// the second largest cycle weight and counts the cycles within 0.02 s with a
// weight above 1.4.
float FormFinalWeight(int& agreeing) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    pw.wespq = 0.0f;
    agreeing = 0;
    float m1 = 0.0f, m2 = 0.0f;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const float w = pw.PWaveWeight[g][c];
            if (!StrongCandidate(g, c) || !(w > 0.0f)) continue;
            const float d = std::fabs(pw.CyclePq[g][c] - pw.dpq0);
            if (!(static_cast<Real>(d) <= Extended(0.05))) continue;
            pw.wespq += (1.0f - 20.0f * d) * w;
            if (static_cast<Real>(d) <= Extended(0.02) && static_cast<Real>(w) > Extended(1.4)) ++agreeing;
            if (w > m1) {
                m2 = m1;
                m1 = w;
            } else if (w > m2) {
                m2 = w;
            }
        }
    }
    return m2;
}

// The PQ range of a recording stored in several lead groups.  The groups
// are read over the same beats, each from its own leads, so that a P wave
// the noise raised out of line in one beat stands in the readings of each
// group that sees it: the second extremes, which leave one outlying cycle
// out, would take it for the range.  One reading per group is left out at
// each end instead (the GroupCount + 1-th readings from each end), as one
// beat of a single group is; fewer readings than that give no range.
void RangeInsideGroupOutliers(float m2, float& low, float& high) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    const std::size_t k = static_cast<std::size_t>(wa.layout.GroupCount) + 1;
    std::vector<float> pqs;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (RangeCandidate(g, c, m2)) pqs.push_back(pw.CyclePq[g][c]);
    if (pqs.size() < k) {
        low = high = 0.0f;
        return;
    }
    std::sort(pqs.begin(), pqs.end());
    low = pqs[k - 1];
    high = pqs[pqs.size() - k];
}

// PQ extremes of the strong cycles; with a spread of the second extremes
// beyond 0.04 s they become the PQ range of the ECG (for several lead
// groups, of the readings inside the groups' outliers).
void FormPqRange(float m2) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    pw.LargestCyclePq = pw.Pqma2 = pw.SmallestCyclePq = pw.Pqmi2 = 0.0f;
    if (!(static_cast<Real>(m2) > Extended(0.8))) return;
    bool above_noise = false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!RangeCandidate(g, c, m2)) continue;
            if (pw.PWaveWeight[g][c] > GroupNoiseSum(ToInt16(g))) above_noise = true;
            const float q = pw.CyclePq[g][c];
            if (q > pw.LargestCyclePq) {
                pw.Pqma2 = pw.LargestCyclePq;
                pw.LargestCyclePq = q;
            } else if (q > pw.Pqma2) {
                pw.Pqma2 = q;
            }
            if (pw.SmallestCyclePq == 0.0f || q < pw.SmallestCyclePq) {
                pw.Pqmi2 = pw.SmallestCyclePq;
                pw.SmallestCyclePq = q;
            } else if (pw.Pqmi2 == 0.0f || q < pw.Pqmi2) {
                pw.Pqmi2 = q;
            }
        }
    }
    // P waves that all stand within the noise the leads carry together (a
    // sinus P wave of 0.1 to 0.15 mV under 0.1 mV of muscle noise) have
    // their onsets moved by the noise's humps: two cycles of eleven read
    // 0.04 s early on one side leave the second extremes a spread that no
    // conduction made.  Such readings give the ECG no PQ range.
    if (!above_noise) return;
    float low = pw.Pqmi2, high = pw.Pqma2;
    if (wa.layout.GroupCount > 1) RangeInsideGroupOutliers(m2, low, high);
    if (static_cast<Real>(high - low) > Extended(0.04)) {
        auto& row0 = wa.meas.Measurements.Values[0];
        row0[ecg_field::kSmallestPq] = low;
        row0[ecg_field::kLargestPq] = high;
    }
}


// A sinus rhythm with frequent supraventricular extrasystoles at 120 per
// minute or more shows its P wave clear of the T wave before only after the
// pause that follows each early beat: there the P waves stand at the ECG's
// PQ (within kPauseBeatPqSpread of dpq0), while the early beat's own P wave
// and those of the sinus beats at the basic interval stand on the T wave
// before and are seldom found.  Where the beat after every pause of an
// early beat (its interval before under four fifths of the pause) shows
// such a P wave, kLeastLedPauses times at least, the P waves lead the
// beats.  A tachycardia's complexes follow at one interval and have no such
// pauses.
bool PWavesLeadTheBeatsAfterPauses() {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    int pauses = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const auto& rr = wa.beatpass.CycleRrIntervals[g];
        for (int c = 3; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.cycles.CycleStatus[g][c] < kExcludedCycle)) continue;
            if (!(rr[c - 2] > 0 && 5 * rr[c - 2] < 4 * rr[c - 1])) continue;
            const Real spread = std::fabs(static_cast<Real>(pw.CyclePq[g][c]) - static_cast<Real>(pw.dpq0));
            if (!(pw.CyclePq[g][c] > 0.0f) || spread > Extended(kPauseBeatPqSpread)) return false;
            ++pauses;
        }
    }
    return pauses >= kLeastLedPauses;
}

// P waves of an independent atrial rhythm before the complexes of a
// wide-complex rhythm at 100 per minute or more: one stands clear of the T
// waves before a complex only now and then, and those found fall within
// the short stretch between the end of the T wave and the next complex, at
// nearly one PQ.  A conducted rhythm, with a bundle-branch block or
// pre-excitation, shows its P wave before nearly every complex.  Where in
// every lead group fewer than two in three of the cycles that are not
// excluded have a P wave before them, the P waves lead no complex at a
// steady PQ: the ECG has no PQ (dpq0 0); not where the P waves lead the
// beats after the pauses of early beats (a sinus rhythm with frequent
// extrasystoles).  Each group seeks the P waves in its own leads: a group
// whose leads show them low under a light tremor (III, aVR, V3 and V4 of a
// left bundle-branch block) finds them before a third of the beats, and
// one that finds them before two in three of its cycles shows the atria
// leading the complexes.  True when it cleared dpq0.
bool ClearPqOfDissociatedPWaves() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    if (!(pw.dpq0 > 0.0f) || !WideComplexesUpToMeanRr(kLongestRrAt100)) return false;
    bool any_cycles = false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int cycles = 0, led = 0;
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.cycles.CycleStatus[g][c] < kExcludedCycle)) continue;
            ++cycles;
            if (pw.CyclePq[g][c] > 0.0f) ++led;
        }
        if (cycles > 0 && 3 * led >= 2 * cycles) return false;
        any_cycles = any_cycles || cycles > 0;
    }
    if (!any_cycles || PWavesLeadTheBeatsAfterPauses()) return false;
    pw.dpq0 = 0.0f;
    return true;
}

// dpq0 re-estimated from the cycle whose PQ most other cycles share; the
// count of those cycles replaces the agreeing count.
void EstimateFromCycleAgreement(int& agreeing) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    pw.wespq = 0.0f;
    agreeing = 0;
    int k = 0;
    auto usable = [&](int g, int c) {
        return pw.CycleInWork[g][c] > 0 && static_cast<Real>(pw.CyclePq[g][c]) > Extended(0.05);
    };
    for (int g1 = 1; g1 <= wa.layout.GroupCount; ++g1) {
        for (int c1 = 1; c1 <= wa.cycles.CycleCount[g1]; ++c1) {
            if (!usable(g1, c1)) continue;
            float s = 0.0f;
            int n = 0;
            for (int g2 = 1; g2 <= wa.layout.GroupCount; ++g2) {
                for (int c2 = 1; c2 <= wa.cycles.CycleCount[g2]; ++c2) {
                    if ((g2 == g1 && c2 == c1) || !usable(g2, c2)) continue;
                    const float d = std::fabs(pw.CyclePq[g1][c1] - pw.CyclePq[g2][c2]);
                    if (!(static_cast<Real>(d) < Extended(0.05))) continue;
                    s += (1.0f - 10.0f * d) * pw.PWaveWeight[g2][c2];
                    ++n;
                }
            }
            s = s / static_cast<float>(wa.layout.GroupCount);
            if (s > pw.wespq || n > agreeing) {
                pw.wespq = s;
                pw.dpq0 = pw.CyclePq[g1][c1];
                agreeing = n;
            }
        }
        k += wa.pwave.SelectedCycleCount[g1] - 1;
    }
    if (k > 0) pw.wespq = pw.wespq / static_cast<float>(k);
}

// Weak P evidence: the re-estimate and the rules that declare the PQ absent.
// False when the ECG is refused.
bool ReviewWeakPEvidence(int agreeing) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const float few = 2.0f * wa.time.RecordLengthFactor;
    auto weak = [&](float limit) {
        return pw.wespq < limit && (static_cast<float>(agreeing) < few || static_cast<Real>(pw.dpq0) < Extended(0.08));
    };
    if (!(pw.wespq < 1.5f || weak(3.0f))) return true;

    EstimateFromCycleAgreement(agreeing);
    const int16_t heart_rate = wa.beatresults.HeartRate;
    if (wa.layout.LeadCount == 12) {
        if ((weak(3.0f) && heart_rate > 45) || (pw.wespq < 1.5f && heart_rate > 130) ||
            static_cast<Real>(pw.wespq) < Extended(0.5))
            pw.dpq0 = 0.0f;
    } else if (wa.layout.LeadCount <= 4) {
        // Cycles of the first group that are excluded or set apart in its
        // first recorded lead, and the normal ones among the others.
        const int16_t lead = LeadOfSlot(1, 1);
        const int n = wa.cycles.CycleCount[1];
        int set_apart = 0, normal = 0;
        for (int c = 1; c <= n; ++c) {
            const uint8_t status = wa.cycles.CycleStatus[1][c];
            if (status == kExcludedCycle || wa.lead_complexes.LeadCycleClass[lead][c] > 0)
                ++set_apart;
            else if (status == kStatusNormal)
                ++normal;
        }
        const Real channels = wa.layout.ChannelsPerGroup;
        const Real wespq = pw.wespq;
        const bool absent =
            (wespq < Extended(0.3) * channels &&
             ((static_cast<float>(agreeing) < few && static_cast<double>(normal) / 4.0 > agreeing && agreeing < 4) ||
              static_cast<Real>(pw.dpq0) < Extended(0.08))) ||
            wespq < Extended(0.1) * channels;
        if (absent) {
            pw.dpq0 = 0.0f;
            if (static_cast<Real>(set_apart) > Extended(0.5) * n && !FastWideRhythm()) {
                ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
                RefuseAnalysis(RefusalCheck::kNoPWaveFewCycles, 1, lead);
                return false;
            }
        }
    }
    return true;
}

// With no PQ left: the PQ from the humps at the end of the T waves of the
// first group, when most regular cycles show one.  Under a tremor between
// the beats of a fast rhythm of wide complexes (TremorBetweenBeats) humps
// no higher on average than the noise of the group's leads together are
// the noise's: at 140 per minute without P waves the T wave's own slight
// hump before the next complex, shown by a third of the clean cycles,
// shows in two thirds of them under 0.1 mV per limb electrode, 1.4 mm high
// against a noise of 2 to 4 mm, and read a sinus P wave at a PQ of 0.12 s.
void EstimateFromTpHumps() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const FinalStageState& fs = wa.final_stage;
    const auto& rr = wa.beatpass.CycleRrIntervals[1];
    const auto& onset = wa.beatpass.FusedQrsOnset[1];
    const int mean_rr = wa.cycles.MeanRrInterval;
    const int n = wa.cycles.CycleCount[1];
    int regular = 0, humps = 0;
    float h = 0.0f, e = 0.0f, q = 0.0f;
    for (int c = 2; c <= n; ++c) {
        if (!(mean_rr - 50 < rr[c - 1] && rr[c - 1] < mean_rr + 50) || onset[c] <= 0 || onset[c - 1] <= 0) continue;
        ++regular;
        const int32_t end = fs.GroupTHumpEnd[1][c - 1];
        if (end <= 0) continue;
        ++humps;
        h += fs.GroupTHumpHeight[1][c - 1];
        e += static_cast<float>(SubInt32(end, onset[c - 1]));
        q += static_cast<float>(SubInt32(onset[c], end));
    }
    if (!(static_cast<Real>(humps) > Extended(0.4) * n) || !(static_cast<Real>(humps) > Extended(0.6) * regular)) return;
    h /= static_cast<float>(humps);
    e /= static_cast<float>(humps);
    q /= static_cast<float>(humps);
    if (FastWideRhythm() && TremorBetweenBeats() && h <= GroupNoiseSum(1)) return;
    if (h > 0.5f && e > 50.0f) {
        pw.dpq0 = static_cast<float>(static_cast<double>(q) / 250.0);
        pw.wespq = h;
    }
}

// Under muscle noise over the complexes the P waves of single cycles drown:
// the characteristic cycles agree on none and the rules for weak evidence
// leave the ECG without a PQ.  The leads' representative values (per field
// the value of the cycle closest to all the others) still hold the P wave
// at one PQ across the leads, the noise of single cycles passed over.  The
// PQ they agree on is the mean of the leads' representative PQs within
// 0.02 s of their median, where those leads are more than half of the
// recorded leads and of the leads with a PQ, and the representative P wave
// of II is upright: without P waves (a junctional rhythm under the same
// noise) the leads still place a "PQ" on the noise, alike enough across
// the leads, but II shows no upright P.  Sets RepresentativePq and
// RepresentativePqLeads (0 where they agree on none).
void FindPqOfRepresentativeValues() {
    const WorkArea& wa = WA();
    const DelineationTables& t = wa.points;
    std::vector<float> pqs;
    bool upright_ii = false;
    for (int i = 1; i <= wa.layout.LeadCount; ++i) {
        const int16_t lead = wa.layout.LeadOrder[i];
        if (t.DelineationFailed[lead][kRepresentativeCycle] != 0) continue;
        const auto& f = t.CycleMeasures[lead][kRepresentativeCycle];
        if (!(static_cast<Real>(f[cycle_field::kPq]) > Extended(0.06))) continue;
        pqs.push_back(f[cycle_field::kPq]);
        if (lead == kLeadII && f[cycle_field::kPPositive] > 0.0f &&
            f[cycle_field::kPPositive] > kUprightPShare * f[cycle_field::kPNegative])
            upright_ii = true;
    }
    PWaveState& pw = WA().pwave;
    pw.RepresentativePq = 0.0f;
    pw.RepresentativePqLeads = 0;
    if (!upright_ii || pqs.empty()) return;
    std::vector<float> sorted = pqs;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];
    int near = 0;
    float sum = 0.0f;
    for (const float q : pqs) {
        if (static_cast<Real>(std::fabs(q - median)) > Extended(0.02)) continue;
        ++near;
        sum += q;
    }
    if (2 * near <= static_cast<int>(pqs.size()) || 2 * near <= wa.layout.LeadCount) return;
    pw.RepresentativePq = sum / static_cast<float>(near);
    pw.RepresentativePqLeads = ToInt16(near);
}

// With no PQ left under such noise, the PQ is the one the leads'
// representative values agree on; the P weight is the final weight at that
// PQ.
void EstimateFromRepresentativeValuesUnderNoise() {
    PWaveState& pw = WA().pwave;
    if (!(pw.RepresentativePq > 0.0f)) return;
    pw.dpq0 = pw.RepresentativePq;
    int agreeing = 0;
    FormFinalWeight(agreeing);
    RejectPqTooLongForRr();
}

// Broadband noise hides the foot of the P wave in a single cycle: the walk
// from the P apex towards the isoline stops at a swing on the rising edge,
// and the cycles' PQ, the characteristic ones with them, reads 0.01 to
// 0.03 s short.  The averaged cycle holds the noise down, and the left edge
// of its P at a fifth of its height stands clear of what is left; without
// noise that edge lies at or just after the onset the walk finds.  Where
// more than half of the recorded leads are under such noise and measure
// that edge, and the median of their edge PQs lies up to 0.03 s beyond
// dpq0, dpq0 is that median.
void TakeAveragedPEdgeUnderNoise() {
    const WorkArea& wa = WA();
    PWaveState& pw = WA().pwave;
    if (!(pw.dpq0 > 0.0f)) return;
    std::vector<float> edges;
    for (int i = 1; i <= wa.layout.LeadCount; ++i) {
        const int16_t lead = wa.layout.LeadOrder[i];
        if (wa.noise.NoiseLevel[lead] < kBroadbandNoiseLevel || !(pw.AveragedPWidth[lead] > 0.0f)) continue;
        const float edge = AveragedPEdgePq(lead);
        if (edge > 0.0f) edges.push_back(edge);
    }
    if (2 * static_cast<int>(edges.size()) <= wa.layout.LeadCount) return;
    std::sort(edges.begin(), edges.end());
    const float median = edges[edges.size() / 2];
    if (median > pw.dpq0 && static_cast<Real>(median - pw.dpq0) <= Extended(0.03)) pw.dpq0 = median;
}

// Several lead groups read the P wave each from its own leads, and under a
// light tremor only a few leads carry a characteristic P: fewer than wanted,
// so that the halving drops none of them.  A lead whose P wave the tremor
// flattens has its onset read late, and its PQ stands alone below the rest
// (0.19 s in V5 beside 0.20 and 0.22 s in I and II; 0.20 s in II beside
// 0.21 s in aVF and V6 of another group).  Where the shortest chosen PQ
// lies more than kLonePqGap below the next, that lead is dropped.
void DropLoneShortPq(PqLeadMarks& marks) {
    const PWaveState& pw = WA().pwave;
    int16_t shortest = 0;
    float q1 = 100.0f, q2 = 100.0f;
    ForEachLead([&](int16_t l) {
        if (marks[l] == 0) return;
        const float q = pw.LeadPq[l];
        if (q < q1) {
            q2 = q1;
            q1 = q;
            shortest = l;
        } else if (q < q2) {
            q2 = q;
        }
    });
    if (q1 > 0.0f && static_cast<Real>(q2 - q1) > Extended(kLonePqGap)) marks[shortest] = 0;
}

}  // namespace

bool EarlierWaveWithinNoise(int g, int c) {
    const WorkArea& wa = WA();
    if (wa.pwave.CyclePFromHump[g][c] != kPFromEarlierWave) return false;
    return wa.pwave.PWaveWeight[g][c] <= GroupNoiseSum(ToInt16(g));
}

PqLeadMarks ChoosePqLeads() {
    const PWaveState& pw = WA().pwave;
    const int wanted = WantedLeadCount();
    PqLeadMarks marks;
    int count = 0;
    float best = 1.0f;
    while (count < wanted && best > 0.0f) {
        best = 0.0f;
        int16_t candidate = 0;
        ForEachLead([&](int16_t l) {
            if (l == kLeadAVR || marks[l] != 0) return;
            if (pw.wes_har[l] > best) {
                best = pw.wes_har[l];
                candidate = l;
            }
        });
        if (best > 0.0f) {
            marks[candidate] = 1;
            ++count;
        }
    }
    const int found = count;
    best = 1.0f;
    while (static_cast<float>(count - 1) >= 0.5f * static_cast<float>(wanted) && best < 100.0f) {
        best = 100.0f;
        int16_t candidate = 0;
        ForEachLead([&](int16_t l) {
            if (marks[l] == 0) return;
            if (pw.LeadPq[l] < best) {
                best = pw.LeadPq[l];
                candidate = l;
            }
        });
        if (best < 100.0f) {
            marks[candidate] = 0;
            --count;
        }
    }
    if (WA().layout.GroupCount > 1 && found < wanted && count >= 3) DropLoneShortPq(marks);
    return marks;
}

void AveragePqOfLeads(const PqLeadMarks& marks) {
    PWaveState& pw = WA().pwave;
    pw.wespq = 0.0f;
    pw.dpq0 = 0.0f;
    for (int l = 1; l <= kLeadCount; ++l) {
        if (marks[l] == 0 || !(pw.LeadPq[l] > 0.0f)) continue;
        pw.wespq += pw.wes_har[l];
        pw.dpq0 += pw.LeadPq[l] * pw.wes_har[l];
    }
    if (pw.wespq > 0.0f) pw.dpq0 = pw.dpq0 / pw.wespq;
}

// The cycles' P wave, its onset `t_wave_pq` seconds before the QRS, was
// the T wave of the complex before: a P wave standing on that T wave at a
// long PQ (a sinus tachycardia at 150 per minute through a left
// bundle-branch block, PQ 0.24-0.28 s, whose cycles read the T wave's
// down-slope at 0.10 s) is sought in the averaged stretch as where the
// cycles showed none.  The hump the stretch shows with its onset less than
// kSameWaveReach samples before that onset, or after it, is the same T wave
// found again: the PQ stays cleared and the leads keep their measurements.
void FindPWaveBeforeTWaveTakenForIt(float t_wave_pq) {
    WorkArea& wa = WA();
    // The P-wave state is some 25 KB: it is saved off the stack.
    const auto measurements = std::make_unique<Tpar>(wa.meas.Measurements);
    const auto pwave = std::make_unique<PWaveState>(wa.pwave);
    FindPWaveOnTWave();
    const double p_pq = wa.pwave.dpq0;
    if (!(p_pq > 0.0) || 250.0 * (p_pq - static_cast<double>(t_wave_pq)) >= kSameWaveReach) return;
    wa.meas.Measurements = *measurements;
    wa.pwave = *pwave;
}

bool RejectPqTooLongForRr() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const double pq = pw.dpq0;
    const double mean_rr = wa.cycles.MeanRrInterval;
    if (!(250.0 * pq > mean_rr / 2.0)) return false;
    if ((pq > 0.24 && mean_rr / 250.0 - pq < 0.25) || pq > 0.5) {
        pw.dpq0 = 0.0f;
        return true;
    }
    return false;
}

void An_pq() {
    if (MuscleNoiseOverComplexes()) FindPqOfRepresentativeValues();
    const PqLeadMarks marks = ChoosePqLeads();
    AveragePqOfLeads(marks);
    RevisePqOfCycles(marks);
    int agreeing = 0;
    FormPqRange(FormFinalWeight(agreeing));
    if (!ReviewWeakPEvidence(agreeing)) return;
    TakeAveragedPEdgeUnderNoise();
    if (RejectPqTooLongForRr()) {
        EstimateFromRepresentativeValuesUnderNoise();
        FindPWaveOnTWave();
        return;
    }
    // A conducted P wave on the T wave before shows clear in only some
    // cycles, as dissociated ones do: with the cycles' PQ cleared the
    // averaged stretch is still searched, and a P wave found there stands
    // before every part of the cycles (FindPWaveOnTWave); dissociated P
    // waves average away there.  Under a light tremor between the beats the
    // cycles' P waves are the noise's as often as the heart's at any rate.
    // At 130 per minute or more without the tremor the stretch is the only
    // evidence taken: the humps at the end of the short T-P segments and
    // the leads' representative values are as often those of dissociated
    // P waves, found before a few complexes at nearly one PQ.
    const bool dissociated = ClearPqOfDissociatedPWaves();
    if (dissociated && WideComplexesUpToMeanRr(kLongestRrAt130) && !TremorBetweenWideBeats()) {
        FindPWaveOnTWave();
        return;
    }
    if (!dissociated) {
        const float t_wave_pq = WA().pwave.dpq0;
        if (ClearPqOfTWaveTakenForPWave()) {
            FindPWaveBeforeTWaveTakenForIt(t_wave_pq);
            return;
        }
    }
    FindPWaveOnTWave();
    if (WA().pwave.dpq0 == 0.0f) EstimateFromTpHumps();
    if (WA().pwave.dpq0 == 0.0f) EstimateFromRepresentativeValuesUnderNoise();
}

// A rhythm of wide complexes in every group: its mean RR at most
// `longest_mean_rr` samples and the median width of the complexes the beat
// pass fused over the leads 0.12 s or more.
bool WideComplexesUpToMeanRr(int16_t longest_mean_rr) {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount <= 0) return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[g];
        if (mean_rr <= 0 || mean_rr > longest_mean_rr) return false;
        std::vector<int32_t> widths;
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const int32_t onset = wa.beatpass.FusedQrsOnset[g][c];
            const int32_t end = wa.beatpass.FusedQrsEnd[g][c];
            if (onset > 0 && end > onset) widths.push_back(end - onset);
        }
        if (widths.empty()) return false;
        std::sort(widths.begin(), widths.end());
        if (widths[widths.size() / 2] < kWideQrs) return false;
    }
    return true;
}

}  // namespace ecg
