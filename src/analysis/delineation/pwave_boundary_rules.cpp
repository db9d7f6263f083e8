// The boundary between P wave and QRS.  The rules are tried in order; the
// first that moves points ends the list and the stage goes back to the
// junction (the move of an inverted P wave taken for a Q wave restarts the
// apex walk instead).  After the list the parameters follow.
//   R1. the QRS-onset side took the P wave for the first of two peaks;
//   R2. an inverted P wave whose end slope belongs to the QRS;
//   R3. an inverted P apex close to the QRS with a higher level before it;
//   R4. a P wave after a short RR interval that starts on the previous T
//       wave is measured against the line through the previous QRS onset
//       (no move; a line steeper than 0.5 units per sample fails the lead);
//   R5. the P wave ends at the anchor: it is the QRS start;
//   R6. the last P hump is the start of the QRS;
//   R7. the wave at point 7 is an inverted P wave and the QRS starts later;
//   R8. an inverted P wave before a steep QRS start;
//   R9. the QRS onset moves right to the level of the P wave's start;
//   R10. a P hump next to the QRS that rises to it;
//   R11. an upright P wave whose end runs into the QRS.
// R10 and R11 end in one move: the hump becomes the QRS start.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "analysis/delineation/pwave_stage.h"
#include "analysis/delineation/remembered_arctan.h"
#include "base/rounding.h"

namespace ecg {
namespace {

int Abs(int x) { return std::abs(x); }

// Chord angle of a rise over a run (one sample counting as two units
// already in `run`), degrees.
long double Degrees(double rise, double run) {
    return RememberedArctan(static_cast<long double>(rise / run)) * 180 / std::numbers::pi_v<long double>;
}

// A rule either passes on to the next, or ends the list: with a move, with
// the parameters, or with a rejection.
enum class Rule { kPass, kMoved, kParameters, kReject, kApexWalk };

class BoundaryRuleList {
public:
    explicit BoundaryRuleList(PWaveCycle& c) : c_(c), p(c.points), levels(c.levels), delineation(c.delineation) {}

    Rule R1();
    Rule R2();
    Rule R3();
    Rule R4();
    Rule R5();
    Rule R6();
    Rule R7();
    Rule R8();
    Rule R9();
    Rule R10();
    Rule R11();

private:
    Rule Move();  // the move of R10 and R11
    int32_t Anchor() const { return c_.work.CycleAnchor; }
    int32_t Ep1() const { return c_.work.ExpectedPoint1; }

