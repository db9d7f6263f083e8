// Cross-lead reconciliation of a group point: which lead's position of a
// characteristic point the other leads of the group confirm best.
//
// A lead confirms another when their positions lie within a tolerance t;
// rounds with t = 3, 4, 5, 6 stop at the first round that chooses a lead.
// A lead is chosen once at least Q other leads confirm it (Q, the quorum, by
// the group's lead count and the point).  Leads whose own measures make the
// point doubtful in a round (a P onset off the QRS-onset level in a long
// cycle, a small P wave, a flat T wave, no point 19) neither compete nor
// confirm in that round.  For point 1 the leads V3, V4 and V5 never confirm,
// and in groups of six or more leads never compete.
//
// An onset side (points 1, 5 and 6) lets leads up to 2t later confirm an
// earlier one and only t earlier, so that the lead where the wave begins
// first is chosen.  For the QRS onset the QT of a noisy lead runs from, a
// lead whose onset the noise moves (QrsOnsetMovedByNoise) is confirmed as
// far on either side: the noise moves a single cycle's onset a few samples
// either way, and the lopsided window would choose the earliest of the
// noise's onsets.
#include <cstdlib>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

constexpr int16_t kLeadV3 = 9, kLeadV5 = 11;
constexpr int16_t kLongCycle = 180;  // samples: the P-onset level test applies above it
// The noise level below broadband at which a lead's single-cycle QRS onset
// still moves with the noise, once another lead of the ECG carries broadband
// noise (the chest leads under a tremor of the limbs).
constexpr int16_t kLesserNoiseLevel = 2;

// Quorum by ChannelsPerGroup (2-4, 5-9, 10-12) and point.
int16_t Quorum(int16_t k, int16_t p) {
    const int row = k <= 4 ? 0 : k <= 9 ? 1 : 2;
    static constexpr int16_t kOnsetSide[3] = {1, 1, 2};  // points 1 and 5
    static constexpr int16_t kQrsOnset[3] = {1, 3, 5};   // point 6
    static constexpr int16_t kLater[3] = {1, 2, 3};      // points 13, 15, 18, 20
    if (p == 1 || p == 5) return kOnsetSide[row];
    if (p == 6) return kQrsOnset[row];
    return kLater[row];
}

bool IsMiddleChestLead(int16_t lead) { return lead >= kLeadV3 && lead <= kLeadV5; }

struct Reconciliation {
    int16_t group, cycle, point, k;
    bool even_under_noise;  // a noisy lead's QRS onset confirmed over an even window

    int16_t LeadAt(int j) const { return WA().layout.LeadOrder[(group - 1) * k + j]; }
    int32_t P(int16_t lead, int n) const { return WA().points.LeadCyclePoints[lead][cycle][n]; }
    float M(int16_t lead, int n) const { return WA().points.CycleMeasures[lead][cycle][n]; }

    bool MayCompete(int16_t lead) const { return !(point == 1 && k >= 6 && IsMiddleChestLead(lead)); }
    bool MayConfirm(int16_t lead) const { return !(point == 1 && IsMiddleChestLead(lead)); }
    bool Present(int16_t lead) const {
        return WA().points.DelineationFailed[lead][cycle] == kDelineated && P(lead, point) != 0;
    }

    // The filters of a round with tolerance t: true when the lead is dropped.
    bool Dropped(int16_t lead, int t) const {
        const WorkArea& wa = WA();
        if (point == 1) {
            const int32_t p1 = P(lead, 1), p6 = P(lead, 6);
            // A lead without a QRS onset cannot show its P onset's level.
            if (p1 == 0 || p6 == 0) return true;
            const auto& s = wa.delin.DelineationSignal[lead];
            if (std::abs(s[p1] - s[p6]) > 3 * t && wa.beatpass.CycleRrIntervals[group][cycle] > kLongCycle)
                return true;
            if (static_cast<long double>(M(lead, 3)) < Extended(1.4) - Extended(0.2) * t) return true;
        }
        if (point == 15 || point == 18 || point == 20) {
            if (M(lead, 13) < 7 - t && M(lead, 14) < 7 - t) return true;
        }
        if (point == 20 && P(lead, 19) == 0) return true;
        return false;
    }

    // Whether a lead d samples before `lead` confirms it.
    bool Confirms(int32_t d, int t, int16_t lead) const {
        if (even_under_noise && QrsOnsetMovedByNoise(lead)) return 2 * std::abs(d) < 3 * t;
        if (point == 1 || point == 5 || point == 6) return -2 * t < d && d < t;
        return -2 * t < d && d < 2 * t;
    }
};

