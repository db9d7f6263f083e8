// Reconciliation of a characteristic point across the cycles of a group.
//
// Each cycle's position of the point is taken relative to its own reference
// (the QRS-onset anchor); a cycle is confirmed by every other cycle whose
// offset lies within the tolerance of its own.  The tolerance widens round by
// round and the first round in which some cycle reaches the quorum decides:
// the cycle with the most confirmations, the earliest on ties.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr int16_t kFirstGroupTolerance = 2;  // samples
constexpr int16_t kLastGroupTolerance = 9;
constexpr double kPWaveQuorumShare = 0.8;    // points 1 and 5: share of the taking-part cycles
constexpr int16_t kLastLeadTolerance = 4;    // attempts 0 and 2
constexpr int16_t kLastWideLeadTolerance = 9;  // attempt 1

const GroupCycleTable<int32_t>& GroupPointTable(int16_t point) {
    const DelineationTables& t = WA().points;
    switch (point) {
        case 1: return t.GroupPoint1;
        case 5: return t.GroupPoint5;
        case 13: return t.GroupPoint13;
        case 15: return t.GroupPoint15;
        case 18: return t.GroupPoint18;
        case 20: return t.GroupPoint20;
        default: throw RangeError("ReconcilePointAcrossCycles: point " + std::to_string(point));
    }
}

// Offsets of the taking-part cycles; 'part' marks them.  'sorted' holds the
// offsets of the taking-part cycles in ascending order (its first 'parts'
// entries), so that the cycles within a tolerance of an offset are counted
// by two binary searches instead of a walk over all cycles.
struct CycleOffsets {
    CheckedArray<uint8_t, 1, kMaxCycles> part;
    CheckedArray<int16_t, 1, kMaxCycles> offset;
    CheckedArray<int16_t, 1, kMaxCycles> sorted;
    int parts = 0;

    void Sort(int16_t count) {
        parts = 0;
        for (int16_t c = 1; c <= count; ++c)
            if (part[c]) sorted[++parts] = offset[c];
        if (parts > 0) std::sort(&sorted[1], &sorted[1] + parts);
    }
};

// The other taking-part cycles whose offset lies within tol of cycle c's
// (c itself takes part and lies within any tolerance of 1 and more).
int Confirmations(const CycleOffsets& o, int16_t c, int tol) {
    const int16_t* first = o.parts > 0 ? &o.sorted[1] : nullptr;
    const int16_t* last = first + o.parts;
    const int v = o.offset[c];
    const int16_t* lo = std::lower_bound(first, last, v - tol + 1, [](int16_t e, int x) { return e < x; });
    const int16_t* hi = std::upper_bound(lo, last, v + tol - 1, [](int x, int16_t e) { return x < e; });
    return static_cast<int>(hi - lo) - 1;
}

}  // namespace

int16_t ReconcilePointAcrossCycles(int16_t group, int16_t point) {
    const WorkArea& wa = WA();
    const GroupCycleTable<int32_t>& g_point = GroupPointTable(point);
    const int16_t count = wa.cycles.CycleCount[group];
    CycleOffsets o;
    int taking_part = 0;
    for (int16_t c = 1; c <= count; ++c) {
        if (wa.cycles.CycleStatus[group][c] != 0 || g_point[group][c] <= 0) continue;
        o.part[c] = 1;
        o.offset[c] = ToInt16(static_cast<long long>(wa.points.CycleReference[group][c]) - g_point[group][c]);
        ++taking_part;
    }
    // The P-wave quorum is formed in double precision, where 0.8 x 5 is 4:
    // five cycles of one offset reach it.
    o.Sort(count);
    const bool p_wave = point == 1 || point == 5;
    const double quorum = p_wave ? kPWaveQuorumShare * taking_part : taking_part / 2.0;
    int16_t chosen = 0;
    int best = 0;
    for (int tol = kFirstGroupTolerance; tol <= kLastGroupTolerance && chosen == 0; ++tol) {
        for (int16_t c = 1; c <= count; ++c) {
            if (!o.part[c]) continue;
            const int n = Confirmations(o, c, tol);
            if (n >= quorum && n > best) {
                chosen = c;
                best = n;
            }
        }
    }
    return chosen;
}

int16_t ReconcileLeadPointAcrossCycles(int16_t group, int16_t lead, int16_t point, int16_t usable,
                                       int16_t attempt) {
    const WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[group];
    CycleOffsets o;
    for (int16_t c = 1; c <= count; ++c) {
        if (wa.points.DelineationFailed[lead][c] != kDelineated || wa.cycles.CycleStatus[group][c] != 0) continue;
        const int32_t ref = wa.points.CycleReference[group][c];
        const auto& p = wa.points.LeadCyclePoints[lead][c];
        switch (point) {
            case 7:
                if (p[7] <= ref) continue;
                o.offset[c] = ToInt16(static_cast<long long>(p[7]) - ref);
                break;
            case 9: {
                const bool single_end = p[11] == 0 && wa.points.LeadCycleShapeCodes[lead][c][6] != 6;
                if (p[9] <= ref || !(single_end || attempt == 1)) continue;
                o.offset[c] = ToInt16(static_cast<long long>(p[9]) - ref);
                break;
            }
            case 6:
                o.offset[c] = 0;
                break;
            default:
                throw RangeError("ReconcileLeadPointAcrossCycles: point " + std::to_string(point));
        }
        o.part[c] = 1;
    }

    o.Sort(count);
    const long double half = static_cast<long double>(usable) / 2;
    const long double factor = wa.time.RecordLengthFactor;
    const int last = attempt == 1 ? kLastWideLeadTolerance : kLastLeadTolerance;
    int16_t chosen = 0;
    int best = 0;
    for (int tol = 1; tol <= last && chosen == 0; ++tol) {
        for (int16_t c = 1; c <= count; ++c) {
            if (!o.part[c]) continue;
            const int n = Confirmations(o, c, tol);
            if ((n >= half || n > 3 * factor) && n > best) {
                chosen = c;
                best = n;
            } else if (tol == last && chosen == 0 && (n >= half || n > factor) && n > best) {
                // The last round admits a first choice on a lower threshold.
                chosen = c;
                best = n;
            }
        }
    }
    return chosen;
}

}  // namespace ecg