    PWaveCycle& c_;
    CheckedArray<int32_t, 1, kCyclePoints>& p;
    CheckedArray<int32_t, 1, kCyclePoints>& levels;
    const OneLeadSignal& delineation;
};

Rule BoundaryRuleList::R1() {
    if (p[11] == 0) return Rule::kPass;
    const int32_t q = p[7] > 0 ? p[7] : p[6];
    if ((p[9] > Anchor() && q > Anchor() - 5) ||
        (Ep1() > 0 && (Ep1() + 12 < q || q > Anchor()) && c_.candidates.pos(1) - q < 50) || p[10] - q < 15 ||
        p[10] - p[9] < 8 || p[9] - q < 6)
        return Rule::kPass;
    // Where the trace comes back down to the level at q.
    int32_t e = p[9];
    while (e < p[10] && !(delineation[e] != kNoSample && delineation[e] <= delineation[q])) ++e;
    if (!(Ep1() > 0 && e < Anchor() + 3)) {
        const float rise =
            static_cast<float>(static_cast<double>(delineation[p[9]] - delineation[q]) / static_cast<double>(e - q));
        if (rise > 2.0f || levels[3] > 8 || levels[4] > 8 || (p[4] > 0 && delineation[p[4]] - delineation[q] > 8))
            return Rule::kPass;
    }
    if (p[4] > 0 && delineation[p[4]] > delineation[p[6]] + 5 && delineation[p[4]] > delineation[p[9]] - 5) {
        if (c_.onset_bend > 25.0f || c_.onset_drop < -4) {
            p[3] = p[4];
        } else {
            p[1] = p[4];
            p[3] = 0;
        }
        c_.polarity = -1;
        p[4] = p[6];
        p[5] = 0;
        p[6] = p[9];
        p[7] = p[10];
        p[8] = p[10];
    } else {
        if (p[4] > 0 && delineation[p[4]] > delineation[p[6]] + 5) {
            p[1] = p[4];
            p[3] = p[6];
        } else {
            p[1] = p[6];
            p[3] = 0;
        }
        c_.polarity = 1;
        p[4] = p[9];
        p[5] = 0;
        p[6] = e;
        p[7] = p[10] > e ? p[10] : 0;
        p[8] = p[10];
    }
    p[9] = p[11];
    p[10] = p[11] = 0;
    c_.shape_codes[3] = 2;
    c_.onset_bend = 0.0f;
    c_.onset_drop = 0;
    return Rule::kMoved;
}

Rule BoundaryRuleList::R2() {
    if (!(p[4] != 0 && levels[4] < 0 && p[7] <= 0 && p[1] > 0 &&
          delineation[p[4]] >= delineation[p[1]] + ExtendedProduct(0.4, levels[4]) &&
          delineation[p[6]] >= delineation[p[1]] - ExtendedProduct(0.4, levels[4]) && p[6] - p[4] < 15 &&
          (p[3] != 0 || p[6] - p[1] <= 20)))
        return Rule::kPass;
    // The QRS onset moves left to where the slope into the QRS starts.
    int32_t c = 0, e = p[6];
    for (int32_t b = p[6] - 1; b >= p[4] && c == 0; --b) {
        if (delineation[b] > kNoSample) {
            const float slope =
                static_cast<float>(static_cast<double>(delineation[e] - delineation[b]) / static_cast<double>(e - b));
            if (slope < 0.5f && delineation[e] - delineation[p[4]] < 5) c = e;
            e = b;
        }
    }
    if (c == 0) c = p[4];
    if (delineation[p[6]] - delineation[c] > c_.stage_values.MinWaveHeight) c_.shape_codes[2] = kWaveBeforeQrs;
    p[6] = c;
    p[5] = 0;
    if (p[3] != 0) {
        p[4] = p[3];
        p[3] = 0;
        c_.polarity = static_cast<int16_t>(-c_.polarity);
    } else {
        p[4] = 0;
    }
    return Rule::kMoved;
}

Rule BoundaryRuleList::R3() {
    if (!(p[4] != 0 && levels[4] < 0 && levels[7] >= -3 && p[3] <= 0 && p[6] - p[4] < 40 && p[1] > 0))
        return Rule::kPass;
    const int rise1 = delineation[p[1]] - delineation[p[4]], rise6 = delineation[p[6]] - delineation[p[4]];
    if (static_cast<float>(rise1) > 0.5f * static_cast<float>(rise6)) return Rule::kPass;
    if (rise1 > 6) {
        c_.shape_codes[2] = kWaveBeforeQrs;
        return Rule::kPass;
    }
    int32_t e = p[6];
    int best = 0;
    for (int32_t t = p[4] + 1; t <= p[6] - 2; ++t) {
        if (e == p[6] || delineation[t] > best) {
            best = delineation[t];
            e = t;
        }
    }
    p[1] = p[4];
    p[4] = e;
    p[5] = 0;
    c_.polarity = 1;
    return Rule::kMoved;
}

Rule BoundaryRuleList::R4() {
    WorkArea& wa = c_.wa;
    const int16_t g = c_.group, cy = c_.cycle;
    if (!(cy >= 2 && wa.beatpass.CycleRrIntervals[g][cy] <= 180 && wa.points.GroupPoint18[g][cy - 1] + 10 >= p[1] &&
          levels[4] <= -6 && !(p[5] > 0 && delineation[p[5]] + 7 > delineation[p[1]])))
        return Rule::kPass;
    const int32_t prev6 = wa.points.LeadCyclePoints[c_.lead][cy - 1][6];
    const int32_t q = prev6 > 0 ? prev6 : c_.NearestValued(wa.beatpass.FusedQrsOnset[g][cy - 1]);
    CycleDelineationWork& w = c_.work;
    w.WindowRightLevel = delineation[q];
    if (w.IsolineRefPos == q) return Rule::kPass;
    const float sl = ChordSlope(w.IsolineRefLevel - w.WindowRightLevel, w.IsolineRefPos - q);
    if (std::fabs(sl) > 0.5f) return Rule::kReject;
    auto height = [&](int32_t x) { return HeightAbove(delineation, x, LineAt(q, w.WindowRightLevel, sl, x)); };
    if (height(p[1]) > 4) {
        if (p[3] == 0) {
            if (delineation[p[1] + 5] > delineation[p[1]]) {
                p[3] = p[1] + 5;
            } else {
                p[3] = p[1];
                p[1] = c_.NearestValued(static_cast<long long>(p[3]) - 5);
            }
        }
        for (int i = 1; i <= 5; ++i)
            if (p[i] > 0) levels[i] = height(p[i]);
    }
    return Rule::kPass;
}

Rule BoundaryRuleList::R5() {
    if (p[3] > 0) {
        if (levels[3] <= 2 && levels[4] <= -6 && p[3] >= Anchor() - 2 && levels[7] >= -2 && p[6] - p[3] < 20) {
            p[7] = p[4];
            p[6] = p[3];
            p[8] = p[3];
            p[1] = p[3] = p[4] = p[5] = 0;
            return Rule::kMoved;
        }
        return Rule::kPass;
    }
    if (levels[4] <= -6 && p[1] >= Anchor() - 2 && levels[7] >= -2 && p[6] - p[1] < 20) {
        p[7] = p[4];
        p[6] = p[1];
        p[8] = p[1];
        p[1] = p[4] = p[5] = 0;
        return Rule::kMoved;
    }
    return Rule::kPass;
}

Rule BoundaryRuleList::R6() {
    if (!(levels[7] >= -2 && p[4] != 0 && p[4] >= Anchor() - 4 && p[1] > 0)) return Rule::kPass;
    bool applies = false;
    if (p[3] == 0) {
        applies =
            delineation[p[4]] - delineation[p[1]] < ExtendedProduct(0.4, levels[4]) && p[6] - p[4] < 13 &&
            (delineation[p[4]] - delineation[p[6]] > 10 || (p[5] > 0 && delineation[p[4]] - delineation[p[5]] > 10));
    } else {
        applies =
            levels[3] > 0 && levels[3] - levels[4] < ExtendedProduct(0.4, levels[3]) &&
            delineation[p[3]] - delineation[p[1]] < ExtendedProduct(0.4, levels[3]) && p[6] - p[3] < 13 &&
            (delineation[p[3]] - delineation[p[6]] > 10 || (p[5] > 0 && delineation[p[3]] - delineation[p[5]] > 10));
    }
    if (!applies) return Rule::kPass;
    p[7] = (p[5] > 0 && delineation[p[5]] < delineation[p[6]]) ? p[5] : p[6];
    p[6] = p[4];
    p[4] = p[2] = p[1] = 0;
    return Rule::kMoved;
}

Rule BoundaryRuleList::R7() {
    if (!(p[7] != 0 && p[7] < p[9] && (Anchor() <= 0 || p[7] <= Anchor()) && Abs(levels[4]) <= 6 &&
          Abs(levels[3]) <= 5))
        return Rule::kPass;
    CycleDelineationWork& w = c_.work;
    const float rise = static_cast<float>(static_cast<double>(delineation[p[9]] - delineation[p[7]]) /
                                          static_cast<double>(p[9] - p[7]));
    if (w.IsolineSlope >= rise) return Rule::kPass;
    // Where the trace climbs back past the level at the QRS onset.
    int32_t c = p[7] + 1;
    while (c < p[9] && !(delineation[c + 1] >= delineation[p[6]] &&
                         Abs(delineation[c + 1] - delineation[p[6]]) >= Abs(delineation[p[6]] - delineation[c])))
        ++c;
    if (c - p[6] <= 10) return Rule::kPass;
    if (static_cast<float>(-levels[7]) / static_cast<float>(c - p[6]) > 1.6) return Rule::kPass;
    if (Degrees(static_cast<double>(delineation[p[7]] - delineation[c]), 2.0 * c - 2.0 * p[7]) < -60)
        return Rule::kPass;
    if (p[6] - p[4] < 25 && levels[4] > 7) {
        p[6] = p[7];
        p[7] = 0;
        return Rule::kMoved;
    }
    c_.polarity = -1;
    p[1] = p[2] = p[3] = 0;
    p[4] = p[7];
    if (p[11] > 0 && levels[9] - levels[10] < 20 && levels[9] < 30) {
        c_.shape_codes[3] = 0;
        p[5] = p[9];
        p[6] = p[10];
        p[8] = p[10];
        p[9] = p[11];
        p[7] = p[10] = p[11] = 0;
    } else {
        p[5] = 0;
        p[6] = c;
        p[8] = c;
        p[7] = 0;
    }
    c_.shape_codes[2] = 0;
    int16_t& k = c_.cursor;
    k = 1;
    while (c_.candidates.pos(k + 1) > p[4]) ++k;
    return Rule::kApexWalk;
}

Rule BoundaryRuleList::R8() {
    if (!(levels[7] <= -2 && levels[4] < 0 && levels[3] <= 0 && c_.onset_drop <= 4)) return Rule::kPass;
    if ((p[1] > 0 && p[4] > 0 && delineation[p[4]] + 3 < delineation[p[1]]) ||
        (Ep1() > 0 && (p[1] > Ep1() - 5 || p[6] > Anchor() - 3)))
        return Rule::kPass;
    if (!(Ep1() > 0 && p[7] < Anchor() + 2)) {
        if (p[7] - p[6] < 5 ||
            Degrees(static_cast<double>(delineation[p[6]] - delineation[p[7]]), 2.0 * p[7] - 2.0 * p[6]) > 50)
            return Rule::kPass;
    }
    CycleDelineationWork& w = c_.work;
    c_.polarity = 1;
    if (p[4] == 0) {
        p[4] = p[6];
        p[6] = p[7];
        p[7] = 0;
        p[8] = p[6];
        return Rule::kMoved;
    }
    w.IsolineRefPos = p[4];
    w.IsolineRefLevel = delineation[p[4]];
    c_.FitIsolineSlope(w.WindowLeft);
    p[1] = p[4];
    p[3] = 0;
    p[4] = p[6];
    p[5] = 0;
    // The QRS onset on the sample nearest the new isoline line between the
    // old onset and the Q trough, the rightmost of equal ones.
    int32_t c = p[7];
    float best = 0.0f;
    bool found = false;
    for (int32_t t = p[7]; t > p[6]; --t) {
        if (delineation[t] <= kNoSample) continue;
        const float d = std::fabs(static_cast<float>(delineation[t] - RoundHalfEven(c_.Isoline(t))));
        if (!found || d < best) {
            best = d;
            c = t;
            found = true;
        }
    }
    p[6] = c;
    p[8] = p[7];
    if (p[7] == c) p[7] = 0;
    c_.onset_bend = 0.0f;
    c_.onset_drop = 0;
    return Rule::kMoved;
}

Rule BoundaryRuleList::R9() {
    if (!((Ep1() <= 0 || p[6] < Anchor()) && levels[7] <= -10 && p[7] - p[6] >= 5 && p[4] != 0 && p[5] <= 0 &&
          c_.polarity >= 0))
        return Rule::kPass;
    int v = 0;
    if (p[3] > 0)
        v = delineation[p[3]];
    else if (p[1] > 0)
        v = delineation[p[1]];
    else
        return Rule::kPass;
    if (!(delineation[p[6]] - 5 >= v)) return Rule::kPass;
    int32_t c = 0;
    for (int32_t t = p[7]; t > p[6] && c == 0; --t)
        if (delineation[t] > kNoSample && delineation[t] >= v) c = t;
    if (c == 0) return Rule::kPass;
    p[6] = c;
    if (p[7] == c) {
        p[8] = p[7];
        p[7] = 0;
    }
    return Rule::kMoved;
}

Rule BoundaryRuleList::R10() {
    if (!(Anchor() - p[6] >= 5 && c_.analysis[Anchor()] - delineation[p[6]] < 30)) return Rule::kPass;
    if (p[4] > 0 && p[6] - p[4] <= 15 && delineation[p[4]] - delineation[p[6]] > 7) return Move();
    const CandidateView& v = c_.candidates;
    for (int j = v.N(); j >= 2; --j) {
        const int32_t d = p[6] - v.pos(j);
        if (5 < d && d < 25 && v.ang(j - 1) - 7 > v.ang(j) && c_.analysis[v.pos(j)] - delineation[p[6]] > 7) {
            p[4] = v.pos(j);
            return Move();
        }
    }
    return Rule::kPass;
}

Rule BoundaryRuleList::R11() {
    if (!(levels[4] >= 4 && c_.onset_bend <= 25.0f && c_.onset_drop >= -4 &&
          (Ep1() <= 0 || (p[1] <= Ep1() - 5 && p[6] <= Anchor() - 3)) && (levels[4] >= 7 || p[4] - p[1] < 10) &&
          p[7] <= 0))
        return Rule::kParameters;
    if ((p[6] - p[4] > 20 && 0.5f * static_cast<float>(levels[4]) > static_cast<float>(levels[1])) ||
        (p[5] > 0 && p[6] - p[5] >= 10) || (p[1] > 0 && delineation[p[1]] + 3 < delineation[p[4]]))
        return Rule::kParameters;
    return Move();
}

Rule BoundaryRuleList::Move() {
    const int32_t count = c_.wa.time.SampleCount;
    int32_t e = p[6];
    while (delineation[p[4]] > delineation[e] && e < p[9] && e < Anchor()) {
        ++e;
        while (e < count && delineation[e] <= kNoSample) ++e;
    }
    if (levels[4] > 4 && p[4] - p[1] <= 20) {
        p[3] = p[4];
    } else {
        p[1] = p[4];
        p[3] = 0;
    }
    c_.polarity = -1;
    p[2] = 0;
    p[4] = p[6];
    p[5] = 0;
    p[6] = e;
    p[8] = e;
    p[7] = 0;
    return Rule::kMoved;
}

}  // namespace

PWavePart PWaveCycle::BoundaryRules() {
    BoundaryRuleList list(*this);
    Rule (BoundaryRuleList::*const rules[])() = {
        &BoundaryRuleList::R1, &BoundaryRuleList::R2, &BoundaryRuleList::R3, &BoundaryRuleList::R4,
        &BoundaryRuleList::R5, &BoundaryRuleList::R6, &BoundaryRuleList::R7, &BoundaryRuleList::R8,
        &BoundaryRuleList::R9, &BoundaryRuleList::R10, &BoundaryRuleList::R11};
    for (auto rule : rules) {
        switch ((list.*rule)()) {
            case Rule::kPass: break;
            case Rule::kMoved:
                relabelled = 1;
                return PWavePart::kJunction;
            case Rule::kApexWalk:
                relabelled = 1;
                return PWavePart::kApexWalk;
            case Rule::kParameters: return PWavePart::kParameters;
            case Rule::kReject: return PWavePart::kReject;
        }
    }
    return PWavePart::kParameters;
}

}  // namespace ecg
