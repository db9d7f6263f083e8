// ST-segment measures of one lead and cycle, between the QRS end (point 13)
// and the T apex (point 16):
//   1. the ST level at the QRS end to begin with;
//   2. a T onset (point 15) that is no real start of the T wave is cleared;
//   3. the T height above its start, or a bend of the ST segment (point 14)
//      at its midpoint;
//   4. ST elevation right after the QRS;
//   5. the flat part of the ST segment, on a 5-sample grid;
//   6. a flat part near the QRS end gives the ST level and slope;
//   7. without one: the level near the QRS end or at the bend (a bend only
//      where the T apex stands clear of it), the slope and the bend of the
//      segment, the T onset searched where it is missing, and the shape of a
//      segment that rises and bends down or falls and bends up;
//   8. a T wave that rises straight out of the QRS into an apex close after
//      its end: the ST level less the T wave's own height there;
//   9. the S depth against the ST level, and the ST-elevation mark before a
//      tall T wave.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/st_t_stage.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kStElevation = 2;  // shape code 14: ST elevation
constexpr int kStRiseFall = 4;   // shape code 12: rises, then bends down
constexpr int kStFallRise = 5;   // shape code 12: falls, then bends up
constexpr double kBendDrop = 0.14;     // units per sample: a T slope this much below the ST slope is no T start
constexpr double kSteepTLimb = 0.62;   // units per sample: a T limb at least this steep is always one
constexpr double kFlatTLimb = 0.55;    // units per sample: a flatter one makes the midpoint a bend
constexpr int kFlatReach = 35;         // samples after the QRS end within which a flat part counts
constexpr int kBendChord = 6;          // samples (24 ms): each of the two chords of the bend after the QRS end
// Samples (24 ms): a T apex no farther than one bend chord after the QRS
// end, reached by a rise that never turns back, leaves no ST segment.
constexpr int kNearTApex = kBendChord;
// The falling limb of a T wave that stands alone comes back, as far after its
// apex as the QRS end lies before it, to within a quarter of the level at
// the QRS end; a raised segment under the T wave leaves it lower.
constexpr int kRaisedShare = 4;

class StMeasures {
public:
    explicit StMeasures(StTCycle& c)
        : c_(c), p_(c.points), levels_(c.levels), measures_(c.measures), delineation_(c.delineation) {}

    void Run();

private:
    // Slope from p to q on the delineation signal, units per sample; 0 over
    // a zero distance.
    float Slope(int32_t p, int32_t q) const { return ChordSlopeOrFlat(delineation_[q] - delineation_[p], q - p); }
    int32_t NextValid(int32_t x) const {
        while (x <= c_.wa.time.SampleCount && !c_.Valued(x)) ++x;
        return x <= c_.wa.time.SampleCount ? x : 0;
    }
    void TStart();
    void THeight();
    int32_t FlatPart() const;
    void NoFlatPart();
    int32_t NearTApex(int wp) const;
    void TRiseFromQrs();
    void Final();

    StTCycle& c_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<int32_t, 1, kCyclePoints>& levels_;
    CheckedArray<float, 1, kCycleMeasures>& measures_;
    const OneLeadSignal& delineation_;
};

void StMeasures::Run() {
    c_.shape_codes[12] = 1;
    measures_[12] = static_cast<float>(levels_[13]);
    if (p_[16] != 0) {
        TStart();
        THeight();
        // Step 4.  In a noisy lead the fall after the QRS end must exceed
        // the lead's inter-beat swing: a fall within it is the noise's.
        if (c_.shape_codes[14] < 2 && levels_[13] >= 5 && levels_[16] - levels_[13] > 15) {
            const int32_t x = NextValid(p_[13] + 3);
            const int16_t swing = c_.wa.noise.NoiseLevel[c_.lead];
            const int32_t least_fall = swing >= kBroadbandNoiseLevel ? swing : 0;
            if (x != 0 && delineation_[p_[13]] - delineation_[x] > least_fall) {
                c_.shape_codes[14] = kStElevation;
                levels_[13] -= delineation_[p_[13]] - delineation_[x];
            }
        }
        // Step 6.
        const int32_t f = FlatPart();
        if (f >= 1 && f - p_[13] <= kFlatReach) {
            float sum = 0.0f;
            for (int k = 0; k <= 10; k += 5) sum += static_cast<float>(delineation_[f + k]) - c_.Isoline(f + k);
            measures_[12] = static_cast<float>(RoundHalfEven(static_cast<double>(sum) / 3));
            if (p_[15] == 0 && p_[14] == 0) measures_[11] = static_cast<float>(levels_[16]) - measures_[12];
            p_[14] = 0;
            measures_[20] = 0;
            measures_[19] = ChordAngle(static_cast<double>(delineation_[f + 15] - delineation_[f]), 30.0);
        } else {
            NoFlatPart();
        }
    }
    TRiseFromQrs();
    Final();
}

