// Leading lead and cycle alignment of a lead group.
//
// The leading lead is the lead whose cycles most often show a clear Q trough
// (point 7), else a clear R peak (point 9), else a complex with neither (the
// QRS onset, point 6), consistently placed from cycle to cycle; its point is
// the one on which the group's cycles are aligned for averaging.
//
// Up to three attempts per group; each walks the group's leads:
//   1. usable cycles (normal, referenced, delineated; in the first two
//      attempts not next to an RR interval of half the normal one or less);
//   2. each usable cycle classed by its point (7, 9 or 6) and the largest
//      class taken as the lead's alignment point;
//   3. the lead's reference cycle for that point, reconciled across cycles;
//   4. the good cycles (the point's wave like the reference cycle's) and
//      their mean measures;
//   5. the best lead so far, by good-cycle count and measures.
// Three good cycles end the attempts; after the third a group without any
// lead of two good cycles refuses the ECG, unless under the fast-wide mark
// its ventricular beats, taken as normal, give a lead (the complexes of a
// polymorphic tachycardia, classed against one another), or the marked
// complexes keep one interval (the group then has no leading lead).  Then
// the QRS durations, the averaging candidates and the alignment offset of
// the group.
#include <cmath>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"

namespace ecg {
namespace {

constexpr double kClearQ = 0.4;              // mm
constexpr double kClearR = 0.6;              // mm
constexpr double kQAgreement = 1.0;          // mm from the reference cycle's Q
constexpr double kRAgreement = 2.0;          // mm from the reference cycle's R
constexpr double kAgreementShare = 0.25;     // of the reference cycle's value
constexpr int32_t kOnsetTolerance = 5;       // samples before the reference
constexpr double kShortRrShare = 0.5;        // of the normal mean RR
constexpr int kGoodCyclesEnough = 3;
constexpr int kAttempts = 3;

struct Lead {
    const WorkArea& wa;
    int16_t group;
    int16_t lead;

    int32_t Ref(int16_t c) const { return wa.points.CycleReference[group][c]; }
    int32_t P(int16_t c, int n) const { return wa.points.LeadCyclePoints[lead][c][n]; }
    float M(int16_t c, int f) const { return wa.points.CycleMeasures[lead][c][f]; }
    bool SingleEnd(int16_t c) const { return P(c, 11) == 0 && wa.points.LeadCycleShapeCodes[lead][c][6] != 6; }

    bool Usable(int16_t c, int attempt) const {
        if (wa.cycles.CycleStatus[group][c] != 0 || Ref(c) <= 0 || wa.points.DelineationFailed[lead][c] != kDelineated)
            return false;
        if (attempt == 2) return true;
        const long double short_rr = Extended(kShortRrShare) * wa.beatresults.NormalMeanRrInterval;
        const auto& rr = wa.beatpass.CycleRrIntervals[group];
        return !(rr[c] <= short_rr || rr[c - 1] <= short_rr);
    }

