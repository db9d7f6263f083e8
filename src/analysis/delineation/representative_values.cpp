// Representative values of every lead (cycle 0 of CycleMeasures) and the
// offsets of the group points from the cycle reference.
//
// For each lead and measured field the representative value is that of the
// candidate cycle whose value lies closest to the values of all comparable
// cycles (the smallest sum of absolute differences), or the mean of the two
// closest.  Candidates are cycles delineated in the lead; while wide cycles
// are set apart, undelineated ones are compared as well.  Cycles next to a
// premature beat or in a short interval do not take part where the field
// depends on the rhythm (P wave, ST-T).  In verification mode, with test
// signals, every field but the QRS amplitude of field 6 is the plain mean.
//
// The point offsets come from the cycle whose group point the other cycles
// confirm best (ReconcilePointAcrossCycles); they place the expected points
// of the second round and of the averaged cycle.
#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr int16_t kLongInterval = 200;  // samples: a following interval this long is regular
constexpr int16_t kShortInterval = 150; // samples: a premature beat this early is irregular
constexpr double kSumTolerance = 0.0001;
constexpr int32_t kPOnsetMargin = 10;   // samples kept clear before the estimated P onset

bool ShortCode(uint8_t code) { return code == 1 || code == 5; }

// Rhythm-dependent fields: P wave (1-3, 17, 24, 25), ST and T (12-14).
bool PWaveField(int k) { return k == 1 || k == 2 || k == 3 || k == 17 || k == 24 || k == 25; }
bool StTField(int k) { return k == 12 || k == 13 || k == 14; }

struct Group {
    const WorkArea& wa;
    int16_t g;

    uint8_t Status(int16_t c) const { return wa.cycles.CycleStatus[g][c]; }
    uint8_t Rhythm(int16_t c) const { return wa.beatpass.CycleRhythmCode[g][c]; }
    int16_t Rr(int16_t c) const { return wa.beatpass.CycleRrIntervals[g][c]; }
    bool Typical(int16_t c) const {
        return wa.averaging.AtypicalCycle[g][c] == 0 && wa.selection.CycleQrsDuration[g][c] > 0;
    }
    bool Referenced(int16_t c) const { return Status(c) == 0 && wa.points.CycleReference[g][c] > 0; }

    // NormalCycleCount: typical cycles delineated in the group's leading lead
    // and followed by a regular interval.
    int NormalCycles() const {
        const int16_t lead = wa.selection.LeadingLead[g];
        if (lead == 0) return 0;
        int n = 0;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g] - 1; ++c) {
            if (!Referenced(c) || !Typical(c) || wa.points.DelineationFailed[lead][c] != kDelineated) continue;
            const bool regular = Rr(c) > kLongInterval ||
                                 (Status(c + 1) == 0 && Rhythm(c + 1) != 7 &&
                                  !(ShortCode(Rhythm(c + 1)) && Rr(c) < kShortInterval));
            if (regular) ++n;
        }
        return n;
    }

    // A cycle just before a premature beat or a short interval.
    bool FailsIntervalTest(int16_t c) const {
        if (c >= wa.cycles.CycleCount[g] || Rr(c) >= kLongInterval) return false;
        return Status(c + 1) == 4 || Rhythm(c + 1) == 7 || (ShortCode(Rhythm(c + 1)) && Rr(c) < kShortInterval);
    }

    bool Comparable(int16_t lead, int16_t c, int k, bool interval_test) const {
        if (!Referenced(c)) return false;
        const uint8_t flag = wa.points.DelineationFailed[lead][c];
        if (!(flag == kDelineated || (flag == kNotDelineated && wa.selection.CycleDeviationClass != 0))) return false;
        if (PWaveField(k) && (ShortCode(Rhythm(c)) || Rhythm(c) == 7)) return false;
        if ((k == 24 || k == 25) && wa.points.CycleMeasures[lead][c][k] == 0) return false;
        if (StTField(k) && interval_test && FailsIntervalTest(c)) return false;
        return true;
    }
};

void PlainMean(const Group& grp, int16_t lead, int k) {
    DelineationTables& t = WA().points;
    t.CycleMeasures[lead][0][k] = 0.0f;
    double sum = 0;
    int n = 0;
    for (int16_t c = 1; c <= grp.wa.cycles.CycleCount[grp.g]; ++c) {
        if (!grp.Referenced(c) || !grp.Typical(c) || t.DelineationFailed[lead][c] != kDelineated) continue;
        sum += t.CycleMeasures[lead][c][k];
        ++n;
    }
    if (n > 0) t.CycleMeasures[lead][0][k] = static_cast<float>(sum / n);
}

// The cycles compared with each candidate, in order, with their values.
struct Compared {
    float value, t_negative, st;
};
// A candidate's values bit for bit, and the sum of differences they gave.
struct SumKey {
    uint32_t value, t_negative, st;
    auto operator<=>(const SumKey&) const = default;
};
struct KnownSum {
    SumKey key;
    float sum;
};
// Buffers of ClosestCycles, reused from field to field and lead to lead.
struct ClosestBuffers {
    std::vector<Compared> compared;
    std::vector<KnownSum> known;  // sorted by key
};

