// Cross-lead reconciliation of the group points on hand-set tables: the
// one-lead group, the quorum, the lead exclusions of the P onset, the
// asymmetric onset tolerance, rounds that stop at their first choice, the
// per-round filters and the QRS-end rules.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Checks which lead of a group is chosen to supply a point of one cycle, by the agreement of the
// other leads on its position. Each table entry first calls Group, which builds leads that pass
// the filters, then places the point and spoils single values, and the loop resets the work area
// before running the next entry. Positions here are absolute samples, since the leads share one
// cycle. The expected result is a lead number, not a place in the group order, and 0 stands for no
// choice.
constexpr int16_t kCycle = 2;

// The helpers are public because the table's lambdas reach them through a CrossLeadPoints
// reference, which the derived test class could not do with protected members.
class CrossLeadPoints : public ProcessStateTest {
public:
    // Group 1 of the given leads; every lead delineated, a P wave of 1 mm, a
    // T wave of 5 mm, level signal, a cycle of 200 samples.
    void Group(std::initializer_list<int16_t> leads) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = static_cast<int16_t>(leads.size());
        // The lead order is filled from index 1. A lead named twice takes two places in it but has
        // only one set of points and measures.
        int j = 1;
        for (const int16_t lead : leads) {
            wa.layout.LeadOrder[j++] = lead;
            wa.points.DelineationFailed[lead][kCycle] = 0;
            // This and the T wave below lie above the limits of 0.8 mm and 4 mm that the filter
            // cases probe, so a lead is dropped only where a case lowers them.
            wa.points.CycleMeasures[lead][kCycle][3] = 1.0f;
            wa.points.CycleMeasures[lead][kCycle][13] = 5.0f;
            // Points 6 and 19 are preset here, so a case that moves or clears them must do so
            // after calling Group.
            wa.points.LeadCyclePoints[lead][kCycle][6] = 150;  // QRS onset
            wa.points.LeadCyclePoints[lead][kCycle][19] = 300;
        }
        wa.beatpass.CycleRrIntervals[1][kCycle] = 200;
    }
    void Point(int16_t lead, int16_t n, int32_t pos) { WA().points.LeadCyclePoints[lead][kCycle][n] = pos; }
    // Point n of the leads, in order.
    void Points(int16_t n, std::initializer_list<std::pair<int16_t, int32_t>> positions) {
        for (const auto& [lead, pos] : positions) Point(lead, n, pos);
    }
    int16_t Reconcile(int16_t n) { return ReconcilePointAcrossLeads(1, kCycle, n); }
};

struct Case {
    std::string name;
    // Runs on a freshly reset work area and has to call Group before anything else.
    std::function<void(CrossLeadPoints&)> set;
    int16_t point;
    int16_t lead;  // expected result
};

}  // namespace