// Step 2.
void StMeasures::TStart() {
    const bool between = p_[13] < p_[15] && p_[15] < p_[16];
    if (p_[15] > 0 && !between) p_[15] = 0;
    if (!between) return;
    const float s1 = Slope(p_[13], p_[15]);
    const float s2 = Slope(p_[15], p_[16]);
    c_.polarity = s2 > 0 ? int16_t{1} : int16_t{-1};
    const long double wp = c_.polarity;
    if (wp * s2 < wp * s1 - Extended(kBendDrop) && std::fabs(s2) < kSteepTLimb) p_[15] = 0;
}

// Step 3.
void StMeasures::THeight() {
    if (p_[15] > 0) {
        measures_[11] = static_cast<float>(levels_[16] - levels_[15]);
        return;
    }
    if (p_[14] > 0) {
        measures_[11] = 0;
        return;
    }
    CycleDelineationWork& w = c_.work;
    const int32_t m = c_.NearestValued(p_[13] + RoundHalfEven(0.5 * (p_[16] - p_[13])));
    w.IsolineRefPos = m;
    if (!(p_[13] < m && m < p_[16])) {
        measures_[11] = 0;
        return;
    }
    const float s1 = Slope(p_[13], m);
    const float s2 = Slope(m, p_[16]);
    c_.polarity = s2 > 0 ? int16_t{1} : int16_t{-1};
    const long double wp = c_.polarity;
    if (wp * s1 - Extended(kBendDrop) <= wp * s2 || std::fabs(s2) >= kSteepTLimb) {
        measures_[11] = static_cast<float>(delineation_[p_[16]] - delineation_[m]);
    } else {
        measures_[11] = 0;
        if (std::fabs(s2) < kFlatTLimb) {
            p_[14] = m;
            levels_[14] = RoundHalfEven(static_cast<double>(delineation_[m] - w.IsolineRefLevel));
        }
    }
}

// Step 5: three samples 5 apart within 1 unit of each other (the third may
// be within 1 of the second), and a fourth close to them, or one before.
int32_t StMeasures::FlatPart() const {
    const int32_t e = p_[15] >= 1 ? p_[15] : p_[16] - 10;
    int32_t x = p_[13] + 5;
    while (x <= c_.wa.time.SampleCount && !(c_.Valued(x) && (e - x) % 5 == 0)) ++x;
    if (x > c_.wa.time.SampleCount) return 0;
    int32_t f = 0;
    while (x <= e && f == 0) {
        const int v = delineation_[x];
        if (std::abs(delineation_[x + 5] - v) <= 1 &&
            (std::abs(delineation_[x + 10] - v) <= 1 || std::abs(delineation_[x + 5] - delineation_[x + 10]) <= 1)) {
            if (std::abs(delineation_[x + 15] - v) <= 2 || std::abs(delineation_[x + 15] - delineation_[x + 10]) <= 1)
                f = x;
            else if (std::abs(delineation_[x - 5] - v) <= 1)
                f = x - 5;
        }
        x += 5;
    }
    return f;
}

// Step 7.
void StMeasures::NoFlatPart() {
    const int wp = c_.polarity;
    // 7a: the level just after the QRS end where the segment bends there.
    // The bend is one of the ST segment only where the T apex stands at least
    // a chord beyond it: nearer, the two chords lie on the T wave itself,
    // rising out of the QRS and rounding into its apex (a fast rate, whose
    // short QT leaves no ST segment after a wide QRS), and the level they
    // give is a height of the T wave, not of the segment; the level at the
    // QRS end stands.
    if (p_[14] == 0) {
        const int32_t b = c_.NearestValued(p_[13] + kBendChord);
        const int32_t cc = c_.NearestValued(b + kBendChord);
        if (b < cc && p_[13] < b && p_[16] - cc >= kBendChord) {
            const float a2 = c_.AngleBetween(b, cc), a1 = c_.AngleBetween(p_[13], b);
            if ((p_[12] > 0 && a1 > 3 && a2 < a1) || (p_[12] == 0 && a1 < -3 && a1 < a2))
                measures_[12] = static_cast<float>(c_.Height(b));
        }
    }
    if (p_[14] >= p_[16]) p_[14] = 0;
    // 7c: the slope of the segment.
    int32_t e = p_[15] < 1 ? p_[16] : p_[15] - p_[13] <= 30 ? p_[15] : c_.NearestValued(p_[15] - 10);
    int32_t s = c_.NearestValued(p_[13] + 5);
    if (s < e) measures_[19] = c_.AngleBetween(s, e);
    if (p_[14] < 1) {
        if (p_[15] == 0) {
            // The T onset: the first step of a steady rise towards the apex.
            int32_t b = c_.NearestValued(p_[13] + 15);
            const int base = delineation_[b];
            int16_t best = 0;
            while (b < p_[16] && best < 4 && (delineation_[b] - base) * wp < 20) {
                const int up = (delineation_[c_.NearestValued(b + 5)] - delineation_[b]) * wp;
                const int down = (delineation_[b] - delineation_[c_.NearestValued(b - 5)]) * wp;
                if (up > 0 && up - down > best) {
                    best = ToInt16(up - down);
                    p_[15] = b;
                } else if (up <= 1) {
                    p_[15] = 0;
                    best = 0;
                }
                const int32_t next = c_.NearestValued(b + 5);
                b = next > b ? next : NextValid(b + 5);
                if (b == 0) break;
            }
            if (p_[15] == 0 && b != 0) p_[15] = c_.NearestValued(b - 5);
            if (p_[15] >= s + 10) measures_[19] = c_.AngleBetween(s, p_[15]);
        }
        if (p_[15] - p_[13] > 14) {
            e = p_[15] - p_[13] < 25 ? p_[15] : c_.NearestValued(p_[15] - 5);
            if (e - s < 20) s = p_[13];
            const int32_t m = c_.NearestValued(RoundHalfEven(0.5 * (s + e)));
            measures_[20] = c_.AngleBetween(s, m) - c_.AngleBetween(m, e);
        }
    }
    if (p_[14] >= 1) {
        e = p_[15] > 0 ? p_[15] : p_[16];
        const float a2 = c_.AngleBetween(p_[14], e), a1 = c_.AngleBetween(p_[13], p_[14]);
        measures_[20] = a1 - a2;
        if (a1 * a2 < 0 && std::fabs(a1) > 6 && std::fabs(a2) > 6)
            c_.shape_codes[12] = a1 > 0 ? kStRiseFall : kStFallRise;
        else if (p_[14] - p_[13] >= 10 && std::fabs(a1) < std::fabs(measures_[19]))
            measures_[19] = a1;
        if (p_[15] == 0 || (std::fabs(measures_[20]) > 6 && std::fabs(a2) < std::fabs(a1) && wp * a2 < 6))
            measures_[12] = static_cast<float>(levels_[14]);
        if ((levels_[15] * wp < 0 || levels_[14] * wp < 0) &&
            (levels_[15] * wp < levels_[13] * wp || levels_[14] * wp < levels_[13] * wp) &&
            (std::fabs(measures_[12]) < std::abs(levels_[14]) || std::fabs(a1) > 10))
            measures_[12] = static_cast<float>(levels_[14]);
    }
}