// The sum of absolute differences of a candidate's values from the compared
// cycles' values, added in cycle order.  It depends on the candidate's
// values alone, so candidates with the same values (bit for bit) share it:
// it is worked out once and looked up for the next ones.
float DifferenceSum(ClosestBuffers& b, bool t_positive, float value, float t_negative, float st) {
    const SumKey key{std::bit_cast<uint32_t>(value), t_positive ? std::bit_cast<uint32_t>(t_negative) : 0u,
                     t_positive ? std::bit_cast<uint32_t>(st) : 0u};
    const auto at = std::lower_bound(b.known.begin(), b.known.end(), key,
                                     [](const KnownSum& e, const SumKey& k) { return e.key < k; });
    if (at != b.known.end() && at->key == key) return at->sum;
    float d = 0.0f;
    if (t_positive) {
        for (const Compared& e : b.compared) {
            d += std::fabs(value - e.value);
            d += std::fabs(t_negative - e.t_negative);
            d += std::fabs(st - e.st);
        }
    } else {
        for (const Compared& e : b.compared) d += std::fabs(value - e.value);
    }
    b.known.insert(at, {key, d});
    return d;
}

void ClosestCycles(const Group& grp, int16_t lead, int k, int normal_cycles, ClosestBuffers& b) {
    DelineationTables& t = WA().points;
    const auto& m = t.CycleMeasures[lead];
    const long double factor = grp.wa.time.RecordLengthFactor;
    const bool candidate_interval_test = normal_cycles > factor;
    const bool compared_interval_test = normal_cycles * factor > 1.0;
    const int16_t count = grp.wa.cycles.CycleCount[grp.g];
    const bool t_positive = k == cycle_field::kTPositive;

    // The cycles compared with each candidate: the same for every candidate,
    // so found once.
    b.compared.clear();
    b.known.clear();
    for (int16_t e = 1; e <= count; ++e) {
        if (!grp.Comparable(lead, e, k, compared_interval_test)) continue;
        b.compared.push_back({m[e][k], t_positive ? m[e][cycle_field::kTNegative] : 0.0f,
                              t_positive ? m[e][cycle_field::kSt] : 0.0f});
    }

    int16_t best = 0, second = 0;
    float best_sum = 0.0f, second_sum = 0.0f;
    for (int16_t c = 1; c <= count; ++c) {
        // A cycle left undelineated in the lead carries no measures (all 0):
        // it may be compared while wide cycles are set apart, but never gives
        // the lead its value.  At 130 per minute and faster the step marks of
        // a block's discordant T waves keep most cycles of V5 and V6 out of
        // the delineation, and their zeros outnumbered the measured cycles.
        if (!grp.Comparable(lead, c, k, candidate_interval_test) || !grp.Typical(c) ||
            t.DelineationFailed[lead][c] != kDelineated)
            continue;
        const float d = t_positive ? DifferenceSum(b, true, m[c][k], m[c][cycle_field::kTNegative], m[c][cycle_field::kSt])
                                   : DifferenceSum(b, false, m[c][k], 0.0f, 0.0f);
        if (best == 0 || d <= static_cast<double>(best_sum) + kSumTolerance) {
            second = best;
            second_sum = best_sum;
            best = c;
            best_sum = d;
        } else if (second == 0 || d <= static_cast<double>(second_sum) + kSumTolerance) {
            second = c;
            second_sum = d;
        }
    }
    if (best == 0) return;
    auto value = [&](int f) { return second == 0 ? m[best][f] : (m[best][f] + m[second][f]) / 2.0f; };
    t.CycleMeasures[lead][0][k] = value(k);
    if (k == cycle_field::kTPositive) {
        t.CycleMeasures[lead][0][cycle_field::kTNegative] = value(cycle_field::kTNegative);
        t.CycleMeasures[lead][0][cycle_field::kStT] = value(cycle_field::kStT);
    }
}

}  // namespace

void ComputeRepresentativeValues() {
    const WorkArea& wa = WA();
    const int16_t channels = wa.layout.ChannelsPerGroup;
    ClosestBuffers buffers;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const Group grp{wa, g};
        const int normal_cycles = grp.NormalCycles();
        for (int j = (g - 1) * channels + 1; j <= g * channels; ++j) {
            const int16_t lead = wa.layout.LeadOrder[j];
            for (int k = 1; k <= kCycleMeasures; ++k) {
                // With test signals every field but the R' height is a plain mean.
                if (wa.run.VerificationMode && k != cycle_field::kSecondR) {
                    PlainMean(grp, lead, k);
                } else if (k != cycle_field::kStT && k != cycle_field::kTNegative) {
                    ClosestCycles(grp, lead, k, normal_cycles, buffers);
                }
            }
        }
    }
}

void ComputeGroupPointOffsets(int16_t group) {
    WorkArea& wa = WA();
    TypicalCycleSelection& sel = wa.selection;
    DelineationTables& t = wa.points;
    const struct {
        int16_t point;
        const GroupCycleTable<int32_t>& table;
        int16_t& offset;
    } triples[] = {{1, t.GroupPoint1, sel.Point1Offset},
                   {13, t.GroupPoint13, sel.Point13Offset},
                   {15, t.GroupPoint15, sel.Point15Offset},
                   {18, t.GroupPoint18, sel.Point18Offset},
                   {20, t.GroupPoint20, sel.Point20Offset}};
    for (const auto& tr : triples) {
        const int16_t r = ReconcilePointAcrossCycles(group, tr.point);
        if (r > 0) tr.offset = ToInt16(static_cast<long long>(t.CycleReference[group][r]) - tr.table[group][r]);
    }

    // The T end before cycle 1: somewhat before the first P onset.
    const int32_t first_onset = wa.beatpass.FusedQrsOnset[group][1];
    if (sel.Point1Offset > 0 && first_onset > 0) {
        int32_t v = first_onset - sel.Point1Offset;
        if (v > kPOnsetMargin) v -= kPOnsetMargin;
        if (v > 0) {
            wa.twave.TEnd[group][0] = v;
            if (t.CycleReference[group][1] == 0) t.CycleReference[group][1] = first_onset;
        }
    }
}

}  // namespace ecg
