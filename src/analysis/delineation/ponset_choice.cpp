// Choice of the P-wave onset among the vertex candidates of the leftward
// walk.  The P-wave stage moves its cursor one candidate to the left at a
// time and asks here whether the trace turns at candidate k into the flat
// stretch before the P wave.  The chord that leaves k to the left (angle
// ang(k), length len(k)) must be nearly level with the isoline: within the
// angle limit A (5 degrees, 3 near the expected onset, 2 more far from the
// QRS), or clearly flatter than the chord that reaches k from the right.
// When no rule takes the candidate, the sharpest fall of the chord angle
// seen so far stays as the onset fallback.
//
// Once point 1 is set, the isoline line is refitted from the window's left
// end through the QRS onset (Q, point 6), points 1 to 6 are measured against
// it, and point 1 is withdrawn again when the P-wave points do not stand out
// above the onset.
//
// Positions are samples at 250 per second, angles whole degrees against the
// isoline, heights signal units of the delineation signal.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "analysis/cycle_geometry.h"
#include "analysis/delineation/candidate_view.h"
#include "analysis/delineation/pwave_steps.h"
#include "analysis/delineation/remembered_arctan.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kAngleLimit = 5;           // degrees: a chord this level starts the flat stretch
constexpr int kTightAngleLimit = 3;      // near the expected onset
constexpr int kTightenLastCandidate = 30;  // candidates from here on never tighten the limit
constexpr int kLongChord = 10;           // samples
constexpr long double kFlatterShare = 1.6;  // a chord this many times flatter than the one before it
constexpr int kSmallBend = 10;           // degrees: a smaller fall of the angle is no fallback
constexpr int kReachingChord = 44;       // samples: a longer chord into the onset clears PLongChordFlag

class POnsetChoice {
public:
    POnsetChoice(int16_t k, int16_t lead)
        : wa_(WA()),
          w_(wa_.cycle_work),
          st_(wa_.stage_values),
          p_(w_.CyclePoints),
          d_(wa_.delin.DelineationSignal[lead]),
          k_(k),
          n_(v_.N()),
          q_(p_[6]) {}

    void Run();

private:
    int A(int j) const { return v_.ang(j); }
    int AbsA(int j) const { return std::abs(v_.ang(j)); }
    int32_t Pos(int j) const { return v_.pos(j); }
    // |ang(k)| no steeper than |ang(k - 1)| / 1.6, in extended precision.
    bool FlatterThanRight() const {
        return static_cast<long double>(AbsA(k_)) <= static_cast<long double>(AbsA(k_ - 1)) / kFlatterShare;
    }
    void Choose() { p_[1] = Pos(k_); }

    int AngleLimit() const;
    void WithLeftNeighbour(int limit);
    void LastCandidate(int limit);
    void RecordFallback();
    bool Refit();
    void CheckPWaveRegion();

    WorkArea& wa_;
    CycleDelineationWork& w_;
    DelineationStageValues& st_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    const OneLeadSignal& d_;
    const CandidateView v_;
    const int k_;
    const int n_;
    const int32_t q_;
};

void POnsetChoice::Run() {
    const int limit = AngleLimit();
    if (k_ < n_ && Pos(k_ + 1) > 0)
        WithLeftNeighbour(limit);
    else
        LastCandidate(limit);
    if (p_[1] == 0) {
        RecordFallback();
        return;
    }
    if (Refit()) CheckPWaveRegion();
}

// The limit tightens when the candidate stands well right of the expected
// onset while its left neighbour (or the window's left end) is close to it.
int POnsetChoice::AngleLimit() const {
    const int32_t ep1 = w_.ExpectedPoint1;
    if (ep1 > 0 && Pos(k_) - ep1 >= 15 && k_ < kTightenLastCandidate &&
        ((Pos(k_ + 1) > 0 && ep1 - Pos(k_ + 1) <= 10) || ep1 - w_.WindowLeft <= 10))
        return kTightAngleLimit;
    return kAngleLimit;
}

