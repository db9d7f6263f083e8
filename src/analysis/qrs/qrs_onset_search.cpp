// QRS onset search on the work lead: from the main peak down its left flank
// to the foot, and on to the onset.
//
// P0 .. P8 below are WorkQrsPoint0 .. WorkQrsPoint8; P4 (main peak) and P5
// (bottom of the main fall) come from the main scan.  The steps:
//   1. left-flank walk: from the main peak down to its left foot, tracing back
//      an earlier wave that a steep stretch of the flank passes;
//   2. the foot test: a main peak that rises less than 2 (or less than 5 and
//      gently) from a foot on the isoline is the onset itself (a QS start);
//   3. walk over a preceding downward deflection (a q wave seen from its end);
//   4. the onset choice against the isoline: an earlier steep fall, a steep
//      rise before it, or a steep rise under an elevated onset;
//   5. the plain onset: the start of the preceding deflection, or the foot
//      moved right over a slow, flat start of the main peak;
//   6. the refinement walk left while the signal keeps falling towards the
//      isoline, and the test whether the deflection so found belongs to the
//      complex; when it does, a walk past it sets the onset.
// Between walks IsolineLevel keeps the value that the last pass of the last
// walk set: the choices after the left-flank walk see its value, the
// acceptance test and the last walk that of the refinement walk.
#include "analysis/qrs/qrs_walks.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

QrsLocalizationResults& Points() { return WA().qrs; }
float Isoline() { return WA().scratch.IsolineLevel; }

// Left-flank walk from the sample before the main peak.
void WalkLeftFlank(QrsScan& scan, int32_t& p) {
    const int32_t start = scan.start;
    const QrsLocalizationResults& r = Points();
    for (;;) {
        EvaluateIsolineLevel(scan, p, 0.0f, -32000.0f);
        if (p - 4 < start) return;
        if (W(p - 1) < W(p) - 1) { p -= 1; continue; }
        if (W(p - 2) < W(p) - 2) { p -= 2; continue; }
        if (W(p - 3) < W(p) - 3) { p -= 3; continue; }
        if (W(p - 4) < W(p) - 3) { p -= 3; continue; }
        if (p - 5 < start) return;
        if (WithinOfIsoline(W(p), 7.0f) && WithinOfIsoline(W(p - 2), 7.0f) && WithinOfIsoline(W(p - 5), 7.0f))
            return;
        if (W(p - 5) < W(p) - 4) { p -= 5; continue; }
        if (p - 7 < start) return;
        if (W(p - 6) < W(p) - 10) { p -= 5; continue; }
        if (W(p - 7) <= W(p) - 20) {
            // A steep stretch: an earlier wave may peak in between.
            TraceBackOnWorkLead(7, p);
            if (r.WorkQrsPoint2 > 0) continue;
        }
        if (p - 12 < start) return;
        if (W(p - 10) < W(p) - 10) { p -= 5; continue; }
        if (p - 15 < start) return;
        if (W(p - 15) <= W(p - 5) - 40) {
            TraceBackOnWorkLead(15, p);
            if (r.WorkQrsPoint2 > 0) continue;
        }
        if (p - 20 < start) return;
        if (W(p - 20) <= W(p - 10) - 40) {
            TraceBackOnWorkLead(20, p);
            if (r.WorkQrsPoint2 > 0) continue;
        }
        if (WithinOfIsoline(W(p - 10), 12.0f) && WithinOfIsoline(W(p - 7), 12.0f) &&
            WithinOfIsoline(W(p - 5), 12.0f))
            return;
        if (W(p - 15) < W(p) - 15 && (W(p - 15) < W(p - 10) - 10 || W(p - 15) < W(p - 5) - 20)) {
            p -= 10;
            continue;
        }
        if (W(p - 15) < W(p) - 5 && (W(p - 15) < W(p - 10) - 20 || W(p - 15) < W(p - 5) - 12)) {
            p -= 10;
            continue;
        }
        return;
    }
}

