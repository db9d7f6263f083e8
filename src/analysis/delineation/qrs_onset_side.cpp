// QRS-onset side: the main peak (point 9), the QRS onset (point 6), a Q
// trough (point 7), the foot of the main peak's upstroke (point 8) and, for
// a complex with two peaks on its rising side, the trough and the later
// peak (points 10 and 11), from the vertex candidates of the leftward walk.
// Candidate 1 is the main peak's right foot; higher candidates lie further
// left, and a chord angle is negative where the signal falls going left.
//
// Steps of the walk:
//   A. set-up: the walk's angle limits, the smallest wave height;
//   B. the main peak: the first candidate whose leftward chord no longer
//      rises steeply, then the tests that choose how its left side is read;
//   C. continue or descend: a higher candidate further left is the peak;
//   D. a lone peak: the onset just before the peak's candidate;
//   E. the descent walk from the peak towards the isoline, marking small
//      extra waves (shape code 2) and notches (shape code 6) on the way;
//   G. a trough where the signal rises again leftwards: point 7, and the
//      onset where the walk leaves it;
//   H. a second, earlier peak beyond the trough: the first peak becomes
//      point 11, the trough point 10, and the descent goes on from the new
//      peak;
//   I. the onset where the descent reaches the isoline;
//   J. the final adjustment of the onset against points 7 and 8.
// Shape code 3 tells which reading was taken: 1 lone peak, 2 descent, 5 two
// peaks.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/candidate_view.h"
#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/delineation.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

// Angle limits of the walk in degrees, from shallow to steep: a chord
// flatter than the shallow limit runs with the isoline, the two steeper
// limits tell the flanks of the complex and of its notches.
constexpr int kOnsetShallowAngle = 17;
constexpr int kOnsetSteepAngle = 30;
constexpr int kOnsetSteeperAngle = 43;
// Bounds of the smallest wave height, signal units.
constexpr int16_t kMinWaveFloor = 8;
constexpr int16_t kMinWaveCeiling = 15;
constexpr int kSignificantWaveHeight = 60;  // signal units
constexpr int kShortSegmentLimit = 5;       // samples
constexpr int kLastDescentCandidate = 20;   // the descent and the trough search stop here

// Shape codes of the onset side.
constexpr int16_t kExtraWave = 2;     // code 2: a small extra wave
constexpr int16_t kLonePeak = 1;      // code 3
constexpr int16_t kDescent = 2;       // code 3
constexpr int16_t kTwoPeaks = 5;      // code 3
constexpr int16_t kNotch = 6;         // code 6: a notch or slur

class QrsOnsetWalk {
public:
    QrsOnsetWalk(int16_t& cursor, int16_t lead, int16_t cycle)
        : wa_(WA()), w_(wa_.cycle_work), p_(w_.CyclePoints), code_(w_.CycleShapeCodes),
          d_(wa_.delin.DelineationSignal[lead]), cursor_(cursor), lead_(lead), cycle_(cycle) {}

    void Run();

private:
    enum class Next { kPeak, kContinue, kLonePeak, kDescent, kNextDescent, kTrough, kTroughWalk, kSecondPeak,
                      kIsoline, kFinal, kFail };

    Next Peak();
    Next Continue();
    Next LonePeak();
    Next NextDescent();
    Next DescentTests();
    Next Trough();
    Next TroughWalk();
    Next SecondPeak();
    Next Isoline();
    void Final();

    int32_t Vs(long long s) const { return NearestDelineationSample(lead_, ToInt32(s)); }
    int32_t OnsetAtWindow() { return p_[6] = Vs(static_cast<long long>(w_.WindowLeft) + 1); }
    bool Big(int k) const {
        return v_.h(k) >= kSignificantWaveHeight && static_cast<long double>(v_.h(k)) >= Extended(0.6) * h9_;
    }
    bool Small(int k) const { return v_.h(k) > wmin_ && v_.h(k) < h9_ - 20 && !Big(k); }
    void NotchTest(int c) {
        if (v_.len(c) > 2 || (std::abs(v_.h(c + 1) - v_.h(c)) >= 8 && v_.ang(c - 1) * v_.ang(c) < 0))
            code_[6] = kNotch;
    }