void POnsetChoice::WithLeftNeighbour(int limit) {
    const int32_t left = Pos(k_ + 1);
    // Far from the QRS only the flat, long chord counts, with a wider limit.
    if (q_ - Pos(k_) >= 75 && q_ - left >= 87) {
        limit += 2;
        if (AbsA(k_) <= limit && v_.len(k_) > kLongChord) Choose();
        return;
    }
    // A flat, long chord to the left of a level next chord, or reaching far
    // from the QRS or from the P apexes.
    if (AbsA(k_) <= limit && v_.len(k_) > kLongChord &&
        (AbsA(k_ + 1) < limit || q_ - left > 62 || p_[4] - left > 20 || p_[3] - left > 20 || p_[2] - left > 20)) {
        Choose();
        return;
    }
    // A flat chord at a low candidate after a sharp bend.
    const bool low = std::abs(v_.h(k_)) <= 3 || (v_.len(k_) == kLongChord && q_ - left > 52);
    const bool level_next =
        AbsA(k_ + 1) < 7 || (AbsA(k_ + 1) < 15 && (q_ - left > 52 || p_[4] - left > 20) && v_.len(k_) >= kLongChord);
    if (AbsA(k_) <= limit && low && std::abs(A(k_) - A(k_ - 1)) > 13 && level_next) {
        Choose();
        return;
    }
    // Flattening against the chord from the right.
    if (FlatterThanRight() && v_.len(k_) > 12 && q_ - Pos(k_) >= 60 && AbsA(k_) <= limit + 5) Choose();
}

void POnsetChoice::LastCandidate(int limit) {
    const bool far = q_ - Pos(k_) > 47 || q_ - w_.WindowLeft > 57;
    if (AbsA(k_) <= limit && (v_.len(k_) > kLongChord || far))
        Choose();
    else if (AbsA(k_) <= limit + 2 && v_.len(k_) > 12 && far)
        Choose();
    else if (FlatterThanRight() && v_.len(k_) > 12 && far)
        Choose();
}

// The fallback is the candidate where the chord angle falls most (from the
// right to the left), at least 10 samples left of the P apex; a fall that
// goes on into a short next chord belongs to the next candidate.  Ties keep
// the candidate met first.
void POnsetChoice::RecordFallback() {
    const int bend = std::abs(A(k_) - A(k_ - 1));
    if (AbsA(k_ - 1) <= AbsA(k_) || bend <= kSmallBend || p_[4] - Pos(k_) < 10) return;
    if (k_ < n_ && v_.len(k_) <= kLongChord && AbsA(k_ + 1) < AbsA(k_) && std::abs(A(k_ + 1) - A(k_)) >= bend) return;
    if (st_.POnsetFallbackBend < bend) {
        st_.POnsetFallbackPos = Pos(k_);
        st_.POnsetFallbackBend = ToInt16(bend);
    }
}

// The isoline line from the window's left end to its reference, laid
// through the QRS onset; heights of points 1 to 6 against it.  False when
// the operation ends here: no window left of the QRS onset, no distance to
// fit over, or an onset higher above the new line than its candidate above
// the old one (the reference then stays where it is).
bool POnsetChoice::Refit() {
    if (q_ <= w_.WindowLeft) return false;
    // A window's left end on the isoline reference gives no slope: the line
    // stays as it is.
    if (w_.IsolineRefPos == w_.WindowLeft) return false;
    const float t = ChordSlope(w_.IsolineRefLevel - w_.WindowLeftLevel, w_.IsolineRefPos - w_.WindowLeft);
    const float half = t / 2.0f;
    w_.IsolineAngle =
        static_cast<float>(-(180 / std::numbers::pi_v<long double>) * RememberedArctan(static_cast<long double>(half)));
    const float level_q = static_cast<float>(d_[q_]);
    for (int i = 1; i <= 6; ++i) {
        const int32_t x = p_[i];
        if (x == 0) {
            st_.CyclePointAmplitudes[i] = 0;
            continue;
        }
        st_.CyclePointAmplitudes[i] = HeightAbove(d_, x, LineAt(q_, level_q, t, x));
    }
    if (std::abs(st_.CyclePointAmplitudes[1]) > std::abs(v_.h(k_))) return false;
    w_.IsolineRefPos = q_;
    w_.IsolineRefLevel = d_[q_];
    w_.IsolineSlope = t;
    return true;
}

// Without an earlier hump (point 2), points 3 and 4 that reach no more than
// 1 unit above the onset make no P wave of their own: the onset is withdrawn
// when it lies more than 10 samples left of the expected onset, or when both
// stay more than 2 units below it.
void POnsetChoice::CheckPWaveRegion() {
    const auto& amp = st_.CyclePointAmplitudes;
    const long long a1 = amp[1];
    const long long a3 = std::abs(static_cast<long long>(amp[3]));
    const long long a4 = std::abs(static_cast<long long>(amp[4]));
    if (p_[2] == 0 && a4 < a1 + 2 && a3 < a1 + 2) {
        const int32_t ep1 = w_.ExpectedPoint1;
        if ((ep1 > 0 && p_[1] < ep1 - 10) || (a4 + 2 < a1 && a3 + 2 < a1)) p_[1] = 0;
        return;
    }
    if (v_.len(k_ - 1) > kReachingChord) st_.PLongChordFlag = 0;
}

}  // namespace

void ChooseCandidateByAngle(int16_t k, int16_t lead) { POnsetChoice(k, lead).Run(); }

}  // namespace ecg