// Walk left over a preceding downward deflection: up the samples that lie
// higher before the foot.  No isoline evaluation.
void WalkOverPrecedingDeflection(const QrsScan& scan, int32_t& p) {
    const int32_t start = scan.start;
    const int32_t fused = scan.fused_onset;
    for (;;) {
        if (p - 2 < start) return;
        if (W(p - 1) > W(p) + 1) { p -= 1; continue; }
        if (fused > 0 && p >= fused && W(p - 1) > W(p)) { p -= 1; continue; }
        if (W(p - 1) == W(p) + 1 && W(p - 5) <= W(p - 1) + 1) { p -= 1; continue; }
        if (W(p - 2) >= W(p) + 4) { p -= 2; continue; }
        if (fused > 0 && p > fused && W(p - 2) > W(p) + 1) { p -= 2; continue; }
        if (p - 4 < start) return;
        if (W(p - 3) >= W(p) + 6) { p -= 3; continue; }
        if (W(p - 4) >= W(p) + 8) { p -= 4; continue; }
        if (p - 5 < start) return;
        if (W(p - 5) >= W(p) + 8) { p -= 5; continue; }
        return;
    }
}

enum class OnsetNext { kEnd, kRefine, kPlain };

// A rise of the scan that qualifies as a steep start: after its foot within
// 25 samples of the left foot, steeper than 2 per sample, with its foot nearer
// the isoline than the sample at p.
bool SteepRiseNearFoot(const QrsRise& rise, int32_t p1, int32_t p) {
    return rise.foot > 0 && p1 - 25 < rise.foot && rise.apex > rise.foot && SteepRise(rise) &&
           NearerIsoline(W(rise.foot), W(p));
}

// The onset choice against the isoline line (only with a line).
OnsetNext ChooseOnsetAgainstIsoline(const QrsScan& scan, int32_t& p) {
    QrsLocalizationResults& r = Points();
    const int32_t p1 = r.WorkQrsPoint1;
    const int32_t e = scan.earlier_apex;
    const int32_t b = scan.earlier_bottom;
    bool rise_before_fall = false;
    // An earlier steep fall (more than 1.9 per sample) ending near the foot.
    if (e > 0 && p > e && p1 - 7 < b && b > e &&
        static_cast<long double>(static_cast<double>(scan.earlier_amplitude) / static_cast<double>(b - e)) >
            static_cast<long double>(1.9)) {
        if (NearerIsoline(W(e), W(p1))) {
            p = e;
            r.WorkQrsPoint0 = e;
            return OnsetNext::kEnd;
        }
        rise_before_fall = static_cast<float>(W(e)) > Isoline() + 15.0f;
    }
    // A steep rise before that earlier fall: the onset is the fall's apex.
    if (rise_before_fall) {
        for (const QrsRise* rise : {&scan.last_rise, &scan.previous_rise}) {
            if (rise->foot > 0 && p1 - 25 < rise->foot && rise->foot < e && p1 > rise->apex &&
                rise->apex > rise->foot && SteepRise(*rise) && NearerIsoline(W(rise->foot), W(p))) {
                p = e;
                r.WorkQrsPoint0 = e;
                return OnsetNext::kRefine;
            }
        }
    }
    // An elevated onset over a steep rise that ended before it.
    if (static_cast<float>(W(p)) > Isoline() + 5.0f) {
        for (const QrsRise* rise : {&scan.last_rise, &scan.previous_rise}) {
            if (p > rise->apex && SteepRiseNearFoot(*rise, p1, p)) {
                p = rise->apex;
                r.WorkQrsPoint0 = rise->apex;
                return OnsetNext::kRefine;
            }
        }
    }
    return OnsetNext::kPlain;
}

// The plain onset from the walk position p; h is the height of p over the
// left foot.
OnsetNext ChoosePlainOnset(const QrsScan& scan, int32_t p, int32_t h) {
    QrsLocalizationResults& r = Points();
    const float iso = Isoline();
    if (h >= 4 && r.WorkQrsPoint1 - p >= 2) {
        r.WorkQrsPoint0 = p;
        if (p - 5 < scan.start) return OnsetNext::kEnd;
        if (iso > -32000.0f && static_cast<float>(W(p)) > iso + 20.0f) return OnsetNext::kRefine;
        if (static_cast<float>(W(p - 1)) < iso) return OnsetNext::kEnd;
        for (int32_t m = p - 5; m <= p - 1; ++m)
            if (W(m) < W(p) - 3 || (W(m) == W(p) - 3 && scan.fused_onset > 0 && m >= scan.fused_onset))
                return OnsetNext::kRefine;
        return OnsetNext::kEnd;
    }
    // No deflection worth taking: the onset is the foot, moved right over a
    // slow, flat start of the main peak.
    const int32_t p4 = r.WorkQrsPoint4;
    int32_t& p1 = r.WorkQrsPoint1;
    if (p4 - p1 >= 10 || p4 - p1 < 3 || W(p4) - W(p1) > 10)
        while (p1 < p4 && W(p1 + 1) <= W(p1) + 1) ++p1;
    r.WorkQrsPoint0 = p1;
    return OnsetNext::kEnd;
}