    WorkArea& wa_;
    CycleDelineationWork& w_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<int16_t, 1, kCycleShapeCodes>& code_;
    const OneLeadSignal& d_;
    const CandidateView v_;
    int16_t& cursor_;
    const int16_t lead_, cycle_;
    int c_ = 1;
    int h9_ = 0;
    int wmin_ = 0;
};

void QrsOnsetWalk::Run() {
    // Step A.
    wa_.scratch.SearchParam1 = kOnsetShallowAngle;
    wa_.scratch.SearchParam2 = kOnsetSteepAngle;
    wa_.scratch.SearchParam3 = kOnsetSteeperAngle;
    int16_t wmin = kMinWaveFloor;
    if (wa_.noise.LeadWidthLimit[lead_] > wmin) wmin = wa_.noise.LeadWidthLimit[lead_];
    if (wmin > kMinWaveCeiling) wmin = kMinWaveCeiling;
    wa_.stage_values.MinWaveHeight = wmin;
    wmin_ = wmin;
    c_ = 1;

    Next next = Next::kPeak;
    for (;;) {
        switch (next) {
            case Next::kPeak: next = Peak(); break;
            case Next::kContinue: next = Continue(); break;
            case Next::kLonePeak: next = LonePeak(); break;
            case Next::kDescent:
                code_[3] = kDescent;
                next = NextDescent();
                break;
            case Next::kNextDescent: next = NextDescent(); break;
            case Next::kTrough: next = Trough(); break;
            case Next::kTroughWalk: next = TroughWalk(); break;
            case Next::kSecondPeak: next = SecondPeak(); break;
            case Next::kIsoline: next = Isoline(); break;
            case Next::kFinal:
                Final();
                cursor_ = ToInt16(c_);
                return;
            case Next::kFail:
                wa_.points.DelineationFailed[lead_][cycle_] = kDelineationFailedFlag;
                cursor_ = ToInt16(c_);
                return;
        }
    }
}

// Step B.
QrsOnsetWalk::Next QrsOnsetWalk::Peak() {
    const int n = v_.N();
    const int32_t anchor = w_.CycleAnchor;
    // A candidate from which the signal keeps rising steeply leftwards is
    // not yet the peak.
    do {
        ++c_;
        if (c_ > n) return Next::kFail;
        SetPointFromCandidate(9, ToInt16(c_));
        h9_ = v_.h(c_);
        wa_.stage_values.CyclePointAmplitudes[9] = h9_;
    } while (v_.ang(c_) > kOnsetSteepAngle);
    const int c = c_;
    // A short shoulder near the anchor.
    if (v_.ang(c) > 10 && c < n && v_.pos(c + 1) > anchor - 3 && v_.len(c) <= 10) return Next::kPeak;
    if (v_.ang(c) < -kOnsetSteepAngle) return Next::kDescent;
    if (c == n) return std::abs(v_.ang(c)) >= kOnsetShallowAngle ? Next::kFail : Next::kLonePeak;
    if (v_.pos(c + 1) < anchor - 7 || v_.len(c) > 15) return Next::kLonePeak;
    if (v_.ang(c) < -kOnsetShallowAngle && v_.h(c) - v_.h(c + 1) > 5) return Next::kDescent;
    if (c > n - 2) return Next::kFail;
    if (v_.pos(c + 2) < anchor - 7) return Next::kLonePeak;
    if (v_.ang(c + 1) < -kOnsetSteepAngle) return Next::kContinue;
    if (c <= n - 3 && v_.pos(c + 3) < anchor - 7) return Next::kLonePeak;
    if (v_.ang(c + 2) > kOnsetSteepAngle) {
        code_[6] = kNotch;
        return Next::kPeak;
    }
    if (v_.ang(c + 2) > -33) return Next::kLonePeak;
    NotchTest(c);
    if (Small(c + 2) && v_.h(c + 2) < v_.h(c) + 15) code_[2] = kExtraWave;
    ++c_;
    if (c_ > n - 1) return Next::kFail;
    return Next::kContinue;
}

