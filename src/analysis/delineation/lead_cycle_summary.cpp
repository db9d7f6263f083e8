// Lead cycle summary: group-level conclusions per cycle from what the
// delineation left in every lead.
//   1. typical P amplitudes of every lead (the medoid of its P+ and P-);
//   2. the group's hump on the T wave, from the lead whose hump the other
//      leads support best (close in position, weighted by height);
//   3. recurring humps per lead, a hump re-centred onto point 16 when that
//      places it more evenly between the P waves around it;
//   4. the mean offset of point 18 in cycles without recurring humps;
//   5. the hump confirmed as an extra wave, or taken as the true end of a
//      notched T wave (the T end and points 18 to 20 move to its end);
//   6. the cycles whose P wave begins right after the previous T wave.
// Each step runs over all groups before the next.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// Compared as a double with float measures: a stored 0.3f is about 0.30000001, so an amplitude of
// exactly 0.3 mm still passes the "greater than" tests.
constexpr double kPWaveFloor = 0.3;      // mm: smaller P amplitudes are not typical
constexpr int16_t kHumpMinHeight = 4;    // signal units
// Tested with >= for exclusion, so 34 samples is the widest distance that still joins two humps.
constexpr int32_t kHumpReach = 35;       // samples: humps this close are one wave
constexpr int32_t kRecentreMargin = 25;  // samples
constexpr int16_t kRecentreLevel = 15;   // signal units between hump and point 16
constexpr int16_t kTallChestT = 15;      // mm
constexpr int32_t kHumpBeforeTEnd = 16;  // samples
constexpr int16_t kClearPWave = 11;      // tenths of mm, P+ and P- together
constexpr int32_t kLateHump = 76;        // samples after the reference
constexpr double kSteeperSlope = 0.2;    // signal units per sample

// Carries results between the steps: step 1 fills the typical amplitudes, step 3 the hump counts,
// step 4 the mean offset, and step 5 reads them all. Step 4 also needs the counts of step 3.
struct Summary {
    PerLead<int16_t> typ_plus, typ_minus;  // tenths of a mm, 0 = none
    // Cycles of recurring humps per lead (0 unless recurring); 32 bits, a
    // lead may carry a hump in all its 300 cycles.
    PerLead<int32_t> hump_count;
    int recurring_leads = 0;
    // 0 means that too few cycles gave an offset; step 5 then falls back on the typical QT.
    int32_t mean_offset18 = 0;
};

// A thin view of the work area with 1-based group, cycle and lead indices. P and Pos return
// references, so assigning through them changes the stored tables even though the methods are
// const.
struct Ctx {
    WorkArea& wa;
    int16_t Channels() const { return wa.layout.ChannelsPerGroup; }
    // The groups lie one after the other in LeadOrder: with 3 channels per group, group 2 and k =
    // 1 give index 4.
    int16_t LeadOf(int16_t g, int k) const { return wa.layout.LeadOrder[(g - 1) * Channels() + k]; }
    int32_t Ref(int16_t g, int16_t c) const { return wa.points.CycleReference[g][c]; }
    bool Valid(int16_t g, int16_t c) const { return wa.cycles.CycleStatus[g][c] == 0 && Ref(g, c) > 0; }
    int32_t& P(int16_t l, int16_t c, int n) const { return wa.points.LeadCyclePoints[l][c][n]; }
    float M(int16_t l, int16_t c, int f) const { return wa.points.CycleMeasures[l][c][f]; }
    int32_t& Pos(int16_t l, int16_t c) const { return wa.points.THumpPosition[l][c]; }
    int16_t H(int16_t l, int16_t c) const { return wa.points.THumpHeight[l][c]; }
    int32_t E(int16_t l, int16_t c) const { return wa.points.THumpEnd[l][c]; }
    bool Delineated(int16_t l, int16_t c) const { return wa.points.DelineationFailed[l][c] == kDelineated; }
    int16_t AS(int16_t l, int32_t x) const { return wa.sig.AnalysisSignal[l][x]; }
    int16_t DS(int16_t l, int32_t x) const { return wa.delin.DelineationSignal[l][x]; }
    // The height was stored as an absolute value by StoreWorkingRecord, so one lower limit serves
    // both directions.
    bool Hump(int16_t l, int16_t c) const { return Pos(l, c) > 0 && H(l, c) >= kHumpMinHeight; }
};