// Refinement walk left from the onset candidate while the signal keeps
// falling towards the isoline.
void RefineOnset(const QrsScan& scan, int32_t& p) {
    const int32_t start = scan.start;
    const int32_t fused = scan.fused_onset;
    for (;;) {
        EvaluateIsolineLevel(scan, p, 0.0f, -32000.0f);
        const float iso = Isoline();
        if (p - 1 < start) return;
        if (W(p - 1) < W(p) - 1) { p -= 1; continue; }
        if (fused > 0 && p >= fused && W(p - 1) < W(p)) { p -= 1; continue; }
        if (p - 2 < start) return;
        if (W(p - 2) <= W(p) - 4) { p -= 2; continue; }
        if (fused > 0 && p > fused && W(p - 2) < W(p) - 1) { p -= 2; continue; }
        if (p - 3 < start) return;
        if (W(p - 3) <= W(p) - 6) { p -= 3; continue; }
        if (p - 4 < start || static_cast<float>(W(p - 4)) < iso) return;
        if (W(p - 4) <= W(p) - 8) { p -= 4; continue; }
        if (p - 5 < start || static_cast<float>(W(p - 5)) < iso) return;
        if (W(p - 5) <= W(p) - 8) { p -= 5; continue; }
        if (p - 10 < start || static_cast<float>(W(p - 7)) < iso) return;
        if (W(p - 10) <= W(p) - 20) { p -= 7; continue; }
        if (WithinOfIsoline(W(p - 10), 12.0f) && WithinOfIsoline(W(p - 5), 12.0f)) return;
        if (W(p - 15) < W(p) - 25 && (W(p - 15) < W(p - 10) - 10 || W(p - 15) < W(p - 5) - 20)) {
            p -= 10;
            continue;
        }
        if (W(p - 15) < W(p) - 5 && (W(p - 15) < W(p - 10) - 25 || W(p - 15) < W(p - 5) - 20)) {
            p -= 10;
            continue;
        }
        return;
    }
}

// The deflection from p (its foot) to P0 (its top) joins the complex unless
// it is too near the left foot, too short, too low or too gentle, or a short
// one stands below an earlier sample within 10 of its top.
bool EarlierDeflectionRejected(const QrsScan& scan, int32_t p) {
    const QrsLocalizationResults& r = Points();
    const int32_t p0 = r.WorkQrsPoint0;
    const int32_t fused = scan.fused_onset;
    const int32_t d = W(p0) - W(p);
    if (r.WorkQrsPoint1 - p < 6 || p0 - p < 2 || d < 4) return true;
    if (d < 6 && p < fused - 1) return true;
    const double slope = static_cast<double>(d) / static_cast<double>(p0 - p);
    if (slope < 1.0) return true;
    if (static_cast<long double>(slope) < static_cast<long double>(1.4) && p < fused - 1) return true;
    if (p0 - p < 5) {
        const int32_t limit = W(p0) - RoundHalfEven(static_cast<double>(d) / 2.0);
        for (int32_t m = p0 - 10 < scan.start ? scan.start : p0 - 10; m <= p - 1; ++m)
            if (W(m) > limit) return true;
    }
    return false;
}