// Step C.
QrsOnsetWalk::Next QrsOnsetWalk::Continue() {
    const int c = c_;
    NotchTest(c);
    if (c > 2 && Small(c + 1) && v_.h(c + 1) < v_.h(c) + 15) code_[2] = kExtraWave;
    return v_.h(c + 1) > v_.h(c) ? Next::kPeak : Next::kDescent;
}

// Step D.
QrsOnsetWalk::Next QrsOnsetWalk::LonePeak() {
    const int n = v_.N();
    const int c = c_;
    // A candidate 32 to 86 samples left of the peak that stands nearly as
    // high means the peak is not alone.
    bool near = false, tall = false;
    for (int j = c + 1; j <= n; ++j) {
        if (v_.pos(j) > v_.pos(c) - 87 && v_.pos(j) < v_.pos(c) - 31) {
            near = true;
            if (v_.h(j) > v_.h(c) - 15) tall = true;
        }
    }
    if (!near) tall = true;
    if (!tall && c < n - 1) {
        ++c_;
        return Next::kContinue;
    }
    if (v_.ang(c) < -kOnsetShallowAngle) return Next::kDescent;
    if (c < n && v_.pos(c + 1) > w_.CycleAnchor - 7 && v_.ang(c + 1) < -kOnsetShallowAngle && v_.ang(c) < -5) {
        ++c_;
        return Next::kDescent;
    }
    code_[3] = kLonePeak;
    p_[8] = p_[9];
    if (v_.ang(c) < -8) {
        p_[6] = Vs(static_cast<long long>(v_.pos(c)) - 4);
        w_.OnsetBeforeCandidate[lead_] = 1;
    } else {
        p_[6] = Vs(static_cast<long long>(v_.pos(c)) - 2);
    }
    return Next::kFinal;
}

// Step E: the next candidate of the descent.
QrsOnsetWalk::Next QrsOnsetWalk::NextDescent() {
    ++c_;
    if (c_ > kLastDescentCandidate) return Next::kFail;
    if (c_ > v_.N()) {
        OnsetAtWindow();
        return Next::kFinal;
    }
    return DescentTests();
}