    // |value - reference value| at least 'margin' and at least a quarter of
    // the reference value: the wave differs from the reference cycle's.
    static bool Differs(float value, float reference, double margin) {
        const long double diff = std::fabs(static_cast<long double>(value) - reference);
        return diff >= margin && diff >= Extended(kAgreementShare) * reference;
    }
    bool GoodQ(int16_t c, int16_t r) const {
        return P(c, 7) > Ref(c) && M(c, cycle_field::kQ) >= kClearQ &&
               !Differs(M(c, cycle_field::kQ), M(r, cycle_field::kQ), kQAgreement);
    }
    bool GoodR(int16_t c, int16_t r) const {
        return P(c, 9) > Ref(c) && M(c, cycle_field::kFirstR) >= kClearR &&
               !Differs(M(c, cycle_field::kFirstR), M(r, cycle_field::kFirstR), kRAgreement);
    }
    bool NoQOrR(int16_t c) const {
        return P(c, 6) > Ref(c) - kOnsetTolerance && M(c, cycle_field::kQ) < kClearQ &&
               M(c, cycle_field::kFirstR) < kClearR;
    }
};

struct Best {
    int count = 0;
    float m1 = 0.0f, m2 = 0.0f;
};

// Whether a lead with k good cycles and mean measures m1, m2 replaces the
// best lead so far.
bool Replaces(int k, float m1, float m2, const Best& b) {
    const double sum = static_cast<double>(m1) + m2, best_sum = static_cast<double>(b.m1) + b.m2;
    return b.count == 0 || (b.count < k && m1 < b.m1 + 2.0) || (b.count + 4 < k && m1 < b.m1 + 5.0) ||
           (b.count == k && ((m1 < b.m1 && m2 > b.m2 - 2.0) || (m1 < b.m1 + 2.0 && sum > best_sum))) ||
           (b.count - 3 < k && m1 < b.m1 - 2.0 && sum > best_sum + 2.0);
}

// One lead of one attempt; updates the best lead of the group.
void TryLead(int16_t group, int16_t lead, int attempt, Best& best) {
    WorkArea& wa = WA();
    const Lead l{wa, group, lead};
    wa.selection.LeadGoodCycleMeasure[lead] = 0.0f;
    const int16_t count = wa.cycles.CycleCount[group];

    int usable = 0, size7 = 0, size9 = 0, size6 = 0;
    for (int16_t c = 1; c <= count; ++c) {
        if (!l.Usable(c, attempt)) continue;
        ++usable;
        if (l.P(c, 7) > l.Ref(c) && l.M(c, cycle_field::kQ) >= kClearQ)
            ++size7;
        else if (l.P(c, 9) > l.Ref(c) && l.M(c, cycle_field::kFirstR) >= kClearR && (l.SingleEnd(c) || attempt >= 1))
            ++size9;
        else
            ++size6;
    }
    wa.points.DelineationFailed[lead][0] = usable == 0 ? 1 : 0;
    if (usable == 0) return;

    int16_t p;
    int n;
    if (size7 >= size9 && size7 >= size6) {
        p = 7, n = size7;
    } else if (size9 >= size7 && size9 >= size6) {
        p = 9, n = size9;
    } else {
        p = 6, n = size6;
    }
    if (2 * n < usable && n < 4 * static_cast<long double>(wa.time.RecordLengthFactor)) return;

    const int16_t r = ReconcileLeadPointAcrossCycles(group, lead, p, ToInt16(usable), ToInt16(attempt));
    if (r == 0) return;

    int k = 0;
    float s1 = 0.0f, s2 = 0.0f;
    for (int16_t c = 1; c <= count; ++c) {
        if (!l.Usable(c, attempt)) continue;
        if (p == 7) {
            if (!l.GoodQ(c, r)) continue;
            s1 += l.M(c, cycle_field::kQ);
            s2 += l.M(c, cycle_field::kFirstR);
        } else if (p == 9) {
            if (!l.GoodR(c, r) || (attempt == 0 && !l.SingleEnd(c))) continue;
            s1 += l.M(c, cycle_field::kFirstR);
            s2 += l.M(c, cycle_field::kFirstS) > 0 ? l.M(c, cycle_field::kFirstS) : l.M(c, cycle_field::kSecondS);
        } else {
            if (!l.NoQOrR(c)) continue;
            s1 += l.M(c, cycle_field::kS);
            s2 += l.M(c, cycle_field::kQ) + l.M(c, cycle_field::kFirstR);
        }
        ++k;
    }
    if (k < 2) return;

    const float m1 = s1 / static_cast<float>(k), m2 = s2 / static_cast<float>(k);
    if (!Replaces(k, m1, m2, best)) return;
    best.count = k;
    best.m1 = m1;
    best.m2 = m2;
    TypicalCycleSelection& sel = wa.selection;
    sel.LeadingLead[group] = lead;
    sel.LeadGoodCycleMeasure[lead] = m1;
    sel.AlignPoint[group] = p;
    sel.AlignCycle[group] = r;
}

// QRS durations, averaging candidates and alignment offset of the group.
void SetAlignment(int16_t group) {
    WorkArea& wa = WA();
    TypicalCycleSelection& sel = wa.selection;
    const int16_t count = wa.cycles.CycleCount[group];
    for (int16_t c = 1; c <= count; ++c) {
        const int32_t end = wa.points.GroupPoint13[group][c], ref = wa.points.CycleReference[group][c];
        sel.CycleQrsDuration[group][c] = end >= 1 && ref >= 1 ? ToInt16(static_cast<long long>(end) - ref) : 0;
    }

    sel.AveragingCandidate[group].Fill(0);
    const int16_t lead = sel.LeadingLead[group];
    if (lead == 0) {
        // Only in verification mode: no lead to align on, no candidate.
        sel.AlignCycle[group] = 0;
        return;
    }
    const Lead l{wa, group, lead};
    const int16_t r = sel.AlignCycle[group];
    const int16_t p = sel.AlignPoint[group];
    for (int16_t c = 1; c <= count; ++c) {
        if (wa.cycles.CycleStatus[group][c] != 0 || l.Ref(c) <= 0 || sel.CycleQrsDuration[group][c] <= 0 ||
            wa.points.DelineationFailed[lead][c] != kDelineated)
            continue;
        const bool good = p == 7 ? l.GoodQ(c, r) : p == 9 ? l.GoodR(c, r) : l.NoQOrR(c);
        if (good) sel.AveragingCandidate[group][c] = 1;
    }
    const int16_t point = p == 7 || p == 9 ? p : 6;
    sel.AlignPointOffset[group] = SubInt32(l.P(r, point), l.Ref(r));
}

// The best lead of the group over the attempts, each walking all its leads
// (LeadingLead 0 where none has two good cycles).
Best BestLeadOfAttempts(int16_t group) {
    WorkArea& wa = WA();
    const int16_t k = wa.layout.ChannelsPerGroup;
    Best best;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        wa.selection.LeadingLead[group] = 0;
        best = Best{};
        for (int j = (group - 1) * k + 1; j <= group * k; ++j) TryLead(group, wa.layout.LeadOrder[j], attempt, best);
        if (best.count >= kGoodCyclesEnough) break;
    }
    return best;
}

// Under the fast-wide mark, a group whose complexes turn their axis from
// beat to beat (a polymorphic ventricular tachycardia) has its beats
// classed ventricular against one another, and no normal cycle is left to
// lead the delineation; where the complexes keep one interval, on their
// distinct peaks or on their waves at their best alignment (a
// fibrillation's keep none), those beats are the rhythm itself.  The
// group's ventricular beats are taken as its normal ones and the attempts
// made again; where they give no lead either, the statuses and the choice
// stay as they were.
Best BestLeadOnTheRhythmsBeats(int16_t group) {
    WorkArea& wa = WA();
    if (!FastWideRhythm() || wa.beatresults.FastWideKeepsOneInterval == 0) return Best{};
    auto& status = wa.cycles.CycleStatus[group];
    const auto kept = status;
    bool any = false;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (status[c] != kStatusVentricular) continue;
        status[c] = kStatusNormal;
        any = true;
    }
    if (!any) return Best{};
    const Best best = BestLeadOfAttempts(group);
    if (best.count > 0) return best;
    status = kept;
    return BestLeadOfAttempts(group);
}

}  // namespace