// Walk left past an accepted deflection.  No isoline evaluation.
void WalkPastAcceptedDeflection(const QrsScan& scan, int32_t& p) {
    const int32_t start = scan.start;
    for (;;) {
        if (p - 2 < start) return;
        if (W(p - 1) > W(p) + 1) { p -= 1; continue; }
        if (W(p - 1) >= W(p) + 1 && W(p - 5) <= W(p) + 1) { p -= 1; continue; }
        if (W(p - 2) >= W(p) + 4) { p -= 2; continue; }
        if (p - 4 < start) return;
        if (W(p - 3) >= W(p) + 6) { p -= 3; continue; }
        if (W(p - 4) >= W(p) + 8) { p -= 4; continue; }
        if (p - 5 < start) return;
        if (W(p - 5) >= W(p) + 8) { p -= 5; continue; }
        return;
    }
}

// Refinement from P0, the acceptance test and the walk past the deflection.
void RefineAndAccept(const QrsScan& scan) {
    QrsLocalizationResults& r = Points();
    int32_t p = r.WorkQrsPoint0;
    RefineOnset(scan, p);
    if (EarlierDeflectionRejected(scan, p)) {
        if (W(p) > W(r.WorkQrsPoint1) + 7)
            r.WorkQrsPoint0 = RoundHalfEven(static_cast<double>(r.WorkQrsPoint0 + p) / 2.0);
        else
            r.WorkQrsPoint0 = r.WorkQrsPoint1;
        return;
    }
    r.WorkQrsPoint2 = r.WorkQrsPoint0;
    r.WorkQrsPoint3 = r.WorkQrsPoint1;
    r.WorkQrsPoint1 = p;
    r.WorkQrsPoint0 = p;
    WalkPastAcceptedDeflection(scan, p);
    const int32_t h = W(p) - W(r.WorkQrsPoint1);
    if ((h < 4 || r.WorkQrsPoint1 - p < 2) && static_cast<float>(W(p)) < Isoline() + 10.0f) return;
    r.WorkQrsPoint0 = p;
}

}  // namespace

void TraceBackOnWorkLead(int32_t length, int32_t& position) {
    QrsLocalizationResults& r = Points();
    // The highest sample 2 .. length back; the nearest of equal ones.
    int32_t best = kNoSample;
    for (int32_t m = 2; m <= length; ++m) {
        if (W(position - m) > best) {
            r.WorkQrsPoint2 = position - m;
            best = W(position - m);
        }
    }
    if (r.WorkQrsPoint2 > 0) {
        position = r.WorkQrsPoint2 - 2;
        // The lowest sample strictly between that wave and the main peak; the
        // first of equal ones.
        int32_t low = W(r.WorkQrsPoint2);
        for (int32_t m = r.WorkQrsPoint2 + 1; m <= r.WorkQrsPoint4 - 1; ++m) {
            if (W(m) < low) {
                r.WorkQrsPoint3 = m;
                low = W(m);
            }
        }
    }
    // A trough less than 15 below the earlier apex is no separate wave.
    if (r.WorkQrsPoint3 == 0 || W(r.WorkQrsPoint2) - W(r.WorkQrsPoint3) < 15) {
        r.WorkQrsPoint2 = 0;
        r.WorkQrsPoint3 = 0;
    }
}

void SearchQrsOnset(QrsScan& scan) {
    QrsLocalizationResults& r = Points();
    const int32_t p4 = r.WorkQrsPoint4;
    int32_t p = p4 - 1 < scan.start ? p4 : p4 - 1;
    WalkLeftFlank(scan, p);

    // The foot test: a main peak hardly above a foot on the isoline.
    const int32_t a = W(p4) - W(p);
    if ((a < 2 || (a < 5 && static_cast<long double>(static_cast<double>(a) / static_cast<double>(p4 - p)) <
                                 static_cast<long double>(0.9))) &&
        static_cast<float>(W(p)) < Isoline() + 7.0f) {
        r.WorkQrsPoint1 = p4;
        r.WorkQrsPoint0 = p4;
        return;
    }
    r.WorkQrsPoint1 = p;

    WalkOverPrecedingDeflection(scan, p);
    const int32_t h = W(p) - W(r.WorkQrsPoint1);

    OnsetNext next = OnsetNext::kPlain;
    if (Isoline() != -32000.0f) next = ChooseOnsetAgainstIsoline(scan, p);
    if (next == OnsetNext::kPlain) next = ChoosePlainOnset(scan, p, h);
    if (next == OnsetNext::kRefine) RefineAndAccept(scan);
}

}  // namespace ecg