// Step E: the tests of candidate c_ of the descent, in order: marks on a
// steep stretch, the steep descent going on, a trough, a small extra wave,
// the last candidate, short and raised-isoline stretches, the isoline
// reached, notches near the anchor, a further steep fall close by, and the
// reading of the chords towards the anchor.
QrsOnsetWalk::Next QrsOnsetWalk::DescentTests() {
    const int n = v_.N();
    const int c = c_;
    const int32_t anchor = w_.CycleAnchor;
    auto ang = [&](int k) { return v_.ang(k); };
    auto len = [&](int k) { return v_.len(k); };
    auto h = [&](int k) { return v_.h(k); };
    auto pos = [&](int k) { return v_.pos(k); };
    auto mark_extra = [&](int k) {
        if (h(k) < h9_ - 20 && !Big(k)) code_[2] = kExtraWave;
    };

    // Marks on a steep stretch that steepens less than the one before.
    if (ang(c) < -kOnsetSteepAngle && ang(c) > ang(c - 1) + 10) {
        if (len(c) > kShortSegmentLimit || (c + 1 <= n && ang(c + 1) < -kOnsetSteepAngle && h(c + 1) >= wmin_ &&
                                            len(c) + len(c + 1) > kShortSegmentLimit)) {
            if (h(c) > 20 || (h(c) > wmin_ && (ang(c) > ang(c - 1) + 30 || ang(c + 1) > ang(c - 1) + 30)))
                mark_extra(c);
            if (ang(c + 1) < ang(c)) code_[6] = kNotch;
        }
        if (c + 2 <= n && ang(c + 2) < -kOnsetSteepAngle && h(c) > wmin_ &&
            len(c) + len(c + 1) + len(c + 2) > kShortSegmentLimit &&
            !(h(c) <= 20 && ang(c) <= ang(c - 1) + 30 && ang(c + 1) <= ang(c - 1) + 30 &&
              ang(c + 2) <= ang(c - 1) + 30))
            mark_extra(c);
        if (len(c) > 1 && len(c + 1) > 1 && len(c) + len(c + 1) > kShortSegmentLimit && h(c) < h9_ - 20 && !Big(c) &&
            ((c + 2 <= n && ang(c + 1) < -kOnsetShallowAngle && h(c + 1) > wmin_) ||
             (c + 3 <= n && ang(c + 2) < -20 && h(c + 2) > wmin_)))
            code_[2] = kExtraWave;
    }
    // The steep descent goes on.
    if (ang(c) < -kOnsetSteepAngle) return Next::kNextDescent;
    // The signal rises again leftwards: a trough.
    if (ang(c) > kOnsetSteepAngle && (c == n || h(c + 1) > h(c) + 5) && pos(c + 1) > anchor - 5) return Next::kTrough;
    if (ang(c) < -kOnsetShallowAngle && ang(c - 1) < ang(c) &&
        ((len(c) >= 4 && len(c) <= 19) ||
         (ang(c + 1) < -kOnsetShallowAngle && ang(c + 1) > ang(c - 1) + 25 && len(c + 1) < 15)) &&
        Small(c)) {
        code_[2] = kExtraWave;
        return Next::kNextDescent;
    }
    if (c == n) {
        if (std::abs(ang(c)) < kOnsetShallowAngle) return Next::kIsoline;
        if (ang(c) < 1) {
            OnsetAtWindow();
            return Next::kFinal;
        }
        return Next::kTrough;
    }
    // From here on c < n.
    if (ang(c) < ang(c + 1) && ang(c) < -22 && len(c) < 5) return Next::kNextDescent;
    if (w_.IsolineRise > 0 &&
        ((ang(c + 1) < -20 && len(c) <= 10) || (ang(c + 1) < -kOnsetShallowAngle && len(c) < 6))) {
        code_[2] = kExtraWave;
        code_[6] = kNotch;
        ++c_;
        return Next::kNextDescent;
    }
    // The walk has reached the isoline.
    if (h(c) > -7 && h(c) < 5 && len(c) > 4) return Next::kIsoline;
    if (c + 2 <= n && (pos(c + 2) > anchor || (pos(c + 2) > anchor - 3 && h(c + 1) > 20)) && len(c) > 2 &&
        ang(c - 1) < ang(c) && ang(c + 1) < ang(c) &&
        ((ang(c + 1) < -kOnsetShallowAngle && len(c) < 6) || (ang(c + 1) < -kOnsetSteepAngle && len(c) <= 10))) {
        if (Small(c + 1) && h(c + 1) < h(c) + 15) code_[2] = kExtraWave;
        if (h(c + 1) - h(c) >= 4 || h(c) < -5 || h(c) > 5) code_[6] = kNotch;
        ++c_;
        return Next::kNextDescent;
    }
    // A further steep fall close to the left: the walk resumes there.
    for (int j = c + 1; j <= c + 3 && j < n; ++j) {
        if (ang(j) < -kOnsetSteeperAngle && h(j) < h(c) + 15 && pos(j) > pos(c) - 25 &&
            (h(j) > 40 || (pos(j) > pos(c) - 15 && h(j) > wmin_))) {
            mark_extra(j);
            code_[6] = kNotch;
            c_ = j - 1;
            return Next::kNextDescent;
        }
    }
    if (pos(c + 1) < anchor - 7 || len(c) > 17) return Next::kIsoline;
    if (ang(c) > kOnsetShallowAngle &&
        (ang(c + 1) < ang(c) || (len(c) + len(c + 1) < 11 && ang(c + 2) < ang(c + 1) && ang(c + 2) < ang(c))))
        return Next::kTrough;
    if (d_[p_[9]] - d_[pos(c)] < 15 && ang(c) < kOnsetShallowAngle && pos(c + 2) <= anchor) return Next::kIsoline;
    if (pos(c + 1) < anchor - 1 && static_cast<long double>(ang(c)) + w_.IsolineAngle < 6.0) return Next::kIsoline;
    if ((len(c) < 5 && ang(c + 1) > kOnsetSteepAngle) || (len(c) == 5 && ang(c + 1) > kOnsetSteeperAngle))
        return Next::kTrough;
    if (c < n - 1) {
        for (int j = c + 1; j <= n - 1 && pos(j) > anchor - 3; ++j) {
            if (std::abs(ang(j)) > kOnsetSteeperAngle) {
                if (h(c) < 0 && ang(c) > 0) return Next::kTrough;
                code_[6] = kNotch;
                return Next::kNextDescent;
            }
        }
        if (pos(c + 2) < anchor - 7 || std::abs(ang(c + 1)) < kOnsetSteepAngle ||
            (ang(c + 1) > 0 && ang(c + 2) > -kOnsetSteepAngle) || (ang(c + 1) < 0 && ang(c + 2) > kOnsetSteepAngle))
            return Next::kIsoline;
    }
    if (Small(c)) code_[2] = kExtraWave;
    if (len(c) > 2 || (std::abs(h(c + 1) - h(c)) >= 8 && ang(c - 1) * ang(c) < 0) ||
        (ang(c + 1) < ang(c) && ang(c + 1) < ang(c - 1)))
        code_[6] = kNotch;
    if (ang(c) < 0) return Next::kNextDescent;
    if (h(c + 1) <= h(c)) {
        ++c_;
        if (c_ > n) return Next::kFail;
    }
    return Next::kTrough;
}