// Step 1.
void TypicalPAmplitudes(const Ctx& x, Summary& s) {
    CheckedArray<int16_t, 1, kMaxCycles> usable_cycle;
    CheckedArray<float, 1, kMaxCycles> usable_value;
    for (int16_t g = 1; g <= x.wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= x.Channels(); ++k) {
            const int16_t l = x.LeadOf(g, k);
            s.typ_plus[l] = s.typ_minus[l] = 0;
            for (const int f : {cycle_field::kPPositive, cycle_field::kPNegative}) {
                // P+ and P- are judged separately, so the two medoids of a lead may rest on
                // different cycles.
                auto usable = [&](int16_t c) { return x.Valid(g, c) && x.Delineated(l, c) && x.M(l, c, f) > kPWaveFloor; };
                // The usable cycles and their values, in cycle order, found
                // once: every candidate sums over the same ones.
                int n = 0;
                for (int16_t c = 1; c <= x.wa.cycles.CycleCount[g]; ++c) {
                    if (!usable(c)) continue;
                    ++n;
                    usable_cycle[n] = c;
                    usable_value[n] = x.M(l, c, f);
                }
                int16_t medoid = 0;
                float smallest = 0.0f;
                // The medoid is the value with the smallest sum of distances to the others, so one
                // outlier hardly moves it: 1.0, 1.2 and 3.0 mm give sums of 2.2, 2.0 and 3.8, and
                // 1.2 mm is taken. On a tie the earlier cycle stays, because the comparison is
                // strict.
                for (int i = 1; i <= n; ++i) {
                    const float value = usable_value[i];
                    float sum = 0.0f;
                    for (int i2 = 1; i2 <= n; ++i2) sum += std::fabs(value - usable_value[i2]);
                    if (medoid == 0 || sum < smallest) {
                        medoid = usable_cycle[i];
                        smallest = sum;
                    }
                }
                // With no usable cycle the amplitude keeps the 0 set above, which stands for
                // "none".
                if (medoid == 0) continue;
                const int16_t typ = ToInt16(RoundHalfEven(static_cast<double>(x.M(l, medoid, f)) * 10));
                (f == cycle_field::kPPositive ? s.typ_plus : s.typ_minus)[l] = typ;
            }
        }
    }
}

// Step 2.
void GroupHumps(const Ctx& x) {
    for (int16_t g = 1; g <= x.wa.layout.GroupCount; ++g) {
        for (int16_t c = 1; c <= x.wa.cycles.CycleCount[g]; ++c) {
            if (!x.Valid(g, c)) continue;
            int16_t best = 0;
            int n_best = 0;
            float w_best = 0.0f;
            // Each hump is scored by the other leads' humps near it, not by its own height. A hump
            // without a neighbour has n = 0 and w = 0, which passes none of the tests below, so a
            // group hump needs at least two leads.
            for (int k = 1; k <= x.Channels(); ++k) {
                const int16_t l = x.LeadOf(g, k);
                if (!x.Hump(l, c)) continue;
                int n = 0;
                float w = 0.0f;
                for (int k2 = 1; k2 <= x.Channels(); ++k2) {
                    const int16_t l2 = x.LeadOf(g, k2);
                    if (l2 == l || !x.Hump(l2, c)) continue;
                    const int32_t d = std::abs(x.Pos(l, c) - x.Pos(l2, c));
                    if (d >= kHumpReach) continue;
                    ++n;
                    // A supporter counts with its height, scaled down linearly with distance: a
                    // height of 10 adds 10 at the same position, 8 at 7 samples and nothing from
                    // 35 on.
                    w = static_cast<float>(w + static_cast<double>(kHumpReach - d) * x.H(l2, c) / kHumpReach);
                }
                // Support count and weight are traded against each other. Against a best of 2
                // supporters and weight 10, a lead with 3 supporters needs more than 7.5, with 2
                // more than 10, with 1 more than 12.5. The comparison is with the running best, so
                // the lead order can decide close cases.
                if ((n > n_best && w > 0.75 * w_best) || (n >= n_best && w > w_best) ||
                    (n >= n_best - 1 && w > 1.25 * w_best)) {
                    best = l;
                    n_best = n;
                    w_best = w;
                }
            }
            // Holds the position as it was before step 3; re-centring a lead's hump later does not
            // move this value. Cycles that are not valid were skipped above and keep their entry.
            x.wa.selection.GroupTHump[g][c] = best == 0 ? 0 : x.Pos(best, c);
        }
    }
}