int16_t Reconcile(int16_t group, int16_t cycle, int16_t point, bool even_under_noise) {
    const WorkArea& wa = WA();
    const int16_t k = wa.layout.ChannelsPerGroup;
    if (k == 1) return wa.layout.LeadOrder[1];
    const Reconciliation r{group, cycle, point, k, even_under_noise};
    const int16_t quorum = Quorum(k, point);

    // What the rounds ask of each lead of the group, found when first asked
    // (each question has one answer for the whole call).
    constexpr int8_t kUnknown = -1;
    struct LeadFacts {
        int16_t lead = 0;
        bool competes = false, confirms = false;
        int8_t present = kUnknown;
        int8_t dropped = kUnknown;  // in the current round
        int32_t position = 0;       // of the point, once present
    };
    CheckedArray<LeadFacts, 1, kLeadCount> facts;
    auto present = [&](LeadFacts& f) {
        if (f.present == kUnknown) {
            f.present = r.Present(f.lead) ? 1 : 0;
            if (f.present) f.position = r.P(f.lead, point);
        }
        return f.present == 1;
    };
    auto dropped = [&](LeadFacts& f, int t) {
        if (f.dropped == kUnknown) f.dropped = r.Dropped(f.lead, t) ? 1 : 0;
        return f.dropped == 1;
    };

    int present_count = 0;
    for (int j = 1; j <= k; ++j) {
        LeadFacts& f = facts[j];
        f.lead = r.LeadAt(j);
        f.competes = r.MayCompete(f.lead);
        f.confirms = r.MayConfirm(f.lead);
        if (f.competes && present(f)) ++present_count;
    }
    if (present_count <= quorum) return 0;

    int16_t chosen = 0;
    int best = 0;
    // The confirming leads of a round, in group order, listed while the
    // first competing lead is counted (by then the filters of every lead
    // but those sharing its number are known) and read by the competing
    // leads after it.  A group that names a lead twice keeps the full walk.
    CheckedArray<int16_t, 1, kLeadCount> confirming_lead;
    CheckedArray<int32_t, 1, kLeadCount> confirming_position;
    for (int t = 3; t <= 6; ++t) {
        for (int j = 1; j <= k; ++j) facts[j].dropped = kUnknown;
        int confirming = -1;  // -1: not listed yet
        bool listed = false;
        for (int j = 1; j <= k; ++j) {
            LeadFacts& f = facts[j];
            const int16_t lead = f.lead;
            if (!f.competes || !present(f) || dropped(f, t)) continue;
            int n = 0;
            if (listed) {
                for (int i = 1; i <= confirming; ++i)
                    if (confirming_lead[i] != lead && r.Confirms(f.position - confirming_position[i], t, lead)) ++n;
            } else {
                const bool listing = confirming < 0;
                if (listing) confirming = 0;
                bool complete = listing;
                for (int i = 1; i <= k; ++i) {
                    LeadFacts& o = facts[i];
                    if (o.lead == lead) {
                        // Not asked for this lead; listed with what is known.
                        if (!listing || !o.confirms) continue;
                        if (o.present == kUnknown || (o.present == 1 && o.dropped == kUnknown)) {
                            complete = false;
                        } else if (o.present == 1 && o.dropped == 0) {
                            ++confirming;
                            confirming_lead[confirming] = o.lead;
                            confirming_position[confirming] = o.position;
                        }
                        continue;
                    }
                    if (!o.confirms || !present(o) || dropped(o, t)) continue;
                    if (listing) {
                        ++confirming;
                        confirming_lead[confirming] = o.lead;
                        confirming_position[confirming] = o.position;
                    }
                    if (r.Confirms(f.position - o.position, t, lead)) ++n;
                }
                listed = complete;
            }
            bool choose = false;
            if (point != 13) {
                choose = n >= quorum && n > best;
            } else {
                // Products with 1.5 in single precision.
                const float n15 = static_cast<float>(1.5f * static_cast<float>(n));
                const float best15 = static_cast<float>(1.5f * static_cast<float>(best));
                if (n >= quorum && static_cast<float>(n) > best15)
                    choose = true;
                else if (n >= quorum && chosen != 0 && n15 > static_cast<float>(best) &&
                         r.P(lead, 13) > r.P(chosen, 13))
                    choose = true;  // among comparably confirmed leads the later QRS end wins
                else if (k <= 4 && r.P(lead, 13) <= r.P(lead, 6) + wa.refs.RefBeatScore[lead] + 10 &&
                         (chosen == 0 || r.P(lead, 13) > r.P(chosen, 13)))
                    choose = true;
            }
            if (choose) {
                chosen = lead;
                best = n;
            }
        }
        if (chosen != 0) break;
    }
    return chosen;
}

}  // namespace

int16_t ReconcilePointAcrossLeads(int16_t group, int16_t cycle, int16_t point) {
    return Reconcile(group, cycle, point, false);
}

int16_t ReconcileQrsOnsetUnderNoise(int16_t group, int16_t cycle) { return Reconcile(group, cycle, 6, true); }

bool QrsOnsetMovedByNoise(int16_t lead) {
    const WorkArea& wa = WA();
    const int16_t level = wa.noise.NoiseLevel[lead];
    if (level >= kBroadbandNoiseLevel) return true;
    if (level < kLesserNoiseLevel) return false;
    for (int k = 1; k <= wa.layout.LeadCount; ++k)
        if (wa.noise.NoiseLevel[wa.layout.LeadOrder[k]] >= kBroadbandNoiseLevel) return true;
    return false;
}

}  // namespace ecg