// Step G: point 7 at the trough.
QrsOnsetWalk::Next QrsOnsetWalk::Trough() {
    SetPointFromCandidate(7, ToInt16(c_));
    return Next::kTroughWalk;
}

// Step G: past the trough to where the trace leaves it leftwards.
QrsOnsetWalk::Next QrsOnsetWalk::TroughWalk() {
    const int n = v_.N();
    do {
        ++c_;
        if (c_ > kLastDescentCandidate) return Next::kFail;
        if (c_ > n) {
            OnsetAtWindow();
            return Next::kFinal;
        }
    } while (v_.ang(c_) > kOnsetSteepAngle);
    const int c = c_;
    auto ang = [&](int k) { return v_.ang(k); };
    auto len = [&](int k) { return v_.len(k); };
    auto h = [&](int k) { return v_.h(k); };
    if (ang(c) > kOnsetShallowAngle && ang(c - 1) - ang(c) < 30 && h(c + 1) < 2) return Next::kTroughWalk;
    // The stretch left of the trough falls again: a second, earlier peak.
    if (ang(c) < -kOnsetSteeperAngle || (ang(c) < -30 && len(c) > 2 && len(c) < 10) ||
        (ang(c) < -25 && len(c) > 2 && len(c) < 20 && h(c) > 2) || (ang(c) < -10 && len(c) < 15 && h(c) > 2)) {
        --c_;
        return Next::kSecondPeak;
    }
    if (c < n - 1 && len(c) < 6 && len(c + 1) < 20 &&
        ((ang(c + 1) < -kOnsetShallowAngle && len(c + 1) > 2 && h(c) > 3) || ang(c + 1) < -kOnsetSteepAngle))
        return Next::kSecondPeak;
    if (c < n - 1 && len(c) < 5 && len(c + 1) < 20 && h(c) < -4 &&
        ((ang(c + 1) > kOnsetSteepAngle && len(c + 1) > 2) || ang(c + 1) > kOnsetSteeperAngle))
        return Next::kTroughWalk;
    const int32_t anchor = w_.CycleAnchor;
    if (anchor > 0 && ((c + 1 < n && ang(c + 1) < -kOnsetShallowAngle && v_.pos(c + 1) > anchor) ||
                       (c + 2 < n && ang(c + 2) < -kOnsetShallowAngle && v_.pos(c + 2) > anchor)))
        return Next::kTroughWalk;
    SetPointFromRefinedCandidate(6, ToInt16(c));
    if (p_[6] < v_.pos(c)) p_[6] = v_.pos(c);
    return Next::kFinal;
}