// Step 3.
void RecurringHumps(const Ctx& x, Summary& s) {
    // Needed because below only leads over the threshold are written.
    s.hump_count.Fill(0);
    s.recurring_leads = 0;
    const long double factor = x.wa.time.RecordLengthFactor;
    for (int16_t g = 1; g <= x.wa.layout.GroupCount; ++g) {
        const int16_t count_g = x.wa.cycles.CycleCount[g];
        for (int j = 1; j <= x.Channels(); ++j) {
            const int16_t l = x.wa.ranking.LeadProcessingOrder[g][j];
            int32_t count = 0;
            for (int16_t c = 1; c <= count_g; ++c) {
                if (!x.Delineated(l, c)) continue;
                const int32_t group_hump = x.wa.selection.GroupTHump[g][c];
                // Without a group hump the height alone decides; with one, the lead's hump must
                // also lie within reach of it. The count is taken before this cycle's hump may be
                // moved.
                if (x.Pos(l, c) >= 1 && x.H(l, c) >= kHumpMinHeight &&
                    !(group_hump != 0 && std::abs(x.Pos(l, c) - group_hump) >= kHumpReach))
                    ++count;

                // Distances from the hump to the neighbouring waves, 0 when there is none to
                // measure from. A P wave (point 4) is preferred, else the hump of the adjacent
                // cycle. Cycles run upwards, so the previous hump may already be re-centred while
                // the next one is not.
                int16_t before = 0, after = 0;
                if (x.M(l, c, cycle_field::kP) > kPWaveFloor)
                    before = ToInt16(static_cast<long long>(x.Pos(l, c)) - x.P(l, c, 4));
                else if (c >= 3 && x.Pos(l, c - 1) >= 1 && x.H(l, c - 1) >= kHumpMinHeight)
                    before = ToInt16(static_cast<long long>(x.Pos(l, c)) - x.Pos(l, c - 1));
                if (c < count_g && x.M(l, c + 1, cycle_field::kP) > kPWaveFloor)
                    after = ToInt16(static_cast<long long>(x.P(l, c + 1, 4)) - x.Pos(l, c));
                else if (c < count_g && x.Pos(l, c + 1) >= 1 && x.H(l, c + 1) >= kHumpMinHeight)
                    after = ToInt16(static_cast<long long>(x.Pos(l, c + 1)) - x.Pos(l, c));

                const int32_t p16 = x.P(l, c, 16);
                // Only a hump clearly nearer the wave before it, with point 16 later and at a
                // similar level, may move.
                if (before >= 1 && after >= 1 && before < after - kRecentreMargin && x.Pos(l, c) < p16 &&
                    std::abs(x.DS(l, p16) - x.DS(l, x.Pos(l, c))) < kRecentreLevel) {
                    const int32_t shift = p16 - x.Pos(l, c);
                    // With before = 60 and after = 140, a shift of 30 gives 140 - 30 - 25 = 85 <
                    // 90 and the hump moves; a shift of 20 gives 95 against 80 and it stays.
                    if (after - shift - kRecentreMargin < before + shift) x.Pos(l, c) = p16;
                }
            }
            if (count > factor) {
                s.hump_count[l] = count;
                ++s.recurring_leads;
            }
        }
    }
}

// Step 4.
void MeanPoint18Offset(const Ctx& x, Summary& s) {
    const long double factor = x.wa.time.RecordLengthFactor;
    int32_t n = 0, sum = 0;
    for (int16_t g = 1; g <= x.wa.layout.GroupCount; ++g) {
        for (int16_t c = 1; c <= x.wa.cycles.CycleCount[g]; ++c) {
            const int32_t p18 = x.wa.points.GroupPoint18[g][c];
            if (!x.Valid(g, c) || p18 <= 0) continue;
            int k = 0, r = 0;
            for (int j = 1; j <= x.Channels(); ++j) {
                const int16_t l = x.LeadOf(g, j);
                // Any hump position counts here, whatever its height.
                if (x.Pos(l, c) <= 0) continue;
                ++k;
                if (s.hump_count[l] > factor) ++r;
            }
            // Keeps cycles where few leads show a hump and none of those leads has recurring ones,
            // so that point 18 is not itself displaced by an extra wave.
            if (k <= x.wa.params.LeadQuorum2 && r == 0) {
                ++n;
                sum = AddInt32(sum, static_cast<long long>(p18) - x.Ref(g, c));
            }
        }
    }
    // The mean needs more than twice the record-length factor in cycles.
    s.mean_offset18 = n > 2 * factor ? RoundHalfEven(static_cast<double>(sum) / n) : 0;
}