void ChooseLeadingLead(int16_t group) {
    WorkArea& wa = WA();
    // Under the fast-wide mark, beats that keep no interval and whose size
    // swells and fades from beat to beat are no complexes but the peaks of
    // a disorganised ventricular wave (a fibrillation of the ventricles,
    // whose undulations through a lead or two look alike in form): there is
    // no normal cycle to lead the delineation and no rhythm to read.
    if (FastWideRhythm() && wa.beatresults.FastWideKeepsOneInterval == 0 && BeatSizesSpreadAsAnUndulation(group)) {
        ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
        if (!wa.run.VerificationMode) {
            RefuseAnalysis(RefusalCheck::kNoLeadingLead, group);
            return;
        }
    }
    Best best = BestLeadOfAttempts(group);
    if (best.count == 0) best = BestLeadOnTheRhythmsBeats(group);
    // Under the fast-wide mark with one interval kept, complexes that fill
    // nearly all of each RR (a tachycardia near 300 per minute) may leave no
    // cycle of a lead group's leads delineated, the T wave running into the
    // next complex: the rhythm is read on the beats found, and the group is
    // left without a leading lead, its cycles aligned on none.
    if (best.count == 0 && FastWideRhythm() && wa.beatresults.FastWideKeepsOneInterval != 0) {
        wa.selection.LeadingLead[group] = 0;
        SetAlignment(group);
        return;
    }
    if (best.count == 0) {
        ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
        if (!wa.run.VerificationMode) {
            RefuseAnalysis(RefusalCheck::kNoLeadingLead, group);
            return;
        }
    }
    SetAlignment(group);
}

}  // namespace ecg
