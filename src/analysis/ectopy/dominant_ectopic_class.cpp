// Dominant ectopic class: settles the QRS-form statuses (7 and 8 bundle-
// branch forms, 9 pre-excited complexes, 11 a deviating form) that the
// prematurity checks and the ventricular episodes gave single cycles.
//   1. A histogram of the statuses of all groups (status 10 counted with 4).
//   2. The dominant form status D: the most frequent of 7, 8, 9 and 11, a
//      later one winning a tie; nothing more happens without one.
//   3. When plain ventricular cycles (4 and 6) outnumber D, the form cycles
//      that resemble one of them return to status 4.
//   4. When aberrant cycles (5) outnumber what remains of D, the form cycles
//      that resemble one of them go to status 5.
//   5. When more than one cycle of D remains, the first two cycles of D in
//      each group become references, and every other cycle of status 4 and
//      above that resembles one of them takes status D.
#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/reference_cycles.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;

namespace {

// Status counts over every cycle of every group; a status above 11 lies
// outside it and is a range error.
using StatusHistogram = CheckedArray<int16_t, 0, kFurtherClass>;

// Start of the smallest grade total against the references; no comparison
// reaches it.
constexpr int16_t kNoTotal = 1000;
// Stretch before the first cycle of a group, samples, above which that cycle
// may serve as a reference.
constexpr int16_t kFirstReferenceLead = 60;

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }

StatusHistogram CountStatuses() {
    WorkArea& wa = WA();
    StatusHistogram h;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const uint8_t s = Status(g, c);
            auto& bin = h[s == kVentricularKind ? kVentricular : s];
            bin = ToInt16(bin + 1);
        }
    return h;
}

uint8_t DominantFormStatus(const StatusHistogram& h) {
    uint8_t d = 0;
    for (uint8_t s : {kEpisodeClass7, kEpisodeClass8, kEpisodeClass9, kFurtherClass})
        if (h[s] > 0 && (d == 0 || h[s] >= h[d])) d = s;
    return d;
}

bool IsFormStatus(uint8_t s) { return s >= kEpisodeClass7 && s != kVentricularKind; }

// Every form cycle (7, 8, 9, 11) whose smallest grade total against the
// reference cycles (those the predicate accepts) is small takes the new
// status once the group's scan is over; each cycle of D so moved lowers
// d_count.
void MoveResemblingFormCycles(uint8_t d, int16_t& d_count, bool (*is_reference)(uint8_t), uint8_t new_status) {
    WorkArea& wa = WA();
    const AnalysisParameters& p = wa.params;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t n = wa.cycles.CycleCount[g];
        CheckedArray<uint8_t, 1, kMaxCycles> marked;
        for (int16_t c = 1; c <= n; ++c) {
            if (!IsFormStatus(Status(g, c))) continue;
            int16_t smallest = kNoTotal;
            for (int16_t k = 1; k <= n; ++k) {
                if (!is_reference(Status(g, k))) continue;
                StoreReferenceDeflections(g, k);
                int16_t total = 0, deviating = 0, similar = 0;
                CompareCycleMorphology(g, c, k, total, deviating, similar);
                if (deviating <= p.LeadQuorum4 && total < smallest) smallest = total;
            }
            if (static_cast<float>(smallest) < p.LeadQuorumReal) {
                marked[c] = 1;
                if (Status(g, c) == d) d_count = ToInt16(d_count - 1);
            }
        }
        for (int c = 1; c <= n; ++c)
            if (marked[c] != 0) Status(g, c) = new_status;
    }
}

bool IsPlainVentricular(uint8_t s) { return s == kVentricular || s == kVentricularRun; }
bool IsAberrant(uint8_t s) { return s == kAberrant; }

// The first two cycles of D in the group (never its last cycle; its first
// only after a stretch long enough to show its onset) become references;
// the other ventricular-kind cycles that resemble one take status D.
void SpreadDominantStatus(int16_t g, uint8_t d) {
    WorkArea& wa = WA();
    const int16_t n = wa.cycles.CycleCount[g];
    int16_t r1 = 0, r2 = 0;
    for (int16_t c = 1; c < n && r2 == 0; ++c) {
        if (Status(g, c) != d) continue;
        if (c == 1 && wa.beatpass.CycleRrIntervals[g][0] <= kFirstReferenceLead) continue;
        if (r1 == 0) {
            r1 = c;
            StoreReferenceDeflections(g, r1);
        } else {
            r2 = c;
            AverageReferenceDeflections(g, r2);
        }
    }
    if (r1 == 0) return;
    for (int16_t c = 1; c <= n; ++c) {
        const uint8_t s = Status(g, c);
        if (s < kVentricular || s == d) continue;
        if (ResemblesReference(g, c, r1) || (r2 > 0 && ResemblesReference(g, c, r2))) Status(g, c) = d;
    }
}

}  // namespace

void FindDominantEctopicClass() {
    WorkArea& wa = WA();
    const StatusHistogram h = CountStatuses();
    const uint8_t d = DominantFormStatus(h);
    if (d == 0) return;
    int16_t d_count = h[d];
    if (d_count > 0 && h[kVentricular] + h[kVentricularRun] > d_count)
        MoveResemblingFormCycles(d, d_count, IsPlainVentricular, kVentricular);
    if (d_count > 0 && h[kAberrant] > d_count) MoveResemblingFormCycles(d, d_count, IsAberrant, kAberrant);
    if (d_count > 1)
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) SpreadDominantStatus(g, d);
}

}  // namespace ecg