// Step H.
QrsOnsetWalk::Next QrsOnsetWalk::SecondPeak() {
    if (code_[3] == kTwoPeaks) {
        // A third peak: the higher of the two later peaks stays point 11.
        if (d_[p_[9]] < d_[p_[11]]) {
            if (d_[p_[7]] <= d_[p_[10]]) p_[10] = p_[7];
        } else {
            p_[11] = p_[9];
            p_[10] = p_[7];
        }
    } else {
        code_[3] = kTwoPeaks;
        p_[10] = p_[7];
        p_[11] = p_[9];
    }
    if (v_.ang(c_) < 1) {
        SetPointFromCandidate(9, ToInt16(c_));
        ++c_;
    } else {
        ++c_;
        SetPointFromCandidate(9, ToInt16(c_));
    }
    p_[7] = 0;
    return Next::kNextDescent;
}

// Step I.
QrsOnsetWalk::Next QrsOnsetWalk::Isoline() {
    // Back over candidates still higher than the one before them.
    while (std::abs(v_.h(c_)) >= 11 && c_ >= 2 && std::abs(v_.h(c_)) > std::abs(v_.h(c_ - 1)) &&
           std::abs(v_.ang(c_ - 1)) < kOnsetSteepAngle)
        --c_;
    const int c = c_;
    p_[8] = v_.pos(c);
    const bool steep =
        v_.ang(c) > 6 && static_cast<long double>(v_.ang(c)) + w_.IsolineAngle > 6.0 && v_.len(c) < 10;
    if (steep && p_[9] - p_[8] == 1 && d_[p_[9]] - d_[p_[8]] < 6) {
        p_[8] = p_[9];
        p_[6] = p_[9];
        return Next::kFinal;
    }
    if (steep && v_.h(c) < -1) {
        // A small Q wave at the end of the descent.
        p_[7] = v_.pos(c);
        p_[6] = Vs(static_cast<long long>(v_.pos(c)) - 2);
        w_.OnsetBeforeCandidate[lead_] = 1;
        if (d_[p_[6]] - d_[p_[7]] < 2) {
            p_[6] = v_.pos(c);
            p_[7] = 0;
        }
        ++c_;
        return Next::kFinal;
    }
    p_[6] = v_.pos(c);
    return Next::kFinal;
}

// Step J.
void QrsOnsetWalk::Final() {
    const int32_t count = wa_.time.SampleCount;
    auto valued = [&](int32_t x) { return x >= 1 && x <= count && d_[x] != kNoSample; };
    // An upstroke foot on the onset followed by missing samples moves to the
    // first valued sample when the trace climbs less than a unit per sample.
    if (p_[6] == p_[8] && !valued(p_[6] + 1)) {
        int32_t j = p_[6] + 1;
        while (j <= count && !valued(j)) ++j;
        if (j <= count &&
            static_cast<double>(std::abs(d_[j] - d_[p_[6]])) / static_cast<double>(j - p_[6]) < 1.0)
            p_[8] = j;
    }
    if (p_[7] <= p_[6]) p_[7] = 0;
    if (p_[6] < p_[7]) {
        if (valued(p_[6] + 1) && d_[p_[6] + 1] < d_[p_[6]] - 1) return;
        // The onset moves right over a flat or rising stretch, to the last
        // sample before the trace starts falling towards the Q trough.
        int32_t k = p_[6] + 1, j = p_[6] + 1;
        while (j < p_[7]) {
            if (valued(j + 1) && d_[j + 1] < d_[k] - (j - k)) break;
            ++j;
            if (valued(j)) k = j;
        }
        p_[6] = k;
        if (p_[7] <= p_[6]) p_[7] = 0;
    }
}

}  // namespace

void DelineateQrsOnsetSide(int16_t& cursor, int16_t lead, int16_t cycle) {
    if (RunDelineationStepReplacement(DelineationStep::kQrsOnsetSide, 0, lead, cycle)) return;
    QrsOnsetWalk(cursor, lead, cycle).Run();
}

}  // namespace ecg