// The T apex close after the QRS end, 0 when there is none: the sample that
// a rise from the QRS end (or the rise into it) reaches without turning
// back, no farther than kNearTApex from it, which stands above (`wp` +1) or
// below (-1) every sample up to the end of the T region, on the side of a T
// apex the ST-T points placed.  A bump on a raised segment fails: the T apex
// stands beyond it; so does a trough of a depressed segment before an
// upright T wave.
int32_t StMeasures::NearTApex(int wp) const {
    int32_t x = p_[13];
    for (;;) {
        const int32_t next = NextValid(x + 1);
        if (next == 0 || next - p_[13] > kNearTApex || wp * (delineation_[next] - delineation_[x]) <= 0) break;
        x = next;
    }
    if (p_[16] != 0 && wp * c_.Height(p_[16]) <= 0) return 0;
    if (x == p_[13]) {
        const int32_t before = c_.NearestValued(p_[13] - 1);
        if (before >= p_[13] || wp * (delineation_[p_[13]] - delineation_[before]) <= 0) return 0;
    }
    const int32_t end = c_.work.WindowRight;
    if (end <= x) return 0;
    for (int32_t y = NextValid(x + 1); y != 0 && y <= end; y = NextValid(y + 1))
        if (wp * (delineation_[y] - delineation_[x]) >= 0) return 0;
    return x;
}

// Step 8.  Where the QRS end lies on the rise of a T wave whose apex follows
// it closely (a short QT after a wide QRS at a fast rate: the T wave begins
// inside the QRS), no ST segment lies between them and the level at the QRS
// end is mostly the T wave's own height.  A T wave stands about symmetric on
// its apex: the level its falling limb reaches as far after the apex as the
// QRS end lies before it is that height.  Where it comes back to within a
// quarter of the level at the QRS end, only the excess over it is an ST
// level; where it falls further, a raised segment lies under the T wave and
// the level stands.  The ST level keeps its sign and never grows.
void StMeasures::TRiseFromQrs() {
    const int32_t j = c_.Height(p_[13]);
    if (j == 0) return;
    const int wp = j > 0 ? 1 : -1;
    const int32_t apex = NearTApex(wp);
    if (apex == 0) return;
    const int32_t mirror = apex == p_[13] ? apex : c_.NearestValued(2LL * apex - p_[13]);
    if (mirror < apex) return;
    const int32_t excess = std::max(0, wp * (j - c_.Height(mirror)));
    if (kRaisedShare * excess > wp * j) return;
    if (excess < wp * measures_[12]) measures_[12] = static_cast<float>(wp * excess);
}

// Step 9.
void StMeasures::Final() {
    if (measures_[9] + measures_[12] < 5 && c_.shape_codes[14] != kStElevation) {
        measures_[10] = measures_[8];
        measures_[9] = 0;
    }
    if (c_.shape_codes[14] < 2 && c_.polarity > 0 && levels_[16] > 60 && p_[16] - p_[13] <= 55 && measures_[20] <= -4 &&
        measures_[9] < 50)
        c_.shape_codes[14] = kStElevation;
}

}  // namespace

void MeasureStSegment(StTCycle& c) { StMeasures(c).Run(); }

}  // namespace ecg