TEST_F(CrossLeadPoints, Table) {
    const std::vector<Case> cases = {
        {"one-lead group: its lead, without any test",
         [](CrossLeadPoints& t) {
             t.Group({5});
             // Even a lead marked as failed is returned when it is the only one.
             WA().points.DelineationFailed[5][kCycle] = 1;
         },
         6, 5},
        {"twelve leads, point 6: exactly the quorum of 5 leads carry it",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
             // Each of the five carriers has only four others to agree with it. In the next case
             // six carriers have five each, which reaches the quorum.
             for (int16_t l = 1; l <= 12; ++l) t.Point(l, 6, l <= 5 ? 150 : 0);
         },
         6, 0},
        {"twelve leads, point 6: six leads carry it, the first is chosen",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
             for (int16_t l = 1; l <= 12; ++l) t.Point(l, 6, l >= 4 && l <= 9 ? 150 : 0);
         },
         6, 4},
        {"a failed lead neither competes nor confirms",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(6, {{1, 150}, {2, 150}, {3, 150}});
             WA().points.DelineationFailed[1][kCycle] = 1;
         },
         6, 2},
        {"onset side, round 3: a lead 5 samples before another is confirmed by it",
         [](CrossLeadPoints& t) {
             t.Group({1, 2});
             // Lead 2 lies 5 samples later, inside 2 x 3 - 1 = 5, and so confirms lead 1. In
             // return lead 1 lies 5 samples earlier, too far on that side, and lead 2 gets
             // nothing.
             t.Points(6, {{1, 145}, {2, 150}});
         },
         6, 1},
        {"onset side, round 3: a lead 3 samples after another is not",
         [](CrossLeadPoints& t) {
             t.Group({1, 2});
             t.Points(5, {{1, 103}, {2, 100}});
         },
         5, 2},
        {"rounds stop at the first choice (round 5 would prefer the middle lead)",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             // In round 3 lead 1 is confirmed by the point at 104 and lead 2 by the one at 108,
             // each 4 samples later; with one confirmation each the first lead stays.
             t.Points(6, {{1, 100}, {2, 104}, {3, 108}});
         },
         6, 1},
        {"QRS end: symmetric tolerance, 2t - 1 after",
         [](CrossLeadPoints& t) {
             t.Group({1, 2});
             t.Points(13, {{1, 205}, {2, 200}});
             // Puts the width limit at 150 + 20 + 10 = 180, before both ends, so the choice rests
             // on the confirmation alone.
             WA().refs.RefBeatScore[1] = WA().refs.RefBeatScore[2] = 20;
         },
         13, 1},
        // P onset in groups of six and more: V3, V4, V5 neither compete nor
        // confirm; in groups of fewer they compete but never confirm.
        {"six chest leads, point 1: V3-V5 agree with V2 but do not confirm it",
         [](CrossLeadPoints& t) {
             t.Group({7, 8, 9, 10, 11, 12});
             t.Points(1, {{7, 130}, {8, 100}, {9, 100}, {10, 100}, {11, 100}, {12, 160}});
         },
         1, 0},
        {"six chest leads, point 1: V6 confirms V2",
         [](CrossLeadPoints& t) {
             t.Group({7, 8, 9, 10, 11, 12});
             // V2 and V6 lie 2 samples apart and confirm each other; V2 comes first in the group
             // order.
             t.Points(1, {{7, 130}, {8, 100}, {9, 100}, {10, 100}, {11, 100}, {12, 102}});
         },
         1, 8},
        {"III, aVR, V3, V4, point 1: V3 is chosen, confirmed by aVR",
         [](CrossLeadPoints& t) {
             t.Group({3, 4, 9, 10});
             // aVR lies 4 samples after V3, inside the wider side of the tolerance, and V3
             // precedes V4 in the group.
             t.Points(1, {{3, 60}, {4, 104}, {9, 100}, {10, 100}});
         },
         1, 9},
        {"III, aVR, V3, V4, point 1: aVR is not confirmed by V3 and V4",
         [](CrossLeadPoints& t) {
             t.Group({3, 4, 9, 10});
             // 6 samples after aVR: from round 4 on V3 and V4 would confirm
             // aVR, and in no round does aVR confirm them.
             t.Points(1, {{3, 60}, {4, 100}, {9, 106}, {10, 106}});
         },
         1, 0},
        // The P-onset filters.
        {"cycle of 181 samples: P onset 10 units off the QRS-onset level drops the lead from round 3",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             // These positions show whether lead 1 takes part: with it, leads 1 and 2 have two
             // confirmations each and lead 1 stays as the first. Without it, lead 2 still has lead
             // 3, 3 samples later, while lead 3 has none because 3 samples earlier is too far.
             t.Points(1, {{1, 100}, {2, 101}, {3, 104}});
             WA().delin.DelineationSignal[1][100] = 10;
             // The level test needs a cycle longer than 180 samples; the signal is 0 at the QRS
             // onset, so the 10 at sample 100 is the whole difference.
             WA().beatpass.CycleRrIntervals[1][kCycle] = 181;
         },
         1, 2},
        {"cycle of 180 samples: the level test does not apply",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(1, {{1, 100}, {2, 101}, {3, 104}});
             WA().delin.DelineationSignal[1][100] = 10;
             WA().beatpass.CycleRrIntervals[1][kCycle] = 180;
         },
         1, 1},
        {"cycle of 181 samples: 9 units off stays in round 3",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(1, {{1, 100}, {2, 101}, {3, 104}});
             WA().delin.DelineationSignal[1][100] = 9;
             WA().beatpass.CycleRrIntervals[1][kCycle] = 181;
         },
         1, 1},
        {"P wave below 0.8 mm: dropped from round 3",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(1, {{1, 100}, {2, 101}, {3, 104}});
             WA().points.CycleMeasures[1][kCycle][3] = 0.7f;
         },
         1, 2},
        {"P wave of exactly 0.8 mm: kept in round 3",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(1, {{1, 100}, {2, 101}, {3, 104}});
             WA().points.CycleMeasures[1][kCycle][3] = 0.8f;
         },
         1, 1},
        {"P onset of a lead without a QRS onset: left out",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(1, {{1, 100}, {2, 101}, {3, 104}});
             // Clears the QRS onset that Group had set to 150.
             t.Point(1, 6, 0);
         },
         1, 2},
        // The T-wave filters.
        {"T end: a flat T wave (below 4 mm either way) is dropped from round 3",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(18, {{1, 300}, {2, 302}, {3, 306}});
             WA().points.CycleMeasures[1][kCycle][13] = 3.5f;
         },
         18, 2},
        {"T end: a negative T wave of 4 mm is kept",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             // Leads 1 and 2 confirm each other at 2 samples, and lead 1 wins as the first of the
             // equal pair.
             t.Points(18, {{1, 300}, {2, 302}, {3, 309}});
             WA().points.CycleMeasures[1][kCycle][13] = 0.0f;
             // Measure 14 alone carries the wave here, since measure 13 is 0; reaching 4 mm on
             // either one is enough.
             WA().points.CycleMeasures[1][kCycle][14] = 4.0f;
         },
         18, 1},
        {"end of the T region: a lead without point 19 is dropped",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3});
             t.Points(20, {{1, 320}, {2, 322}, {3, 326}});
             t.Point(1, 19, 0);
         },
         20, 2},
        // QRS-end rules.
        {"four leads, QRS end: an unconfirmed lead within its reference width",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4});
             // The ends lie at least 25 samples apart, so none is confirmed. Lead 1 sits exactly
             // on its limit of 190 and still counts as within it.
             t.Points(13, {{1, 190}, {2, 215}, {3, 240}, {4, 270}});
             for (int16_t l = 1; l <= 4; ++l) WA().refs.RefBeatScore[l] = 30;  // limit 150 + 30 + 10
         },
         13, 1},
        {"four leads, QRS end: a later lead within its own width replaces it",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4});
             t.Points(13, {{1, 190}, {2, 215}, {3, 240}, {4, 270}});
             for (int16_t l = 1; l <= 4; ++l) WA().refs.RefBeatScore[l] = 30;
             // Raises lead 2's limit to 150 + 60 + 10 = 220, so its end at 215 now fits as well.
             WA().refs.RefBeatScore[2] = 60;
         },
         13, 2},
        {"six leads, QRS end: among comparably confirmed leads the later end wins",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4, 5, 6});
             // Confirmations 2, 3, 5, 4, 3, 3 in group order: lead 3 outdoes
             // 1.5 times the best, every later lead comes within it with a
             // later end.
             t.Points(13, {{1, 200}, {2, 201}, {3, 204}, {4, 206}, {5, 208}, {6, 209}});
         },
         13, 6},
        {"six leads, QRS end: a later end with too few confirmations stays out",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4, 5, 6});
             // Lead 6 is confirmed by lead 5 only (quorum 2); among the others
             // each later end comes within 1.5 times of the best.
             t.Points(13, {{1, 200}, {2, 201}, {3, 202}, {4, 203}, {5, 204}, {6, 209}});
         },
         13, 5},
        {"six leads, QRS end: no rule for an unconfirmed lead",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4, 5, 6});
             t.Points(13, {{1, 190}, {2, 215}, {3, 240}, {4, 270}, {5, 300}, {6, 330}});
         },
         13, 0},
        {"later competing leads count the same confirmations as the first",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 4, 5});
             // Within 5 samples lead 1 finds only 405, lead 2 finds 405 and 406, and lead 3 finds
             // 400, 406 and 410. Lead 3 wins only if its count includes the leads before it in the
             // group.
             t.Points(18, {{1, 400}, {2, 410}, {3, 405}, {4, 406}, {5, 430}});
         },
         18, 3},
        {"a lead named twice confirms twice, the first competitor among them",
         [](CrossLeadPoints& t) {
             t.Group({2, 1, 2, 3});
             // Lead 1 is 3 samples from lead 2 and is confirmed by both of its entries. Lead 2
             // gets one confirmation, from lead 1, as its own second entry does not count for it.
             t.Points(18, {{2, 400}, {1, 403}, {3, 420}});
         },
         18, 1},
        {"a lead named twice, after the first competitor",
         [](CrossLeadPoints& t) {
             t.Group({1, 2, 3, 2});
             t.Points(18, {{1, 420}, {2, 400}, {3, 403}});
         },
         18, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        // Must follow the reset, which would otherwise wipe out the group just built.
        k.set(*this);
        EXPECT_EQ(Reconcile(k.point), k.lead);
    }
}