// Step 5 for one cycle.
void ConfirmHump(const Ctx& x, const Summary& s, int16_t g, int16_t c) {
    WorkArea& wa = x.wa;
    const long double factor = wa.time.RecordLengthFactor;
    const int32_t cycle_end = wa.time.AveragedCycleEnd;
    int32_t& group_hump = wa.selection.GroupTHump[g][c];
    const int32_t ref = x.Ref(g, c);
    int k = 0, p = 0, q = 0;
    // The averaged cycle end doubles as the mark for "no hump end found": e must fall below it to
    // pass the tests further down.
    int32_t e = cycle_end, pos_sum = 0, highest_pos = 0;
    int16_t highest = 0;
    for (int j = 1; j <= x.Channels(); ++j) {
        const int16_t l = x.LeadOf(g, j);
        // In leads 8 to 11 a hump well before the end of a very tall T wave is left out of the
        // vote altogether, neither for nor against.
        if (l >= 8 && l <= 11 && x.Channels() >= 6 &&
            (x.M(l, c, cycle_field::kTPositive) >= kTallChestT || x.M(l, c, cycle_field::kTNegative) >= kTallChestT) &&
            wa.twave.TEnd[g][c] - x.Pos(l, c) >= kHumpBeforeTEnd)
            continue;
        if ((group_hump != 0 && std::abs(x.Pos(l, c) - group_hump) >= kHumpReach) || x.H(l, c) < kHumpMinHeight) {
            if (s.typ_plus[l] + s.typ_minus[l] >= kClearPWave) ++q;
            continue;
        }
        ++k;
        pos_sum = AddInt32(pos_sum, x.Pos(l, c));
        if (x.H(l, c) > highest) {
            highest = x.H(l, c);
            highest_pos = x.Pos(l, c);
        }
        // Takes the earliest end among late humps that finish after the group's point 13.
        if (wa.points.GroupPoint13[g][c] < x.E(l, c) && x.Pos(l, c) - ref >= kLateHump) e = std::min(e, x.E(l, c));
        const int16_t typ = s.typ_plus[l];
        // The hump resembles the lead's P wave when P+ dominates and the heights agree: a typical
        // P+ of 12 admits heights 5 to 17.
        if (s.hump_count[l] > factor && typ >= 2 * s.typ_minus[l] && Extended(0.4) * typ < x.H(l, c) &&
            x.H(l, c) < Extended(1.5) * typ)
            ++p;
    }

    const AnalysisParameters& params = wa.params;
    // Three ways to confirm: enough leads alone; fewer leads if P-like humps outnumber the leads
    // against; or a single lead if humps recur in many leads and the votes against stay below k.
    const bool confirmed = k >= params.LeadQuorum4 || (k > params.LeadQuorum2 && p >= 1 && q < p) ||
                           (k >= 1 && s.recurring_leads > params.LeadQuorum2 && q < k);
    if (!confirmed) {
        group_hump = 0;
        return;
    }

    // Does the hump end where the T wave of the cycle should end?
    int32_t& expected20 = wa.cycle_work.ExpectedPoint20;
    bool passes;
    // With reference 1000 and a mean offset of 180 the end must be at least 1175. Without a mean,
    // three looser lower bounds must hold together.
    if (s.mean_offset18 >= 1) {
        expected20 = AddInt32(ref, s.mean_offset18);
        passes = e < cycle_end && e >= expected20 - 5;
    } else {
        expected20 = AddInt32(ref, wa.twave.TypicalQt);
        passes = e < cycle_end && e >= wa.points.GroupPoint18[g][c] - 30 &&
                 e > ref + wa.qtnorms.ExpectedQtSamples - 5 && e >= expected20 - 30;
    }
    const int32_t mean_pos = RoundHalfEven(static_cast<double>(pos_sum) / k);
    if (!passes) {
        group_hump = mean_pos;
    } else {
        // The course after e: leads that fall more steeply from e to the next
        // QRS onset than from their own T end speak against a notched T.
        int s_count = 0;
        const bool next = c < wa.cycles.CycleCount[g] && x.Ref(g, c + 1) >= 1;
        // True for leads whose own point 20 or 18 lies after e; the others are neither tested nor
        // moved.
        auto ends_before = [&](int16_t l) { return e < x.P(l, c, 20) || e < x.P(l, c, 18); };
        if (next) {
            const int32_t n = x.Ref(g, c + 1);
            for (int j = 1; j <= x.Channels(); ++j) {
                const int16_t l = x.LeadOf(g, j);
                if (!ends_before(l)) continue;
                const int32_t v = e < x.P(l, c, 20) ? x.P(l, c, 20) : x.P(l, c, 18);
                // Keeps both divisors below positive, since e < v < n.
                if (v >= n) continue;
                const float s1 = static_cast<float>(static_cast<double>(x.AS(l, n) - x.AS(l, v)) / (n - v));
                const float s2 = static_cast<float>(static_cast<double>(x.AS(l, n) - x.AS(l, e)) / (n - e));
                // Slopes of 0.1 from the lead's T end and 0.4 from e differ by more than 0.2, so
                // such a lead votes against.
                if (std::fabs(s2) > std::fabs(s1) + kSteeperSlope) ++s_count;
            }
        }
        if (s_count <= params.LeadQuorum2) {
            // The hump's end becomes the T end, and the group hump keeps its position from step 2.
            wa.twave.TEnd[g][c] = e;
            for (int j = 1; j <= x.Channels(); ++j) {
                const int16_t l = x.LeadOf(g, j);
                if (!ends_before(l)) continue;
                x.P(l, c, 20) = e;
                // Points 18 and 20 now coincide at e, which leaves no place for a point 19 between
                // them.
                x.P(l, c, 19) = 0;
                x.P(l, c, 18) = e;
            }
        } else {
            group_hump = mean_pos;
        }
    }
    // The group hump may move later to the highest hump, not earlier: a mean of 500 becomes 512
    // for a highest hump at 512, but stays for one at 490.
    if (group_hump >= 1 && group_hump < highest_pos) group_hump = highest_pos;
}

// Step 6 for one cycle.
void MarkPAfterT(const Ctx& x, int16_t g, int16_t c) {
    WorkArea& wa = x.wa;
    int f = 0, d = 0, t = 0;
    for (int j = 1; j <= x.Channels(); ++j) {
        const int16_t l = x.LeadOf(g, j);
        const int32_t prev_end = x.P(l, c - 1, 20), p1 = x.P(l, c, 1), p5 = x.P(l, c, 5);
        if (!x.Delineated(l, c) || prev_end < 1 || p1 < 1) continue;
        const int32_t p_end = p5 >= 1 ? p5 : x.P(l, c, 6);
        const int16_t h = ToInt16(static_cast<int32_t>(x.AS(l, p1)) - x.AS(l, p_end));
        const int16_t w = ToInt16(static_cast<long long>(p_end) - p1);
        // P height in tenths of a mm per sample: 1 mm over 40 samples gives 0.25. A width below 1
        // gives 0, which the last test below counts against.
        const float slope = w >= 1 ? x.M(l, c, cycle_field::kP) * 10 / static_cast<float>(w) : 0.0f;
        // A flat previous T wave or a tiny, level P wave proves nothing, so the lead abstains.
        if ((x.M(l, c - 1, cycle_field::kTPositive) <= 1.4 && x.M(l, c - 1, cycle_field::kTNegative) <= 1.4) ||
            (x.M(l, c, cycle_field::kP) < 0.5 && std::abs(h) < 5))
            continue;
        // Against: a clear gap after the T wave, a broad P wave whose points 3 and 4 come late, or
        // a shallow one.
        if (prev_end < p1 - 20 || (prev_end < p1 - 10 && std::abs(h) < 5) ||
            (w >= 41 && x.P(l, c, 4) - p1 >= 21 && x.P(l, c, 3) - p1 >= 21) || slope <= 0.2) {
            ++d;
            continue;
        }
        ++f;
        if ((p5 >= 1 && std::abs(h) >= 4) || (p5 < 1 && std::abs(h) >= 7)) ++t;
    }
    const AnalysisParameters& params = wa.params;
    // With f = 4 the second route allows d up to 2, and the cycle mark below needs t of at least
    // 3.
    if (f > params.LeadQuorum6 || (f > params.LeadQuorum2 && d <= f / 2.0)) {
        wa.selection.TPOverlapMark[g][c] = 1;
        // PlaceWindowAndIsoline reads this mark: when set, it draws the isoline slope from the
        // previous cycle's reference instead of from the window start.
        if (t > f / 2.0) wa.selection.GroupCycleMark[g][c] = 1;
    }
}

}  // namespace

// Runs the steps in their required order on one Summary.
void SummarizeLeadCycles() {
    const Ctx x{WA()};
    Summary s;
    TypicalPAmplitudes(x, s);
    GroupHumps(x);
    RecurringHumps(x, s);
    MeanPoint18Offset(x, s);
    for (int16_t g = 1; g <= x.wa.layout.GroupCount; ++g)
        for (int16_t c = 1; c <= x.wa.cycles.CycleCount[g]; ++c)
            if (x.Valid(g, c)) ConfirmHump(x, s, g, c);
    // A separate pass, because step 5 may have moved point 20 of the previous cycle, from which
    // step 6 measures the gap.
    for (int16_t g = 1; g <= x.wa.layout.GroupCount; ++g)
        for (int16_t c = 2; c <= x.wa.cycles.CycleCount[g]; ++c)
            if (x.Valid(g, c)) MarkPAfterT(x, g, c);
}

}  // namespace ecg
